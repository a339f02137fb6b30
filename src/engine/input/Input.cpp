#include "engine/input/Input.h"

#include <array>
#include <cctype>
#include <utility>

namespace tw {

namespace {

Input* currentInput = nullptr;

// clang-format off
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count_)> kKeyNames = {
    "Unknown",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "Escape", "Back", "Space", "Return", "Tab", "Backspace", "Delete",
    "Up", "Down", "Left", "Right", "Home", "End",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};
// clang-format on

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb)) return false;
    }
    return true;
}

constexpr std::pair<std::string_view, Key> kAliases[] = {
    {"Enter", Key::Return}, {"Esc", Key::Escape}, {"0", Key::Digit0}, {"1", Key::Digit1},
    {"2", Key::Digit2},     {"3", Key::Digit3},   {"4", Key::Digit4}, {"5", Key::Digit5},
    {"6", Key::Digit6},     {"7", Key::Digit7},   {"8", Key::Digit8}, {"9", Key::Digit9},
};

} // namespace

Key ParseKey(std::string_view name) {
    // Index 0 is "Unknown", which is not a name one can press.
    for (std::size_t i = 1; i < kKeyNames.size(); ++i)
        if (EqualsIgnoringCase(name, kKeyNames[i])) return static_cast<Key>(i);
    for (auto [alias, key] : kAliases)
        if (EqualsIgnoringCase(name, alias)) return key;
    return Key::Unknown;
}

std::string_view ToString(Key key) {
    const auto i = static_cast<std::size_t>(key);
    return i < kKeyNames.size() ? kKeyNames[i] : kKeyNames[0];
}

Input::Input() {
    queuedPointer.reserve(16);
    framePointer.reserve(16);
}

Input::~Input() {
    if (currentInput == this) currentInput = nullptr;
}

Input* Input::Current() {
    return currentInput;
}

Input* Input::SetCurrent(Input* input) {
    return std::exchange(currentInput, input);
}

void Input::QueuePointerDown(Vec2 screenPosition) {
    if (held) return; // one pointer at a time
    held = true;
    position = screenPosition;
    queuedPointer.push_back({PointerEvent::Type::Down, screenPosition});
}

void Input::QueuePointerMove(Vec2 screenPosition) {
    position = screenPosition;
    // Touch screens have no hover: a move matters only while the pointer is held.
    if (held) queuedPointer.push_back({PointerEvent::Type::Move, screenPosition});
}

void Input::QueuePointerUp(Vec2 screenPosition) {
    if (!held) return;
    held = false;
    position = screenPosition;
    queuedPointer.push_back({PointerEvent::Type::Up, screenPosition});
}

void Input::QueueKeyDown(Key key) {
    if (key == Key::Unknown || key >= Key::Count_) return;
    queuedKeys.set(static_cast<std::size_t>(key));
}

void Input::BeginFrame() {
    frameKeys = queuedKeys;
    queuedKeys.reset();
    // Swapping keeps both buffers' capacity, so steady frames allocate nothing.
    framePointer.clear();
    std::swap(framePointer, queuedPointer);
}

bool Input::GetKeyDown(Key key) const {
    if (key == Key::Unknown || key >= Key::Count_) return false;
    return frameKeys.test(static_cast<std::size_t>(key));
}

} // namespace tw

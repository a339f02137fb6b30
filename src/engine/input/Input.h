#pragma once

#include <bitset>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/system/Math.h"

namespace tw {

// Keyboard keys the game and the scripts can name. Back is the phone's back button.
// clang-format off
enum class Key : std::uint8_t {
    Unknown,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Escape, Back, Space, Return, Tab, Backspace, Delete,
    Up, Down, Left, Right, Home, End,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count_ // not a key: the number of keys
};
// clang-format on

// The key of a name: "R", "X", "Escape", "Back", "Space", "Return", "Digit1", "F5", ...
// Case does not matter; "Enter" and "Esc" are accepted too, and "0".."9" name the digits.
// Key::Unknown when the name is none of these.
Key ParseKey(std::string_view name);
// The canonical name of a key ("Unknown" for Key::Unknown).
std::string_view ToString(Key key);

// Raw input of one player: the backends queue what happened since the last frame, and the
// event system starts each frame's input phase with BeginFrame, which makes the queued events
// that frame's events. Positions are screen pixels, origin top-left, y down.
//
// One pointer at a time: a second pointer down while one is held is ignored, and so are a
// pointer up or a move while none is held.
//
// Owned by whoever runs the game; the app makes it reachable through Current().
class Input {
public:
    struct PointerEvent {
        enum class Type : std::uint8_t { Down, Move, Up };
        Type type;
        Vec2 position;
    };

    Input();
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The input the game reads keys from; null when none was set.
    static Input* Current();
    // Makes `input` current (null clears); returns the previous one.
    static Input* SetCurrent(Input* input);

    void QueuePointerDown(Vec2 screenPosition);
    void QueuePointerMove(Vec2 screenPosition);
    void QueuePointerUp(Vec2 screenPosition);
    void QueueKeyDown(Key key);

    // Starts a frame: the keys queued so far become this frame's keys, the pointer events
    // queued so far become this frame's pointer events, and the queues start empty.
    void BeginFrame();

    // True during the frame in which the key went down.
    bool GetKeyDown(Key key) const;
    bool AnyKeyDown() const { return frameKeys.any(); }
    // This frame's pointer events, in the order they happened.
    std::span<const PointerEvent> FramePointerEvents() const { return framePointer; }

    // Whether a pointer is held, counting events queued but not yet delivered.
    bool IsPointerHeld() const { return held; }
    // The last position reported by a move, or by a down or up that was not ignored.
    Vec2 PointerPosition() const { return position; }

private:
    using KeySet = std::bitset<static_cast<std::size_t>(Key::Count_)>;
    KeySet queuedKeys;
    KeySet frameKeys;
    std::vector<PointerEvent> queuedPointer;
    std::vector<PointerEvent> framePointer;
    bool held = false;
    Vec2 position{};
};

} // namespace tw

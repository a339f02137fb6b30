#include "backends/sdl/SdlTextInput.h"

#include <SDL.h>

#include <cmath>
#include <string_view>

namespace tw {

namespace {

Key KeyOf(SDL_Keycode sym) {
    const char* name = SDL_GetKeyName(sym);
    if (!name || !*name) return Key::Unknown;
    const std::string_view n(name);
    if (n == "AC Back") return Key::Back;
    if (n == "Keypad Enter") return Key::Return;
    return ParseKey(n);
}

// Bytes of the first `characters` code points of `s`.
std::size_t BytesOf(std::string_view s, int characters) {
    std::size_t i = 0;
    for (int n = 0; n < characters && i < s.size(); ++n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

} // namespace

void SdlTextInput::Attach(SDL_Window* w) {
    window = w;
    // Compositions longer than SDL_TEXTEDITING's 32 bytes arrive whole.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_StopTextInput();
}

void SdlTextInput::PlaceCandidateWindow() {
    if (!window) return;
    // The field's rectangle is in drawable pixels; SDL wants window points.
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetWindowSizeInPixels(window, &pw, &ph);
    const float sx = pw > 0 ? static_cast<float>(ww) / static_cast<float>(pw) : 1.f;
    const float sy = ph > 0 ? static_cast<float>(wh) / static_cast<float>(ph) : 1.f;
    const Rect& r = FieldRect();
    SDL_Rect rect{static_cast<int>(std::lround(r.x * sx)), static_cast<int>(std::lround(r.y * sy)),
                  static_cast<int>(std::lround(r.width * sx)), static_cast<int>(std::lround(r.height * sy))};
    SDL_SetTextInputRect(&rect);
}

void SdlTextInput::OnStart() {
    PlaceCandidateWindow();
    SDL_StartTextInput();
}

void SdlTextInput::OnUpdate() {
    PlaceCandidateWindow();
}

void SdlTextInput::OnStop() {
    SDL_StopTextInput();
}

bool SdlTextInput::Handle(const SDL_Event& e) {
    if (!IsActive()) return false;
    switch (e.type) {
    case SDL_TEXTINPUT:
        QueueCommit(e.text.text);
        return true;
    case SDL_TEXTEDITING: {
        const std::string text = e.edit.text;
        QueueComposition(text, BytesOf(text, e.edit.start));
        return true;
    }
#if SDL_VERSION_ATLEAST(2, 0, 22)
    case SDL_TEXTEDITING_EXT: {
        const std::string text = e.editExt.text ? e.editExt.text : "";
        SDL_free(e.editExt.text); // the event's copy is ours to free
        QueueComposition(text, BytesOf(text, e.editExt.start));
        return true;
    }
#endif
    case SDL_KEYDOWN: {
        // Repeats count here: holding Backspace deletes on.
        const Uint16 mod = e.key.keysym.mod;
        QueueKey(KeyOf(e.key.keysym.sym), (mod & KMOD_SHIFT) != 0, (mod & (KMOD_CTRL | KMOD_GUI)) != 0);
        return true;
    }
    case SDL_KEYUP:
        return true;
    default:
        return false;
    }
}

std::string SdlTextInput::ClipboardText() {
    if (!SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

void SdlTextInput::SetClipboardText(const std::string& text) {
    SDL_SetClipboardText(text.c_str());
}

} // namespace tw

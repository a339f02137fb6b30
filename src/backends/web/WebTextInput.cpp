#include "backends/web/WebTextInput.h"

#include <SDL.h>
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

namespace tw {

namespace {

// A non-negative whole number of `edit`, or 0.
std::size_t Offset(const nlohmann::json& edit, const char* key) {
    const auto it = edit.find(key);
    if (it == edit.end() || !it->is_number_unsigned()) return 0;
    return it->get<std::size_t>();
}

std::string Str(const nlohmann::json& edit, const char* key) {
    const auto it = edit.find(key);
    return it != edit.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

bool WebTextInput::Handle(const SDL_Event& e) {
    if (!IsActive()) return false;
    switch (e.type) {
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return true;
    default:
        return false;
    }
}

void WebTextInput::Poll() {
    if (!IsActive()) return;
    const int length = EM_ASM_INT({
        var t = window.twinsayTextInput;
        var s = t ? t.take() : null;
        if (!s) return 0;
        Module.twinsayTextEdits = s;
        return lengthBytesUTF8(s);
    });
    if (length <= 0) return;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    EM_ASM(
        {
            stringToUTF8(Module.twinsayTextEdits, $0, $1);
            Module.twinsayTextEdits = null;
        },
        text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    // The page's own JSON; still read as outside input, nothing assumed of its shape.
    const nlohmann::json edits = nlohmann::json::parse(text, nullptr, false);
    if (!edits.is_array()) return;
    for (const nlohmann::json& edit : edits) {
        if (!edit.is_object()) continue;
        const std::string kind = Str(edit, "kind");
        if (kind == "replace") {
            QueueReplace(Str(edit, "value"), Offset(edit, "selectionStart"), Offset(edit, "selectionEnd"),
                         Str(edit, "composition"), Offset(edit, "compositionAt"));
        } else if (kind == "close") {
            const auto submit = edit.find("submit");
            QueueClose(submit != edit.end() && submit->is_boolean() && submit->get<bool>());
        }
    }
}

void WebTextInput::OnStart() {
    const Rect& r = FieldRect();
    EM_ASM(
        {
            if (window.twinsayTextInput)
                window.twinsayTextInput.start($0, $1, $2, $3, UTF8ToString($4), $5, $6);
        },
        r.x, r.y, r.width, r.height, FieldText().c_str(), static_cast<int>(SelectionStart()),
        static_cast<int>(SelectionEnd()));
}

void WebTextInput::OnUpdate() {
    const Rect& r = FieldRect();
    EM_ASM(
        {
            if (window.twinsayTextInput)
                window.twinsayTextInput.update($0, $1, $2, $3, UTF8ToString($4), $5, $6);
        },
        r.x, r.y, r.width, r.height, FieldText().c_str(), static_cast<int>(SelectionStart()),
        static_cast<int>(SelectionEnd()));
}

void WebTextInput::OnStop() {
    EM_ASM({
        if (window.twinsayTextInput) window.twinsayTextInput.stop();
    });
}

} // namespace tw

#pragma once

// The text field under whatever a keyboard, an IME, a clipboard or the browser's input can
// hand it: the input is a list of edits (commits, compositions, keys, the browser's whole
// states with any offsets, pastes, values set by code, selections, focus and blur), each
// delivered in a frame of its own. After every frame the value is valid UTF-8 of at most
// maxCharacters code points, with no control or bidi control character and nothing the font
// lacks; the caret and the selection lie on character boundaries inside it; what the value's
// Text shows is the value with the composition at its place; and the platform's input runs
// exactly while the field has the focus.

#include "Common.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/TextInput.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UISystem.h"

namespace tw::fuzz {

class TextFieldCheck {
public:
    std::string operator()(std::string_view input) {
        const FontMetrics* before = &ActiveFontMetrics();
        SetActiveFontMetrics(&fonts);
        Input* previousInput = Input::SetCurrent(&keys);
        TextInput* previousText = TextInput::SetCurrent(&platform);
        std::string finding;
        {
            Engine engine;
            UISystem ui(engine, {540, 1170});
            EventSystem events(engine, keys, &ui);
            engine.SetLatePhase([&ui] { ui.Layout(); });
            SceneObject* canvas = engine.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            canvas->AddComponent<CanvasScaler>();
            SceneObject* box = engine.CreateObject("Field", canvas);
            box->Rect().sizeDelta = {600, 120};
            auto* field = box->AddComponent<TextField>();
            SceneObject* textObject = engine.CreateObject("Text", box);
            textObject->Rect().anchorMin = {0, 0};
            textObject->Rect().anchorMax = {1, 1};
            auto* value = textObject->AddComponent<Text>();
            field->textComponent.Reset(value);
            field->maxCharacters = 24;
            engine.Frame(Engine::FRAME_60);
            Reader in{input};
            for (int step = 0; step < 64 && !in.Done() && finding.empty(); ++step) {
                Edit(in, *field);
                engine.Frame(Engine::FRAME_60);
                (void)ui.BuildDrawList();
                finding = Invariants(*field, *value);
            }
        }
        TextInput::SetCurrent(previousText);
        Input::SetCurrent(previousInput);
        SetActiveFontMetrics(before);
        return finding;
    }

private:
    // Half the size wide a code point, and no glyph for the emoji planes.
    class Fonts : public FakeFontMetrics {
    public:
        bool HasGlyph(std::string_view, char32_t cp) const override { return cp < 0x1F000; }
    };

    struct Reader {
        std::string_view rest;
        bool Done() const { return rest.empty(); }
        unsigned Byte() {
            if (rest.empty()) return 0;
            const auto b = static_cast<unsigned char>(rest.front());
            rest.remove_prefix(1);
            return b;
        }
        std::string Bytes() {
            const std::size_t wanted = Byte() % 48; // before rest.size(): it takes a byte
            const std::size_t n = std::min(wanted, rest.size());
            std::string out(rest.substr(0, n));
            rest.remove_prefix(n);
            return out;
        }
    };

    void Edit(Reader& in, TextField& field) {
        static constexpr Key KEYS[] = {Key::Backspace, Key::Delete, Key::Left, Key::Right,  Key::Home,
                                       Key::End,       Key::Up,     Key::Down, Key::Return, Key::Escape,
                                       Key::A,         Key::C,      Key::X,    Key::V,      Key::Z};
        const unsigned op = in.Byte() % 10;
        if (!field.IsFocused() && op != 9) field.Focus();
        switch (op) {
        case 0:
            platform.QueueCommit(in.Bytes());
            break;
        case 1: {
            std::string text = in.Bytes();
            const std::size_t caret = in.Byte();
            platform.QueueComposition(std::move(text), caret);
            break;
        }
        case 2: {
            const unsigned k = in.Byte();
            platform.QueueKey(KEYS[k % std::size(KEYS)], (k & 0x40) != 0, (k & 0x80) != 0);
            break;
        }
        case 3: {
            std::string value = in.Bytes();
            const std::size_t a = in.Byte(), b = in.Byte(), at = in.Byte();
            std::string composition = in.Bytes();
            platform.QueueReplace(std::move(value), a, b, std::move(composition), at);
            break;
        }
        case 4:
            platform.SetClipboardText(in.Bytes());
            platform.QueueKey(Key::V, false, true);
            break;
        case 5:
            field.SetText(in.Bytes());
            break;
        case 6: {
            const std::size_t a = in.Byte(), b = in.Byte();
            field.Select(a, b);
            break;
        }
        case 7: // code that sets the value itself, and edits that arrive in the same frame
            field.text = in.Bytes();
            platform.QueueKey(KEYS[in.Byte() % std::size(KEYS)]);
            platform.QueueCommit(in.Bytes());
            break;
        case 8:
            platform.QueueClose((in.Byte() & 1) != 0);
            break;
        default:
            field.Blur();
            break;
        }
    }

    std::string Invariants(const TextField& field, const Text& value) const {
        const std::string& t = field.text;
        std::size_t count = 0;
        for (std::size_t i = 0; i < t.size();) {
            const auto b = static_cast<unsigned char>(t[i]);
            const std::size_t n = b < 0x80         ? 1
                                  : (b >> 5) == 6  ? 2
                                  : (b >> 4) == 14 ? 3
                                  : (b >> 3) == 30 ? 4
                                                   : 0;
            if (n == 0 || i + n > t.size()) return "the value is not UTF-8: " + Quote(t, 200);
            char32_t cp = n == 1 ? b : b & (0xFF >> (n + 1));
            for (std::size_t k = 1; k < n; ++k) {
                const auto c = static_cast<unsigned char>(t[i + k]);
                if ((c & 0xC0) != 0x80) return "the value is not UTF-8: " + Quote(t, 200);
                cp = (cp << 6) | (c & 0x3F);
            }
            if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
                (cp >= 0x2066 && cp <= 0x2069) || cp == 0x2028 || cp == 0x2029)
                return "a control character in the value: " + Quote(t, 200);
            if (!fonts.HasGlyph("", cp)) return "a character without a glyph in the value: " + Quote(t, 200);
            ++count;
            i += n;
        }
        if (count > static_cast<std::size_t>(field.maxCharacters))
            return "more than maxCharacters: " + Quote(t, 200);
        auto onBoundary = [&](std::size_t at) {
            return at <= t.size() && (at == t.size() || (static_cast<unsigned char>(t[at]) & 0xC0) != 0x80);
        };
        if (!onBoundary(field.CaretIndex()) || !onBoundary(field.SelectionStart()) ||
            !onBoundary(field.SelectionEnd()))
            return "the caret or the selection is off the value's characters";
        if (field.Composition().empty() && value.text != t)
            return "the Text shows something else than the value";
        if (!field.Composition().empty() && value.text.size() != t.size() + field.Composition().size())
            return "the Text shows more or less than the value and the composition";
        if (platform.IsActive() != field.IsFocused())
            return "the platform's input runs without the focus, or not with it";
        if (platform.IsActive() && platform.FieldText() != t) return "the platform was not told the value";
        return {};
    }

    CountingLogSink quiet;
    Fonts fonts;
    Input keys;
    TextInput platform;
};

} // namespace tw::fuzz

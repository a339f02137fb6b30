#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"
#include "engine/system/Math.h"

namespace tw {

// One thing the player did to the text field that has the focus, as the platform reports it.
// Byte offsets are into UTF-8 strings.
struct TextEdit {
    enum class Kind : std::uint8_t {
        Commit,      // `text` was typed (or an IME finished composing it): insert it
        Composition, // an IME is composing `text` (empty: the composition ended without text);
                     // `selectionStart` is its caret inside `text`
        Key,         // an editing key: `key`, with `shift` and `command` (Ctrl, or Cmd on a Mac)
        Replace,     // the platform's own editor holds the value (the browser's input): `text`
                     // is the whole committed value, `selectionStart`/`selectionEnd` the
                     // selection in it, and `composition` the text being composed at
                     // `compositionAt` (not part of `text`)
        Close,       // the platform's editor was closed (Enter there, or it lost the focus)
    };
    Kind kind = Kind::Commit;
    std::string text;
    std::size_t selectionStart = 0;
    std::size_t selectionEnd = 0;
    std::string composition;
    std::size_t compositionAt = 0;
    Key key = Key::Unknown;
    bool shift = false;
    bool command = false;
    bool submit = false; // Close: the player pressed Enter (or the keyboard's "done")
};

// The platform's text input behind the engine's text field: the focused field starts it (so
// that a phone's keyboard opens and an IME knows where the field is), tells it when its text,
// selection or place change, and stops it on blur. The platform queues what the player does
// (QueueCommit, QueueComposition, QueueKey, QueueReplace, QueueClose) and the field takes it
// every frame, in order, with TakeEdits.
//
// This class is complete on its own, for scripted runs and tests: it keeps what it was told
// and a clipboard in memory. The backends derive from it for the real platforms (SDL's text
// input, the browser's HTML input). While stopped, queued edits are dropped: nothing typed
// reaches a field that has no focus.
class TextInput {
public:
    TextInput() = default;
    virtual ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // The text input the fields use; null when none was set (a field then still takes the
    // focus, but nothing can be typed into it).
    static TextInput* Current();
    // Makes `input` current (null clears); returns the previous one.
    static TextInput* SetCurrent(TextInput* input);

    // ---- the focused field's side ----
    // `screenRect` is the field in screen pixels (origin top-left, y down); the selection is
    // in bytes of `text`. Start while started begins again for the new field.
    void Start(const Rect& screenRect, std::string_view text, std::size_t selectionStart,
               std::size_t selectionEnd);
    // The field's text, selection or rectangle changed (a no-op when nothing did).
    void Update(const Rect& screenRect, std::string_view text, std::size_t selectionStart,
                std::size_t selectionEnd);
    void Stop();
    bool IsActive() const { return active; }
    // Takes the edits queued since the last call, in order.
    std::vector<TextEdit> TakeEdits();

    // The platform's clipboard: its text ("" when empty or not text), and setting it.
    virtual std::string ClipboardText();
    virtual void SetClipboardText(const std::string& text);

    // ---- the platform's side ----
    void QueueCommit(std::string text);
    void QueueComposition(std::string text, std::size_t caret);
    void QueueKey(Key key, bool shift = false, bool command = false);
    void QueueReplace(std::string value, std::size_t selectionStart, std::size_t selectionEnd,
                      std::string composition = {}, std::size_t compositionAt = 0);
    void QueueClose(bool submit);

    // What the field last told the platform, for tests and the backends.
    const Rect& FieldRect() const { return rect; }
    const std::string& FieldText() const { return text; }
    std::size_t SelectionStart() const { return selStart; }
    std::size_t SelectionEnd() const { return selEnd; }
    int StartCount() const { return starts; }

protected:
    // The platform's part; called after the state above has been updated.
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnStop() {}

private:
    bool active = false;
    Rect rect{};
    std::string text;
    std::size_t selStart = 0;
    std::size_t selEnd = 0;
    int starts = 0;
    std::string clipboard;
    std::vector<TextEdit> queued;
};

} // namespace tw

/*
 * Carries messages both ways between the focused text field and the platform. The field's Start,
 * Update and Stop record its state and then call the OnStart, OnUpdate and OnStop hooks; the
 * platform's Queue methods append edits, which the field collects with TakeEdits. `active` gates
 * both directions: outside Start and Stop, updates and edits are ignored.
 */
#include "engine/input/TextInput.h"

#include <utility>

namespace tw {

namespace {
TextInput* currentTextInput = nullptr;
}

TextInput::~TextInput() {
    if (currentTextInput == this) currentTextInput = nullptr;
}

TextInput* TextInput::Current() {
    return currentTextInput;
}

TextInput* TextInput::SetCurrent(TextInput* input) {
    return std::exchange(currentTextInput, input);
}

void TextInput::Start(const Rect& screenRect, std::string_view value, std::size_t selectionStart,
                      std::size_t selectionEnd) {
    // Stopping first gives the platform a matching OnStop before the next OnStart, and discards
    // edits meant for the previous field.
    if (active) Stop(); // another field took the focus: the platform starts afresh for it
    active = true;
    ++starts;
    queued.clear();
    rect = screenRect;
    text.assign(value);
    selStart = selectionStart;
    selEnd = selectionEnd;
    // Called last, so an override can already read the new rectangle, text and selection.
    OnStart();
}

void TextInput::Update(const Rect& screenRect, std::string_view value, std::size_t selectionStart,
                       std::size_t selectionEnd) {
    if (!active) return;
    // Lets a field call this every frame while OnUpdate runs only on a real difference.
    if (rect == screenRect && text == value && selStart == selectionStart && selEnd == selectionEnd) return;
    rect = screenRect;
    text.assign(value);
    selStart = selectionStart;
    selEnd = selectionEnd;
    OnUpdate();
}

void TextInput::Stop() {
    if (!active) return;
    // Cleared before OnStop, so an edit that the hook queues is dropped.
    active = false;
    queued.clear();
    OnStop();
}

std::vector<TextEdit> TextInput::TakeEdits() {
    // Leaves an empty queue behind; edits that arrive while the caller works through the result
    // wait for the next call.
    return std::exchange(queued, {});
}

std::string TextInput::ClipboardText() {
    return clipboard;
}

void TextInput::SetClipboardText(const std::string& value) {
    clipboard = value;
}

void TextInput::QueueCommit(std::string value) {
    // An empty commit would insert nothing, so it is dropped, whereas QueueComposition lets an
    // empty text through because that ends a composition.
    if (!active || value.empty()) return;
    TextEdit& e = queued.emplace_back();
    e.kind = TextEdit::Kind::Commit;
    e.text = std::move(value);
}

void TextInput::QueueComposition(std::string value, std::size_t caret) {
    if (!active) return;
    TextEdit& e = queued.emplace_back();
    e.kind = TextEdit::Kind::Composition;
    e.selectionStart = caret;
    e.text = std::move(value);
}

void TextInput::QueueKey(Key key, bool shift, bool command) {
    if (!active || key == Key::Unknown) return;
    TextEdit& e = queued.emplace_back();
    e.kind = TextEdit::Kind::Key;
    e.key = key;
    e.shift = shift;
    e.command = command;
}

void TextInput::QueueReplace(std::string value, std::size_t selectionStart, std::size_t selectionEnd,
                             std::string composition, std::size_t compositionAt) {
    if (!active) return;
    TextEdit& e = queued.emplace_back();
    e.kind = TextEdit::Kind::Replace;
    e.text = std::move(value);
    e.selectionStart = selectionStart;
    e.selectionEnd = selectionEnd;
    e.composition = std::move(composition);
    e.compositionAt = compositionAt;
}

// Only reports the closing. The input stays active, and goes on accepting edits, until Stop is
// called.
void TextInput::QueueClose(bool submit) {
    if (!active) return;
    TextEdit& e = queued.emplace_back();
    e.kind = TextEdit::Kind::Close;
    e.submit = submit;
}

} // namespace tw

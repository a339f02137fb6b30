#include "engine/ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/Input.h"
#include "engine/input/TextInput.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/RectLayout.h"

namespace tw {

namespace {

Ref<TextField> focusedField;

constexpr char32_t INVALID = 0xFFFFFFFF;

// The code point at `i` and its length in bytes; INVALID (length 1) for a byte that does not
// start a well-formed sequence (overlong forms and surrogates included).
char32_t Decode(std::string_view s, std::size_t i, std::size_t& length) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    length = 1;
    if (b0 < 0x80) return b0;
    std::size_t n = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return INVALID;
    }
    if (i + n > s.size()) return INVALID;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return INVALID;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return INVALID;
    length = n;
    return cp;
}

void Encode(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::size_t CodePoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Back to the start of the code point that `i` is inside of.
std::size_t Boundary(std::string_view s, std::size_t i) {
    i = std::min(i, s.size());
    while (i > 0 && i < s.size() && IsContinuation(s[i]))
        --i;
    return i;
}

bool IsLineBreakOrTab(char32_t cp) {
    return cp == '\n' || cp == '\r' || cp == '\t' || cp == 0x0B || cp == 0x0C || cp == 0x85 || cp == 0x2028 ||
           cp == 0x2029;
}

// Characters that never enter a field: control characters, and the bidi controls that would
// make the text read in another order than it was typed.
bool IsDropped(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

// Characters drawn on the one before them: the caret never stops between the two.
bool Joins(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
           (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
           (cp >= 0xFE20 && cp <= 0xFE2F) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0x1F3FB && cp <= 0x1F3FF) || cp == 0x200D;
}

// The places a caret can be in `s`: the start, and after each character with its joined
// marks. `s` is valid UTF-8.
std::vector<std::size_t> CaretStops(std::string_view s) {
    std::vector<std::size_t> out{0};
    std::size_t i = 0;
    bool joinNext = false;
    while (i < s.size()) {
        std::size_t len = 1;
        const char32_t cp = Decode(s, i, len);
        const bool attached = i > 0 && (joinNext || Joins(cp));
        joinNext = cp == 0x200D;
        i += len;
        if (attached)
            out.back() = i;
        else
            out.push_back(i);
    }
    return out;
}

std::string CodePointName(char32_t cp) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

// What comes of typed or pasted text: line breaks and tabs as spaces (a Windows line end as
// one), dropped controls and broken bytes left out, characters without a glyph refused, and
// no more than `budget` code points. `marks` are offsets into `in`, mapped to offsets into
// the result.
struct Cleaned {
    std::string text;
    char32_t missingGlyph = 0; // the first refused character, 0 when none
    bool cut = false;          // the budget ran out
};

Cleaned Clean(std::string_view in, std::size_t budget, std::string_view font, std::vector<std::size_t>* marks,
              bool checkGlyphs = true) {
    Cleaned out;
    const FontMetrics& metrics = ActiveFontMetrics();
    std::vector<std::size_t> mapped;
    std::vector<std::pair<std::size_t, std::size_t>> order; // (offset, index)
    if (marks) {
        for (std::size_t k = 0; k < marks->size(); ++k)
            order.emplace_back((*marks)[k], k);
        std::sort(order.begin(), order.end());
        mapped.assign(marks->size(), 0);
    }
    std::size_t next = 0;
    auto reach = [&](std::size_t at) {
        while (next < order.size() && order[next].first <= at)
            mapped[order[next++].second] = out.text.size();
    };
    std::size_t i = 0;
    std::size_t count = 0;
    while (i < in.size()) {
        reach(i);
        std::size_t len = 1;
        char32_t cp = Decode(in, i, len);
        i += len;
        if (cp == INVALID) continue;
        if (IsLineBreakOrTab(cp)) {
            if (cp == '\r' && i < in.size() && in[i] == '\n') ++i; // CR LF is one line end
            cp = ' ';
        } else if (IsDropped(cp)) {
            continue;
        } else if (checkGlyphs && !metrics.HasGlyph(font, cp)) {
            if (!out.missingGlyph) out.missingGlyph = cp;
            continue;
        }
        if (count >= budget) {
            out.cut = true;
            continue;
        }
        Encode(cp, out.text);
        ++count;
    }
    reach(in.size() + 1);
    while (next < order.size())
        mapped[order[next++].second] = out.text.size();
    if (marks) *marks = std::move(mapped);
    return out;
}

} // namespace

void TextField::BindMethods() {
    Registry::Enum<Refusal>(
        {{"None", Refusal::None}, {"NoGlyph", Refusal::NoGlyph}, {"TooLong", Refusal::TooLong}});
    Registry::Class<TextField>("TextField")
        .Base<Graphic>()
        .Field("textComponent", &TextField::textComponent)
        .Field("placeholder", &TextField::placeholder)
        .Field("maxCharacters", &TextField::maxCharacters)
        .Field("caretColor", &TextField::caretColor)
        .Field("selectionColor", &TextField::selectionColor)
        .Field("text", &TextField::text)
        .Field("lastRefusal", &TextField::lastRefusal)
        .Field("lastRefusalKind", &TextField::lastRefusalKind)
        .Field("OnValueChanged", &TextField::OnValueChanged)
        .Field("OnSubmit", &TextField::OnSubmit)
        .Field("OnFocusChanged", &TextField::OnFocusChanged)
        .Field("OnRefused", &TextField::OnRefused)
        .Handler("Focus", &TextField::Focus)
        .Handler("Blur", &TextField::Blur)
        .Handler("SelectAll", &TextField::SelectAll)
        .Handler("SetText", &TextField::SetText);
}

TextField::TextField() {
    color = {1.f, 1.f, 1.f, 1.f}; // multiplies the caret's, selection's and underline's alpha
}

TextField* TextField::Focused() {
    return focusedField.Get();
}

// ---- focus ----

void TextField::Focus() {
    if (focused || !IsActiveAndEnabled()) return;
    if (TextField* other = focusedField.Get(); other && other != this) other->Blur();
    focused = true;
    focusedField.Reset(this);
    caret = anchor = text.size();
    composition.clear();
    Touched();
    Present();
    if (TextInput* input = TextInput::Current())
        input->Start(ScreenRect(Owner()), text, SelectionStart(), SelectionEnd());
    OnFocusChanged.Invoke();
}

void TextField::Blur() {
    if (!focused) return;
    focused = false;
    dragging = false;
    composition.clear();
    if (focusedField.Get() == this) {
        focusedField.Reset();
        if (TextInput* input = TextInput::Current()) input->Stop();
    }
    Present();
    OnFocusChanged.Invoke();
}

void TextField::Start() {
    // A value set by the template obeys the same rules as one typed.
    if (!text.empty()) SetText(text);
    Present();
}

void TextField::OnDisable() {
    Blur();
}

// ---- pointer ----

void TextField::OnPointerDown(const PointerEventData& eventData) {
    const bool wasFocused = focused;
    Focus();
    if (!focused) return;
    composition.clear(); // a tap elsewhere in the text ends what the IME was composing
    caret = anchor = IndexAt(eventData.position);
    // A second tap soon after the first, at the same place, selects the word there (a phone
    // has no other way to select but dragging).
    const double now = Owner()->GetEngine().Time();
    const Vec2 d{eventData.position.x - lastTapAt.x, eventData.position.y - lastTapAt.y};
    const float near = std::max(ScreenRect(Owner()).height * 0.5f, 1.f);
    if (wasFocused && now - lastTapTime <= DOUBLE_TAP_SECONDS && d.x * d.x + d.y * d.y <= near * near) {
        SelectWordAt(caret);
        lastTapTime = -1.0; // a third tap starts afresh
    } else {
        lastTapTime = now;
    }
    lastTapAt = eventData.position;
    dragging = true;
    Touched();
    Present();
    TellPlatform();
}

void TextField::SelectWordAt(std::size_t at) {
    const std::vector<std::size_t> places = CaretStops(text);
    auto spaceAfter = [&](std::size_t p) { return p < text.size() && text[p] == ' '; };
    std::size_t from = 0, to = text.size();
    for (std::size_t p : places) {
        if (p <= at && (p == 0 || text[p - 1] == ' ')) from = p;
        if (p >= at && (p == text.size() || spaceAfter(p))) {
            to = p;
            break;
        }
    }
    if (spaceAfter(at) && (at == 0 || text[at - 1] == ' ')) from = to = at; // between spaces: nothing
    anchor = from;
    caret = to;
}

void TextField::OnDrag(const PointerEventData& eventData) {
    if (!focused || !dragging) return;
    caret = IndexAt(eventData.position);
    Touched();
    Present();
    TellPlatform();
}

void TextField::OnPointerUp(const PointerEventData&) {
    dragging = false;
}

// ---- the value ----

void TextField::SetText(std::string value) {
    std::string before = text;
    const Cleaned c =
        Clean(value, static_cast<std::size_t>(std::max(maxCharacters, 0)),
              textComponent ? std::string_view(textComponent->font) : std::string_view{}, nullptr);
    text = c.text;
    caret = anchor = text.size();
    composition.clear();
    ClearRefusal();
    Present();
    TellPlatform();
    if (text != before) OnValueChanged.Invoke();
}

void TextField::SelectAll() {
    Select(0, text.size());
}

void TextField::Select(std::size_t from, std::size_t to) {
    anchor = Boundary(text, from);
    caret = Boundary(text, to);
    Touched();
    Present();
    TellPlatform();
}

void TextField::Insert(std::string_view typed) {
    const std::size_t start = SelectionStart(), end = SelectionEnd();
    const std::size_t kept = CodePoints(text) - CodePoints(std::string_view(text).substr(start, end - start));
    const std::size_t limit = static_cast<std::size_t>(std::max(maxCharacters, 0));
    const std::size_t budget = kept < limit ? limit - kept : 0;
    const Cleaned c = Clean(
        typed, budget, textComponent ? std::string_view(textComponent->font) : std::string_view{}, nullptr);
    std::string before = text;
    text.replace(start, end - start, c.text);
    caret = anchor = start + c.text.size();
    if (c.missingGlyph)
        Refuse(Refusal::NoGlyph, "the game's font has no " + CodePointName(c.missingGlyph));
    else if (c.cut)
        Refuse(Refusal::TooLong, "at most " + std::to_string(limit) + " characters");
    else if (text != before)
        ClearRefusal();
    Changed(std::move(before));
    if (c.missingGlyph || c.cut) OnRefused.Invoke();
}

void TextField::DeleteRange(std::size_t from, std::size_t to) {
    from = std::min(from, text.size());
    to = std::min(std::max(to, from), text.size());
    std::string before = text;
    text.erase(from, to - from);
    caret = anchor = from;
    if (text != before) ClearRefusal();
    Changed(std::move(before));
}

void TextField::Changed(std::string before) {
    Touched();
    Present();
    TellPlatform();
    if (text != before) OnValueChanged.Invoke();
}

void TextField::Refuse(Refusal kind, std::string why) {
    lastRefusalKind = kind;
    lastRefusal = std::move(why);
}

void TextField::ClearRefusal() {
    lastRefusalKind = Refusal::None;
    lastRefusal.clear();
}

void TextField::MoveCaret(std::size_t to, bool extend) {
    caret = to;
    if (!extend) anchor = to;
    Touched();
    Present();
    TellPlatform();
}

void TextField::Touched() {
    if (Owner()) caretShownAt = Owner()->GetEngine().Time();
}

// ---- edits from the platform ----

void TextField::Update() {
    if (text != checkedText) Present(); // set by code since: cleaned, the caret kept inside, before any edit
    if (focused) {
        // A touch that began outside the field ends the editing (a touch on another field
        // has moved the focus already).
        if (const Input* input = Input::Current()) {
            for (const Input::PointerEvent& e : input->FramePointerEvents()) {
                if (e.type != Input::PointerEvent::Type::Down) continue;
                if (!ScreenRect(Owner()).Contains(e.position)) {
                    Blur();
                    break;
                }
            }
        }
    }
    if (focused) {
        if (TextInput* input = TextInput::Current(); input && input->IsActive()) {
            for (const TextEdit& edit : input->TakeEdits()) {
                if (!focused) break; // an edit (Enter, Escape) blurred the field
                Apply(edit);
            }
        }
    }
    Present();
    if (focused) TellPlatform(); // the field may have moved (an opening panel, the scroll)
}

void TextField::Apply(const TextEdit& edit) {
    switch (edit.kind) {
    case TextEdit::Kind::Commit:
        composition.clear();
        Insert(edit.text);
        break;
    case TextEdit::Kind::Composition: {
        if (composition.empty() && !edit.text.empty() && anchor != caret)
            DeleteRange(SelectionStart(), SelectionEnd()); // what is composed replaces the selection
        const Cleaned c =
            Clean(edit.text, static_cast<std::size_t>(-1),
                  textComponent ? std::string_view(textComponent->font) : std::string_view{}, nullptr);
        composition = c.text;
        compositionAt = caret;
        compositionCaret = Boundary(composition, std::min(edit.selectionStart, composition.size()));
        Touched();
        Present();
        break;
    }
    case TextEdit::Kind::Key:
        ApplyKey(edit);
        break;
    case TextEdit::Kind::Replace: {
        // The browser's input holds the value: take it as if the whole of it had been typed,
        // keeping its selection and its composition where they were.
        const std::size_t limit = static_cast<std::size_t>(std::max(maxCharacters, 0));
        const std::string_view font =
            textComponent ? std::string_view(textComponent->font) : std::string_view{};
        std::vector<std::size_t> marks{edit.selectionStart, edit.selectionEnd, edit.compositionAt};
        const Cleaned c = Clean(edit.text, limit, font, &marks);
        std::string before = text;
        text = c.text;
        anchor = marks[0];
        caret = marks[1];
        const Cleaned comp = Clean(edit.composition, static_cast<std::size_t>(-1), font, nullptr);
        composition = comp.text;
        compositionAt = marks[2];
        compositionCaret = composition.size();
        if (c.missingGlyph)
            Refuse(Refusal::NoGlyph, "the game's font has no " + CodePointName(c.missingGlyph));
        else if (c.cut)
            Refuse(Refusal::TooLong, "at most " + std::to_string(limit) + " characters");
        else if (text != before)
            ClearRefusal();
        Changed(std::move(before));
        if (c.missingGlyph || c.cut) OnRefused.Invoke();
        break;
    }
    case TextEdit::Kind::Close:
        Blur();
        if (edit.submit) OnSubmit.Invoke();
        break;
    }
}

void TextField::ApplyKey(const TextEdit& edit) {
    const std::vector<std::size_t> places = CaretStops(text);
    auto before = [&](std::size_t at) {
        std::size_t best = 0;
        for (std::size_t p : places)
            if (p < at) best = p;
        return best;
    };
    auto after = [&](std::size_t at) {
        for (std::size_t p : places)
            if (p > at) return p;
        return text.size();
    };
    // With Ctrl (Cmd), the caret goes by words: over the spaces before a word and the word.
    auto isSpace = [&](std::size_t at) { return at < text.size() && text[at] == ' '; };
    auto wordBefore = [&](std::size_t at) {
        while (at > 0 && isSpace(before(at)))
            at = before(at);
        while (at > 0 && !isSpace(before(at)))
            at = before(at);
        return at;
    };
    auto wordAfter = [&](std::size_t at) {
        while (at < text.size() && isSpace(at))
            at = after(at);
        while (at < text.size() && !isSpace(at))
            at = after(at);
        return at;
    };
    auto back = [&](std::size_t at) { return edit.command ? wordBefore(at) : before(at); };
    auto forward = [&](std::size_t at) { return edit.command ? wordAfter(at) : after(at); };
    const bool selection = anchor != caret;
    if (edit.command) {
        switch (edit.key) {
        case Key::A:
            SelectAll();
            return;
        case Key::C:
        case Key::X:
            if (selection) {
                if (TextInput* input = TextInput::Current())
                    input->SetClipboardText(text.substr(SelectionStart(), SelectionEnd() - SelectionStart()));
                if (edit.key == Key::X) DeleteRange(SelectionStart(), SelectionEnd());
            }
            return;
        case Key::V:
            if (TextInput* input = TextInput::Current()) {
                composition.clear();
                Insert(input->ClipboardText());
            }
            return;
        default:
            break;
        }
    }
    switch (edit.key) {
    case Key::Backspace:
        if (selection)
            DeleteRange(SelectionStart(), SelectionEnd());
        else if (caret > 0)
            DeleteRange(back(caret), caret);
        break;
    case Key::Delete:
        if (selection)
            DeleteRange(SelectionStart(), SelectionEnd());
        else if (caret < text.size())
            DeleteRange(caret, forward(caret));
        break;
    case Key::Left:
        if (selection && !edit.shift)
            MoveCaret(SelectionStart(), false);
        else
            MoveCaret(back(caret), edit.shift);
        break;
    case Key::Right:
        if (selection && !edit.shift)
            MoveCaret(SelectionEnd(), false);
        else
            MoveCaret(forward(caret), edit.shift);
        break;
    case Key::Home:
    case Key::Up:
        MoveCaret(0, edit.shift);
        break;
    case Key::End:
    case Key::Down:
        MoveCaret(text.size(), edit.shift);
        break;
    case Key::Return:
        Blur();
        OnSubmit.Invoke();
        break;
    case Key::Escape:
    case Key::Back:
        Blur();
        break;
    default:
        break;
    }
}

void TextField::TellPlatform() {
    if (!focused || focusedField.Get() != this) return;
    if (TextInput* input = TextInput::Current(); input && input->IsActive())
        input->Update(ScreenRect(Owner()), text, SelectionStart(), SelectionEnd());
}

// ---- what is shown ----

std::size_t TextField::DisplayCaret() const {
    if (!composition.empty()) return compositionAt + compositionCaret;
    return caret;
}

void TextField::Present() {
    // Code may have set `text` itself: it obeys the rules of typed text too, and the caret
    // and the selection stay inside it.
    if (text != checkedText) {
        const Cleaned c =
            Clean(text, static_cast<std::size_t>(std::max(maxCharacters, 0)),
                  textComponent ? std::string_view(textComponent->font) : std::string_view{}, nullptr);
        text = c.text;
        checkedText = text;
    }
    caret = Boundary(text, caret);
    anchor = Boundary(text, anchor);
    compositionAt = Boundary(text, compositionAt);
    if (!composition.empty()) {
        display.assign(text, 0, compositionAt);
        display += composition;
        display.append(text, compositionAt, std::string::npos);
    } else {
        display = text;
    }
    if (placeholder) {
        const bool show = display.empty();
        if (placeholder->Enabled() != show) placeholder->SetEnabled(show);
    }
    tw::Text* value = textComponent.Get();
    if (!value) return;
    SceneObject* textObject = value->Owner();
    const bool movable = textObject != Owner();
    if (!baseKnown) {
        baseKnown = true;
        baseX = textObject->Rect().anchoredPosition.x;
        baseAlignment = value->alignment;
    }
    value->wrap = false;
    value->richText = false;
    if (value->text != display) value->text = display;

    // Scrolls so that the caret stays in view; a value that fits is not scrolled.
    const float visible = PivotRect(textObject).width;
    RefreshStops();
    const float full = stops.empty() ? 0.f : stops.back().x;
    if (!movable || full <= visible) {
        scroll = 0.f;
        value->alignment = baseAlignment;
    } else {
        value->alignment = HorizontalAlign::Left; // the scroll counts from the left edge
        const float caretX = XOf(DisplayCaret());
        if (caretX - scroll > visible) scroll = caretX - visible;
        if (caretX - scroll < 0.f) scroll = caretX;
        scroll = std::clamp(scroll, 0.f, full - visible);
    }
    if (movable) textObject->Rect().anchoredPosition.x = baseX - scroll;
    presented = true;
}

void TextField::RefreshStops() const {
    const tw::Text* value = textComponent.Get();
    if (!value) return;
    if (stopsFor == display && stopsFont == value->font && stopsSize == value->fontSize && !stops.empty())
        return;
    stopsFor = display;
    stopsFont = value->font;
    stopsSize = value->fontSize;
    stops.clear();
    const FontMetrics& metrics = ActiveFontMetrics();
    for (std::size_t at : CaretStops(display))
        stops.push_back({at, at == 0 ? 0.f
                                     : metrics.MeasureWidth(value->font, value->fontSize,
                                                            std::string_view(display).substr(0, at))});
}

float TextField::XOf(std::size_t displayByte) const {
    RefreshStops();
    float x = 0.f;
    for (const Stop& s : stops) {
        if (s.byte > displayByte) break;
        x = s.x;
    }
    return x;
}

float TextField::ContentStart() const {
    const tw::Text* value = textComponent.Get();
    if (!value) return 0.f;
    const float width = PivotRect(value->Owner()).width;
    const float full = stops.empty() ? 0.f : stops.back().x;
    switch (value->alignment) {
    case HorizontalAlign::Center:
        return (width - full) * 0.5f;
    case HorizontalAlign::Right:
        return width - full;
    case HorizontalAlign::Left:
        break;
    }
    return 0.f;
}

void TextField::LineBox(float& top, float& height) const {
    const tw::Text* value = textComponent.Get();
    top = 0.f;
    height = 0.f;
    if (!value) return;
    height = ActiveFontMetrics().LineHeight(value->font, value->fontSize);
    const float rectHeight = PivotRect(value->Owner()).height;
    if (value->verticalAlignment == VerticalAlign::Middle)
        top = (rectHeight - height) * 0.5f;
    else if (value->verticalAlignment == VerticalAlign::Bottom)
        top = rectHeight - height;
}

std::size_t TextField::IndexAt(Vec2 screenPoint) const {
    const tw::Text* value = textComponent.Get();
    if (!value) return text.size();
    RefreshStops();
    const SceneObject* textObject = value->Owner();
    const Rect box = ScreenRect(textObject);
    const Rect local = PivotRect(textObject);
    const float perUnit = local.width > 0.f ? box.width / local.width : 0.f;
    if (!(perUnit > 0.f)) return text.size();
    const float x = (screenPoint.x - box.x) / perUnit - ContentStart();
    // The nearest stop of the committed text (there is no composition when one taps).
    const std::vector<std::size_t> places = CaretStops(text);
    std::size_t best = text.size();
    float bestDistance = INFINITY;
    for (std::size_t at : places) {
        const float d = std::fabs(XOf(at) - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = at;
        }
    }
    return best;
}

bool TextField::CaretVisible() const {
    if (!focused || !Owner()) return false;
    const double since = Owner()->GetEngine().Time() - caretShownAt;
    return std::fmod(std::max(since, 0.0), 2.0 * CARET_BLINK_SECONDS) < CARET_BLINK_SECONDS;
}

void TextField::Draw(const GraphicDrawContext& context, DrawList& out) const {
    const tw::Text* value = textComponent.Get();
    if (!value || !focused) return;
    const float alpha = DrawAlpha(context.alpha);
    if (!(alpha > 0.f)) return;
    RefreshStops();
    const SceneObject* textObject = value->Owner();
    const Transform2D world = WorldTransform(textObject);
    const Rect local = PivotRect(textObject);
    const float start = ContentStart();
    float top = 0.f, height = 0.f;
    LineBox(top, height);
    const Rect field = context.ScreenBox(context.rect);
    // A span of the value from x0 to x1 (the Text's units from the content's start), between
    // `from` and `to` of the line box's height (0 = its top, 1 = its bottom), on the screen,
    // inside the field.
    auto span = [&](float x0, float x1, float from, float to, float minWidthPixels) {
        const Vec2 a =
            context.CanvasToScreen(world.Apply({local.x + start + x0, local.YMax() - top - height * from}));
        const Vec2 b =
            context.CanvasToScreen(world.Apply({local.x + start + x1, local.YMax() - top - height * to}));
        Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
        if (r.width < minWidthPixels) {
            r.x -= (minWidthPixels - r.width) * 0.5f;
            r.width = minWidthPixels;
        }
        const float x0c = std::max(r.x, field.x), x1c = std::min(r.XMax(), field.XMax());
        const float y0c = std::max(r.y, field.y), y1c = std::min(r.YMax(), field.YMax());
        return Rect{x0c, y0c, std::max(0.f, x1c - x0c), std::max(0.f, y1c - y0c)};
    };
    auto add = [&](const Rect& r, Color c) {
        if (!(r.width > 0.f) || !(r.height > 0.f)) return;
        DrawShape s;
        s.kind = ShapeKind::Rectangle;
        s.rect = r;
        c.a *= alpha;
        s.color = c;
        if (c.a > 0.f) out.AddShape(s);
    };
    const float pixelsPerUnit = std::max(context.PixelScale().y, 1e-6f);
    if (composition.empty() && anchor != caret)
        add(span(XOf(SelectionStart()), XOf(SelectionEnd()), 0.f, 1.f, 0.f), selectionColor);
    if (!composition.empty()) {
        // The composition is underlined in the value's colour: it is not part of the text yet.
        const float thickness = std::max(value->fontSize * 0.06f * pixelsPerUnit, 1.f);
        Rect line = span(XOf(compositionAt), XOf(compositionAt + composition.size()), 0.92f, 0.92f, 0.f);
        line.height = thickness;
        add(line, value->color);
    }
    if (CaretVisible()) {
        const float caretX = XOf(DisplayCaret());
        const float width = std::max(value->fontSize * 0.06f * pixelsPerUnit, 2.f);
        add(span(caretX, caretX, 0.08f, 0.92f, width), caretColor);
    }
}

} // namespace tw

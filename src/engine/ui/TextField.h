#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/EventSystem.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace tw {

class TextInput;
struct TextEdit;

// A single-line text field: the player taps it, types with the platform's text input (SDL's
// on the desktop, with IME composition; a real HTML input over the field in the browser, so
// that a phone's keyboard opens; `type` in scripts), and the game reads `text`.
//
// Placing it. The field's object has the TextField (it catches the touches and clips what
// lies below it to its rectangle) and usually an Image under it for the background; the
// value's Text (`textComponent`) and the optional `placeholder` Text sit on children of it.
// The field draws the value with that Text, in the game's font: it sets the Text's `text`
// to what is shown, switches its wrapping and markup off (a player's "<size=90>" is text),
// and moves the Text's rectangle sideways to keep the caret in view when the value is wider
// than the field. The placeholder is shown while nothing is typed or composed.
//
// Editing. A tap focuses the field and puts the caret at the nearest character; dragging
// selects, and so does a double tap (the word under it); Backspace and Delete remove the
// selection or one character (a letter with its combining marks), with Ctrl/Cmd a word; Left
// and Right move by a character, with Ctrl/Cmd by a word (Shift extends the selection); Home
// and End (and Up and Down) go to the ends; Ctrl/Cmd+A selects all, +C copies, +X cuts, +V
// pastes from the platform's clipboard. Enter blurs the field and then fires OnSubmit, so
// that a handler may focus it again; Escape (or the phone's back button), and a tap outside
// the field, blur it.
//
// What goes in. `text` is valid UTF-8 of at most `maxCharacters` code points on one line: a
// line break or tab typed or pasted becomes a space; other control characters and the bidi
// embedding, override and isolate controls are dropped; a character the game's font has no
// glyph for (an emoji, say) is refused, so that nothing is drawn as a box or garbage.
// A refusal (a missing glyph, or text cut at maxCharacters) sets `lastRefusal` to a short
// reason (and `lastRefusalKind`), and fires OnRefused after what was accepted went in; the
// next change that refuses nothing clears it.
//
// An IME's composition is shown, underlined, at the caret while it is under way; it is not
// part of `text` until the IME commits it (then OnValueChanged fires).
//
// Offsets (caret, selection) are in bytes of `text`, always on code point boundaries.
class TextField : public Graphic,
                  public IPointerDownHandler,
                  public IPointerUpHandler,
                  public IPointerDragHandler {
public:
    static constexpr int DEFAULT_MAX_CHARACTERS = 100;
    // How long the caret is shown, then hidden, while it blinks (it shows after every edit).
    static constexpr double CARET_BLINK_SECONDS = 0.53;
    // A second tap within this time, near the first, selects the word.
    static constexpr double DOUBLE_TAP_SECONDS = 0.4;

    enum class Refusal : std::uint8_t { None, NoGlyph, TooLong };

    // ---- template settings ----
    Ref<tw::Text> textComponent;
    Ref<tw::Text> placeholder;
    int maxCharacters = DEFAULT_MAX_CHARACTERS; // code points
    Color caretColor{1.f, 1.f, 1.f, 1.f};
    Color selectionColor{0.55f, 0.7f, 1.f, 0.45f};
    Event OnValueChanged; // the committed text changed
    Event OnSubmit;       // Enter, after the field has blurred
    Event OnFocusChanged; // focused or blurred; IsFocused() says which
    Event OnRefused;      // something typed or pasted was refused; lastRefusal says why

    // ---- state ----
    std::string text;        // the value, UTF-8
    std::string lastRefusal; // "" or why the last refusal happened, in English, for logs and tests
    Refusal lastRefusalKind = Refusal::None;

    TextField();

    // Sets the value as if it were pasted over everything (the same rules apply), with the
    // caret at its end and nothing refused reported; fires OnValueChanged when it changed.
    void SetText(std::string value);
    const std::string& Text() const { return text; }

    bool IsFocused() const { return focused; }
    // Takes the focus (from any other field), starts the platform's text input, puts the
    // caret at the end. Nothing when the field is not active and enabled.
    void Focus();
    // Gives the focus up and stops the platform's text input; a composition under way is
    // dropped.
    void Blur();
    void SelectAll();
    // Selects [anchor, caret) in bytes (clamped to the text, moved back to code point
    // boundaries); the caret is where typing goes on.
    void Select(std::size_t anchor, std::size_t caret);

    std::size_t CaretIndex() const { return caret; }
    std::size_t SelectionStart() const { return caret < anchor ? caret : anchor; }
    std::size_t SelectionEnd() const { return caret < anchor ? anchor : caret; }
    // The IME's composition under way ("" when none).
    const std::string& Composition() const { return composition; }
    // How far the value is scrolled to the left, in the Text's units.
    float ScrollOffset() const { return scroll; }
    // What the value's Text shows: `text` with the composition at the caret.
    const std::string& DisplayText() const { return display; }
    // Whether the caret is drawn this frame.
    bool CaretVisible() const;
    // The field that has the focus, if any.
    static TextField* Focused();

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    void Draw(const GraphicDrawContext& context, DrawList& out) const override;

    static void BindMethods();

protected:
    std::uint32_t DeclareRoles() const override { return Graphic::DeclareRoles() | ui_role::MASK; }
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    struct Stop {
        std::size_t byte = 0; // a place the caret can be, in bytes of `display`
        float x = 0.f;        // its distance from the start of the value, in the Text's units
    };

    void Apply(const TextEdit& edit);
    void ApplyKey(const TextEdit& edit);
    // Replaces the selection with `typed`, cleaned and cut to fit; reports refusals.
    void Insert(std::string_view typed);
    void DeleteRange(std::size_t from, std::size_t to);
    void Changed(std::string before);
    void Refuse(Refusal kind, std::string why);
    void ClearRefusal();
    void MoveCaret(std::size_t to, bool extend);
    void SelectWordAt(std::size_t at);
    void Touched();
    std::size_t IndexAt(Vec2 screenPoint) const;
    // Brings the Text, the placeholder and the scroll in line with the state.
    void Present();
    void RefreshStops() const;
    float XOf(std::size_t displayByte) const;
    // Where the value's line starts and how tall it is, in the Text's own units from its
    // rectangle's left and top edges.
    float ContentStart() const;
    void LineBox(float& top, float& height) const;
    std::size_t DisplayCaret() const;
    void TellPlatform();

    bool focused = false;
    bool dragging = false;
    bool presented = false;
    std::size_t caret = 0;
    std::size_t anchor = 0;
    std::string composition;
    std::size_t compositionCaret = 0; // bytes inside `composition`
    std::size_t compositionAt = 0;    // bytes of `text` where it sits
    std::string display;
    std::string checkedText; // `text` as last cleaned
    float scroll = 0.f;
    float baseX = 0.f; // the Text's anchored x as the template placed it
    bool baseKnown = false;
    HorizontalAlign baseAlignment = HorizontalAlign::Left;
    double caretShownAt = 0.0;
    double lastTapTime = -1.0;
    Vec2 lastTapAt{};

    mutable std::vector<Stop> stops;
    mutable std::string stopsFor;
    mutable std::string stopsFont;
    mutable float stopsSize = -1.f;
};

} // namespace tw

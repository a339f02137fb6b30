#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/TextInput.h"
#include "engine/scene/Engine.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UIRegistration.h"
#include "engine/ui/UISystem.h"

using namespace tw;

namespace {

// The fake's widths (every code point half the size wide), and a font without the emoji.
class FontWithoutEmoji : public FakeFontMetrics {
public:
    bool HasGlyph(std::string_view, char32_t cp) const override { return cp < 0x1F000; }
};

// Counts what a field fires, in order.
class FieldListener : public Component {
public:
    std::vector<std::string> heard;
    const TextField* field = nullptr;
    void Changed() { heard.push_back("changed:" + field->text); }
    void Submitted() {
        heard.push_back(std::string("submit:") + (field->IsFocused() ? "focused" : "blurred"));
    }
    void Focus() { heard.push_back(field->IsFocused() ? "focus" : "blur"); }
    void Refused() { heard.push_back("refused:" + field->lastRefusal); }
};

// A 1080 x 2340 canvas on a 540 x 1170 screen (two canvas units a pixel), a field of 600 x 120
// units in its centre, and in it the value's Text, 560 units wide (20 units of margin each
// side), at size 40: a character is 20 units, 10 pixels. The value's first character starts at
// screen x 130; 28 characters fit.
struct TextFieldTest : ::testing::Test {
    static constexpr float TEXT_LEFT = 130.f; // pixels
    static constexpr float CHAR = 10.f;       // pixels
    static constexpr float MIDDLE_Y = 585.f;

    FontWithoutEmoji fonts;
    Engine engine;
    Input input;
    UISystem ui{engine, {540, 1170}};
    EventSystem events{engine, input, &ui};
    TextInput platform;
    TextField* field = nullptr;
    Text* value = nullptr;
    Text* placeholder = nullptr;
    FieldListener* listener = nullptr;

    void SetUp() override {
        SetActiveFontMetrics(&fonts);
        Input::SetCurrent(&input);
        TextInput::SetCurrent(&platform);
        engine.SetLatePhase([this] { ui.Layout(); });
        SceneObject* canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        SceneObject* background = engine.CreateObject("Background", canvas);
        background->Rect().sizeDelta = {1080, 2340};
        background->AddComponent<Image>();
        SceneObject* box = engine.CreateObject("Field", canvas);
        box->Rect().sizeDelta = {600, 120};
        box->AddComponent<Image>();
        field = box->AddComponent<TextField>();
        value = Child(box, "Text")->AddComponent<Text>();
        value->fontSize = 40.f;
        value->verticalAlignment = VerticalAlign::Middle;
        placeholder = Child(box, "Placeholder")->AddComponent<Text>();
        placeholder->text = "Your question";
        field->textComponent.Reset(value);
        field->placeholder.Reset(placeholder);
        listener = canvas->AddComponent<FieldListener>();
        listener->field = field;
        field->OnValueChanged.AddListener(listener, &FieldListener::Changed);
        field->OnSubmit.AddListener(listener, &FieldListener::Submitted);
        field->OnFocusChanged.AddListener(listener, &FieldListener::Focus);
        field->OnRefused.AddListener(listener, &FieldListener::Refused);
        engine.Frame(Engine::FRAME_60);
    }
    void TearDown() override {
        TextInput::SetCurrent(nullptr);
        Input::SetCurrent(nullptr);
        SetActiveFontMetrics(nullptr);
    }
    SceneObject* Child(SceneObject* parent, const char* name) {
        SceneObject* o = engine.CreateObject(name, parent);
        o->Rect().anchorMin = {0, 0};
        o->Rect().anchorMax = {1, 1};
        o->Rect().sizeDelta = {-40, 0};
        return o;
    }
    void Frame() { engine.Frame(Engine::FRAME_60); }
    void Tap(Vec2 at) {
        input.QueuePointerDown(at);
        Frame();
        input.QueuePointerUp(at);
        Frame();
    }
    // A tap on the boundary before character `k` of the value (unscrolled).
    void TapAt(int k) { Tap({TEXT_LEFT + CHAR * static_cast<float>(k), MIDDLE_Y}); }
    void Type(const std::string& text) {
        platform.QueueCommit(text);
        Frame();
    }
    void Press(Key key, bool shift = false, bool command = false) {
        platform.QueueKey(key, shift, command);
        Frame();
    }
    // Focused, with `text` in the field and the caret at byte `caret`.
    void Given(const std::string& text, std::size_t caret) {
        if (!field->IsFocused()) TapAt(0);
        engine.Advance(1.0); // a tap that follows is no double tap
        field->SetText(text);
        field->Select(caret, caret);
        listener->heard.clear();
    }
    std::vector<DrawShape> ShapesOfTheField() {
        const DrawList& list = ui.BuildDrawList();
        const Rect box = ScreenRect(field->Owner());
        std::vector<DrawShape> out;
        for (const DrawCommand& c : list.Commands())
            if (c.kind == DrawCommand::Kind::Shape && c.shape.rect.width < box.width &&
                c.shape.rect.height < box.height)
                out.push_back(c.shape);
        return out;
    }
    std::vector<std::string> DrawnTexts() {
        std::vector<std::string> out;
        for (const DrawCommand& c : ui.BuildDrawList().Commands())
            if (c.kind == DrawCommand::Kind::Text) out.push_back(c.text.text);
        return out;
    }
};

TEST_F(TextFieldTest, TypingGoesInAtTheCaretAndReplacesTheSelection) {
    TapAt(0);
    ASSERT_TRUE(field->IsFocused());
    Type("Zażółć");
    EXPECT_EQ(field->text, "Zażółć");
    EXPECT_EQ(field->CaretIndex(), field->text.size());
    Press(Key::Left);
    Press(Key::Left);
    Type("X");
    EXPECT_EQ(field->text, "ZażóXłć");
    Press(Key::Home);
    Type("A");
    EXPECT_EQ(field->text, "AZażóXłć");
    // Shift+Right over "Zaż", then typing replaces the three letters (four bytes).
    Press(Key::Right, true);
    Press(Key::Right, true);
    Press(Key::Right, true);
    EXPECT_EQ(field->SelectionEnd() - field->SelectionStart(), 4u);
    Type("gęś");
    EXPECT_EQ(field->text, "AgęśóXłć");
    Press(Key::End);
    Type(" jaźń");
    EXPECT_EQ(field->text, "AgęśóXłć jaźń");
    // The value's Text shows it, the placeholder has gone, and each change was told once.
    EXPECT_EQ(value->text, field->text);
    EXPECT_FALSE(placeholder->Enabled());
    EXPECT_EQ(listener->heard.back(), "changed:AgęśóXłć jaźń");
    EXPECT_EQ(std::count_if(listener->heard.begin(), listener->heard.end(),
                            [](const std::string& s) { return s.rfind("changed:", 0) == 0; }),
              5);
    // The platform knows the value and the caret (for the browser's input).
    EXPECT_EQ(platform.FieldText(), field->text);
    EXPECT_EQ(platform.SelectionStart(), field->text.size());
}

TEST_F(TextFieldTest, BackspaceAndDeleteTakeWholeLettersOrTheSelection) {
    struct Case {
        const char* text;
        std::size_t anchor, caret; // bytes
        Key key;
        const char* expected;
        std::size_t caretAfter;
    };
    const Case cases[] = {
        {"gęślą", 8, 8, Key::Backspace, "gęśl", 6},     // ą is two bytes
        {"gęślą", 3, 3, Key::Backspace, "gślą", 1},     // after ę
        {"gęślą", 0, 0, Key::Backspace, "gęślą", 0},    // nothing before the caret
        {"gęślą", 1, 1, Key::Delete, "gślą", 1},        // ę, from before it
        {"gęślą", 8, 8, Key::Delete, "gęślą", 8},       // nothing after the caret
        {"Zażółć", 1, 8, Key::Backspace, "Zć", 1},      // the selection "ażół"
        {"Zażółć", 8, 1, Key::Delete, "Zć", 1},         // the same, selected backwards
        {"xe\xCC\x81y", 4, 4, Key::Backspace, "xy", 1}, // e and a combining accent: one letter
        {"xe\xCC\x81y", 1, 1, Key::Delete, "xy", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::string(ToString(c.key)) + " at " +
                     std::to_string(c.caret));
        Given(c.text, 0);
        field->Select(c.anchor, c.caret);
        Press(c.key);
        EXPECT_EQ(field->text, c.expected);
        EXPECT_EQ(field->CaretIndex(), c.caretAfter);
        EXPECT_EQ(field->SelectionStart(), field->SelectionEnd());
    }
}

TEST_F(TextFieldTest, LeftAndRightStepOverWholeLetters) {
    Given("ąe\xCC\x81z", 0);
    std::vector<std::size_t> stops;
    for (int i = 0; i < 4; ++i) {
        Press(Key::Right);
        stops.push_back(field->CaretIndex());
    }
    EXPECT_EQ(stops, (std::vector<std::size_t>{2, 5, 6, 6}));
    Press(Key::Left);
    EXPECT_EQ(field->CaretIndex(), 5u);
    Press(Key::Left);
    EXPECT_EQ(field->CaretIndex(), 2u);
    // With a selection, Left goes to its start and Right to its end.
    field->Select(2, 6);
    Press(Key::Left);
    EXPECT_EQ(field->CaretIndex(), 2u);
    field->Select(0, 2);
    Press(Key::Right);
    EXPECT_EQ(field->CaretIndex(), 2u);
}

TEST_F(TextFieldTest, WithCtrlTheCaretAndTheDeletionGoByWords) {
    struct Case {
        std::size_t caret; // bytes of "Ala ma  kota żółwia"
        Key key;
        const char* expected;
        std::size_t caretAfter;
    };
    const std::string text = "Ala ma  kota żółwia"; // "żółwia" starts at byte 13
    const Case cases[] = {
        {text.size(), Key::Backspace, "Ala ma  kota ", 13},
        {13, Key::Backspace, "Ala ma  żółwia", 8}, // the spaces before, and the word
        {6, Key::Backspace, "Ala   kota żółwia", 4},
        {0, Key::Backspace, "Ala ma  kota żółwia", 0},
        {3, Key::Delete, "Ala  kota żółwia", 3}, // the space after, and the word
        {12, Key::Delete, "Ala ma  kota", 12},
        {text.size(), Key::Left, "Ala ma  kota żółwia", 13},
        {7, Key::Left, "Ala ma  kota żółwia", 4},
        {0, Key::Right, "Ala ma  kota żółwia", 3},
        {6, Key::Right, "Ala ma  kota żółwia", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.key)) + " at " + std::to_string(c.caret));
        Given(text, c.caret);
        Press(c.key, false, true);
        EXPECT_EQ(field->text, c.expected);
        EXPECT_EQ(field->CaretIndex(), c.caretAfter);
    }
    // With Shift too, the selection grows by words.
    Given(text, 0);
    Press(Key::Right, true, true);
    Press(Key::Right, true, true);
    EXPECT_EQ(field->SelectionStart(), 0u);
    EXPECT_EQ(field->SelectionEnd(), 6u);
}

TEST_F(TextFieldTest, PasteKeepsOneLineAndNoControlCharacters) {
    Given("", 0);
    platform.SetClipboardText("Kto\r\nco\tgdzie\x01?\xE2\x80\xAE!\n\xFF");
    Press(Key::V, false, true);
    EXPECT_EQ(field->text, "Kto co gdzie?! ")
        << "a CR LF is one space; controls, a bidi override and a broken byte go";
    EXPECT_TRUE(field->lastRefusal.empty());
    // Select all; copy and paste at the end; select all and cut.
    Press(Key::A, false, true);
    EXPECT_EQ(field->SelectionEnd() - field->SelectionStart(), field->text.size());
    field->SetText("ab");
    Press(Key::A, false, true);
    Press(Key::C, false, true);
    Press(Key::End);
    Press(Key::V, false, true);
    EXPECT_EQ(field->text, "abab");
    Press(Key::A, false, true);
    Press(Key::X, false, true);
    EXPECT_EQ(field->text, "");
    EXPECT_EQ(platform.ClipboardText(), "abab");
}

TEST_F(TextFieldTest, AtMostMaxCharactersAndTheFieldSaysWhy) {
    field->maxCharacters = 5;
    Given("", 0);
    Type("żółwik");
    EXPECT_EQ(field->text, "żółwi") << "code points count, not bytes";
    EXPECT_EQ(field->lastRefusalKind, TextField::Refusal::TooLong);
    EXPECT_EQ(field->lastRefusal, "at most 5 characters");
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"changed:żółwi", "refused:at most 5 characters"}));
    // Full: nothing more goes in, and replacing a selection stays within the limit.
    Type("x");
    EXPECT_EQ(field->text, "żółwi");
    field->Select(0, 2); // ż
    Type("ab");
    EXPECT_EQ(field->text, "aółwi");
    // An edit that refuses nothing clears the reason.
    Press(Key::Backspace);
    EXPECT_EQ(field->text, "ółwi");
    EXPECT_TRUE(field->lastRefusal.empty());
    EXPECT_EQ(field->lastRefusalKind, TextField::Refusal::None);
}

TEST_F(TextFieldTest, ACharacterTheFontLacksIsRefusedWithAReasonAndNeverDrawn) {
    Given("", 0);
    Type("Ok \xF0\x9F\x98\x80 dzięki\xF0\x9F\x91\x8D"); // 😀 and 👍
    EXPECT_EQ(field->text, "Ok  dzięki");
    EXPECT_EQ(field->lastRefusalKind, TextField::Refusal::NoGlyph);
    EXPECT_EQ(field->lastRefusal, "the game's font has no U+1F600");
    EXPECT_EQ(listener->heard.back(), "refused:the game's font has no U+1F600");
    for (const std::string& drawn : DrawnTexts())
        EXPECT_EQ(drawn.find("\xF0\x9F"), std::string::npos) << drawn;
    // Set from code, the same rule holds.
    field->SetText("\xF0\x9F\x98\x80");
    EXPECT_EQ(field->text, "");
}

TEST_F(TextFieldTest, ACompositionIsShownButIsNotTheValueUntilCommitted) {
    Given("Ala ", 4);
    platform.QueueComposition("zaz", 3);
    Frame();
    platform.QueueComposition("zaż", 4); // the IME's caret, in bytes of its text
    Frame();
    EXPECT_EQ(field->text, "Ala ");
    EXPECT_EQ(field->Composition(), "zaż");
    EXPECT_EQ(field->DisplayText(), "Ala zaż");
    EXPECT_EQ(value->text, "Ala zaż");
    EXPECT_TRUE(listener->heard.empty()) << "nothing is committed yet";
    // It is underlined under the composed letters only: from 4 to 7 characters in.
    bool underlined = false;
    for (const DrawShape& s : ShapesOfTheField())
        if (s.rect.height < 4.f && std::abs(s.rect.x - (TEXT_LEFT + 4 * CHAR)) < 0.5f &&
            std::abs(s.rect.width - 3 * CHAR) < 0.5f)
            underlined = true;
    EXPECT_TRUE(underlined);
    Type("zażółć");
    EXPECT_EQ(field->text, "Ala zażółć");
    EXPECT_EQ(field->Composition(), "");
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"changed:Ala zażółć"}));
    // A composition over a selection replaces it; one that ends empty leaves the text be.
    field->Select(0, 3);
    platform.QueueComposition("Ola", 3);
    Frame();
    EXPECT_EQ(field->DisplayText(), "Ola zażółć");
    platform.QueueComposition("", 0);
    Frame();
    EXPECT_EQ(field->DisplayText(), " zażółć");
}

TEST_F(TextFieldTest, FocusStartsTheTextInputAndATapOutsideEnterOrEscapeEndIt) {
    EXPECT_FALSE(platform.IsActive());
    TapAt(0);
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(platform.IsActive());
    EXPECT_EQ(platform.FieldRect(), ScreenRect(field->Owner()));
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"focus"}));

    Tap({20, 20}); // the background, outside the field
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(platform.IsActive());

    TapAt(0);
    Type("Gotowe");
    Press(Key::Return);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(platform.IsActive());

    TapAt(0);
    Press(Key::Escape);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"focus", "blur", "focus", "changed:Gotowe", "blur",
                                                         "submit:blurred", "focus", "blur"}));
    // Nothing typed reaches a field without the focus.
    platform.QueueCommit("lost");
    Frame();
    EXPECT_EQ(field->text, "Gotowe");
    // Hiding the field blurs it.
    TapAt(0);
    field->Owner()->SetActive(false);
    EXPECT_FALSE(platform.IsActive());
}

TEST_F(TextFieldTest, ATapPlacesTheCaretAndADragSelects) {
    Given("Zażółć gęślą", 0);
    TapAt(3);
    EXPECT_EQ(field->CaretIndex(), std::string("Zaż").size());
    engine.Advance(1.0); // no double tap
    input.QueuePointerDown({TEXT_LEFT + CHAR * 1 + 2, MIDDLE_Y}); // nearer 1 than 2
    Frame();
    input.QueuePointerMove({TEXT_LEFT + CHAR * 6 - 3, MIDDLE_Y});
    Frame();
    input.QueuePointerMove({TEXT_LEFT + CHAR * 8 + 4, 700}); // off the field: still selecting
    Frame();
    input.QueuePointerUp({TEXT_LEFT + CHAR * 8 + 4, 700});
    Frame();
    EXPECT_TRUE(field->IsFocused()) << "a press that began in the field is no tap outside";
    EXPECT_EQ(field->SelectionStart(), std::string("Z").size());
    EXPECT_EQ(field->SelectionEnd(), std::string("Zażółć g").size());
    // The selection is drawn over those characters.
    bool highlighted = false;
    for (const DrawShape& s : ShapesOfTheField())
        if (std::abs(s.rect.x - (TEXT_LEFT + CHAR)) < 0.5f && std::abs(s.rect.width - 7 * CHAR) < 0.5f)
            highlighted = s.color.a > 0.f;
    EXPECT_TRUE(highlighted);
    Type("!");
    EXPECT_EQ(field->text, "Z!ęślą");
}

TEST_F(TextFieldTest, ADoubleTapSelectsTheWordUnderIt) {
    Given("Zażółć gęślą jaźń", 0);
    TapAt(9);
    TapAt(9);
    EXPECT_EQ(field->SelectionStart(), std::string("Zażółć ").size());
    EXPECT_EQ(field->SelectionEnd(), std::string("Zażółć gęślą").size());
    // A slow second tap only moves the caret; so does one far from the first.
    engine.Advance(1.0);
    TapAt(2);
    engine.Advance(TextField::DOUBLE_TAP_SECONDS + 0.1);
    TapAt(2);
    EXPECT_EQ(field->SelectionStart(), field->SelectionEnd());
    TapAt(16);
    EXPECT_EQ(field->SelectionStart(), field->SelectionEnd());
    // Typing replaces the selected word.
    TapAt(3);
    TapAt(3);
    Type("Ćma");
    EXPECT_EQ(field->text, "Ćma gęślą jaźń");
}

TEST_F(TextFieldTest, ALongValueScrollsToKeepTheCaretInView) {
    Given("", 0);
    const Rect box = ScreenRect(field->Owner());
    auto caretX = [&]() -> float {
        for (const DrawShape& s : ShapesOfTheField())
            if (s.rect.width <= 3.f && s.rect.height > 10.f) return s.rect.x;
        return -1.f;
    };
    Type(std::string(60, 'a') + "ż");
    EXPECT_GT(field->ScrollOffset(), 0.f);
    EXPECT_GE(caretX(), box.x);
    EXPECT_LE(caretX(), box.XMax());
    // The last character is in view, at the right edge of the value's area.
    EXPECT_NEAR(caretX() + 1.f, TEXT_LEFT + 28 * CHAR, 1.5f);
    Press(Key::Home);
    EXPECT_EQ(field->ScrollOffset(), 0.f);
    EXPECT_NEAR(caretX() + 1.f, TEXT_LEFT, 1.5f);
    // A tap goes by what is shown: scrolled to the end, the tenth character from the left
    // edge is the 51st of the value.
    Press(Key::End);
    TapAt(10);
    EXPECT_EQ(field->CaretIndex(), 43u) << "61 characters, 28 shown: the first shown is the 34th";
}

TEST_F(TextFieldTest, TheBrowsersInputFeedsTheValueAndGetsTheCleanedOneBack) {
    Given("", 0);
    // The HTML input holds "Cześć 😀" with the caret at its end, and "ja" being composed.
    const std::string held = "Cze\xC5\x9B\xC4\x87 \xF0\x9F\x98\x80";
    platform.QueueReplace(held, held.size(), held.size(), "ja", held.size());
    Frame();
    EXPECT_EQ(field->text, "Cześć ");
    EXPECT_EQ(field->Composition(), "ja");
    EXPECT_EQ(field->DisplayText(), "Cześć ja");
    EXPECT_EQ(field->CaretIndex(), field->text.size()) << "the caret moved back over the refused emoji";
    EXPECT_EQ(field->lastRefusalKind, TextField::Refusal::NoGlyph);
    EXPECT_EQ(platform.FieldText(), "Cześć ") << "the input is given the value without the emoji";
    // Enter in the browser's input closes it and submits.
    platform.QueueClose(true);
    Frame();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(listener->heard.back(), "submit:blurred");
}

TEST_F(TextFieldTest, AValueSetDirectlyByCodeIsCleanedAndTheCaretStaysInsideIt) {
    Given("Zażółć gęślą", std::string("Zażółć gęślą").size());
    field->text = "ab\x01\xF0\x9F\x98\x80\xC5"; // a control, an emoji, a cut-off letter
    Frame();
    EXPECT_EQ(field->text, "ab");
    EXPECT_LE(field->CaretIndex(), field->text.size());
    Press(Key::Backspace);
    Type("c");
    EXPECT_EQ(field->text, "ac");
    // Shortened by code with the caret at the end, and typed into in the same frame.
    field->text = "Zażółć gęślą";
    field->Select(field->text.size(), field->text.size());
    field->text = "Za";
    platform.QueueKey(Key::Backspace);
    platform.QueueCommit("ł");
    Frame();
    EXPECT_EQ(field->text, "Zł");
}

TEST_F(TextFieldTest, TemplatesPlaceItWithItsSettingsAndEvents) {
    RegisterUIComponents();
    const ClassInfo* info = Registry::Find("TextField");
    ASSERT_NE(info, nullptr);
    for (const char* name : {"textComponent", "placeholder", "maxCharacters", "caretColor", "selectionColor",
                             "OnValueChanged", "OnSubmit", "OnFocusChanged", "OnRefused", "text"})
        EXPECT_NE(info->FindField(name), nullptr) << name;
    for (const char* name : {"Focus", "Blur", "SelectAll"})
        EXPECT_NE(info->FindHandler(name), nullptr) << name;
}

} // namespace

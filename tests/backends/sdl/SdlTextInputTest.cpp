// The desktop's text input inside the window backend, on SDL's dummy video driver: SDL's text
// input runs only while a field has the focus, and meanwhile SDL's text, composition and key
// events go to the field instead of the game.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backends/sdl/SdlWindowBackend.h"

namespace tw {
namespace {

// Each test pushes made-up SDL events onto SDL's queue; nothing reaches the backend until GameKeys
// polls, and the backend then decides whether a key goes to the game or to the focused field.
class SdlTextInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both variables must be set before Open, because SDL picks its drivers when its
        // subsystems start.
        setenv("SDL_VIDEODRIVER", "dummy", 1); // no GL: its libraries keep allocations to the end
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SdlWindowBackend::Options o;
        o.fontsFolder = std::string(TWINSAY_SOURCE_ASSETS) + "/fonts";
        std::string error;
        // A skip here keeps the test body from running, but TearDown still runs.
        if (!backend.Open(o, error)) GTEST_SKIP() << "no window on the dummy driver here: " << error;
    }
    void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }

    static void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void PushText(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // SDL's text array has a fixed size, so a longer string would be cut to fit with its
        // terminator.
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        SDL_PushEvent(&e);
    }
    static void PushComposition(const char* text, int start) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        SDL_strlcpy(e.edit.text, text, sizeof e.edit.text);
        e.edit.start = start;
        SDL_PushEvent(&e);
    }
    // Drains the whole queue and returns only the key presses meant for the game, in order. The
    // same poll hands text events to the field, so call this before TakeEdits.
    std::vector<std::string> GameKeys() {
        std::vector<BackendEvent> out;
        backend.PollEvents(out);
        std::vector<std::string> keys;
        for (const BackendEvent& e : out)
            if (e.kind == BackendEvent::Kind::KeyDown) keys.push_back(e.key);
        return keys;
    }

    SdlWindowBackend backend;
};

TEST_F(SdlTextInputTest, TypingGoesToTheFocusedFieldAndKeysToTheGameOtherwise) {
    TextInput& input = backend.TextInputService();
    EXPECT_EQ(TextInput::Current(), &input);
    EXPECT_FALSE(SDL_IsTextInputActive())
        << "off until a field has the focus, so that no IME takes the game's keys";
    PushKey(SDLK_x);
    EXPECT_EQ(GameKeys(), (std::vector<std::string>{"X"}));

    input.Start({100, 200, 300, 60}, "", 0, 0);
    EXPECT_TRUE(SDL_IsTextInputActive());
    PushText("\xC5\xBC");             // ż
    PushComposition("za\xC5\xBC", 3); // the IME's caret after its third character
    PushKey(SDLK_x);
    PushKey(SDLK_BACKSPACE, KMOD_LCTRL);
    PushKey(SDLK_LEFT, KMOD_LSHIFT);
    // This poll also delivers the five pushed events to the field.
    EXPECT_EQ(GameKeys(), std::vector<std::string>{}) << "an x typed into a field takes no screenshot";
    const std::vector<TextEdit> edits = input.TakeEdits();
    ASSERT_EQ(edits.size(), 5u);
    EXPECT_EQ(edits[0].kind, TextEdit::Kind::Commit);
    EXPECT_EQ(edits[0].text, "\xC5\xBC");
    EXPECT_EQ(edits[1].kind, TextEdit::Kind::Composition);
    EXPECT_EQ(edits[1].text, "za\xC5\xBC");
    // SDL gives the caret in characters, the edit in UTF-8 bytes: z and a take one each and ż two,
    // so 3 becomes 4.
    EXPECT_EQ(edits[1].selectionStart, 4u) << "three characters are four bytes";
    EXPECT_EQ(edits[2].key, Key::X);
    EXPECT_EQ(edits[3].key, Key::Backspace);
    // Ctrl held with a key arrives as the command flag.
    EXPECT_TRUE(edits[3].command);
    EXPECT_EQ(edits[4].key, Key::Left);
    EXPECT_TRUE(edits[4].shift);

    input.Stop();
    EXPECT_FALSE(SDL_IsTextInputActive());
    PushKey(SDLK_x);
    EXPECT_EQ(GameKeys(), (std::vector<std::string>{"X"}));
    // The five edits taken earlier do not come back, and the x pressed after Stop leaves none.
    EXPECT_TRUE(input.TakeEdits().empty());
}

} // namespace
} // namespace tw

// A scripted headless run that types into a text field: the demo template's field is tapped,
// `type` sends committed text as a keyboard would, `key` edits, and the dump shows the value.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/CommandLine.h"
#include "core/ScreenshotTaker.h"
#include "engine/scene/Engine.h"
#include "engine/templates/Template.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UIRegistration.h"

namespace tw::app {
namespace {

namespace fs = std::filesystem;

void BuildFieldScene(Engine& engine, const SceneSettings& settings) {
    Template::Instantiate("TextFieldDemo");
    if (settings.developerTools) engine.CreateObject("DeveloperTools")->AddComponent<ScreenshotTaker>();
}

class TextFieldScript : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(TWINSAY_TEST_TMP) / "text-field-script" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    int Run(const std::string& text) {
        const fs::path script = dir / "script.txt";
        std::ofstream(script) << text;
        CommandLineOptions o;
        o.headless = true;
        o.script = script.string();
        o.dataDir = (dir / "data").string();
        App app(o, {RegisterUIComponents, BuildFieldScene});
        ::testing::internal::CaptureStderr();
        const int status = app.Run();
        errors = ::testing::internal::GetCapturedStderr();
        return status;
    }
    nlohmann::json Object(const std::string& file, const std::string& path) {
        std::ifstream in(dir / file);
        const auto dump = nlohmann::json::parse(in);
        for (const auto& o : dump["objects"])
            if (o["path"] == path) return o;
        ADD_FAILURE() << "no " << path << " in " << file;
        return {};
    }
    std::string P(const char* name) const { return (dir / name).string(); }

    fs::path dir;
    std::string errors;
};

TEST_F(TextFieldScript, TypeAndKeysEditTheFocusedField) {
    const std::string lines[] = {"tap TextFieldDemo/Field",
                                 "type Zażółć gęślą jaźń",
                                 "dump " + P("typed.json"),
                                 "shot " + P("typed.png"),
                                 "key Left",
                                 "key Left",
                                 "key Backspace",
                                 "key Home",
                                 "key Delete",
                                 "type  ! ",
                                 "dump " + P("edited.json"),
                                 "key Return",
                                 "dump " + P("submitted.json")};
    std::string script;
    for (const std::string& line : lines)
        script += line + "\n";
    const int status = Run(script);
    ASSERT_EQ(status, 0) << errors;
    const auto typed = Object("typed.json", "TextFieldDemo/Field");
    EXPECT_EQ(typed["components"]["TextField"]["text"], "Zażółć gęślą jaźń");
    EXPECT_EQ(typed["components"]["TextField"]["lastRefusal"], "");
    EXPECT_EQ(typed["components"]["TextField"]["lastRefusalKind"], "None");
    EXPECT_EQ(Object("typed.json", "TextFieldDemo/Field/Text")["text"], "Zażółć gęślą jaźń");
    // Left twice goes back over "ńź", Backspace takes the "a" before them; Delete at the start
    // takes the "Z"; the typed text keeps its spaces.
    EXPECT_EQ(Object("edited.json", "TextFieldDemo/Field")["components"]["TextField"]["text"],
              " ! ażółć gęślą jźń");
    EXPECT_EQ(Object("submitted.json", "TextFieldDemo/Field")["components"]["TextField"]["text"],
              " ! ażółć gęślą jźń");
}

TEST_F(TextFieldScript, TypeWithoutAFocusedFieldStopsTheScriptNamingTheLine) {
    EXPECT_EQ(Run("tap TextFieldDemo/Field\ntype a\nkey Escape\ntype b\n"), EXIT_USAGE);
    EXPECT_NE(errors.find("script.txt:4: type: no text field has the focus"), std::string::npos) << errors;
}

// The same field in the desktop's window (SDL's dummy video driver, which needs no display):
// a click focuses it and starts SDL's text input, SDL's text events type into it, and the
// keys go to it rather than to the game's developer keys.
TEST_F(TextFieldScript, TheWindowTypesIntoTheFieldThroughSdl) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    CommandLineOptions o;
    o.dataDir = (dir / "data").string();
    o.dev = true; // X would save a screenshot
    App app(o, {RegisterUIComponents, BuildFieldScene});
    std::string error;
    const bool launched = app.Launch(error);
    unsetenv("SDL_VIDEODRIVER");
    if (!launched) GTEST_SKIP() << "no window on the dummy driver here: " << error;
    ASSERT_TRUE(app.RunFrames(2));
    Engine& engine = app.GetEngine();
    auto* field = engine.FindFirst<TextField>();
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(SDL_IsTextInputActive());

    const Vec2 at = ScreenRect(field->Owner()).Center();
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(at.y);
        SDL_PushEvent(&e);
        ASSERT_TRUE(app.RunFrames(1));
    }
    ASSERT_TRUE(field->IsFocused());
    EXPECT_TRUE(SDL_IsTextInputActive());

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 x", sizeof text.text.text); // Zażółć x
    SDL_PushEvent(&text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_x;
    SDL_PushEvent(&key);
    key.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&key);
    ASSERT_TRUE(app.RunFrames(2));
    EXPECT_EQ(field->text, "Zażółć ");
    for (const auto& entry : fs::directory_iterator(dir / "data"))
        EXPECT_NE(entry.path().extension(), ".JPEG") << "the x typed took a screenshot";

    key.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&key);
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(SDL_IsTextInputActive());
    app.Finish();
}

} // namespace
} // namespace tw::app

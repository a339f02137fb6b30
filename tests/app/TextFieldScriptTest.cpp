// A scripted headless run that types into a text field: the demo template's field is tapped,
// `type` sends committed text as a keyboard would, `key` edits, and the dump shows the value.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/templates/Template.h"
#include "engine/ui/UIRegistration.h"

namespace tw::app {
namespace {

namespace fs = std::filesystem;

void BuildFieldScene(Engine&, const SceneSettings&) {
    Template::Instantiate("TextFieldDemo");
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
    const int status = Run("tap TextFieldDemo/Field\n"
                           "type Zażółć gęślą jaźń\n"
                           "dump " + P("typed.json") + "\n"
                           "shot " + P("typed.png") + "\n"
                           "key Left\nkey Left\nkey Backspace\n"
                           "key Home\nkey Delete\n"
                           "type  ! \n"
                           "dump " + P("edited.json") + "\n"
                           "key Return\n"
                           "dump " + P("submitted.json") + "\n");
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

} // namespace
} // namespace tw::app

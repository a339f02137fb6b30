/*
 * Checks the menu templates first as data, then as live panels. The data test runs Template::Check
 * on each listed name, then parses the same file itself and walks its object tree to look up the
 * translated sections. The panel test builds the game scene once per screen size and sends each
 * panel through one helper, which notes the button's rectangle, opens the panel, lets it grow and
 * compares. Its panels share one engine, so the order of opening and removing them matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "MenusFixture.h"
#include "engine/templates/Template.h"
#include "engine/ui/RectLayout.h"
#include "localisation/IniReader.h"
#include "menus/UI_QuickGamePanelController.h"

namespace tw::test {
namespace {

// Kept by hand: a template missing from this list is not covered by the test below.
const char* const MENU_TEMPLATES[] = {"Background",      "MainMenu",       "QuickGamePanel",
                                      "AdultsGameLobby", "HowToPlayPanel", "HowToPlayTexts_EN",
                                      "OptionsPanel"};

class MenuTemplates : public MenusFixture {};

// Every class, setting, path and binding of the menu templates resolves, and every text they
// take from the string tables is in both tables.
TEST_F(MenuTemplates, ResolveAndFindTheirTextsInBothLanguages) {
    IniReader english, polish;
    ASSERT_TRUE(english.Open(*Resources::LoadText("Languages/Strings_English")));
    ASSERT_TRUE(polish.Open(*Resources::LoadText("Languages/Strings_Polish")));
    for (const char* name : MENU_TEMPLATES) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Template::Check(name), "");
        std::ifstream in(Resources::TemplateFile(name));
        const nlohmann::json root = nlohmann::json::parse(in);
        // A std::function rather than auto, because the lambda calls itself by name for the
        // children.
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
            // An object without components or children yields an empty array, so the recursion
            // ends at the leaves.
            for (const auto& c : o.value("components", nlohmann::json::array()))
                if (c["class"] == "GetTranslatedText") {
                    const std::string section = c["settings"]["sectionName"];
                    // The fallback is the empty string, so a missing key and an empty text fail
                    // alike.
                    EXPECT_NE(english.ReadValue(section, "text", ""), "") << section;
                    EXPECT_NE(polish.ReadValue(section, "text", ""), "") << section;
                }
            for (const auto& child : o.value("children", nlohmann::json::array()))
                walk(child);
        };
        walk(root);
    }
}

struct ScreenCase {
    const char* name;
    Vec2 screen;
};

class PanelsGrowOutOfTheirButtons : public MenuTemplates, public ::testing::WithParamInterface<ScreenCase> {
protected:
    static void ExpectSame(const Rect& a, const Rect& b) {
        EXPECT_NEAR(a.x, b.x, 0.05f);
        EXPECT_NEAR(a.y, b.y, 0.05f);
        EXPECT_NEAR(a.width, b.width, 0.05f);
        EXPECT_NEAR(a.height, b.height, 0.05f);
    }
    // The panel is over its button when it opens and over its target when it has grown: the
    // layouts anchor button, panel and target alike across the two screens.
    void Check(SceneObject* button, const char* panelTemplate, const std::function<void()>& open) {
        SCOPED_TRACE(panelTemplate);
        ASSERT_NE(button, nullptr);
        // Taken before open(), so nothing the opening does can shift the expected rectangle.
        const Rect from = WorldRect(button);
        open();
        SceneObject* root = Object(panelTemplate);
        ASSERT_NE(root, nullptr);
        auto* creation = root->GetComponent<UI_DynamicPanelCreation>();
        ExpectSame(WorldRect(creation->panelRectTransform.Get()), from);
        RunFor(0.6 + ONE_FRAME);
        ExpectSame(WorldRect(creation->panelRectTransform.Get()),
                   WorldRect(creation->targetRectTransform.Get()));
        // Matching the target is not enough, since the target itself could reach past the screen.
        const Rect screen = WorldRect(root);
        const Rect grown = WorldRect(creation->panelRectTransform.Get());
        EXPECT_GE(grown.x, screen.x);
        EXPECT_LE(grown.XMax(), screen.XMax());
        EXPECT_GE(grown.y, screen.y);
        EXPECT_LE(grown.YMax(), screen.YMax());
    }
};

TEST_P(PanelsGrowOutOfTheirButtons, OnBothPhoneShapes) {
    StopEngine();
    StartEngine(GetParam().screen);
    // Restarts the engine, so it has to come before BuildGame, whose scene would otherwise be
    // lost.
    SavePlayer(false, 1, true);
    BuildGame();
    for (const auto& [button, panel] : {std::pair{"MainMenu/OptionsButton", "OptionsPanel"},
                                        std::pair{"MainMenu/AdultsGameButton", "AdultsGameLobby"},
                                        std::pair{"MainMenu/QuickGameButton", "QuickGamePanel"}}) {
        Check(Object(button), panel, [&, b = button] { ButtonAt(b)->OnButtonPressed.Invoke(); });
        // The quick game panel stays, because the last check starts from a button inside it; the
        // others make way for the next opening.
        if (std::string(panel) != "QuickGamePanel") {
            engine->Destroy(Object(panel));
            Menu()->FadeInCanvas();
        }
    }
    RunFor(0.6);
    Check(Object("QuickGamePanel/Panel/HowToPlayButton"), "HowToPlayPanel", [&] {
        Object("QuickGamePanel")->GetComponent<UI_QuickGamePanelController>()->OnHowToPlayPressed();
    });
}

// 1080 by 2340 is 6:13 and 1080 by 1920 is 9:16.
INSTANTIATE_TEST_SUITE_P(Screens, PanelsGrowOutOfTheirButtons,
                         ::testing::Values(ScreenCase{"SixByThirteen", {1080.f, 2340.f}},
                                           ScreenCase{"NineBySixteen", {1080.f, 1920.f}}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             // Becomes part of the test's name, so it must be unique and hold only
                             // letters, digits and underscores.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace tw::test

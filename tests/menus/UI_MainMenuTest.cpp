#include <gtest/gtest.h>

#include <array>

#include "MenusFixture.h"
#include "consent_ads/FacebookAnalyticsController.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectLayout.h"
#include "widgets/GradientEffect.h"

namespace tw::test {
namespace {

constexpr const char* QUICK = "MainMenu/QuickGameButton";
constexpr const char* ADULTS = "MainMenu/AdultsGameButton";
constexpr const char* OPTIONS = "MainMenu/OptionsButton";

class MainMenu : public MenusFixture {
protected:
    float QuickScale() const { return Object(QUICK)->Rect().UniformScale(); }
    float MenuAlpha() const { return Menu()->canvasGroup->alpha; }
    std::array<bool, 3> Live() const {
        return {ButtonAt(QUICK)->isInteractable, ButtonAt(ADULTS)->isInteractable,
                ButtonAt(OPTIONS)->isInteractable};
    }
};

struct BumpCase {
    const char* name;
    bool newPlayer;
    const char* openedAtOneSecond; // a menu button pressed at 1 s, or none
    bool quickGameAtThreeSeconds;
    std::array<bool, 3> bumpedAt; // 2 s, 4 s, 6 s after the menu was created
};

class MenuBump : public MainMenu, public ::testing::WithParamInterface<BumpCase> {};

// A new player's quick-game button dips every 2 s from 2 s after the menu was created, whatever
// is open over the menu, until it is first pressed; a returning player's never does.
TEST_P(MenuBump, BumpsEveryTwoSecondsUntilTheFirstQuickGamePress) {
    const BumpCase& c = GetParam();
    if (!c.newPlayer) SavePlayer(false, 1);
    BuildGame();
    if (c.openedAtOneSecond) {
        RunUntil(1.0);
        Press(c.openedAtOneSecond);
    }
    for (int i = 0; i < 3; ++i) {
        const double at = 2.0 * (i + 1);
        SCOPED_TRACE(at);
        if (c.quickGameAtThreeSeconds && i == 1) {
            RunUntil(3.0);
            Press(QUICK);
            EXPECT_FALSE(Menu()->IsBumping());
            EXPECT_EQ(SavedPlayer()->bumpButtonInMainMenu, false);
        }
        RunUntil(at - 0.05);
        EXPECT_EQ(QuickScale(), 1.f);
        RunUntil(at + 0.05);
        if (c.bumpedAt[i]) {
            EXPECT_LT(QuickScale(), 0.97f);
        } else {
            EXPECT_EQ(QuickScale(), 1.f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MenuBump,
    ::testing::Values(BumpCase{"NewPlayer", true, nullptr, false, {true, true, true}},
                      BumpCase{"NewPlayerInTheAdultsLobby", true, ADULTS, false, {true, true, true}},
                      BumpCase{"NewPlayerInTheOptions", true, OPTIONS, false, {true, true, true}},
                      BumpCase{"StopsAtTheFirstQuickGamePress", true, nullptr, true, {true, false, false}},
                      BumpCase{"ReturningPlayer", false, nullptr, false, {false, false, false}}),
    [](const ::testing::TestParamInfo<BumpCase>& info) { return std::string(info.param.name); });

// The quick-game press saves the player data every time, even when the flag was clear.
TEST_F(MainMenu, EveryQuickGamePressSavesThePlayerData) {
    SavePlayer(false, 1);
    BuildGame();
    std::filesystem::remove(folder / "userPreferences.dat");
    Press(QUICK);
    ASSERT_TRUE(SavedPlayer().has_value());
    EXPECT_FALSE(SavedPlayer()->bumpButtonInMainMenu);
}

// The consent check runs on the menu's first frame: in the EU a new player gets the consent
// panel then; elsewhere there is none and the advertising service starts at once.
TEST_F(MainMenu, RunsTheConsentCheckOnItsFirstFrame) {
    for (const char* region : {"PL", "US"}) {
        SCOPED_TRACE(region);
        StopEngine();
        ResetServices();
        std::filesystem::remove(folder / "userPreferences.dat");
        StartEngine({1080.f, 2340.f});
        device.region = region;
        app::BuildGameScene(*engine, {});
        EXPECT_EQ(Object("RODO_Info"), nullptr) << "not before the first frame";
        engine->Frame(FRAME);
        EXPECT_EQ(Object("RODO_Info") != nullptr, std::string(region) == "PL");
    }
}

struct PressCase {
    const char* name;
    const char* button;
    std::array<bool, 3> liveAfter; // quick game, adults game, options
    float menuAlphaAfter;
};

class MenuPress : public MainMenu, public ::testing::WithParamInterface<PressCase> {};

// A game button makes all three menu buttons dead at once and fades the menu out in 0.4 s;
// options leaves the menu as it is. (The adults button is made dead too: a double tap on it
// would otherwise open a second lobby over the first.)
TEST_P(MenuPress, GameButtonsFadeTheMenuOutOptionsLeavesIt) {
    const PressCase& c = GetParam();
    BuildGame();
    ButtonAt(c.button)->OnButtonPressed.Invoke();
    const double pressed = engine->Time();
    EXPECT_EQ(Live(), c.liveAfter);
    RunUntil(pressed + UI_MainMenu::FADE_SECONDS);
    EXPECT_EQ(MenuAlpha(), c.menuAlphaAfter);
    RunFor(1.0);
    EXPECT_EQ(Live(), c.liveAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, MenuPress,
                         ::testing::Values(PressCase{"QuickGame", QUICK, {false, false, false}, 0.f},
                                           PressCase{"AdultsGame", ADULTS, {false, false, false}, 0.f},
                                           PressCase{"Options", OPTIONS, {true, true, true}, 1.f}),
                         [](const ::testing::TestParamInfo<PressCase>& info) {
                             return std::string(info.param.name);
                         });

// Each game button grows its lobby out of its own rectangle (the binding's argument).
TEST_F(MainMenu, EachButtonOpensItsPanelFromItsOwnRectangle) {
    BuildGame();
    for (const auto& [button, panel] :
         {std::pair{QUICK, "QuickGamePanel"}, std::pair{ADULTS, "AdultsGameLobby"},
          std::pair{OPTIONS, "OptionsPanel"}}) {
        SCOPED_TRACE(panel);
        ButtonAt(button)->OnButtonPressed.Invoke();
        SceneObject* root = Object(panel);
        ASSERT_NE(root, nullptr);
        auto* creation = root->GetComponent<UI_DynamicPanelCreation>();
        EXPECT_EQ(creation->originRect.Get(), Object(button));
        const Rect from = WorldRect(creation->panelRectTransform.Get()), expected = WorldRect(Object(button));
        EXPECT_NEAR(from.Center().x, expected.Center().x, 0.01f);
        EXPECT_NEAR(from.Center().y, expected.Center().y, 0.01f);
        EXPECT_NEAR(from.width, expected.width, 0.01f);
        engine->Destroy(root);
        Menu()->FadeInCanvas();
        RunFor(0.5);
    }
}

// A reload of the scene (the developer key) builds a fresh menu over the background and the
// analytics component it kept, and the background shows the default colours again.
TEST_F(MainMenu, AReloadBuildsOneMenuOverTheKeptBackground) {
    engine->RegisterScene("Game", [](Engine& e) { app::BuildGameScene(e, {}); });
    engine->LoadSceneNow("Game");
    engine->Frame(FRAME);
    ButtonAt(ADULTS)->OnButtonPressed.Invoke();
    RunFor(1.2);
    const UI_Background* background = Background();
    EXPECT_EQ(background->backgroundGradient->color1, background->adultsColor1);

    engine->LoadScene("Game");
    RunFor(1.2);
    EXPECT_EQ(Background(), background);
    EXPECT_EQ(engine->CountActive<UI_Background>(), 1u);
    EXPECT_EQ(engine->CountActive<FacebookAnalyticsController>(), 1u);
    EXPECT_EQ(engine->CountActive<UI_MainMenu>(), 1u);
    EXPECT_EQ(Object("AdultsGameLobby"), nullptr);
    EXPECT_EQ(background->backgroundGradient->color1, background->defaultColor1);
    EXPECT_EQ(background->backgroundGradient->color2, background->defaultColor2);
}

} // namespace
} // namespace tw::test

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "MenusFixture.h"
#include "consent_ads/RODO.h"
#include "engine/ui/CanvasGroup.h"
#include "menus/UI_AdultsGameLobby.h"
#include "menus/UI_HowToPlayPanelController.h"
#include "menus/UI_OptionsPanelController.h"
#include "menus/UI_QuickGamePanelController.h"
#include "round/QuickGameUI.h"
#include "widgets/GradientEffect.h"

namespace tw::test {
namespace {

// Two buttons of one screen, each of which opens something, tapped one frame apart: the
// second finger comes down in the frame after the first one lifted, long before the first
// button's press event fires (its shrink and grow-back take about 0.16 s). The first press
// must win and the second must have no effect at all; once what the first opened is closed,
// the screen is as it was before the taps.

// The screens, each opened through its own buttons and shown (grown, contents in, live).
enum class Screen { MainMenu, QuickLobby, AdultsLobby, Options };

struct DoubleTapCase {
    const char* name;
    Screen screen;
    const char* first;  // button paths
    const char* second;
    // What the first button opens, as Opened() names it.
    const char* opens;
    friend void PrintTo(const DoubleTapCase& c, std::ostream* os) { *os << c.name; }
};

constexpr const char* QUICK = "MainMenu/QuickGameButton";
constexpr const char* ADULTS = "MainMenu/AdultsGameButton";
constexpr const char* OPTIONS = "MainMenu/OptionsButton";
constexpr const char* PLAY = "QuickGamePanel/Panel/PlayButton";
constexpr const char* HOW_TO_PLAY = "QuickGamePanel/Panel/HowToPlayButton";
constexpr const char* LOBBY_BACK = "QuickGamePanel/Panel/BackButton";
constexpr const char* ADULTS_PLAY = "AdultsGameLobby/Panel/Contents/PlayButton";
constexpr const char* ADULTS_BACK = "AdultsGameLobby/Panel/Contents/BackButton";
constexpr const char* OPTIONS_BACK = "OptionsPanel/Panel/Contents/BackButton";
constexpr const char* PRIVACY = "OptionsPanel/Panel/Contents/PrivacyButton";
constexpr const char* RATE_US = "OptionsPanel/Panel/Contents/RateUsButton";

// Growth 0.6 s, then the contents' fade-in 0.5 s.
constexpr double SHOWN = 1.1;
// Long enough for any press event to have fired, any panel to have closed and been destroyed
// (0.6 s + 0.25 s), any round to have left (0.2 s + 0.5 s) and the background to have turned.
constexpr double SETTLED = 1.5;

class OpeningButtons : public MenusFixture {
protected:
    // A returning player: no bump on the menu, Play not blocked.
    void OpenScreen(Screen screen) {
        SavePlayer(false, 1, true);
        BuildGame();
        switch (screen) {
        case Screen::MainMenu:
            break;
        case Screen::QuickLobby:
            Press(QUICK);
            RunFor(SHOWN);
            break;
        case Screen::AdultsLobby:
            Press(ADULTS);
            RunFor(SHOWN);
            break;
        case Screen::Options:
            Press(OPTIONS);
            RunFor(SHOWN);
            break;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectClean(screen));
    }

    // Everything the buttons of the table can open, by name, in a fixed order.
    std::vector<std::string> Opened() const {
        std::vector<std::string> opened;
        for (const char* panel : {"QuickGamePanel", "AdultsGameLobby", "OptionsPanel", "HowToPlayPanel"})
            if (SceneObject* root = Object(panel)) {
                const auto* growth = root->GetComponent<UI_DynamicPanelCreation>();
                opened.push_back(growth && growth->HasCompacted() ? std::string(panel) + " closing" : panel);
            }
        if (Object(RODO::PRIVACY_MENU)) opened.emplace_back(RODO::PRIVACY_MENU);
        std::vector<QuickGameUI*> rounds;
        engine->FindAll(rounds);
        for (std::size_t i = 0; i < rounds.size(); ++i) opened.emplace_back("round");
        for (std::size_t i = 0; i < device.openedUrls.size(); ++i) opened.emplace_back("store page");
        return opened;
    }

    // What was open before the taps, as Opened() names it.
    static std::vector<std::string> Before(Screen screen) {
        switch (screen) {
        case Screen::MainMenu:
            return {};
        case Screen::QuickLobby:
            return {"QuickGamePanel"};
        case Screen::AdultsLobby:
            return {"AdultsGameLobby"};
        case Screen::Options:
            return {"OptionsPanel"};
        }
        return {};
    }

    static void ExpectLive(UI_Button* button, const char* path) {
        ASSERT_NE(button, nullptr) << path;
        EXPECT_TRUE(button->isInteractable) << path;
        EXPECT_FALSE(button->EventPending()) << path;
        EXPECT_FALSE(button->IsPressed()) << path;
    }

    // The screen as it stands when nothing is being pressed or opened: only its own panel
    // open, fully shown, every one of its buttons live and drawn; the menu behind a lobby
    // faded out, the menu itself opaque with the colours of the screen.
    void ExpectClean(Screen screen) {
        EXPECT_EQ(Opened(), Before(screen));
        const GradientEffect* g = Background()->backgroundGradient.Get();
        const bool adults = screen == Screen::AdultsLobby;
        EXPECT_EQ(g->color1, adults ? Background()->adultsColor1 : Background()->defaultColor1);
        EXPECT_EQ(g->color2, adults ? Background()->adultsColor2 : Background()->defaultColor2);
        const bool menuShown = screen == Screen::MainMenu || screen == Screen::Options;
        EXPECT_EQ(Menu()->canvasGroup->alpha, menuShown ? 1.f : 0.f);
        for (const char* menuButton : {QUICK, ADULTS, OPTIONS}) {
            if (menuShown)
                ExpectLive(ButtonAt(menuButton), menuButton);
            else
                EXPECT_FALSE(ButtonAt(menuButton)->isInteractable) << menuButton;
        }
        std::vector<const char*> own;
        if (screen == Screen::QuickLobby) own = {PLAY, HOW_TO_PLAY, LOBBY_BACK};
        if (screen == Screen::AdultsLobby) own = {ADULTS_PLAY, ADULTS_BACK};
        if (screen == Screen::Options) own = {OPTIONS_BACK, PRIVACY, RATE_US};
        for (const char* path : own) {
            ExpectLive(ButtonAt(path), path);
            EXPECT_EQ(EffectiveAlpha(Object(path)), 1.f) << path;
        }
    }

    // Closes what the first button opened, through its own button, and waits until it is gone.
    void Close(const std::string& opened) {
        if (opened == "QuickGamePanel") Press(LOBBY_BACK);
        if (opened == "AdultsGameLobby") Press(ADULTS_BACK);
        if (opened == "OptionsPanel") Press(OPTIONS_BACK);
        if (opened == "HowToPlayPanel") Press("HowToPlayPanel/Panel/Contents/OkButton");
        if (opened == RODO::PRIVACY_MENU) Press(std::string(RODO::PRIVACY_MENU) + "/Window/BackButton");
        if (opened == "round") {
            QuickGameUI* round = engine->FindFirst<QuickGameUI>();
            ASSERT_NE(round, nullptr);
            Tap(round->backButton->Owner());
            RunFor(0.2);
        }
        // The store page opens outside the game; a closing panel closes by itself.
        RunFor(SETTLED);
    }

    // The screen the taps leave once what opened is closed: a Back that won leaves the menu.
    static Screen After(const DoubleTapCase& c) {
        return std::string(c.opens).ends_with(" closing") ? Screen::MainMenu : c.screen;
    }
};

class DoubleTap : public OpeningButtons, public ::testing::WithParamInterface<DoubleTapCase> {};

TEST_P(DoubleTap, TheFirstPressWinsAndTheScreenComesBackClean) {
    const DoubleTapCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenScreen(c.screen));

    Tap(c.first, FRAME); // down, then up one frame later
    Tap(c.second);       // down in the next frame
    RunFor(0.3);         // both presses would have fired by now

    // Opened() lists panels, then the privacy menu, rounds and store pages: what the first
    // button opens comes after what was open before.
    std::vector<std::string> expected = Before(c.screen);
    const std::string opens = c.opens;
    if (opens.ends_with(" closing"))
        expected = {opens};
    else
        expected.push_back(opens);
    EXPECT_EQ(Opened(), expected) << "exactly what " << c.first << " opens, nothing of " << c.second;

    // Whatever is open finishes opening, is closed, and the screen is as it was.
    RunFor(SHOWN);
    ASSERT_NO_FATAL_FAILURE(Close(opens));
    if (opens == "store page") device.openedUrls.clear();
    ExpectClean(After(c));
}

// Every ordered pair of the buttons of a screen that open something.
INSTANTIATE_TEST_SUITE_P(
    EveryPair, DoubleTap,
    ::testing::Values(
        DoubleTapCase{"Menu_QuickThenAdults", Screen::MainMenu, QUICK, ADULTS, "QuickGamePanel"},
        DoubleTapCase{"Menu_QuickThenOptions", Screen::MainMenu, QUICK, OPTIONS, "QuickGamePanel"},
        DoubleTapCase{"Menu_AdultsThenQuick", Screen::MainMenu, ADULTS, QUICK, "AdultsGameLobby"},
        DoubleTapCase{"Menu_AdultsThenOptions", Screen::MainMenu, ADULTS, OPTIONS, "AdultsGameLobby"},
        DoubleTapCase{"Menu_OptionsThenQuick", Screen::MainMenu, OPTIONS, QUICK, "OptionsPanel"},
        DoubleTapCase{"Menu_OptionsThenAdults", Screen::MainMenu, OPTIONS, ADULTS, "OptionsPanel"},
        DoubleTapCase{"Lobby_PlayThenHowToPlay", Screen::QuickLobby, PLAY, HOW_TO_PLAY, "round"},
        DoubleTapCase{"Lobby_PlayThenBack", Screen::QuickLobby, PLAY, LOBBY_BACK, "round"},
        DoubleTapCase{"Lobby_HowToPlayThenPlay", Screen::QuickLobby, HOW_TO_PLAY, PLAY, "HowToPlayPanel"},
        DoubleTapCase{"Lobby_HowToPlayThenBack", Screen::QuickLobby, HOW_TO_PLAY, LOBBY_BACK, "HowToPlayPanel"},
        DoubleTapCase{"Lobby_BackThenPlay", Screen::QuickLobby, LOBBY_BACK, PLAY, "QuickGamePanel closing"},
        DoubleTapCase{"Lobby_BackThenHowToPlay", Screen::QuickLobby, LOBBY_BACK, HOW_TO_PLAY,
                      "QuickGamePanel closing"},
        DoubleTapCase{"Adults_PlayThenBack", Screen::AdultsLobby, ADULTS_PLAY, ADULTS_BACK, "round"},
        DoubleTapCase{"Adults_BackThenPlay", Screen::AdultsLobby, ADULTS_BACK, ADULTS_PLAY,
                      "AdultsGameLobby closing"},
        DoubleTapCase{"Options_PrivacyThenBack", Screen::Options, PRIVACY, OPTIONS_BACK, RODO::PRIVACY_MENU.data()},
        DoubleTapCase{"Options_PrivacyThenRateUs", Screen::Options, PRIVACY, RATE_US, RODO::PRIVACY_MENU.data()},
        DoubleTapCase{"Options_RateUsThenBack", Screen::Options, RATE_US, OPTIONS_BACK, "store page"},
        DoubleTapCase{"Options_RateUsThenPrivacy", Screen::Options, RATE_US, PRIVACY, "store page"},
        DoubleTapCase{"Options_BackThenPrivacy", Screen::Options, OPTIONS_BACK, PRIVACY, "OptionsPanel closing"},
        DoubleTapCase{"Options_BackThenRateUs", Screen::Options, OPTIONS_BACK, RATE_US, "OptionsPanel closing"}),
    [](const ::testing::TestParamInfo<DoubleTapCase>& info) { return std::string(info.param.name); });

// Nothing opens over a running round, whatever calls the lobby: a how-to-play or a second
// round asked for while a round is inside the lobby is refused, and an OK of the how-to-play
// coming in then leaves the lobby's Play hidden under the round.
TEST_F(OpeningButtons, NothingOpensOverARunningRound) {
    ASSERT_NO_FATAL_FAILURE(OpenScreen(Screen::QuickLobby));
    Press(PLAY);
    RunFor(0.5);
    auto* lobby = Object("QuickGamePanel")->GetComponent<UI_QuickGamePanelController>();
    ASSERT_EQ(Opened(), (std::vector<std::string>{"QuickGamePanel", "round"}));
    ASSERT_EQ(lobby->playButtonCanvasGroup->alpha, 0.f);

    lobby->OnHowToPlayPressed();
    lobby->OnPlayButtonPressed();
    lobby->OnHowToPlayWatched();
    RunFor(SHOWN);
    EXPECT_EQ(Opened(), (std::vector<std::string>{"QuickGamePanel", "round"}));
    EXPECT_EQ(lobby->playButtonCanvasGroup->alpha, 0.f);
    EXPECT_EQ(EffectiveAlpha(Object(PLAY)), 0.f);
    EXPECT_EQ(log.Count("[Lobby] How to play refused: a round is running"), 1);

    Close("round");
    ExpectClean(Screen::QuickLobby);
}

} // namespace
} // namespace tw::test

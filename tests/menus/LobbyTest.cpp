#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "MenusFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "menus/UI_AdultsGameLobby.h"
#include "menus/UI_HowToPlayPanelController.h"
#include "menus/UI_QuickGamePanelController.h"
#include "round/QuickGameUI.h"
#include "widgets/GradientEffect.h"

namespace tw::test {
namespace {

constexpr const char* QUICK_LOBBY = "QuickGamePanel";
constexpr const char* ADULTS_LOBBY = "AdultsGameLobby";
// Growth 0.6 s, then the contents' fade-in 0.5 s.
constexpr double SHOWN = 1.1;

class Lobby : public MenusFixture {
protected:
    // Presses a menu button (its event fires now) and returns the lobby's root.
    SceneObject* Open(const char* lobby) {
        const char* button =
            std::string(lobby) == QUICK_LOBBY ? "MainMenu/QuickGameButton" : "MainMenu/AdultsGameButton";
        ButtonAt(button)->OnButtonPressed.Invoke();
        opened = engine->Time();
        return Object(lobby);
    }
    UI_QuickGamePanelController* Quick() const {
        return Object(QUICK_LOBBY)->GetComponent<UI_QuickGamePanelController>();
    }
    int Rounds(const char* lobby) const {
        std::vector<QuickGameUI*> rounds;
        if (SceneObject* root = Object(lobby)) root->GetComponentsInChildren(rounds);
        return static_cast<int>(rounds.size());
    }
    bool ShowsColours(Color first, Color second) const {
        const GradientEffect* g = Background()->backgroundGradient.Get();
        return g->color1 == first && g->color2 == second;
    }
    double opened = 0.0;
};

// A new player's Play is at half alpha under the overlay and does not react; OK in the
// how-to-play panel saves the flag and unblocks Play in the same frame.
TEST_F(Lobby, NewPlayersPlayIsBlockedUntilHowToPlayWasWatched) {
    BuildGame();
    Open(QUICK_LOBBY);
    RunUntil(opened + SHOWN + ONE_FRAME);
    UI_QuickGamePanelController* lobby = Quick();
    EXPECT_TRUE(lobby->IsPlayBlocked());
    EXPECT_EQ(lobby->playButtonCanvasGroup->alpha, 0.5f);
    EXPECT_TRUE(lobby->playButton_howToPlayBlockage->ActiveSelf());
    EXPECT_FALSE(lobby->playButton->isInteractable);
    Press("QuickGamePanel/Panel/PlayButton");
    EXPECT_EQ(Rounds(QUICK_LOBBY), 0);

    Press("QuickGamePanel/Panel/HowToPlayButton");
    SceneObject* howToPlay = Object("HowToPlayPanel");
    ASSERT_NE(howToPlay, nullptr);
    auto* rules = howToPlay->GetComponent<UI_HowToPlayPanelController>();
    EXPECT_FALSE(rules->okButton->isInteractable);
    RunFor(SHOWN + ONE_FRAME);
    ASSERT_TRUE(rules->okButton->isInteractable);

    rules->okButton->OnButtonPressed.Invoke();
    EXPECT_FALSE(lobby->IsPlayBlocked());
    EXPECT_EQ(lobby->playButtonCanvasGroup->alpha, 1.f);
    EXPECT_FALSE(lobby->playButton_howToPlayBlockage->ActiveSelf());
    EXPECT_TRUE(lobby->playButton->isInteractable);
    EXPECT_TRUE(SavedPlayer()->howToPlayWatched);
    RunFor(0.85 + ONE_FRAME);
    EXPECT_EQ(Object("HowToPlayPanel"), nullptr);

    Press("QuickGamePanel/Panel/PlayButton");
    EXPECT_EQ(Rounds(QUICK_LOBBY), 1);
}

// A player who has completed a round is not blocked, from the next start on.
TEST_F(Lobby, ReturningPlayersPlayIsNotBlocked) {
    SavePlayer(false, 1, false);
    BuildGame();
    Open(QUICK_LOBBY);
    RunUntil(opened + SHOWN + ONE_FRAME);
    EXPECT_FALSE(Quick()->IsPlayBlocked());
    EXPECT_EQ(Quick()->playButtonCanvasGroup->alpha, 1.f);
    EXPECT_FALSE(Quick()->playButton_howToPlayBlockage->ActiveSelf());
    Press("QuickGamePanel/Panel/PlayButton");
    EXPECT_EQ(Rounds(QUICK_LOBBY), 1);
}

struct BackWhileGrowingCase {
    const char* name;
    const char* lobby;
    const char* back; // the Back button's path
};

class BackWhileGrowing : public Lobby, public ::testing::WithParamInterface<BackWhileGrowingCase> {};

// Back while the lobby is still growing does nothing: the button is dead then, and the lobby's
// close is refused by its panel anyway. The lobby finishes growing and shows its contents; the
// menu stays faded out and dead, and the adults lobby keeps the adult colours.
TEST_P(BackWhileGrowing, IsIgnoredAndTheLobbyOpensAsUsual) {
    const BackWhileGrowingCase& c = GetParam();
    SavePlayer(false, 1, true);
    BuildGame();
    SceneObject* root = Open(c.lobby);
    RunUntil(opened + 0.2);
    EXPECT_FALSE(ButtonAt(c.back)->isInteractable);
    Tap(c.back);
    RunUntil(opened + 0.35);
    if (c.lobby == std::string(QUICK_LOBBY))
        Quick()->OnBackButtonPressed();
    else
        root->GetComponent<UI_AdultsGameLobby>()->OnBackButtonPressed();

    RunUntil(opened + SHOWN + ONE_FRAME);
    EXPECT_EQ(Object(c.lobby), root);
    EXPECT_TRUE(root->GetComponent<UI_DynamicPanelCreation>()->IsOpen());
    EXPECT_EQ(EffectiveAlpha(Object(c.back)), 1.f);
    EXPECT_TRUE(ButtonAt(c.back)->isInteractable);
    EXPECT_EQ(Menu()->canvasGroup->alpha, 0.f);
    EXPECT_FALSE(ButtonAt("MainMenu/QuickGameButton")->isInteractable);
    if (c.lobby == std::string(ADULTS_LOBBY)) {
        EXPECT_TRUE(ShowsColours(Background()->adultsColor1, Background()->adultsColor2));
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothLobbies, BackWhileGrowing,
    ::testing::Values(BackWhileGrowingCase{"QuickGame", QUICK_LOBBY, "QuickGamePanel/Panel/BackButton"},
                      BackWhileGrowingCase{"Adults", ADULTS_LOBBY,
                                           "AdultsGameLobby/Panel/Contents/BackButton"}),
    [](const ::testing::TestParamInfo<BackWhileGrowingCase>& info) { return std::string(info.param.name); });

struct CloseCase {
    const char* name;
    const char* lobby;
    bool fromSummary; // CompactPanel, as the summary's back to menu calls it; else Back
    // Printed by name: gtest's byte dump would read the padding after the flag.
    friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
};

class LobbyClose : public Lobby, public ::testing::WithParamInterface<CloseCase> {};

// Whichever lobby closes, and however, the menu fades back in (live at once, opaque at 0.4 s),
// the background returns to the default colours within 1 s, and the panel is gone 0.85 s after.
TEST_P(LobbyClose, BringsTheMenuAndTheDefaultColoursBack) {
    const CloseCase& c = GetParam();
    SavePlayer(false, 1, true);
    BuildGame();
    SceneObject* root = Open(c.lobby);
    RunUntil(opened + SHOWN + ONE_FRAME);
    auto* lobby = root->GetComponent<IGameLobby>();
    ASSERT_NE(lobby, nullptr);
    if (c.lobby == std::string(ADULTS_LOBBY)) {
        EXPECT_TRUE(ShowsColours(Background()->adultsColor1, Background()->adultsColor2));
    }

    const double closed = engine->Time();
    if (c.fromSummary) {
        lobby->CompactPanel();
    } else if (auto* quick = root->GetComponent<UI_QuickGamePanelController>()) {
        quick->OnBackButtonPressed();
    } else {
        root->GetComponent<UI_AdultsGameLobby>()->OnBackButtonPressed();
    }
    EXPECT_TRUE(ButtonAt("MainMenu/QuickGameButton")->isInteractable);
    RunUntil(closed + UI_MainMenu::FADE_SECONDS);
    EXPECT_EQ(Menu()->canvasGroup->alpha, 1.f);
    RunUntil(closed + 0.8);
    EXPECT_EQ(Object(c.lobby), root);
    RunUntil(closed + 0.85 + ONE_FRAME);
    EXPECT_EQ(Object(c.lobby), nullptr);
    RunUntil(closed + UI_Background::CHANGE_SECONDS + ONE_FRAME);
    EXPECT_TRUE(ShowsColours(Background()->defaultColor1, Background()->defaultColor2));
}

INSTANTIATE_TEST_SUITE_P(Table, LobbyClose,
                         ::testing::Values(CloseCase{"QuickGameBack", QUICK_LOBBY, false},
                                           CloseCase{"QuickGameFromTheSummary", QUICK_LOBBY, true},
                                           CloseCase{"AdultsBack", ADULTS_LOBBY, false},
                                           CloseCase{"AdultsFromTheSummary", ADULTS_LOBBY, true}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                             return std::string(info.param.name);
                         });

// Play starts a round inside the lobby's panel and fades the contents out; the lobby's
// buttons are dead under the round, so a tap where Play was does not start a second round.
// The round's own back button brings the contents back, live once they are in.
TEST_F(Lobby, ARoundRunsInsideTheLobbyAndComesBack) {
    SavePlayer(false, 1, true);
    BuildGame();
    Open(ADULTS_LOBBY);
    RunUntil(opened + SHOWN + ONE_FRAME);
    auto* lobby = Object(ADULTS_LOBBY)->GetComponent<UI_AdultsGameLobby>();
    Press("AdultsGameLobby/Panel/Contents/PlayButton");
    ASSERT_EQ(Rounds(ADULTS_LOBBY), 1);
    auto* round = Object(ADULTS_LOBBY)->GetComponentInChildren<QuickGameUI>();
    EXPECT_EQ(round->Owner()->Parent(), lobby->panelTransform.Get());
    EXPECT_EQ(round->GameLobby(), Object(ADULTS_LOBBY));
    EXPECT_TRUE(Globals::instance()->playingAdultsMode);
    RunFor(0.2);
    EXPECT_EQ(lobby->panelContentCanvasGroup->alpha, 0.f);
    EXPECT_FALSE(lobby->playButton->isInteractable);
    EXPECT_FALSE(ButtonAt("AdultsGameLobby/Panel/Contents/BackButton")->isInteractable);
    Press("AdultsGameLobby/Panel/Contents/PlayButton");
    EXPECT_EQ(Rounds(ADULTS_LOBBY), 1);

    round->backButton->OnButtonPressed.Invoke(); // round fades out 0.2 s, then the lobby fades in
    const double left = engine->Time();
    RunUntil(left + 0.2 + 0.5 + ONE_FRAME);
    EXPECT_EQ(Rounds(ADULTS_LOBBY), 0);
    EXPECT_EQ(lobby->panelContentCanvasGroup->alpha, 1.f);
    EXPECT_TRUE(lobby->playButton->isInteractable);
    Press("AdultsGameLobby/Panel/Contents/PlayButton");
    EXPECT_EQ(Rounds(ADULTS_LOBBY), 1) << "a fresh round";
}

// English replaces the Polish group of texts before anything shows; Polish keeps it. OK is
// dead, and refused, until the panel has grown and its contents are in.
TEST_F(Lobby, HowToPlayShowsTheTextsOfTheGameLanguage) {
    for (const char* language : {"English", "Polish"}) {
        SCOPED_TRACE(language);
        StopEngine();
        ResetServices();
        StartEngine({1080.f, 2340.f});
        device.language = language;
        BuildGame();
        Open(QUICK_LOBBY);
        RunUntil(opened + SHOWN + ONE_FRAME);
        Quick()->OnHowToPlayPressed();
        SceneObject* root = Object("HowToPlayPanel");
        auto* rules = root->GetComponent<UI_HowToPlayPanelController>();
        engine->Frame(FRAME);
        const bool english = std::string(language) == "English";
        EXPECT_EQ(Object("HowToPlayPanel/Panel/Contents/Texts_PL") != nullptr, !english);
        EXPECT_EQ(Object("HowToPlayPanel/Panel/Contents/Texts_EN") != nullptr, english);
        const SceneObject* step = rules->TextsGroup()->Find("Step1/Text");
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(
            step->GetComponent<Text>()->text.rfind(english ? "Sit side by side" : "Usiądźcie obok siebie", 0),
            0u);

        RunFor(0.3);
        rules->OnOkButtonPressed();
        RunFor(SHOWN);
        EXPECT_TRUE(root->GetComponent<UI_DynamicPanelCreation>()->IsOpen()) << "OK refused while growing";
        EXPECT_TRUE(Quick()->IsPlayBlocked());
        EXPECT_FLOAT_EQ(rules->fadeBackground->color.a, rules->MaxFadeBackgroundAlpha());
    }
}

} // namespace
} // namespace tw::test

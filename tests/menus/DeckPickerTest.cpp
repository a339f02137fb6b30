// The quick-game lobby's deck picker and the options' language switch: what the player picks
// is played at once, kept for Play again, and found again at the next start; the adults lobby
// keeps its own set, and a language given for the run wins for that run.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MenusFixture.h"
#include "core/GameSettings.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "menus/UI_DeckChip.h"
#include "menus/UI_DeckPicker.h"
#include "menus/UI_OptionsPanelController.h"
#include "menus/UI_QuickGamePanelController.h"
#include "round/QuestionDecks.h"
#include "round/QuickGameController.h"
#include "widgets/UI_ChoiceChip.h"

namespace tw::test {
namespace {

// Growth 0.6 s, then the contents' fade-in 0.5 s.
constexpr double SHOWN = 1.1;
constexpr const char* PICKER = "QuickGamePanel/Panel/DeckPicker";

class DeckChoice : public MenusFixture {
protected:
    // A new run of the game on the same data folder.
    void Restart() {
        StopEngine();
        ResetServices();
        StartEngine({1080.f, 2340.f});
        BuildGame();
    }
    void OpenQuickLobby() {
        ButtonAt("MainMenu/QuickGameButton")->OnButtonPressed.Invoke();
        RunFor(SHOWN + ONE_FRAME);
    }
    std::vector<UI_DeckChip*> Chips() const {
        std::vector<UI_DeckChip*> chips;
        if (SceneObject* picker = Object(PICKER)) picker->GetComponentsInChildren(chips);
        return chips;
    }
    std::vector<std::string> Chosen() const {
        std::vector<std::string> ids;
        for (const UI_DeckChip* chip : Chips())
            if (chip->Owner()->GetComponent<UI_ChoiceChip>()->IsSelected()) ids.push_back(chip->deckId);
        return ids;
    }
    std::string SavedSettings() const { return files::ReadWhole(folder / "settings.json").value_or(""); }
    static bool InBank(const std::string& path, const std::string& question) {
        std::string error;
        const auto bank = QuestionsScrObj::Load(path, error);
        return bank &&
               std::find(bank->questions.begin(), bank->questions.end(), question) != bank->questions.end();
    }
};

// Every deck of the index has its chip, named after it, in the index's order, with the first
// deck chosen until the player picks another; the chips fade in with the lobby's contents and
// are dead until the contents are in.
TEST_F(DeckChoice, TheLobbyShowsEveryDeckAndItsChipsFollowTheLobbysTimeline) {
    SavePlayer(false, 1, true);
    BuildGame();
    ButtonAt("MainMenu/QuickGameButton")->OnButtonPressed.Invoke();
    engine->Frame(FRAME);
    const std::vector<QuestionDeck>& decks = QuestionDecks::All();
    ASSERT_GE(decks.size(), 7u);
    const std::vector<UI_DeckChip*> chips = Chips();
    ASSERT_EQ(chips.size(), decks.size());
    for (std::size_t i = 0; i < decks.size(); ++i) {
        EXPECT_EQ(chips[i]->deckId, decks[i].id);
        EXPECT_FALSE(chips[i]->Owner()->GetComponentInChildren<Text>()->text.empty());
    }
    EXPECT_EQ(Chosen(), std::vector<std::string>{decks.front().id});
    auto* lobby = Object("QuickGamePanel")->GetComponent<UI_QuickGamePanelController>();
    EXPECT_EQ(lobby->deckPickerCanvasGroup->alpha, 0.f);
    EXPECT_FALSE(chips[1]->Owner()->GetComponent<UI_Button>()->isInteractable);
    Tap(chips[1]->Owner());
    engine->Advance(0.2);
    EXPECT_EQ(Chosen(), std::vector<std::string>{decks.front().id}) << "a tap while it grows does nothing";

    RunFor(SHOWN);
    EXPECT_EQ(lobby->deckPickerCanvasGroup->alpha, 1.f);
    EXPECT_TRUE(chips[1]->Owner()->GetComponent<UI_Button>()->isInteractable);
    // Play makes them dead again with the lobby's other buttons.
    Press("QuickGamePanel/Panel/PlayButton");
    EXPECT_FALSE(chips[1]->Owner()->GetComponent<UI_Button>()->isInteractable);
}

// A chosen deck is saved at once; Play asks its questions in the game language, Play again
// stays in it, the next start shows it chosen, and the adults lobby keeps the adult set.
TEST_F(DeckChoice, AChosenDeckIsPlayedKeptForPlayAgainAndRemembered) {
    SavePlayer(false, 1, true);
    BuildGame();
    OpenQuickLobby();
    Press(std::string(PICKER) + "/Deck_Food");
    EXPECT_EQ(Chosen(), std::vector<std::string>{"Food"});
    EXPECT_EQ(SavedSettings(), R"({"deck":"Food","language":"Device"})");

    Press("QuickGamePanel/Panel/PlayButton");
    auto* round = Find<QuickGameController>();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->deck, "Food");
    EXPECT_TRUE(InBank("questions/Food_English", round->currentQuestion)) << round->currentQuestion;
    round->PlayAgain();
    EXPECT_EQ(round->deck, "Food");
    EXPECT_TRUE(InBank("questions/Food_English", round->currentQuestion)) << round->currentQuestion;

    Restart();
    OpenQuickLobby();
    EXPECT_EQ(Chosen(), std::vector<std::string>{"Food"});

    ButtonAt("QuickGamePanel/Panel/BackButton")->OnButtonPressed.Invoke();
    RunFor(1.0);
    ButtonAt("MainMenu/AdultsGameButton")->OnButtonPressed.Invoke();
    RunFor(SHOWN + ONE_FRAME);
    Press("AdultsGameLobby/Panel/Contents/PlayButton");
    round = Find<QuickGameController>();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->deck, "");
    EXPECT_TRUE(InBank("questions/Adults_English", round->currentQuestion)) << round->currentQuestion;
}

// A deck that is no longer shipped, named in the settings, plays the default deck.
TEST_F(DeckChoice, ADeckNoLongerShippedFallsBackToTheDefault) {
    ASSERT_TRUE(files::WriteWholeAtomic(folder / "settings.json", R"({"deck":"Sport"})").ok);
    SavePlayer(false, 1, true);
    BuildGame();
    OpenQuickLobby();
    EXPECT_EQ(Chosen(), std::vector<std::string>{QuestionDecks::All().front().id});
    Press("QuickGamePanel/Panel/PlayButton");
    EXPECT_EQ(Find<QuickGameController>()->deck, QuestionDecks::All().front().id);
}

class LanguageChoice : public DeckChoice {
protected:
    void OpenOptions() {
        ButtonAt("MainMenu/OptionsButton")->OnButtonPressed.Invoke();
        RunFor(SHOWN + ONE_FRAME);
    }
    std::string MenuLabel() const {
        return Object("MainMenu/QuickGameButton/Label")->GetComponent<Text>()->text;
    }
    std::string SoundLabel() const { return Find<UI_OptionsPanelController>()->soundLabel->text; }
};

// On a Polish device, English in the options turns every text on screen to English at once
// (the menu's beneath the panel and the panel's own), the next round asks English questions,
// and the next start is English too; Device brings the device's language back.
TEST_F(LanguageChoice, AppliesAtOnceIsRememberedAndDeviceBringsTheDevicesLanguageBack) {
    device.language = "Polish";
    SavePlayer(false, 1, true);
    BuildGame();
    EXPECT_EQ(MenuLabel(), "Szybka gra");
    OpenOptions();
    EXPECT_EQ(SoundLabel(), "Dźwięk: wł.");
    Press("OptionsPanel/Panel/Contents/LanguageEnglish");
    EXPECT_EQ(MenuLabel(), "Quick game");
    EXPECT_EQ(SoundLabel(), "Sound: on");
    EXPECT_EQ(GameLanguage::currentDeviceLanguageSystem, SystemLanguage::English);
    EXPECT_TRUE(
        Object("OptionsPanel/Panel/Contents/LanguageEnglish")->GetComponent<UI_ChoiceChip>()->IsSelected());
    EXPECT_EQ(SavedSettings(), R"({"language":"English"})");

    Press("OptionsPanel/Panel/Contents/BackButton");
    RunFor(1.0);
    OpenQuickLobby();
    Press("QuickGamePanel/Panel/PlayButton");
    EXPECT_TRUE(InBank("questions/Standard_English", Find<QuickGameController>()->currentQuestion));

    Restart();
    EXPECT_EQ(MenuLabel(), "Quick game");
    OpenOptions();
    Press("OptionsPanel/Panel/Contents/LanguageDevice");
    EXPECT_EQ(MenuLabel(), "Szybka gra");
    EXPECT_EQ(GameLanguage::currentDeviceLanguageSystem, SystemLanguage::Polish);
    EXPECT_TRUE(
        Object("OptionsPanel/Panel/Contents/LanguageDevice")->GetComponent<UI_ChoiceChip>()->IsSelected());
}

// A language given for the run (--language, the page's ?language=) wins over the saved choice
// for that run, without changing it; a choice made during the run applies all the same.
TEST_F(LanguageChoice, ALanguageGivenForTheRunWinsForThatRun) {
    ASSERT_TRUE(files::WriteWholeAtomic(folder / "settings.json", R"({"language":"English"})").ok);
    device.language = "Polish";
    device.languageGivenForRun = true;
    SavePlayer(false, 1, true);
    BuildGame();
    EXPECT_EQ(MenuLabel(), "Szybka gra");
    EXPECT_EQ(SavedSettings(), R"({"language":"English"})");
    OpenOptions();
    EXPECT_TRUE(
        Object("OptionsPanel/Panel/Contents/LanguageEnglish")->GetComponent<UI_ChoiceChip>()->IsSelected());
    Press("OptionsPanel/Panel/Contents/LanguageEnglish");
    EXPECT_EQ(MenuLabel(), "Quick game");

    device.languageGivenForRun = false;
    Restart();
    EXPECT_EQ(MenuLabel(), "Quick game");
}

} // namespace
} // namespace tw::test

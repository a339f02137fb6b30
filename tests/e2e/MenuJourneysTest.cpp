// Whole journeys through the game as players make them: the headless app with the game's own
// scene and a script, taps through the real input path onto the templates' buttons, scene
// dumps and the saved player data read back afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/GameScene.h"
#include "consent_ads/AdsController.h"
#include "core/DES.h"
#include "core/Globals.h"
#include "core/PlayerData.h"
#include "core/UserPreferences.h"
#include "engine/system/Files.h"
#include "localisation/GameLanguage.h"
#include "localisation/LanguageController.h"
#include "support/ServiceFixture.h"

namespace tw::test {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Paths of the two lobbies' root objects in a dump, used to check that a lobby is gone after
// leaving it.
constexpr const char* QUICK_LOBBY = "QuickGamePanel";
constexpr const char* ADULTS_LOBBY = "AdultsGameLobby";

// A test first queues its whole journey as script lines, then calls Run once, then reads the
// dumps. Nothing happens in the game while the lines are queued, so every expectation about the
// screen has to come after Run and look at a dump taken at the right moment.
class MenuJourneys : public ::testing::Test {
protected:
    fs::path folder;
    // The queued commands in the order they will run. Run empties the list after writing it out.
    std::vector<std::string> lines;

    // The data folder is made here because SavePlayer may write into it before the app has ever
    // started.
    void SetUp() override {
        folder = FreshTestFolder("journey-");
        fs::create_directories(folder / "data");
    }
    void TearDown() override {
        // The game runs inside the test process, so its services are reset here too; otherwise the
        // next test would find this one's state.
        ResetServices();
        fs::remove_all(folder);
    }

    // Each run is a fresh process for the game: nothing static survives from the last one.
    static void ResetServices() { ResetGameServices(); }

    // ---- the script ----
    void Do(const std::string& line) { lines.push_back(line); }
    // std::to_string writes six decimals, so Wait(0.6) becomes "wait 0.600000".
    void Wait(double seconds) { Do("wait " + std::to_string(seconds)); }
    // The button is named by the handler it calls, not by a position, so a change of layout does
    // not break a journey. Where two open screens share a handler name, the class goes in front,
    // as in "QuickGameUI.OnBackButtonPressed".
    void Tap(const std::string& handler) { Do("tap @" + handler); }
    void DumpAs(const std::string& name) { Do("dump " + (folder / name).string()); }
    // Screenshots are kept after the test, to be looked at.
    void Shot(const std::string& name) {
        // Outside the test's own folder, which TearDown deletes. All tests share this one, so
        // picture names must differ between them.
        const fs::path shots = fs::path(TWINSAY_TEST_TMP) / "journey-shots";
        fs::create_directories(shots);
        Do("shot " + (shots / name).string());
    }
    // Answers the six questions of a round whose first question starts `start` seconds after
    // the last tap command: each answer once its buttons react (5.4 s into its question); a
    // tapped button fires 0.1 s after the command, and the next question starts 0.8 s later.
    void PlayRound(double start, const std::vector<bool>& jinx) {
        for (std::size_t i = 0; i < jinx.size(); ++i) {
            // Both waits leave 0.2 s to spare. The first question's buttons react at start + 5.4,
            // and the tap comes at start + 5.6. After a tap the next question starts 0.1 + 0.8 =
            // 0.9 s later and its buttons react at 6.3 s, so 6.5 s is enough. A change to the
            // game's timing has to be carried over here.
            Wait(i == 0 ? start + 5.6 : 6.5);
            Tap(jinx[i] ? "JinxAnswerButtonPressed" : "NoJinxAnswerButtonPressed");
        }
    }

    // Writes the queued lines to a script and plays them in the app within this process, returning
    // its exit status. Tests assert 0 before reading dumps, since a run that stopped early may not
    // have written them.
    int Run(const std::string& region, const std::string& language) {
        ResetServices();
        const fs::path scriptFile = folder / "run.script";
        {
            // The inner block closes the stream, so the script is fully on disk before the app
            // opens it.
            std::ofstream out(scriptFile);
            for (const std::string& line : lines)
                out << line << "\n";
        }
        lines.clear();
        app::CommandLineOptions options;
        options.headless = true;
        options.dataDir = (folder / "data").string();
        options.region = region;
        options.language = language;
        // A fixed seed, so that random choices repeat from one run to the next.
        options.seed = 11;
        options.script = scriptFile.string();
        app::App game(options, {app::RegisterGameComponents, app::BuildGameScene});
        return game.Run();
    }

    // ---- what came out ----
    Json Dump(const std::string& name) const {
        // A dump that was never written or is not JSON makes parse throw, which fails the test at
        // once.
        std::ifstream in(folder / name);
        return Json::parse(in);
    }
    // Returns the first object with this path, or null, which tests use to check that a panel is
    // gone. The pointer leads into the dump and is valid only as long as the dump lives.
    static const Json* Find(const Json& dump, const std::string& path) {
        for (const Json& o : dump["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }
    // For objects that must exist: an absent path is recorded as a failure with its name. The
    // empty object is static so that the returned reference stays valid after the call.
    static const Json& At(const Json& dump, const std::string& path) {
        static const Json missing = Json::object();
        const Json* o = Find(dump, path);
        EXPECT_NE(o, nullptr) << path;
        return o ? *o : missing;
    }
    // Counts objects carrying the component, adding 0 or 1 for each; two of the same kind on one
    // object would count once.
    static int Count(const Json& dump, const std::string& component) {
        int n = 0;
        for (const Json& o : dump["objects"])
            n += o["components"].contains(component);
        return n;
    }
    static bool Live(const Json& dump, const std::string& button) {
        // A button component without the isInteractable member counts as not live.
        return At(dump, button)["components"]["UI_Button"].value("isInteractable", false);
    }
    // The two colours on screen as one array, in the same form as Colours, so a single comparison
    // checks both. Their order matters.
    static Json Gradient(const Json& dump) {
        const Json& g = At(dump, "Background/Gradient")["components"]["GradientEffect"];
        return Json::array({g["color1"], g["color2"]});
    }
    // The named colour pair kept by the background component: what the gradient should match in a
    // given screen.
    static Json Colours(const Json& dump, const char* first, const char* second) {
        const Json& b = At(dump, "Background")["components"]["UI_Background"];
        return Json::array({b[first], b[second]});
    }
    std::optional<PlayerData> SavedPlayer() const {
        // Nothing comes back if the file is absent, does not decrypt or does not hold a valid
        // record, so callers check for a value first.
        const auto text = files::ReadWhole(folder / "data" / "userPreferences.dat");
        const auto json = text ? DES::DecryptFromBase64(*text, UserPreferences::DESKey) : std::nullopt;
        return json ? PlayerData::FromJson(*json) : std::nullopt;
    }
    // Writes a record in the encrypted form that SavedPlayer reads. Call it before Run, so that
    // the app finds it when it starts.
    void SavePlayer(const PlayerData& record) const {
        ASSERT_TRUE(files::WriteWholeAtomic(folder / "data" / "userPreferences.dat",
                                            DES::EncryptToBase64(record.ToJson(), UserPreferences::DESKey))
                        .ok);
    }
};

// A new English player outside the EU: no consent panel; the quick-game lobby blocks Play until
// the how-to-play panel was seen; a whole standard round, the summary, play again, a second
// round, back to the menu.
TEST_F(MenuJourneys, NewPlayerPlaysAStandardRoundPlaysAgainAndGoesBackToTheMenu) {
    Wait(0.6);
    Shot("menu_en.png");
    DumpAs("menu.json");
    Tap("OnQuickGameButtonPressed");
    Wait(1.4);
    Shot("quick_lobby_blocked_en.png");
    DumpAs("lobby.json");
    // Play is still blocked here. The tap must neither start a round nor end the script with an
    // error, as Run has to return 0.
    Tap("OnPlayButtonPressed");
    // The same half second is enough for a round to appear in the returning player's test, so
    // finding none here means blocked, not late.
    Wait(0.5);
    DumpAs("blocked.json");
    Tap("OnHowToPlayPressed");
    Wait(1.4);
    Shot("how_to_play_en.png");
    Tap("OnOkButtonPressed");
    Wait(1.0);
    DumpAs("unblocked.json");
    Tap("OnPlayButtonPressed");
    // Four of the six answers are jinx: 4 / 6 is 66.7 percent, which gives the 67 expected of the
    // summary.
    PlayRound(0.1, {true, false, true, true, false, true});
    Wait(3.8);
    Shot("summary_en.png");
    DumpAs("summary.json");
    Tap("OnPlayAgainButtonPressed");
    Wait(0.6);
    DumpAs("again.json");
    // The 0.6 s wait before the dump counts too: the first answer comes 0.6 + 0.3 + 5.6 = 6.5 s
    // after the play-again tap.
    PlayRound(0.3, {false, false, false, false, false, true});
    Wait(3.8);
    Tap("OnBackToMenuButtonPressed");
    Wait(1.2);
    DumpAs("back.json");
    ASSERT_EQ(Run("US", "English"), 0);

    const Json menu = Dump("menu.json");
    EXPECT_EQ(Find(menu, "RODO_Info"), nullptr);
    EXPECT_EQ(At(menu, "MainMenu")["alpha"], 1);
    EXPECT_EQ(At(menu, "MainMenu/QuickGameButton/Label")["text"], "Quick game");
    EXPECT_TRUE(Live(menu, "MainMenu/QuickGameButton"));

    const Json lobby = Dump("lobby.json");
    EXPECT_EQ(At(lobby, "MainMenu")["alpha"], 0);
    // Blocking shows in three places that must change together: the half-faded button, the active
    // blockage object and the button not being interactable. The unblocked dump checks the reverse
    // of each.
    EXPECT_EQ(At(lobby, "QuickGamePanel/Panel/PlayButton")["alpha"], 0.5);
    EXPECT_TRUE(At(lobby, "QuickGamePanel/Panel/HowToPlayBlockage")["active"]);
    EXPECT_FALSE(Live(lobby, "QuickGamePanel/Panel/PlayButton"));
    EXPECT_EQ(Count(Dump("blocked.json"), "QuickGameUI"), 0) << "a blocked Play does not react";

    const Json unblocked = Dump("unblocked.json");
    EXPECT_EQ(Find(unblocked, "HowToPlayPanel"), nullptr);
    EXPECT_EQ(At(unblocked, "QuickGamePanel/Panel/PlayButton")["alpha"], 1);
    EXPECT_FALSE(At(unblocked, "QuickGamePanel/Panel/HowToPlayBlockage")["active"]);
    EXPECT_TRUE(Live(unblocked, "QuickGamePanel/Panel/PlayButton"));

    const Json summary = Dump("summary.json");
    EXPECT_NE(Find(summary, "QuickGamePanel/Panel/QuickGameSummary"), nullptr)
        << "the summary lives in the lobby";
    EXPECT_EQ(
        At(summary, "QuickGamePanel/Panel/QuickGameSummary/Score")["components"]["QuickGameSummaryScore"]
                                                                  ["scoreTarget"],
        67);

    const Json again = Dump("again.json");
    EXPECT_EQ(Find(again, "QuickGamePanel/Panel/QuickGameSummary"), nullptr);
    // Back at 1: the second round counts its questions anew instead of carrying on from the first.
    EXPECT_EQ(
        At(again, "QuickGamePanel/Panel/QuickGame")["components"]["QuickGameController"]["currentQuestionNo"],
        1);

    const Json back = Dump("back.json");
    EXPECT_EQ(Find(back, QUICK_LOBBY), nullptr) << "the lobby went, with the round and the summary";
    EXPECT_EQ(Count(back, "QuickGameUI"), 0);
    EXPECT_EQ(At(back, "MainMenu")["alpha"], 1);
    EXPECT_TRUE(Live(back, "MainMenu/QuickGameButton"));
    EXPECT_TRUE(Live(back, "MainMenu/OptionsButton"));
    // Even after two rounds, leaving the lobby must bring the menu's colours back.
    EXPECT_EQ(Gradient(back), Colours(back, "defaultColor1", "defaultColor2"));

    const auto saved = SavedPlayer();
    ASSERT_TRUE(saved.has_value());
    // Both rounds were answered to the end, so both count.
    EXPECT_EQ(saved->completedGamesNumber, 2);
    EXPECT_TRUE(saved->howToPlayWatched);
    // A fresh record has this set to true; the journey has to leave it false.
    EXPECT_FALSE(saved->bumpButtonInMainMenu);
    // The consent panel was not shown in this region, so nothing was accepted.
    EXPECT_FALSE(saved->RODOAccepted);
}

// A returning player who has finished a round, but never opened how-to-play, can play at once.
TEST_F(MenuJourneys, ReturningPlayersPlayIsNotBlocked) {
    PlayerData returning;
    returning.bumpButtonInMainMenu = false;
    returning.completedGamesNumber = 3;
    // Left false on purpose: only the three completed rounds can unblock Play here.
    returning.howToPlayWatched = false;
    SavePlayer(returning);
    Tap("OnQuickGameButtonPressed");
    Wait(1.4);
    DumpAs("lobby.json");
    Tap("OnPlayButtonPressed");
    Wait(0.5);
    DumpAs("round.json");
    ASSERT_EQ(Run("US", "English"), 0);

    const Json lobby = Dump("lobby.json");
    EXPECT_EQ(At(lobby, "QuickGamePanel/Panel/PlayButton")["alpha"], 1);
    EXPECT_FALSE(At(lobby, "QuickGamePanel/Panel/HowToPlayBlockage")["active"]);
    // Exactly one round is open half a second after the tap.
    EXPECT_EQ(Count(Dump("round.json"), "QuickGameUI"), 1);
}

// The adults lobby turns the background to the adult colours, its summary offers play again,
// and leaving brings the default colours back.
TEST_F(MenuJourneys, AdultsLobbyShowsTheAdultColoursAndPlayAgain) {
    Tap("OnAdultsGameButtonPressed");
    Wait(1.4);
    Shot("adults_lobby_en.png");
    DumpAs("lobby.json");
    Tap("OnPlayButtonPressed");
    // Six jinx answers out of six, for a score of 100.
    PlayRound(0.1, {true, true, true, true, true, true});
    Wait(3.8);
    Shot("adults_summary_en.png");
    DumpAs("summary.json");
    Tap("OnPlayAgainButtonPressed");
    Wait(1.0);
    // The round and the lobby beneath it both have an OnBackButtonPressed, so the class name picks
    // the round's. The lobby's own follows once the round is gone.
    Tap("QuickGameUI.OnBackButtonPressed");
    Wait(1.0);
    DumpAs("left_round.json");
    Tap("UI_AdultsGameLobby.OnBackButtonPressed");
    Wait(1.2);
    DumpAs("menu.json");
    ASSERT_EQ(Run("US", "English"), 0);

    const Json lobby = Dump("lobby.json");
    EXPECT_EQ(Gradient(lobby), Colours(lobby, "adultsColor1", "adultsColor2"));
    // Shows that the two colour pairs really differ; if they were equal, the check above would
    // pass without any change of background.
    EXPECT_NE(Gradient(lobby), Colours(lobby, "defaultColor1", "defaultColor2"));
    EXPECT_EQ(At(lobby, "AdultsGameLobby/Panel/Contents")["alpha"], 1);

    const Json summary = Dump("summary.json");
    const std::string buttons = "AdultsGameLobby/Panel/QuickGameSummary/ActionButtons/";
    EXPECT_TRUE(At(summary, buttons + "PlayAgainButton")["active"]);
    EXPECT_TRUE(Live(summary, buttons + "PlayAgainButton"));
    EXPECT_EQ(
        At(summary, "AdultsGameLobby/Panel/QuickGameSummary/Score")["components"]["QuickGameSummaryScore"]
                                                                   ["scoreTarget"],
        100);
    EXPECT_EQ(Gradient(summary), Colours(summary, "adultsColor1", "adultsColor2"));

    const Json left = Dump("left_round.json");
    EXPECT_EQ(Count(left, "QuickGameUI"), 0) << "the round's back button left the round";
    EXPECT_EQ(At(left, "AdultsGameLobby/Panel/Contents")["alpha"], 1);

    const Json menu = Dump("menu.json");
    EXPECT_EQ(Find(menu, ADULTS_LOBBY), nullptr);
    EXPECT_EQ(At(menu, "MainMenu")["alpha"], 1);
    EXPECT_EQ(Gradient(menu), Colours(menu, "defaultColor1", "defaultColor2"));
    // The second round was left before its end, so only the first one counts.
    EXPECT_EQ(SavedPlayer()->completedGamesNumber, 1);
}

// A Polish player in the EU is asked on the first start and agrees; later withdraws the consent
// in the privacy menu reached from the options panel, is asked again and agrees again.
TEST_F(MenuJourneys, PolishPlayerInTheEuAgreesWithdrawsAndAgreesAgain) {
    Wait(1.5);
    Shot("consent_pl.png");
    DumpAs("asked.json");
    Tap("OnAgreeButtonPressed");
    Wait(1.0);
    DumpAs("agreed.json");
    Tap("OnOptionsButtonPressed");
    Wait(1.3);
    Shot("options_pl.png");
    DumpAs("options.json");
    Tap("OnPrivacyButtonPressed");
    Wait(0.5);
    Tap("OnClickCancelConsent");
    // Time for two changes in a row: the privacy menu closes and the consent panel comes up again.
    Wait(2.5);
    DumpAs("asked_again.json");
    Tap("OnAgreeButtonPressed");
    Wait(1.0);
    DumpAs("agreed_again.json");
    // The region decides whether consent is asked for, the language which labels are expected;
    // they are set separately.
    ASSERT_EQ(Run("PL", "Polish"), 0);

    const Json asked = Dump("asked.json");
    EXPECT_EQ(At(asked, "RODO_Info")["alpha"], 1);
    EXPECT_EQ(At(asked, "MainMenu/QuickGameButton/Label")["text"], "Szybka gra");

    const Json agreed = Dump("agreed.json");
    EXPECT_EQ(Find(agreed, "RODO_Info"), nullptr);

    const Json options = Dump("options.json");
    EXPECT_EQ(At(options, "OptionsPanel/Panel/Contents")["alpha"], 1);
    EXPECT_EQ(At(options, "OptionsPanel/Panel/Contents/PrivacyButton/Label")["text"], "Prywatność");
    EXPECT_EQ(At(options, "MainMenu")["alpha"], 1) << "the menu stays beneath the options";

    const Json again = Dump("asked_again.json");
    EXPECT_EQ(At(again, "RODO_Info")["alpha"], 1);
    // The privacy menu has to be gone when the question returns, while the options panel beneath
    // stays.
    EXPECT_EQ(Find(again, "RODO_Privacy_Menu"), nullptr);
    EXPECT_NE(Find(again, "OptionsPanel"), nullptr) << "the options panel stays open beneath";

    const Json done = Dump("agreed_again.json");
    EXPECT_EQ(Find(done, "RODO_Info"), nullptr);
    // With the consent panel answered, the options panel beneath takes taps again.
    EXPECT_TRUE(Live(done, "OptionsPanel/Panel/Contents/BackButton"));
    const auto saved = SavedPlayer();
    ASSERT_TRUE(saved.has_value());
    // The record holds the last choice: agreed, withdrawn, then agreed again.
    EXPECT_TRUE(saved->RODOAccepted);
}

} // namespace
} // namespace tw::test

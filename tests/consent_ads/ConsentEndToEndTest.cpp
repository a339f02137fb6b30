/*
 * Runs the whole headless app from small scripts and judges each run by what it leaves behind: the
 * exit status, JSON dumps of the scene and the saved player file. Run() writes the script, starts
 * the app with a test scene whose first frame does the consent check, and returns when the app
 * ends; only then are the dumps read. The data folder lasts for the whole test while the game's
 * static state is reset before each run, so a second run knows the first only through its saved
 * file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "consent_ads/AdsController.h"
#include "consent_ads/ConsentAdsRegistration.h"
#include "consent_ads/FacebookAnalyticsController.h"
#include "consent_ads/RODO.h"
#include "core/CoreRegistration.h"
#include "core/DES.h"
#include "core/Globals.h"
#include "core/UserPreferences.h"
#include "engine/scene/Engine.h"
#include "engine/system/Files.h"
#include "engine/templates/Template.h"
#include "engine/ui/UIRegistration.h"
#include "localisation/GameLanguage.h"
#include "localisation/LanguageController.h"
#include "localisation/LocalisationRegistration.h"
#include "menus/MenusRegistration.h"
#include "support/ServiceFixture.h"

namespace tw::test {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Until the main menu runs the consent check, this scene does it on its first frame, with the
// services and the analytics component the game's scene holds. Until the options panel
// exists, it can also open a panel by name on that frame.
class ConsentCheckOnFirstFrame : public Component {
public:
    // Static because the app builds the scene inside Run(), where a test can't reach the
    // component. Set it before Run(); empty opens nothing. It has to be cleared after the test, or
    // the next one would open the panel too.
    static inline std::string openOnFirstFrame;

protected:
    // The check runs before the panel opens. With region US it starts the ads service at once, so
    // a privacy menu opened here already has a running service behind it.
    void Start() override {
        RODO::TryOpenRODOPanel();
        if (!openOnFirstFrame.empty()) Template::Instantiate(openOnFirstFrame);
    }
};

// Handed to the app together with BuildConsentScene. It has to cover the component classes of the
// scene and of the panels it opens.
void RegisterForConsentScene() {
    RegisterUIComponents();
    RegisterCoreComponents();
    RegisterLocalisationComponents();
    RegisterMenusComponents();
    RegisterConsentAdsComponents();
}

// The language and preference services are created first, so that they exist before the consent
// check runs in the menu component's Start.
void BuildConsentScene(Engine& engine, const app::SceneSettings&) {
    LanguageController::instance();
    UserPreferences::instance();
    engine.CreateObject("Analytics")->AddComponent<FacebookAnalyticsController>();
    engine.CreateObject("ConsentTestMenu")->AddComponent<ConsentCheckOnFirstFrame>();
}

// Whole runs of the headless app with a script: the real input path (taps through the event
// system onto the templates' buttons), the real device, files and scene dump.
class ConsentEndToEnd : public ::testing::Test {
protected:
    // Holds the script and the dumps, with the game's own files apart in "data".
    fs::path folder;

    void SetUp() override {
        folder = FreshTestFolder("e2e-");
        fs::create_directories(folder / "data");
    }
    // The game's services are reset before the folder they save to is removed.
    void TearDown() override {
        ResetServices();
        ConsentCheckOnFirstFrame::openOnFirstFrame.clear();
        fs::remove_all(folder);
    }

    // Each run is a fresh process for the game: nothing static survives from the last one.
    static void ResetServices() { ResetGameServices(); }

    // Returns the app's exit status. Calling it twice in one test is like starting the game again
    // on the same device: the data folder is the same, and only the script file is overwritten.
    int Run(const std::string& region, const std::string& language, const std::string& script) {
        ResetServices();
        const fs::path scriptFile = folder / "run.script";
        // The unnamed stream closes at the end of this statement, so the script is complete on
        // disk before the app opens it.
        std::ofstream(scriptFile) << script;
        app::CommandLineOptions options;
        options.headless = true;
        options.dataDir = (folder / "data").string();
        options.region = region;
        options.language = language;
        options.script = scriptFile.string();
        app::App game(options, {RegisterForConsentScene, BuildConsentScene});
        return game.Run();
    }

    fs::path File(const std::string& name) const { return folder / name; }
    // Parsing throws when the dump is missing or broken, so a run that never got as far as its
    // dump line fails the test here.
    Json Dump(const std::string& name) const {
        std::ifstream in(File(name));
        return Json::parse(in);
    }
    // Finds an object by its full path, such as "RODO_Info/Window/PolishMainText", or returns null
    // when the scene has none. The result points into the dump, so pass a named Json that outlives
    // it, not a temporary.
    static const Json* Object(const Json& dump, const std::string& path) {
        for (const Json& o : dump["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }
    // The recorded calls of a stand-in in a dump, as their op names.
    static std::vector<std::string> Ops(const Json& dump, const std::string& stand_in) {
        // Collects over all objects, in dump order. The list is empty when no object has the
        // component, so a count of 0 also holds if the binding was never created.
        std::vector<std::string> ops;
        for (const Json& o : dump["objects"])
            if (o["components"].contains(stand_in))
                for (const Json& call : o["components"][stand_in]["calls"])
                    ops.push_back(call["op"]);
        return ops;
    }
    static int Count(const std::vector<std::string>& ops, const std::string& op) {
        return static_cast<int>(std::count(ops.begin(), ops.end(), op));
    }
    // Lies outside the test's own folder, which TearDown deletes.
    static fs::path ShotFolder() {
        const fs::path shots = fs::path(TWINSAY_TEST_TMP) / "consent-shots";
        fs::create_directories(shots);
        return shots;
    }
    std::optional<std::string> PlayerFile() const {
        return files::ReadWhole(folder / "data" / "userPreferences.dat");
    }
    // Has three answers: true or false from a record that could be read, and nullopt when the file
    // is absent, can't be decrypted or doesn't parse. Comparing with false therefore also proves
    // that a valid file was saved.
    std::optional<bool> SavedFlag() const {
        const auto text = PlayerFile();
        if (!text) return std::nullopt;
        const auto json = DES::DecryptFromBase64(*text, UserPreferences::DESKey);
        const auto record = json ? PlayerData::FromJson(*json) : std::nullopt;
        if (!record) return std::nullopt;
        return record->RODOAccepted;
    }
    // Turns the lines into script text and gives dumps and screenshots full paths: "dump
    // before.json" becomes "dump <folder>/before.json", while "wait 0.9" stays as it is.
    std::string Script(std::initializer_list<std::string> lines) const {
        std::string s;
        for (std::string line : lines) {
            // rfind with position 0 tests only the start of the line; 5 is the length of "dump "
            // and of "shot ".
            if (line.rfind("dump ", 0) == 0) line = "dump " + File(line.substr(5)).string();
            // Screenshots are kept after the test, to be looked at.
            if (line.rfind("shot ", 0) == 0) line = "shot " + (ShotFolder() / line.substr(5)).string();
            s += line + "\n";
        }
        return s;
    }
};

TEST_F(ConsentEndToEnd, PolishPlayerInPolandIsAskedAgreesAndIsNotAskedAgain) {
    // The first dump is taken at 0.9 seconds, when the panel exists but is still transparent, and
    // the second at 1.5 seconds, when it is fully visible. The tap names the handler of the button
    // to press.
    ASSERT_EQ(Run("PL", "Polish",
                  Script({"wait 0.9", "dump before.json", "wait 0.6", "shot consent_pl.png",
                          "dump appeared.json", "tap @OnAgreeButtonPressed", "wait 1", "dump agreed.json"})),
              0);
    const Json before = Dump("before.json");
    const Json* panel = Object(before, "RODO_Info");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ((*panel)["alpha"], 0);
    // Showing the question must not start the ads; the same count is checked again once the panel
    // is visible, and becomes 1 only after the agreement.
    EXPECT_EQ(Count(Ops(before, "AdMediationBinding"), "initialise"), 0);

    const Json appeared = Dump("appeared.json");
    EXPECT_EQ((*Object(appeared, "RODO_Info"))["alpha"], 1);
    const Json* polish = Object(appeared, "RODO_Info/Window/PolishMainText");
    ASSERT_NE(polish, nullptr);
    EXPECT_TRUE((*polish)["active"]);
    EXPECT_NE((*polish)["text"].get<std::string>().find(
                  "przetwarzanie Twoich danych osobowych przez usługę reklamową"),
              std::string::npos);
    EXPECT_FALSE((*Object(appeared, "RODO_Info/Window/EnglishMainText"))["active"]);
    EXPECT_EQ((*Object(appeared, "RODO_Info/Window/Buttons/AgreeButton/Label"))["text"], "Zgadzam się");
    EXPECT_EQ(Count(Ops(appeared, "AdMediationBinding"), "initialise"), 0);
    EXPECT_EQ(Count(Ops(appeared, "AnalyticsClient"), "activateApp"), 1) << "independent of the consent";

    const Json agreed = Dump("agreed.json");
    EXPECT_EQ(Object(agreed, "RODO_Info"), nullptr);
    EXPECT_EQ(Count(Ops(agreed, "AdMediationBinding"), "initialise"), 1);
    EXPECT_EQ(SavedFlag(), true);

    // The same data folder again, so the saved answer is all this run has to go by.
    ASSERT_EQ(Run("PL", "Polish", Script({"wait 1.5", "dump next.json"})), 0);
    const Json next = Dump("next.json");
    EXPECT_EQ(Object(next, "RODO_Info"), nullptr);
    // Calls are recorded afresh in each run, so this is the start made by the second run itself,
    // without a question.
    EXPECT_EQ(Count(Ops(next, "AdMediationBinding"), "initialise"), 1);
}

TEST_F(ConsentEndToEnd, OutsideTheEuNoPanelAndTheServiceStartsAtOnce) {
    // Pauses and resumes twice, once with half a second in the background and once with no wait,
    // to show that neither return starts the ads again.
    ASSERT_EQ(Run("US", "English",
                  Script({"frames 1", "dump start.json", "wait 1.5", "pause", "wait 0.5", "resume",
                          "frames 1", "pause", "resume", "frames 1", "dump later.json"})),
              0);
    // The first dump comes after a single frame, which proves that the start waits for nothing;
    // the later one proves that it stays the only start.
    for (const char* name : {"start.json", "later.json"}) {
        SCOPED_TRACE(name);
        const Json dump = Dump(name);
        EXPECT_EQ(Object(dump, "RODO_Info"), nullptr);
        const auto ops = Ops(dump, "AdMediationBinding");
        // front() on an empty list would be undefined, so the test stops here if nothing was
        // recorded.
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops.front(), "initialise");
        EXPECT_EQ(Count(ops, "initialise"), 1);
    }
    // The service runs, but no agreement is recorded, since the player was never asked.
    EXPECT_EQ(SavedFlag(), false);
    // One activation with the scene and one for each return from the background.
    EXPECT_EQ(Count(Ops(Dump("later.json"), "AnalyticsClient"), "activateApp"), 3);
}

// A refusal isn't written down: the player file still holds the default record saved at the start.
TEST_F(ConsentEndToEnd, DisagreeEndsTheRunWithStatusZeroAndLeavesTheStartUpFile) {
    // The press ends the app with status 0 while script lines remain, so the final wait and dump
    // are not reached.
    ASSERT_EQ(Run("PL", "English",
                  Script({"wait 1.5", "shot consent_en.png", "tap @OnDisagreeButtonPressed", "wait 1",
                          "dump after.json"})),
              0);
    EXPECT_FALSE(fs::exists(File("after.json"))) << "the run ended at the press";
    // The start-up save wrote a fresh record; the key and IV are fixed, so these are its bytes.
    EXPECT_EQ(PlayerFile(), DES::EncryptToBase64(PlayerData{}.ToJson(), UserPreferences::DESKey));
}

TEST_F(ConsentEndToEnd, WithdrawingInThePrivacyMenuBringsTheConsentPanelBack) {
    ConsentCheckOnFirstFrame::openOnFirstFrame = std::string(RODO::PRIVACY_MENU);
    for (const char* language : {"Polish", "English"}) {
        SCOPED_TRACE(language);
        const std::string tag = std::string(language) == "Polish" ? "pl" : "en";
        // Without this the second language would start from the file saved by the first. The
        // folder has to be made again because SetUp creates it only once.
        fs::remove_all(folder / "data");
        fs::create_directories(folder / "data");
        // Cancelling the consent opens the notice, and going back from it closes both the notice
        // and the menu. The 2.5 seconds then leave time for the consent panel to appear in full.
        ASSERT_EQ(
            Run("US", language,
                Script({"frames 2", "shot privacy_menu_" + tag + ".png", "tap @OnClickCancelConsent",
                        "wait 0.3", "shot notice_" + tag + ".png", "dump notice.json", "tap @OnBackAction",
                        "wait 2.5", "shot consent_again_" + tag + ".png", "dump back.json"})),
            0);
        const Json notice = Dump("notice.json");
        ASSERT_NE(Object(notice, "RODO_CancelConsent_Sucessfully"), nullptr);
        // The consent panel comes only after the notice is closed, not behind it.
        EXPECT_EQ(Object(notice, "RODO_Info"), nullptr);
        const Json back = Dump("back.json");
        EXPECT_EQ(Object(back, "RODO_CancelConsent_Sucessfully"), nullptr);
        EXPECT_EQ(Object(back, "RODO_Privacy_Menu"), nullptr);
        ASSERT_NE(Object(back, "RODO_Info"), nullptr) << "outside the EU too";
        EXPECT_EQ((*Object(back, "RODO_Info"))["alpha"], 1);
        const auto ops = Ops(back, "AdMediationBinding");
        // This one start comes from the check on the first frame, before the withdrawal.
        EXPECT_EQ(Count(ops, "initialise"), 1);
        EXPECT_EQ(Count(ops, "reconfigure"), 0) << "the running service is left as it is";
        EXPECT_EQ(SavedFlag(), false);
    }
}

} // namespace
} // namespace tw::test

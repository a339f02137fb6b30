/*
 * Plays whole starts of the game on the test engine and checks how the consent panel, the privacy
 * menu and the withdrawal notice affect the saved flag, the calls the advertising SDK received and
 * the panels in the scene. A case starts with StartGame, moves time with Wait and acts through
 * Press, which finds a button by the handler bound to it. StartGame keeps the data file's text in
 * startUpFile, so comparing it with FileText later shows whether anything was written. Restart
 * separates two starts within one test; the saved file outlives it, so the second start sees the
 * earlier answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ConsentAdsFixture.h"
#include "consent_ads/RODO.h"
#include "core/DES.h"
#include "engine/system/Files.h"
#include "engine/templates/Template.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "widgets/UI_Button.h"

namespace tw::test {
namespace {

// Stands in for the main menu: runs the consent check on its first frame.
class ConsentCheckOnFirstFrame : public Component {
protected:
    void Start() override { RODO::TryOpenRODOPanel(); }
};

class ConsentFlow : public ConsentAdsFixture {
protected:
    std::string startUpFile; // the player data file as the start-up save wrote it

    // One start of the game: the services as the scene creates them, then the menu's first
    // frame.
    void StartGame(std::optional<std::string> region, const std::string& language) {
        // The device values go in before the services are created, so a service that reads them on
        // creation sees this start's values. startUpFile is read once UserPreferences exists but
        // before the menu's frame, so anything the consent check itself writes shows up as a
        // difference from it.
        device.region = std::move(region);
        device.language = language;
        LanguageController::instance();
        UserPreferences::instance();
        startUpFile = FileText();
        engine->CreateObject("MainMenu")->AddComponent<ConsentCheckOnFirstFrame>();
        engine->Frame(Engine::FRAME_60);
    }

    // A file that cannot be read counts as empty text. SavedFlag then gets no JSON from the
    // decryption and returns nullopt, which equals neither true nor false, so a check against
    // either value fails instead of passing by accident.
    std::string FileText() const { return files::ReadWhole(folder / "userPreferences.dat").value_or(""); }
    // The consent flag as saved in the player data file.
    std::optional<bool> SavedFlag() const {
        const auto json = DES::DecryptFromBase64(FileText(), UserPreferences::DESKey);
        if (!json) return std::nullopt;
        const auto record = PlayerData::FromJson(*json);
        if (!record) return std::nullopt;
        return record->RODOAccepted;
    }

    SceneObject* Panel(std::string_view name) const { return engine->FindObject(name); }
    // Returns "" when the panel is missing or has no Animator as well as when no clip plays, so a
    // check for "" says little unless the panel's presence is checked too.
    std::string PlayingClip(std::string_view panel) const {
        SceneObject* p = Panel(panel);
        const Animator* a = p ? p->GetComponent<Animator>() : nullptr;
        return a ? a->PlayingClip() : "";
    }

    // A press of the active button bound to `handler`, as a finger gives it once the button
    // has grown back: false (and nothing happens) when there is none or it is dead.
    bool Press(const std::string& handler) {
        std::vector<UI_Button*> buttons;
        engine->FindAll(buttons);
        for (UI_Button* b : buttons) {
            const auto names = b->OnButtonPressed.BindingNames();
            const bool bound = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
                // The dot in front makes the whole method name count: with handler "OnBackAction",
                // a name ending in ".OnBackAction" matches, one ending in ".MyOnBackAction" does
                // not.
                return n.size() > handler.size() && n.ends_with("." + handler);
            });
            if (!bound) continue;
            // The first button with a matching binding decides: if it is dead the search ends
            // here, even when a later button has the same handler.
            if (!b->isInteractable) return false;
            b->OnButtonPressed.Invoke();
            return true;
        }
        return false;
    }

    void Wait(double seconds) { engine->Advance(seconds); }
};

// The start-up rows of the consent table: which regions are asked, and in which language.
struct StartRow {
    const char* name;
    std::optional<std::string> region;
    const char* language;
    bool asked;
    const char* textShown; // "polish", "english" or "" for no panel
};

TEST_F(ConsentFlow, FirstStartAsksOnlyInEuRegionsInTheGameLanguage) {
    const StartRow rows[] = {
        {"PL, Polish", "PL", "Polish", true, "polish"},
        {"PL, English", "PL", "English", true, "english"},
        {"DE, German plays in English", "DE", "German", true, "english"},
        {"United Kingdom", "GB", "English", false, ""},
        {"Norway", "NO", "Polish", false, ""},
        {"Switzerland", "CH", "English", false, ""},
        {"lower-case pl", "pl", "Polish", false, ""},
        {"Greece as EL", "EL", "English", false, ""},
        {"no region", std::nullopt, "Polish", false, ""},
    };
    for (const StartRow& row : rows) {
        SCOPED_TRACE(row.name);
        Restart();
        log.Clear();
        StartGame(row.region, row.language);
        // The line is expected in the rows that end without a panel too: region PL appears in
        // quotes as 'PL', a device without a region as none.
        EXPECT_EQ(log.Count(LogLevel::Info, "[RODO] Device region: " +
                                                (row.region ? "'" + *row.region + "'" : std::string("none"))),
                  1)
            << log.Dump();
        if (!row.asked) {
            EXPECT_EQ(Panel("RODO_Info"), nullptr);
            EXPECT_EQ(SdkCalls(), StartUpCalls()); // at once, on the first frame
            EXPECT_EQ(FileText(), startUpFile);    // the flag stays false; nothing saved
            continue;
        }
        SceneObject* panel = Panel("RODO_Info");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(Binding(), nullptr); // the advertising service is not even created
        // The two waits bracket the panel's delay, counted from the end of StartGame's frame:
        // still invisible with no clip at 0.95 s, Appear playing at 1.05 s. The clip has to start
        // between the two.
        Wait(0.95);
        EXPECT_EQ(EffectiveAlpha(panel), 0.f);
        EXPECT_EQ(PlayingClip("RODO_Info"), "");
        Wait(0.1);
        EXPECT_EQ(PlayingClip("RODO_Info"), "Appear");
        Wait(1.0);
        EXPECT_EQ(EffectiveAlpha(panel), 1.f);
        // Exactly one of the two texts may be active; the German row must show the English one.
        const bool polish = std::string(row.textShown) == "polish";
        EXPECT_EQ(panel->Find("Window/PolishMainText")->ActiveInHierarchy(), polish);
        EXPECT_EQ(panel->Find("Window/EnglishMainText")->ActiveInHierarchy(), !polish);
        EXPECT_EQ(Binding(), nullptr);
        EXPECT_EQ(SavedFlag(), false);
        EXPECT_EQ(FileText(), startUpFile);
    }
}

TEST_F(ConsentFlow, AgreeSavesTheFlagStartsTheServiceOnceAndTheNextStartAsksNothing) {
    StartGame("PL", "Polish");
    EXPECT_FALSE(Press("OnAgreeButtonPressed")) << "dead while the panel is still invisible";
    Wait(2.0);
    ASSERT_TRUE(Press("OnAgreeButtonPressed"));
    // No frame runs between the press and these checks, so the flag must be saved and the service
    // started inside the handler itself.
    EXPECT_EQ(SavedFlag(), true);
    EXPECT_EQ(SdkCalls(), StartUpCalls());
    EXPECT_FALSE(Press("OnAgreeButtonPressed")) << "dead once the panel closes";
    EXPECT_FALSE(Press("OnDisagreeButtonPressed"));
    EXPECT_EQ(PlayingClip("RODO_Info"), "Disappear");
    Wait(1.0);
    EXPECT_EQ(Panel("RODO_Info"), nullptr);
    EXPECT_FALSE(device.quitRequested);

    Restart();
    log.Clear();
    StartGame("PL", "Polish");
    EXPECT_EQ(Panel("RODO_Info"), nullptr);
    EXPECT_EQ(SdkCalls(), StartUpCalls());
    EXPECT_FALSE(log.Contains("[RODO] Device region")) << "consent given: the region is not looked up";
}

TEST_F(ConsentFlow, DisagreeQuitsAtOnceWritesNothingAndTheNextStartAsksAgain) {
    StartGame("PL", "English");
    Wait(2.0);
    ASSERT_TRUE(Press("OnDisagreeButtonPressed"));
    EXPECT_TRUE(device.quitRequested);
    EXPECT_EQ(FileText(), startUpFile);
    EXPECT_EQ(Panel("(singleton) AdsController"), nullptr);
    EXPECT_FALSE(Press("OnAgreeButtonPressed")) << "nothing more is accepted on the way out";

    Restart();
    device.quitRequested = false;
    StartGame("PL", "English");
    EXPECT_NE(Panel("RODO_Info"), nullptr);
}

TEST_F(ConsentFlow, ConsentPanelOpensThePrivacyPolicyAndStays) {
    StartGame("PL", "Polish");
    Wait(2.0);
    ASSERT_TRUE(Press("OnClickPrivacy"));
    EXPECT_EQ(device.openedUrls, (std::vector<std::string>{std::string(Globals::PrivacyPolicyLink)}));
    EXPECT_TRUE(Press("OnAgreeButtonPressed")) << "still up and live";
}

// Withdrawal inside and outside the EU, then agree again in the same run.
struct WithdrawRow {
    const char* name;
    const char* region;
    bool agreedBefore; // the start found the flag true
};

TEST_F(ConsentFlow, WithdrawSavesFalseBringsThePanelBackAnywhereAndAgreeChangesNothingRunning) {
    const WithdrawRow rows[] = {
        {"inside the EU, consent given earlier", "PL", true},
        {"outside the EU, never asked", "US", false},
    };
    for (const WithdrawRow& row : rows) {
        SCOPED_TRACE(row.name);
        Restart();
        if (row.agreedBefore) {
            // The flag is saved before StartGame, so the start finds consent given and, even in
            // PL, runs the service without a panel. That brings both rows to the same state:
            // service running, nobody asked during this start.
            UserPreferences::instance()->playerData.RODOAccepted = true;
            UserPreferences::instance()->Save();
        }
        StartGame(row.region, "English");
        ASSERT_EQ(SdkCalls(), StartUpCalls());

        ASSERT_NE(Template::Instantiate(RODO::PRIVACY_MENU), nullptr);
        engine->Frame(Engine::FRAME_60);
        ASSERT_TRUE(Press("OnClickCancelConsent"));
        ASSERT_NE(Panel("RODO_CancelConsent_Sucessfully"), nullptr);
        EXPECT_EQ(PlayingClip("RODO_Privacy_Menu"), "Hide");
        EXPECT_FALSE(Press("OnClickPrivacy")) << "the closing menu is dead";
        engine->Frame(Engine::FRAME_60); // the notice's first frame
        EXPECT_EQ(SavedFlag(), false);

        // Time runs from the notice's first frame: at 0.9 s the consent panel must be absent, at
        // 1.05 s present, so the notice holds for about a second before it hides and the panel
        // comes up.
        Wait(0.9);
        EXPECT_EQ(Panel("RODO_Info"), nullptr);
        EXPECT_EQ(Panel("RODO_Privacy_Menu"), nullptr) << "closed by its clip";
        Wait(0.15);
        ASSERT_NE(Panel("RODO_Info"), nullptr) << "whatever the region";
        EXPECT_EQ(PlayingClip("RODO_CancelConsent_Sucessfully"), "Hide");
        // This wait does two jobs: the notice's Hide clip runs out, and the new consent panel gets
        // through its delay and Appear clip, so that Agree is live.
        Wait(2.0);
        EXPECT_EQ(Panel("RODO_CancelConsent_Sucessfully"), nullptr);

        ASSERT_TRUE(Press("OnAgreeButtonPressed"));
        EXPECT_EQ(SavedFlag(), true);
        // The running service was left alone by the withdrawal and is neither started nor
        // reconfigured again.
        EXPECT_EQ(SdkCalls(), StartUpCalls());
        EXPECT_TRUE(AdsController::instance()->consentObtained);
    }
}

TEST_F(ConsentFlow, NoticeIgnoresBackAndClosesByItselfAfterASecond) {
    StartGame("US", "Polish");
    Template::Instantiate(RODO::CANCEL_CONSENT_NOTICE);
    engine->Frame(Engine::FRAME_60);
    Wait(0.5);
    // Press returns true because the notice does have a live button bound to the back action; the
    // checks below show that its handler neither starts a clip nor brings the consent panel early.
    ASSERT_TRUE(Press("OnBackAction"));
    engine->Frame(Engine::FRAME_60);
    EXPECT_NE(Panel("RODO_CancelConsent_Sucessfully"), nullptr);
    EXPECT_EQ(PlayingClip("RODO_CancelConsent_Sucessfully"), "");
    EXPECT_EQ(Panel("RODO_Info"), nullptr);
    Wait(0.55);
    EXPECT_NE(Panel("RODO_Info"), nullptr);
    Wait(1.0);
    EXPECT_EQ(Panel("RODO_CancelConsent_Sucessfully"), nullptr);
}

TEST_F(ConsentFlow, PrivacyMenuOpensThePolicyAndBackChangesNothing) {
    StartGame("PL", "Polish");
    Wait(2.0);
    ASSERT_TRUE(Press("OnAgreeButtonPressed"));
    Wait(1.0);
    // Agreeing has changed the file since the start, so startUpFile no longer serves; these fresh
    // snapshots of the file and the SDK calls are what the menu must leave unchanged.
    const std::string agreedFile = FileText();
    const std::vector<std::string> sdk = SdkCalls();

    Template::Instantiate(RODO::PRIVACY_MENU);
    engine->Frame(Engine::FRAME_60);
    ASSERT_TRUE(Press("OnClickPrivacy"));
    EXPECT_EQ(device.openedUrls, (std::vector<std::string>{std::string(Globals::PrivacyPolicyLink)}));
    EXPECT_EQ(PlayingClip("RODO_Privacy_Menu"), "");
    ASSERT_TRUE(Press("OnBackAction"));
    EXPECT_EQ(PlayingClip("RODO_Privacy_Menu"), "Hide");
    Wait(1.0);
    EXPECT_EQ(Panel("RODO_Privacy_Menu"), nullptr);
    EXPECT_EQ(Panel("RODO_CancelConsent_Sucessfully"), nullptr);
    EXPECT_EQ(FileText(), agreedFile);
    EXPECT_EQ(SdkCalls(), sdk);
}

TEST_F(ConsentFlow, WithholdHookReconfiguresTheServiceWithConsentWithheld) {
    StartGame("US", "English");
    // The hooks are called directly, without a panel. Unlike the Agree press after a withdrawal,
    // they do reach the running service: each adds a reconfigure call, while the count of
    // initialise staying at 1 shows that it is not started a second time.
    Globals::instance()->OnRodoConsentWithhold();
    EXPECT_EQ(SdkCalls().back(), "reconfigure withheld");
    EXPECT_FALSE(AdsController::instance()->consentObtained);
    Globals::instance()->OnRodoAccepted();
    EXPECT_EQ(SdkCalls().back(), "reconfigure obtained");
    EXPECT_EQ(CountSdkCalls("initialise"), 1);
}

TEST(RODOTest, RegionListIsTheTwentySevenMemberStatesComparedWholeAndCaseSensitively) {
    const std::vector<std::string> members = {"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI",
                                              "FR", "GR", "ES", "NL", "IE", "LT", "LU", "LV", "MT",
                                              "DE", "PL", "PT", "RO", "SK", "SI", "SE", "HU", "IT"};
    ASSERT_EQ(RODO::europeanUnionRegionCodes.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(RODO::europeanUnionRegionCodes[i], members[i]) << i;
        EXPECT_TRUE(RODO::IsEuropeanUnionRegion(members[i]));
    }
    // Near misses that a looser comparison would let through: "pl" if case were ignored, "PL " if
    // spaces were trimmed, "POL" or "P" if only a prefix were compared.
    for (const char* outside :
         {"GB", "UK", "NO", "IS", "LI", "CH", "EL", "US", "pl", "Pl", "PL ", " PL", "POL", "P", "", "PL\n"})
        EXPECT_FALSE(RODO::IsEuropeanUnionRegion(std::string(outside))) << outside;
    EXPECT_FALSE(RODO::IsEuropeanUnionRegion(std::nullopt));
}

TEST_F(ConsentFlow, EveryConsentTemplateResolves) {
    for (std::string_view name : {RODO::INFO_PANEL, RODO::PRIVACY_MENU, RODO::CANCEL_CONSENT_NOTICE}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Template::Check(name), "");
    }
}

} // namespace
} // namespace tw::test

/*
 * Follows interface texts from table files on disk, through the controller's lookups, to the text
 * shown by a label. The fixture writes small English and Polish tables before each test and points
 * the resource root at them. Each test fetches the controller itself, so it can first change the
 * device language or remove a table. The lookups share the same stored texts and differ in which
 * markers they replace.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/ui/Text.h"
#include "localisation/GameLanguage.h"
#include "localisation/GetTranslatedText.h"
#include "localisation/LanguageController.h"
#include "support/ServiceFixture.h"

using namespace tw;

namespace {

class LanguageControllerTest : public test::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        std::filesystem::create_directories(folder / "assets/Languages");
        Put("Strings_English", "[Greeting]\ntext = Hello world \n"
                               "[Padded]\ntext=^Hello^\n"
                               "[Lines]\ntext=Line one#line two^end\n"
                               "[Rich]\ntext=a<br>b#c^d\n"
                               "[Count]\ntext=Question {0} of {1}, {{braces}}\n"
                               "[Beyond]\ntext={0} and {2}\n"
                               "[Lang]\ntext=English\n");
        Put("Strings_Polish", "\xEF\xBB\xBF[Lang]\r\ntext=Polski – zażółć gęślą jaźń\r\n");
        Resources::SetRoot(folder / "assets");
    }

    // Binary mode keeps the line ends as given, so the CRLF of the Polish table reaches the parser
    // unchanged on each platform. The stream does not create directories, so SetUp has to make
    // them first.
    void Put(const std::string& name, const std::string& text) {
        std::ofstream(folder / "assets/Languages" / (name + ".ini"), std::ios::binary) << text;
    }
};

TEST_F(LanguageControllerTest, LookupsTranslateTheirMarkers) {
    const LanguageController* strings = LanguageController::instance();
    ASSERT_NE(strings, nullptr);
    using Lookup = std::string (LanguageController::*)(std::string_view) const;
    struct Case {
        const char* section;
        Lookup lookup;
        const char* expected;
    };
    // The same stored text is read through different lookups. In "Line one#line two^end" the
    // new-line lookup turns only '#' into a line break, the spaces lookup turns only '^' into a
    // blank, and the combined one does both. The rich lookup replaces <br> and leaves '#' and '^'
    // alone.
    const Case cases[] = {
        {"Greeting", &LanguageController::GetString, "Hello world"},
        {"Padded", &LanguageController::GetString, "^Hello^"},
        {"Padded", &LanguageController::GetStringWithSpaces, " Hello "},
        {"Lines", &LanguageController::GetStringWithNewLines, "Line one\nline two^end"},
        {"Lines", &LanguageController::GetStringWithSpaces, "Line one#line two end"},
        {"Lines", &LanguageController::GetStringWithNewLinesAndSpaces, "Line one\nline two end"},
        {"Rich", &LanguageController::GetRichString, "a\nb#c^d"},
        {"Rich", &LanguageController::GetStringWithNewLinesAndSpaces, "a<br>b\nc d"},
        {"Missing", &LanguageController::GetStringWithNewLinesAndSpaces, ""},
        {"", &LanguageController::GetString, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ((strings->*c.lookup)(c.section), c.expected);
    }
    // Unknown and empty section names give an empty text without logging an error.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0) << log.Dump();
}

TEST_F(LanguageControllerTest, FormatFillsNumberedPlaceholders) {
    const LanguageController* strings = LanguageController::instance();
    // Placeholders count from 0: {0} takes 3, {1} takes "six", and doubled braces come out single.
    // With two arguments {2} has no value, so the "Beyond" text throws instead of printing a gap.
    fmt::dynamic_format_arg_store<fmt::format_context> args;
    args.push_back(3);
    args.push_back("six");
    EXPECT_EQ(strings->GetStringFormat("Count", args), "Question 3 of six, {braces}");
    EXPECT_THROW((void)strings->GetStringFormat("Beyond", args), fmt::format_error);
}

TEST_F(LanguageControllerTest, ForcedLanguageChangesOnlyTheTables) {
    // Has to be set before the controller is fetched, since the language is chosen and logged by
    // then.
    device.language = "Polish";
    LanguageController* strings = LanguageController::instance();
    EXPECT_EQ(log.Count(LogLevel::Info, "Język w którym wyświetlamy teksty: Polish"), 1) << log.Dump();
    EXPECT_EQ(strings->GetString("Lang"), "Polski – zażółć gęślą jaźń");
    EXPECT_EQ(strings->GetSystemLanguageAsInt(), 27);

    strings->ForceLanguage(SystemLanguage::English);
    EXPECT_EQ(strings->GetString("Lang"), "English");
    EXPECT_EQ(strings->GetSystemLanguageAsString(), "English");
    // Forcing a language switches the tables and the language the controller reports, but leaves
    // the device language alone.
    EXPECT_EQ(GameLanguage::currentDeviceLanguageSystem, SystemLanguage::Polish)
        << "rounds follow the device";

    log.Clear();
    // There is no German table here. The request is refused with a single log line, and the
    // English forced above stays in use.
    strings->ForceLanguage(SystemLanguage::German);
    EXPECT_EQ(log.Count("GRA NIE WSPIERA TEGO JEZYKA"), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(strings->GetString("Lang"), "English");
    EXPECT_EQ(strings->GetSystemLanguage(), SystemLanguage::English);
}

TEST_F(LanguageControllerTest, MissingTableGivesEmptyTextsSilently) {
    std::filesystem::remove(folder / "assets/Languages/Strings_English.ini");
    const LanguageController* strings = LanguageController::instance();
    // Cleared after the controller exists, so the check covers only the lookup and not what
    // start-up may have logged about the removed file.
    log.Clear();
    EXPECT_EQ(strings->GetStringWithNewLinesAndSpaces("Greeting"), "");
    EXPECT_TRUE(log.Lines().empty()) << log.Dump();
}

TEST_F(LanguageControllerTest, LocaliserFillsTheTextBesideIt) {
    struct Case {
        const char* section;
        bool withNewLines;
        const char* expected;
    };
    const Case cases[] = {
        {"Lines", true, "Line one\nline two end"},
        {"Lines", false, "Line one#line two end"},
        {"Missing", true, ""},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        SceneObject* label = engine->CreateObject("Label");
        Text* text = label->AddComponent<Text>();
        // A visible starting text shows that a missing or empty section really overwrites the
        // label with an empty string.
        text->text = "placeholder";
        auto localiser = std::make_unique<GetTranslatedText>();
        localiser->sectionName = c.section;
        localiser->withNewLines = c.withNewLines;
        // The section and the flag are set before the component is attached and its pending
        // lifecycle runs, because that run is what fills the label.
        label->AttachDeferred(std::move(localiser));
        engine->RunPendingLifecycle(label);
        EXPECT_EQ(text->text, c.expected);
    }
}

TEST_F(LanguageControllerTest, LocaliserDoesNothingAtShutdown) {
    LanguageController* strings = LanguageController::instance();
    // The frame after Destroy lets the removal take effect, and strings must not be used after it.
    // With the controller gone, SetPanelText has to leave the label as it is, not blank it.
    engine->Destroy(strings->Owner());
    engine->Frame(Engine::FRAME_60);
    SceneObject* label = engine->CreateObject("Label");
    Text* text = label->AddComponent<Text>();
    text->text = "kept";
    label->AddComponent<GetTranslatedText>()->SetPanelText();
    EXPECT_EQ(text->text, "kept");
}

} // namespace

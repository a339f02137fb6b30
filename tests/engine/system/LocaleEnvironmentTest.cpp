// The desktop's language and region from the locale variables, in gettext's order.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/system/LanguageNames.h"
#include "engine/system/LocaleEnvironment.h"
#include "support/BinaryRun.h"

namespace tw {
namespace {

TEST(LocaleEnvironment, GettextOrderGivesLanguageAndRegion) {
    struct Case {
        Environment env;
        const char* language; // the English name the game gets, "" for none
        std::optional<std::string> region;
        const char* source;
    };
    const std::optional<std::string> none;
    const Case cases[] = {
        // LC_ALL wins over LANG, alone too; LC_MESSAGES over LANG.
        {{{"LC_ALL", "pl_PL.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "Polish", "PL", "LC_ALL"},
        {{{"LC_ALL", "pl_PL.UTF-8"}}, "Polish", "PL", "LC_ALL"},
        {{{"LC_MESSAGES", "pl_PL.UTF-8"}}, "Polish", "PL", "LC_MESSAGES"},
        {{{"LC_MESSAGES", "pl_PL.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, "Polish", "PL", "LC_MESSAGES"},
        {{{"LC_ALL", "de_AT.UTF-8"}, {"LC_MESSAGES", "pl_PL.UTF-8"}}, "German", "AT", "LC_ALL"},
        {{{"LANG", "en_US.UTF-8"}}, "English", "US", "LANG"},
        // LANGUAGE's list comes first; a LANGUAGE entry without a territory takes the locale's.
        {{{"LANGUAGE", "pl:en"}, {"LANG", "en_US.UTF-8"}}, "Polish", "US", "LANGUAGE"},
        {{{"LANGUAGE", "pt_BR:pt"}, {"LANG", "en_US.UTF-8"}}, "Portuguese", "BR", "LANGUAGE"},
        {{{"LANGUAGE", "tlh:de_CH"}, {"LANG", "en_US.UTF-8"}}, "German", "CH", "LANGUAGE"},
        {{{"LANGUAGE", "::"}, {"LANG", "pl_PL"}}, "Polish", "PL", "LANG"},
        {{{"LANGUAGE", "tlh"}, {"LANG", "pl_PL"}}, "Polish", "PL", "LANG"},
        {{{"LANGUAGE", "pl"}, {"LC_ALL", "de_DE@euro"}}, "Polish", "DE", "LANGUAGE"},
        // Empty variables count as unset.
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "pl_PL.UTF-8"}}, "Polish", "PL", "LANG"},
        // C and POSIX are no preference, and then LANGUAGE is ignored; so is it with no locale.
        {{{"LC_ALL", "C"}, {"LANG", "pl_PL.UTF-8"}}, "", none, ""},
        {{{"LANG", "POSIX"}}, "", none, ""},
        {{{"LANGUAGE", "pl"}, {"LANG", "C"}}, "", none, ""},
        {{{"LANGUAGE", "pl"}, {"LC_ALL", "C.UTF-8"}}, "", none, ""},
        {{{"LANGUAGE", "pl"}}, "", none, ""},
        {{}, "", none, ""},
        // A locale without a territory, one in a language outside the table, and no locale name.
        {{{"LANG", "pl"}}, "Polish", none, "LANG"},
        {{{"LANG", "sr_RS@latin"}}, "Serbian", "RS", "LANG"},
        {{{"LANG", "tlh_XX.UTF-8"}}, "", "XX", "LANG"},
        {{{"LANG", "/usr/share/locale/pl"}}, "", none, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& [name, value] : c.env)
            shown += name + "=" + value + " ";
        const LocalePreference p = LocalePreferenceFromEnvironment(c.env);
        EXPECT_EQ(LanguageNameFromCode(p.languageCode), c.language) << shown;
        EXPECT_EQ(p.region, c.region) << shown;
        EXPECT_EQ(p.source, c.source) << shown;
    }
}

// Of LANGUAGE's list, the first language the game has texts for, as gettext takes the first it
// has messages for: "tr:pl" used to play in English (Turkish, then no Turkish texts).
TEST(LocaleEnvironment, TheFirstLanguageOfTheListWithTextsWins) {
    const std::vector<std::string> spoken = {"English", "Polish"};
    struct Case {
        Environment env;
        const char* language;
        std::optional<std::string> region;
        const char* source;
    };
    const std::optional<std::string> none;
    const Case cases[] = {
        {{{"LANGUAGE", "tr:pl"}, {"LANG", "pl_PL.UTF-8"}}, "Polish", "PL", "LANGUAGE"},
        {{{"LANGUAGE", "tr:de_AT:pl_PL:en"}, {"LANG", "en_US.UTF-8"}}, "Polish", "PL", "LANGUAGE"},
        {{{"LANGUAGE", "tlh:uk:en_GB:pl"}, {"LANG", "pl_PL.UTF-8"}}, "English", "GB", "LANGUAGE"},
        // None of the list has texts: the first known, as before (it then plays in English).
        {{{"LANGUAGE", "tr:de"}, {"LANG", "pl_PL.UTF-8"}}, "Turkish", "PL", "LANGUAGE"},
        // Nothing known in the list: the locale.
        {{{"LANGUAGE", "tlh:xx"}, {"LANG", "pl_PL.UTF-8"}}, "Polish", "PL", "LANG"},
        // The C locale still takes no list.
        {{{"LANGUAGE", "tr:pl"}, {"LANG", "C.UTF-8"}}, "", none, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& [name, value] : c.env)
            shown += name + "=" + value + " ";
        const LocalePreference p = LocalePreferenceFromEnvironment(c.env, spoken);
        EXPECT_EQ(LanguageNameFromCode(p.languageCode), c.language) << shown;
        EXPECT_EQ(p.region, c.region) << shown;
        EXPECT_EQ(p.source, c.source) << shown;
    }
}

// The game itself, on a desktop whose list puts a language without texts first.
TEST(LocaleEnvironment, TheGamePlaysInTheFirstLanguageOfTheListItSpeaks) {
    const std::filesystem::path data = std::filesystem::path(TWINSAY_TEST_TMP) / "locale-list" / "data";
    std::filesystem::remove_all(data);
    struct Case {
        const char* language;
        const char* lang;
        const char* plays;
    };
    const Case cases[] = {{"tr:pl", "pl_PL.UTF-8", "Polish"}, {"tr:en:pl", "pl_PL.UTF-8", "English"},
                          {"tr", "pl_PL.UTF-8", "English"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const e2e::BinaryResult run = e2e::RunTwinsay(
            {"--headless", "--region", "US", "--data-dir", data.string(), "--quit-after", "0"},
            {std::string("LANGUAGE=") + c.language, std::string("LANG=") + c.lang, "LC_ALL=", "LC_MESSAGES="});
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(std::string("Język w którym wyświetlamy teksty: ") + c.plays), std::string::npos)
            << run.output;
    }
    std::filesystem::remove_all(data.parent_path());
}

} // namespace
} // namespace tw

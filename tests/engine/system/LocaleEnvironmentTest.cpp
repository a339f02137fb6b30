// The desktop's language and region from the locale variables, in gettext's order.
#include <gtest/gtest.h>

#include "engine/system/LanguageNames.h"
#include "engine/system/LocaleEnvironment.h"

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

} // namespace
} // namespace tw

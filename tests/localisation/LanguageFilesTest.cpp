/*
 * Checks the shipped English and Polish tables against each other, using the project's own asset
 * folder instead of files written by the test. Both go through the parser directly, so markers
 * such as '^' appear as stored.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/system/Resources.h"
#include "localisation/IniReader.h"

using namespace tw;

namespace {

// Every interface text exists in both languages, is not empty, and reads as the screens need.
TEST(LanguageFiles, BothTablesHoldTheSameTexts) {
    Resources::SetRoot(TWINSAY_SOURCE_ASSETS);
    IniReader english, polish;
    const auto englishText = Resources::LoadText("Languages/Strings_English");
    const auto polishText = Resources::LoadText("Languages/Strings_Polish");
    ASSERT_TRUE(englishText && polishText);
    ASSERT_TRUE(english.Open(*englishText));
    ASSERT_TRUE(polish.Open(*polishText));

    const std::vector<std::string>& sections = english.SectionNames();
    // Compared as sets, so the two files may list their sections in different orders.
    EXPECT_EQ(std::set<std::string>(sections.begin(), sections.end()),
              std::set<std::string>(polish.SectionNames().begin(), polish.SectionNames().end()));
    for (const IniReader* table : {&english, &polish})
        for (const std::string& section : table->SectionNames()) {
            SCOPED_TRACE(section);
            // Exactly one key is allowed, so a misspelt or extra key fails even when text is
            // present.
            EXPECT_EQ(table->KeysOf(section), std::vector<std::string>{"text"});
            EXPECT_FALSE(table->ReadValue(section, "text", "").empty());
        }

    // The closing '^' stands for a blank that trimming would remove if it were typed as one.
    EXPECT_EQ(english.ReadValue("QuickGame_QuestionNumber", "text", ""), "Question^");
    EXPECT_EQ(polish.ReadValue("QuickGame_QuestionNumber", "text", ""), "Pytanie^");
    EXPECT_EQ(english.ReadValue("QuickGame_AreAnswersTheSame", "text", ""), "Did you say the same thing?");
    EXPECT_EQ(polish.ReadValue("QuickGame_AreAnswersTheSame", "text", ""), "Powiedzieliście to samo?");
}

} // namespace

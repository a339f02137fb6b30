/*
 * Pins down how INI text becomes sections and keys, and what the reader answers before, between
 * and after loads. The layout and white-space tests go through one helper that opens a fresh
 * reader for each lookup, so nothing carries over between cases. The later tests keep one reader
 * across several calls, because replacement, closing and refusal show only in the state one call
 * leaves for the next.
 */
#include "localisation/IniReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw {
namespace {

// The default is a text that no case stores: getting it back means the key was not found, while an
// empty string means it was found with nothing after the '='.
std::string Read(std::string_view text, std::string_view section, std::string_view key = "text") {
    IniReader reader;
    EXPECT_TRUE(reader.Open(text));
    return reader.ReadValue(section, key, "<default>");
}

TEST(IniReaderTest, LayoutRules) {
    struct Case {
        const char* name;
        std::string text;
        std::string section;
        std::string key;
        std::string expected;
    };
    const std::string D = "<default>";
    // Once trimmed, a line is a header only if it starts with '[', ends with ']' and has something
    // between; other lines split at their first '='. So "[a=b]" names a section, "[x]y=1" gives
    // the key "[x]y", and "[]" leaves A current, so the text=1 below it still lands in A. Literals
    // are split after \xA0 because the hex escape would otherwise take the letter A as another
    // digit.
    const std::vector<Case> cases = {
        {"value trimmed", "[Greeting]\ntext = Hello world \n", "Greeting", "text", "Hello world"},
        {"markers are plain characters here", "[Greeting]\ntext=^Hello^", "Greeting", "text", "^Hello^"},
        {"first '=' splits", "[A]\ntext=a=b", "A", "text", "a=b"},
        {"empty value", "[A]\ntext=", "A", "text", ""},
        {"empty value after trimming", "[A]\ntext =  \t", "A", "text", ""},
        {"key trimmed", "[A]\n  text\t= x", "A", "text", "x"},
        {"inner blanks kept", "[A]\ntext=a  b", "A", "text", "a  b"},
        {"keys are case-sensitive", "[A]\nText=x", "A", "text", D},
        {"sections are case-sensitive", "[A]\ntext=x", "a", "text", D},
        {"first key wins", "[A]\ntext=1\ntext=2", "A", "text", "1"},
        {"repeated header does not reopen", "[A]\ntext=1\n[B]\nx=y\n[A]\ntext=2", "A", "text", "1"},
        {"repeated header ignores new keys", "[A]\n[B]\n[A]\ntext=2", "A", "text", D},
        {"repeated header's lines go nowhere", "[A]\n[B]\n[A]\ntext=2", "B", "text", D},
        {"a new header after a repeat takes lines again", "[A]\n[A]\ntext=1\n[C]\ntext=3", "C", "text", "3"},
        {"two repeats in a row stay ignored", "[A]\n[B]\n[A]\n[B]\ntext=2", "B", "text", D},
        {"lines before the first header", "text=0\n[A]\nx=1", "A", "text", D},
        {"'[]' is no header", "[A]\n[]\ntext=1", "A", "text", "1"},
        {"'=x' is ignored", "[A]\n=x\ntext=1", "A", "text", "1"},
        {"'=x' makes no empty key", "[A]\n=x", "A", "", D},
        {"line without '=' ignored", "[A]\nsome note\ntext=1", "A", "text", "1"},
        {"no comment marker", "[A]\n; see above = x", "A", "; see above", "x"},
        {"'#' is no comment either", "[A]\n# text = x", "A", "# text", "x"},
        {"header keeps inner blanks", "[ A ]\ntext=1", " A ", "text", "1"},
        {"trimmed name is another section", "[ A ]\ntext=1", "A", "text", D},
        {"header around blanks", "  [A]  \ntext=1", "A", "text", "1"},
        {"header with '=' is a header", "[a=b]\ntext=1", "a=b", "text", "1"},
        {"header with '=' gives no key", "[A]\n[a=b]", "A", "[a", D},
        {"'[x' is a key-value line", "[A]\n[x=1", "A", "[x", "1"},
        {"'[x]y' is a key-value line", "[A]\n[x]y=1", "A", "[x]y", "1"},
        {"one-character name", "[=]\ntext=1", "=", "text", "1"},
        {"blank name", "[ ]\ntext=1", " ", "text", "1"},
        {"CRLF", "[A]\r\ntext=1\r\n[B]\r\ntext=2\r\n", "B", "text", "2"},
        {"CR alone", "[A]\rtext=1\r[B]\rtext=2", "B", "text", "2"},
        {"mixed line ends", "[A]\r\n\r\rtext=1\n\r\n", "A", "text", "1"},
        {"CR does not stay in the value", "[A]\r\ntext=x\r\n", "A", "text", "x"},
        {"BOM at the start", "\xEF\xBB\xBF[A]\ntext=1", "A", "text", "1"},
        {"BOM only at the very start", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\ntext=1", "A", "text", D},
        {"BOM elsewhere is text", "[A]\ntext=\xEF\xBB\xBFx", "A", "text", "\xEF\xBB\xBFx"},
        {"no-break spaces around a value", "[A]\ntext=\xC2\xA0x y\xC2\xA0", "A", "text", "x y"},
        {"ideographic spaces around a key and value",
         "[A]\n\xE3\x80\x80text\xE3\x80\x80=\xE3\x80\x80x\xE3\x80\x80", "A", "text", "x"},
        {"Polish text kept", "[A]\ntext=Zażółć gęślą jaźń", "A", "text", "Zażółć gęślą jaźń"},
        {"no-break space inside a header is the name",
         "[\xC2\xA0"
         "A]\ntext=1",
         "\xC2\xA0"
         "A",
         "text", "1"},
        {"no-break spaces around a header", "\xC2\xA0[A]\xE2\x80\x83\ntext=1", "A", "text", "1"},
        {"empty text", "", "A", "text", D},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.text, c.section, c.key), c.expected);
    }
}

// Every character Unicode counts as white space is trimmed; look-alikes that are not (zero-width
// space, word joiner, byte-order mark, Mongolian vowel separator) stay.
TEST(IniReaderTest, TrimsExactlyTheUnicodeWhiteSpace) {
    // Line feed and carriage return are Unicode white space too, but they end a line and would cut
    // the entry built below into pieces.
    const std::vector<std::string> spaces = {
        "\t",           "\v",           "\f",           " ",
        "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80",
        "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
        "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
        "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9",
        "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
    };
    for (const std::string& s : spaces) {
        SCOPED_TRACE(testing::PrintToString(s));
        // With a tab as s, two tabs stand on either side of the value: trimming must take the
        // whole run, yet keep the single tab between x and y.
        EXPECT_EQ(Read("[A]\n" + s + "text" + s + "=" + s + s + "x" + s + "y" + s + s, "A"), "x" + s + "y");
    }
    const std::vector<std::string> notSpaces = {"\xE2\x80\x8B", "\xE2\x81\xA0", "\xEF\xBB\xBF",
                                                "\xE1\xA0\x8E"};
    for (const std::string& s : notSpaces) {
        SCOPED_TRACE(testing::PrintToString(s));
        EXPECT_EQ(Read("[A]\ntext=" + s + "x" + s, "A"), s + "x" + s);
        // The character stays part of the key, so the lookup has to include it. The header in
        // front also keeps the byte-order mark away from the start of the text, where it would be
        // dropped.
        EXPECT_EQ(Read("[A]\n" + s + "text=x", "A", s + "text"), "x");
    }
}

TEST(IniReaderTest, SectionsAndKeysInFirstSeenOrder) {
    IniReader reader;
    // k=0 has no section and is dropped, z=3 loses to z=1, and late=4 sits under a repeated [B]
    // and is ignored. [ A ] is still listed although [] and =v add no key to it.
    ASSERT_TRUE(reader.Open("k=0\n[B]\nz=1\na=2\nz=3\n[A]\ntext=x\n[B]\nlate=4\n[ A ]\n[]\n=v\n"));
    EXPECT_EQ(reader.SectionNames(), (std::vector<std::string>{"B", "A", " A "}));
    EXPECT_EQ(reader.KeysOf("B"), (std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(reader.KeysOf("A"), (std::vector<std::string>{"text"}));
    EXPECT_TRUE(reader.KeysOf(" A ").empty());
    // An unknown section gives the same empty list as a section without keys, so only SectionNames
    // tells the two apart.
    EXPECT_TRUE(reader.KeysOf("missing").empty());
    EXPECT_EQ(reader.ReadValue("B", "z", ""), "1");
    EXPECT_EQ(reader.ReadValue("B", "late", "none"), "none");
}

TEST(IniReaderTest, OpenCloseAndReopen) {
    IniReader reader;
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.ReadValue("A", "text", "d"), "d");

    ASSERT_TRUE(reader.Open("[A]\ntext=1"));
    EXPECT_TRUE(reader.IsOpen());
    ASSERT_TRUE(reader.Open("[B]\ntext=2")); // replaces, not merges
    EXPECT_EQ(reader.ReadValue("A", "text", "d"), "d");
    EXPECT_EQ(reader.ReadValue("B", "text", "d"), "2");

    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(reader.SectionNames().empty());
    EXPECT_EQ(reader.ReadValue("B", "text", "d"), "d");

    // Empty text is a successful load with no sections, so IsOpen does not promise that there is
    // anything to look up.
    ASSERT_TRUE(reader.Open(""));
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_TRUE(reader.SectionNames().empty());
}

TEST(IniReaderTest, TextAboveTheLimitIsRefused) {
    std::string text = "[A]\ntext=1\n";
    // Pads with blanks to exactly the limit, which is still accepted. The padding is a last line
    // without '=', so it adds no key.
    text.resize(IniReader::MAX_TEXT_BYTES, ' ');
    IniReader reader;
    ASSERT_TRUE(reader.Open(text));
    EXPECT_EQ(reader.ReadValue("A", "text", "d"), "1");

    text += ' ';
    // One byte over the limit. A refused Open also drops the table loaded before it and leaves the
    // reader closed, rather than keeping the old text.
    EXPECT_FALSE(reader.Open(text));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_TRUE(reader.SectionNames().empty());
    EXPECT_EQ(reader.ReadValue("A", "text", "d"), "d");
}

} // namespace
} // namespace tw

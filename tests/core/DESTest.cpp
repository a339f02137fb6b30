#include "core/DES.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tw {
namespace {

const std::string FRESH_RECORD =
    R"({"vibration":true,"sound":true,"RODOAccepted":false,"bumpButtonInMainMenu":true,)"
    R"("completedGamesNumber":0,"howToPlayWatched":false})";
constexpr std::string_view KEY = "tw1ns4y!";

// The expected texts were produced once with OpenSSL 3.0 on a Debian 12 machine:
//   printf '%s' "$MESSAGE" | openssl enc -des-cbc -K "$HEXKEY" -iv "$HEXKEY"
//       -provider legacy -provider default -base64 -A      (one command line)
// where HEXKEY is the key's 8 bytes in hex ("tw1ns4y!" is 7477316e73347921). An independent
// implementation agreeing with ours pins down the mode, the padding and the key-as-IV rule.
const std::string FRESH_RECORD_FILE_TEXT =
    "A59iGy4We0Q+k3Bn2lTir7GO5R9arU+ukjeAO5meS7G0tURdJvmqmRROs6J1bu3tVDzYlywRLXi8IXr8QZZtV1jn7HTR"
    "rQg4uZ2FZJK37mlPSRRTllMTJekUCN96ULgqvtsZXs6Mh2WoHrVeVDa9tbtjaqjNzqVgCSHbCqPzSmR7X5nqNjFY6Q==";

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(DESTest, FreshRecordGivesTheKnownFileText) {
    const std::string text = DES::EncryptToBase64(FRESH_RECORD, KEY);
    EXPECT_EQ(FRESH_RECORD.size(), 130u);
    EXPECT_EQ(text.size(), 184u);
    EXPECT_EQ(text, FRESH_RECORD_FILE_TEXT);
    EXPECT_EQ(DES::DecryptFromBase64(FRESH_RECORD_FILE_TEXT, KEY), FRESH_RECORD);
}

TEST(DESTest, MatchesOpenSslOnMoreMessagesAndKeys) {
    struct Case {
        const char* name;
        std::string message;
        std::string key;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"empty message is one block of padding", "", "tw1ns4y!", "sprst9veO7w="},
        // 0101010101010101 is one of the DES weak keys; data must still round-trip under it.
        {"Polish text under a weak key", "Zażółć gęślą jaźń", std::string(8, '\x01'),
         "wwj5TiQSwWcak658zL0g65WQAWHm6PyZTnwhDQAbWAA="},
        {"every field changed, other key",
         R"({"vibration":false,"sound":false,"RODOAccepted":true,"bumpButtonInMainMenu":false,)"
         R"("completedGamesNumber":-2147483648,"howToPlayWatched":true})",
         "12345678",
         "/y9bLHPpwkMz5bc/6t3ktZ13fglLaUgWgSJif6Yt5XddyCQ8FHksfs+Z6nwUEaiFeXr8LhP+BRhQKCgVv//dJCIEoe4l"
         "80vlfqlJcQZzn5Nxt+rjVOQOqrYMK91oufJE/NQAJYbxqoSY/GU5SsACLKPHKuzL+bib6IPgazCNYkPli815TwKGC7or"
         "QCnMZ0Ef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DES::EncryptToBase64(c.message, c.key), c.expected);
        EXPECT_EQ(DES::DecryptFromBase64(c.expected, c.key), c.message);
    }
}

TEST(DESTest, PaddingAlwaysAddsOneToEightBytesAndRoundTrips) {
    const std::vector<std::uint8_t> password = Bytes(KEY);
    for (std::size_t n = 0; n <= 33; ++n) {
        SCOPED_TRACE(n);
        std::vector<std::uint8_t> message(n);
        for (std::size_t i = 0; i < n; ++i)
            message[i] = static_cast<std::uint8_t>(i * 37 + 1);
        const std::vector<std::uint8_t> encrypted = DES::Encrypt(message, password);
        EXPECT_EQ(encrypted.size(), (n / 8 + 1) * 8);
        EXPECT_EQ(DES::Decrypt(encrypted, password), message);
    }
}

TEST(DESTest, WhiteSpaceInTheBase64TextIsIgnored) {
    std::string spaced;
    for (std::size_t i = 0; i < FRESH_RECORD_FILE_TEXT.size(); ++i) {
        spaced += FRESH_RECORD_FILE_TEXT[i];
        if (i % 7 == 3) spaced += " \t";
        if (i % 64 == 63) spaced += "\r\n";
    }
    for (const std::string& text : {FRESH_RECORD_FILE_TEXT + "\n", FRESH_RECORD_FILE_TEXT + "\r\n",
                                    "  " + FRESH_RECORD_FILE_TEXT + " ", spaced}) {
        EXPECT_EQ(DES::DecryptFromBase64(text, KEY), FRESH_RECORD) << text;
    }
}

// The first block of Encrypt(p) decrypts to p's first 8 bytes with no padding removed, which
// lets us hand Decrypt a ciphertext whose plaintext ends in whatever padding we like.
std::vector<std::uint8_t> CiphertextOfRawBlock(std::string_view block) {
    std::vector<std::uint8_t> encrypted = DES::Encrypt(Bytes(block), Bytes(KEY));
    encrypted.resize(8);
    return encrypted;
}

TEST(DESTest, PaddingIsCheckedStrictly) {
    struct Case {
        std::string block;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {std::string("abcdefg\x01", 8), "abcdefg"},
        {std::string("abcdef\x02\x02", 8), "abcdef"},
        {std::string(8, '\x08'), ""},
        {std::string("abcdefg\x00", 8), std::nullopt}, // zero is not a padding length
        {std::string("abcdefg\x09", 8), std::nullopt}, // longer than a block
        {std::string("abcdefg\xff", 8), std::nullopt},
        {std::string("abcdef\x01\x02", 8), std::nullopt}, // padding bytes disagree
        {std::string("abcde\x02\x03\x03", 8), std::nullopt},
        {std::string("\x07\x08\x08\x08\x08\x08\x08\x08", 8), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.block));
        const auto decrypted = DES::Decrypt(CiphertextOfRawBlock(c.block), Bytes(KEY));
        ASSERT_EQ(decrypted.has_value(), c.expected.has_value());
        if (decrypted) {
            EXPECT_EQ(std::string(decrypted->begin(), decrypted->end()), *c.expected);
        }
    }
}

TEST(DESTest, BadInputsAreRefused) {
    const std::string noPadding = FRESH_RECORD_FILE_TEXT.substr(0, FRESH_RECORD_FILE_TEXT.size() - 2);
    struct Case {
        const char* name;
        std::string base64;
        std::string key;
    };
    const std::vector<Case> cases = {
        {"empty text", "", "tw1ns4y!"},
        {"only white space", " \n\t ", "tw1ns4y!"},
        {"characters outside the alphabet", "!!!!", "tw1ns4y!"},
        {"URL-safe alphabet", "ab-_", "tw1ns4y!"},
        {"non-ASCII byte", "QUJD\xc3\xa9QQ==", "tw1ns4y!"},
        {"missing '=' padding", noPadding, "tw1ns4y!"},
        {"one '=' too many", FRESH_RECORD_FILE_TEXT + "=", "tw1ns4y!"},
        {"data after the padding", FRESH_RECORD_FILE_TEXT + "QUJD", "tw1ns4y!"},
        {"non-zero bits after the last byte", "QR==", "tw1ns4y!"},
        {"7 bytes", "QUJDREVGRw==", "tw1ns4y!"},
        {"9 bytes", "QUJDREVGR0hJ", "tw1ns4y!"},
        {"cut to 129 bytes", FRESH_RECORD_FILE_TEXT.substr(0, 172), "tw1ns4y!"},
        {"key too short", FRESH_RECORD_FILE_TEXT, "tw1ns4y"},
        {"key too long", FRESH_RECORD_FILE_TEXT, "tw1ns4y!!"},
        {"key not ASCII", FRESH_RECORD_FILE_TEXT, "tw1ns4\xc3\xbf"},
        {"other key", FRESH_RECORD_FILE_TEXT, "12345678"},
        {"key differing in one key bit", FRESH_RECORD_FILE_TEXT, "vw1ns4y!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DES::DecryptFromBase64(c.base64, c.key), std::nullopt);
    }
}

TEST(DESTest, KeyOfWrongSizeGivesEmptyOrAbsentResults) {
    for (std::string_view key : {"", "1234567", "123456789"}) {
        EXPECT_TRUE(DES::Encrypt(Bytes("abc"), Bytes(key)).empty()) << key;
        EXPECT_EQ(DES::Decrypt(std::vector<std::uint8_t>(8), Bytes(key)), std::nullopt) << key;
        EXPECT_EQ(DES::EncryptToBase64("abc", key), "") << key;
    }
    EXPECT_EQ(DES::EncryptToBase64("abc", "tw1ns4\xc3\xbf"), "");
    static_assert(DES::IsValidKey("tw1ns4y!") && !DES::IsValidKey("tw1ns4y") &&
                  !DES::IsValidKey("tw1ns\xc3\xbfy"));
}

// DES ignores the lowest bit of every key byte, so "tw1ns4y " (0x20) is the same DES key as
// "tw1ns4y!" (0x21). The IV is all 8 bytes, though, so that one bit flips in the first block:
// a near-miss key yields text that differs from the record and must be caught by the reader
// of the text, not here.
TEST(DESTest, KeyDifferingOnlyInAParityBitGivesAlteredText) {
    std::string altered = FRESH_RECORD;
    altered[7] = static_cast<char>(altered[7] ^ 1);
    EXPECT_EQ(DES::DecryptFromBase64(FRESH_RECORD_FILE_TEXT, "tw1ns4y "), altered);
}

TEST(DESTest, DecryptedTextMustBeUtf8) {
    struct Case {
        std::string text;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"Zażółć gęślą jaźń", true},
        {std::string("a\0b", 3), true},
        {"\xef\xbf\xbf", true},     // U+FFFF
        {"\xf4\x8f\xbf\xbf", true}, // U+10FFFF
        {"\xe3\x80\x80", true},     // U+3000
        {"\x80", false},            // lone continuation byte
        {"\xc3", false},            // cut short
        {"\xe2\x82", false},
        {"\xc3\x28", false}, // lead byte without continuation
        {"\xc0\xaf", false}, // overlong '/'
        {"\xc1\xbf", false},
        {"\xe0\x80\xaf", false},
        {"\xf0\x80\x80\xaf", false},
        {"\xed\xa0\x80", false},     // surrogate U+D800
        {"\xed\xbf\xbf", false},     // surrogate U+DFFF
        {"\xf4\x90\x80\x80", false}, // above U+10FFFF
        {"\xf5\x80\x80\x80", false},
        {"\xff", false},
        {"ok\xfe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const std::string base64 = DES::EncryptToBase64(c.text, KEY);
        const std::optional<std::string> expected = c.valid ? std::optional(c.text) : std::nullopt;
        EXPECT_EQ(DES::DecryptFromBase64(base64, KEY), expected);
    }
}

// Every single-bit corruption and every truncation of the ciphertext is survived and never
// yields the original record.
TEST(DESTest, CorruptedCiphertextNeverCrashesNorYieldsTheRecord) {
    const std::vector<std::uint8_t> password = Bytes(KEY);
    const std::vector<std::uint8_t> encrypted = DES::Encrypt(Bytes(FRESH_RECORD), password);
    const std::vector<std::uint8_t> original = Bytes(FRESH_RECORD);
    for (std::size_t i = 0; i < encrypted.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<std::uint8_t> corrupted = encrypted;
            corrupted[i] = static_cast<std::uint8_t>(corrupted[i] ^ (1u << bit));
            EXPECT_NE(DES::Decrypt(corrupted, password), original) << i << ":" << bit;
        }
    }
    for (std::size_t n = 0; n < encrypted.size(); ++n) {
        const std::span<const std::uint8_t> cut(encrypted.data(), n);
        EXPECT_NE(DES::Decrypt(cut, password), original) << n;
    }
}

} // namespace
} // namespace tw

// The shipped fonts: every character the game's texts use has a glyph, and measurements
// scale with the size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "backends/sdl/SdlFontLibrary.h"
#include "backends/sdl/SdlFontMetrics.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// Code points of a UTF-8 text; a malformed sequence fails the test.
std::set<char32_t> CodePoints(const std::string& s, const std::string& where) {
    std::set<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) {
            ADD_FAILURE() << where << ": not UTF-8 at byte " << i;
            return out;
        }
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.insert(cp);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

class Fonts : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(library.LoadFolder(std::string(TWINSAY_SOURCE_ASSETS) + "/fonts", error)) << error;
    }
    SdlFontLibrary library;
    SdlFontMetrics metrics{library};
};

TEST_F(Fonts, EveryCharacterOfTheGamesTextsHasAGlyph) {
    const fs::path assets = TWINSAY_SOURCE_ASSETS;
    int files = 0;
    for (const char* folder : {"Languages", "questions"}) {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(assets / folder, ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            ++files;
            for (char32_t cp : CodePoints(text.str(), entry.path().string())) {
                if (cp < 0x20) continue; // line breaks and tabs are not drawn
                for (const char* face : {"Regular", "Bold"})
                    EXPECT_TRUE(metrics.HasGlyph(face, cp))
                        << face << " has no glyph for U+" << std::hex << static_cast<std::uint32_t>(cp)
                        << " used in " << entry.path();
            }
        }
    }
    EXPECT_GE(files, 4); // at least the four question banks
}

TEST_F(Fonts, HaveThePolishAlphabet) {
    const std::string alphabet = "AĄBCĆDEĘFGHIJKLŁMNŃOÓPRSŚTUWYZŹŻaąbcćdeęfghijklłmnńoóprsśtuwyzźż";
    for (char32_t cp : CodePoints(alphabet, "alphabet"))
        for (const char* face : {"", "Regular", "Bold"})
            EXPECT_TRUE(metrics.HasGlyph(face, cp))
                << face << " " << std::hex << static_cast<std::uint32_t>(cp);
}

TEST_F(Fonts, MeasurementsScaleWithTheSize) {
    const float w40 = metrics.MeasureWidth("Bold", 40.f, "Jinx! Zażółć");
    const float w80 = metrics.MeasureWidth("Bold", 80.f, "Jinx! Zażółć");
    EXPECT_GT(w40, 100.f);
    EXPECT_FLOAT_EQ(w80, 2.f * w40);
    EXPECT_FLOAT_EQ(metrics.LineHeight("", 80.f), 2.f * metrics.LineHeight("", 40.f));
    EXPECT_GT(metrics.MeasureWidth("Bold", 40.f, "Jinx"), metrics.MeasureWidth("Regular", 40.f, "Jinx"));
    EXPECT_EQ(metrics.MeasureWidth("", 40.f, ""), 0.f);
}

TEST_F(Fonts, NamesResolveWithoutRegardToCase) {
    EXPECT_EQ(library.Resolve(""), library.Resolve("Quicksand-Regular"));
    EXPECT_EQ(library.Resolve("bold"), library.Resolve("Quicksand-Bold"));
    EXPECT_EQ(library.Resolve("QUICKSAND-BOLD.ttf"), library.Resolve("Bold"));
    EXPECT_NE(library.Resolve("Bold"), library.Resolve("Regular"));
    EXPECT_EQ(library.Resolve("NoSuchFont"), library.Resolve("")); // falls back to the default
}

TEST(FontLibrary, RefusesAFolderWithoutTheDefaultFace) {
    const fs::path dir = fs::path(TWINSAY_TEST_TMP) / "fonts-empty";
    fs::create_directories(dir);
    SdlFontLibrary library;
    std::string error;
    EXPECT_FALSE(library.LoadFolder(dir.string(), error));
    EXPECT_NE(error.find(dir.string()), std::string::npos);
}

} // namespace
} // namespace tw

// Raw DEFLATE and URL-safe Base64, the carriers of a shared deck's link: streams made by zlib
// (as a browser's CompressionStream makes them) decompress; what we compress decompresses to
// itself; broken and oversized streams are refused without reading past their limits.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "engine/system/Deflate.h"
#include "engine/system/Files.h"

namespace tw {
namespace {

std::string Fixture(const char* name) {
    const auto path =
        std::filesystem::path(TWINSAY_SOURCE_ASSETS).parent_path() / "tests/engine/system/fixtures" / name;
    const auto bytes = files::ReadWhole(path);
    EXPECT_TRUE(bytes.has_value()) << path;
    return bytes.value_or("");
}

// zlib's stored, fixed and dynamic blocks (made with Python's zlib at wbits -15) all read.
TEST(Deflate, ReadsZlibsStoredFixedAndDynamicBlocks) {
    const std::string text = Fixture("deflate-input.txt");
    ASSERT_FALSE(text.empty());
    for (const char* name : {"deflate-stored.bin", "deflate-fixed.bin", "deflate-dynamic.bin"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(deflate::Decompress(Fixture(name), 1 << 20), text);
        // One byte short, or the limit one byte under the text: refused.
        const std::string stream = Fixture(name);
        EXPECT_EQ(deflate::Decompress(stream.substr(0, stream.size() - 1), 1 << 20), std::nullopt);
        EXPECT_EQ(deflate::Decompress(stream, text.size() - 1), std::nullopt);
        EXPECT_EQ(deflate::Decompress(stream + "x", 1 << 20), std::nullopt) << "bytes after the last block";
    }
}

// What we compress comes back the same, text or noise, and text gets smaller.
TEST(Deflate, CompressedDataComesBackTheSame) {
    std::mt19937 rng(7);
    const std::string text = Fixture("deflate-input.txt");
    EXPECT_LT(deflate::Compress(text).size(), text.size() * 3 / 4);
    std::string noise(5000, '\0');
    for (char& c : noise)
        c = static_cast<char>(rng());
    std::string runs(70000, 'a'); // matches longer than the window is wide apart
    for (const std::string& data : {std::string(), std::string("a"), text, noise, runs, text + noise + text})
        EXPECT_EQ(deflate::Decompress(deflate::Compress(data), 1 << 20), data) << data.size() << " bytes";
}

// A stream that inflates to far more than its size stops at the limit.
TEST(Deflate, ABombStopsAtTheLimit) {
    const std::string bomb = deflate::Compress(std::string(10'000'000, 'x'));
    EXPECT_LT(bomb.size(), 100'000u);
    EXPECT_EQ(deflate::Decompress(bomb, 1 << 20), std::nullopt);
    // Random bytes are refused or decode to something within the limit, never crash.
    std::mt19937 rng(3);
    for (int i = 0; i < 2000; ++i) {
        std::string junk(static_cast<std::size_t>(rng() % 64), '\0');
        for (char& c : junk)
            c = static_cast<char>(rng());
        const auto out = deflate::Decompress(junk, 4096);
        if (out) {
            EXPECT_LE(out->size(), 4096u);
        }
    }
}

TEST(Base64Url, RoundTripsWithoutPaddingAndRefusesOtherCharacters) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {{"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"\xfb\xff", "-_8"}};
    for (const Case& c : cases) {
        EXPECT_EQ(deflate::ToBase64Url(c.bytes), c.text);
        EXPECT_EQ(deflate::FromBase64Url(c.text), c.bytes);
    }
    EXPECT_EQ(deflate::FromBase64Url("Zg=="), "f");
    for (const char* bad : {"Zg+", "Z/", "a b", "Z", "<script>"})
        EXPECT_EQ(deflate::FromBase64Url(bad), std::nullopt) << bad;
}

} // namespace
} // namespace tw

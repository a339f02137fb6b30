// Files people edit, or that a damaged disk hands back, can be huge or absurdly nested: each
// reader refuses them by its size or depth limit before building anything large, and does so
// quickly.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "StoreHarness.h"
#include "app/Script.h"
#include "engine/templates/Template.h"
#include "localisation/IniReader.h"

using namespace tw;

namespace {

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

struct Case {
    const char* what;
    std::function<bool()> refused; // true when the input was refused
};

TEST(SizeLimits, HugeAndDeepInputsAreRefusedQuickly) {
    const std::string millionBrackets(1'000'000, '[');
    const std::string millionObjects = Repeat("{\"a\":", 200'000);
    const std::string deepButSmall(PlayerData::MAX_JSON_BYTES - 1, '[');
    const Case cases[] = {
        {"a template of a million brackets",
         [&] { return Template::Parse("Deep", millionBrackets) == nullptr; }},
        {"a template of nested objects", [&] { return Template::Parse("Deep", millionObjects) == nullptr; }},
        {"a template over its size limit",
         [&] {
             return Template::Parse("Big", "{\"name\":\"" + std::string(Template::MAX_BYTES, 'x') + "\"}") ==
                    nullptr;
         }},
        {"a template nested too deep in objects",
         [&] {
             std::string t = "{\"name\":\"R\"";
             for (int i = 0; i <= Template::MAX_DEPTH; ++i)
                 t += ",\"children\":[{\"name\":\"c\"";
             for (int i = 0; i <= Template::MAX_DEPTH; ++i)
                 t += "}]";
             return Template::Parse("Deep", t + "}") == nullptr;
         }},
        {"player data JSON of a million brackets", [&] { return !PlayerData::FromJson(millionBrackets); }},
        {"player data JSON nested deep within the size limit",
         [&] { return !PlayerData::FromJson(deepButSmall); }},
        {"player data JSON of a long unknown member",
         [&] {
             return !PlayerData::FromJson("{\"x\":\"" + std::string(PlayerData::MAX_JSON_BYTES, 'x') + "\"}");
         }},
        {"a language file over its size limit",
         [&] {
             return !IniReader().Open(Repeat("[Section]\ntext=value\n", IniReader::MAX_TEXT_BYTES / 20 + 1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(c.refused());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Generous, for sanitizer builds on a busy machine; a reader that parses first and
        // checks later, or that is quadratic, takes far longer.
        EXPECT_LT(seconds, 1.0);
    }
}

// A huge player data file (a disk that handed back garbage) costs the start-up little and is
// moved aside like any other unreadable file.
class HugePlayerData : public test::StoreHarness {};

TEST_F(HugePlayerData, IsMovedAsideQuickly) {
    test::WriteBytes(File(), std::string(16u << 20, 'A'));
    const auto start = std::chrono::steady_clock::now();
    UserPreferences* store = Start();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->playerData, PlayerData{});
    EXPECT_TRUE(std::filesystem::exists(folder / "userPreferences.dat.unreadable-1"));
    EXPECT_LT(seconds, 2.0);
    std::printf("a 16 MiB player data file took %.0f ms to refuse\n", seconds * 1000);
}

} // namespace

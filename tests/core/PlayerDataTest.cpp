#include "core/PlayerData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

namespace tw {
namespace {

const std::string FRESH_JSON =
    R"({"vibration":true,"sound":true,"RODOAccepted":false,"bumpButtonInMainMenu":true,)"
    R"("completedGamesNumber":0,"howToPlayWatched":false})";

TEST(PlayerDataTest, FreshRecordGivesTheExactFileJson) {
    EXPECT_EQ(PlayerData{}.ToJson(), FRESH_JSON);
    EXPECT_EQ(FRESH_JSON.size(), 130u);
}

TEST(PlayerDataTest, ToJsonWritesEveryMemberInOrder) {
    PlayerData data;
    data.vibration = false;
    data.sound = false;
    data.RODOAccepted = true;
    data.bumpButtonInMainMenu = false;
    data.completedGamesNumber = -2147483647 - 1;
    data.howToPlayWatched = true;
    EXPECT_EQ(data.ToJson(),
              R"({"vibration":false,"sound":false,"RODOAccepted":true,"bumpButtonInMainMenu":false,)"
              R"("completedGamesNumber":-2147483648,"howToPlayWatched":true})");
}

TEST(PlayerDataTest, RecordsRoundTrip) {
    using Limits = std::numeric_limits<std::int32_t>;
    std::vector<PlayerData> records;
    for (std::int32_t games : {0, 1, 3, -1, 1000000, Limits::max(), Limits::min()}) {
        for (int flags = 0; flags < 32; flags += 7) {
            PlayerData d;
            d.vibration = flags & 1;
            d.sound = flags & 2;
            d.RODOAccepted = flags & 4;
            d.bumpButtonInMainMenu = flags & 8;
            d.howToPlayWatched = flags & 16;
            d.completedGamesNumber = games;
            records.push_back(d);
        }
    }
    for (const PlayerData& d : records) {
        SCOPED_TRACE(d.ToJson());
        EXPECT_EQ(PlayerData::FromJson(d.ToJson()), d);
    }
}

TEST(PlayerDataTest, MissingMembersKeepFreshValuesAndUnknownOnesAreIgnored) {
    PlayerData consented;
    consented.RODOAccepted = true;
    PlayerData played;
    played.completedGamesNumber = 3;
    played.vibration = false;
    struct Case {
        const char* json;
        PlayerData expected;
    };
    const std::vector<Case> cases = {
        {"{}", PlayerData{}},
        {" \n{ } \t\r\n", PlayerData{}},
        {R"({"RODOAccepted":true})", consented},
        {R"({"completedGamesNumber":3,"vibration":false})", played},
        {R"({"extra":1,"RODOAccepted":true,"more":{"a":[1,2,{"RODOAccepted":false}]},"s":"x","n":null,"f":1.5})",
         consented},
        // Names are exact: other spellings are unknown members, hence ignored.
        {R"({"rodoAccepted":true,"RODOAccepted ":true,"Vibration":false})", PlayerData{}},
        {R"({"RODO\u0041ccepted":true})", consented}, // an escape spells the same name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(PlayerData::FromJson(c.json), c.expected);
    }
}

TEST(PlayerDataTest, UnreadableInputsGiveNothing) {
    const std::vector<std::string> cases = {
        "",
        "   ",
        "null",
        "true",
        "0",
        R"("text")",
        "[]",
        R"([{"sound":true}])",
        "{",
        R"({"sound":true)",
        R"({"sound":true,})",
        R"({"sound":tru})",
        R"({'sound':true})",
        R"({sound:true})",
        R"({"sound":true}})",
        R"({"sound":true} x)",
        R"({"sound":true}{})",
        R"({"sound":true} // note)",
        R"({/* note */"sound":true})",
        // Known members of the wrong type.
        R"({"sound":1})",
        R"({"sound":"true"})",
        R"({"sound":null})",
        R"({"sound":[true]})",
        R"({"sound":{}})",
        R"({"completedGamesNumber":true})",
        R"({"completedGamesNumber":"3"})",
        R"({"completedGamesNumber":3.0})",
        R"({"completedGamesNumber":3.5})",
        R"({"completedGamesNumber":1e2})",
        R"({"completedGamesNumber":null})",
        R"({"completedGamesNumber":[3]})",
        // Outside 32 bits.
        R"({"completedGamesNumber":2147483648})",
        R"({"completedGamesNumber":-2147483649})",
        R"({"completedGamesNumber":18446744073709551616})",
        R"({"completedGamesNumber":-99999999999999999999999})",
        // Not JSON numbers.
        R"({"completedGamesNumber":+3})",
        R"({"completedGamesNumber":03})",
        R"({"completedGamesNumber":0x10})",
        // Ambiguous: which of the two is meant?
        R"({"sound":true,"sound":false})",
        R"({"x":1,"x":2})",
        // Invalid UTF-8 inside a string.
        "{\"x\":\"\xc3\x28\"}",
        std::string(R"({"sound":true)") + '\0' + "}",
    };
    for (const std::string& json : cases) {
        SCOPED_TRACE(testing::PrintToString(json));
        EXPECT_EQ(PlayerData::FromJson(json), std::nullopt);
    }
}

TEST(PlayerDataTest, IntegerLimitsAreInclusive) {
    EXPECT_EQ(PlayerData::FromJson(R"({"completedGamesNumber":2147483647})")->completedGamesNumber,
              2147483647);
    EXPECT_EQ(PlayerData::FromJson(R"({"completedGamesNumber":-2147483648})")->completedGamesNumber,
              -2147483647 - 1);
    EXPECT_EQ(PlayerData::FromJson(R"({"completedGamesNumber":-0})")->completedGamesNumber, 0);
}

std::string Nested(int levels) {
    // The record's braces are one level; the unknown member holds levels - 1 more.
    return R"({"x":)" + std::string(static_cast<std::size_t>(levels - 1), '[') +
           std::string(static_cast<std::size_t>(levels - 1), ']') + "}";
}

TEST(PlayerDataTest, DepthAndSizeLimits) {
    EXPECT_EQ(PlayerData::FromJson(Nested(PlayerData::MAX_DEPTH)), PlayerData{});
    EXPECT_EQ(PlayerData::FromJson(Nested(PlayerData::MAX_DEPTH + 1)), std::nullopt);

    // Padding with white space after the object: exactly at the limit is read, one more refused.
    std::string atLimit = FRESH_JSON;
    atLimit.resize(PlayerData::MAX_JSON_BYTES, ' ');
    EXPECT_EQ(PlayerData::FromJson(atLimit), PlayerData{});
    EXPECT_EQ(PlayerData::FromJson(atLimit + " "), std::nullopt);
}

TEST(PlayerDataTest, HostileNestingIsRefused) {
    const std::string openOnly(1'000'000, '[');
    const std::string deepWithinSize = "{\"x\":" + std::string(60'000, '[');
    EXPECT_EQ(PlayerData::FromJson(openOnly), std::nullopt);
    EXPECT_EQ(PlayerData::FromJson(deepWithinSize), std::nullopt);
    EXPECT_EQ(PlayerData::FromJson(std::string(60'000, '{')), std::nullopt);
}

} // namespace
} // namespace tw

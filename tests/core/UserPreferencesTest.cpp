#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "core/DES.h"
#include "core/UserPreferences.h"
#include "support/ServiceFixture.h"

using namespace tw;

namespace {

// The file of a fresh record under the key "tw1ns4y!", made independently with
//   openssl enc -des-cbc -K 7477316e73347921 -iv 7477316e73347921 -provider legacy -provider default | base64
//   -w0
constexpr std::string_view FRESH_FILE =
    "A59iGy4We0Q+k3Bn2lTir7GO5R9arU+"
    "ukjeAO5meS7G0tURdJvmqmRROs6J1bu3tVDzYlywRLXi8IXr8QZZtV1jn7HTRrQg4uZ2FZJK37mlPS"
    "RRTllMTJekUCN96ULgqvtsZXs6Mh2WoHrVeVDa9tbtjaqjNzqVgCSHbCqPzSmR7X5nqNjFY6Q==";
// The same for {..."completedGamesNumber":3,"howToPlayWatched":true}.
constexpr std::string_view THREE_GAMES_FILE =
    "A59iGy4We0Q+k3Bn2lTir7GO5R9arU+"
    "ukjeAO5meS7G0tURdJvmqmRROs6J1bu3tVDzYlywRLXi8IXr8QZZtV1jn7HTRrQg4uZ2FZJK37mlPS"
    "RRTllMTJekUCN96ULgq8bB1QyKDtMAZZedYUHsgLNtWiG62raM/NeSfv0AbTh/rkpt10Cabkw==";

std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const std::filesystem::path& p, std::string_view content) {
    std::ofstream(p, std::ios::binary) << content;
}

std::string Encrypted(std::string_view json) {
    return DES::EncryptToBase64(json, UserPreferences::DESKey);
}

// Writes fail as on a full disk.
ssize_t FullDiskWrite(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

class UserPreferencesTest : public test::ServiceFixture {
protected:
    std::filesystem::path File() const { return folder / "userPreferences.dat"; }
};

TEST_F(UserPreferencesTest, FirstStartWritesTheExactFileOfAFreshRecord) {
    UserPreferences* store = UserPreferences::instance();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->playerData, PlayerData{});
    ASSERT_EQ(FRESH_FILE.size(), 184u);
    EXPECT_EQ(Read(File()), FRESH_FILE);

    const auto& lines = log.Lines();
    std::vector<std::string> store_lines;
    for (const auto& [level, line] : lines)
        if (line.rfind("[Singleton]", 0) != 0) store_lines.push_back(line);
    EXPECT_EQ(store_lines, (std::vector<std::string>{"[Save System] Local User Preferences doesn't exists",
                                                     "Saving User Preferences"}));
    EXPECT_FALSE(log.Contains(UserPreferences::DESKey)) << "the key is never logged";
}

TEST_F(UserPreferencesTest, StoredRecordsAreReadBack) {
    struct Case {
        const char* json;
        PlayerData expected;
    };
    PlayerData threeGames;
    threeGames.completedGamesNumber = 3;
    threeGames.howToPlayWatched = true; // set at loading: three rounds were played
    PlayerData keptAsStored;
    keptAsStored.vibration = false;
    keptAsStored.RODOAccepted = true;
    keptAsStored.bumpButtonInMainMenu = false;
    PlayerData watchedAlready;
    watchedAlready.howToPlayWatched = true;
    PlayerData partial;
    partial.completedGamesNumber = 2;
    partial.howToPlayWatched = true;
    const Case cases[] = {
        {R"({"vibration":true,"sound":true,"RODOAccepted":false,"bumpButtonInMainMenu":true,"completedGamesNumber":3,"howToPlayWatched":false})",
         threeGames},
        {R"({"vibration":false,"sound":true,"RODOAccepted":true,"bumpButtonInMainMenu":false,"completedGamesNumber":0,"howToPlayWatched":false})",
         keptAsStored},
        {R"({"vibration":true,"sound":true,"RODOAccepted":false,"bumpButtonInMainMenu":true,"completedGamesNumber":0,"howToPlayWatched":true})",
         watchedAlready},
        // Missing members keep the fresh values; unknown ones are ignored.
        {R"({"completedGamesNumber":2,"favouriteColour":"green"})", partial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        TearDown();
        SetUp();
        Write(File(), Encrypted(c.json));
        UserPreferences* store = UserPreferences::instance();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->playerData, c.expected);
        EXPECT_EQ(Read(File()), Encrypted(c.expected.ToJson())) << "the start-up save rewrites the file";
        EXPECT_FALSE(log.Contains("doesn't exists"));
    }
}

TEST_F(UserPreferencesTest, ThreeCompletedGamesMatchAnIndependentEncryption) {
    Write(File(),
          Encrypted(R"({"vibration":true,"sound":true,"RODOAccepted":false,"bumpButtonInMainMenu":true,)"
                    R"("completedGamesNumber":3,"howToPlayWatched":false})"));
    ASSERT_NE(UserPreferences::instance(), nullptr);
    EXPECT_EQ(Read(File()), THREE_GAMES_FILE);
}

TEST_F(UserPreferencesTest, SavingTheSameRecordGivesTheSameBytes) {
    UserPreferences* store = UserPreferences::instance();
    store->playerData.completedGamesNumber = -7;
    ASSERT_TRUE(store->Save());
    const std::string first = Read(File());
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(Read(File()), first);
    EXPECT_TRUE(files::StaleTemporaries(File()).empty());
}

TEST_F(UserPreferencesTest, UnreadableFileIsMovedAsideAndReplacedByAFreshRecord) {
    const std::string notJsonOfTheRecord = Encrypted(R"({"completedGamesNumber":"three"})");
    const std::string notJson = Encrypted("hello");
    // A valid record padded far past any record's size is refused before it is decrypted.
    const std::string oversized = Encrypted(PlayerData{}.ToJson()) + std::string(200'000, ' ');
    const std::string cases[] = {"not base64 at all!", "QUJD", notJson, notJsonOfTheRecord, "", oversized};
    for (const std::string& content : cases) {
        SCOPED_TRACE(content.substr(0, 60));
        TearDown();
        SetUp();
        Write(File(), content);
        Write(folder / "userPreferences.dat.unreadable-1", "an older one"); // never overwritten
        UserPreferences* store = UserPreferences::instance();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->playerData, PlayerData{});
        EXPECT_EQ(Read(folder / "userPreferences.dat.unreadable-1"), "an older one");
        EXPECT_EQ(Read(folder / "userPreferences.dat.unreadable-2"), content);
        EXPECT_EQ(Read(File()), FRESH_FILE);
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1) << log.Dump();
        EXPECT_TRUE(log.Contains("userPreferences.dat.unreadable-2")) << log.Dump();
    }
}

TEST_F(UserPreferencesTest, FailedSavesAreLoggedAndKeepTheRecordAndTheOldFile) {
    UserPreferences* store = UserPreferences::instance();
    ASSERT_NE(store, nullptr);
    const std::string before = Read(File());

    ActiveFileOps().write = &FullDiskWrite;
    log.Clear();
    store->playerData.completedGamesNumber = 5;
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(store->playerData.completedGamesNumber, 5);
    EXPECT_EQ(Read(File()), before);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1) << log.Dump();
    EXPECT_TRUE(log.Contains("[Save System]"));

    // A start-up whose save fails goes on with the record it read.
    UserPreferences::ResetForTests();
    engine->Destroy(store->Owner());
    engine->Frame(Engine::FRAME_60);
    UserPreferences::ResetForTests();
    UserPreferences* again = UserPreferences::instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->playerData, PlayerData{});
}

TEST_F(UserPreferencesTest, LeftoverTemporaryIsRemovedAtLoading) {
    Write(files::TemporaryPathFor(File()), "half a record");
    ASSERT_NE(UserPreferences::instance(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(files::TemporaryPathFor(File())));
    EXPECT_EQ(Read(File()), FRESH_FILE);
}

} // namespace

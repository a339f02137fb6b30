// The player-data file across real starts of the built game: created on the first start, read
// back on the next, and an unreadable one survived.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/DES.h"
#include "core/PlayerData.h"
#include "support/BinaryRun.h"

namespace tw::e2e {
namespace {

namespace fs = std::filesystem;

class PlayerDataRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(TWINSAY_TEST_TMP) / "e2e-player-data" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    BinaryResult Start() {
        // Outside the EU, so no consent panel waits; one frame is a whole start-up.
        return RunTwinsay({"--headless", "--region", "US", "--data-dir", dir.string(), "--quit-after", "0"});
    }
    fs::path File() const { return dir / "userPreferences.dat"; }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::optional<PlayerData> Record() const {
        auto json = DES::DecryptFromBase64(Read(File()), TWINSAY_PLAYER_DATA_KEY);
        return json ? PlayerData::FromJson(*json) : std::nullopt;
    }
    fs::path dir;
};

TEST_F(PlayerDataRun, FirstStartWritesAFreshRecordAndTheNextReadsItBack) {
    BinaryResult first = Start();
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("[Save System] Local User Preferences doesn't exists"), std::string::npos);
    ASSERT_TRUE(fs::exists(File()));
    EXPECT_EQ(fs::file_size(File()), 184u);
    EXPECT_EQ(Record(), PlayerData{});

    // A returning player: three rounds played, how-to-play not yet marked.
    PlayerData returning;
    returning.completedGamesNumber = 3;
    returning.RODOAccepted = true;
    std::ofstream(File(), std::ios::binary | std::ios::trunc)
        << DES::EncryptToBase64(returning.ToJson(), TWINSAY_PLAYER_DATA_KEY);
    BinaryResult second = Start();
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output.find("doesn't exists"), std::string::npos);
    returning.howToPlayWatched = true; // set at loading, since rounds were completed
    EXPECT_EQ(Record(), returning);
}

TEST_F(PlayerDataRun, AnUnreadableFileIsKeptAsideAndTheGameStartsFresh) {
    std::ofstream(File(), std::ios::binary) << "not a save file";
    BinaryResult run = Start();
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Record(), PlayerData{});
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind("userPreferences.dat.unreadable-", 0) != 0) continue;
        ++aside;
        EXPECT_EQ(Read(entry.path()), "not a save file");
    }
    EXPECT_EQ(aside, 1);
}

} // namespace
} // namespace tw::e2e

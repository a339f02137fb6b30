// The Sound and Vibration switches across real starts of the built game: a run that turns
// them off leaves them off in the player-data file, and the next run starts with them off
// and shows them so; the file keeps its six members in their order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/DES.h"
#include "core/PlayerData.h"
#include "support/BinaryRun.h"

namespace tw::e2e {
namespace {

namespace fs = std::filesystem;

class SettingsRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(TWINSAY_TEST_TMP) / "e2e-settings" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // A headless start outside the EU (no consent panel) running this script.
    BinaryResult Run(const std::string& name, const std::string& script) {
        const fs::path file = dir / (name + ".txt");
        std::ofstream(file) << script;
        return RunTwinsay({"--headless", "--region", "US", "--language", "en", "--data-dir", (dir / "data").string(),
                           "--script", file.string()});
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Json() const {
        return DES::DecryptFromBase64(Read(dir / "data" / "userPreferences.dat"), TWINSAY_PLAYER_DATA_KEY).value_or("");
    }
    // The object at this path in a scene dump.
    static nlohmann::json Object(const nlohmann::json& dump, const std::string& path) {
        for (const auto& o : dump["objects"])
            if (o["path"] == path) return o;
        return nullptr;
    }
    fs::path dir;
};

constexpr const char* OPEN_OPTIONS = "wait 1.0\ntap @OnOptionsButtonPressed\nwait 1.5\n";

TEST_F(SettingsRun, SwitchedOffInOneRunAndStillOffInTheNext) {
    const BinaryResult first =
        Run("first", std::string(OPEN_OPTIONS) +
                         "tap @OnSoundButtonPressed\nwait 0.3\ntap @OnVibrationButtonPressed\nwait 0.3\nquit\n");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("[Sound] Headless: no sound, no vibration"), std::string::npos) << first.output;
    EXPECT_EQ(Json(),
              R"({"vibration":false,"sound":false,"RODOAccepted":false,"bumpButtonInMainMenu":true,)"
              R"("completedGamesNumber":0,"howToPlayWatched":false})");

    const std::string dumpFile = (dir / "second.json").string();
    const BinaryResult second = Run("second", std::string(OPEN_OPTIONS) + "dump " + dumpFile + "\nquit\n");
    ASSERT_EQ(second.status, 0) << second.output;
    std::ifstream in(dumpFile);
    const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    const auto store = Object(dump, "(singleton) UserPreferences");
    ASSERT_FALSE(store.is_null());
    EXPECT_EQ(store["components"]["UserPreferences"]["playerData"]["sound"], false);
    EXPECT_EQ(store["components"]["UserPreferences"]["playerData"]["vibration"], false);
    EXPECT_EQ(Object(dump, "OptionsPanel/Panel/Contents/SoundButton/Label")["text"], "Sound: off");
    EXPECT_EQ(Object(dump, "OptionsPanel/Panel/Contents/VibrationButton/Label")["text"], "Vibration: off");
    // Read as it was written; nothing else in the record moved.
    PlayerData off;
    off.sound = false;
    off.vibration = false;
    EXPECT_EQ(PlayerData::FromJson(Json()), off);
}

} // namespace
} // namespace tw::e2e

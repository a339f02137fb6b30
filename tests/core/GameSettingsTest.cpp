// The settings file beside the player data: what each kind of file on the disk gives the next
// start, that a failing save loses nothing, and that the record's file never changes for it.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/GameSettings.h"
#include "support/ServiceFixture.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

class GameSettingsTest : public ServiceFixture {
protected:
    fs::path File() const { return folder / "settings.json"; }
    static void Write(const fs::path& p, std::string_view content) {
        ASSERT_TRUE(files::WriteWholeAtomic(p, content).ok);
    }
    static std::string Read(const fs::path& p) { return files::ReadWhole(p).value_or("(none)"); }
    // A new run of the game: the services forgotten, the settings read afresh.
    GameSettings* Restart() {
        engine.reset();
        ResetServices();
        engine.emplace();
        return GameSettings::instance();
    }
};

// A choice is written at once and read back by the next run; the player record is untouched.
TEST_F(GameSettingsTest, ChoicesSurviveARestartInTheirOwnFile) {
    GameSettings* settings = GameSettings::instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->deck, "");
    EXPECT_EQ(settings->language, "Device");
    EXPECT_FALSE(fs::exists(File())) << "nothing is written before a choice";
    settings->deck = "Food";
    settings->language = "Polish";
    ASSERT_TRUE(settings->Save());
    EXPECT_EQ(Read(File()), R"({"deck":"Food","language":"Polish"})");
    EXPECT_FALSE(fs::exists(folder / "userPreferences.dat"));

    settings = Restart();
    EXPECT_EQ(settings->deck, "Food");
    EXPECT_EQ(settings->language, "Polish");
}

struct FileCase {
    const char* name;
    std::string content;
    bool keptAside; // moved to settings.json.unreadable-1
    const char* deck;
    const char* language;
};

class HostileSettingsFiles : public GameSettingsTest, public ::testing::WithParamInterface<FileCase> {};

// Whatever the file holds, the game starts: settings it can read, the defaults for values it
// does not know, and a damaged file kept aside for the defaults, never overwritten.
TEST_P(HostileSettingsFiles, GiveTheSettingsOrTheDefaultsAndKeepDamageAside) {
    const FileCase& c = GetParam();
    Write(File(), c.content);
    GameSettings* settings = GameSettings::instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->deck, c.deck);
    EXPECT_EQ(settings->language, c.language);
    EXPECT_EQ(fs::exists(folder / "settings.json.unreadable-1"), c.keptAside) << log.Dump();
    if (c.keptAside) {
        EXPECT_EQ(Read(folder / "settings.json.unreadable-1"), c.content);
        EXPECT_TRUE(log.Contains("settings.json.unreadable-1")) << log.Dump();
    }
    EXPECT_TRUE(settings->MemoryOnlyReason().empty());
    ASSERT_TRUE(settings->Save());
    EXPECT_EQ(Restart()->language, c.language);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileSettingsFiles,
    ::testing::Values(
        FileCase{"Valid", R"({"deck":"Nature","language":"English"})", false, "Nature", "English"},
        FileCase{"UnknownValues", R"({"deck":"Deck from a later version","language":"Klingon"})", false, "",
                 "Device"},
        FileCase{"LaterKeys", R"({"language":"Polish","theme":{"dark":true}})", false, "", "Polish"},
        FileCase{"Empty", "", true, "", "Device"}, FileCase{"NotJson", "deck=Food", true, "", "Device"},
        FileCase{"Truncated", R"({"deck":"Fo)", true, "", "Device"},
        FileCase{"AList", R"(["Food"])", true, "", "Device"},
        FileCase{"WrongKind", R"({"deck":7,"language":"Polish"})", true, "", "Device"},
        FileCase{"WrongKindAfterAGoodValue", R"({"deck":"Food","language":2})", true, "", "Device"},
        FileCase{"Binary", std::string("\0\xff\xfe{", 4), true, "", "Device"},
        FileCase{"Huge", std::string(100 << 10, '{'), true, "", "Device"}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys a later version wrote are written back as they were.
TEST_F(GameSettingsTest, KeysOfALaterVersionAreKept) {
    Write(File(), R"({"language":"Polish","theme":{"dark":true}})");
    GameSettings* settings = GameSettings::instance();
    settings->deck = "Home";
    ASSERT_TRUE(settings->Save());
    EXPECT_EQ(Read(File()), R"({"deck":"Home","language":"Polish","theme":{"dark":true}})");
}

// A file that cannot be read is not damage: it stays as it is and nothing is written this run.
TEST_F(GameSettingsTest, AnUnreadableFileIsLeftAloneAndTheRunKeepsItsSettingsInMemory) {
    fs::create_directory(File()); // a folder in the file's place
    GameSettings* settings = GameSettings::instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->MemoryOnlyReason().empty());
    settings->language = "English";
    EXPECT_FALSE(settings->Save());
    EXPECT_EQ(settings->language, "English");
    EXPECT_TRUE(fs::is_directory(File()));

    device.dataPath.clear(); // no data folder at all
    settings = Restart();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->Save());
}

ssize_t FailingWrite(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}
int FailingRename(const char*, const char*) {
    errno = EIO;
    return -1;
}

// A save that fails at any step leaves the old file whole and the choice in memory.
TEST_F(GameSettingsTest, AFailedSaveKeepsTheOldFileAndTheChoice) {
    GameSettings* settings = GameSettings::instance();
    settings->deck = "Food";
    ASSERT_TRUE(settings->Save());
    const std::string before = Read(File());
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step == 0 ? "write fails" : "rename fails");
        ActiveFileOps() = PosixFileOps();
        if (step == 0)
            ActiveFileOps().write = &FailingWrite;
        else
            ActiveFileOps().rename = &FailingRename;
        settings->deck = "Travel";
        log.Clear();
        EXPECT_FALSE(settings->Save());
        EXPECT_EQ(settings->deck, "Travel");
        EXPECT_EQ(Read(File()), before);
        EXPECT_TRUE(log.Contains("[Settings] Settings not saved")) << log.Dump();
        EXPECT_TRUE(files::StaleTemporaries(File()).empty());
    }
    ActiveFileOps() = PosixFileOps();
    EXPECT_TRUE(settings->Save());
    EXPECT_EQ(Restart()->deck, "Travel");
}

} // namespace
} // namespace tw::test

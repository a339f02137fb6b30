// A full disk, for real: a small tmpfs filled to the last byte. The start-up save fails, and
// the main menu tells the player so in the game's language; once there is room again, the
// save goes through and the menu says nothing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "GameRun.h"

// After the game's headers: it defines BLOCK_SIZE as a macro.
#include <sys/mount.h>

namespace tw::test {
namespace {

namespace fs = std::filesystem;

class FullDisk : public GameRun {
protected:
    void SetUp() override {
        GameRun::SetUp();
        disk = folder / "disk";
        fs::create_directories(disk);
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount a tmpfs";
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted = true;
        fs::create_directories(disk / "data");
        // Fill it: the write that fails is the one that found the disk full.
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            filler.flush();
    }
    void TearDown() override {
        if (mounted) ::umount2(disk.c_str(), MNT_DETACH);
        GameRun::TearDown();
    }

    // A run on the disk that dumps its menu: the notice's text, or nullopt while it is hidden.
    std::optional<std::string> NoticeOfARun(const char* language) {
        const fs::path script = folder / "dump.txt";
        const fs::path dump = folder / "menu.json";
        fs::remove(dump);
        std::ofstream(script) << "wait 1\ndump " << dump.string() << "\n";
        const e2e::BinaryResult run = e2e::RunTwinsay(
            HeadlessOn(disk / "data", {"--language", language, "--script", script.string()}));
        EXPECT_EQ(run.status, 0) << run.output;
        output = run.output;
        std::ifstream in(dump);
        const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
        for (const auto& o : scene["objects"])
            if (o["path"] == "MainMenu/SaveNotice") {
                if (!o["active"].get<bool>()) return std::nullopt;
                return o["text"].get<std::string>();
            }
        ADD_FAILURE() << "no notice in the menu";
        return std::nullopt;
    }

    fs::path disk;
    bool mounted = false;
    std::string output;
};

TEST_F(FullDisk, TheMenuSaysSoInBothLanguagesUntilASaveGoesThrough) {
    EXPECT_EQ(NoticeOfARun("English"), "Your progress can't be saved: the disk is full");
    EXPECT_NE(output.find("No space left on device"), std::string::npos) << output;
    EXPECT_EQ(NoticeOfARun("Polish"), "Nie można zapisać postępów: dysk jest pełny");
    EXPECT_FALSE(fs::exists(disk / "data" / "userPreferences.dat"));

    fs::remove(disk / "filler");
    EXPECT_EQ(NoticeOfARun("English"), std::nullopt) << output;
    EXPECT_TRUE(fs::exists(disk / "data" / "userPreferences.dat"));
}

} // namespace
} // namespace tw::test

#pragma once

// Runs of the built game on a data folder of the test's own, with helpers to look at what
// the runs left there.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "StoreHarness.h"
#include "Spawned.h"
#include "support/BinaryRun.h"

namespace tw::test {

class GameRun : public ::testing::Test {
protected:
    std::filesystem::path folder;

    void SetUp() override { folder = FreshTestFolder(); }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path Data() const { return folder / "data"; }
    std::filesystem::path File() const { return Data() / "userPreferences.dat"; }

    // A headless run on Data(), outside the EU (no consent panel waits), then `more`.
    static std::vector<std::string> HeadlessOn(const std::filesystem::path& data, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--headless", "--region", "US", "--data-dir", data.string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    std::vector<std::string> Headless(std::vector<std::string> more = {}) const {
        return HeadlessOn(Data(), std::move(more));
    }
    // The argument vector of the game itself with these arguments.
    static std::vector<std::string> Game(std::vector<std::string> args) {
        args.insert(args.begin(), TWINSAY_BINARY);
        return args;
    }

    // A copy that runs until it is stopped (a million virtual seconds take minutes), once it
    // has loaded and saved its record.
    static std::unique_ptr<Spawned> StartLongRun(const std::filesystem::path& data,
                                                 std::vector<std::string> more = {}) {
        more.insert(more.end(), {"--quit-after", "1000000"});
        auto run = std::make_unique<Spawned>(Game(HeadlessOn(data, std::move(more))));
        // The store announces itself once it has loaded and saved.
        EXPECT_TRUE(run->WaitForOutput("(singleton) UserPreferences", 30.0)) << run->output;
        return run;
    }

    // The record in the data file; nullopt when missing or unreadable.
    std::optional<PlayerData> Record() const {
        const auto text = ReadBytes(File());
        return text ? RecordIn(*text) : std::nullopt;
    }

    // Names in a folder.
    static std::set<std::string> Names(const std::filesystem::path& dir) {
        std::set<std::string> names;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            names.insert(it->path().filename().string());
        return names;
    }

    static int Count(const std::string& text, const std::string& fragment) {
        int n = 0;
        for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
            ++n;
        return n;
    }
};

} // namespace tw::test

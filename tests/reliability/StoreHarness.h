#pragma once

// A player-data store that can be started and stopped like the game: each Start() is a new
// run of the game (a fresh engine, the services forgotten, the store created and loaded from
// the data folder); Stop() ends it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/DES.h"
#include "core/Globals.h"
#include "core/PlayerData.h"
#include "core/UserPreferences.h"
#include "engine/scene/Engine.h"
#include "engine/system/Device.h"
#include "engine/system/Files.h"
#include "engine/system/Log.h"
#include "localisation/GameLanguage.h"
#include "localisation/LanguageController.h"
#include "support/ServiceFixture.h"

namespace tw::test {

inline std::optional<std::string> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::filesystem::path& p, std::string_view content) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// The file text the store writes for a record.
inline std::string FileTextOf(const PlayerData& record) {
    return DES::EncryptToBase64(record.ToJson(), UserPreferences::DESKey);
}

// The record in a file text, read the way the store reads it; nullopt when unreadable.
inline std::optional<PlayerData> RecordIn(std::string_view text) {
    const auto json = DES::DecryptFromBase64(text, UserPreferences::DESKey);
    return json ? PlayerData::FromJson(*json) : std::nullopt;
}

class StoreHarness : public ::testing::Test {
protected:
    std::filesystem::path folder;
    FakeDevice device;
    CapturingLogSink log;
    std::optional<Engine> engine;

    std::filesystem::path File() const { return folder / "userPreferences.dat"; }
    // Whether a temporary of the file (any of the names saving gives them) is there.
    bool AnyTemporary() const { return !files::StaleTemporaries(File()).empty(); }

    void SetUp() override {
        folder = FreshTestFolder();
        device.dataPath = folder.string();
        Device::SetCurrent(&device);
        ResetServices();
    }

    void TearDown() override {
        Stop();
        Device::SetCurrent(nullptr);
        ActiveFileOps() = PosixFileOps();
        std::filesystem::remove_all(folder);
    }

    // A new run of the game: the store is created and loads the file.
    UserPreferences* Start() {
        Stop();
        engine.emplace();
        return UserPreferences::instance();
    }

    void Stop() {
        engine.reset(); // destroys the store, which sets its quit flag
        ResetServices();
    }

    // Files in the data folder whose names start with `prefix`.
    int CountFiles(std::string_view prefix) const {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) ++n;
        return n;
    }

    static void ResetServices() { ResetGameServices(); }
};

} // namespace tw::test

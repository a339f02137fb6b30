#pragma once

// The player data loader: whatever the file holds, loading gives a record or "unreadable"
// (the file moved aside, a fresh record), never a crash; and what loads, re-saves canonically.
//
// The round-trip invariant, exactly. Let Load(T) be the record read from file text T (Base64
// -> DES -> JSON -> record) and S(R) the file text the store writes for record R. For every T
// with Load(T) = R:
//   1. Load(S(R)) = R: a re-saved record reads back as itself;
//   2. S(R) = T exactly when the JSON inside T is R.ToJson() and T holds no white space.
// So only a canonical file (the six members in order, nothing else, no white space around the
// Base64) survives a load and a save byte for byte, and any readable file becomes canonical
// after one save. (2) also proves the decoding strict: one record has one file text, and
// no second Base64 spelling or padding of the same bytes is accepted.
//
// The input is the file text itself when its first byte is even, or, when odd, the JSON inside
// (encrypted here), so that the fuzzer reaches the JSON reader past the cipher.
//
// The codec (Base64, DES, JSON, the record) sees every input. The store, which takes the same
// bytes through real files in a folder of its own (some forty file system calls and two
// fsyncs), sees one input in `storeEvery`, picked by a hash of the input so that a finding
// replays alone: what it does past the codec hangs on the codec's verdict (a record, or
// unreadable and why), which every input already reaches. The test run's replay puts every
// input through both.

#include <fstream>
#include <optional>
#include <sstream>

#include "Common.h"
#include "core/DES.h"
#include "core/PlayerData.h"
#include "core/UserPreferences.h"
#include "engine/scene/Engine.h"
#include "engine/system/Device.h"
#include "engine/system/Files.h"

namespace tw::fuzz {

class PlayerDataCheck {
public:
    // One input in this many goes through the store as well as the codec.
    static constexpr std::uint32_t STORE_EVERY = 32;

    explicit PlayerDataCheck(std::uint32_t storeEvery = STORE_EVERY)
        : storeEvery(storeEvery == 0 ? 1 : storeEvery), scratch("player-data") {
        device.dataPath = scratch.path.string();
        Device::SetCurrent(&device);
        UserPreferences::ResetForTests();
        engine.emplace();
        store = UserPreferences::instance();
    }
    ~PlayerDataCheck() {
        engine.reset();
        UserPreferences::ResetForTests();
        Device::SetCurrent(nullptr);
    }
    PlayerDataCheck(const PlayerDataCheck&) = delete;
    PlayerDataCheck& operator=(const PlayerDataCheck&) = delete;

    static std::string Save(const PlayerData& record) {
        return DES::EncryptToBase64(record.ToJson(), UserPreferences::DESKey);
    }

    // The input as file text (see the top of the file).
    static std::string FileText(std::string_view input) {
        if (input.empty()) return {};
        const unsigned char mode = static_cast<unsigned char>(input.front());
        input.remove_prefix(1);
        if ((mode & 1) == 0) return std::string(input);
        std::string text = DES::EncryptToBase64(input, UserPreferences::DESKey);
        if (mode & 2) text += "\n"; // a file that ends with a line break reads the same
        return text;
    }

    std::string operator()(std::string_view input) {
        return CheckFile(FileText(input), InputHash(input) % storeEvery == 0);
    }

    std::string CheckFile(const std::string& text, bool throughTheStore = true) {
        if (!store) return "no player data store";
        const std::optional<std::string> json = DES::DecryptFromBase64(text, UserPreferences::DESKey);
        const std::optional<PlayerData> record = json ? PlayerData::FromJson(*json) : std::nullopt;

        if (record) {
            const std::string saved = Save(*record);
            const std::optional<std::string> back = DES::DecryptFromBase64(saved, UserPreferences::DESKey);
            if (!back || PlayerData::FromJson(*back) != record)
                return "a re-saved record does not read back as itself";
            const bool canonical = *json == record->ToJson() && text.size() == saved.size();
            if ((saved == text) != canonical)
                return canonical ? "a canonical file is not what the record re-saves to"
                                 : "two different file texts give the same record's file: " + Quote(text);
        }
        if (!throughTheStore) return {};

        // The same bytes through the real store: the record read is the loader's (with the
        // start-up rule for how-to-play applied), or the file goes aside and the record is
        // fresh; either way the file is then the canonical text of the record in memory.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path, ec))
            std::filesystem::remove_all(entry.path(), ec);
        const std::filesystem::path file = scratch.path / "userPreferences.dat";
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        store->playerData = PlayerData{};
        store->playerData.completedGamesNumber = -12345; // must not survive the load
        store->Load();

        PlayerData expected = record.value_or(PlayerData{});
        if (!expected.howToPlayWatched && expected.completedGamesNumber > 0) expected.howToPlayWatched = true;
        if (store->playerData != expected)
            return record ? "the store read another record than the loader"
                          : "an unreadable file did not give a fresh record";
        if (!record && store->playerData.RODOAccepted) return "consent read from an unreadable file";
        if (ReadAll(file) != Save(expected))
            return "the file after loading is not the record's canonical text";
        const std::filesystem::path aside = scratch.path / "userPreferences.dat.unreadable-1";
        if (record && std::filesystem::exists(aside)) return "a readable file was moved aside";
        if (!record && ReadAll(aside) != text) return "an unreadable file was not kept aside as it was";
        if (std::filesystem::exists(files::TemporaryPathFor(file))) return "a temporary file was left behind";
        return {};
    }

private:
    static std::optional<std::string> ReadAll(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::uint32_t storeEvery;
    ScratchFolder scratch;
    CountingLogSink log;
    FakeDevice device;
    std::optional<Engine> engine;
    UserPreferences* store = nullptr;
};

} // namespace tw::fuzz

#include "core/UserPreferences.h"

#include <nettle/base64.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

#include "core/KeptAside.h"
#include "engine/system/Device.h"
#include "engine/system/Files.h"
#include "engine/system/Haptics.h"
#include "engine/system/Log.h"
#include "engine/system/Sound.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/templates/FieldCodec.h"

namespace tw {

namespace {

// What DES::DecryptFromBase64 found wrong with a player-data text it refused, for the log: it
// is not Base64, its bytes do not decrypt under the key, or they do but not to UTF-8 text.
std::string_view WhyItDoesNotDecrypt(std::string_view text) {
    std::vector<std::uint8_t> bytes(BASE64_DECODE_LENGTH(text.size()));
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    std::size_t length = bytes.size();
    if (!base64_decode_update(&ctx, &length, bytes.data(), text.size(), text.data()) ||
        !base64_decode_final(&ctx))
        return "it is not Base64 text";
    bytes.resize(length);
    const std::string_view key = UserPreferences::DESKey;
    if (!DES::Decrypt(bytes, {reinterpret_cast<const std::uint8_t*>(key.data()), key.size()}))
        return "it does not decrypt";
    return "it decrypts, but not to UTF-8 text";
}

} // namespace

// The record in scene dumps and templates: its JSON object.
template <> struct FieldCodec<PlayerData> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static std::string Name() { return "PlayerData"; }
    static bool Read(const Json& j, PlayerData& v, std::string& e) {
        auto record = PlayerData::FromJson(j.dump());
        if (!record) {
            e = "not a player data record: " + detail::Describe(j);
            return false;
        }
        v = *record;
        return true;
    }
    static Json Write(const PlayerData& v) { return Json::parse(v.ToJson()); }
};

void UserPreferences::BindMethods() {
    Registry::Class<UserPreferences>("UserPreferences")
        .Field("playerData", &UserPreferences::playerData)
        .Handler("Save", &UserPreferences::Save);
}

void UserPreferences::Load() {
    const Device* device = Device::Current();
    const std::string folder = device ? device->PersistentDataPath() : std::string();
    path.clear();
    memoryOnly.clear();
    if (folder.empty()) {
        // Never fall back to the file system's root: keep the record in memory only.
        Log::Error("[Save System] No persistent data folder; the user preferences are kept in memory only");
        memoryOnly = "no persistent data folder";
    } else {
        path = folder + "/" + std::string(FILE_NAME);
        files::RemoveStaleTemporary(path);
        // A record that is a symbolic link (kept in another folder on purpose, say) is read
        // through the link and saved to where it leads, beside that file, so the link stays.
        if (const std::filesystem::path target = files::FinalTarget(path); target != path) {
            Log::Info("[Save System] The user preferences file is a link to " + target.string() +
                      ": it is saved there");
            files::RemoveStaleTemporary(target);
        }
    }

    std::optional<PlayerData> stored;
    if (!path.empty()) {
        stored = ReadFile();
    } else {
        Log::Info("[Save System] Local User Preferences doesn't exists");
    }
    playerData = stored.value_or(PlayerData{});
    InitializePlayerData();
}

bool UserPreferences::Save() {
    ApplyFeedbackSettings();
    if (!memoryOnly.empty()) {
        Log::Info("[Save System] User Preferences not written: kept in memory only (" + memoryOnly + ")");
        saveProblem = SaveProblem::Other;
        return false;
    }
    Log::Info("Saving User Preferences");
    lastWriteError = 0;
    const bool saved = SaveLocal(GetEncryptedPlayerData());
    if (saved)
        saveProblem = SaveProblem::None;
    else if (lastWriteError == ENOSPC || lastWriteError == EDQUOT)
        saveProblem = SaveProblem::DiskFull;
    else if (lastWriteError == EROFS || lastWriteError == EACCES || lastWriteError == EPERM)
        saveProblem = SaveProblem::ReadOnly;
    else
        saveProblem = SaveProblem::Other;
    return saved;
}

void UserPreferences::ApplyFeedbackSettings() const {
    Sound::SetEnabled(playerData.sound);
    Haptics::SetEnabled(playerData.vibration);
}

void UserPreferences::InitializePlayerData() {
    // Players who finished a round before the how-to-play flag existed have seen enough.
    if (!playerData.howToPlayWatched && playerData.completedGamesNumber > 0)
        playerData.howToPlayWatched = true;
    Save();
}

std::string UserPreferences::GetEncryptedPlayerData() const {
    return DES::EncryptToBase64(playerData.ToJson(), DESKey);
}

bool UserPreferences::SaveLocal(const std::string& data) {
    if (path.empty()) {
        Log::Error("[Save System] User Preferences not saved: no persistent data folder");
        return false;
    }
    // Through a link to the file it leads to, replaced atomically beside it: replacing the
    // link with a plain file would leave the file it leads to stale.
    const files::WriteResult result = files::WriteWholeAtomic(files::FinalTarget(path), data);
    if (!result.ok) {
        lastWriteError = result.errorNumber;
        Log::Error("[Save System] User Preferences not saved: " + result.error);
        return false;
    }
    return true;
}

std::optional<PlayerData> UserPreferences::ReadFile() {
    const files::ReadResult read = files::ReadWholeChecked(path, MAX_FILE_BYTES);
    switch (read.status) {
    case files::ReadResult::Status::Missing:
        Log::Info("[Save System] Local User Preferences doesn't exists");
        return std::nullopt;
    case files::ReadResult::Status::Failed:
        // Not damage: a file this run may not read (another user's, after a run with sudo),
        // a failing disk, a folder in its place. Whatever it holds stays as it is.
        KeepInMemoryOnly("Local User Preferences cannot be read (" +
                             (read.error.empty() ? std::string("out of memory") : read.error) + ")",
                         "the file cannot be read");
        return std::nullopt;
    case files::ReadResult::Status::TooLarge:
        MoveAside("it is far too large for a player data record");
        return std::nullopt;
    case files::ReadResult::Status::Read:
        break;
    }
    const std::optional<std::string> json = DES::DecryptFromBase64(read.content, DESKey);
    if (!json) {
        MoveAside(WhyItDoesNotDecrypt(read.content));
        return std::nullopt;
    }
    std::optional<PlayerData> record = PlayerData::FromJson(*json);
    if (!record) {
        MoveAside("it does not hold a player data record");
        return std::nullopt;
    }
    return record;
}

void UserPreferences::MoveAside(std::string_view reason) {
    std::string message = "Local User Preferences unreadable (";
    message += reason;
    message += ")";
    const KeptAside kept = KeptAside::Move(path, MAX_UNREADABLE_COPIES);
    switch (kept.outcome) {
    case KeptAside::Outcome::Moved:
        Log::Error("[Save System] " + message + "; starting with fresh preferences; the file was kept as " +
                   kept.aside.filename().string());
        return;
    case KeptAside::Outcome::RenameFailed:
        KeepInMemoryOnly(message + "; moving the file aside to " + kept.aside.filename().string() +
                             " failed: " + std::generic_category().message(kept.error),
                         "the unreadable file could not be moved aside");
        return;
    case KeptAside::Outcome::NoFreeName:
        // Never overwrite a file that could not be kept: it may be all that is left of a record.
        KeepInMemoryOnly(message + "; it cannot be kept aside (" + std::to_string(MAX_UNREADABLE_COPIES) +
                             " unreadable copies are there already)",
                         "the unreadable file could not be moved aside");
        return;
    }
}

void UserPreferences::KeepInMemoryOnly(const std::string& what, const std::string& reason) {
    memoryOnly = reason;
    Log::Error("[Save System] " + what +
               "; the file is left as it is, and this run keeps the user "
               "preferences in memory only, starting from fresh ones: nothing is saved");
}

} // namespace tw

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/DES.h"
#include "core/PlayerData.h"
#include "core/Singleton.h"

#ifndef TWINSAY_PLAYER_DATA_KEY
#error "TWINSAY_PLAYER_DATA_KEY (8 ASCII characters) must be defined by the build"
#endif

namespace tw {

// The player data store: holds the one PlayerData record, reads it from the data folder when
// created and writes it back at once (which creates the file on the first start), and writes
// the whole record whenever a caller asks. Callers change playerData in place and call Save()
// straight away.
//
// The file, data folder + "/userPreferences.dat", is the Base64 text of the DES-encrypted
// compact JSON of the record. A file that was read but does not decode into a record (or is
// far too large to be one) is damaged: it is moved aside to "userPreferences.dat.unreadable-<n>"
// beside it, and the game goes on with a fresh record. A file that cannot be read at all
// (permissions, an I/O error, a folder in its place) is not damage: it is left alone, and so
// is a damaged file that cannot be moved aside; the run then keeps a fresh record in memory
// only and never writes the file (logged). Saving goes through a temporary file and a rename,
// so the file is always either the old or the new record; a failed save is logged and the
// record in memory keeps its values.
class UserPreferences : public Singleton<UserPreferences> {
public:
    // The key of the player data file, a build setting. Never logged.
    static constexpr std::string_view DESKey = TWINSAY_PLAYER_DATA_KEY;
    static_assert(DES::IsValidKey(DESKey), "TWINSAY_PLAYER_DATA_KEY must be exactly 8 ASCII characters");

    // The data file's name in the data folder.
    static constexpr std::string_view FILE_NAME = "userPreferences.dat";
    // Unreadable files kept beside the data file are numbered from 1 up to this.
    static constexpr int MAX_UNREADABLE_COPIES = 1000;
    // A record's file is under 200 bytes; anything far larger is not one, and is refused
    // before it is read and decrypted whole.
    static constexpr std::size_t MAX_FILE_BYTES = 128u << 10;

    PlayerData playerData;

    // Reads the record from the file (or starts a fresh one), then saves it.
    void Load();
    // Writes the whole record to the file. False (and logged) when the write failed or when
    // this run keeps the record in memory only. The
    // record's Sound and Vibration settings take effect first, whether or not the write works.
    bool Save();
    // Switches the game's sound and vibration on or off as the record says (Load and Save do).
    void ApplyFeedbackSettings() const;

    // The data file's full path; empty when the device gives no data folder.
    const std::filesystem::path& FilePath() const { return path; }
    // Why this run writes nothing (no data folder, a file it cannot read or keep aside);
    // empty when it saves.
    const std::string& MemoryOnlyReason() const { return memoryOnly; }

    // What kept the last save from reaching the file, for the player: None after a save that
    // went through (and before the first), Other when this run keeps the record in memory
    // only or the cause is none of the others.
    enum class SaveProblem { None, DiskFull, ReadOnly, Other };
    SaveProblem LastSaveProblem() const { return saveProblem; }

    static void BindMethods();

protected:
    void Awake() override { Load(); }
    // Writes `data` as the whole content of the file; on a failure, sets lastWriteError to
    // the errno of the step that failed (when there is one).
    virtual bool SaveLocal(const std::string& data);
    int lastWriteError = 0;

private:
    std::filesystem::path path;
    std::string memoryOnly;
    SaveProblem saveProblem = SaveProblem::None;

    void InitializePlayerData();
    std::string GetEncryptedPlayerData() const;
    // The record in the existing file, or nullopt (logged, file moved aside) when it cannot be
    // read back.
    std::optional<PlayerData> ReadFile();
    void MoveAside(std::string_view reason);
    // Stops all writing for this run; logs `what` and that nothing is saved.
    void KeepInMemoryOnly(const std::string& what, const std::string& reason);
};

} // namespace tw

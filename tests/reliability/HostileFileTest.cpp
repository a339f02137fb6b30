// Damaged player data files: a valid file cut at every length, with every single bit of its
// text flipped, and with every single bit of the ciphertext inside flipped. Each start must
// give a record, or move the file aside and start with a fresh record; nothing crashes; and
// damage never makes consent read as given.
//
// Why a flipped ciphertext bit cannot forge consent: in CBC a flip in block i garbles all of
// plaintext block i and flips the same bit in block i+1; a flip in the last block breaks the
// padding. The garbled block is 8 random bytes: nearly always invalid UTF-8 or JSON, but now
// and then (about one flip in a thousand) harmless text inside a member's name. That member
// is then unknown and ignored, so the field falls back to its fresh value, and the flipped bit
// in the next block may change a digit. A boolean can only keep its value or fall back to the
// fresh one: "false" and "true" differ in length, and a flipped letter makes either invalid.
// Consent is false in a fresh record, so damage can withdraw it but never give it. The table
// below proves that for every single-bit flip of a fresh and a consented record rather than
// leaving it to probability.

#include <gtest/gtest.h>

#include <nettle/base64.h>

#include <functional>
#include <string>
#include <vector>

#include "StoreHarness.h"

using namespace tw;

namespace {

int NoSync(int) {
    return 0; // durability is not what this test is about, and a few thousand starts add up
}

std::vector<std::uint8_t> Decode(const std::string& text) {
    std::vector<std::uint8_t> bytes(BASE64_DECODE_LENGTH(text.size()));
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    std::size_t n = bytes.size();
    EXPECT_TRUE(base64_decode_update(&ctx, &n, bytes.data(), text.size(), text.data()));
    EXPECT_TRUE(base64_decode_final(&ctx));
    bytes.resize(n);
    return bytes;
}

std::string Encode(const std::vector<std::uint8_t>& bytes) {
    std::string text(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(text.data(), bytes.size(), bytes.data());
    return text;
}

struct Damage {
    std::string kind;
    std::vector<std::string> files;
};

std::vector<Damage> DamagedCopies(const std::string& file) {
    Damage cut{"cut short", {}}, textFlip{"a bit of the text flipped", {}},
        cipherFlip{"a bit of the ciphertext flipped", {}};
    for (std::size_t n = 0; n < file.size(); ++n)
        cut.files.push_back(file.substr(0, n));
    for (std::size_t i = 0; i < file.size(); ++i)
        for (int b = 0; b < 8; ++b) {
            std::string d = file;
            d[i] = static_cast<char>(d[i] ^ (1 << b));
            textFlip.files.push_back(d);
        }
    const std::vector<std::uint8_t> cipher = Decode(file);
    for (std::size_t i = 0; i < cipher.size(); ++i)
        for (int b = 0; b < 8; ++b) {
            std::vector<std::uint8_t> d = cipher;
            d[i] = static_cast<std::uint8_t>(d[i] ^ (1 << b));
            cipherFlip.files.push_back(Encode(d));
        }
    return {cut, textFlip, cipherFlip};
}

class HostileFiles : public test::StoreHarness {};

TEST_F(HostileFiles, DamagedFilesGiveARecordOrAFreshStartAndNeverConsent) {
    PlayerData consented;
    consented.vibration = false;
    consented.RODOAccepted = true;
    consented.bumpButtonInMainMenu = false;
    consented.completedGamesNumber = 17;
    consented.howToPlayWatched = true;
    const PlayerData records[] = {PlayerData{}, consented};

    ActiveFileOps().fsync = &NoSync;
    for (const PlayerData& original : records) {
        const std::string file = test::FileTextOf(original);
        ASSERT_EQ(test::RecordIn(file), original);
        for (const Damage& damage : DamagedCopies(file)) {
            int movedAside = 0, readable = 0, changed = 0;
            for (const std::string& damaged : damage.files) {
                SCOPED_TRACE((original.RODOAccepted ? "consented record, " : "fresh record, ") + damage.kind +
                             ": " + damaged);
                for (const auto& entry : std::filesystem::directory_iterator(folder))
                    std::filesystem::remove(entry.path());
                test::WriteBytes(File(), damaged);
                log.Clear();

                UserPreferences* store = Start();
                ASSERT_NE(store, nullptr);
                const PlayerData loaded = store->playerData;
                const std::optional<std::string> aside =
                    test::ReadBytes(folder / "userPreferences.dat.unreadable-1");
                if (aside) {
                    ++movedAside;
                    EXPECT_EQ(*aside, damaged) << "the unreadable file is kept as it was";
                    EXPECT_EQ(loaded, PlayerData{}) << "an unreadable file gives a fresh record";
                    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1) << log.Dump();
                } else {
                    ++readable;
                    EXPECT_EQ(test::RecordIn(damaged), loaded) << "a file kept in place is one that reads";
                    if (loaded != original) ++changed;
                }
                // Damage never gives consent, and no flag takes a value it had neither in the
                // file nor in a fresh record.
                if (loaded.RODOAccepted) {
                    EXPECT_TRUE(original.RODOAccepted);
                }
                const PlayerData fresh;
                for (auto flag : {&PlayerData::vibration, &PlayerData::sound, &PlayerData::RODOAccepted,
                                  &PlayerData::bumpButtonInMainMenu, &PlayerData::howToPlayWatched})
                    EXPECT_TRUE(loaded.*flag == original.*flag || loaded.*flag == fresh.*flag);
                // Whatever happened, the file is now the record in memory.
                EXPECT_EQ(test::ReadBytes(File()), test::FileTextOf(loaded));
                Stop();
                if (HasFailure()) return;
            }
            std::printf("%s record, %s: %zu files, %d moved aside, %d still readable (%d of them as another "
                        "record)\n",
                        original.RODOAccepted ? "consented" : "fresh", damage.kind.c_str(),
                        damage.files.size(), movedAside, readable, changed);
        }
    }
}

} // namespace

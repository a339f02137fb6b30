// A player data file that is a symbolic link (the record kept elsewhere on purpose: a synced
// folder, say). The first save used to replace the link with a plain file, leaving the file
// it led to stale for ever. Now the record is saved to where the link leads, replaced
// atomically beside that file, and the link stays as it was.

#include <gtest/gtest.h>

#include <functional>

#include "GameRun.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

class LinkedRecord : public GameRun {};

TEST_F(LinkedRecord, IsSavedToWhereTheLinkLeads) {
    // Five rounds played before the how-to-play flag existed: the start sets the flag and
    // saves, so the start-up save shows where the record went.
    PlayerData before;
    before.completedGamesNumber = 5;
    before.howToPlayWatched = false;
    PlayerData after = before;
    after.howToPlayWatched = true;

    const fs::path elsewhere = folder / "synced";
    struct Case {
        const char* what;
        std::function<fs::path()> make; // makes the link (and the file); returns the file
    };
    const std::vector<Case> cases = {
        {"an absolute link",
         [&] {
             WriteBytes(elsewhere / "record.dat", FileTextOf(before));
             fs::create_symlink(elsewhere / "record.dat", File());
             return elsewhere / "record.dat";
         }},
        {"a relative link",
         [&] {
             WriteBytes(elsewhere / "record.dat", FileTextOf(before));
             fs::create_symlink("../synced/record.dat", File());
             return elsewhere / "record.dat";
         }},
        {"a link to a link",
         [&] {
             WriteBytes(elsewhere / "record.dat", FileTextOf(before));
             fs::create_symlink("record.dat", elsewhere / "current");
             fs::create_symlink(elsewhere / "current", File());
             return elsewhere / "record.dat";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Data());
        fs::remove_all(elsewhere);
        fs::create_directories(Data());
        fs::create_directories(elsewhere);
        const fs::path target = c.make();
        const fs::path link = fs::read_symlink(File());

        const e2e::BinaryResult run = e2e::RunTwinsay(Headless({"--quit-after", "0"}));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(File()))) << "the link was replaced";
        EXPECT_EQ(fs::read_symlink(File()), link);
        EXPECT_EQ(RecordIn(*ReadBytes(target)), after) << "the file the link leads to is stale";
        EXPECT_EQ(Names(Data()), std::set<std::string>{"userPreferences.dat"});
        for (const std::string& name : Names(elsewhere))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << "left beside the file: " << name;
        if (HasFailure()) return;
    }

    // A link that leads to no file yet: the file is made there.
    fs::remove_all(Data());
    fs::remove_all(elsewhere);
    fs::create_directories(Data());
    fs::create_directories(elsewhere);
    fs::create_symlink(elsewhere / "new.dat", File());
    const e2e::BinaryResult fresh = e2e::RunTwinsay(Headless({"--quit-after", "0"}));
    EXPECT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(File())));
    EXPECT_EQ(RecordIn(*ReadBytes(elsewhere / "new.dat")), PlayerData{});
}

} // namespace
} // namespace tw::test

// --log FILE in a hostile setting. A FIFO nobody reads used to hang the start at the open;
// --log naming the player data file wrote log lines into it, and the next start moved the
// record aside as damaged; a write error (a full disk, /dev/full, a reader that has gone) was
// silent. Now the open never waits, the game's own files are refused under any name that
// leads to them, and the first write error is told once while the game plays on.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "GameRun.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

class LogFile : public GameRun {};

TEST_F(LogFile, TheGamesOwnFilesAndDeadEndsAreRefused) {
    const e2e::BinaryResult first = e2e::RunTwinsay(Headless({"--quit-after", "0"}));
    ASSERT_EQ(first.status, 0) << first.output;
    const auto record = ReadBytes(File());
    ASSERT_TRUE(record);
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder / "sub");
    fs::create_symlink(File(), folder / "link-to-the-record");
    fs::create_symlink("data/./userPreferences.dat", folder / "relative-link");
    fs::create_directory_symlink(Data(), folder / "data-by-another-name");
    fs::create_hard_link(File(), folder / "hard-link");
    fs::create_symlink(Data() / "userPreferences.dat.tmp-AbC123", folder / "link-to-a-temporary-to-be");

    struct Case {
        fs::path log;
        const char* message;
    };
    const std::vector<Case> cases = {
        {File(), "is the game's player data file"},
        {Data() / "." / "userPreferences.dat", "is the game's player data file"},
        {folder / "link-to-the-record", "is the game's player data file"},
        {folder / "relative-link", "is the game's player data file"},
        {folder / "data-by-another-name" / "userPreferences.dat", "is the game's player data file"},
        {folder / "hard-link", "is the game's player data file"},
        {Data() / ".twinsay.lock", "is the data folder's lock file"},
        {Data() / "userPreferences.dat.unreadable-3", "is one of the game's player data files"},
        {folder / "link-to-a-temporary-to-be", "is one of the game's player data files"},
        {fifo, "a pipe that nobody reads"},
        {folder / "sub", "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log.string());
        const e2e::BinaryResult run =
            e2e::RunTwinsay(Headless({"--log", c.log.string(), "--quit-after", "0"}), {}, 20.0);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_EQ(Count(run.output, "twinsay: --log: "), 1) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(ReadBytes(File()), record);
        EXPECT_EQ(Names(Data()), (std::set<std::string>{"userPreferences.dat"}));
        if (HasFailure()) return;
    }

    // A link to the record of a folder where none is saved yet: the open would create it.
    fs::remove_all(Data());
    fs::create_directories(Data());
    const e2e::BinaryResult fresh = e2e::RunTwinsay(Headless({"--log", (folder / "link-to-the-record").string()}));
    EXPECT_EQ(fresh.status, 2) << fresh.output;
    EXPECT_NE(fresh.output.find("is the game's player data file"), std::string::npos) << fresh.output;
    EXPECT_TRUE(Names(Data()).empty());

    // The data file of the per-user folder, when no --data-dir is given.
    const fs::path xdg = folder / "xdg";
    const e2e::BinaryResult perUser =
        e2e::RunTwinsay({"--headless", "--log", (xdg / "twinsay" / "userPreferences.dat").string()},
                        {"XDG_DATA_HOME=" + xdg.string()});
    EXPECT_EQ(perUser.status, 2) << perUser.output;
    EXPECT_NE(perUser.output.find("is the game's player data file"), std::string::npos) << perUser.output;

    // The same name in another folder is just a file.
    const fs::path elsewhere = folder / "userPreferences.dat";
    const e2e::BinaryResult other = e2e::RunTwinsay(Headless({"--log", elsewhere.string(), "--quit-after", "0"}));
    EXPECT_EQ(other.status, 0) << other.output;
    EXPECT_NE(ReadBytes(elsewhere).value_or("").find("Saving User Preferences"), std::string::npos);
}

TEST_F(LogFile, AFifoWithAReaderGetsTheLines) {
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const e2e::BinaryResult run = e2e::RunTwinsay(Headless({"--log", fifo.string(), "--quit-after", "0"}));
    EXPECT_EQ(run.status, 0) << run.output;
    std::string lines;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        lines.append(buffer, static_cast<std::size_t>(n));
    ::close(reader);
    EXPECT_NE(lines.find("[info] Saving User Preferences"), std::string::npos) << lines;
}

// The first line that cannot be written is told once on standard error; the file gets no
// more, and the game plays on to a normal end.
TEST_F(LogFile, AWriteErrorIsToldOnce) {
    const e2e::BinaryResult full = e2e::RunTwinsay(Headless({"--log", "/dev/full", "--quit-after", "1"}));
    EXPECT_EQ(full.status, 0) << full.output;
    EXPECT_EQ(Count(full.output, "twinsay: --log: "), 1) << full.output;
    EXPECT_EQ(Count(full.output, "twinsay: --log: cannot write /dev/full: No space left on device"), 1)
        << full.output;
    EXPECT_TRUE(Record()) << "the game itself went on";

    // A reader that goes away: the next line fails (a broken pipe, not the end of the game).
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    auto run = StartLongRun(Data(), {"--log", fifo.string()});
    pollfd ready{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 30000), 1) << "no line reached the pipe";
    ::close(reader);
    run->Signal(SIGTERM);
    EXPECT_EQ(run->Wait(30.0), 0) << run->output;
    EXPECT_EQ(run->TermSignal(), 0);
    EXPECT_EQ(Count(run->output, "twinsay: --log: "), 1) << run->output;
    EXPECT_EQ(Count(run->output, "twinsay: --log: cannot write " + fifo.string() + ": Broken pipe"), 1)
        << run->output;
}

// A script's `dump` and `shot` are refused the same files as --log: a dump over the record
// used to replace a player's 42 rounds with a scene's JSON. Refused before the game starts,
// with the script's line, status 2, and nothing in the folder changed.
TEST_F(LogFile, AScriptsDumpAndShotNeverWriteTheGamesFiles) {
    fs::create_directories(Data());
    PlayerData played;
    played.completedGamesNumber = 42;
    played.howToPlayWatched = true;
    WriteBytes(File(), FileTextOf(played));
    WriteBytes(Data() / ".twinsay.lock", ""); // left by an earlier version
    fs::create_symlink(File(), folder / "link-to-the-record.png");
    fs::create_symlink("data/./userPreferences.dat", folder / "relative-link.json");
    fs::create_directory_symlink(Data(), folder / "data-by-another-name");
    fs::create_hard_link(File(), folder / "hard-link.jpg");
    const auto names = Names(Data());

    struct Case {
        std::string line;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"dump " + File().string(), "is the game's player data file"},
        {"dump " + (folder / "relative-link.json").string(), "is the game's player data file"},
        {"shot " + (folder / "link-to-the-record.png").string(), "is the game's player data file"},
        {"shot " + (folder / "hard-link.jpg").string(), "is the game's player data file"},
        {"dump " + (folder / "data-by-another-name" / "userPreferences.dat").string(), "is the game's player data file"},
        {"dump " + (Data() / ".twinsay.lock").string(), "is the data folder's lock file"},
        {"dump " + (Data() / "userPreferences.dat.tmp-AbC123").string(), "is one of the game's player data files"},
    };
    const fs::path script = folder / "script.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteBytes(script, "wait 0.1\n" + c.line + "\n");
        const e2e::BinaryResult run = e2e::RunTwinsay(Headless({"--script", script.string()}), {}, 20.0);
        EXPECT_EQ(run.status, 2) << run.output;
        const std::string word = c.line.substr(0, 4);
        EXPECT_NE(run.output.find("twinsay: " + script.string() + ":2: " + word + ": "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(std::string(c.message) + "; name another file"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("User Preferences"), std::string::npos) << "the game started: " << run.output;
        EXPECT_EQ(RecordIn(*ReadBytes(File())), played);
        EXPECT_EQ(Names(Data()), names);
        if (HasFailure()) return;
    }
    // Any other file is written as before.
    WriteBytes(script, "dump " + (folder / "scene.json").string() + "\nshot " + (folder / "scene.png").string() + "\n");
    const e2e::BinaryResult run = e2e::RunTwinsay(Headless({"--script", script.string()}), {}, 20.0);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_regular_file(folder / "scene.json"));
    EXPECT_TRUE(fs::is_regular_file(folder / "scene.png"));
    EXPECT_EQ(RecordIn(*ReadBytes(File())), played);
}

} // namespace
} // namespace tw::test

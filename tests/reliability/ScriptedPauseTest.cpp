// A scripted `pause` stops the game as a minimised window does. Headless frames used to run
// on in the background: `pause; wait 3` during the countdown went on to live answer buttons.
// Now nothing moves while paused, the game resumes exactly where it stopped, and touches and
// keys sent to a paused game are refused, since none can reach a window in the background.

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "GameRun.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;

// From a fresh start to the round's first question: the Play press is the last line.
const char* const TO_THE_ROUND = "wait 2\n"
                                 "tap @OnQuickGameButtonPressed\n"
                                 "wait 3\n"
                                 "tap @OnHowToPlayPressed\n"
                                 "wait 3\n"
                                 "tap @OnOkButtonPressed\n"
                                 "wait 3\n"
                                 "tap @OnPlayButtonPressed\n";

class ScriptedPause : public GameRun {
protected:
    // Plays `script` on a fresh data folder with a fixed seed; the exit status.
    e2e::BinaryResult Play(const std::string& script) {
        fs::remove_all(Data());
        const fs::path file = folder / "script.txt";
        std::ofstream(file) << script;
        return e2e::RunTwinsay(Headless({"--seed", "7", "--script", file.string()}), {}, 60.0);
    }
    std::string DumpTo(const std::string& name) const { return "dump " + (folder / name).string() + "\n"; }
    // The scene as dumped. The analytics stand-in's record of calls is left out: going to the
    // background and back is something the game is told, and it answers.
    nlohmann::json Scene(const std::string& name) const {
        std::ifstream in(folder / name);
        nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
        if (scene.is_object())
            for (nlohmann::json& object : scene["objects"])
                if (object.contains("components")) object["components"].erase("AnalyticsClient");
        return scene;
    }
    static const nlohmann::json* Find(const nlohmann::json& scene, const std::string& pathEnd) {
        for (const nlohmann::json& object : scene["objects"]) {
            const std::string path = object.value("path", "");
            if (path.size() >= pathEnd.size() && path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
                return &object;
        }
        return nullptr;
    }
    static bool JinxIsLive(const nlohmann::json& scene) {
        const nlohmann::json* jinx = Find(scene, "AnswerGroup/JinxButton");
        return jinx && (*jinx)["components"]["UI_Button"].value("isInteractable", false) && jinx->value("alpha", 0.0) > 0.5;
    }
};

// Paused at a moment of the round, for 3 s and for 10 s, the game does not move; resumed,
// it goes on exactly as a run that was never paused.
TEST_F(ScriptedPause, NothingMovesInTheBackgroundAndTheGameGoesOnFromWhereItStopped) {
    struct Case {
        const char* moment;
        double after; // seconds after Play
        bool live;    // the answer buttons are live then
    };
    const Case cases[] = {
        {"as the round opens", 1.0, false},
        {"in the countdown", 3.0, false},
        {"with the answer buttons live", 7.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        const std::string at = std::string(TO_THE_ROUND) + "wait " + std::to_string(c.after) + "\n";
        const e2e::BinaryResult paused = Play(at + DumpTo("before.json") + "pause\nwait 3\n" + DumpTo("3s.json") +
                                              "wait 7\n" + DumpTo("10s.json") + "resume\nwait 5.5\n" +
                                              DumpTo("resumed.json"));
        ASSERT_EQ(paused.status, 0) << paused.output;
        const e2e::BinaryResult straight = Play(at + "wait 5.5\n" + DumpTo("straight.json"));
        ASSERT_EQ(straight.status, 0) << straight.output;

        const nlohmann::json before = Scene("before.json");
        ASSERT_TRUE(before.is_object());
        EXPECT_EQ(JinxIsLive(before), c.live);
        EXPECT_EQ(Scene("3s.json"), before) << "the game moved on in the background";
        EXPECT_EQ(Scene("10s.json"), before) << "the game moved on in the background";
        const nlohmann::json resumed = Scene("resumed.json");
        EXPECT_TRUE(JinxIsLive(resumed)) << "5.5 s after the return, the answer buttons are live";
        EXPECT_EQ(resumed, Scene("straight.json")) << "the pause changed the game's course";
        if (HasFailure()) return;
    }
}

TEST_F(ScriptedPause, TouchesAndKeysAreRefusedWhilePaused) {
    const char* const commands[] = {"tap @OnQuickGameButtonPressed", "down @OnQuickGameButtonPressed", "key Escape"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        const e2e::BinaryResult run = Play(std::string("wait 2\npause\nwait 1\n") + command + "\n");
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("script.txt:4: the game is paused: no touch or key reaches it (resume first)"),
                  std::string::npos)
            << run.output;
    }
    // A finger already down when the game went to the background is lifted after the return.
    const e2e::BinaryResult held = Play(std::string("wait 2\ndown @OnQuickGameButtonPressed\npause\nmove 10,10\n"));
    EXPECT_EQ(held.status, 2) << held.output;
    const e2e::BinaryResult back =
        Play(std::string("wait 2\ndown @OnQuickGameButtonPressed\npause\nwait 1\nresume\nup\nwait 1\n") +
             DumpTo("lobby.json"));
    EXPECT_EQ(back.status, 0) << back.output;
    const nlohmann::json lobby = Scene("lobby.json");
    EXPECT_NE(Find(lobby, "QuickGamePanel"), nullptr) << "the press went through";
}

} // namespace
} // namespace tw::test

/*
 * Checks the two developer keys by queueing key presses and stepping frames: R rebuilds the
 * current scene, X asks for one screenshot with a numbered file name in the data folder. The
 * fixture makes its own Input current for each test and puts the previous one back afterwards.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/RestartScene.h"
#include "core/ScreenshotTaker.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "support/ServiceFixture.h"

using namespace tw;

namespace {

class DeveloperToolsTest : public test::ServiceFixture {
protected:
    Input input;
    std::optional<EventSystem> events;
    Input* previousInput = nullptr;

    void SetUp() override {
        ServiceFixture::SetUp();
        previousInput = Input::SetCurrent(&input);
        events.emplace(*engine, input);
    }
    void TearDown() override {
        // The event system was built on the engine and the input, so it goes before the base
        // fixture is taken down.
        events.reset();
        Input::SetCurrent(previousInput);
        ServiceFixture::TearDown();
    }
};

TEST_F(DeveloperToolsTest, KeyRReloadsTheSceneAndKeepsWhatSurvivesLoads) {
    int builds = 0;
    engine->RegisterScene("Main", [&](Engine& e) {
        ++builds;
        e.CreateObject("Menu")->AddComponent<RestartScene>();
    });
    ASSERT_TRUE(engine->LoadSceneNow("Main"));
    SceneObject* kept = engine->CreateObject("Kept");
    engine->MarkKeepAcrossLoads(kept);
    // 30 is set after the first load, so the 60 expected at the end has to come from the rebuilt
    // scene.
    engine->Display().targetFrameRate = 30;

    engine->AdvanceFrames(2);
    input.QueueKeyDown(Key::Q);
    engine->Frame(Engine::FRAME_60);
    EXPECT_EQ(builds, 1);

    input.QueueKeyDown(Key::R);
    engine->Frame(Engine::FRAME_60);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(engine->FindObject("Kept"), kept);
    EXPECT_NE(engine->FindObject("Menu"), nullptr);
    // One root is Kept, the other the rebuilt Menu; an old Menu left behind would make three.
    EXPECT_EQ(engine->RootCount(), 2u);
    EXPECT_EQ(engine->Display().targetFrameRate, 60) << "set again by the rebuilt RestartScene";
}

TEST_F(DeveloperToolsTest, KeyXSavesAScreenshotInTheDataFolder) {
    std::vector<std::string> paths;
    ScreenshotTaker::captureScreen = [&](const std::string& p) { paths.push_back(p); };
    engine->CreateObject("Tools")->AddComponent<ScreenshotTaker>();
    engine->Frame(Engine::FRAME_60);
    input.QueueKeyDown(Key::X);
    engine->Frame(Engine::FRAME_60);
    engine->Frame(Engine::FRAME_60);
    // The hook is static and refers to the local paths, so it is cleared before a failing ASSERT
    // can leave the test.
    ScreenshotTaker::captureScreen = nullptr;

    ASSERT_EQ(paths.size(), 1u);
    std::smatch m;
    const std::string prefix = folder.string() + "/screen_";
    ASSERT_EQ(paths[0].rfind(prefix, 0), 0u) << paths[0];
    const std::string rest = paths[0].substr(prefix.size());
    ASSERT_TRUE(std::regex_match(rest, m, std::regex("([1-9][0-9]*)\\.JPEG"))) << paths[0];
    const int number = std::stoi(m[1]);
    EXPECT_GE(number, 1);
    EXPECT_LE(number, 99998);
}

} // namespace

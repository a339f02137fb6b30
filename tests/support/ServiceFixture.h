#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "app/GameScene.h"
#include "consent_ads/AdsController.h"
#include "core/GameSettings.h"
#include "core/Globals.h"
#include "core/UserPreferences.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RectTransform.h"
#include "engine/system/Device.h"
#include "engine/system/Files.h"
#include "engine/system/Log.h"
#include "engine/system/Resources.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UISystem.h"
#include "localisation/GameLanguage.h"
#include "localisation/LanguageController.h"
#include "round/OurQuestions.h"
#include "widgets/CanvasScalerMatchToAspectRatio.h"

#ifndef TWINSAY_TEST_TMP
#define TWINSAY_TEST_TMP "/tmp/twinsay-test-tmp"
#endif

namespace tw::test {

// A folder of the running test's own, emptied: TWINSAY_TEST_TMP/<prefix><Suite.Test>-<pid>.
inline std::filesystem::path FreshTestFolder(const std::string& prefix = "") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + info->test_suite_name() + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const auto folder = std::filesystem::path(TWINSAY_TEST_TMP) / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A folder of its own with a short name, /tmp/twinsay-XXXXXX, removed with the object: for
// what has a length limit, such as a Unix socket's path (107 bytes), which a folder in the
// build tree of a deep checkout exceeds.
class ShortTempFolder {
public:
    ShortTempFolder() {
        char name[] = "/tmp/twinsay-XXXXXX";
        if (::mkdtemp(name)) path = name;
        EXPECT_FALSE(path.empty()) << "cannot make a folder under /tmp";
    }
    ~ShortTempFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    ShortTempFolder(const ShortTempFolder&) = delete;
    ShortTempFolder& operator=(const ShortTempFolder&) = delete;
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// Forgets the scene services, as a new process of the game starts without them.
inline void ResetGameServices() {
    Globals::ResetForTests();
    UserPreferences::ResetForTests();
    GameSettings::ResetForTests();
    OurQuestions::ResetForTests();
    LanguageController::ResetForTests();
    AdsController::ResetForTests();
    GameLanguage::ResetForTests();
}

// A fresh engine, a fake device with an empty data folder of its own, a captured log, and
// the scene services forgotten before and after each test.
class ServiceFixture : public ::testing::Test {
protected:
    std::filesystem::path folder;
    FakeDevice device;
    CapturingLogSink log;
    std::optional<Engine> engine;

    void SetUp() override {
        folder = FreshTestFolder();
        device.dataPath = folder.string();
        log.Clear();
        Device::SetCurrent(&device);
        ResetServices();
        engine.emplace();
    }

    void TearDown() override {
        engine.reset(); // destroys the services, which sets their quit flags
        ResetServices();
        Device::SetCurrent(nullptr);
        ActiveFileOps() = PosixFileOps();
        Resources::SetRoot(TWINSAY_SOURCE_ASSETS);
        std::filesystem::remove_all(folder);
    }

    static void ResetServices() { ResetGameServices(); }
};

// The game harness: the services of ServiceFixture on a screen (1080 x 2340 unless a test
// starts another) with the real UI system and input path, every game class registered, and a
// virtual clock at 60 frames a second. Taps go through the event system as a finger's would.
class GameHarness : public ServiceFixture {
protected:
    static constexpr double FRAME = Engine::FRAME_60;
    // Slack for "within one frame of its nominal time".
    static constexpr double ONE_FRAME = FRAME + 1e-6;

    std::optional<UISystem> ui;
    std::optional<Input> input;
    std::optional<EventSystem> events;

    void SetUp() override {
        static const bool registered = [] {
            app::RegisterGameComponents();
            return true;
        }();
        (void)registered;
        ServiceFixture::SetUp();
        Resources::SetRoot(TWINSAY_SOURCE_ASSETS);
        StartUi({1080.f, 2340.f});
    }

    void TearDown() override {
        StopUi();
        ServiceFixture::TearDown();
    }

    // A new engine on a screen of this size, as at the start of the game.
    void StartEngine(Vec2 screen) {
        engine.emplace();
        StartUi(screen);
    }
    void StopEngine() {
        StopUi();
        engine.reset();
    }

    void StartUi(Vec2 screen) {
        ui.emplace(*engine, screen);
        CanvasScalerMatchToAspectRatio::screenSize = [this] { return ui->ScreenSize(); };
        engine->SetLatePhase([this] { ui->Layout(); });
        input.emplace();
        Input::SetCurrent(&*input);
        events.emplace(*engine, *input, &*ui);
    }
    // The event system and the late phase go before the engine's objects.
    void StopUi() {
        events.reset();
        if (engine) engine->SetLatePhase(nullptr);
        CanvasScalerMatchToAspectRatio::screenSize = nullptr;
        if (Input::Current() == &*input) Input::SetCurrent(nullptr);
        input.reset();
        // The UI system is used by the engine's late phase only, which is gone now.
        ui.reset();
    }

    // Presses an object's centre through the real input path: down in the next frame, up
    // `hold` seconds later. Runs the frames of the hold.
    void Tap(const SceneObject* target, double hold = 0.05) {
        ASSERT_NE(target, nullptr);
        const Vec2 centre = ScreenRect(target).Center();
        input->QueuePointerDown(centre);
        engine->Frame(FRAME);
        input->QueuePointerUp(centre);
        engine->Advance(hold);
    }

    void RunFor(double seconds) { engine->Advance(seconds); }
    // Runs frames until the engine's clock reaches `time` (to within half a frame).
    void RunUntil(double time) {
        while (engine->Time() + FRAME * 0.5 < time)
            engine->Frame(FRAME);
    }
};

} // namespace tw::test

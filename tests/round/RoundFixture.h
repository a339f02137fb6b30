#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "core/CoreRegistration.h"
#include "core/Globals.h"
#include "core/UserPreferences.h"
#include "localisation/GameLanguage.h"
#include "localisation/LanguageController.h"
#include "localisation/LocalisationRegistration.h"
#include "menus/MenusRegistration.h"
#include "menus/UI_Button.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/EventSystem.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PlatformRegistration.h"
#include "platform/RectTransform.h"
#include "platform/Resources.h"
#include "platform/Template.h"
#include "platform/UIRegistration.h"
#include "platform/UISystem.h"
#include "round/IGameLobby.h"
#include "round/QuickGameController.h"
#include "round/QuickGameUI.h"
#include "round/RoundRegistration.h"

#ifndef TWINSAY_TEST_TMP
#define TWINSAY_TEST_TMP "/tmp/twinsay-test-tmp"
#endif

namespace tw::test {

// Stands in for a lobby: counts what the round and the summary ask of it. (A real lobby
// destroys its panel, with the round and the summary, at the end of its shrinking.)
class FakeLobby : public Component, public IGameLobby {
public:
    int fadeIns = 0;
    int compacts = 0;
    void FadeIn() override { ++fadeIns; }
    void CompactPanel() override { ++compacts; }
};

// A portrait screen at the reference resolution with the real UI system, input path and
// services, a lobby double to play rounds in, and a captured log. The clock is virtual: 60
// frames a second unless a test says otherwise.
class RoundFixture : public ::testing::Test {
protected:
    static constexpr double FRAME = Engine::FRAME_60;
    // Slack for "within one frame of its nominal time".
    static constexpr double ONE_FRAME = FRAME + 1e-6;

    std::filesystem::path folder;
    FakeDevice device;
    CapturingLogSink log;
    std::optional<Engine> engine;
    std::optional<UISystem> ui;
    std::optional<Input> input;
    std::optional<EventSystem> events;
    SceneObject* lobby = nullptr;
    FakeLobby* lobbyController = nullptr;

    void SetUp() override {
        static const bool registered = [] {
            RegisterPlatformComponents();
            RegisterUIComponents();
            RegisterCoreComponents();
            RegisterLocalisationComponents();
            RegisterMenusComponents();
            RegisterRoundComponents();
            return true;
        }();
        (void)registered;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        folder = std::filesystem::path(TWINSAY_TEST_TMP) / (name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        device.dataPath = folder.string();
        Device::SetCurrent(&device);
        Resources::SetRoot(TWINSAY_SOURCE_ASSETS);
        ResetServices();
        engine.emplace();
        ui.emplace(*engine, Vec2{1080.f, 2340.f});
        engine->SetLatePhase([this] { ui->Layout(); });
        input.emplace();
        Input::SetCurrent(&*input);
        events.emplace(*engine, *input, &*ui);
        lobby = engine->CreateObject("Lobby");
        lobbyController = lobby->AddComponent<FakeLobby>();
    }

    void TearDown() override {
        events.reset();
        engine.reset();
        ui.reset();
        Input::SetCurrent(nullptr);
        input.reset();
        ResetServices();
        Device::SetCurrent(nullptr);
        std::filesystem::remove_all(folder);
    }

    static void ResetServices() {
        Globals::ResetForTests();
        UserPreferences::ResetForTests();
        LanguageController::ResetForTests();
        GameLanguage::ResetForTests();
    }

    // Creates a round inside the lobby and hands it the lobby, as Play does.
    QuickGameUI* StartRound(const std::string& templateName = "QuickGame") {
        SceneObject* root = Template::Instantiate(templateName, lobby);
        if (!root) return nullptr;
        auto* screen = root->GetComponent<QuickGameUI>();
        if (screen) screen->PassGameLobby(lobby);
        return screen;
    }

    SceneObject* Round() const { return lobby && lobby->ChildCount() > 0 ? lobby->Child(0) : nullptr; }
    QuickGameController* Controller() const {
        return Round() ? Round()->GetComponent<QuickGameController>() : nullptr;
    }
    SceneObject* Summary() const { return lobby && lobby->ChildCount() > 1 ? lobby->Child(1) : nullptr; }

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

    // Runs frames until the engine's clock reaches `time` (to within a frame).
    void RunUntil(double time) {
        while (engine->Time() + FRAME * 0.5 < time)
            engine->Frame(FRAME);
    }
};

} // namespace tw::test

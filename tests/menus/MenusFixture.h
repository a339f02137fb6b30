#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "app/GameScene.h"
#include "consent_ads/AdsController.h"
#include "core/CanvasScalerMatchToAspectRatio.h"
#include "core/DES.h"
#include "core/Globals.h"
#include "core/UserPreferences.h"
#include "localisation/GameLanguage.h"
#include "localisation/LanguageController.h"
#include "menus/UI_Background.h"
#include "menus/UI_Button.h"
#include "menus/UI_DynamicPanelCreation.h"
#include "menus/UI_MainMenu.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/EventSystem.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/Resources.h"
#include "platform/UISystem.h"

#ifndef TWINSAY_TEST_TMP
#define TWINSAY_TEST_TMP "/tmp/twinsay-test-tmp"
#endif

namespace tw::test {

// The game's own scene on a 1080 x 2340 screen (or another size) with the real UI system, input
// path and services, a fake device with an empty data folder, and a captured log. The clock is
// virtual, 60 frames a second. Tests either build the whole scene (BuildGame) or place objects
// of their own.
class MenusFixture : public ::testing::Test {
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

    void SetUp() override {
        static const bool registered = [] {
            app::RegisterGameComponents();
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
        StartEngine({1080.f, 2340.f});
    }

    void TearDown() override {
        StopEngine();
        ResetServices();
        Device::SetCurrent(nullptr);
        std::filesystem::remove_all(folder);
    }

    void StartEngine(Vec2 screen) {
        engine.emplace();
        ui.emplace(*engine, screen);
        CanvasScalerMatchToAspectRatio::screenSize = [this] { return ui->ScreenSize(); };
        engine->SetLatePhase([this] { ui->Layout(); });
        input.emplace();
        Input::SetCurrent(&*input);
        events.emplace(*engine, *input, &*ui);
    }

    void StopEngine() {
        events.reset();
        engine.reset();
        ui.reset();
        CanvasScalerMatchToAspectRatio::screenSize = nullptr;
        Input::SetCurrent(nullptr);
        input.reset();
    }

    static void ResetServices() {
        Globals::ResetForTests();
        UserPreferences::ResetForTests();
        LanguageController::ResetForTests();
        AdsController::ResetForTests();
        GameLanguage::ResetForTests();
    }

    // The player data as a returning player left it, written before the game starts.
    void SavePlayer(bool bumpButtonInMainMenu, int completedGames, bool howToPlayWatched = false) {
        UserPreferences* store = UserPreferences::instance();
        ASSERT_NE(store, nullptr);
        store->playerData.bumpButtonInMainMenu = bumpButtonInMainMenu;
        store->playerData.completedGamesNumber = completedGames;
        store->playerData.howToPlayWatched = howToPlayWatched;
        ASSERT_TRUE(store->Save());
        // The next run reads the file afresh.
        StopEngine();
        ResetServices();
        StartEngine(ui ? ui->ScreenSize() : Vec2{1080.f, 2340.f});
    }

    // The game's scene, then its first frame (the menu's Start runs the consent check).
    void BuildGame() {
        app::BuildGameScene(*engine, {});
        engine->Frame(FRAME);
    }

    // The record in the player data file, as the next start would read it.
    std::optional<PlayerData> SavedPlayer() const {
        const auto text = files::ReadWhole(folder / "userPreferences.dat");
        const auto json = text ? DES::DecryptFromBase64(*text, UserPreferences::DESKey) : std::nullopt;
        return json ? PlayerData::FromJson(*json) : std::nullopt;
    }

    PlayerData& Player() { return UserPreferences::instance()->playerData; }
    UI_MainMenu* Menu() const { return engine->FindFirst<UI_MainMenu>(); }
    UI_Background* Background() const { return engine->FindFirst<UI_Background>(); }
    SceneObject* Object(std::string_view path) const { return engine->FindObject(path); }
    UI_Button* ButtonAt(std::string_view path) const {
        SceneObject* o = Object(path);
        return o ? o->GetComponent<UI_Button>() : nullptr;
    }
    // The panel controller of class T at the top level, if one is there and not going.
    template <class T> T* Find() const { return engine->FindFirst<T>(); }

    // Presses an object's centre through the real input path: down in the next frame, up
    // `hold` seconds later; then runs frames until a pressed button's event has fired.
    void Tap(const SceneObject* target, double hold = 0.05) {
        ASSERT_NE(target, nullptr);
        const Vec2 centre = ScreenRect(target).Center();
        input->QueuePointerDown(centre);
        engine->Frame(FRAME);
        input->QueuePointerUp(centre);
        engine->Advance(hold);
    }
    void Tap(std::string_view path, double hold = 0.05) { Tap(Object(path), hold); }
    // Taps a button and runs until its press event has fired (shrink and grow-back).
    void Press(std::string_view path) {
        Tap(path);
        engine->Advance(0.2);
    }

    void RunFor(double seconds) { engine->Advance(seconds); }
    // Runs frames until the clock reaches `time` (to within half a frame).
    void RunUntil(double time) {
        while (engine->Time() + FRAME * 0.5 < time)
            engine->Frame(FRAME);
    }
};

} // namespace tw::test

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/DES.h"
#include "menus/UI_Background.h"
#include "menus/UI_DynamicPanelCreation.h"
#include "menus/UI_MainMenu.h"
#include "support/ServiceFixture.h"
#include "widgets/UI_Button.h"

namespace tw::test {

// The game harness with the game's own scene at hand: tests either build the whole scene
// (BuildGame) or place objects of their own.
class MenusFixture : public GameHarness {
protected:
    using GameHarness::Tap;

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

    void Tap(std::string_view path, double hold = 0.05) { Tap(Object(path), hold); }
    // Taps a button and runs until its press event has fired (shrink and grow-back).
    void Press(std::string_view path) {
        Tap(path);
        engine->Advance(0.2);
    }
};

} // namespace tw::test

#include "app/GameScene.h"

#include "consent_ads/FacebookAnalyticsController.h"
#include "core/Globals.h"
#include "core/RestartScene.h"
#include "core/ScreenshotTaker.h"
#include "core/UserPreferences.h"
#include "engine/scene/Engine.h"
#include "engine/templates/Template.h"
#include "localisation/LanguageController.h"
#include "menus/MenusRegistration.h"
#include "menus/UI_Background.h"

namespace tw::app {

// Every class a template may name: the menus register every layer below them first.
// Registering twice is harmless.
void RegisterGameComponents() {
    RegisterMenusComponents();
}

namespace {
constexpr const char* BACKGROUND_TEMPLATE = "Background";
constexpr const char* MAIN_MENU_TEMPLATE = "MainMenu";
constexpr const char* ANALYTICS_OBJECT = "FacebookAnalytics";
} // namespace

// The game's one scene: the animated background, the analytics component and the main menu,
// which is the hub of every other screen. The services come first, in their start-up order:
// the global settings (display settings, random seed), the player data, and the string tables,
// which every text of the menu is filled from when the menu is created, so before its first
// frame. The background, the services and the analytics component survive a scene reload and
// are not created twice.
void BuildGameScene(Engine& engine, const SceneSettings& settings) {
    Globals::instance();
    UserPreferences::instance();
    LanguageController::instance();

    // After a reload the background is still there, perhaps in the adult colours of a lobby
    // that is gone now: the new menu shows the default ones.
    if (UI_Background* background = engine.FindFirst<UI_Background>())
        background->ChangeBackgroundColorsToDefault();
    else
        Template::Instantiate(BACKGROUND_TEMPLATE);
    if (!engine.FindFirst<FacebookAnalyticsController>()) {
        SceneObject* analytics = engine.CreateObject(ANALYTICS_OBJECT);
        analytics->AddComponent<FacebookAnalyticsController>();
        // Created once with the game: a reload is no new activation of the app.
        engine.MarkKeepAcrossLoads(analytics);
    }
    Template::Instantiate(MAIN_MENU_TEMPLATE);

    if (settings.developerTools) {
        SceneObject* tools = engine.CreateObject("DeveloperTools");
        tools->AddComponent<RestartScene>();
        tools->AddComponent<ScreenshotTaker>();
    }
}

} // namespace tw::app

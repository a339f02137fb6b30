#include "app/GameScene.h"

#include <string_view>
#include <vector>

#include "consent_ads/FacebookAnalyticsController.h"
#include "consent_ads/RODO.h"
#include "core/Globals.h"
#include "core/RestartScene.h"
#include "core/ScreenshotTaker.h"
#include "core/UserPreferences.h"
#include "engine/scene/Engine.h"
#include "engine/system/Device.h"
#include "engine/system/Log.h"
#include "engine/templates/Template.h"
#include "engine/templates/TemplateCheck.h"
#include "localisation/LanguageController.h"
#include "menus/MenusRegistration.h"
#include "menus/UI_Background.h"
#include "menus/UI_MainMenu.h"
#include "menus/UI_SharedDeckOffer.h"
#include "round/QuestionDecks.h"
#include "round/QuickGameUI.h"

namespace tw::app {

// Every class a template may name: the menus register every layer below them first.
// Registering twice is harmless.
void RegisterGameComponents() {
    RegisterMenusComponents();
}

void RegisterFirstScreenComponents() {
    RegisterMainMenuComponents();
}

namespace {
constexpr const char* BACKGROUND_TEMPLATE = "Background";
constexpr const char* MAIN_MENU_TEMPLATE = "MainMenu";
constexpr const char* SHARED_DECK_OFFER_TEMPLATE = "SharedDeckOffer";
constexpr const char* ANALYTICS_OBJECT = "FacebookAnalytics";
} // namespace

// The game creates these by name; the others only through template references, which can
// name nothing but a file of the templates folder, and every one of those is checked.
std::span<const std::string_view> GameTemplatesCreatedByName() {
    static constexpr std::string_view CREATED_BY_NAME[] = {
        BACKGROUND_TEMPLATE, MAIN_MENU_TEMPLATE,          RODO::INFO_PANEL,
        RODO::PRIVACY_MENU,  RODO::CANCEL_CONSENT_NOTICE, SHARED_DECK_OFFER_TEMPLATE};
    return CREATED_BY_NAME;
}

std::string BrokenTemplatesMessage(const std::vector<BrokenTemplate>& broken) {
    for (const BrokenTemplate& t : broken)
        Log::Error("[Templates] " + t.file + ": " + t.reason);
    if (broken.empty()) return {};
    std::string message = "broken template " + broken.front().file + ": " + broken.front().reason;
    if (broken.size() > 1)
        message += " (and " + std::to_string(broken.size() - 1) + " more broken, listed in the log)";
    return message;
}

std::string CheckGameTemplates() {
    RegisterGameComponents();
    if (std::string error = BrokenTemplatesMessage(CheckTemplates(GameTemplatesCreatedByName()));
        !error.empty())
        return error;
    // The decks' banks are named by the deck index rather than by a template.
    return QuestionDecks::Check();
}

std::string CheckGameStringTables() {
    static constexpr std::string_view NAMED_BY_THE_CODE[] = {
        QuickGameUI::QUESTION_NUMBER_SECTION, UI_MainMenu::SAVE_FAILED_SECTION, UI_MainMenu::SAVE_FAILED_DISK_FULL_SECTION,
        UI_MainMenu::SAVE_FAILED_READ_ONLY_SECTION};
    std::string message = LanguageController::CheckShippedTables(NAMED_BY_THE_CODE);
    if (!message.empty()) Log::Error("[Language] " + message);
    return message;
}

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
    // Opened with a shared deck's link: the game asks before it stores anything.
    if (Device* device = Device::Current())
        if (const std::string link = device->TakeSharedDeck(); !link.empty())
            if (SceneObject* offer = Template::Instantiate(SHARED_DECK_OFFER_TEMPLATE))
                if (auto* dialog = offer->GetComponent<UI_SharedDeckOffer>()) dialog->Offer(link);

    if (settings.developerTools) {
        SceneObject* tools = engine.CreateObject("DeveloperTools");
        tools->AddComponent<RestartScene>();
        tools->AddComponent<ScreenshotTaker>();
    }
}

} // namespace tw::app

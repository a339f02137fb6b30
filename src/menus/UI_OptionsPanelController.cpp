/*
 * Runs the options panel: it shows the stored sound, vibration and language choices, writes each
 * change back at once and redraws from the stored values. Awake starts the backdrop's fade and
 * fills in the contents while they are invisible; the contents fade in only when the panel
 * component on the same object reports that it has finished extending. The buttons become live at
 * the end of that second fade and go dead again when Back starts the closing. ShowSettings is the
 * common path for display, so the button handlers change data first and call it last.
 */
#include "menus/UI_OptionsPanelController.h"

#include <string>
#include <utility>

#include "consent_ads/RODO.h"
#include "core/GameSettings.h"
#include "core/Globals.h"
#include "core/UserPreferences.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Tween.h"
#include "engine/system/Device.h"
#include "engine/system/Haptics.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/templates/Template.h"
#include "localisation/LanguageController.h"
#include "menus/UI_DynamicPanelCreation.h"
#include "widgets/GraphicsExtensions.h"
#include "widgets/UI_Button.h"
#include "widgets/UI_ChoiceChip.h"

namespace tw {

// The strings are the names under which fields and handlers are registered. They are separate from
// the C++ names, so renaming a member does not rename its entry, and a layout that uses an entry
// has to be changed with it.
void UI_OptionsPanelController::BindMethods() {
    Registry::Class<UI_OptionsPanelController>("UI_OptionsPanelController")
        .Field("canvasGroup", &UI_OptionsPanelController::canvasGroup)
        .Field("fadeBackground", &UI_OptionsPanelController::fadeBackground)
        .Field("backButton", &UI_OptionsPanelController::backButton)
        .Field("privacyButton", &UI_OptionsPanelController::privacyButton)
        .Field("rateUsButton", &UI_OptionsPanelController::rateUsButton)
        .Field("soundButton", &UI_OptionsPanelController::soundButton)
        .Field("soundLabel", &UI_OptionsPanelController::soundLabel)
        .Field("soundSwitch", &UI_OptionsPanelController::soundSwitch)
        .Field("soundKnob", &UI_OptionsPanelController::soundKnob)
        .Field("vibrationButton", &UI_OptionsPanelController::vibrationButton)
        .Field("vibrationLabel", &UI_OptionsPanelController::vibrationLabel)
        .Field("vibrationSwitch", &UI_OptionsPanelController::vibrationSwitch)
        .Field("vibrationKnob", &UI_OptionsPanelController::vibrationKnob)
        .Field("languageDeviceButton", &UI_OptionsPanelController::languageDeviceButton)
        .Field("languageEnglishButton", &UI_OptionsPanelController::languageEnglishButton)
        .Field("languagePolishButton", &UI_OptionsPanelController::languagePolishButton)
        .Handler("OnLanguageButtonPressed", &UI_OptionsPanelController::OnLanguageButtonPressed)
        .Handler("OnSoundButtonPressed", &UI_OptionsPanelController::OnSoundButtonPressed)
        .Handler("OnVibrationButtonPressed", &UI_OptionsPanelController::OnVibrationButtonPressed)
        .Handler("OnBackButtonPressed", &UI_OptionsPanelController::OnBackButtonPressed)
        .Handler("OnPrivacyButtonPressed", &UI_OptionsPanelController::OnPrivacyButtonPressed)
        .Handler("OnRateUsButtonPressed", &UI_OptionsPanelController::OnRateUsButtonPressed)
        .Handler("FadeIn", &UI_OptionsPanelController::FadeIn);
}

// The contents are made transparent and their buttons dead at once, because the panel is still
// growing; only the backdrop starts to fade here. ShowSettings runs now so that the labels, knobs
// and chips are right before they can be seen.
void UI_OptionsPanelController::Awake() {
    if (CanvasGroup* g = canvasGroup.Get()) g->alpha = 0.f;
    BackgroundFadingTween(0.f);
    Tween::Value(this, 0.f, 1.f, BACKGROUND_FADE_SECONDS)
        .OnUpdate(&UI_OptionsPanelController::BackgroundFadingTween);
    SetButtonsInteraction(false);
    ShowSettings();
}

// The listener is added and removed with the component's enabled state, so the pair must stay
// matched: the same object and the same method in both. It is the link that starts the contents'
// fade-in.
void UI_OptionsPanelController::OnEnable() {
    if (UI_DynamicPanelCreation* panel = Panel())
        panel->OnPanelExtendingCompleted.AddListener(this, &UI_OptionsPanelController::FadeIn, "FadeIn");
}

void UI_OptionsPanelController::OnDisable() {
    if (UI_DynamicPanelCreation* panel = Panel())
        panel->OnPanelExtendingCompleted.RemoveListener(this, &UI_OptionsPanelController::FadeIn);
}

UI_DynamicPanelCreation* UI_OptionsPanelController::Panel() const {
    return Owner()->GetComponent<UI_DynamicPanelCreation>();
}

void UI_OptionsPanelController::SetButtonsInteraction(bool interactable) {
    for (const Ref<UI_Button>& button :
         {backButton, privacyButton, rateUsButton, soundButton, vibrationButton, languageDeviceButton,
          languageEnglishButton, languagePolishButton})
        if (UI_Button* b = button.Get()) b->isInteractable = interactable;
}

void UI_OptionsPanelController::FadeIn() {
    Tween::Value(this, 0.f, 1.f, FADE_IN_SECONDS)
        .OnUpdate(&UI_OptionsPanelController::FadingTween)
        .OnComplete(&UI_OptionsPanelController::OnFadeInCompleted);
}

// The panel may have been told to close while the fade-in was still running. In that case the
// buttons stay dead, since making them live here would undo what the closing did.
void UI_OptionsPanelController::OnFadeInCompleted() {
    const UI_DynamicPanelCreation* panel = Panel();
    if (panel && panel->HasCompacted()) return;
    SetButtonsInteraction(true);
}

// The buttons go dead before the tween starts, so no press is taken while the contents disappear.
void UI_OptionsPanelController::FadeOut() {
    SetButtonsInteraction(false);
    Tween::Value(this, 1.f, 0.f, FADE_OUT_SECONDS).OnUpdate(&UI_OptionsPanelController::FadingTween);
}

// The main menu is not called: it never left.
void UI_OptionsPanelController::OnBackButtonPressed() {
    UI_DynamicPanelCreation* panel = Panel();
    // The result of the compaction decides: if the panel refuses it, nothing fades and the buttons
    // stay as they are. Once it is accepted, the contents vanish in 0.1 s, while the backdrop
    // takes 0.5 s.
    if (!panel || !panel->CompactPanelBackToOrigin()) return;
    FadeOut();
    Tween::Value(this, 1.f, 0.f, BACKGROUND_FADE_SECONDS)
        .OnUpdate(&UI_OptionsPanelController::BackgroundFadingTween);
}

void UI_OptionsPanelController::OnPrivacyButtonPressed() {
    Template::Instantiate(RODO::PRIVACY_MENU);
}

// Whether the store page opens is the platform's concern; the panel neither waits nor checks.
void UI_OptionsPanelController::OnRateUsButtonPressed() {
    if (Device* device = Device::Current())
        device->OpenUrl(Globals::RateAppLink());
    else
        Log::Warning("[Options] No device to open the store page with");
}

// The flag is flipped in the shared player data before Save, and ShowSettings then reads the same
// data back, so the switch shows the stored value and not a copy kept here. Without player data a
// press does nothing.
void UI_OptionsPanelController::OnSoundButtonPressed() {
    UserPreferences* preferences = UserPreferences::instance();
    if (!preferences) return;
    preferences->playerData.sound = !preferences->playerData.sound;
    preferences->Save(); // stops what plays when it turns sound off
    ShowSettings();
}

void UI_OptionsPanelController::OnVibrationButtonPressed() {
    UserPreferences* preferences = UserPreferences::instance();
    if (!preferences) return;
    preferences->playerData.vibration = !preferences->playerData.vibration;
    preferences->Save();
    // Tested after the flip, so the pulse comes only when vibration has just been turned on.
    if (preferences->playerData.vibration) Haptics::Pulse(Haptics::SHORT_PULSE_MS);
    ShowSettings();
}

void UI_OptionsPanelController::OnLanguageButtonPressed(const std::string& language) {
    // The button's string is turned into a language value once, and that value serves both the
    // settings file and the live tables. SettingFor converts it back to the stored form, so the
    // file gets the controller's own spelling rather than the button's argument.
    const SystemLanguage choice = LanguageController::ChoiceFromSetting(language);
    if (GameSettings* settings = GameSettings::instance()) {
        settings->language = LanguageController::SettingFor(choice);
        settings->Save();
    }
    // The tables must change language before ShowSettings, which builds the switch labels from
    // them; in the other order the labels would keep the old language until the next redraw.
    if (LanguageController* strings = LanguageController::instance()) strings->ApplyChosenLanguage(choice);
    ShowSettings(); // the switches' labels are this panel's own
}

void UI_OptionsPanelController::ShowSettings() {
    const UserPreferences* preferences = UserPreferences::instance();
    // A copy of the player data, or a default-made one when there is none, so the switches can be
    // drawn in either case.
    const PlayerData data = preferences ? preferences->playerData : PlayerData{};
    ShowSetting(data.sound, SOUND_SECTION, soundLabel.Get(), soundSwitch.Get(), soundKnob.Get());
    ShowSetting(data.vibration, VIBRATION_SECTION, vibrationLabel.Get(), vibrationSwitch.Get(),
                vibrationKnob.Get());
    const GameSettings* settings = GameSettings::instance();
    const SystemLanguage chosen =
        LanguageController::ChoiceFromSetting(settings ? settings->language : std::string());
    // Unknown stands for following the device. The pairs hold pointers to the member references,
    // and each chip is compared with the chosen value: if Polish is chosen, the Polish chip is
    // selected and the other two are explicitly deselected.
    const std::pair<const Ref<UI_Button>*, SystemLanguage> chips[] = {
        {&languageDeviceButton, SystemLanguage::Unknown},
        {&languageEnglishButton, SystemLanguage::English},
        {&languagePolishButton, SystemLanguage::Polish}};
    for (const auto& [button, language] : chips)
        if (const UI_Button* b = button->Get())
            if (auto* chip = b->Owner()->GetComponent<UI_ChoiceChip>()) chip->SetSelected(language == chosen);
}

// Label, track and knob are handled separately, and a null one is skipped without affecting the
// others.
void UI_OptionsPanelController::ShowSetting(bool on, const char* section, Text* label, Image* track,
                                            Image* knob) const {
    if (label) {
        if (const LanguageController* language = LanguageController::instance()) {
            fmt::dynamic_format_arg_store<fmt::format_context> state;
            // The state word is itself looked up and then put into the section's pattern: with the
            // pattern "Sound: {0}" and the English word "on", the label reads "Sound: on".
            state.push_back(language->GetStringWithSpaces(on ? ON_SECTION : OFF_SECTION));
            // The pattern comes from the string table and is parsed at run time, so a malformed
            // one throws here. The error is logged, the label keeps its former text, and the track
            // and knob are still updated.
            try {
                label->text = language->GetStringFormat(section, state);
            } catch (const fmt::format_error& e) {
                Log::Error(std::string("[Options] The text of ") + section + " is no pattern: " + e.what());
            }
        }
    }
    if (track) track->color = on ? TRACK_ON : TRACK_OFF;
    if (knob) {
        knob->color = on ? KNOB_ON : KNOB_OFF;
        knob->Owner()->Rect().anchoredPosition.x = on ? KNOB_ON_X : -KNOB_ON_X;
    }
}

void UI_OptionsPanelController::FadingTween(float value) {
    if (CanvasGroup* g = canvasGroup.Get()) g->alpha = value;
}

// The tween's value is a share of the greatest dimming, not the alpha itself: at 0.5 with a
// maximum of 0.8 the backdrop's alpha is 0.4.
void UI_OptionsPanelController::BackgroundFadingTween(float value) {
    GraphicsExtensions::SetAlpha(fadeBackground.Get(), maxFadeBackgroundAlpha * value);
}

} // namespace tw

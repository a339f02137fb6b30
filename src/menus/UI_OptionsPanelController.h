#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/system/Math.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tw {

class UI_Button;
class UI_DynamicPanelCreation;

// The options panel, grown out of the main menu's options button over a dimmed backdrop, with
// the main menu unchanged beneath it: the Sound and Vibration switches, Back, privacy (the
// privacy menu, where the consent can be withdrawn) and rate us (the game's page in the app
// store). Its buttons are live from the end of the contents' fade-in until the panel starts
// closing.
//
// A switch shows its setting in words ("Sound: on") and as a knob on a track (right and white
// for on, left and dim for off). A press turns the setting over in the player data and saves
// it at once, which applies it from the next cue on: switching sound off stops what plays;
// switching vibration on gives one pulse to show it. Below them, the language: the device's,
// English or Polish, kept in the settings file beside the player data.
class UI_OptionsPanelController : public Component {
public:
    static constexpr float FADE_IN_SECONDS = 0.5f;
    static constexpr float FADE_OUT_SECONDS = 0.1f;
    static constexpr float BACKGROUND_FADE_SECONDS = 0.5f;
    // The knob's x on its track, for on (and the opposite for off).
    static constexpr float KNOB_ON_X = 33.f;
    static constexpr Color TRACK_ON{1.f, 1.f, 1.f, 1.f};
    static constexpr Color KNOB_ON{0x6C / 255.f, 0x4B / 255.f, 0xD8 / 255.f, 1.f};
    static constexpr Color TRACK_OFF{0x3A / 255.f, 0x25 / 255.f, 0x90 / 255.f, 1.f};
    static constexpr Color KNOB_OFF{0xEC / 255.f, 0xE6 / 255.f, 0xFB / 255.f, 1.f};
    // String table sections: "<name>: {0}" and the two states.
    static constexpr const char* SOUND_SECTION = "Options_Sound";
    static constexpr const char* VIBRATION_SECTION = "Options_Vibration";
    static constexpr const char* ON_SECTION = "Options_On";
    static constexpr const char* OFF_SECTION = "Options_Off";

    Ref<CanvasGroup> canvasGroup;
    // The dimming backdrop; only its alpha changes.
    Ref<Image> fadeBackground;
    Ref<UI_Button> backButton;
    Ref<UI_Button> privacyButton;
    Ref<UI_Button> rateUsButton;
    Ref<UI_Button> soundButton;
    Ref<Text> soundLabel;
    Ref<Image> soundSwitch; // the track
    Ref<Image> soundKnob;
    Ref<UI_Button> vibrationButton;
    Ref<Text> vibrationLabel;
    Ref<Image> vibrationSwitch;
    Ref<Image> vibrationKnob;
    // The language chips: the device's language, English, Polish (each a UI_Button beside a
    // UI_ChoiceChip); the chosen one is filled.
    Ref<UI_Button> languageDeviceButton;
    Ref<UI_Button> languageEnglishButton;
    Ref<UI_Button> languagePolishButton;

    void OnSoundButtonPressed();
    void OnVibrationButtonPressed();
    // A language chip, bound with its language: "Device", "English" or "Polish". The choice is
    // saved in the settings and applies at once: the game's texts (this panel's and the menu's
    // included), and from the next round on the questions and the how-to-play.
    void OnLanguageButtonPressed(const std::string& language);
    // Shows both settings as the player data holds them.
    void ShowSettings();

    void OnBackButtonPressed();
    // Creates a privacy menu at the top level; the panel stays open and live beneath it.
    void OnPrivacyButtonPressed();
    // Opens the store page through the device; the panel stays open.
    void OnRateUsButtonPressed();

    void FadeIn();
    void FadeOut();
    void SetButtonsInteraction(bool interactable);

    void FadingTween(float value);
    void BackgroundFadingTween(float value);
    void OnFadeInCompleted();

    float MaxFadeBackgroundAlpha() const { return maxFadeBackgroundAlpha; }

    static void BindMethods();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    UI_DynamicPanelCreation* Panel() const;
    void ShowSetting(bool on, const char* section, Text* label, Image* track, Image* knob) const;

    float maxFadeBackgroundAlpha = 0.8f;
};

} // namespace tw

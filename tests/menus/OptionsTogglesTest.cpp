// The options panel's Sound and Vibration switches: each shows its setting in the player's
// language, a press turns it over, saves it at once and applies it from the next event; and
// the grown panel holds them and its other buttons apart on both phone shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenusFixture.h"
#include "backends/sdl/SdlFontLibrary.h"
#include "backends/sdl/SdlFontMetrics.h"
#include "engine/system/Haptics.h"
#include "engine/system/Sound.h"
#include "engine/ui/RectLayout.h"
#include "menus/UI_OptionsPanelController.h"

namespace tw::test {
namespace {

struct Language {
    const char* name;
    const char* device; // the device's language
    const char* soundOn;
    const char* soundOff;
    const char* vibrationOn;
    const char* vibrationOff;
};
const Language ENGLISH{"English", "English", "Sound: on", "Sound: off", "Vibration: on", "Vibration: off"};
const Language POLISH{"Polish", "Polish", "Dźwięk: wł.", "Dźwięk: wył.", "Wibracje: wł.", "Wibracje: wył."};

class OptionsToggles : public MenusFixture {
protected:
    RecordingSoundService sound;
    RecordingHaptics haptics;
    UI_OptionsPanelController* options = nullptr;

    void SetUp() override {
        MenusFixture::SetUp();
        Sound::SetCurrent(&sound);
        Haptics::SetCurrent(&haptics);
    }
    void TearDown() override {
        Sound::SetCurrent(nullptr);
        Haptics::SetCurrent(nullptr);
        MenusFixture::TearDown();
        Sound::SetEnabled(true);
        Haptics::SetEnabled(true);
    }
    // The game in this language, its options panel open and live.
    void Open(const Language& language) {
        device.language = language.device;
        SavePlayer(false, 1, true);
        BuildGame();
        ButtonAt("MainMenu/OptionsButton")->OnButtonPressed.Invoke();
        options = Find<UI_OptionsPanelController>();
        ASSERT_NE(options, nullptr);
        RunFor(1.2);
        ASSERT_TRUE(options->soundButton->isInteractable);
    }
    std::string SoundText() const { return options->soundLabel->text; }
    std::string VibrationText() const { return options->vibrationLabel->text; }
    static float KnobX(const Ref<Image>& knob) { return knob->Owner()->Rect().anchoredPosition.x; }
};

class OptionsTogglesInBothLanguages : public OptionsToggles, public ::testing::WithParamInterface<Language> {};

// A press turns the setting over, in the record and in the file at once, and shows it in words
// and with the knob. Sound off stops what plays and mutes the next cue; vibration off means no
// pulse, and on again gives one pulse to show it. The other setting never moves.
TEST_P(OptionsTogglesInBothLanguages, ShowTheirStateAndSaveEachPressAtOnce) {
    const Language& l = GetParam();
    Open(l);
    EXPECT_EQ(SoundText(), l.soundOn);
    EXPECT_EQ(VibrationText(), l.vibrationOn);
    EXPECT_GT(KnobX(options->soundKnob), 0.f);

    Tap("OptionsPanel/Panel/Contents/SoundButton");
    RunFor(0.2);
    EXPECT_EQ(sound.Count(SoundCue::Click), 1); // the press itself, while sound was still on
    EXPECT_EQ(sound.stopAlls, 1);
    EXPECT_FALSE(Player().sound);
    ASSERT_TRUE(SavedPlayer());
    EXPECT_FALSE(SavedPlayer()->sound);
    EXPECT_TRUE(SavedPlayer()->vibration);
    EXPECT_EQ(SoundText(), l.soundOff);
    EXPECT_EQ(VibrationText(), l.vibrationOn);
    EXPECT_LT(KnobX(options->soundKnob), 0.f);
    EXPECT_GT(KnobX(options->vibrationKnob), 0.f);
    EXPECT_NE(options->soundSwitch->color, options->vibrationSwitch->color);

    Tap("OptionsPanel/Panel/Contents/VibrationButton/Switch"); // the switch is part of its button
    RunFor(0.2);
    EXPECT_EQ(sound.Count(SoundCue::Click), 1); // sound is off now
    EXPECT_FALSE(SavedPlayer()->vibration);
    EXPECT_EQ(VibrationText(), l.vibrationOff);
    EXPECT_TRUE(haptics.pulses.empty());
    EXPECT_EQ(options->soundSwitch->color, options->vibrationSwitch->color);

    options->vibrationButton->OnButtonPressed.Invoke();
    EXPECT_EQ(haptics.pulses, (std::vector<RecordingHaptics::Pulsed>{{Haptics::SHORT_PULSE_MS, 0.0}}));
    options->soundButton->OnButtonPressed.Invoke();
    EXPECT_EQ(SavedPlayer(), Player());
    EXPECT_TRUE(SavedPlayer()->sound && SavedPlayer()->vibration);
    EXPECT_TRUE(Sound::Enabled());
    EXPECT_EQ(SoundText(), l.soundOn);
    Tap("OptionsPanel/Panel/Contents/PrivacyButton");
    EXPECT_EQ(sound.Count(SoundCue::Click), 2);
}

// A panel opened later shows what was saved before.
TEST_P(OptionsTogglesInBothLanguages, AReopenedPanelShowsTheSavedSettings) {
    const Language& l = GetParam();
    device.language = l.device;
    UserPreferences::instance()->playerData.sound = false;
    ASSERT_TRUE(UserPreferences::instance()->Save());
    Open(l);
    EXPECT_EQ(SoundText(), l.soundOff);
    EXPECT_EQ(VibrationText(), l.vibrationOn);
    EXPECT_FALSE(Sound::Enabled());
    EXPECT_TRUE(Haptics::Enabled());
}

INSTANTIATE_TEST_SUITE_P(Languages, OptionsTogglesInBothLanguages, ::testing::Values(ENGLISH, POLISH),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

struct Shape {
    const char* name;
    Vec2 screen;
};

class OptionsPanelLayout : public OptionsToggles,
                           public ::testing::WithParamInterface<std::tuple<Shape, Language>> {};

// On both phone shapes and in both languages the five buttons lie inside the grown panel,
// below its title, apart from each other, the panel below the menu's logo, and every state's
// words fit beside the switch in the game's own font.
TEST_P(OptionsPanelLayout, HoldsTheSwitchesWithoutCrowding) {
    const auto& [shape, language] = GetParam();
    StopEngine();
    StartEngine(shape.screen);
    Open(language);
    const Rect panel = ScreenRect(Object("OptionsPanel/Panel"));
    const Rect title = ScreenRect(Object("OptionsPanel/Panel/Contents/Title"));
    std::vector<Rect> buttons;
    for (const char* name : {"SoundButton", "VibrationButton", "PrivacyButton", "RateUsButton", "BackButton"})
        buttons.push_back(ScreenRect(Object(std::string("OptionsPanel/Panel/Contents/") + name)));
    const float unit = buttons[0].width / 720.f; // screen pixels per canvas unit
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE("button " + std::to_string(i));
        const Rect& b = buttons[i];
        // Screen y grows downwards: the title above the first button, the panel round all.
        EXPECT_GE(b.y, i == 0 ? title.YMax() : buttons[i - 1].YMax() + 20.f * unit);
        EXPECT_GE(b.x, panel.x + 60.f * unit);
        EXPECT_LE(b.XMax(), panel.XMax() - 60.f * unit);
        EXPECT_LE(b.YMax(), panel.YMax() - 60.f * unit);
    }
    // The menu's logo stays whole above the panel, not cut by its top edge, and the panel ends
    // inside the screen.
    EXPECT_LE(ScreenRect(Object("MainMenu/Logo")).YMax(), panel.y);
    EXPECT_LE(panel.YMax(), ScreenRect(Object("MainMenu")).YMax());

    // The privacy menu, opened from here, covers the whole panel: nothing of the options
    // (its Back button) shows round the dialog.
    options->OnPrivacyButtonPressed();
    RunFor(1.0);
    const Rect privacy = ScreenRect(Object("RODO_Privacy_Menu/Window"));
    EXPECT_LE(privacy.x, panel.x);
    EXPECT_LE(privacy.y, panel.y);
    EXPECT_GE(privacy.XMax(), panel.XMax());
    EXPECT_GE(privacy.YMax(), panel.YMax());
    EXPECT_LE(privacy.YMax(), ScreenRect(Object("MainMenu")).YMax());

    SdlFontLibrary fonts;
    std::string error;
    ASSERT_TRUE(fonts.LoadFolder(std::string(TWINSAY_SOURCE_ASSETS) + "/fonts", error)) << error;
    const SdlFontMetrics metrics(fonts);
    const float room = ScreenRect(options->soundLabel->Owner()).width;
    const float switchLeft = ScreenRect(options->soundSwitch->Owner()).x;
    EXPECT_LE(ScreenRect(options->soundLabel->Owner()).XMax(), switchLeft);
    for (const char* words : {language.soundOn, language.soundOff, language.vibrationOn, language.vibrationOff}) {
        const Text* label = options->soundLabel.Get();
        EXPECT_LE(metrics.MeasureWidth(label->font, label->fontSize, words) * unit, room) << words;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, OptionsPanelLayout,
    ::testing::Combine(::testing::Values(Shape{"SixByThirteen", {1080.f, 2340.f}}, Shape{"NineBySixteen", {1080.f, 1920.f}}),
                       ::testing::Values(ENGLISH, POLISH)),
    [](const ::testing::TestParamInfo<std::tuple<Shape, Language>>& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

} // namespace
} // namespace tw::test

// The desktop's sound on SDL's mixer, with SDL's dummy audio driver standing in for a sound
// card: every cue loads, several sound at once, stopping fades them; and with no audio device
// the service stays silent and harmless.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <filesystem>
#include <optional>
#include <string>

#include "backends/sdl/SdlHaptics.h"
#include "backends/sdl/SdlSound.h"
#include "engine/system/Log.h"

namespace tw {
namespace {

// Sets SDL_AUDIODRIVER for the test's lifetime.
class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        if (const char* old = SDL_getenv("SDL_AUDIODRIVER")) previous = old;
        SDL_setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (previous)
            SDL_setenv("SDL_AUDIODRIVER", previous->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::optional<std::string> previous;
};

const std::string SOUNDS = std::string(TWINSAY_SOURCE_ASSETS) + "/sounds";

TEST(SdlSound, LoadsEveryCueOnceAndPlaysSeveralAtOnce) {
    AudioDriver driver("dummy");
    CapturingLogSink log;
    SdlSound sound;
    std::string error;
    ASSERT_TRUE(sound.Open(SOUNDS, error)) << error;
    EXPECT_EQ(sound.LoadedCues(), static_cast<int>(ALL_SOUND_CUES.size())) << log.Dump();
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0) << log.Dump();
    EXPECT_TRUE(log.Contains("8 sounds on dummy at 44100 Hz")) << log.Dump();
    EXPECT_EQ(Mix_AllocateChannels(-1), SdlSound::MIXED_CHANNELS);

    sound.Play(SoundCue::Sweep);
    sound.Play(SoundCue::Match);
    sound.Play(SoundCue::Match); // the same cue again sounds beside itself
    EXPECT_EQ(Mix_Playing(-1), 3);
    sound.Stop(SoundCue::Sweep);
    int fading = 0;
    for (int channel = 0; channel < SdlSound::MIXED_CHANNELS; ++channel)
        fading += Mix_Playing(channel) && Mix_FadingChannel(channel) == MIX_FADING_OUT ? 1 : 0;
    EXPECT_EQ(fading, 1);
    sound.StopAll();
    for (int channel = 0; channel < SdlSound::MIXED_CHANNELS; ++channel)
        if (Mix_Playing(channel)) {
            EXPECT_EQ(Mix_FadingChannel(channel), MIX_FADING_OUT) << channel;
        }

    // Sixteen channels: more cues at once than that drop the newest, never the ones playing.
    for (int i = 0; i < SdlSound::MIXED_CHANNELS + 4; ++i)
        sound.Play(SoundCue::Click);
    EXPECT_LE(Mix_Playing(-1), SdlSound::MIXED_CHANNELS);
}

// A missing file silences its cue alone; no audio device silences the whole service, which
// says why once and then takes every call without effect.
TEST(SdlSound, MissingFilesAndAMissingDeviceLeaveItSilentAndHarmless) {
    {
        AudioDriver driver("dummy");
        CapturingLogSink log;
        SdlSound sound;
        std::string error;
        ASSERT_TRUE(sound.Open((std::filesystem::path(TWINSAY_TEST_TMP) / "no-such-sounds").string(), error));
        EXPECT_EQ(sound.LoadedCues(), 0);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), static_cast<int>(ALL_SOUND_CUES.size()));
        sound.Play(SoundCue::Tick);
        EXPECT_EQ(Mix_Playing(-1), 0);
    }
    AudioDriver driver("no-such-driver");
    SdlSound sound;
    std::string error;
    EXPECT_FALSE(sound.Open(SOUNDS, error));
    EXPECT_FALSE(sound.IsOpen());
    EXPECT_NE(error.find("audio"), std::string::npos) << error;
    sound.Play(SoundCue::Match);
    sound.Stop(SoundCue::Match);
    sound.StopAll();
}

// No machine the tests run on has a vibration motor: the haptics say so and a pulse is nothing.
TEST(SdlHaptics, WithoutAHapticDeviceAPulseIsNothing) {
    SdlHaptics haptics;
    if (haptics.Open()) GTEST_SKIP() << "this machine has a haptic device";
    EXPECT_FALSE(haptics.IsOpen());
    haptics.Pulse(40);
}

} // namespace
} // namespace tw

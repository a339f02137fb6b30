// The process-wide sound and vibration: a service behind an on/off switch, and the cues'
// names, each with its file among the assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/system/Haptics.h"
#include "engine/system/Sound.h"

namespace tw {
namespace {

class SoundAndHaptics : public ::testing::Test {
protected:
    RecordingSoundService sound;
    RecordingHaptics haptics;
    void SetUp() override {
        Sound::SetCurrent(&sound);
        Haptics::SetCurrent(&haptics);
        Sound::SetEnabled(true);
        Haptics::SetEnabled(true);
    }
    void TearDown() override {
        Sound::SetCurrent(nullptr);
        Haptics::SetCurrent(nullptr);
        Sound::SetEnabled(true);
        Haptics::SetEnabled(true);
    }
};

// Switched off, nothing reaches the service and what plays is stopped, once; switched on
// again, cues play from the next one on. Stopping goes through whatever the switch says.
TEST_F(SoundAndHaptics, TheSwitchGatesPlayingAndSwitchingOffStopsWhatPlays) {
    Sound::Play(SoundCue::Tick);
    Sound::SetEnabled(false);
    EXPECT_EQ(sound.stopAlls, 1);
    Sound::SetEnabled(false); // already off: nothing more to stop
    EXPECT_EQ(sound.stopAlls, 1);
    Sound::Play(SoundCue::Match);
    Sound::Stop(SoundCue::Sweep);
    Sound::SetEnabled(true);
    Sound::Play(SoundCue::NoMatch);
    EXPECT_EQ(sound.played, (std::vector<RecordingSoundService::Played>{{SoundCue::Tick, 0.0}, {SoundCue::NoMatch, 0.0}}));
    EXPECT_EQ(sound.stopped, std::vector<SoundCue>{SoundCue::Sweep});
    EXPECT_EQ(sound.stopAlls, 1);

    Haptics::Pulse(40);
    Haptics::SetEnabled(false);
    Haptics::Pulse(80);
    Haptics::SetEnabled(true);
    Haptics::Pulse(0); // no length, no pulse
    Haptics::Pulse(80);
    EXPECT_EQ(haptics.pulses, (std::vector<RecordingHaptics::Pulsed>{{40, 0.0}, {80, 0.0}}));
}

TEST_F(SoundAndHaptics, WithoutAServiceNothingHappensAndInstallingHandsBackThePrevious) {
    EXPECT_EQ(Sound::SetCurrent(nullptr), &sound);
    EXPECT_EQ(Haptics::SetCurrent(nullptr), &haptics);
    Sound::Play(SoundCue::Click);
    Sound::StopAll();
    Sound::SetEnabled(false);
    Haptics::Pulse(40);
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(sound.stopAlls, 0);
    EXPECT_TRUE(haptics.pulses.empty());
}

// Each cue has a name of its own that reads back, and a sound file of that name.
TEST(SoundCues, NamesReadBackAndNameTheirFiles) {
    std::set<std::string> names;
    for (SoundCue cue : ALL_SOUND_CUES) {
        const std::string name(SoundCueName(cue));
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.insert(name).second) << "named twice";
        EXPECT_EQ(SoundCueFromName(name), cue);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::string(TWINSAY_SOURCE_ASSETS) + "/sounds/" + name + ".ogg"));
    }
    EXPECT_EQ(SoundCueFromName("Tick"), std::nullopt);
    EXPECT_EQ(SoundCueFromName(""), std::nullopt);
}

} // namespace
} // namespace tw

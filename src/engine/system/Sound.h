#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tw {

// The game's sound effects, one file each under assets/sounds/ named after the cue
// ("tick" -> sounds/tick.ogg).
enum class SoundCue {
    Tick,       // each countdown digit
    SayIt,      // the say-it prompt appears
    Match,      // an answer: the players said the same
    NoMatch,    // an answer: they did not
    Sweep,      // the summary's ring starts filling
    Fanfare,    // the summary's final score
    FanfareBig, // the final score, when it is a high one
    Click,      // a button press
};

inline constexpr std::array<SoundCue, 8> ALL_SOUND_CUES{SoundCue::Tick,    SoundCue::SayIt,      SoundCue::Match,
                                                        SoundCue::NoMatch, SoundCue::Sweep,      SoundCue::Fanfare,
                                                        SoundCue::FanfareBig, SoundCue::Click};

// "tick", "sayit", "match", "nomatch", "sweep", "fanfare", "fanfare_big", "click".
std::string_view SoundCueName(SoundCue cue);
std::optional<SoundCue> SoundCueFromName(std::string_view name);

// What plays the cues: SDL's mixer on the desktop, WebAudio in the browser, nothing when
// headless, a recording in tests. Play starts a cue at once, over whatever else plays; a
// cue played again while it still sounds starts once more beside itself.
class ISoundService {
public:
    virtual ~ISoundService() = default;
    virtual void Play(SoundCue cue) = 0;
    // Stops every instance of the cue that is still sounding.
    virtual void Stop(SoundCue cue) = 0;
    virtual void StopAll() = 0;
};

// The process-wide sound, as the game calls it: the current service behind an on/off switch.
// With no service, or switched off, nothing plays; switching off stops what plays. The
// switch follows the player's Sound setting (the player-data store sets it when it loads and
// whenever it saves), so a change applies from the next cue on.
class Sound {
public:
    static void Play(SoundCue cue);
    static void Stop(SoundCue cue);
    static void StopAll();

    static void SetEnabled(bool enabled);
    static bool Enabled();

    static ISoundService* Current();
    // Installs a service (null: none); returns the previous one.
    static ISoundService* SetCurrent(ISoundService* service);
};

// Plays nothing and keeps what it was asked, for tests: each cue with the clock's time when
// it was played (the clock is optional).
class RecordingSoundService : public ISoundService {
public:
    struct Played {
        SoundCue cue;
        double at;
        bool operator==(const Played&) const = default;
    };

    std::function<double()> clock;
    std::vector<Played> played;
    std::vector<SoundCue> stopped;
    int stopAlls = 0;

    void Play(SoundCue cue) override { played.push_back({cue, clock ? clock() : 0.0}); }
    void Stop(SoundCue cue) override { stopped.push_back(cue); }
    void StopAll() override { ++stopAlls; }

    int Count(SoundCue cue) const;
    // The times at which the cue was played, in order.
    std::vector<double> TimesOf(SoundCue cue) const;
    void Clear() {
        played.clear();
        stopped.clear();
        stopAlls = 0;
    }
};

} // namespace tw

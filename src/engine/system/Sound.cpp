/*
 * Forwards cue requests to one installed service, and converts cues to and from their names. Two
 * file-local variables hold all the state: the service pointer and the on/off switch. Starting a
 * cue needs both, while stopping needs only a service.
 */
#include "engine/system/Sound.h"

#include <algorithm>
#include <utility>

namespace tw {

namespace {
// Not owned: replacing it deletes nothing, so whoever installs a service must keep it alive until
// another takes its place.
ISoundService* currentService = nullptr;
bool soundEnabled = true;
} // namespace

std::string_view SoundCueName(SoundCue cue) {
    switch (cue) {
    case SoundCue::Tick: return "tick";
    case SoundCue::SayIt: return "sayit";
    case SoundCue::Match: return "match";
    case SoundCue::NoMatch: return "nomatch";
    case SoundCue::Sweep: return "sweep";
    case SoundCue::Fanfare: return "fanfare";
    case SoundCue::FanfareBig: return "fanfare_big";
    case SoundCue::Click: return "click";
    }
    return "";
}

// Searches the names SoundCueName gives, so both directions agree; a cue left out of
// ALL_SOUND_CUES would not be found.
std::optional<SoundCue> SoundCueFromName(std::string_view name) {
    for (SoundCue cue : ALL_SOUND_CUES)
        if (SoundCueName(cue) == name) return cue;
    return std::nullopt;
}

void Sound::Play(SoundCue cue) {
    if (soundEnabled && currentService) currentService->Play(cue);
}

void Sound::Stop(SoundCue cue) {
    if (currentService) currentService->Stop(cue);
}

void Sound::StopAll() {
    if (currentService) currentService->StopAll();
}

void Sound::SetEnabled(bool enabled) {
    // Acts only on the change from on to off; repeating SetEnabled(false) makes no further StopAll
    // call.
    if (soundEnabled && !enabled) StopAll();
    soundEnabled = enabled;
}

bool Sound::Enabled() {
    return soundEnabled;
}

ISoundService* Sound::Current() {
    return currentService;
}

ISoundService* Sound::SetCurrent(ISoundService* service) {
    return std::exchange(currentService, service);
}

int RecordingSoundService::Count(SoundCue cue) const {
    return static_cast<int>(std::count_if(played.begin(), played.end(), [cue](const Played& p) { return p.cue == cue; }));
}

std::vector<double> RecordingSoundService::TimesOf(SoundCue cue) const {
    std::vector<double> times;
    for (const Played& p : played)
        if (p.cue == cue) times.push_back(p.at);
    return times;
}

} // namespace tw

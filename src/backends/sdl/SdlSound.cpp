#include "backends/sdl/SdlSound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/system/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace tw {

namespace {
std::size_t Index(SoundCue cue) {
    return static_cast<std::size_t>(cue);
}
} // namespace

SdlSound::~SdlSound() {
    Close();
}

namespace {
std::string CueFile(const std::string& folder, SoundCue cue) {
    return folder + "/" + std::string(SoundCueName(cue)) + ".ogg";
}
} // namespace

bool SdlSound::OpenDevice(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    audioStarted = true;
    // Ogg Vorbis is the format of the game's sounds; WAV is always built in.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        Log::Warning(std::string("[Sound] No Ogg Vorbis decoder: ") + Mix_GetError());
    if (Mix_OpenAudio(SAMPLE_RATE, MIX_DEFAULT_FORMAT, 2, BUFFER_FRAMES) != 0) {
        error = std::string("no audio device: ") + Mix_GetError();
        Close();
        return false;
    }
    mixerOpen = true;
    Mix_AllocateChannels(MIXED_CHANNELS);
    Mix_Volume(-1, CUE_VOLUME);
    return true;
}

void SdlSound::LogOpened() {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    const char* driver = SDL_GetCurrentAudioDriver();
#ifdef __EMSCRIPTEN__
    const int cues = foundCues; // decoded over the next frames
#else
    const int cues = LoadedCues();
#endif
    Log::Info("[Sound] " + std::to_string(cues) + " sounds on " + (driver ? driver : "?") + " at " +
              std::to_string(frequency) + " Hz, " + std::to_string(channels) + " channels, buffer of " +
              std::to_string(BUFFER_FRAMES) + " frames");
}

#ifndef __EMSCRIPTEN__

bool SdlSound::Open(const std::string& soundsFolder, std::string& error) {
    Close();
    if (!OpenDevice(error)) return false;
    for (SoundCue cue : ALL_SOUND_CUES) {
        const std::string file = CueFile(soundsFolder, cue);
        chunks[Index(cue)] = Mix_LoadWAV(file.c_str());
        if (!chunks[Index(cue)])
            Log::Warning("[Sound] Cannot load " + file + " (" + Mix_GetError() + "); that cue stays silent");
    }
    LogOpened();
    return true;
}

#else

bool SdlSound::Open(const std::string& soundsFolder, std::string& error) {
    Close();
    folder = soundsFolder;
    decoded = {};
    deviceTried = false;
    firstFrameSeen = false;
    foundCues = 0;
    for (SoundCue cue : ALL_SOUND_CUES) {
        if (SDL_RWops* file = SDL_RWFromFile(CueFile(folder, cue).c_str(), "rb")) {
            SDL_RWclose(file);
            ++foundCues;
        }
    }
    (void)error; // the device's failure is logged when it is opened
    RequestLaterFrame();
    return true;
}

void SdlSound::RequestLaterFrame() {
    if (laterFrame == 0) laterFrame = emscripten_request_animation_frame(&SdlSound::OnLaterFrame, this);
}

int SdlSound::OnLaterFrame(double, void* self) {
    auto* sound = static_cast<SdlSound*>(self);
    sound->laterFrame = 0;
    sound->LaterFrame();
    return EM_FALSE; // once; LaterFrame asks again while there is work left
}

// Runs before the game's frame in the same animation frame: the first call is the first
// frame's, so the work starts with the second.
void SdlSound::LaterFrame() {
    if (!firstFrameSeen) {
        firstFrameSeen = true;
        RequestLaterFrame();
        return;
    }
    if (!deviceTried) {
        OpenDeviceLate();
        if (mixerOpen) RequestLaterFrame();
        return;
    }
    for (SoundCue cue : ALL_SOUND_CUES) {
        if (decoded[Index(cue)]) continue;
        Decode(cue);
        RequestLaterFrame();
        return;
    }
}

void SdlSound::OpenDeviceLate() {
    deviceTried = true;
    std::string why;
    if (OpenDevice(why))
        LogOpened();
    else
        Log::Info("[Sound] The game runs silent: " + why);
}

void SdlSound::Decode(SoundCue cue) {
    if (decoded[Index(cue)]) return;
    decoded[Index(cue)] = true;
    const std::string file = CueFile(folder, cue);
    chunks[Index(cue)] = Mix_LoadWAV(file.c_str());
    if (!chunks[Index(cue)])
        Log::Warning("[Sound] Cannot load " + file + " (" + Mix_GetError() + "); that cue stays silent");
}

#endif

int SdlSound::LoadedCues() const {
    int loaded = 0;
    for (const Mix_Chunk* chunk : chunks)
        loaded += chunk ? 1 : 0;
    return loaded;
}

void SdlSound::Close() {
#ifdef __EMSCRIPTEN__
    if (laterFrame != 0) emscripten_cancel_animation_frame(laterFrame);
    laterFrame = 0;
    deviceTried = true; // nothing more opens until the next Open
    decoded.fill(true);
#endif
    if (mixerOpen) {
        Mix_HaltChannel(-1);
        for (Mix_Chunk*& chunk : chunks) {
            if (chunk) Mix_FreeChunk(chunk);
            chunk = nullptr;
        }
        Mix_CloseAudio();
        mixerOpen = false;
    }
    if (audioStarted) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted = false;
    }
}

void SdlSound::Play(SoundCue cue) {
#ifdef __EMSCRIPTEN__
    if (!deviceTried) OpenDeviceLate();
    if (mixerOpen) Decode(cue);
#endif
    if (!mixerOpen) return;
    Mix_Chunk* chunk = chunks[Index(cue)];
    // With every channel busy the cue is dropped: a sound cut off would be worse than one
    // missed among sixteen.
    if (chunk) Mix_PlayChannel(-1, chunk, 0);
}

void SdlSound::Stop(SoundCue cue) {
    if (!mixerOpen || !chunks[Index(cue)]) return;
    for (int channel = 0; channel < MIXED_CHANNELS; ++channel)
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == chunks[Index(cue)])
            Mix_FadeOutChannel(channel, STOP_FADE_MS);
}

void SdlSound::StopAll() {
    if (mixerOpen) Mix_FadeOutChannel(-1, STOP_FADE_MS);
}

} // namespace tw

#pragma once

#include <optional>
#include <string>

#include "engine/system/Device.h"

namespace tw {

// The desktop device: SDL's per-user folder, the preferred locale, the browser.
class SdlDevice : public Device {
public:
    struct Options {
        std::string dataDir;                 // "" = SDL_GetPrefPath
        std::optional<std::string> language; // overrides the system language (an English name)
        std::optional<std::string> region;   // overrides the region, passed on as given
        bool openBrowser = true;             // false: web addresses are logged, not opened (headless)
    };

    explicit SdlDevice(Options options);

    std::string SystemLanguage() const override { return language; }
    std::optional<std::string> Region() const override { return region; }
    std::string ApplicationId() const override;
    std::string PersistentDataPath() const override;
    // Only https addresses are handed to the browser; anything else is refused and logged.
    bool OpenUrl(const std::string& url) override;
    void Quit() override { quitRequested = true; }
    bool QuitRequested() const override { return quitRequested; }

    // Goes to the background or comes back; repeated notices of the same state are dropped
    // (a minimised window and the system's "entering background" arrive together).
    void SetPaused(bool paused);
    bool Paused() const { return paused; }

    // Whether a web address may be handed to the browser.
    static bool IsAcceptableUrl(const std::string& url);

private:
    Options options;
    std::string language;
    std::optional<std::string> region;
    mutable std::string dataPath;
    bool quitRequested = false;
    bool paused = false;
};

} // namespace tw

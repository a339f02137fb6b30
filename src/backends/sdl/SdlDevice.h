#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/system/Device.h"

namespace tw {

// The desktop device: the per-user data folder, the preferred locale, the browser.
class SdlDevice : public Device {
public:
    struct Options {
        std::string dataDir;                 // "" = the per-user folder (PerUserDataFolder)
        std::optional<std::string> language; // overrides the system language (an English name)
        std::optional<std::string> region;   // overrides the region, passed on as given
        bool openBrowser = true;             // false: web addresses are logged, not opened (headless)
        // The languages the game has texts for (English names). Of the system's list of
        // preferred languages, the first of these is taken; without any, the first the table
        // of LanguageNames knows. Empty: the first known, whatever it is.
        std::vector<std::string> spokenLanguages;
    };

    explicit SdlDevice(Options options);

    std::string SystemLanguage() const override { return language; }
    bool LanguageGivenForRun() const override { return languageGiven; }
    std::optional<std::string> Region() const override { return region; }
    std::string ApplicationId() const override;
    // The data folder, created on the first call: --data-dir, else the per-user folder.
    // Empty (the player data is then kept in memory only; logged) when there is no per-user
    // folder or the folder cannot be created.
    std::string PersistentDataPath() const override;
    // The folder PersistentDataPath() uses, without creating it; "" when there is none.
    std::string DataFolder() const;
    // The per-user data folder on Linux: $XDG_DATA_HOME/twinsay when XDG_DATA_HOME is an
    // absolute path, else <home>/.local/share/twinsay with $HOME, or when HOME is unset, empty
    // or relative, the account's home folder from the password database. A home of "/" does
    // not count. "" when nothing is left, and when the home folder taken is not a folder that
    // exists (`isFolder` says; the game never makes a home folder, such as /nonexistent for a
    // service account run as root). Without `isFolder`, any home counts.
    static std::string PerUserDataFolder(const char* xdgDataHome, const char* home, const std::string& accountHome,
                                         const std::function<bool(const std::string&)>& isFolder = {});
    // Only https addresses are handed to the browser; anything else is refused and logged.
    bool OpenUrl(const std::string& url) override;
    // The browser: the Web Share API, else the clipboard. The desktop: the clipboard (headless
    // runs only log it).
    bool ShareLink(const std::string& url) override;
    std::string ShareBaseUrl() const override;
    std::string TakeSharedDeck() override;
    void ForgetSharedDeck() override;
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
    bool languageGiven = false;
    std::optional<std::string> region;
    mutable std::string dataPath;
    mutable bool dataPathChosen = false;
    bool quitRequested = false;
    bool paused = false;
};

} // namespace tw

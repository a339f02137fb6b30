#include "backends/sdl/SdlDevice.h"

#include <SDL.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/system/LanguageNames.h"
#include "engine/system/LocaleEnvironment.h"
#include "engine/system/Log.h"

#ifdef __EMSCRIPTEN__
#include "backends/web/WebPage.h"
#endif

#ifndef TWINSAY_APP_ID
#define TWINSAY_APP_ID "com.twinsay.game"
#endif

namespace tw {

SdlDevice::SdlDevice(Options opts) : options(std::move(opts)) {
    // The preferred locale is read once: the game decides its language at start-up.
    std::string systemLanguage;
    std::optional<std::string> systemRegion;
    std::string source;
#if defined(__unix__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__) && !defined(__APPLE__)
    // On a Unix desktop the locale variables are the system's answer, in gettext's order; SDL
    // reads only LANG and LANGUAGE there.
    const LocalePreference preferred =
        LocalePreferenceFromEnvironment(LocaleEnvironmentOfProcess(), options.spokenLanguages);
    if (!preferred.languageCode.empty()) {
        systemLanguage = LanguageNameFromCode(preferred.languageCode);
        if (preferred.region && !preferred.region->empty()) systemRegion = preferred.region;
        source = preferred.source;
    }
#else
    // Elsewhere SDL asks the system itself.
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // The first of the list the game speaks, else the first.
        const SDL_Locale* chosen = locales[0].language ? &locales[0] : nullptr;
        for (const SDL_Locale* l = locales; chosen && l->language; ++l) {
            const std::string name = LanguageNameFromCode(l->language);
            if (std::find(options.spokenLanguages.begin(), options.spokenLanguages.end(), name) !=
                options.spokenLanguages.end()) {
                chosen = l;
                break;
            }
        }
        if (chosen) {
            systemLanguage = LanguageNameFromCode(chosen->language);
            if (chosen->country && *chosen->country) systemRegion = std::string(chosen->country);
            source = "the system";
        }
        SDL_free(locales);
    }
#endif
    if (options.language) {
        language = *options.language;
        languageGiven = true;
        source = "--language";
        if (CanonicalLanguageName(language).empty())
            Log::Warning("[Device] '" + language +
                         "' (--language) is no language the game knows; it plays in English");
    } else {
        language = systemLanguage;
    }
    region = options.region ? options.region : systemRegion;
    if (region && region->empty()) region.reset();
    Log::Info("[Device] Language " + (language.empty() ? std::string("none") : language) +
              (source.empty() ? std::string() : " (from " + source + ")") + ", region " +
              (region ? *region : std::string("none")));
}

std::string SdlDevice::ApplicationId() const {
    return TWINSAY_APP_ID;
}

namespace {

// An absolute folder other than the root, without its trailing slashes; "" otherwise.
std::string UsableBase(const char* folder) {
    if (!folder || folder[0] != '/') return {};
    std::string base = folder;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

std::string AccountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384u);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return found->pw_dir;
}

} // namespace

std::string SdlDevice::PerUserDataFolder(const char* xdgDataHome, const char* home, const std::string& accountHome,
                                         const std::function<bool(const std::string&)>& isFolder) {
    // As the XDG base directory rule has it: XDG_DATA_HOME only when it is an absolute path,
    // else ~/.local/share.
    if (std::string base = UsableBase(xdgDataHome); !base.empty()) return base + "/twinsay";
    for (const char* h : {home, accountHome.c_str()})
        if (std::string base = UsableBase(h); !base.empty()) {
            if (isFolder && !isFolder(base)) return {};
            return base + "/.local/share/twinsay";
        }
    return {};
}

std::string SdlDevice::DataFolder() const {
    std::string path = options.dataDir;
    if (path.empty()) {
        const char* xdgDataHome = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        // The password database only when the environment names no folder: asking it may
        // go as far as a directory service.
        const auto isFolder = [](const std::string& folder) {
            std::error_code ec;
            return std::filesystem::is_directory(folder, ec);
        };
        if (!UsableBase(xdgDataHome).empty() || !UsableBase(home).empty())
            path = PerUserDataFolder(xdgDataHome, home, {}, isFolder);
        else
            path = PerUserDataFolder(xdgDataHome, home, AccountHome(), isFolder);
    }
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string SdlDevice::PersistentDataPath() const {
    if (dataPathChosen) return dataPath;
    dataPathChosen = true;
    const std::string path = DataFolder();
    if (path.empty()) {
        // Never the current folder, never the root: the game plays on with nothing saved.
        Log::Error("No per-user folder for the game: XDG_DATA_HOME names none, and the home folder (HOME, "
                   "else the account's) is not given or does not exist; the player data is kept in memory only");
        return dataPath;
    }
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        Log::Error("Cannot create the data folder " + path + ": " + ec.message() +
                   "; the player data is kept in memory only");
        return dataPath;
    }
    dataPath = path;
    return dataPath;
}

bool SdlDevice::IsAcceptableUrl(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || url.size() > 2048) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    // A host must follow, and nothing that a launcher could read as a separate argument or
    // option: no spaces, no control characters.
    if (url[scheme.size()] == '/' || url[scheme.size()] == '-') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool SdlDevice::OpenUrl(const std::string& url) {
    if (!IsAcceptableUrl(url)) {
        Log::Warning("Refused to open a web address that is not https: " + url.substr(0, 200));
        return false;
    }
    if (!options.openBrowser) {
        Log::Info("Web address (not opened when headless): " + url);
        return true;
    }
#ifdef __EMSCRIPTEN__
    web::OpenInNewTab(url);
    Log::Info("Opened " + url + " in a new tab");
#else
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Error("Cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    Log::Info("Opened " + url);
#endif
    return true;
}

bool SdlDevice::ShareLink(const std::string& url) {
#ifdef __EMSCRIPTEN__
    web::ShareLink(url);
    Log::Info("[Device] Link handed to the page to share");
    return true;
#else
    if (!options.openBrowser) {
        Log::Info("[Device] Link to share (not copied when headless): " + url.substr(0, 200));
        return true;
    }
    if (SDL_SetClipboardText(url.c_str()) != 0) {
        Log::Error(std::string("[Device] Cannot copy the link to the clipboard: ") + SDL_GetError());
        return false;
    }
    Log::Info("[Device] Link copied to the clipboard");
    return true;
#endif
}

std::string SdlDevice::TakeSharedDeck() {
#ifdef __EMSCRIPTEN__
    return web::TakeSharedDeckFragment();
#else
    return {};
#endif
}

void SdlDevice::ForgetSharedDeck() {
#ifdef __EMSCRIPTEN__
    web::ForgetSharedDeckFragment();
#endif
}

std::string SdlDevice::ShareBaseUrl() const {
#ifdef __EMSCRIPTEN__
    return web::PageAddress();
#else
    return TWINSAY_SHARE_BASE_URL;
#endif
}

void SdlDevice::SetPaused(bool value) {
    if (paused == value) return;
    paused = value;
    Log::Info(value ? "[Device] In the background: the game stops" : "[Device] Back from the background");
    NotifyPause(value);
}

} // namespace tw

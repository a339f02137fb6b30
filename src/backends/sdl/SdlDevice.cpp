#include "backends/sdl/SdlDevice.h"

#include <SDL.h>

#include <cctype>
#include <filesystem>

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
    const LocalePreference preferred = LocalePreferenceFromEnvironment(LocaleEnvironmentOfProcess());
    if (!preferred.languageCode.empty()) {
        systemLanguage = LanguageNameFromCode(preferred.languageCode);
        if (preferred.region && !preferred.region->empty()) systemRegion = preferred.region;
        source = preferred.source;
    }
#else
    // Elsewhere SDL asks the system itself.
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        if (locales[0].language) {
            systemLanguage = LanguageNameFromCode(locales[0].language);
            if (locales[0].country && *locales[0].country) systemRegion = std::string(locales[0].country);
            source = "the system";
        }
        SDL_free(locales);
    }
#endif
    if (options.language) {
        language = *options.language;
        source = "--language";
        if (CanonicalLanguageName(language).empty())
            Log::Warning("[Device] '" + language + "' (--language) is no language the game knows; it plays in English");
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

std::string SdlDevice::PersistentDataPath() const {
    if (!dataPath.empty()) return dataPath;
    std::string path = options.dataDir;
    if (path.empty()) {
        if (char* pref = SDL_GetPrefPath("", "twinsay")) {
            path = pref;
            SDL_free(pref);
        } else {
            Log::Error(std::string("No per-user folder for the game: ") + SDL_GetError());
            path = ".";
        }
    }
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) Log::Error("Cannot create the data folder " + path + ": " + ec.message());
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

void SdlDevice::SetPaused(bool value) {
    if (paused == value) return;
    paused = value;
    Log::Info(value ? "[Device] In the background: the game stops" : "[Device] Back from the background");
    NotifyPause(value);
}

} // namespace tw

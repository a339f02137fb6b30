#pragma once

// Locale and region handling: the command line's --language and --region (and any other
// arguments), the language-code and language-name tables, the desktop device's reading of the
// system locale, the game's choice of language and the EU region test.
//
// Input: fields separated by NUL bytes. First byte even: the fields are a command line.
// Odd: field 1 is a language, field 2 a region, taken through every layer.

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Common.h"
#include "app/CommandLine.h"
#include "backends/sdl/SdlDevice.h"
#include "consent_ads/RODO.h"
#include "engine/system/Device.h"
#include "engine/system/LanguageNames.h"
#include "engine/system/LocaleEnvironment.h"
#include "localisation/GameLanguage.h"
#include "localisation/SystemLanguage.h"

namespace tw::fuzz {

class LocaleCheck {
public:
    LocaleCheck() {
        Device::SetCurrent(&device);
        for (const char* name : LOCALE_VARIABLES)
            if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    }
    ~LocaleCheck() {
        Device::SetCurrent(nullptr);
        GameLanguage::ResetForTests();
        // The locale as it was, for whatever runs in this process next.
        for (const char* name : LOCALE_VARIABLES)
            ::unsetenv(name);
        for (const auto& [name, value] : saved)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    LocaleCheck(const LocaleCheck&) = delete;
    LocaleCheck& operator=(const LocaleCheck&) = delete;

    std::string operator()(std::string_view input) {
        if (input.empty()) return {};
        const bool structured = static_cast<unsigned char>(input.front()) & 1;
        input.remove_prefix(1);
        std::vector<std::string> fields;
        std::size_t start = 0;
        while (true) {
            const std::size_t nul = input.find('\0', start);
            fields.emplace_back(
                input.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
            if (nul == std::string_view::npos || fields.size() == 16) break;
            start = nul + 1;
        }
        if (!structured) {
            std::vector<std::string> args{"twinsay"};
            args.insert(args.end(), fields.begin(), fields.end());
            return CheckCommandLine(args, std::nullopt, std::nullopt);
        }
        const std::string language = fields[0];
        const std::string region = fields.size() > 1 ? fields[1] : std::string();
        if (std::string f = CheckLanguage(language); !f.empty()) return f;
        if (std::string f = CheckRegion(region); !f.empty()) return f;
        return CheckCommandLine({"twinsay", "--language=" + language, "--region=" + region}, language,
                                region);
    }

private:
    static bool IsCanonical(const std::string& name) { return CanonicalLanguageName(name) == name; }

    std::string CheckLanguage(const std::string& language) {
        if (std::string n = LanguageNameFromCode(language); !n.empty() && !IsCanonical(n))
            return "a language code gave a name outside the table: " + Quote(n);
        if (std::string n = CanonicalLanguageName(language); !n.empty()) {
            if (n.size() != language.size() || !IsCanonical(n))
                return "a canonical name is not the given one";
        }
        if (auto n = app::LanguageFromArgument(language); n && n->empty())
            return "an empty language name accepted";

        // The game plays Polish on a Polish device and English on any other.
        device.language = language;
        const SystemLanguage chosen = GameLanguage::GetSystemLanguageForDevice();
        const SystemLanguage expected = SystemLanguageFromName(language) == SystemLanguage::Polish
                                            ? SystemLanguage::Polish
                                            : SystemLanguage::English;
        if (chosen != expected)
            return "the game language for " + Quote(language) + " is neither the expected one";

        // The same text as the system locale, read the way the desktop device reads it.
        const LocalePreference preferred = LocalePreferenceFromEnvironment({{"LANG", language}});
        if (!preferred.languageCode.empty()) {
            const std::string name = LanguageNameFromCode(preferred.languageCode);
            if (!name.empty() && !IsCanonical(name)) return "the locale gave a language outside the table";
        }
        // And by the device itself, from the process's environment, for one input in
        // DEVICE_LOCALE_EVERY: the C library keeps every value LANG ever had for good, some
        // hundred bytes each, which over ten million inputs would fill the memory limit.
        if (language.size() < 256 && InputHash(language) % DEVICE_LOCALE_EVERY == 0) {
            ::unsetenv("LC_ALL");
            ::unsetenv("LC_MESSAGES");
            ::unsetenv("LANGUAGE");
            ::setenv("LANG", language.c_str(), 1);
            SdlDevice fromLocale(SdlDevice::Options{});
            const std::string name = fromLocale.SystemLanguage();
            if (!name.empty() && !IsCanonical(name)) return "the device read a language outside the table";
            if (const auto r = fromLocale.Region(); r && r->empty()) return "the device read an empty region";
        }
        return {};
    }

    std::string CheckRegion(const std::string& region) {
        bool listed = false;
        for (std::string_view code : RODO::europeanUnionRegionCodes)
            listed = listed || code == region;
        if (RODO::IsEuropeanUnionRegion(region) != listed)
            return "the EU test disagrees with the list on " + Quote(region);
        if (RODO::IsEuropeanUnionRegion(std::nullopt)) return "no region counted as EU";

        SdlDevice::Options options;
        options.region = region;
        options.openBrowser = false;
        SdlDevice given(options);
        const std::optional<std::string> expected =
            region.empty() ? std::nullopt : std::optional<std::string>(region);
        if (given.Region() != expected) return "the device does not pass the region on as given";
        return {};
    }

    std::string CheckCommandLine(const std::vector<std::string>& args,
                                 const std::optional<std::string>& language,
                                 const std::optional<std::string>& region) {
        app::CommandLineResult r;
        try {
            r = parser.Parse(args);
            // One parser serves every input (building one is most of the cost of a parse); for
            // one input in FRESH_PARSER_EVERY a parser of its own, as the game has, must read
            // the same.
            if (InputHash(Joined(args)) % FRESH_PARSER_EVERY == 0 && !Same(r, app::ParseCommandLine(args)))
                return "a reused parser reads " + Quote(Joined(args)) +
                       " (NUL-separated) otherwise than a new one";
        } catch (const std::exception& e) {
            return std::string("the command line threw: ") + e.what();
        }
        if (!r.run) {
            if (r.exitCode != 0 && r.exitCode != app::EXIT_USAGE) return "an unexpected exit status";
            if (r.messageIsError &&
                (r.message.find('\n') != std::string::npos || r.message.rfind("twinsay: ", 0) != 0))
                return "an error message that is not one line: " + Quote(r.message);
            if (r.message.empty()) return "a stop without a message";
            return {};
        }
        const app::CommandLineOptions& o = r.options;
        if (o.region) {
            if (o.region->size() > 8) return "a long region accepted";
            for (unsigned char c : *o.region)
                if (!std::isalnum(c)) return "a region with " + Quote(*o.region) + " accepted";
        }
        if (o.language && (o.language->empty() || *o.language != app::LanguageFromArgument(*o.language)))
            return "the language option is not a settled name: " + Quote(*o.language);
        if ((o.width && (*o.width < 1 || *o.width > 8192)) ||
            (o.height && (*o.height < 1 || *o.height > 8192)))
            return "a size out of range";
        if (o.quitAfter && (!std::isfinite(*o.quitAfter) || *o.quitAfter < 0.0)) return "a bad --quit-after";
        if (language && o.language != app::LanguageFromArgument(*language))
            return "--language was not read as given";
        if (region && o.region != *region) return "--region was not passed on as given";
        return {};
    }

    static bool Same(const app::CommandLineResult& a, const app::CommandLineResult& b) {
        const app::CommandLineOptions &x = a.options, &y = b.options;
        return a.run == b.run && a.exitCode == b.exitCode && a.message == b.message &&
               a.messageIsError == b.messageIsError && x.dataDir == y.dataDir && x.language == y.language &&
               x.region == y.region && x.seed == y.seed && x.width == y.width && x.height == y.height &&
               x.headless == y.headless && x.script == y.script && x.logFile == y.logFile && x.dev == y.dev &&
               x.quitAfter == y.quitAfter;
    }

    static std::string Joined(const std::vector<std::string>& args) {
        std::string text;
        for (const std::string& a : args)
            (text += a) += '\0';
        return text;
    }

    static constexpr const char* LOCALE_VARIABLES[] = {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"};
    static constexpr unsigned FRESH_PARSER_EVERY = 64;
    static constexpr unsigned DEVICE_LOCALE_EVERY = 32;

    app::CommandLineParser parser;

    FakeDevice device;
    CountingLogSink log;
    std::vector<std::pair<std::string, std::string>> saved;
};

} // namespace tw::fuzz

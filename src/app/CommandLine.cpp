#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tw::app {

namespace {

constexpr int MAX_SIZE = 8192;

std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

CommandLineResult Fail(const std::string& what) {
    CommandLineResult r;
    r.exitCode = EXIT_USAGE;
    r.message = "twinsay: " + OneLine(what) + " (see --help)";
    r.messageIsError = true;
    return r;
}

bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    return true;
}

// "540x1170" -> 540, 1170.
bool ParseSize(const std::string& s, int& w, int& h) {
    const std::size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    const std::string a = s.substr(0, x), b = s.substr(x + 1);
    if (!AllDigits(a) || !AllDigits(b) || a.size() > 5 || b.size() > 5) return false;
    w = std::atoi(a.c_str());
    h = std::atoi(b.c_str());
    return w >= 1 && h >= 1 && w <= MAX_SIZE && h <= MAX_SIZE;
}

} // namespace

CommandLineResult ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return ParseCommandLine(args);
}

// The parser and the variables its options write to. CLI11 clears what a parse found at the
// start of the next one; the variables are reset here.
struct CommandLineParser::Impl {
    CLI::App cli{"Twinsay: a party game for two people at one phone.", "twinsay"};
    CommandLineOptions o;
    std::string language, region, seed, size;
    double quitAfter = -1.0;
    CLI::Option* languageOpt = nullptr;
    CLI::Option* regionOpt = nullptr;
    CLI::Option* seedOpt = nullptr;
    CLI::Option* sizeOpt = nullptr;
    CLI::Option* quitOpt = nullptr;

    Impl() {
        cli.set_help_flag("-h,--help", "Show this help and exit");
        cli.add_option("--data-dir", o.dataDir,
                       "Folder for the player data (default: the system's per-user folder)")
            ->type_name("DIR");
        languageOpt =
            cli.add_option("--language", language, "Device language: a name (Polish) or a code (pl)");
        regionOpt = cli.add_option("--region", region, "Device region, passed on as given (PL, DE)");
        seedOpt = cli.add_option("--seed", seed, "Seed of the random generator (0 to 4294967295)");
        sizeOpt = cli.add_option("--size", size, "Window size in points, or the headless screen in pixels");
        cli.add_flag("--headless", o.headless, "Run without a window (540x1170 pixels unless --size)");
        cli.add_option("--script", o.script, "Run the commands of FILE, then quit")->type_name("FILE");
        cli.add_option("--log", o.logFile, "Also write the developer log to FILE")->type_name("FILE");
        cli.add_flag("--dev", o.dev, "Developer tools (R reloads the scene, X saves a screenshot)");
        quitOpt = cli.add_option("--quit-after", quitAfter, "Quit after SECONDS (0: after the first frame)");

        languageOpt->type_name("NAME");
        regionOpt->type_name("CODE");
        seedOpt->type_name("N");
        sizeOpt->type_name("WxH");
        quitOpt->type_name("SECONDS");
    }

    CommandLineResult Parse(const std::vector<std::string>& args);
};

CommandLineParser::CommandLineParser() : impl(std::make_unique<Impl>()) {}
CommandLineParser::~CommandLineParser() = default;

CommandLineResult CommandLineParser::Parse(const std::vector<std::string>& args) {
    return impl->Parse(args);
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
    return CommandLineParser().Parse(args);
}

CommandLineResult CommandLineParser::Impl::Parse(const std::vector<std::string>& args) {
    cli.clear();
    o = CommandLineOptions{};
    language.clear();
    region.clear();
    seed.clear();
    size.clear();
    quitAfter = -1.0;

    std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    std::reverse(rest.begin(), rest.end()); // CLI11 takes the arguments last first
    try {
        cli.parse(rest);
    } catch (const CLI::CallForHelp&) {
        CommandLineResult r;
        r.message = cli.help();
        return r;
    } catch (const CLI::ParseError& e) {
        return Fail(e.what());
    }

    if (languageOpt->count() > 0) {
        if (language.empty()) return Fail("--language: a language name or code is needed");
        auto name = LanguageFromArgument(language);
        if (!name) return Fail("--language: '" + language + "' is not a language name or code");
        o.language = *name;
    }
    if (regionOpt->count() > 0) {
        if (!IsRegionArgument(region)) return Fail("--region: '" + region + "' is not a region code");
        o.region = region;
    }
    if (seedOpt->count() > 0) {
        if (!AllDigits(seed) || seed.size() > 10 || std::strtoull(seed.c_str(), nullptr, 10) > 4294967295ull)
            return Fail("--seed: '" + seed + "' is not a number from 0 to 4294967295");
        o.seed = static_cast<std::uint32_t>(std::strtoull(seed.c_str(), nullptr, 10));
    }
    if (sizeOpt->count() > 0) {
        int w = 0, h = 0;
        if (!ParseSize(size, w, h))
            return Fail("--size: '" + size + "' is not WxH with sides from 1 to 8192");
        o.width = w;
        o.height = h;
    }
    if (quitOpt->count() > 0) {
        if (!std::isfinite(quitAfter) || quitAfter < 0.0 || quitAfter > 1e6)
            return Fail("--quit-after: expected a number of seconds, 0 or more");
        o.quitAfter = quitAfter;
    }
    CommandLineResult r;
    r.run = true;
    r.options = std::move(o);
    return r;
}

} // namespace tw::app

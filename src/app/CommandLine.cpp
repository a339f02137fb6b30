#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

// The project's version, given by the build (a build of parts of the game, the fuzzers', has none).
#ifndef TWINSAY_VERSION
#define TWINSAY_VERSION "(unversioned)"
#endif
#include "engine/system/Excerpt.h"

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

struct OptionName {
    const char* name;
    const char* value; // what the option takes, as --help names it; nullptr for a flag
};
constexpr OptionName OPTIONS[] = {
    {"--data-dir", "DIR"},  {"--language", "NAME"},         {"--region", "CODE"},      {"--seed", "N"},
    {"--size", "WxH"},      {"--headless", nullptr},        {"--script", "FILE"},      {"--log", "FILE"},
    {"--dev", nullptr},     {"--quit-after", "SECONDS"},    {"--help", nullptr},       {"-h", nullptr},
    {"--version", nullptr}, {"--import-deck", "FILE|LINK"}, {"--export-deck", "FILE"},
};

// The mistakes the parser would report in its own words, found first and said in the game's:
// a word that is no option, an option the game does not know, one given twice, one without
// its value. "" when there is none of those.
std::string ArgumentMistake(const std::vector<std::string>& args) {
    std::vector<std::string> seen;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') return Quoted(arg) + " is not an option (options start with --)";
        if (arg == "--") return "'--' is not an option";
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionName* option = nullptr;
        for (const OptionName& o : OPTIONS)
            if (name == o.name) option = &o;
        if (!option) return "unknown option " + Shortened(name, EXCERPT_BYTES);
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            return name + " is given more than once; give it once";
        seen.push_back(name);
        if (option->value && equals == std::string::npos) {
            if (i + 1 == args.size()) return name + " needs a value: " + name + " " + option->value;
            ++i; // the value, whatever it looks like
        }
        if (option->value && equals != std::string::npos && equals + 1 == arg.size())
            return name + " needs a value: " + name + " " + option->value;
    }
    return {};
}

// "2.5" -> 2.5: a plain decimal number of seconds, nothing around it.
bool ParseSeconds(const std::string& s, double& seconds) {
    if (s.empty() || s.size() > 32) return false;
    bool digit = false, point = false;
    for (unsigned char c : s) {
        if (std::isdigit(c))
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digit) return false;
    seconds = std::strtod(s.c_str(), nullptr);
    return std::isfinite(seconds);
}

} // namespace

std::string VersionText() {
    return std::string("twinsay ") + TWINSAY_VERSION;
}

CommandLineResult ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return ParseCommandLine(args);
}

// The parser and the variables its options write to, made once and used for any number of
// command lines (the fuzzers parse millions). CLI11 clears what a parse found at the start of
// the next one; the variables are reset here.
struct CommandLineParser::Impl {
    CLI::App cli{"Twinsay: a party game for two people at one phone.", "twinsay"};
    CommandLineOptions o;
    std::string language, region, seed, size, quitAfter;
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
        cli.add_option("--import-deck", o.importDeck,
                       "Add the questions of FILE (one a line) or of a shared deck's link to Our questions, "
                       "then exit")
            ->type_name("FILE|LINK");
        cli.add_option("--export-deck", o.exportDeck, "Write Our questions to FILE, one a line, then exit")
            ->type_name("FILE");

        languageOpt->type_name("NAME");
        regionOpt->type_name("CODE");
        seedOpt->type_name("N");
        sizeOpt->type_name("WxH");
        quitOpt->type_name("SECONDS");

        cli.set_version_flag("--version", VersionText(), "Show the game's version and exit");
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
    quitAfter.clear();

    if (const std::string mistake = ArgumentMistake(args); !mistake.empty()) return Fail(mistake);
    std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    std::reverse(rest.begin(), rest.end()); // CLI11 takes the arguments last first
    try {
        cli.parse(rest);
    } catch (const CLI::CallForHelp&) {
        CommandLineResult r;
        r.message = cli.help();
        return r;
    } catch (const CLI::CallForVersion&) {
        CommandLineResult r;
        r.message = VersionText();
        return r;
    } catch (const CLI::ParseError& e) {
        // The parser's message quotes the argument whole, however long.
        constexpr std::size_t MAX_MESSAGE = 200;
        const std::string_view what = e.what();
        return Fail(Shortened(what, MAX_MESSAGE) +
                    (what.size() > MAX_MESSAGE ? " (cut to " + std::to_string(MAX_MESSAGE) + " of its " +
                                                     std::to_string(what.size()) + " bytes)"
                                               : std::string()));
    }

    if (languageOpt->count() > 0) {
        if (language.empty()) return Fail("--language: a language name or code is needed");
        auto name = LanguageFromArgument(language);
        if (!name) return Fail("--language: " + Quoted(language) + " is not a language name or code");
        o.language = *name;
    }
    if (regionOpt->count() > 0) {
        if (!IsRegionArgument(region)) return Fail("--region: " + Quoted(region) + " is not a region code");
        o.region = region;
    }
    if (seedOpt->count() > 0) {
        if (!AllDigits(seed) || seed.size() > 10 || std::strtoull(seed.c_str(), nullptr, 10) > 4294967295ull)
            return Fail("--seed: " + Quoted(seed) + " is not a number from 0 to 4294967295");
        o.seed = static_cast<std::uint32_t>(std::strtoull(seed.c_str(), nullptr, 10));
    }
    if (sizeOpt->count() > 0) {
        int w = 0, h = 0;
        if (!ParseSize(size, w, h))
            return Fail("--size: " + Quoted(size) + " is not WxH with sides from 1 to 8192");
        o.width = w;
        o.height = h;
    }
    if (quitOpt->count() > 0) {
        double seconds = 0.0;
        if (!ParseSeconds(quitAfter, seconds) || seconds > 1e6)
            return Fail("--quit-after: " + Quoted(quitAfter) +
                        " is not a number of seconds from 0 to 1000000");
        o.quitAfter = seconds;
    }
    CommandLineResult r;
    r.run = true;
    r.options = std::move(o);
    return r;
}

} // namespace tw::app

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tw::app {

// What the command line asks for.
struct CommandLineOptions {
    std::string dataDir;                 // "" = the system's per-user folder
    std::optional<std::string> language; // an English language name ("Polish"), or as written when unknown
    std::optional<std::string> region;   // exactly as given
    std::optional<std::uint32_t> seed;
    std::optional<int> width; // --size: window points, or headless pixels
    std::optional<int> height;
    bool headless = false;
    std::string script;
    std::string logFile;
    bool dev = false;                // developer tools in the scene
    std::optional<double> quitAfter; // seconds (virtual when headless, real with a window)
    std::string importDeck;          // a file in the banks' format, or a shared deck's link
    std::string exportDeck;          // where to write the players' own deck
};

// The outcome of reading the command line: run with the options, or stop at once with an exit
// status and a message (the help text on standard output, or a one-line error on standard
// error).
struct CommandLineResult {
    bool run = false;
    int exitCode = 0;
    std::string message;
    bool messageIsError = false;
    CommandLineOptions options;
};

// Exit status for bad arguments and bad scripts.
inline constexpr int EXIT_USAGE = 2;

CommandLineResult ParseCommandLine(const std::vector<std::string>& args); // args[0] is the program
// "twinsay 0.1.0": what --version prints.
std::string VersionText();
CommandLineResult ParseCommandLine(int argc, const char* const* argv);

// Reads one command line after another with a parser built once (ParseCommandLine builds one
// per call): for callers that read many, such as the fuzz target. Each Parse gives what
// ParseCommandLine gives for the same arguments, whatever came before.
class CommandLineParser {
public:
    CommandLineParser();
    ~CommandLineParser();
    CommandLineParser(const CommandLineParser&) = delete;
    CommandLineParser& operator=(const CommandLineParser&) = delete;

    CommandLineResult Parse(const std::vector<std::string>& args); // args[0] is the program

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// "German", "de", "DE", "pl_PL", "ja.UTF-8" -> the English name. A well-formed name or code
// outside the table ("Klingon", "xx") is passed on as written, and the game plays it as any
// language it has no texts for: in English. Empty or malformed ("p1", "Pol ish") -> nullopt.
std::optional<std::string> LanguageFromArgument(const std::string& value);

// Whether `value` is a region as --region takes it: up to 8 letters and digits, passed on as
// written ("PL", "DE", "419"). An empty value passes: the device then has no region.
bool IsRegionArgument(const std::string& value);

} // namespace tw::app

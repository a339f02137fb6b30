// The fuzz checks (fuzz/checks/) in the ordinary test run: every seed of every target's corpus,
// then a fixed number of random mutations of the seeds (about a second's worth; the same ones
// every run of a build), through the same checks libFuzzer drives in `make fuzz`. Under the
// ASan build this is a short sanitized fuzzing run of its own. TWINSAY_FUZZ_REPLAY_SCALE
// multiplies the number of mutations. A failure prints the input; add it to
// fuzz/corpus/NAME/ once fixed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../../fuzz/checks/IniCheck.h"
#include "../../fuzz/checks/LocaleCheck.h"
#include "../../fuzz/checks/PlayerDataCheck.h"
#include "../../fuzz/checks/ScriptCheck.h"
#include "../../fuzz/checks/DeckCheck.h"
#include "../../fuzz/checks/SettingsCheck.h"
#include "../../fuzz/checks/TemplateCheck.h"
#include "../../fuzz/checks/TextFieldCheck.h"

namespace {

const std::filesystem::path CORPUS = std::filesystem::path(TWINSAY_SOURCE_ASSETS) / ".." / "fuzz" / "corpus";

std::vector<std::string> Seeds(const std::string& target) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(CORPUS / target))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> seeds;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        seeds.push_back(s.str());
    }
    return seeds;
}

// Without the sanitizers the checks run about ten times as fast: eight times the mutations.
double ReplayScale() {
    if (const char* env = std::getenv("TWINSAY_FUZZ_REPLAY_SCALE")) return std::atof(env);
#if defined(__SANITIZE_ADDRESS__)
    return 1.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return 1.0;
#else
    return 8.0;
#endif
#else
    return 8.0;
#endif
}

// A few of libFuzzer's mutations: bit flips, byte changes, insertions, deletions, repeats and
// splices with another seed.
std::string Mutate(std::string input, const std::vector<std::string>& seeds, std::mt19937& rng) {
    auto pick = [&](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    const int steps = 1 + static_cast<int>(pick(4));
    for (int s = 0; s < steps; ++s) {
        switch (pick(7)) {
        case 0:
            if (!input.empty()) input[pick(input.size())] ^= static_cast<char>(1u << pick(8));
            break;
        case 1:
            if (!input.empty()) input[pick(input.size())] = static_cast<char>(pick(256));
            break;
        case 2:
            input.insert(pick(input.size() + 1), 1, static_cast<char>(pick(256)));
            break;
        case 3:
            if (!input.empty()) {
                const std::size_t at = pick(input.size());
                input.erase(at, 1 + pick(std::min<std::size_t>(16, input.size() - at)));
            }
            break;
        case 4:
            if (!input.empty()) {
                const std::size_t at = pick(input.size());
                const std::string piece = input.substr(at, 1 + pick(16));
                input.insert(pick(input.size() + 1), piece);
            }
            break;
        case 5: {
            const std::string& other = seeds[pick(seeds.size())];
            if (!other.empty()) {
                const std::size_t at = pick(other.size());
                input.insert(pick(input.size() + 1), other.substr(at, 1 + pick(64)));
            }
            break;
        }
        default:
            input.resize(pick(input.size() + 1));
            break;
        }
    }
    return input;
}

struct Replay {
    std::size_t runs = 0;
    std::string failure; // the finding and the input
};

Replay Run(const std::string& target, std::size_t mutations,
           const std::function<std::string(std::string_view)>& check) {
    Replay r;
    const std::vector<std::string> seeds = Seeds(target);
    if (seeds.empty()) {
        r.failure = "no seeds in fuzz/corpus/" + target;
        return r;
    }
    auto one = [&](const std::string& input) {
        ++r.runs;
        const std::string finding = check(input);
        if (!finding.empty()) r.failure = finding + "\n  input: " + tw::fuzz::Quote(input, 4096);
        return finding.empty();
    };
    for (const std::string& seed : seeds)
        if (!one(seed)) return r;
    std::mt19937 rng(20240611u);
    const auto count = static_cast<std::size_t>(static_cast<double>(mutations) * ReplayScale());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& seed = seeds[std::uniform_int_distribution<std::size_t>(0, seeds.size() - 1)(rng)];
        if (!one(Mutate(seed, seeds, rng))) return r;
    }
    return r;
}

struct Target {
    const char* name;
    std::function<Replay()> run;
};

class FuzzCorpus : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpus, SeedsAndMutationsKeepEveryInvariant) {
    const Replay r = GetParam().run();
    EXPECT_EQ(r.failure, "");
    std::printf("%s: %zu inputs\n", GetParam().name, r.runs);
}

template <class Check, class... Arguments>
Target Make(const char* name, std::size_t mutations, Arguments... arguments) {
    return {name, [name, mutations, arguments...] {
                Check check(arguments...);
                return Run(name, mutations, [&check](std::string_view input) { return check(input); });
            }};
}

INSTANTIATE_TEST_SUITE_P(
    Targets, FuzzCorpus,
    // Mutations per target: about a second's worth under the sanitizers.
    ::testing::Values(Make<tw::fuzz::IniCheck>("ini", 600, 1u), // the controller on every input
                      Make<tw::fuzz::PlayerDataCheck>("player_data", 1000, 1u), // the store on every input
                      Make<tw::fuzz::TemplateCheck>("template", 200),
                      Make<tw::fuzz::ScriptCheck>("script", 15000),
                      Make<tw::fuzz::LocaleCheck>("locale", 1200),
                      Make<tw::fuzz::SettingsCheck>("settings", 20000),
                      Make<tw::fuzz::DeckCheck>("deck", 3000),
                      Make<tw::fuzz::TextFieldCheck>("text_field", 1500)),
    [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

} // namespace

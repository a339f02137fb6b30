#pragma once

// A benchmark main that also prints, after the usual table, how pairs of benchmarks of the
// same run compare: for each pair the ratio of their times in every repetition, and the
// minimum and median of those ratios. Run with --benchmark_repetitions=10 for steady figures.
//
//   TWINSAY_BENCH_MAIN_WITH_RATIOS({"tweeny / ours", "BM_TweenStep_Tweeny", "BM_TweenStep_Twinsay"})

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tw::bench {

struct Ratio {
    const char* label;
    const char* numerator;   // benchmark function names, without arguments
    const char* denominator;
};

// Every repetition's real time per iteration, by benchmark function name.
using RepetitionTimes = std::map<std::string, std::vector<double>>;

// Stands between the library and a reporter of its own formats (the display's, chosen by
// --benchmark_format, or the file's for --benchmark_out): passes everything on, keeps each
// repetition's time for the ratios, and shows the reporter only the aggregates when asked.
// The library hands a reporter only the aggregates when asked to show only those, so that
// request is taken over here: the reporters show only aggregates, the ratios still see each
// run.
class RatioReporter : public benchmark::BenchmarkReporter {
public:
    RatioReporter(benchmark::BenchmarkReporter* shown, bool aggregatesOnly, RepetitionTimes* times)
        : shown(shown), aggregatesOnly(aggregatesOnly), times(times) {}
    bool ReportContext(const Context& context) override {
        shown->SetOutputStream(&GetOutputStream()); // the library points these at its file
        shown->SetErrorStream(&GetErrorStream());
        return shown->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> kept;
        for (const Run& run : runs) {
            if (times && run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                (*times)[run.run_name.function_name].push_back(run.real_accumulated_time /
                                                                static_cast<double>(run.iterations));
            // As the library does it: a benchmark without aggregates (one repetition) shows its runs.
            if (!aggregatesOnly || run.run_type == Run::RT_Aggregate || run.repetitions <= 1) kept.push_back(run);
        }
        if (!kept.empty()) shown->ReportRuns(kept);
    }
    void Finalize() override { shown->Finalize(); }

private:
    benchmark::BenchmarkReporter* shown;
    bool aggregatesOnly;
    RepetitionTimes* times;
};

inline void PrintRatios(std::FILE* out, const RepetitionTimes& seconds, const std::vector<Ratio>& ratios) {
    for (const Ratio& r : ratios) {
        const auto num = seconds.find(r.numerator);
        const auto den = seconds.find(r.denominator);
        if (num == seconds.end() || den == seconds.end()) continue; // filtered out
        std::vector<double> each;
        for (std::size_t i = 0; i < std::min(num->second.size(), den->second.size()); ++i)
            if (den->second[i] > 0.0) each.push_back(num->second[i] / den->second[i]);
        if (each.empty()) continue;
        std::sort(each.begin(), each.end());
        const std::size_t n = each.size();
        const double median = n % 2 ? each[n / 2] : 0.5 * (each[n / 2 - 1] + each[n / 2]);
        std::fprintf(out, "ratio %-40s min %6.2f  median %6.2f  max %6.2f  (%zu repetition%s: %s / %s)\n", r.label,
                     each.front(), median, each.back(), n, n == 1 ? "" : "s", r.numerator, r.denominator);
    }
    std::fflush(out);
}

// The value of the last --NAME=VALUE among the arguments (as the library reads its flags), or
// `otherwise`.
inline std::string FlagValue(int argc, char** argv, const std::string& name, const std::string& otherwise) {
    std::string value = otherwise;
    const std::string prefix = "--" + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::string a = argv[i]; a.rfind(prefix, 0) == 0) value = a.substr(prefix.size());
    return value;
}

// The reporter the library would make for --benchmark_out_format; nullptr for a format it
// does not know, which the library then refuses itself.
inline std::unique_ptr<benchmark::BenchmarkReporter> FileReporter(const std::string& format) {
    if (format == "json") return std::make_unique<benchmark::JSONReporter>();
    if (format == "console") return std::make_unique<benchmark::ConsoleReporter>(benchmark::ConsoleReporter::OO_None);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (format == "csv") return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    return nullptr;
}

inline bool IsTrue(const std::string& flag, const std::string& argument) {
    return argument == flag || argument == flag + "=true" || argument == flag + "=1" || argument == flag + "=yes";
}

// The library's own main with its flags as documented (--benchmark_format, --benchmark_out and
// --benchmark_out_format among them), and the ratios after the runs: after the console table on
// standard output, or on standard error when the output is JSON or CSV, so that it stays
// readable by a program.
inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    bool displayAggregatesOnly = false, fileAggregatesOnly = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (IsTrue("--benchmark_report_aggregates_only", a)) {
            displayAggregatesOnly = fileAggregatesOnly = true;
            continue;
        }
        if (IsTrue("--benchmark_display_aggregates_only", a)) {
            displayAggregatesOnly = true;
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    const std::string format = FlagValue(argc, argv, "benchmark_format", "console");
    const std::string out = FlagValue(argc, argv, "benchmark_out", "");
    const std::string outFormat = FlagValue(argc, argv, "benchmark_out_format", "json");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    RepetitionTimes times;
    RatioReporter display(benchmark::CreateDefaultDisplayReporter(), displayAggregatesOnly, &times);
    // The file's reporter is the library's own unless only its aggregates are wanted.
    std::unique_ptr<benchmark::BenchmarkReporter> fileFormat = out.empty() || !fileAggregatesOnly ? nullptr : FileReporter(outFormat);
    std::unique_ptr<RatioReporter> file;
    if (fileFormat) file = std::make_unique<RatioReporter>(fileFormat.get(), true, nullptr);
    if (file)
        benchmark::RunSpecifiedBenchmarks(&display, file.get());
    else
        benchmark::RunSpecifiedBenchmarks(&display);
    benchmark::Shutdown();
    PrintRatios(format == "console" ? stdout : stderr, times, ratios);
    return 0;
}

} // namespace tw::bench

#define TWINSAY_BENCH_MAIN_WITH_RATIOS(...)                                                        \
    int main(int argc, char** argv) {                                                              \
        return ::tw::bench::RunWithRatios(argc, argv, {__VA_ARGS__});                              \
    }

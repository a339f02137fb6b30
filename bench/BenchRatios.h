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
#include <string>
#include <vector>

#include <unistd.h>

namespace tw::bench {

struct Ratio {
    const char* label;
    const char* numerator;   // benchmark function names, without arguments
    const char* denominator;
};

// The console table as usual, and every repetition's real time per iteration kept by name.
// The library hands a reporter only the aggregates when asked to show only those, so that
// request is taken over here: the table shows only aggregates, the ratios still see each run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(bool aggregatesOnly)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), aggregatesOnly(aggregatesOnly) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                seconds[run.run_name.function_name].push_back(run.real_accumulated_time /
                                                               static_cast<double>(run.iterations));
            if (!aggregatesOnly || run.run_type == Run::RT_Aggregate) shown.push_back(run);
        }
        ConsoleReporter::ReportRuns(shown.empty() ? runs : shown);
    }
    std::map<std::string, std::vector<double>> seconds;

private:
    bool aggregatesOnly;
};

inline void PrintRatios(const RatioReporter& reporter, const std::vector<Ratio>& ratios) {
    for (const Ratio& r : ratios) {
        const auto num = reporter.seconds.find(r.numerator);
        const auto den = reporter.seconds.find(r.denominator);
        if (num == reporter.seconds.end() || den == reporter.seconds.end()) continue; // filtered out
        std::vector<double> each;
        for (std::size_t i = 0; i < std::min(num->second.size(), den->second.size()); ++i)
            if (den->second[i] > 0.0) each.push_back(num->second[i] / den->second[i]);
        if (each.empty()) continue;
        std::sort(each.begin(), each.end());
        const std::size_t n = each.size();
        const double median = n % 2 ? each[n / 2] : 0.5 * (each[n / 2 - 1] + each[n / 2]);
        std::printf("ratio %-40s min %6.2f  median %6.2f  max %6.2f  (%zu repetition%s: %s / %s)\n", r.label,
                    each.front(), median, each.back(), n, n == 1 ? "" : "s", r.numerator, r.denominator);
    }
    std::fflush(stdout);
}

inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    bool aggregatesOnly = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--benchmark_report_aggregates_only" || a == "--benchmark_report_aggregates_only=true" ||
            a == "--benchmark_display_aggregates_only" || a == "--benchmark_display_aggregates_only=true") {
            aggregatesOnly = true;
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(aggregatesOnly);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintRatios(reporter, ratios);
    return 0;
}

} // namespace tw::bench

#define TWINSAY_BENCH_MAIN_WITH_RATIOS(...)                                                        \
    int main(int argc, char** argv) {                                                              \
        return ::tw::bench::RunWithRatios(argc, argv, {__VA_ARGS__});                              \
    }

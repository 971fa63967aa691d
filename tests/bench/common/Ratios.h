#pragma once
// A main for the side-by-side benchmark programs: runs the benchmarks (by default ten repetitions,
// interleaved at random, medians shown) and then prints each named ratio of two rows' real times, so one
// run shows how the project's code compares with its baseline.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct Ratio {
    std::string label;
    std::string numerator;            // row names, as listed
    std::string denominator;
    std::string numeratorBase;        // optional: subtracted from the numerator (a frame's fixed cost)
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.str();
            const double ns = r.GetAdjustedRealTime() * unitToNs(r.time_unit);
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") medians_[name] = ns;
            } else {
                singles_[name].push_back(ns);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::FILE* out = stdout;
        std::fprintf(out, "\n%-62s %10s %10s %8s\n", "ratio (median real time)", "a ns", "b ns", "a/b");
        for (const Ratio& q : ratios_) {
            double a, b, base = 0;
            if (!time(q.numerator, a) || !time(q.denominator, b) ||
                (!q.numeratorBase.empty() && !time(q.numeratorBase, base))) {
                std::fprintf(out, "%-62s %10s\n", q.label.c_str(), "not run");
                continue;
            }
            a -= base;
            std::fprintf(out, "%-62s %10.1f %10.1f %7.2fx\n", q.label.c_str(), a, b, b > 0 ? a / b : 0.0);
        }
        std::fflush(out);
    }

private:
    static double unitToNs(benchmark::TimeUnit u) {
        switch (u) {
        case benchmark::kNanosecond: return 1;
        case benchmark::kMicrosecond: return 1e3;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kSecond: return 1e9;
        }
        return 1;
    }
    // The median of the repetitions, or the one run there was.
    bool time(const std::string& name, double& ns) const {
        if (auto m = medians_.find(name); m != medians_.end()) {
            ns = m->second;
            return true;
        }
        auto s = singles_.find(name);
        if (s == singles_.end() || s->second.empty()) return false;
        ns = s->second.front();
        return true;
    }

    std::vector<Ratio> ratios_;
    std::map<std::string, double> medians_;
    std::map<std::string, std::vector<double>> singles_;
};

// Ten interleaved repetitions unless the command line says otherwise.
inline int runWithRatios(int argc, char** argv, std::vector<Ratio> ratios) {
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0) repetitionsGiven = true;
    static char reps[] = "--benchmark_repetitions=10";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!repetitionsGiven) {
        args.push_back(reps);
        args.push_back(interleave);
        args.push_back(aggregates);
    }
    int n = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

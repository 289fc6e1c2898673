#pragma once
// The console report, followed by the ratios a goal is stated in: per-item times (the inverse of each
// run's items_per_second) of one run against the sum of others, all measured in the same process, or
// a ratio a run measured itself and reports as a counter. With repetitions, each benchmark's median
// stands for it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace korvi_bench {

struct ratio {
    std::string label;
    std::string numerator;
    std::vector<std::string> denominators;  // summed
    double goal;                            // the ratio should stay at or below this
    std::string counter = "";               // when given, the numerator run's counter is the ratio
};

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    explicit ratio_reporter(std::vector<ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (run.error_occurred || !(run.run_type == Run::RT_Iteration || run.aggregate_name == "median")) continue;
            for (const auto& [name, counter] : run.counters) counters_[run.run_name.str()][name] = counter.value;
            if (items != run.counters.end() && items->second.value > 0) {
                seconds_per_item_[run.run_name.str()] = 1.0 / items->second.value;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-76s %10s %6s\n", "ratio of per-item times", "measured", "goal");
        for (const ratio& r : ratios_) {
            if (!r.counter.empty()) {
                const auto run = counters_.find(r.numerator);
                if (run == counters_.end() || run->second.count(r.counter) == 0) continue;  // filtered out
                print(r, run->second.at(r.counter));
                continue;
            }
            double denominator = 0.0;
            bool measured = seconds_per_item_.count(r.numerator) != 0;
            for (const std::string& name : r.denominators) {
                measured = measured && seconds_per_item_.count(name) != 0;
                if (measured) denominator += seconds_per_item_.at(name);
            }
            if (!measured) continue;  // filtered out
            print(r, seconds_per_item_.at(r.numerator) / denominator);
        }
        std::fflush(stdout);
    }

private:
    static void print(const ratio& r, double value) {
        std::printf("%-76s %10.3f %6.2f %s\n", r.label.c_str(), value, r.goal, value <= r.goal ? "met" : "MISSED");
    }

    std::vector<ratio> ratios_;
    std::map<std::string, double> seconds_per_item_;
    std::map<std::string, std::map<std::string, double>> counters_;
};

// Runs the registered benchmarks with the ratios printed after them.
inline int run_with_ratios(int argc, char** argv, std::vector<ratio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ratio_reporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace korvi_bench

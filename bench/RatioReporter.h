#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace r50::bench {

// The console report, keeping each benchmark's real time per iteration so that the program can
// print the ratio of a measurement to its baseline from the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        times_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The real time per iteration of a benchmark of this run; 0 when it did not run.
  double time(const std::string& name) const {
    const auto found = times_.find(name);
    return found != times_.end() ? found->second : 0.0;
  }

  // Prints "ratio <label>: <measured / baseline> (target <target> or less)".
  void printRatio(const char* label, const std::string& measured, const std::string& baseline,
                  double target) const {
    const auto m = times_.find(measured);
    const auto b = times_.find(baseline);
    if (m == times_.end() || b == times_.end() || b->second <= 0) return;
    // Small targets (a share of the ping cycle) need more digits than ratios near 1.
    const int digits = target < 0.1 ? 4 : 2;
    std::printf("ratio %s: %.*f (target %g or less)\n", label, digits, m->second / b->second,
                target);
  }

 private:
  std::map<std::string, double> times_;
};

// The main program of a benchmark that runs a device: runs every benchmark, prints the ratio of
// `measured` to `baseline`, and ends the process without tearing the device's threads down.
[[noreturn]] inline void runAndPrintRatio(int argc, char** argv, const char* label,
                                          const std::string& measured, const std::string& baseline,
                                          double target) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio(label, measured, baseline, target);
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace r50::bench

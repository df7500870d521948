#pragma once
// Pieces every benchmark program shares: the cached books, the ratio table
// printed after the Google Benchmark output, and the run around them.
#include "store/udatamodule.h"

#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// The cached book of `rows` rows under build/bench-data (named by schema
// version, so a schema change makes new books).
QString BenchBookPath(long long rows);
// Generates that book when it is missing (needs a live TMyDataModule).
void EnsureBenchBook(long long rows);
// The cached version-1 book of `rows` rows (book-v1-ROWS.tillwick), made
// when missing.
QString EnsureVersion1BenchBook(long long rows);

// A file of the benchmarks' data folder beside the build.
inline QString BenchDataPath(const char* name) {
  return QStringLiteral(TW_BENCH_DATA) + QLatin1Char('/') + QLatin1String(name);
}

// Makes every cached book of these sizes that is missing (needs a live
// TMyDataModule); false after saying on stderr why one could not be made.
bool PrepareBenchBooks(std::initializer_list<long long> rows);

// The statistic "min": the fastest repetition, the least disturbed by other
// work on a shared machine.
inline double FastestRun(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// A benchmark of `iterations` iterations run `repetitions` times, reported as
// its fastest run, in milliseconds.
#define TW_FASTEST_OF(name, iterations, repetitions) \
  BENCHMARK(name)                                    \
      ->Iterations(iterations)                       \
      ->Repetitions(repetitions)                     \
      ->ReportAggregatesOnly(true)                   \
      ->ComputeStatistics("min", FastestRun)         \
      ->Unit(benchmark::kMillisecond)

// Collects each benchmark's real time in nanoseconds. With `fastestOfRepetitions`
// the key is the function name and the time the fastest repetition (the
// least disturbed by other work on the machine); otherwise the key is the
// full run name and the time that of the run.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit TRatioReporter(bool fastestOfRepetitions = false) : m_fastest(fastestOfRepetitions) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      const double scale = r.time_unit == benchmark::kMillisecond   ? 1e6
                           : r.time_unit == benchmark::kMicrosecond ? 1e3
                                                                    : 1;
      if (m_fastest && r.run_type == Run::RT_Aggregate && r.aggregate_name == "min")
        m_ns[r.run_name.function_name] = r.GetAdjustedRealTime() * scale;
      else if (!m_fastest && r.run_type == Run::RT_Iteration)
        m_ns[r.benchmark_name()] = r.GetAdjustedRealTime() * scale;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The time of one measurement in nanoseconds; 0 when it was not measured.
  double Nanoseconds(const std::string& name) const {
    const auto it = m_ns.find(name);
    return it == m_ns.end() ? 0 : it->second;
  }

  // Prints "what  a/b  (goal <= limit)" when both were measured.
  void PrintRatio(const char* what, const char* a, const char* b, double limit) const {
    const auto x = m_ns.find(a), y = m_ns.find(b);
    if (x == m_ns.end() || y == m_ns.end() || x->second <= 0 || y->second <= 0) return;
    std::printf("%-62s %6.2f  (goal <= %.1f)\n", what, x->second / y->second, limit);
  }

 private:
  bool m_fastest;
  std::map<std::string, double> m_ns;
};

// The run the benchmark programs share, after benchmark::Initialize: a live
// data module, `prepare` (false after saying why, or a throw: nothing runs and
// the result is 1), every benchmark, then `ratios` with the times collected
// (each benchmark's fastest repetition when `fastestOfRepetitions`). The data
// module ends before the function returns.
inline int RunOnDataModule(bool fastestOfRepetitions, const std::function<bool()>& prepare,
                           const std::function<void(const TRatioReporter&)>& ratios) {
  TMyDataModule dm;
  try {
    if (!prepare()) return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot prepare: %s\n", e.what());
    return 1;
  }
  TRatioReporter reporter(fastestOfRepetitions);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios\n");
  ratios(reporter);
  return 0;
}

#pragma once
// The main of a window-level benchmark program over the generated books: the
// offscreen platform unless one is chosen, a live data module, the books made
// when missing, every benchmark run, then the ratios of their fastest runs.
#include "bench_common.h"

#include <QApplication>
#include <functional>
#include <initializer_list>

inline int RunBookBenchmarks(int argc, char** argv, std::initializer_list<long long> books,
                             const std::function<void(const TRatioReporter&)>& printRatios) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  return RunOnDataModule(
      true, [books] { return PrepareBenchBooks(books); }, printRatios);
}

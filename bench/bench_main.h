#pragma once
// The main of a window-level benchmark program over the generated books: the
// offscreen platform unless one is chosen, a live data module, the books made
// when missing, every benchmark run, then the ratios of their fastest runs.
#include "bench_common.h"

#include "store/udatamodule.h"

#include <QApplication>
#include <cstdio>
#include <functional>
#include <initializer_list>

inline int RunBookBenchmarks(int argc, char** argv, std::initializer_list<long long> books,
                             const std::function<void(const TRatioReporter&)>& printRatios) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  TMyDataModule dm;
  if (!PrepareBenchBooks(books)) return 1;
  TRatioReporter reporter(true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (fastest run of each)\n");
  printRatios(reporter);
  return 0;
}

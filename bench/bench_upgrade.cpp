// The upgrade of a version-1 book when it is opened, against a VACUUM INTO
// of the same file, measured in the same run (fastest of the repetitions).
#include "bench_common.h"
#include "generate_book.h"

#include "store/ubackup.h"
#include "store/udatamodule.h"
#include "store/ustore.h"

#include <QCoreApplication>
#include <QFile>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString g_book;  // the cached version-1 book

// A fresh copy of the version-1 book, without an earlier upgrade's backup.
QString FreshCopy() {
  const QString work = BenchDataPath("upgrade-work.tillwick");
  DM().CloseConnection();
  QFile::remove(work);
  QFile::remove(work + QStringLiteral(".before_upgrade.zip"));
  if (!QFile::copy(g_book, work)) throw std::runtime_error("cannot copy the book");
  // On disk, as a user's file is: otherwise the upgrade's first flush would
  // pay for writing the whole copy.
  const int fd = ::open(QFile::encodeName(work).constData(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return work;
}

// Opening the version-1 book in Tillwick: the zip backup, the upgrade
// transaction, the name-key check and the open itself.
void BM_OpenUpgradesVersion1Book(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const QString work = FreshCopy();
    state.ResumeTiming();
    if (!OpenDataFile(work)) {
      state.SkipWithError("the upgrade failed");
      break;
    }
    state.PauseTiming();
    DM().CloseConnection();
    state.ResumeTiming();
  }
}

// The floor: SQLite rewriting the same file into a new one.
void BM_VacuumIntoVersion1Book(benchmark::State& state) {
  const QString target = BenchDataPath("vacuum-work.tillwick");
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(target);
    state.ResumeTiming();
    auto db = OpenRawDatabase(g_book, false);
    SQLite::Statement vacuum(*db, "VACUUM INTO ?");
    vacuum.bind(1, target.toStdString());
    vacuum.exec();
  }
  QFile::remove(target);
}

// The backup's share of the upgrade: zipping the file as it is.
void BM_ZipVersion1Book(benchmark::State& state) {
  const QString archive = BenchDataPath("zip-work.zip");
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(archive);
    state.ResumeTiming();
    ZipAddFile(archive, g_book);
  }
  QFile::remove(archive);
}

}  // namespace

#define TW_ONCE_EACH(name)            \
  BENCHMARK(name)                     \
      ->Iterations(1)                 \
      ->Repetitions(3)                \
      ->Unit(benchmark::kMillisecond) \
      ->UseRealTime()                 \
      ->ComputeStatistics("min", FastestRun)
TW_ONCE_EACH(BM_OpenUpgradesVersion1Book);
TW_ONCE_EACH(BM_VacuumIntoVersion1Book);
TW_ONCE_EACH(BM_ZipVersion1Book);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  return RunOnDataModule(
      true,
      [] {
        g_book = EnsureVersion1BenchBook(1000000);
        return true;
      },
      [](const TRatioReporter& reporter) {
        DM().CloseConnection();
        QFile::remove(BenchDataPath("upgrade-work.tillwick"));
        QFile::remove(BenchDataPath("upgrade-work.tillwick.before_upgrade.zip"));
        reporter.PrintRatio("upgrade of the 1M version-1 book / VACUUM INTO of it",
                            "BM_OpenUpgradesVersion1Book", "BM_VacuumIntoVersion1Book", 3.0);
        reporter.PrintRatio("  of which the zip backup / VACUUM INTO", "BM_ZipVersion1Book",
                            "BM_VacuumIntoVersion1Book", 3.0);
      });
}

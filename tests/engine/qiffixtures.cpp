/*
 * Keeps a process-wide list of named texts while the tests run and, once they are over, writes
 * each to its own .qif file in a directory fixed at compile time. With nothing registered, the
 * directory is not even made.
 */
#include "engine/qiffixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

std::deque<std::pair<std::string, QByteArray>>& QifSeeds() {
  static std::deque<std::pair<std::string, QByteArray>> seeds;
  return seeds;
}

const QByteArray& Seed(const std::string& name, const QByteArray& bytes) {
  auto& seeds = QifSeeds();
  for (auto& s : seeds)
    if (s.first == name) return s.second;
  // A deque that grows at its end leaves references to its elements valid, so those handed out
  // earlier stay good.
  seeds.emplace_back(name, bytes);
  return seeds.back().second;
}

namespace {

// After every test has run, the fixtures they used become the fuzz target's
// seed corpus.
class TSeedWriter : public ::testing::Environment {
 public:
  void TearDown() override {
    const QString dir = QStringLiteral(TW_QIF_SEED_DIR);
    if (QifSeeds().empty() || !QDir().mkpath(dir)) return;
    for (const auto& [name, bytes] : QifSeeds()) {
      QFile f(dir + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".qif"));
      if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    }
  }
};

[[maybe_unused]] ::testing::Environment* const g_seedWriter =
    ::testing::AddGlobalTestEnvironment(new TSeedWriter);

}  // namespace

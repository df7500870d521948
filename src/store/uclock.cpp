/*
 * Applies one process-wide factor to pauses and reads a steady millisecond clock. SleepMs waits
 * the length ScaledMs gives, but NowMs is not scaled, so a deadline has to add a ScaledMs value to
 * a NowMs reading.
 */
#include "store/uclock.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace tw {
namespace {
double ReadScale() {
  bool ok = false;
  const double v = qEnvironmentVariable("TILLWICK_TIME_SCALE").toDouble(&ok);
  return ok && v >= 0 && std::isfinite(v) ? v : 1.0;
}
std::atomic<TClockHook> g_clockHook{nullptr};
// The environment is read once, on first use; later changes to the variable have no effect.
std::atomic<double>& Scale() {
  static std::atomic<double> scale{ReadScale()};
  return scale;
}
}  // namespace

double TimeScale() { return Scale().load(); }
void SetTimeScale(double factor) { Scale().store(factor >= 0 ? factor : 1.0); }

int ScaledMs(int milliseconds) {
  if (milliseconds <= 0) return 0;
  // Rounds to nearest, so 30 ms at 0.01 becomes 0.
  return static_cast<int>(std::lround(milliseconds * TimeScale()));
}

void SleepMs(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ScaledMs(milliseconds)));
}

long long NowMs() {
  const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
  const TClockHook hook = g_clockHook.load();
  return hook ? hook(now) : now;
}

void SetClockHookForTests(TClockHook hook) { g_clockHook.store(hook); }

}  // namespace tw

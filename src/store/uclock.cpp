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
std::atomic<double>& Scale() {
  static std::atomic<double> scale{ReadScale()};
  return scale;
}
}  // namespace

double TimeScale() { return Scale().load(); }
void SetTimeScale(double factor) { Scale().store(factor >= 0 ? factor : 1.0); }

int ScaledMs(int milliseconds) {
  if (milliseconds <= 0) return 0;
  return static_cast<int>(std::lround(milliseconds * TimeScale()));
}

void SleepMs(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ScaledMs(milliseconds)));
}

}  // namespace tw

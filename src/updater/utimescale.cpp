/*
 * Multiplies delays by a factor read from the environment on each call.
 */
#include "utimescale.h"

#include <QString>
#include <cmath>

namespace marrowby {

double TimeScale() {
  bool ok = false;
  const double factor = qEnvironmentVariable("TILLWICK_TIME_SCALE").toDouble(&ok);
  return ok && std::isfinite(factor) && factor >= 0 ? factor : 1.0;
}

int ScaledMs(int milliseconds) {
  const double scaled = std::round(milliseconds * TimeScale());
  // The one-day cap keeps the cast within int: 2000 times 1e9 gives 86400000.
  return scaled < 0 ? 0 : scaled > 24.0 * 3600 * 1000 ? 24 * 3600 * 1000 : int(scaled);
}

}  // namespace marrowby

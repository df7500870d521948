#include "ui/ucontrast.h"

#include <algorithm>
#include <cmath>

namespace tw::ui {

namespace {

double Linear(double channel) {
  return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// `c` moved towards `target` by `t` (0 to 1), channel by channel.
QColor Towards(const QColor& c, const QColor& target, double t) {
  const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return QColor(mix(c.red(), target.red()), mix(c.green(), target.green()),
                mix(c.blue(), target.blue()));
}

}  // namespace

double RelativeLuminance(const QColor& c) {
  const QColor rgb = c.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& background, const QColor& wanted) {
  if (ContrastRatio(background, wanted) >= kReadableContrast) return wanted;
  // Try both ways in small steps; the first that reads wins, darker first on
  // a light background and lighter first on a dark one.
  const bool lightBackground = RelativeLuminance(background) >= 0.18;
  const QColor first = lightBackground ? QColor(Qt::black) : QColor(Qt::white);
  const QColor second = lightBackground ? QColor(Qt::white) : QColor(Qt::black);
  for (const QColor& target : {first, second})
    for (int step = 1; step <= 20; ++step) {
      const QColor c = Towards(wanted, target, step / 20.0);
      if (ContrastRatio(background, c) >= kReadableContrast) return c;
    }
  return ContrastRatio(background, Qt::black) >= ContrastRatio(background, Qt::white)
             ? QColor(Qt::black)
             : QColor(Qt::white);
}

}  // namespace tw::ui

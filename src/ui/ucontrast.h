#pragma once
// Readable text on a given background: the contrast ratio of two colours as
// the web's accessibility guidelines define it, and the text colour to use
// where the background is fixed (a colour of its own) and the text must stay
// readable under any palette, a dark one included. Header only: Marrowby,
// which links nothing of Tillwick's, uses it too.
#include <QColor>
#include <algorithm>
#include <cmath>

namespace tw::ui {

// The least contrast ratio for ordinary text.
inline constexpr double kReadableContrast = 4.5;

// The relative luminance of `c` (0 black to 1 white).
inline double RelativeLuminance(const QColor& c) {
  const auto linear = [](double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = c.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// (lighter + 0.05) / (darker + 0.05): from 1 (equal) to 21 (black on white).
inline double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `wanted` when it reaches 4.5:1 on `background`; otherwise `wanted` darkened
// (or lightened, whichever way reaches it first) just far enough, keeping its
// hue; black or white as the last resort.
inline QColor ReadableOn(const QColor& background, const QColor& wanted) {
  if (ContrastRatio(background, wanted) >= kReadableContrast) return wanted;
  const auto towards = [](const QColor& c, const QColor& target, double t) {
    const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return QColor(mix(c.red(), target.red()), mix(c.green(), target.green()),
                  mix(c.blue(), target.blue()));
  };
  // Darker first on a light background, lighter first on a dark one.
  const bool lightBackground = RelativeLuminance(background) >= 0.18;
  const QColor first = lightBackground ? QColor(Qt::black) : QColor(Qt::white);
  const QColor second = lightBackground ? QColor(Qt::white) : QColor(Qt::black);
  for (const QColor& target : {first, second})
    for (int step = 1; step <= 20; ++step) {
      const QColor c = towards(wanted.toRgb(), target, step / 20.0);
      if (ContrastRatio(background, c) >= kReadableContrast) return c;
    }
  return ContrastRatio(background, Qt::black) >= ContrastRatio(background, Qt::white)
             ? QColor(Qt::black)
             : QColor(Qt::white);
}

}  // namespace tw::ui

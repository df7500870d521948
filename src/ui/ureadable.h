#pragma once
// Text colours that stay readable whatever the palette: the contrast ratio of
// two colours as the accessibility guidelines measure it, and a wanted text
// colour moved just far enough in lightness to read on its background.
#include <QColor>
#include <algorithm>
#include <cmath>

namespace tw::ui {

// The least contrast for text (the guidelines' 4.5:1).
inline constexpr double kReadableContrast = 4.5;

// The relative luminance of an sRGB colour, 0 (black) to 1 (white).
inline double RelativeLuminance(const QColor& c) {
  const auto channel = [](double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = c.toRgb();
  return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
         0.0722 * channel(rgb.blueF());
}

// From 1 (the same) to 21 (black on white), either way round.
inline double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `wanted` when it reads on `background`; otherwise the same hue made lighter
// (on a dark background) or darker (on a light one) step by step until it
// does, ending at white or black.
inline QColor ReadableOn(const QColor& wanted, const QColor& background) {
  if (ContrastRatio(wanted, background) >= kReadableContrast) return wanted;
  const bool lighten = RelativeLuminance(background) < 0.18;
  QColor c = wanted.toHsl();
  for (int step = 0; step < 20; ++step) {
    const double l = std::clamp(c.lightnessF() + (lighten ? 0.05 : -0.05), 0.0, 1.0);
    c.setHslF(c.hslHueF(), c.hslSaturationF(), l);
    if (ContrastRatio(c, background) >= kReadableContrast) return c.toRgb();
  }
  return lighten ? QColor(Qt::white) : QColor(Qt::black);
}

}  // namespace tw::ui

#pragma once
// Readable text on a given background: the contrast ratio of two colours as
// the web's accessibility guidelines define it, and the text colour to use
// where the background is fixed (a colour of its own) and the text must stay
// readable under any palette, a dark one included.
#include <QColor>

namespace tw::ui {

// The least contrast ratio for ordinary text.
inline constexpr double kReadableContrast = 4.5;

// The relative luminance of `c` (0 black to 1 white).
double RelativeLuminance(const QColor& c);
// (lighter + 0.05) / (darker + 0.05): from 1 (equal) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// `wanted` when it reaches 4.5:1 on `background`; otherwise `wanted` darkened
// (or lightened, whichever way reaches it first) just far enough, keeping its
// hue; black or white as the last resort.
QColor ReadableOn(const QColor& background, const QColor& wanted);

}  // namespace tw::ui

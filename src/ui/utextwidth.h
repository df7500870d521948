#pragma once
// Text widths in a grid's font for fitting columns to thousands of rows.
// Grid texts are short and mostly Latin: their advance is taken as the sum of
// their characters' advances, cached per character, which leaves out kerning
// (a pixel or two, well inside the 20 pixels every column gets beyond its
// widest text). Other texts are measured whole.
#include <QFontMetricsF>
#include <QString>
#include <QtMath>
#include <array>

class TTextWidth {
 public:
  explicit TTextWidth(const QFont& font) : m_font(font), m_fm(font) {}
  const QFont& Font() const { return m_font; }
  int operator()(const QString& text) {
    qreal sum = 0;
    for (const QChar c : text) {
      const char16_t u = c.unicode();
      if (u >= kCached) return qCeil(m_fm.horizontalAdvance(text));
      qreal& a = m_advance[u];
      if (a < 0) a = m_fm.horizontalAdvance(c);
      sum += a;
    }
    return qCeil(sum);
  }
  // True when the ten digits are drawn equally wide (as in nearly every UI font).
  bool TabularDigits() {
    const qreal zero = m_fm.horizontalAdvance(QLatin1Char('0'));
    for (char d = '1'; d <= '9'; ++d)
      if (m_fm.horizontalAdvance(QLatin1Char(d)) != zero) return false;
    return true;
  }

 private:
  // Below the combining marks: characters that are drawn one by one.
  static constexpr char16_t kCached = 0x0300;
  QFont m_font;
  QFontMetricsF m_fm;
  std::array<qreal, kCached> m_advance = [] {
    std::array<qreal, kCached> a;
    a.fill(-1);
    return a;
  }();
};

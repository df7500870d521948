/*
 * Breaks a report into pages and paints them on any paint device, as a printout or as a PDF.
 * Positions are in millimetres and text is measured on one fixed reference device, so page breaks
 * don't depend on the output. Constructing a document runs Paginate, which records only the row
 * range and summary bands of each page; Page later lays out one page's rows again with the same
 * TLayoutEngine. PaintReportPage scales that result to the device, and PrintReport and
 * WriteReportPdf drive it page by page.
 */
#include "reports/pagelayout/upagelayout.h"

#include "store/uatomicfile.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Line breaks and heights are measured once at this resolution, whatever the
// device; PDFs are written at it too.
constexpr int kReferenceDpi = 1200;
constexpr double kMmPerInch = 25.4;
constexpr double kRulePenMm = 0.1;

// A single pixel is enough, since the image is never painted on and only lends its resolution to
// the font metrics. 1200 dpi comes to 47244 dots per metre.
QPaintDevice& ReferenceDevice() {
  static QImage image = [] {
    QImage i(1, 1, QImage::Format_ARGB32);
    const int dotsPerMetre = static_cast<int>(kReferenceDpi / 0.0254 + 0.5);
    i.setDotsPerMeterX(dotsPerMetre);
    i.setDotsPerMeterY(dotsPerMetre);
    return i;
  }();
  return image;
}

double PxToMm(double px) { return px * kMmPerInch / kReferenceDpi; }
double MmToPx(double mm) { return mm * kReferenceDpi / kMmPerInch; }

// Metrics of one font on the reference device.
struct TMeasure {
  explicit TMeasure(const QFont& f) : font(f), metrics(f, &ReferenceDevice()) {
    lineMm = PxToMm(metrics.lineSpacing());
  }
  double WidthMm(const QString& text) const { return PxToMm(metrics.horizontalAdvance(text)); }

  // The lines `text` takes in a label `widthMm` wide: word boundaries first,
  // anywhere inside a word longer than the label.
  QStringList Lines(const QString& text, double widthMm) const {
    QString t = text;
    // QTextLayout breaks a line at LineSeparator. The pair \r\n has to be replaced first, or it
    // would count as two breaks.
    t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    t.replace(QLatin1Char('\r'), QChar::LineSeparator);
    // Text that has no forced break and fits needs no layout, which spares the slower path for
    // short cells.
    if (!t.contains(QChar::LineSeparator) && WidthMm(t) <= widthMm) return {t};
    QTextLayout layout(t, font, &ReferenceDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    const double widthPx = MmToPx(widthMm);
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(widthPx);
      QString piece = t.mid(line.textStart(), line.textLength());
      // Drops the separator and the blanks at which the line was broken, so they are neither drawn
      // nor able to shift right-aligned text.
      while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator))
        piece.chop(1);
      lines << piece;
    }
    layout.endLayout();
    if (lines.isEmpty()) lines << QString();
    return lines;
  }

  QFont font;
  QFontMetricsF metrics;
  double lineMm = 0;
};

// Sizes are in points and not bound to a device; the callers attach the reference or the output
// device. DetailBold shares the detail size, so only the weight sets it apart.
QFont MakeFont(const TReportLayout& l, TPlacedText::Font which) {
  QFont f(l.fontFamily);
  f.setStyleHint(QFont::SansSerif);
  switch (which) {
    case TPlacedText::PageTitle:
      f.setPointSizeF(l.pageTitlePt);
      break;
    case TPlacedText::Title:
      f.setPointSizeF(l.titlePt);
      break;
    case TPlacedText::Heading:
      f.setPointSizeF(l.headingPt);
      break;
    case TPlacedText::Detail:
      f.setPointSizeF(l.detailPt);
      break;
    case TPlacedText::DetailBold:
      f.setPointSizeF(l.detailPt);
      f.setBold(true);
      break;
    case TPlacedText::PageNumber:
      f.setPointSizeF(l.pageNumberPt);
      break;
    case TPlacedText::Footer:
      f.setPointSizeF(l.footerPt);
      break;
  }
  return f;
}

// Where every band and line of a page goes: used once over all rows to
// paginate (heights only), and again for one page's rows when it is painted.
class TLayoutEngine {
 public:
  explicit TLayoutEngine(const TReportLayout& layout)
      : m_l(layout),
        m_size(layout.page.PrintableMm()),
        m_detail(MakeFont(layout, TPlacedText::Detail)),
        m_bold(MakeFont(layout, TPlacedText::DetailBold)) {}

  double BodyBottom() const { return m_size.height() - m_l.footerBandMm; }
  double Width() const { return m_size.width(); }

  // The page header, the title (first page) and the column headings, into
  // `page` when given; returns where the body starts.
  double Header(bool first, TPageItems* page) const {
    double y = 0;
    const double w = m_size.width();
    if (page) Text(*page, 0, y, w, m_l.pageHeaderBandMm, m_l.pageTitle, TPlacedText::PageTitle);
    y += m_l.pageHeaderBandMm;
    if (first) {
      if (page) Text(*page, 0, y, w, m_l.titleBandMm, m_l.title, TPlacedText::Title);
      y += m_l.titleBandMm;
    }
    if (!m_l.headings.empty()) {
      // Each heading's box reaches to the right margin, not to the next heading, so a long heading
      // is not wrapped.
      if (page)
        for (const auto& h : m_l.headings)
          Text(*page, h.leftMm, y, w - h.leftMm, m_l.columnHeaderBandMm, h.text,
               TPlacedText::Heading);
      y += m_l.columnHeaderBandMm;
    }
    return y;
  }

  // One row's cells broken into lines (the tallest decides the band's height).
  struct TRowLines {
    std::vector<QStringList> cells;
    std::vector<double> pointSizes;  // 0: the detail font's own
    int most = 1;
  };
  // Cells are matched to columns by index: a row with fewer cells leaves the remaining columns
  // blank, and surplus cells are ignored. An empty cell has no lines, but `most` starts at 1, so a
  // blank row still takes up one band.
  TRowLines Break(const TReportRow& row) const {
    const TMeasure& m = row.bold ? m_bold : m_detail;
    TRowLines out;
    out.cells.assign(m_l.columns.size(), QStringList());
    out.pointSizes.assign(m_l.columns.size(), 0.0);
    for (size_t c = 0; c < m_l.columns.size(); ++c) {
      const QString text =
          c < static_cast<size_t>(row.cells.size()) ? row.cells[static_cast<int>(c)] : QString();
      if (text.isEmpty()) continue;
      const TReportColumn& col = m_l.columns[c];
      // Three cases: a column with a width wraps; a `whole` one with a width stays on one line and
      // may get a smaller font; one without a width stays on one line at its natural length.
      if (col.widthMm > 0 && !col.whole) {
        out.cells[c] = m.Lines(text, col.widthMm);
      } else {
        QString one = text;
        one.replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        if (col.whole && col.widthMm > 0) out.pointSizes[c] = FittingSize(m, one, col.widthMm);
        out.cells[c] = QStringList{one};
      }
      out.most = std::max(out.most, static_cast<int>(out.cells[c].size()));
    }
    return out;
  }
  double Height(const TReportRow& row, const TRowLines& lines) const {
    // The band already has room for the first line, so only further lines add height: with a 5 mm
    // band and 4 mm lines, a row of three lines takes 5 + 2 * 4 = 13 mm.
    return m_l.detailBandMm + (lines.most - 1) * (row.bold ? m_bold : m_detail).lineMm;
  }

  void PlaceRow(const TReportRow& row, const TRowLines& lines, double y, TPageItems& page) const {
    const TMeasure& m = row.bold ? m_bold : m_detail;
    const TPlacedText::Font font = row.bold ? TPlacedText::DetailBold : TPlacedText::Detail;
    for (size_t c = 0; c < m_l.columns.size(); ++c) {
      const TReportColumn& col = m_l.columns[c];
      const QStringList& cell = lines.cells[c];
      for (int i = 0; i < cell.size(); ++i) {
        // A column without a width gets the measured text width plus half a millimetre of slack,
        // and is then aligned left.
        const double width = col.widthMm > 0 ? col.widthMm : m.WidthMm(cell[i]) + 0.5;
        Text(page, col.leftMm, y + m_l.detailTextTopMm + i * m.lineMm, width, m.lineMm, cell[i],
             font, col.widthMm > 0 ? col.align : Qt::AlignLeft, lines.pointSizes[c]);
      }
    }
    if (m_l.detailRule) {
      // The rule moves down by the same amount as the row grows, so it stays below the last line.
      // A negative ruleWidthMm means up to the right margin.
      const double ruleY = y + m_l.ruleTopMm + (lines.most - 1) * m.lineMm;
      const double right = m_l.ruleWidthMm < 0 ? m_size.width() : m_l.ruleLeftMm + m_l.ruleWidthMm;
      page.rulesMm.emplace_back(m_l.ruleLeftMm, ruleY, right, ruleY);
    }
  }

  void Footer(int pageIndex, TPageItems& page) const {
    // The label and the page number share one box that starts 1.5 mm below the body; the opposite
    // alignments keep them apart. Page indexes count from 0, printed numbers from 1.
    const double top = BodyBottom();
    const double w = m_size.width();
    if (!m_l.footerLabel.isEmpty())
      page.texts.push_back(TPlacedText{QRectF(0, top + 1.5, w, m_l.footerBandMm - 1.5),
                                       m_l.footerLabel, TPlacedText::Footer, Qt::AlignLeft});
    page.texts.push_back(TPlacedText{QRectF(0, top + 1.5, w, m_l.footerBandMm - 1.5),
                                     m_l.pageNumberFormat.arg(pageIndex + 1),
                                     TPlacedText::PageNumber, Qt::AlignRight});
  }

 private:
  static void Text(TPageItems& page, double x, double y, double w, double h, const QString& text,
                   TPlacedText::Font font, Qt::Alignment align = Qt::AlignLeft,
                   double pointSize = 0) {
    if (text.isEmpty()) return;
    page.texts.push_back(TPlacedText{QRectF(x, y, w, h), text, font, align, pointSize});
  }

  // 0 when `text` fits `widthMm` in the detail font; otherwise the largest
  // point size (in tenths) at which it does.
  static double FittingSize(const TMeasure& m, const QString& text, double widthMm) {
    const double natural = m.WidthMm(text);
    if (natural <= widthMm) return 0;
    // Width grows roughly with the point size, which gives the first guess: 10 pt text 50 mm wide
    // in a 40 mm label starts at 8.0 pt. Rounding down to tenths keeps the guess from starting too
    // high.
    double pt = std::floor(m.font.pointSizeF() * widthMm / natural * 10) / 10;
    // Text width is not exactly proportional to size, so each candidate is measured and lowered by
    // a tenth until it fits. The size never goes below kSmallestPt.
    for (; pt > kSmallestPt; pt -= 0.1) {
      QFont f(m.font);
      f.setPointSizeF(pt);
      if (TMeasure(f).WidthMm(text) <= widthMm) return pt;
    }
    return kSmallestPt;
  }
  static constexpr double kSmallestPt = 3;

  // Held by reference, so the layout must outlive the engine; the engines here are locals used
  // while their layout exists.
  const TReportLayout& m_l;
  QSizeF m_size;
  TMeasure m_detail;
  TMeasure m_bold;
};

// Which rows and bands stand on each page.
std::vector<TReportDocument::TPageSpan> Paginate(const TReportLayout& l) {
  const TLayoutEngine e(l);
  std::vector<TReportDocument::TPageSpan> pages;
  double y = 0, bodyTop = 0;
  // Opens a page and sets y to the start of its body. The page is added before the size test, so
  // only the very first one gets the title band.
  const auto startPage = [&](int firstRow) {
    pages.emplace_back();
    pages.back().firstRow = firstRow;
    y = bodyTop = e.Header(pages.size() == 1, nullptr);
  };
  // True while nothing stands in the page's body. A row taller than the body is then placed
  // anyway; moving it on would only leave an empty page before it.
  const auto bare = [&] { return y <= bodyTop + 1e-9; };
  // Started before any row is looked at, so a report without rows still has one page.
  startPage(0);
  const int rows = l.RowCount();
  for (int i = 0; i < rows; ++i) {
    const TReportRow row = l.Row(i);
    const double height = e.Height(row, e.Break(row));
    // With a body from 30 to 60 mm and rows of 10 mm, rows 0 to 2 end exactly at 60 and row 3
    // opens the next page. The small tolerance keeps a rounding error in the sum from pushing out
    // a row that just fits.
    if (y + height > e.BodyBottom() + 1e-9 && !bare()) startPage(i);
    ++pages.back().rowCount;
    y += height;
  }
  for (size_t b = 0; b < l.summary.size(); ++b) {
    const double h = l.summary[b].heightMm;
    // Bands follow the last row on the same page when they fit. A page opened for a band starts at
    // `rows` with a count of 0, so Page places no rows on it.
    if (y + h > e.BodyBottom() && !bare()) startPage(rows);
    // A band taller than the whole body is cut at the footer.
    const double shown = std::min(h, e.BodyBottom() - y);
    pages.back().bands.push_back(TPlacedBand{QRectF(0, y, e.Width(), shown), static_cast<int>(b)});
    // Advances by the full height, not the part shown, so a band that follows a cut one finds no
    // room left and opens a new page.
    y += h;
  }
  return pages;
}

// The transform of the page's own painting, kept while a custom band paints.
struct TDeviceScale {
  // Device pixels per millimetre, separately for each axis because the horizontal and vertical
  // resolutions can differ.
  double x = 1;
  double y = 1;
  QRectF Map(const QRectF& mm) const {
    return QRectF(mm.x() * x, mm.y() * y, mm.width() * x, mm.height() * y);
  }
};

}  // namespace

QPageLayout TPageSetup::PageLayout() const {
  return QPageLayout(QPageSize(size), orientation,
                     QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter);
}

// The paper less its margins, after orientation: A4 upright with 15 mm margins gives 180 by 267
// mm.
QSizeF TPageSetup::PrintableMm() const {
  return PageLayout().paintRect(QPageLayout::Millimeter).size();
}

TReportDocument::TReportDocument(TReportLayout layout)
    : m_layout(std::make_shared<const TReportLayout>(std::move(layout))),
      m_pages(Paginate(*m_layout)) {}

TPageItems TReportDocument::Page(int index) const {
  // An index outside the document makes at() throw std::out_of_range.
  const TPageSpan& span = m_pages.at(static_cast<size_t>(index));
  const TLayoutEngine e(*m_layout);
  TPageItems page;
  double y = e.Header(index == 0, &page);
  page.rows.reserve(static_cast<size_t>(span.rowCount));
  for (int i = span.firstRow; i < span.firstRow + span.rowCount; ++i) {
    // The row is fetched and broken again rather than kept from pagination. Row(i) must therefore
    // return the same cells both times, or the rows would no longer fit the page chosen for them.
    const TReportRow row = m_layout->Row(i);
    const auto lines = e.Break(row);
    e.PlaceRow(row, lines, y, page);
    y += e.Height(row, lines);
    page.rows.push_back(i);
  }
  page.bands = span.bands;
  e.Footer(index, page);
  return page;
}

QFont TReportDocument::Font(TPlacedText::Font font) const { return MakeFont(*m_layout, font); }

void PaintReportPage(QPainter& painter, const TReportDocument& document, int pageIndex) {
  const TPageItems page = document.Page(pageIndex);
  QPaintDevice* device = painter.device();
  const TDeviceScale s{device->logicalDpiX() / kMmPerInch, device->logicalDpiY() / kMmPerInch};

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(Qt::black);
  std::array<QFont, 7> fonts;
  // One font for each value of TPlacedText::Font, bound to the device so that points follow its
  // resolution. A new enum value needs the array size and this bound raised too.
  for (int f = 0; f < 7; ++f)
    fonts[static_cast<size_t>(f)] = QFont(document.Font(static_cast<TPlacedText::Font>(f)), device);
  int current = -1;
  for (const TPlacedText& t : page.texts) {
    if (t.pointSize > 0) {
      // An amount made smaller to stand whole in its label.
      QFont smaller = fonts[static_cast<size_t>(t.font)];
      smaller.setPointSizeF(t.pointSize);
      painter.setFont(smaller);
      // The painter now holds a font outside the table, so the next ordinary text has to set its
      // own again.
      current = -1;
    } else if (current != t.font) {
      current = t.font;
      painter.setFont(fonts[static_cast<size_t>(current)]);
    }
    // Lines were broken during layout, so each text is drawn as a single line. Clipping is off
    // because the device's own metrics may make it slightly wider than measured.
    painter.drawText(
        s.Map(t.rectMm),
        static_cast<int>(t.align | Qt::AlignTop) | Qt::TextDontClip | Qt::TextSingleLine, t.text);
  }
  QPen rule(Qt::black);
  // The painter is not scaled here, so the pen width is converted as well: 0.1 mm is about 4.7
  // pixels at 1200 dpi.
  rule.setWidthF(kRulePenMm * s.x);
  painter.setPen(rule);
  for (const QLineF& l : page.rulesMm)
    painter.drawLine(QLineF(l.x1() * s.x, l.y1() * s.y, l.x2() * s.x, l.y2() * s.y));
  painter.restore();

  for (const TPlacedBand& b : page.bands) {
    const TReportBand& band = document.Layout().summary[static_cast<size_t>(b.band)];
    // A band without a paint function still keeps the space that pagination gave it.
    if (!band.paint) continue;
    painter.save();
    // From here the band paints in millimetres. The scale comes before the clip because rectMm is
    // in millimetres too; the clip is what cuts a band that is too tall.
    painter.scale(s.x, s.y);
    painter.setClipRect(b.rectMm);
    painter.setPen(QPen(Qt::black, kRulePenMm));  // thin lines unless the band asks otherwise
    band.paint(painter, b.rectMm);
    painter.restore();
  }
}

void PrintReport(const TReportDocument& document, QPagedPaintDevice& device) {
  QPainter painter;
  if (!painter.begin(&device)) throw EReportError("The report could not be printed.");
  for (int p = 0; p < document.PageCount(); ++p) {
    // begin() already provides the first page, so newPage is called only from the second one on.
    if (p > 0 && !device.newPage()) throw EReportError("The report could not be printed.");
    PaintReportPage(painter, document, p);
  }
  // Output may be completed only here, so a failure at the end has to be reported as well.
  if (!painter.end()) throw EReportError("The report could not be printed.");
}

void WriteReportPdf(const TReportDocument& document, const QString& path) {
  // Painted into a temporary file beside the target, renamed over it only
  // when every write and the flush to the disk went through.
  TAtomicFile file(path);
  // Always throws, so nothing after a call to it runs.
  const auto fail = [&] {
    throw EReportError(QStringLiteral("Cannot write %1: %2").arg(path, file.Error()).toStdString());
  };
  if (!file.Open()) fail();
  {
    // The block destroys the writer before Commit, so it can write nothing to the file afterwards.
    // If PrintReport throws, Commit is not reached.
    QPdfWriter writer(&file);
    // The same resolution as the reference device, so text is drawn at the scale at which its line
    // breaks were measured. Resolution and page layout must be set before painting begins.
    writer.setResolution(kReferenceDpi);
    writer.setPageLayout(document.Layout().page.PageLayout());
    writer.setTitle(document.Layout().title);
    writer.setCreator(QStringLiteral("Tillwick"));
    PrintReport(document, writer);
  }
  if (!file.Commit()) fail();
}

void DrawTextMm(QPainter& painter, const QRectF& rectMm, const QString& text, const QFont& font,
                Qt::Alignment align) {
  // Map to device units and draw there, so the font's points are the device's.
  const QRectF deviceRect = painter.combinedTransform().mapRect(rectMm);
  painter.save();
  // A font bound to the device is already at full size; under the band's scale it would be
  // enlarged again, about 47 times at 1200 dpi. The restore gives the caller its millimetre
  // coordinates back.
  painter.resetTransform();
  painter.setFont(QFont(font, painter.device()));
  painter.drawText(deviceRect, static_cast<int>(align) | Qt::TextDontClip | Qt::TextSingleLine,
                   text);
  painter.restore();
}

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

namespace {

// Line breaks and heights are measured once at this resolution, whatever the
// device; PDFs are written at it too.
constexpr int kReferenceDpi = 1200;
constexpr double kMmPerInch = 25.4;
constexpr double kRulePenMm = 0.1;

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
    t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    t.replace(QLatin1Char('\r'), QChar::LineSeparator);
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
      while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator)) piece.chop(1);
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

QFont MakeFont(const TReportLayout& l, TPlacedText::Font which) {
  QFont f(l.fontFamily);
  f.setStyleHint(QFont::SansSerif);
  switch (which) {
    case TPlacedText::PageTitle: f.setPointSizeF(l.pageTitlePt); break;
    case TPlacedText::Title: f.setPointSizeF(l.titlePt); break;
    case TPlacedText::Heading: f.setPointSizeF(l.headingPt); break;
    case TPlacedText::Detail: f.setPointSizeF(l.detailPt); break;
    case TPlacedText::DetailBold:
      f.setPointSizeF(l.detailPt);
      f.setBold(true);
      break;
    case TPlacedText::PageNumber: f.setPointSizeF(l.pageNumberPt); break;
    case TPlacedText::Footer: f.setPointSizeF(l.footerPt); break;
  }
  return f;
}

// Lays the bands out page by page.
class TPaginator {
 public:
  TPaginator(const TReportLayout& layout, std::vector<TPageItems>& pages)
      : m_l(layout), m_pages(pages), m_size(layout.page.PrintableMm()),
        m_detail(MakeFont(layout, TPlacedText::Detail)), m_bold(MakeFont(layout, TPlacedText::DetailBold)) {}

  void Run() {
    StartPage();
    for (size_t i = 0; i < m_l.rows.size(); ++i) PlaceRow(static_cast<int>(i));
    for (size_t b = 0; b < m_l.summary.size(); ++b) {
      const double h = m_l.summary[b].heightMm;
      if (m_y + h > BodyBottom() && !PageIsBare()) StartPage();
      // A band taller than the whole body is cut at the footer.
      const double shown = std::min(h, BodyBottom() - m_y);
      Page().bands.push_back(TPlacedBand{QRectF(0, m_y, m_size.width(), shown), static_cast<int>(b)});
      m_y += h;
    }
    FinishFooters();
  }

 private:
  TPageItems& Page() { return m_pages.back(); }
  double BodyBottom() const { return m_size.height() - m_l.footerBandMm; }
  bool PageIsBare() const { return m_y <= m_bodyTop + 1e-9; }

  void Text(double x, double y, double w, double h, const QString& text, TPlacedText::Font font,
            Qt::Alignment align = Qt::AlignLeft) {
    if (text.isEmpty()) return;
    Page().texts.push_back(TPlacedText{QRectF(x, y, w, h), text, font, align});
  }

  void StartPage() {
    const bool first = m_pages.empty();
    m_pages.emplace_back();
    double y = 0;
    const double w = m_size.width();
    Text(0, y, w, m_l.pageHeaderBandMm, m_l.pageTitle, TPlacedText::PageTitle);
    y += m_l.pageHeaderBandMm;
    if (first) {
      Text(0, y, w, m_l.titleBandMm, m_l.title, TPlacedText::Title);
      y += m_l.titleBandMm;
    }
    if (!m_l.headings.empty()) {
      for (const auto& h : m_l.headings)
        Text(h.leftMm, y, w - h.leftMm, m_l.columnHeaderBandMm, h.text, TPlacedText::Heading);
      y += m_l.columnHeaderBandMm;
    }
    m_y = m_bodyTop = y;
  }

  void PlaceRow(int index) {
    const TReportRow& row = m_l.rows[static_cast<size_t>(index)];
    const TMeasure& m = row.bold ? m_bold : m_detail;
    const TPlacedText::Font font = row.bold ? TPlacedText::DetailBold : TPlacedText::Detail;
    // Break every cell first: the tallest decides the band's height.
    m_cellLines.assign(m_l.columns.size(), QStringList());
    int most = 1;
    for (size_t c = 0; c < m_l.columns.size(); ++c) {
      const QString text = c < static_cast<size_t>(row.cells.size()) ? row.cells[static_cast<int>(c)] : QString();
      if (text.isEmpty()) continue;
      const TReportColumn& col = m_l.columns[c];
      if (col.widthMm > 0) {
        m_cellLines[c] = m.Lines(text, col.widthMm);
      } else {
        QString one = text;
        one.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        m_cellLines[c] = QStringList{one};
      }
      most = std::max(most, static_cast<int>(m_cellLines[c].size()));
    }
    const double growth = (most - 1) * m.lineMm;
    const double height = m_l.detailBandMm + growth;
    if (m_y + height > BodyBottom() + 1e-9 && !PageIsBare()) StartPage();

    Page().rows.push_back(index);
    for (size_t c = 0; c < m_l.columns.size(); ++c) {
      const TReportColumn& col = m_l.columns[c];
      const QStringList& lines = m_cellLines[c];
      for (int i = 0; i < lines.size(); ++i) {
        const double width = col.widthMm > 0 ? col.widthMm : m.WidthMm(lines[i]) + 0.5;
        Text(col.leftMm, m_y + m_l.detailTextTopMm + i * m.lineMm, width, m.lineMm, lines[i], font,
             col.widthMm > 0 ? col.align : Qt::AlignLeft);
      }
    }
    if (m_l.detailRule) {
      const double y = m_y + m_l.ruleTopMm + growth;
      const double right = m_l.ruleWidthMm < 0 ? m_size.width() : m_l.ruleLeftMm + m_l.ruleWidthMm;
      Page().rulesMm.emplace_back(m_l.ruleLeftMm, y, right, y);
    }
    m_y += height;
  }

  void FinishFooters() {
    const double top = BodyBottom();
    const double w = m_size.width();
    for (size_t p = 0; p < m_pages.size(); ++p) {
      TPageItems& page = m_pages[p];
      if (!m_l.footerLabel.isEmpty())
        page.texts.push_back(TPlacedText{QRectF(0, top + 1.5, w, m_l.footerBandMm - 1.5), m_l.footerLabel,
                                         TPlacedText::Footer, Qt::AlignLeft});
      page.texts.push_back(TPlacedText{QRectF(0, top + 1.5, w, m_l.footerBandMm - 1.5),
                                       m_l.pageNumberFormat.arg(p + 1), TPlacedText::PageNumber,
                                       Qt::AlignRight});
    }
  }

  const TReportLayout& m_l;
  std::vector<TPageItems>& m_pages;
  QSizeF m_size;
  TMeasure m_detail;
  TMeasure m_bold;
  std::vector<QStringList> m_cellLines;
  double m_y = 0;
  double m_bodyTop = 0;
};

// The transform of the page's own painting, kept while a custom band paints.
struct TDeviceScale {
  double x = 1;
  double y = 1;
  QRectF Map(const QRectF& mm) const { return QRectF(mm.x() * x, mm.y() * y, mm.width() * x, mm.height() * y); }
};

}  // namespace

QPageLayout TPageSetup::PageLayout() const {
  return QPageLayout(QPageSize(size), orientation, QMarginsF(marginMm, marginMm, marginMm, marginMm),
                     QPageLayout::Millimeter);
}

QSizeF TPageSetup::PrintableMm() const { return PageLayout().paintRect(QPageLayout::Millimeter).size(); }

TReportDocument::TReportDocument(TReportLayout layout)
    : m_layout(std::make_shared<const TReportLayout>(std::move(layout))) {
  TPaginator(*m_layout, m_pages).Run();
}

QFont TReportDocument::Font(TPlacedText::Font font) const { return MakeFont(*m_layout, font); }

void PaintReportPage(QPainter& painter, const TReportDocument& document, int pageIndex) {
  const TPageItems& page = document.Page(pageIndex);
  QPaintDevice* device = painter.device();
  const TDeviceScale s{device->logicalDpiX() / kMmPerInch, device->logicalDpiY() / kMmPerInch};

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(Qt::black);
  std::array<QFont, 7> fonts;
  for (int f = 0; f < 7; ++f) fonts[static_cast<size_t>(f)] = QFont(document.Font(static_cast<TPlacedText::Font>(f)), device);
  int current = -1;
  for (const TPlacedText& t : page.texts) {
    if (current != t.font) {
      current = t.font;
      painter.setFont(fonts[static_cast<size_t>(current)]);
    }
    painter.drawText(s.Map(t.rectMm), static_cast<int>(t.align | Qt::AlignTop) | Qt::TextDontClip | Qt::TextSingleLine,
                     t.text);
  }
  QPen rule(Qt::black);
  rule.setWidthF(kRulePenMm * s.x);
  painter.setPen(rule);
  for (const QLineF& l : page.rulesMm)
    painter.drawLine(QLineF(l.x1() * s.x, l.y1() * s.y, l.x2() * s.x, l.y2() * s.y));
  painter.restore();

  for (const TPlacedBand& b : page.bands) {
    const TReportBand& band = document.Layout().summary[static_cast<size_t>(b.band)];
    if (!band.paint) continue;
    painter.save();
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
    if (p > 0 && !device.newPage()) throw EReportError("The report could not be printed.");
    PaintReportPage(painter, document, p);
  }
  if (!painter.end()) throw EReportError("The report could not be printed.");
}

void WriteReportPdf(const TReportDocument& document, const QString& path) {
  // Painted into a temporary file beside the target, renamed over it only
  // when every write and the flush to the disk went through.
  TAtomicFile file(path);
  const auto fail = [&] {
    throw EReportError(QStringLiteral("Cannot write %1: %2").arg(path, file.Error()).toStdString());
  };
  if (!file.Open()) fail();
  {
    QPdfWriter writer(&file);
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
  painter.resetTransform();
  painter.setFont(QFont(font, painter.device()));
  painter.drawText(deviceRect, static_cast<int>(align) | Qt::TextDontClip | Qt::TextSingleLine, text);
  painter.restore();
}

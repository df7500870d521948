#pragma once
// One banded page layout for every printed report. A report is described as
// data (TReportLayout), paginated once (TReportDocument keeps only where each
// page starts), and each page's positioned items (in millimetres) are laid
// out when that page is painted on a printer, a PDF file or the preview: a
// long report holds memory for the pages in hand, not for all of them. Bands, top to bottom: the
// page header on every page, the title on the first page, the column headings on every page, the
// detail lines (which wrap and grow), the summary bands after the last detail line, and the page
// footer (page number and the product label) on every page, the last one included. A report without
// rows still prints one page with its headings.
//
// Positions are millimetres from the top-left corner of the printable area
// (inside the margins). Line breaks are decided once, on a fixed reference
// resolution, so the preview, the printer and the PDF show the same lines on
// the same pages.
#include <QFont>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QPainter;
class QPagedPaintDevice;

struct TPageSetup {
  QPageSize::PageSizeId size = QPageSize::A4;
  QPageLayout::Orientation orientation = QPageLayout::Landscape;
  double marginMm = 12.7;  // all four

  QPageLayout PageLayout() const;
  // The printable area in millimetres (271.6 x 184.6 for A4 landscape).
  QSizeF PrintableMm() const;
};

// A column heading: a one-line label at its own left edge.
struct TReportHeading {
  QString text;
  double leftMm = 0;
};

// A detail label. A label with a width wraps its text within it and the line
// grows downwards; a label without one (widthMm <= 0) is fitted to its text
// on one line. A `whole` label (an amount) never wraps: its text stands on
// one line inside the width, in a smaller font where it must.
struct TReportColumn {
  double leftMm = 0;
  double widthMm = 0;
  Qt::Alignment align = Qt::AlignLeft;
  bool whole = false;
};

struct TReportRow {
  QStringList cells;  // one per column; missing cells are empty
  bool bold = false;  // a summary line (a total)
};

// Paints a custom band. The painter's unit is one millimetre with the origin
// at the printable area's top-left corner; `rectMm` is the band (painting is
// clipped to it). The pen starts black, 0.1 mm wide. Text should go through
// DrawTextMm, which keeps point sizes true under that scale.
using TBandPainter = std::function<void(QPainter& painter, const QRectF& rectMm)>;

struct TReportBand {
  double heightMm = 0;
  TBandPainter paint;
};

// The one font of every printed page: the package depends on it, so pages are
// the same whatever other fonts a machine has.
inline const QString kReportFontFamily = QStringLiteral("DejaVu Sans");

struct TReportLayout {
  TPageSetup page;
  QString fontFamily = kReportFontFamily;

  QString pageTitle;  // page header band, every page
  double pageTitlePt = 9;
  double pageHeaderBandMm = 6;

  QString title;  // title band, first page
  double titlePt = 16;
  double titleBandMm = 10;

  std::vector<TReportHeading> headings;  // column header band, every page; none: no band
  double headingPt = 8;
  double columnHeaderBandMm = 6;

  std::vector<TReportColumn> columns;
  std::vector<TReportRow> rows;
  // Instead of `rows`: `rowCount` rows read from `rowSource` when a page
  // needs them (a long listing is not copied). What it reads must outlive
  // the document.
  std::function<TReportRow(int index)> rowSource;
  int rowCount = 0;
  int RowCount() const { return rowSource ? rowCount : static_cast<int>(rows.size()); }
  TReportRow Row(int index) const {
    return rowSource ? rowSource(index) : rows[static_cast<size_t>(index)];
  }
  double detailPt = 8;
  double detailBandMm = 8.5;  // height of a one-line detail band
  double detailTextTopMm = 1.5;
  bool detailRule = true;  // a thin rule under each line's values
  double ruleTopMm = 5.3;  // below the top of a one-line band
  double ruleLeftMm = 0;
  double ruleWidthMm = -1;  // below zero: to the right margin

  std::vector<TReportBand> summary;  // after the last detail line

  QString footerLabel;  // left, footerPt
  double footerPt = 10;
  double pageNumberPt = 9;  // right
  QString pageNumberFormat = QStringLiteral("Page %1");
  double footerBandMm = 7;
};

// Raised when a report cannot be printed or written.
class EReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One positioned line of text.
struct TPlacedText {
  enum Font : unsigned char { PageTitle, Title, Heading, Detail, DetailBold, PageNumber, Footer };
  QRectF rectMm;
  QString text;
  Font font = Detail;
  Qt::Alignment align = Qt::AlignLeft;
  double pointSize = 0;  // above 0: smaller than the font's own, to fit
};

struct TPlacedBand {
  QRectF rectMm;
  int band = 0;  // index into TReportLayout::summary
};

struct TPageItems {
  std::vector<TPlacedText> texts;
  std::vector<QLineF> rulesMm;
  std::vector<TPlacedBand> bands;
  std::vector<int> rows;  // indexes of the detail rows on this page
};

// A report paginated: which rows and bands stand on each page. A page's
// items are laid out when asked for.
class TReportDocument {
 public:
  explicit TReportDocument(TReportLayout layout);

  const TReportLayout& Layout() const { return *m_layout; }
  int PageCount() const { return static_cast<int>(m_pages.size()); }
  TPageItems Page(int index) const;
  QFont Font(TPlacedText::Font font) const;

  struct TPageSpan {
    int firstRow = 0;
    int rowCount = 0;
    std::vector<TPlacedBand> bands;
  };

 private:
  std::shared_ptr<const TReportLayout> m_layout;
  std::vector<TPageSpan> m_pages;
};

// The painter is active on a device whose page layout is the document's (its
// origin at the printable area).
void PaintReportPage(QPainter& painter, const TReportDocument& document, int pageIndex);
// Every page, one after the other, on a device set up by the caller (its
// page layout, resolution, output). Throws EReportError when painting cannot start.
void PrintReport(const TReportDocument& document, QPagedPaintDevice& device);
// The same pages as a PDF file. The file is replaced only once complete.
// Throws EReportError naming the file and the reason.
void WriteReportPdf(const TReportDocument& document, const QString& path);

// Draws one line of text into a rectangle given in the painter's current
// (millimetre) units with the font's true point size.
void DrawTextMm(QPainter& painter, const QRectF& rectMm, const QString& text, const QFont& font,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);

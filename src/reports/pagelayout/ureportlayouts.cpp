/*
 * Turns report texts into layout descriptions, with positions in millimetres across the 271.6 mm
 * printable width of the default A4 landscape page. Each public function starts from Base, which
 * sets the band texts and leaves the other fields at their defaults, then adds its own columns or
 * chart band. Detail rows are not set here.
 */
#include "reports/pagelayout/ureportlayouts.h"

namespace {

TReportLayout Base(const QString& title, const QString& pageTitle, const QString& footer) {
  TReportLayout l;
  l.title = title;
  l.pageTitle = pageTitle;
  l.footerLabel = footer;
  return l;
}

}  // namespace

TReportLayout ListingLayout(const QString& title, const QString& pageTitle, const QString& footer) {
  TReportLayout l = Base(title, pageTitle, footer);
  // Headings have no width, so those over right-aligned amounts get their own left edge: "Pay -"
  // starts at 220.7, while its amounts end at 209.6 + 18.5 = 228.1.
  l.headings = {{QStringLiteral("Number"), 6.4},      {QStringLiteral("Date"), 29.6},
                {QStringLiteral("Payee"), 52.9},      {QStringLiteral("Category"), 97.4},
                {QStringLiteral("Note"), 146.1},      {QStringLiteral("C"), 201.1},
                {QStringLiteral("T"), 205.3},         {QStringLiteral("Pay -"), 220.7},
                {QStringLiteral("Receive +"), 235.0}, {QStringLiteral("Balance"), 258.5}};
  // Same order as the headings, since cells are matched to columns by position. Width 0 keeps "C"
  // and "T" on one line.
  l.columns = {{6.4, 21.4, Qt::AlignLeft},          {29.6, 21.4, Qt::AlignLeft},
               {52.9, 42.6, Qt::AlignLeft},         {97.4, 46.8, Qt::AlignLeft},
               {146.1, 53.2, Qt::AlignLeft},        {201.1, 0, Qt::AlignLeft},
               {205.3, 0, Qt::AlignLeft},           {209.6, 18.5, Qt::AlignRight, true},
               {230.7, 18.5, Qt::AlignRight, true}, {249.8, 20.6, Qt::AlignRight, true}};
  l.ruleLeftMm = 6.4;
  l.ruleWidthMm = 264.1;
  return l;
}

TReportLayout TotalsLayout(const QString& title, const QString& pageTitle, const QString& footer) {
  TReportLayout l = Base(title, pageTitle, footer);
  l.headings = {{QStringLiteral("Name"), 19.1},
                {QStringLiteral("Pay -"), 121.2},
                {QStringLiteral("Receive +"), 141.8}};
  l.columns = {{19.1, 82.8, Qt::AlignLeft},
               {105.8, 22.8, Qt::AlignRight, true},
               {131.2, 24.9, Qt::AlignRight, true}};
  l.ruleLeftMm = 0;
  // Below zero the rule runs to the right margin, past the last amount's edge at 131.2 + 24.9 =
  // 156.1.
  l.ruleWidthMm = -1;
  return l;
}

TReportLayout ChartLayout(const QString& title, const QString& pageTitle, const QString& footer,
                          TBandPainter drawChart) {
  TReportLayout l = Base(title, pageTitle, footer);
  TReportBand band;
  // Without headings there is no column band, so the first page leaves 184.6 - 6 - 10 - 7 = 161.6
  // mm for this one.
  band.heightMm = 151.8;
  band.paint = [draw = std::move(drawChart)](QPainter& painter, const QRectF& rect) {
    // An empty drawChart leaves the band blank but keeps its height.
    if (draw) draw(painter, QRectF(rect.left() + 5.3, rect.top() + 2.6, 262.3, 143.2));
  };
  l.summary.push_back(std::move(band));
  return l;
}

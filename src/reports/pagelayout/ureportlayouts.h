#pragma once
// The printed reports' layouts: band texts, headings and labels at their
// places in millimetres from the left margin. The caller fills the rows.
#include "reports/pagelayout/upagelayout.h"

// The report centre's listing: ten labels, one line per grid row ("Number",
// "Date", "Payee", "Category", "Note", "C", "T", "Pay -", "Receive +",
// "Balance"), the amounts right-aligned and never broken, a rule under each line.
TReportLayout ListingLayout(const QString& title, const QString& pageTitle, const QString& footer);

// The payee and category totals: "Name", "Pay -", "Receive +", a rule across
// each line.
TReportLayout TotalsLayout(const QString& title, const QString& pageTitle, const QString& footer);

// The chart reports: page header, title and one summary band 151.8 mm high;
// `drawChart` paints the chart into its rectangle (262.3 x 143.2 mm, 5.3 mm
// from the left margin and 2.6 mm below the top of the band), in millimetres.
TReportLayout ChartLayout(const QString& title, const QString& pageTitle, const QString& footer,
                          TBandPainter drawChart);

// The page layout, checked on real PDF files read back with poppler's
// pdftotext (text, and word boxes in points) and pdfinfo.
#include "common/filesizelimit.h"
#include "common/qtprint.h"
#include "common/userhand.h"
#include "reports/pagelayout/ureportlayouts.h"
#include "reports/pagelayout/ureportpreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;
const QString kFooter = QStringLiteral("Tillwick - https://tillwick.example/");

QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page, columns kept on their lines.
QStringList PdfPages(const QString& path) {
  QStringList pages =
      RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
          .split(QLatin1Char('\f'));
  if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

struct TWord {
  QString text;
  int page = 0;                                   // from 1
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points from the page's top-left corner
  double Height() const { return yMax - yMin; }
};

std::vector<TWord> PdfWords(const QString& path) {
  const QString html =
      RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
  static const QRegularExpression word(
      QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                     "yMax=\"([\\d.]+)\">([^<]*)</word>"));
  std::vector<TWord> words;
  int page = 0;
  for (const QString& line : html.split(QLatin1Char('\n'))) {
    if (line.contains(QLatin1String("<page "))) ++page;
    const auto m = word.match(line);
    if (!m.hasMatch()) continue;
    QString text = m.captured(5);
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    words.push_back(TWord{text, page, m.captured(1).toDouble(), m.captured(2).toDouble(),
                          m.captured(3).toDouble(), m.captured(4).toDouble()});
  }
  return words;
}

std::vector<TWord> Find(const std::vector<TWord>& words, const QString& text) {
  std::vector<TWord> out;
  for (const auto& w : words)
    if (w.text == text) out.push_back(w);
  return out;
}

// Each page's non-empty lines with their runs of blanks made one: the same
// words on the same lines, whatever the spacing between columns.
QStringList Normalized(const QStringList& pages) {
  QStringList out;
  for (const QString& page : pages) {
    QStringList lines;
    for (const QString& line : page.split(QLatin1Char('\n')))
      if (!line.trimmed().isEmpty()) lines << line.simplified();
    out << lines.join(QLatin1Char('\n'));
  }
  return out;
}

int Occurrences(const QString& haystack, const QString& needle) { return haystack.count(needle); }

QString Number(int i) { return QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')); }

// A listing row whose every cell is unique to it.
TReportRow ListingRow(int i) {
  return TReportRow{
      {Number(i), QDate(2024, 1, 1).addDays(i % 366).toString(QStringLiteral("dd/MM/yyyy")),
       QStringLiteral("Payee%1").arg(i), QStringLiteral("Cat%1").arg(i),
       i % 2 ? QStringLiteral("Note%1").arg(i) : QString(), QStringLiteral("C"),
       i % 5 ? QString() : QStringLiteral("T"), QStringLiteral("%1.25").arg(i), QString(),
       QStringLiteral("9,%1.50").arg(i, 3, 10, QLatin1Char('0'))},
      false};
}

class PageLayout : public ::testing::Test {
 protected:
  // TW_KEEP_PDF=1 keeps the files to look at.
  PageLayout() {
    if (qEnvironmentVariableIsSet("TW_KEEP_PDF")) {
      dir.setAutoRemove(false);
      std::printf("PDF files in %s\n", qPrintable(dir.path()));
    }
  }
  QString Pdf(const QString& name) const { return QDir(dir.path()).filePath(name); }
  QString Write(const TReportLayout& layout, const QString& name) {
    const QString path = Pdf(name);
    WriteReportPdf(TReportDocument(layout), path);
    return path;
  }
  QTemporaryDir dir;
};

}  // namespace

// 200 lines: more than one page; on every page the page title, the headings,
// the page number and the footer; the title on the first page only; every row
// exactly once, whole on its line, in order.
TEST_F(PageLayout, ListingOfTwoHundredRowsPrintsEveryRowOnceOverSeveralPages) {
  TReportLayout l = ListingLayout(
      QStringLiteral("Cheque account"),
      QStringLiteral("Cheque account transactions from 01/01/2024 to 31/12/2024"), kFooter);
  for (int i = 1; i <= 200; ++i) l.rows.push_back(ListingRow(i));
  const TReportDocument doc(l);
  const QString path = Pdf(QStringLiteral("listing.pdf"));
  WriteReportPdf(doc, path);

  const QStringList pages = PdfPages(path);
  ASSERT_GT(pages.size(), 1);
  EXPECT_EQ(pages.size(), doc.PageCount());
  const QRegularExpression headings(
      QStringLiteral("Number +Date +Payee +Category +Note +C +T +Pay - +Receive \\+ +Balance"));
  for (int p = 0; p < pages.size(); ++p) {
    const QString& page = pages[p];
    EXPECT_EQ(Occurrences(page, QStringLiteral(
                                    "Cheque account transactions from 01/01/2024 to 31/12/2024")),
              1)
        << p;
    EXPECT_TRUE(headings.match(page).hasMatch()) << p;
    EXPECT_EQ(Occurrences(page, kFooter), 1) << p;
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Page %1\\s*$").arg(p + 1)))) << p;
    // "Cheque account" alone, as the title line, only on the first page.
    const bool titled =
        page.contains(QRegularExpression(QStringLiteral("(^|\\n)\\s*Cheque account\\s*\\n")));
    EXPECT_EQ(titled, p == 0) << p;
  }
  const QString all = pages.join(QLatin1Char('\f'));
  int last = -1;
  for (int i = 1; i <= 200; ++i) {
    const TReportRow r = ListingRow(i);
    ASSERT_EQ(Occurrences(all, r.cells[0]), 1) << i;
    const int at = all.indexOf(r.cells[0]);
    EXPECT_GT(at, last) << i;
    last = at;
    // The row's cells stand on one line, in column order.
    const QString line = all.mid(at, all.indexOf(QLatin1Char('\n'), at) - at);
    QStringList cells;
    for (const QString& c : r.cells)
      if (!c.isEmpty()) cells << QRegularExpression::escape(c);
    EXPECT_TRUE(QRegularExpression(cells.join(QStringLiteral(" +"))).match(line).hasMatch())
        << i << ": " << line.toStdString();
  }
}

// A4 landscape, 12.7 mm margins, headings and labels at their millimetres,
// amounts right-aligned on the label's right edge, fonts in their sizes.
TEST_F(PageLayout, PageGeometryPositionsAndFontSizes) {
  TReportLayout l = ListingLayout(QStringLiteral("Titleword"), QStringLiteral("Headerword"),
                                  QStringLiteral("Footerword"));
  l.rows.push_back(
      TReportRow{{QStringLiteral("Row1"), QString(), QString(), QString(), QString(), QString(),
                  QString(), QStringLiteral("1.00"), QString(), QStringLiteral("1,234,567.00")},
                 false});
  l.rows.push_back(TReportRow{
      {QStringLiteral("Row2"), QString(), QString(), QString(), QString(), QString(), QString(),
       QStringLiteral("234,567.00"), QStringLiteral("3.50"), QStringLiteral("0.00")},
      false});
  const QString path = Write(l, QStringLiteral("geometry.pdf"));

  const QString info = RunTool(QStringLiteral("pdfinfo"), {path});
  EXPECT_TRUE(info.contains(QRegularExpression(
      QStringLiteral("Page size: +84[12](\\.\\d+)? x 595(\\.\\d+)? pts \\(A4\\)"))))
      << info.toStdString();

  const auto words = PdfWords(path);
  auto one = [&](const char* text) {
    const auto found = Find(words, QString::fromUtf8(text));
    EXPECT_EQ(found.size(), 1u) << text;
    return found.empty() ? TWord{} : found.front();
  };
  const TWord header = one("Headerword");
  EXPECT_NEAR(header.xMin, 12.7 * kPtPerMm, 1.5);  // the left margin
  EXPECT_NEAR(header.yMin, 12.7 * kPtPerMm, 2.5);  // the top margin
  struct Heading {
    const char* text;
    double mm;
  } headingsAt[] = {{"Number", 6.4},    {"Date", 29.6},  {"Payee", 52.9},
                    {"Category", 97.4}, {"Note", 146.1}, {"Balance", 258.5}};
  for (const auto& h : headingsAt)
    EXPECT_NEAR(one(h.text).xMin, (12.7 + h.mm) * kPtPerMm, 1.5) << h.text;

  // Right edges: "Pay -" ends at 209.6 + 18.5, "Receive +" at 230.7 + 18.5, "Balance" at 249.8
  // + 20.6.
  const auto big = Find(words, QStringLiteral("1,234,567.00"));
  ASSERT_EQ(big.size(), 1u);
  const double payRight = (12.7 + 209.6 + 18.5) * kPtPerMm,
               balanceRight = (12.7 + 249.8 + 20.6) * kPtPerMm;
  const double receiveRight = (12.7 + 230.7 + 18.5) * kPtPerMm;
  EXPECT_NEAR(one("1.00").xMax, payRight, 1.0);
  EXPECT_NEAR(one("234,567.00").xMax, payRight, 1.0);
  EXPECT_NEAR(big[0].xMax, balanceRight, 1.0);
  EXPECT_NEAR(one("0.00").xMax, balanceRight, 1.0);
  EXPECT_NEAR(one("3.50").xMax, receiveRight, 1.0);
  EXPECT_NEAR(one("Row1").xMin, (12.7 + 6.4) * kPtPerMm, 1.5);

  // Sizes 16 (title), 9 (page header and page number), 8 (headings, lines), 10 (footer).
  const double eight = one("1.00").Height();
  EXPECT_NEAR(one("Titleword").Height() / eight, 16.0 / 8, 0.15);
  EXPECT_NEAR(header.Height() / eight, 9.0 / 8, 0.1);
  EXPECT_NEAR(one("Number").Height() / eight, 1.0, 0.05);
  EXPECT_NEAR(one("Footerword").Height() / eight, 10.0 / 8, 0.1);
  // The footer sits at the bottom margin, the page number right-aligned there.
  const TWord footer = one("Footerword");
  EXPECT_NEAR(footer.xMin, 12.7 * kPtPerMm, 1.5);
  EXPECT_LT(footer.yMax, (210 - 12.7) * kPtPerMm + 0.5);
  EXPECT_GT(footer.yMin, (210 - 12.7 - 7) * kPtPerMm);
  const auto pageWords = Find(words, QStringLiteral("Page"));
  ASSERT_EQ(pageWords.size(), 1u);
  EXPECT_NEAR(one("Row1").xMin, (12.7 + 6.4) * kPtPerMm, 1.5);
  const auto numbers = Find(words, QStringLiteral("1"));
  EXPECT_TRUE(std::any_of(numbers.begin(), numbers.end(), [](const TWord& w) {
    return std::abs(w.xMax - (297 - 12.7) * kPtPerMm) < 1.0;
  }));
}

// Long texts wrap inside their label (at word boundaries, inside a word
// longer than the label) and the line grows; no line is split by a page
// break; a fitted label stays on one line.
TEST_F(PageLayout, LongTextsWrapAndGrowTheLine) {
  TReportLayout l = ListingLayout(QStringLiteral("T"), QStringLiteral("H"), kFooter);
  QStringList longNote;
  for (int w = 1; w <= 40; ++w) longNote << QStringLiteral("w%1").arg(w);
  const QString longWord = QStringLiteral("X").repeated(60) + QStringLiteral("Z");
  for (int i = 1; i <= 60; ++i) {
    TReportRow r = ListingRow(i);
    if (i % 3 == 0) {
      r.cells[4] = QStringLiteral("start%1 ").arg(i) + longNote.join(QLatin1Char(' ')) +
                   QStringLiteral(" end%1").arg(i);
      r.cells[2] = longWord;
      r.cells[5] = QStringLiteral("Reconciled kept");
      r.cells[6].clear();
      r.cells[7].clear();
    }
    l.rows.push_back(r);
  }
  const TReportDocument doc(l);
  const QString path = Pdf(QStringLiteral("wrap.pdf"));
  WriteReportPdf(doc, path);
  const auto words = PdfWords(path);

  const double lineGap = 8.5 * kPtPerMm;
  for (int i = 1; i <= 60; ++i) {
    const auto marker = Find(words, Number(i));
    ASSERT_EQ(marker.size(), 1u) << i;
    if (i % 3 != 0) continue;
    const auto start = Find(words, QStringLiteral("start%1").arg(i));
    const auto end = Find(words, QStringLiteral("end%1").arg(i));
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].page, marker[0].page) << "row " << i << " was split by a page break";
    EXPECT_GT(end[0].yMin, marker[0].yMax) << i;  // the note took several lines
    EXPECT_NEAR(start[0].yMin, marker[0].yMin, 0.5) << i;
    // Every note line stays inside the 53.2 mm label.
    for (const auto& w : words) {
      const bool noteWord =
          w.text.startsWith(QLatin1Char('w')) || w.text.startsWith(QLatin1String("end"));
      if (noteWord && w.page == marker[0].page && w.yMin >= marker[0].yMin - 0.5 &&
          w.yMax <= end[0].yMax + 0.5) {
        EXPECT_LE(w.xMax, (12.7 + 146.1 + 53.2) * kPtPerMm + 0.5) << w.text.toStdString();
      }
    }
    // The next line starts below the grown one.
    if (i < 60) {
      const auto next = Find(words, Number(i + 1));
      ASSERT_EQ(next.size(), 1u);
      if (next[0].page == end[0].page) {
        EXPECT_GT(next[0].yMin, end[0].yMax + (lineGap - 12) / 2) << i;
      }
    }
    // The fitted "C" label keeps its text on one line.
    const auto fitted = Find(words, QStringLiteral("kept"));
    EXPECT_TRUE(std::any_of(fitted.begin(), fitted.end(), [&](const TWord& w) {
      return w.page == marker[0].page && std::abs(w.yMin - marker[0].yMin) < 0.5;
    })) << i;
  }
  // Every word of every note once, in order; the long word is all there, broken inside the label.
  const QStringList pages = PdfPages(path);
  const QString all = pages.join(QLatin1Char('\n'));
  for (int w = 1; w <= 40; ++w)
    EXPECT_EQ(Occurrences(all, QStringLiteral(" w%1 ").arg(w)) +
                  Occurrences(all, QStringLiteral(" w%1\n").arg(w)) +
                  Occurrences(all, QStringLiteral("\nw%1 ").arg(w)),
              20)
        << w;
  QString xs;
  for (const auto& w : words)
    if (w.text.startsWith(QLatin1Char('X')) && w.page == 1) xs += w.text;
  EXPECT_TRUE(xs.startsWith(longWord)) << xs.toStdString();
  for (const auto& w : words) {
    if (w.text.startsWith(QLatin1Char('X'))) {
      EXPECT_LE(w.xMax, (12.7 + 52.9 + 42.6) * kPtPerMm + 0.5);
    }
  }
  EXPECT_GT(doc.PageCount(), PdfPages(Write(
                                          [] {
                                            TReportLayout plain = ListingLayout(
                                                QStringLiteral("T"), QStringLiteral("H"), kFooter);
                                            for (int i = 1; i <= 60; ++i)
                                              plain.rows.push_back(ListingRow(i));
                                            return plain;
                                          }(),
                                          QStringLiteral("plain.pdf")))
                                 .size());
}

// The totals: headings and lines; bold summary lines; an empty report is one
// page with its titles, headings and footer and no line.
TEST_F(PageLayout, TotalsLinesBoldRowsAndTheEmptyReport) {
  TReportLayout l =
      TotalsLayout(QStringLiteral("Payee transactions list (All accounts)"),
                   QStringLiteral("Payee transactions from 01/01/2024 to 31/12/2024"), kFooter);
  l.rows = {TReportRow{{QStringLiteral("(Payee name not set)"), QStringLiteral("3.00"), QString()},
                       false},
            TReportRow{{QStringLiteral("Even"), QString(), QStringLiteral("(Settled)")}, false},
            TReportRow{{QStringLiteral("Rent"), QStringLiteral("45.50"), QString()}, false},
            TReportRow{{QString(), QStringLiteral("48.50"), QString()}, true}};
  const QString path = Write(l, QStringLiteral("totals.pdf"));
  const QStringList pages = PdfPages(path);
  ASSERT_EQ(pages.size(), 1);
  for (const char* text : {"Payee transactions list (All accounts)",
                           "Payee transactions from 01/01/2024 to 31/12/2024", "Page 1"})
    EXPECT_EQ(Occurrences(pages[0], QString::fromUtf8(text)), 1) << text;
  EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("Name +Pay - +Receive \\+"))));
  EXPECT_TRUE(
      pages[0].contains(QRegularExpression(QStringLiteral("\\(Payee name not set\\) +3\\.00\\n"))));
  EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("Even +\\(Settled\\)\\n"))));
  EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("Rent +45\\.50\\n"))));
  EXPECT_TRUE(RunTool(QStringLiteral("pdffonts"), {path}).contains(QLatin1String("Bold")));
  const auto words = PdfWords(path);
  EXPECT_NEAR(Find(words, QStringLiteral("(Settled)")).at(0).xMax, (12.7 + 131.2 + 24.9) * kPtPerMm,
              1.0);
  EXPECT_NEAR(Find(words, QStringLiteral("Rent")).at(0).xMin, (12.7 + 19.1) * kPtPerMm, 1.5);

  l.rows.clear();
  const QStringList empty = PdfPages(Write(l, QStringLiteral("empty.pdf")));
  ASSERT_EQ(empty.size(), 1);
  QStringList lines;
  for (const QString& line : empty[0].split(QLatin1Char('\n')))
    if (!line.trimmed().isEmpty()) lines << line.simplified();
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Payee transactions from 01/01/2024 to 31/12/2024"),
                                QStringLiteral("Payee transactions list (All accounts)"),
                                QStringLiteral("Name Pay - Receive +"),
                                kFooter + QStringLiteral(" Page 1")}));
}

// The chart reports' band: the callback paints in millimetres into its
// rectangle; a band that does not fit under the lines goes to the next page.
TEST_F(PageLayout, CustomBandPaintsInMillimetresAndMovesToANewPageWhenFull) {
  std::vector<QRectF> seen;
  TReportLayout l =
      ChartLayout(QStringLiteral("All accounts"), QStringLiteral("Chart page"), kFooter,
                  [&](QPainter& painter, const QRectF& chart) {
                    seen.push_back(chart);
                    painter.drawRect(chart);
                    QFont f(kReportFontFamily);
                    f.setPointSizeF(12);
                    DrawTextMm(painter, QRectF(chart.left() + 2, chart.top() + 2, 100, 10),
                               QStringLiteral("Chartmark"), f);
                    DrawTextMm(painter, QRectF(chart.right() - 102, chart.top() + 2, 100, 10),
                               QStringLiteral("Rightmark"), f, Qt::AlignRight | Qt::AlignTop);
                  });
  const QString path = Write(l, QStringLiteral("chart.pdf"));
  ASSERT_EQ(seen.size(), 1u);
  // Page header 6 mm and title 10 mm above the band.
  EXPECT_EQ(seen[0], QRectF(5.3, 16 + 2.6, 262.3, 143.2));
  const auto words = PdfWords(path);
  const auto mark = Find(words, QStringLiteral("Chartmark"));
  ASSERT_EQ(mark.size(), 1u);
  EXPECT_NEAR(mark[0].xMin, (12.7 + 5.3 + 2) * kPtPerMm, 1.5);
  EXPECT_NEAR(mark[0].yMin, (12.7 + 16 + 2.6 + 2) * kPtPerMm, 2.5);
  EXPECT_NEAR(Find(words, QStringLiteral("Rightmark")).at(0).xMax,
              (12.7 + 5.3 + 262.3 - 2) * kPtPerMm, 1.0);
  EXPECT_NEAR(Find(words, QStringLiteral("Chartmark")).at(0).Height(),
              Find(words, QStringLiteral("Tillwick")).at(0).Height() * 12 / 10, 1.0);
  EXPECT_EQ(PdfPages(path).size(), 1);

  // Under fifteen detail lines the 151.8 mm band no longer fits.
  l.headings = {{QStringLiteral("Name"), 0}};
  l.columns = {{0, 50, Qt::AlignLeft}};
  for (int i = 1; i <= 15; ++i) l.rows.push_back(TReportRow{{Number(i)}, false});
  seen.clear();
  const QString full = Write(l, QStringLiteral("chart-full.pdf"));
  const auto fullWords = PdfWords(full);
  ASSERT_EQ(Find(fullWords, QStringLiteral("Chartmark")).size(), 1u);
  EXPECT_EQ(Find(fullWords, QStringLiteral("Chartmark"))[0].page, 2);
  EXPECT_EQ(Find(fullWords, Number(15))[0].page, 1);
  EXPECT_EQ(PdfPages(full).size(), 2);
}

// The preview shows the same pages; "Save as PDF..." writes them; a file that
// cannot be written is reported, not passed over; a printer at another
// resolution gets the same pages too.
TEST_F(PageLayout, PreviewSavesThePdfAndPrintersGetTheSamePages) {
  TReportLayout l =
      ListingLayout(QStringLiteral("Cheque account"), QStringLiteral("Cheque page"), kFooter);
  for (int i = 1; i <= 45; ++i) l.rows.push_back(ListingRow(i));
  l.rows[7].cells[4] = QStringLiteral("a long note ").repeated(12);
  const TReportDocument doc(l);
  const QString direct = Pdf(QStringLiteral("direct.pdf"));
  WriteReportPdf(doc, direct);
  const QStringList expected = PdfPages(direct);

  QStringList errors;
  QString answer;
  TPreviewOptions options;
  options.askPdfPath = [&](const QString& suggested) {
    EXPECT_EQ(suggested, QStringLiteral("Cheque.pdf"));
    return answer;
  };
  options.showError = [&](const QString& message) { errors << message; };
  options.suggestedName = QStringLiteral("Cheque");
  TReportPreview preview(doc, nullptr, options);
  preview.show();
  QApplication::processEvents();
  QTest::qWait(50);
  EXPECT_EQ(preview.PageCount(), doc.PageCount());
  if (!userhand::ShotsFolder().isEmpty()) {
    preview.resize(1100, 800);
    QApplication::processEvents();
    QTest::qWait(50);
    EXPECT_TRUE(userhand::SaveShot(&preview, QStringLiteral("report-preview")));
  }

  QAction* save = preview.findChild<QAction*>(QStringLiteral("actSaveAsPdf"));
  ASSERT_TRUE(save);
  EXPECT_EQ(save->text(), QStringLiteral("Save as PDF..."));
  answer.clear();  // cancelled: nothing written, nothing said
  save->trigger();
  EXPECT_TRUE(errors.isEmpty());
  answer = Pdf(QStringLiteral("saved.pdf"));
  save->trigger();
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(PdfPages(answer), expected);
  answer = Pdf(QStringLiteral("no-such-folder/saved.pdf"));
  save->trigger();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(answer)) << errors[0].toStdString();
  EXPECT_FALSE(QFile::exists(answer));
  preview.close();

  // A printer at screen resolution (as the print dialog may hand over).
  QPrinter printer(QPrinter::ScreenResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(Pdf(QStringLiteral("printed.pdf")));
  printer.setPageLayout(doc.Layout().page.PageLayout());
  PrintReport(doc, printer);
  EXPECT_EQ(Normalized(PdfPages(Pdf(QStringLiteral("printed.pdf")))), Normalized(expected));
}

// A full disk while the PDF is written, for a PDF smaller than a write buffer
// and a large one: the failure names the file and the reason, directly and
// from the preview's "Save as PDF...", and the old file stays byte for byte.
TEST_F(PageLayout, AFullDiskLeavesTheOldPdfAndSaysWhy) {
  const auto readAll = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  TReportLayout small = ListingLayout(QStringLiteral("Small"), QStringLiteral("Small"), kFooter);
  small.rows.push_back(ListingRow(1));
  TReportLayout large = ListingLayout(QStringLiteral("Large"), QStringLiteral("Large"), kFooter);
  for (int i = 1; i <= 400; ++i) large.rows.push_back(ListingRow(i));
  const QString tooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));
  for (const TReportLayout* layout : {&small, &large}) {
    SCOPED_TRACE(layout->title.toStdString());
    const TReportDocument doc(*layout);
    const QString path = Pdf(QStringLiteral("full.pdf"));
    WriteReportPdf(doc, path);
    const qint64 size = QFileInfo(path).size();
    if (layout == &small) {
      EXPECT_LT(size, 16 * 1024);
    }
    const QByteArray old = "the file that stood here";
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(f.write(old), old.size());
    }

    QString direct;
    QStringList fromPreview;
    TPreviewOptions options;
    options.askPdfPath = [&](const QString&) { return path; };
    options.showError = [&](const QString& message) { fromPreview << message; };
    TReportPreview preview(doc, nullptr, options);
    {
      TFileSizeLimit full(static_cast<rlim_t>(size / 2));
      ASSERT_TRUE(full.Ok());
      try {
        WriteReportPdf(doc, path);
      } catch (const EReportError& e) {
        direct = QString::fromStdString(e.what());
      }
      EXPECT_FALSE(preview.SaveAsPdf(path));
    }
    EXPECT_EQ(direct, QStringLiteral("Cannot write %1: %2").arg(path, tooLarge));
    EXPECT_EQ(fromPreview, QStringList{direct});
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"full.pdf"});
  }
}

// An amount or a balance never breaks across lines: it stands whole on its
// row, inside its label, in a smaller font where the label is too narrow.
TEST_F(PageLayout, AmountsStandWholeInTheirLabels) {
  const QStringList amounts = {QStringLiteral("1,234,567.89"), QStringLiteral("-12,345,678,901.23"),
                               QStringLiteral("99,999,999,999,999.99")};
  TReportLayout l = ListingLayout(QStringLiteral("T"), QStringLiteral("H"), kFooter);
  for (int i = 0; i < amounts.size(); ++i)
    l.rows.push_back(TReportRow{{Number(i), QString(), QString(), QString(), QString(), QString(),
                                 QString(), amounts[i], amounts[(i + 1) % 3], amounts[(i + 2) % 3]},
                                false});
  TReportLayout totals = TotalsLayout(QStringLiteral("T"), QStringLiteral("H"), kFooter);
  for (int i = 0; i < amounts.size(); ++i)
    totals.rows.push_back(TReportRow{{Number(10 + i), amounts[i], amounts[(i + 1) % 3]}, false});

  struct Label {
    double left, width;
  };
  for (const auto& [layout, labels] :
       {std::pair{l, std::vector<Label>{{209.6, 18.5}, {230.7, 18.5}, {249.8, 20.6}}},
        std::pair{totals, std::vector<Label>{{105.8, 22.8}, {131.2, 24.9}}}}) {
    const auto words = PdfWords(Write(layout, QStringLiteral("amounts.pdf")));
    const double normal = Find(words, QStringLiteral("Page")).at(0).Height() * 8 / 9;
    for (int i = 0; i < amounts.size(); ++i) {
      const auto number = Find(words, Number(labels.size() == 3 ? i : 10 + i));
      ASSERT_EQ(number.size(), 1u) << i;
      for (size_t c = 0; c < labels.size(); ++c) {
        const QString amount = amounts[(i + static_cast<int>(c)) % 3];
        // One word on the row's line, its right edge on the label's.
        const auto found = Find(words, amount);
        const auto on = std::find_if(found.begin(), found.end(), [&](const TWord& w) {
          return std::abs(w.yMin - number[0].yMin) < 1.0;
        });
        ASSERT_NE(on, found.end()) << amount.toStdString() << " in label " << c;
        EXPECT_NEAR(on->xMax, (12.7 + labels[c].left + labels[c].width) * kPtPerMm, 1.0)
            << amount.toStdString();
        EXPECT_GE(on->xMin, (12.7 + labels[c].left) * kPtPerMm - 0.5) << amount.toStdString();
        EXPECT_LE(on->Height(), normal + 0.3) << amount.toStdString();
      }
    }
    // The longest had to be made smaller.
    EXPECT_LT(Find(words, amounts[2]).at(0).Height(), normal - 0.5);
  }
}

// The preview holds the pages on screen painted, not the whole report: a
// long report opens with a handful of pages painted, and the last page is
// reached as quickly; the rows are read as pages are laid out.
TEST_F(PageLayout, PreviewPaintsOnlyThePagesOnScreen) {
  std::vector<TReportRow> source;
  for (int i = 1; i <= 6000; ++i) source.push_back(ListingRow(i));
  int reads = 0;
  TReportLayout l = ListingLayout(QStringLiteral("T"), QStringLiteral("H"), kFooter);
  l.rowCount = static_cast<int>(source.size());
  l.rowSource = [&](int r) {
    ++reads;
    return source[static_cast<size_t>(r)];
  };
  const TReportDocument doc(l);
  ASSERT_GT(doc.PageCount(), 200);
  EXPECT_EQ(reads, 6000);  // once, to paginate
  EXPECT_EQ(doc.Page(doc.PageCount() - 1).rows.back(), 5999);

  TReportPreview preview(doc, nullptr, TPreviewOptions{{}, {}, QStringLiteral("r"), 1});
  preview.resize(1000, 700);
  preview.show();
  QApplication::processEvents();
  preview.repaint();
  EXPECT_EQ(preview.ZoomFactor(), 1);
  EXPECT_EQ(preview.PageCount(), doc.PageCount());
  EXPECT_EQ(preview.CurrentPage(), 1);
  EXPECT_GE(preview.PaintedPages(), 1);
  EXPECT_LE(preview.PaintedPages(), 3);
  reads = 0;
  preview.ShowPage(doc.PageCount());
  preview.repaint();
  EXPECT_EQ(preview.CurrentPage(), doc.PageCount());
  EXPECT_LE(preview.PaintedPages(), 3);
  EXPECT_LT(reads, 200);  // the rows of the pages painted
  QTest::keyClick(&preview, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(preview.CurrentPage(), 1);
}

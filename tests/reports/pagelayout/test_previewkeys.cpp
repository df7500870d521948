// The report preview by keyboard alone and as a screen reader meets it: every
// command of its bar has a key shown in its tool tip, no key twice, every
// control named.
#include "common/accessibility.h"
#include "common/keyboard.h"
#include "reports/pagelayout/ureportlayouts.h"
#include "reports/pagelayout/ureportpreview.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QWidgetAction>
#include <gtest/gtest.h>
#include <functional>

using namespace tw::test;

namespace {

// A listing of `rows` rows, several pages long.
TReportDocument Listing(int rows) {
  // The first cell numbers the row and the rest repeat, since these tests need only length: 120
  // rows must fill at least three pages, which the second test asserts.
  TReportLayout l = ListingLayout(QStringLiteral("Cash account"), QStringLiteral("Cash"),
                                  QStringLiteral("Tillwick"));
  for (int i = 1; i <= rows; ++i) {
    TReportRow row;
    row.cells = {QString::number(i),
                 QStringLiteral("01/01/2024"),
                 QStringLiteral("Payee"),
                 QStringLiteral("Category"),
                 QStringLiteral("Note"),
                 QString(),
                 QString(),
                 QStringLiteral("1.00"),
                 QString(),
                 QStringLiteral("2.00")};
    l.rows.push_back(row);
  }
  return TReportDocument(l);
}

}  // namespace

TEST(PreviewKeys, EveryCommandHasItsOwnKeyShownInItsToolTip) {
  TReportPreview preview(Listing(120));
  EXPECT_EQ(ReaderFaults(&preview), QStringList());
  auto* bar = preview.findChild<QToolBar*>(QStringLiteral("tbPreview"));
  ASSERT_TRUE(bar);
  QStringList keys;
  for (QAction* a : bar->actions()) {
    if (a->isSeparator() || qobject_cast<QWidgetAction*>(a)) continue;  // the page label
    SCOPED_TRACE(a->objectName().toStdString());
    // Fatal, because without a key the tip check below would look for empty brackets and a second
    // such action would be reported as a duplicate.
    ASSERT_FALSE(a->shortcut().isEmpty());
    const QString key = a->shortcut().toString(QKeySequence::NativeText);
    EXPECT_FALSE(keys.contains(key)) << key.toStdString();
    keys << key;
    EXPECT_TRUE(a->toolTip().endsWith(QStringLiteral(" (") + key + QStringLiteral(")")))
        << a->toolTip().toStdString();
  }
  EXPECT_EQ(preview.SaveAsPdfAction()->toolTip(), "Save the report as a PDF file (Ctrl+S)");
  EXPECT_EQ(preview.PrintAction()->toolTip(), "Print the report (Ctrl+P)");
}

// Each key does its command in the shown preview.
TEST(PreviewKeys, KeysDoTheirCommands) {
  // The callback below keeps a reference to this list, so it is declared before the preview and
  // outlives it.
  QStringList asked;
  TPreviewOptions options;
  options.askPdfPath = [&asked](const QString& suggested) {
    asked << suggested;
    return QString();  // cancelled: nothing written
  };
  options.zoom = 1;
  TReportPreview preview(Listing(120), nullptr, options);
  preview.resize(900, 700);
  ASSERT_TRUE(ShowActive(&preview));
  // The page cases walk to page 3 and back, so a shorter document would fail them whatever the
  // keys did.
  ASSERT_GE(preview.PageCount(), 3);
  const int last = preview.PageCount();
  // The pages are the one Tab stop: the bar's commands go by their keys.
  EXPECT_EQ(TabStops(&preview), QStringList{"pnlPages"});
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "pnlPages");
  struct Case {
    const char* what;
    QKeyCombination key;
    std::function<bool()> done;
  };
  double fitWidth = 0;
  // One preview goes through the cases in order, each starting where the one before left it: pages
  // 1, 2, 3, 2, last, 1, then zoom 1, 1.25, 1, 0.8. A case added or moved must fit that chain; fit
  // page reads the factor stored by fit width, and close stays last because it hides the window.
  const Case cases[] = {
      {"next page", Qt::CTRL | Qt::Key_PageDown,
       [&] {
         // The description is read from the focused widget, so this also needs the focus to stay
         // where a screen reader hears the page change.
         return preview.CurrentPage() == 2 &&
                QAccessible::queryAccessibleInterface(QApplication::focusWidget())
                        ->text(QAccessible::Description) ==
                    QStringLiteral("Page 2 of %1").arg(last);
       }},
      {"next page again", Qt::CTRL | Qt::Key_PageDown, [&] { return preview.CurrentPage() == 3; }},
      {"previous page", Qt::CTRL | Qt::Key_PageUp, [&] { return preview.CurrentPage() == 2; }},
      {"last page", Qt::CTRL | Qt::Key_End, [&] { return preview.CurrentPage() == last; }},
      {"first page", Qt::CTRL | Qt::Key_Home, [&] { return preview.CurrentPage() == 1; }},
      {"zoom in", Qt::CTRL | Qt::Key_Plus, [&] { return preview.ZoomFactor() == 1.25; }},
      {"actual size", Qt::CTRL | Qt::Key_0, [&] { return preview.ZoomFactor() == 1; }},
      {"zoom out", Qt::CTRL | Qt::Key_Minus, [&] { return preview.ZoomFactor() == 0.8; }},
      {"fit width", Qt::CTRL | Qt::SHIFT | Qt::Key_W,
       [&] {
         // The fitting factor depends on the window and page sizes, so only a move away from the
         // 0.8 left by zoom out is checked.
         fitWidth = preview.ZoomFactor();
         return fitWidth != 0.8;
       }},
      {"fit page", Qt::CTRL | Qt::SHIFT | Qt::Key_P,
       [&] { return preview.ZoomFactor() > 0.1 && preview.ZoomFactor() <= fitWidth; }},
      {"save as PDF", Qt::CTRL | Qt::Key_S, [&] { return asked == QStringList{"report.pdf"}; }},
      {"close", Qt::CTRL | Qt::Key_W, [&] { return !preview.isVisible(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fitting the whole page needs a factor no larger than fitting its width, so a leftover 3
    // fails the check unless the width fit is that large.
    if (QByteArray(c.what) == "fit page") preview.SetZoomFactor(3);  // so the key must change it
    // Looked up anew for each key, as a user's key goes to whatever has the focus; with nothing
    // focused the preview itself gets it.
    QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : &preview;
    QTest::keyClick(at, c.key.key(), c.key.keyboardModifiers());
    // Not fatal: later cases still run, but after one failure they may fail only because the chain
    // broke.
    EXPECT_TRUE(c.done());
  }
}

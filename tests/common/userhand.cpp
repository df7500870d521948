/*
 * Sends synthetic keys and clicks to widgets, and turns windows into pictures and PDFs into text
 * that a test can compare. Failures are reported through GoogleTest or the return value.
 */
#include "common/userhand.h"

#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace userhand {

void Choose(QComboBox* combo, const QString& text) {
  const int index = combo->findText(text, Qt::MatchExactly);
  ASSERT_GE(index, 0) << text.toStdString();
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
  // Index 2 means Home and two Downs. This catches a list where a key did not move by one entry,
  // such as one with a disabled entry.
  ASSERT_EQ(combo->currentText(), text);
}

void TypeInto(QWidget* box, const QString& text) {
  for (const QChar ch : text) {
    if (ch.unicode() < 0x80)
      QTest::keyClick(box, ch.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

void ClickRow(QTableView* grid, int row) {
  // visualRect is in viewport coordinates, so the click goes to the viewport and not to the grid.
  const QRect r = grid->visualRect(grid->model()->index(row, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

QString ShotsFolder() {
  const QString folder = qEnvironmentVariable("TW_SHOTS");
  if (!folder.isEmpty()) QDir().mkpath(folder);
  return folder;
}

bool SaveShot(QWidget* window, const QString& name) {
  const QString folder = ShotsFolder();
  return !folder.isEmpty() &&
         window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

QStringList PdfPages(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    ADD_FAILURE() << "pdftotext failed on " << path.toStdString() << ": "
                  << p.readAllStandardError().toStdString();
    return {};
  }
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
  // pdftotext ends each page with a form feed, so "A\fB\f" splits into A, B and an empty piece,
  // which is dropped. Only one is removed, so a blank last page still counts.
  if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
  for (QString& page : pages) {
    QStringList lines;
    // Column padding collapses: "Total    12.00" becomes "Total 12.00".
    for (const QString& line : page.split(QLatin1Char('\n')))
      if (!line.trimmed().isEmpty()) lines << line.simplified();
    page = lines.join(QLatin1Char('\n'));
  }
  return pages;
}

}  // namespace userhand

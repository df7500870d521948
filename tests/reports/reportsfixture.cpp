/*
 * Report tests use this to put transactions in the book, save window pictures when a folder is
 * set, and change a picker's year through key events instead of setting the date.
 */
#include "reports/reportsfixture.h"

#include "store/udatamodule.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>

std::int32_t TReportsTest::Add(const QString& account, const QDate& date, const char* amount,
                               const QString& payee, const QString& category, const QString& note) {
  TTransaction t = Entry(account, date, amount, payee, category);
  t.strNote = note;
  return InsertTransaction(t);
}

void TReportsTest::Shot(QWidget* window, const QString& name) {
  if (userhand::ShotsFolder().isEmpty()) return;
  QApplication::processEvents();
  userhand::SaveShot(window, name);
}

void StepYear(QDateEdit* picker, int steps) {
  picker->setFocus();
  // End reaches the year only while it is the last section of the display format; steps of -2 then
  // press Down twice, and 0 presses neither arrow.
  QTest::keyClick(picker, Qt::Key_End);  // the year section
  for (int i = 0; i < std::abs(steps); ++i)
    QTest::keyClick(picker, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
}

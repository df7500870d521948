#include "reports/reportsfixture.h"

#include "store/udatamodule.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>

void TReportsTest::AddPayee(const QString& name, const QString& type) {
  TQuery q =
      DM().Query("INSERT INTO tbPayee (PayeeName, Type, Amt, Frequency) VALUES (?, ?, 0, ' ')");
  q->bind(1, name.toStdString());
  q->bind(2, type.toStdString());
  q->exec();
}

void TReportsTest::AddCategory(const QString& name, const QString& type) {
  TQuery q = DM().Query(
      "INSERT INTO tbCategory (CategoryDescription, Type, Amt, Frequency) VALUES (?, ?, 0, ' ')");
  q->bind(1, name.toStdString());
  q->bind(2, type.toStdString());
  q->exec();
}

std::int32_t TReportsTest::Add(const QString& account, const QDate& date, const char* amount,
                               const QString& payee, const QString& category, const QString& note) {
  TTransaction t = Entry(account, date, amount, payee, category);
  t.strNote = note;
  return InsertTransaction(t);
}

void TReportsTest::Shot(QWidget* window, const QString& name) {
  const QString shots = qEnvironmentVariable("TW_SHOTS");
  if (shots.isEmpty()) return;
  QDir().mkpath(shots);
  QApplication::processEvents();
  window->grab().save(QDir(shots).filePath(name + QStringLiteral(".png")));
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
  if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
  for (QString& page : pages) {
    QStringList lines;
    for (const QString& line : page.split(QLatin1Char('\n')))
      if (!line.trimmed().isEmpty()) lines << line.simplified();
    page = lines.join(QLatin1Char('\n'));
  }
  return pages;
}

void Choose(QComboBox* combo, const QString& text) {
  const int index = combo->findText(text, Qt::MatchExactly);
  ASSERT_GE(index, 0) << text.toStdString();
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
  ASSERT_EQ(combo->currentText(), text);
}

void StepYear(QDateEdit* picker, int steps) {
  picker->setFocus();
  QTest::keyClick(picker, Qt::Key_End);  // the year section
  for (int i = 0; i < std::abs(steps); ++i)
    QTest::keyClick(picker, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
}

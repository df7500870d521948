#pragma once
// A book with payees and categories for the report windows, PDF read-back
// with poppler's pdftotext, and the user's hand on lists and pickers.
#include "common/bookfixture.h"
#include "common/modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <memory>

class TReportsTest : public TBookTest {
 protected:
  void AddPayee(const QString& name, const QString& type = QStringLiteral("Expense"));
  void AddCategory(const QString& name, const QString& type = QStringLiteral("Expense"));
  std::int32_t Add(const QString& account, const QDate& date, const char* amount,
                   const QString& payee = QString(), const QString& category = QString(),
                   const QString& note = QString());
  QString Pdf(const QString& name) const { return QDir(pdfDir.path()).filePath(name); }
  // TW_SHOTS=<folder>: screenshots of the windows go there.
  static void Shot(QWidget* window, const QString& name);

  QTemporaryDir pdfDir;
};

// The text of each page of a PDF, runs of blanks made one, empty lines dropped.
QStringList PdfPages(const QString& path);

// Runs `act` on the first visible top-level window of type W, polling for it
// (the window may come after other work that hands events on).
template <class W>
void WhenShown(std::function<void(W*)> act, int ms = 20000) {
  auto* timer = new QTimer;
  auto left = std::make_shared<int>(ms / 20);
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, act, left] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* w = qobject_cast<W*>(top); w && w->isVisible()) {
        timer->stop();
        timer->deleteLater();
        act(w);
        return;
      }
    if (--*left <= 0) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no window of the expected kind";
    }
  });
  timer->start();
}

// Chooses the entry `text` of a drop-down list with the keyboard.
void Choose(QComboBox* combo, const QString& text);
// Steps a picker's year up (+1) or down (-1) with the arrow keys.
void StepYear(QDateEdit* picker, int steps);

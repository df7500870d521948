#pragma once
// A book with transactions for the report windows, and the user's hand on
// the date pickers.
#include "common/bookfixture.h"
#include "common/modal.h"
#include "common/userhand.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <memory>

using userhand::Choose;
using userhand::PdfPages;

class TReportsTest : public TBookTest {
 protected:
  std::int32_t Add(const QString& account, const QDate& date, const char* amount,
                   const QString& payee = QString(), const QString& category = QString(),
                   const QString& note = QString());
  QString Pdf(const QString& name) const { return QDir(pdfDir.path()).filePath(name); }
  // TW_SHOTS=<folder>: screenshots of the windows go there.
  static void Shot(QWidget* window, const QString& name);

  QTemporaryDir pdfDir;
};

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

// Steps a picker's year up (+1) or down (-1) with the arrow keys.
void StepYear(QDateEdit* picker, int steps);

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

// Steps a picker's year up (+1) or down (-1) with the arrow keys.
void StepYear(QDateEdit* picker, int steps);

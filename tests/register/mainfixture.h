#pragma once
// A main window over a small book in a temporary installation: settings.ini,
// the documents folder and the recently opened files list all live in the
// test's own folder. Pauses are scaled down to a thousandth.
#include "common/bookfixture.h"
#include "common/userhand.h"
#include "register/uentrypanel.h"
#include "register/umain.h"

#include <QObject>
#include <gtest/gtest.h>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

class TMainTest : public TBookTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // settings.ini of the installation, section "defaults".
  void SetIni(const QString& key, const QString& value);
  QString Ini(const QString& key, const QString& section = QStringLiteral("defaults"));

  // Creates the main window (the scripted prompt is already installed).
  std::unique_ptr<TfrmMain> NewMain();
  // Creates and shows the main window and waits for its first show. With
  // last_opened_db naming the book this starts on the book.
  std::unique_ptr<TfrmMain> StartMain();
  std::unique_ptr<TfrmMain> StartOnBook();

  // Payee and category rows come from TBookTest's AddPayee and AddCategory.
  std::int32_t Add(const QDate& date, const char* amount,
                   const QString& account = QStringLiteral("Cash"),
                   const QString& payee = QString(), const QString& category = QString());

  TTempFolder home;
};

// The control of `window` named `name`, found by its objectName as a user
// finds it by its label; a missing one ends the test program.
template <class T>
T* FindControl(const QObject& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromLatin1(name));
  if (!found) qFatal("no control %s", name);
  return found;
}

// Processes events until `done` holds or `ms` pass; returns `done()`.
bool WaitFor(const std::function<bool()>& done, int ms = 10000);
// When a visible top-level window named `window` appears, clicks its child
// button named `button` (polled for up to `ms`).
void ClickWhenShown(const QString& window, const QString& button, int ms = 10000);
// The entry names of a zip archive.
QStringList EntriesOf(const QString& archive);

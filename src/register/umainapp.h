#pragma once
// One run of Tillwick: the single-instance guard, the default data file, the
// splash, the main window and the data module, the event loop; the
// application-wide error handler; the update-check schedule.
#include "ui/uerrors.h"

#include <QApplication>
#include <QDate>
#include <QPointer>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// Every error that reaches the event loop meets this handler: the message
// dialog "An error has occured, please re-try" with the error's text behind
// "More". Tillwick then goes on.
class TTillwickApplication : public QApplication {
  Q_OBJECT
 public:
  TTillwickApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The single-instance guard: a lock file held for the life of the process and
// a local server through which a second instance asks the first to come to the
// front. Names are per user and per installation folder.
class TSingleInstance : public QObject {
  Q_OBJECT
 public:
  // `title` is the application title at the moment the lock is taken.
  TSingleInstance(const QString& title, const QString& installationFolder);
  ~TSingleInstance() override;

  bool IsFirst() const { return m_first; }
  QString Name() const { return m_name; }
  // Second instance: asks the running one to come to the front. True when it
  // answered within the time given that it took the request.
  bool ActivateFirst(int timeoutMs = 5000);
  // Second instance: asks the running one to come to the front and open the
  // data file `path` (absolute).
  bool OpenInFirst(const QString& path, int timeoutMs = 5000);
  // First instance: the window brought to the front on a request.
  void SetWindow(QWidget* window);

 Q_SIGNALS:
  void ActivationRequested();
  void OpenRequested(const QString& path);

 private:
  void OnNewConnection();
  bool Send(const QByteArray& request, int timeoutMs);

  QString m_name;
  std::unique_ptr<QLockFile> m_lock;
  QLocalServer* m_server = nullptr;
  QPointer<QWidget> m_window;
  bool m_first = false;
};

// Restores a minimised window, otherwise brings it (or its open modal
// window) to the front.
void BringToFront(QWidget* window);

// A second instance hands the start over to the running one: the file named
// on the command line, else just the window to the front. 0 when the first
// answered that it took it; else the failure is shown and 1 is returned (the
// start was not handed over).
int HandOverToFirst(TSingleInstance& guard, const QString& file, int timeoutMs = 5000);

// The start-up update-check schedule for `today` and the stored `lastcheck`:
// with no number stored, the week is written and nothing started; in an even
// ISO week that differs from the stored one, the week is written and the
// checker started; otherwise nothing.
struct TUpdateSchedule {
  int week = 0;
  bool write = false;
  bool launch = false;
};
TUpdateSchedule UpdateCheckSchedule(const QDate& today, const QString& lastcheck);
// Runs it at start-up: writes the week to settings.ini and starts the checker
// when they are due.
void CheckForUpdatesWhenDue(const QDate& today);

// Copies "tillbase.data" of `folder` to "default.tillwick" without questions
// and reports the outcome as the copy routine's text.
QString CopyDefaultDataFile(const QString& folder);
// The same from the template of `templateFolder` into `dataFolder`.
QString CopyDefaultDataFile(const QString& templateFolder, const QString& dataFolder);
// The critical error text shown when the default data file cannot be made.
QString CriticalErrorText(const QString& copyText);
// Makes the default data file from the template when missing. Empty when the
// start may go on (the file exists now, or last_opened_db in settings.ini of
// `installFolder` names an existing file); otherwise the critical box's text,
// with the reason the copy failed.
QString PrepareDefaultDataFile(const QString& templateFolder, const QString& dataFolder,
                               const QString& installFolder);

// The application icon, for every window, and the desktop entry's name.
void UseApplicationIcon();

// Tillwick's entry point: the whole start sequence and the event loop.
int RunTillwick(int argc, char** argv);

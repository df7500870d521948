#pragma once
// TFileCommands: the data file the main window shows and the commands on it:
// opening one at start-up, Open, New, the recently opened files, Backup,
// Restore and Validate, and what is written when a file is left. The window
// owns it, calls it from its menu handlers and tells it how to show a file.
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QMenu;
class QWidget;
struct TOpenFailure;

// Writes one value of settings.ini; a failure is shown as a warning with the
// writer's reason.
void WriteIniOrWarn(const QString& section, const QString& key, const QString& value);
// "Could not write to settings file: <reason>".
void WarnSettingsNotWritten(const QString& reason);

class TFileCommands : public QObject {
  Q_OBJECT
 public:
  // What the file commands ask of the main window.
  struct THost {
    std::function<bool()> browsing;           // no entry is under way
    std::function<void()> opened;             // a file was opened: lists and register again
    std::function<void()> closed;             // no file is open any more
    std::function<std::int32_t()> accountId;  // the register's account, kept for the next time
    std::function<void()> end;                // start-up cannot go on: Tillwick ends
    std::function<void(const QString&)> recentChosen;  // an entry of the recent files menu
  };
  // `recent`: the menu that lists the recently opened files.
  TFileCommands(QWidget* window, QMenu* recent, THost host);

  QString CurrentDataFile() const { return m_currentDataFile; }
  void SetStartFile(const QString& path) { m_startFile = path; }
  // The recently opened files, most recent first.
  QStringList RecentFiles() const { return m_recentFiles; }
  void AddRecentFile(const QString& path);
  void ReadRecentFiles();
  void WriteRecentFiles();

  // Start-up: the file named on the command line, else the last one (asking
  // what to do when it is gone). False: Tillwick ends (already announced).
  bool OpenAtStart();
  // The automatic backup of the file opened at start-up, when it is on.
  void BackupAtStart();
  // Leaving Tillwick: the last-use settings, the automatic backup and the
  // work files of the current file (the recent files are the caller's to write).
  void LeaveFile();
  void SaveLastUseSettings();

  // The File menu.
  void Open();
  void New();
  void OpenRecent(const QString& path);
  // A file from outside (a second start): true when it was opened.
  bool OpenFromOutside(const QString& path);
  // The Tools menu.
  void Validate();
  void Backup();
  void Restore();
  void RestoreAtStartup();
  void RestoreAsLastClose();

 private:
  bool OpenChosenFile(const QString& name);
  bool OpenStartFile();
  bool OpenDefaultDataFile();
  bool CheckOutsideFile(const QString& path);
  bool RefusedWhileEditing() const;
  // A refused start-up open: "Wrong Password" and an emptied last_opened_db
  // for a password not given; otherwise the reason, and the next start tries
  // the same file again. Tillwick ends.
  void StartOpenFailed(const QString& path, const TOpenFailure& why);
  // Connects the current data file again after a refused open (it was verified).
  void AfterRefusedOpen(const QString& previous);
  void RestoreFrom(const QString& archive, const QString& folder);
  void RestoreAutomaticBackup(const QString& suffix, const QString& question);
  QString BackupDialogFolder() const;
  void RebuildRecentMenu();

  QWidget* m_window;
  QMenu* m_recentMenu;
  THost m_host;
  QString m_currentDataFile;
  QString m_startFile;
  QStringList m_recentFiles;
};

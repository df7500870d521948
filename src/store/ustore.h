#pragma once
// Data file operations: opening, creating, the password record and the
// settings row.
#include "store/udatamodule.h"

#include <QString>

// Table and column names that may appear in SQL text. Every identifier a
// caller passes is checked against this list; user text never becomes SQL.
bool IsKnownIdentifier(const QString& name);
// Returns `name` as UTF-8 for SQL text; throws std::invalid_argument when it
// is not one of our identifiers.
std::string SqlIdentifier(const QString& name);

// Columns of MySettings.
namespace SettingColumn {
inline constexpr const char* Password = "Password";
inline constexpr const char* DefaultAccountId = "DefaultAccountId";
inline constexpr const char* DefaultDigits = "DefaultDigits";
inline constexpr const char* AutoBackup = "AutoBackup";
inline constexpr const char* AutoTransaction = "AutoTransaction";
}  // namespace SettingColumn

QString ReadSetting(const char* column);
void WriteSettingText(const char* column, const QString& value);
void WriteSettingNumber(const char* column, long long number);

// Takes the amount format and the two switches from the open file's
// settings row (a value is taken only when it is usable).
void LoadFileSettings();

// Why OpenDataFile refused a file (WrongPassword also for a password not given).
struct TOpenFailure {
  TDataFileFault fault = TDataFileFault::Other;
  QString message;  // the warning bar's text, with the reason
};

// Opens the data file at `path` with password check and settings load, and
// announces the caption. The file must pass PRAGMA quick_check. Removes the
// work files that killed backups and restores left beside it. Shows its own
// refusals in the warning bar; `failure` receives the reason.
bool OpenDataFile(const QString& path, TOpenFailure* failure = nullptr);
// Copies the template "tillbase.data" of `folder` to `path`, opens it and
// shows the new-file wizard.
bool CreateDataFile(const QString& path, const QString& folder);

QString AskPassword();
bool VerifyFilePassword(const QString& typed);
void SetFilePassword(const QString& text);

// Password record forms (exposed for tests).
QString MakePasswordRecord(const QString& password);  // hashed form, fresh salt
bool IsHashedPasswordRecord(const QString& record);
bool VerifyPasswordRecord(const QString& record, const QString& typed);

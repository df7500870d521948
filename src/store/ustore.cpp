/*
 * Opens and creates data files through the shared data module and keeps the MySettings row, which
 * also holds the password record. OpenDataFile closes the current connection, tests the file,
 * opens it, compares the password and loads the file's settings; TrustConnectionPath and the
 * caption come last, once nothing has refused. CreateDataFile copies the template first and then
 * takes a similar path. Column names enter the SQL through SqlIdentifier, while values are bound
 * as parameters.
 */
#include "store/ustore.h"

#include "store/ubackup.h"
#include "store/udatamodule.h"
#include "store/ufilelock.h"
#include "store/uprompt.h"
#include "store/usettings.h"
#include "store/uschema.h"

#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Exception.h>
#include <stdexcept>

namespace {

// A new column needs its name here before ReadSetting or the two writers can use it; otherwise
// SqlIdentifier throws.
const char* const kIdentifiers[] = {
    // tables
    "tbTransactions", "tbAccount", "tbCurrency", "tbPayee", "tbCategory", "MySettings",
    "tbMonthTotals",
    // tbTransactions
    "TransactionId", "CompanyId", "TransactionDate", "PayeeId", "Amount", "strNote", "CategoryId",
    "AccountId", "LinkedTransactionID", "InternalDescription", "OtherAccountID", "CurrencyID",
    "CurrencyRate", "Status",
    // tbAccount
    "AccountDescription", "RecordDescription", "Type",
    // tbCurrency
    "CurrencySymbol", "InternationalCurrencySymbol", "IsBaseCurrency", "LastUpdated",
    // tbPayee, tbCategory
    "PayeeName", "CategoryDescription", "Amt", "Frequency",
    // MySettings
    "Password", "DefaultAccountId", "DefaultDigits", "AutoBackup", "AutoTransaction",
    // name keys
    "CurrencySymbolKey", "InternationalCurrencySymbolKey", "AccountDescriptionKey", "PayeeNameKey",
    "CategoryDescriptionKey"};

const char* const kDefaultPasswordLabel =
    "The file that you are trying to open, is locked by a password.\n"
    "Please enter the password to be able to open the file.";

}  // namespace

// Whole names are compared, without regard to case as in SQLite itself: "tbaccount" passes,
// "tbAccount2" does not.
bool IsKnownIdentifier(const QString& name) {
  for (const char* id : kIdentifiers)
    if (name.compare(QLatin1String(id), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// SQL has no parameters for table or column names, so they are joined into the text and must be
// checked first. The caller's spelling is returned, not the one in the list.
std::string SqlIdentifier(const QString& name) {
  if (!IsKnownIdentifier(name))
    throw std::invalid_argument("Not a Tillwick table or column name: " + name.toStdString());
  return name.toStdString();
}

// ---------------------------------------------------------------- settings row

QString ReadSetting(const char* column) {
  TQuery q = DM().Query("SELECT " + SqlIdentifier(QString::fromLatin1(column)) +
                        " FROM MySettings LIMIT 1");
  // A table without a row and a NULL column both read as an empty string, which OpenDataFile takes
  // as no password.
  if (!q->executeStep()) return QString();
  const SQLite::Column c = q->getColumn(0);
  return c.isNull() ? QString() : QString::fromStdString(c.getString());
}

void WriteSettingText(const char* column, const QString& value) {
  TQuery q =
      DM().Query("UPDATE MySettings SET " + SqlIdentifier(QString::fromLatin1(column)) + "=:Value");
  q->bind(":Value", value.toStdString());
  q->exec();
}

void WriteSettingNumber(const char* column, long long number) {
  TQuery q =
      DM().Query("UPDATE MySettings SET " + SqlIdentifier(QString::fromLatin1(column)) + "=:Value");
  // The cast picks one bind overload: where int64_t is long, a long long argument would be
  // ambiguous.
  q->bind(":Value", static_cast<int64_t>(number));
  q->exec();
}

// ---------------------------------------------------------------- files

QString AskPassword() { return UserPrompt().AskPassword(QString::fromUtf8(kDefaultPasswordLabel)); }

bool VerifyFilePassword(const QString& typed) {
  return VerifyPasswordRecord(ReadSetting(SettingColumn::Password), typed);
}

// An empty text stores an empty record and so removes the password: OpenDataFile asks only when
// the record is not empty.
void SetFilePassword(const QString& text) {
  WriteSettingText(SettingColumn::Password, text.isEmpty() ? QString() : MakePasswordRecord(text));
  ShowUserMessage(QStringLiteral("Password has been set"), TMessageKind::BarError);
}

// All three values are read before the first one is set, so a read that throws leaves the data
// module's values as they were.
void LoadFileSettings() {
  TMyDataModule& dm = DM();
  const QString digits = ReadSetting(SettingColumn::DefaultDigits);
  const QString autoBackup = ReadSetting(SettingColumn::AutoBackup);
  const QString autoTransaction = ReadSetting(SettingColumn::AutoTransaction);
  // "3" sets 3 digits and "7" sets 2; an empty setting keeps the digits in use.
  if (const auto d = DigitsFromSetting(digits)) dm.SetDigits(*d);
  // Just the exact text "N" switches off; an empty, NULL or other value leaves the switch on.
  dm.SetAutoBackup(autoBackup != QLatin1String("N"));
  dm.SetAutoTransaction(autoTransaction != QLatin1String("N"));
}

bool OpenDataFile(const QString& path, TOpenFailure* failure) {
  auto refuse = [&](TDataFileFault fault, const QString& message) {
    ShowUserMessage(message, TMessageKind::BarError);
    if (failure) *failure = {fault, message};
    return false;
  };
  if (path.isEmpty())
    return refuse(TDataFileFault::Missing, QStringLiteral("Please specify a filename."));
  TMyDataModule& dm = DM();
  // From here on a refusal leaves no file open, whereas the empty path above returns with the
  // current connection untouched.
  dm.CloseConnection();
  // Until this open succeeds, nothing may reopen the file behind its checks.
  if (dm.TrustedPath() == path) dm.ForgetTrustedPath();
  if (IsFileLocked(path))
    return refuse(TDataFileFault::Held,
                  QStringLiteral("File cannot be opened. Try closing it if it is open from another "
                                 "application."));
  // Leftovers of killed backups and restores (none is in use: the file is free).
  RemoveWorkFiles(path);
  try {
    dm.SetConnectionPath(path);
    dm.OpenConnection(true);
    // The record can be read only through an open connection, so the file is already open while
    // the user types, and a wrong password has to close it again.
    const QString record = ReadSetting(SettingColumn::Password);
    if (!record.isEmpty()) {
      const QString typed = AskPassword();
      if (!VerifyPasswordRecord(record, typed)) {
        dm.CloseConnection();
        return refuse(TDataFileFault::WrongPassword, QStringLiteral("Password incorrect!"));
      }
    }
    // Loaded after the password check, so that a file refused for its password does not change the
    // digits and switches in use.
    LoadFileSettings();
  } catch (const EUpgradeError& e) {
    // This handler stands ahead of the general one so that the upgrade error's own text reaches
    // the user without a prefix.
    dm.CloseConnection();
    return refuse(FaultOf(e), QString::fromUtf8(e.what()));
  } catch (const std::exception& e) {
    dm.CloseConnection();
    const TDataFileFault fault = FaultOf(e);
    // A fault with a fixed text of its own shows that text; for the others the general sentence is
    // followed by the error's reason.
    const QString own = OpenRefusalText(fault);
    return refuse(fault,
                  !own.isEmpty() ? own : QStringLiteral("File cannot be opened. ") + FaultText(e));
  }
  dm.TrustConnectionPath();
  dm.EmitCaption(QStringLiteral("Tillwick - ") + path);
  return true;
}

bool CreateDataFile(const QString& path, const QString& folder) {
  if (path.isEmpty()) {
    ShowUserMessage(QStringLiteral("Please specify a filename."), TMessageKind::BarError);
    return false;
  }
  if (QFileInfo::exists(path)) {
    ShowUserMessage(QStringLiteral("File cannot be created as it already exists."),
                    TMessageKind::BarError);
    return false;
  }
  // The folder may come with or without its final slash; an empty one leaves a bare file name,
  // which is looked up in the current directory.
  QString templ = folder;
  if (!templ.isEmpty() && !templ.endsWith(QLatin1Char('/'))) templ += QLatin1Char('/');
  templ += QStringLiteral("tillbase.data");
  // QFile::copy never overwrites and goes through a temporary file.
  if (!QFileInfo::exists(templ) || !QFile::copy(templ, path)) {
    ShowUserMessage(QStringLiteral("File could not be created"), TMessageKind::BarError);
    return false;
  }
  // An installed template may be read-only; the user's file must not be.
  QFile::setPermissions(
      path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
  TMyDataModule& dm = DM();
  try {
    // The old connection is closed only after the copy has succeeded, so a failed copy leaves the
    // user's current file open.
    dm.CloseConnection();
    dm.SetConnectionPath(path);
    dm.OpenConnection();
    // The new file's own settings apply from now on, as for any opened file.
    LoadFileSettings();
  } catch (const std::exception&) {
    // LoadFileSettings can throw after the open has succeeded, so the connection must be closed
    // here as well.
    dm.CloseConnection();
    ShowUserMessage(QStringLiteral("File cannot be opened an error has occured."),
                    TMessageKind::BarError);
    return false;
  }
  dm.TrustConnectionPath();
  dm.EmitCaption(QStringLiteral("Tillwick - ") + path);
  // The wizard is an optional callback and runs last, when the new file is open and its settings
  // are in force.
  if (dm.ShowNewFileWizard) dm.ShowNewFileWizard();
  return true;
}

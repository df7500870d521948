#pragma once
// settings.ini in the installation folder, the documents folder, small
// text helpers shared by every layer.
#include <QString>
#include <optional>

// settings.ini: sections and keys compare without regard to case; other lines
// of the file are kept as they are; writes replace the file atomically, or,
// when the folder takes no new files, rewrite the writable file in place
// (WriteFileAtomically). A failed write leaves the file as it was, returns
// false and puts the reason into `reason`.
QString ReadIniValue(const QString& section, const QString& key, const QString& folder);
bool WriteIniValue(const QString& section, const QString& key, const QString& value,
                   const QString& folder, QString* reason = nullptr);

// Generic INI access on any file path (settings.ini is folder + "settings.ini").
QString ReadIniFileValue(const QString& file, const QString& section, const QString& key,
                         const QString& defaultValue = QString());
bool WriteIniFileValue(const QString& file, const QString& section, const QString& key,
                       const QString& value, QString* reason = nullptr);

// The installation folder with a trailing separator (the executable's folder,
// unless a test has set another).
QString InstallationFolder();
void SetInstallationFolder(const QString& folder);

// The user's documents folder, with a trailing separator. Throws when the
// desktop gives none.
QString DocumentsFolder();
// DocumentsFolder() + "Tillwick/".
QString BackupFolder();

// Vendor settings of settings.ini section "vendor".
QString VendorSite();    // key "site", default https://tillwick.example/
QString SupportEmail();  // key "support_email", default support@tillwick.example

// Decimal places from a settings text (settings.ini `digits`, the file's
// DefaultDigits): none when the text is not a number (the digits in use
// stay); a whole number from 1 to 4 as it is; any other number 2.
std::optional<int> DigitsFromSetting(const QString& text);

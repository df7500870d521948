#pragma once
// The data file's schema: name keys, their repair at open, and the upgrade
// of files of earlier versions.
#include "store/udatamodule.h"

#include <QString>
#include <functional>
#include <string>

namespace SQLite {
class Database;
}

// PRAGMA application_id of every Tillwick data file: 0x546C776B, "Tlwk".
inline constexpr int kApplicationId = 0x546C776B;

// The key of a name: Unicode simple case folding, code point by code point,
// the same folding QString::compare(..., Qt::CaseInsensitive) uses. Two names
// are the same name exactly when their keys are equal, and keys order
// (as UTF-8 bytes) as the names do without regard to case.
QString NameKey(const QString& name);
std::string NameKeyUtf8(const QString& name);

// The key column of a name column ("PayeeName" -> "PayeeNameKey"), matched
// without regard to case; empty for a column that has no key.
std::string NameKeyColumn(const QString& nameColumn);

// Registers tw_namekey(text) on a connection (never used by anything stored
// in the file, only by Tillwick's own statements and temporary triggers).
void RegisterNameKeyFunction(SQLite::Database& db);
// Rewrites every key that is missing or does not match its name (rows written
// by another program). Returns the number of keys written. Needs
// tw_namekey on the connection.
int RepairNameKeys(SQLite::Database& db);
// Temporary triggers on this connection (not in the file) that keep the keys
// right on every insert and rename made through it.
void InstallNameKeyTriggers(SQLite::Database& db);
// Temporary triggers on this connection that refuse any write after which a
// month total would not be a whole 64-bit number (SQLite would otherwise turn
// an overflowing sum into a real number and store it).
void InstallMonthTotalGuard(SQLite::Database& db);
inline constexpr const char* kMonthTotalRangeError =
    "The month total of the account would leave the range of amounts Tillwick can hold: "
    "nothing was changed.";

// Raised when an older file could not be upgraded; the file is unchanged.
// what() is the message shown to the user.
class EUpgradeError : public EDataFileError {
 public:
  using EDataFileError::EDataFileError;
};

// The file's schema version (PRAGMA user_version).
int SchemaVersionOf(SQLite::Database& db);

// Upgrades the closed data file at `path` from version 1 or 2 to the
// current version (version 1's tables rebuilt, later versions' tables
// added): first a zip backup `path + ".before_upgrade.zip"` of the file as
// it is, then one SQLite transaction. Any failure leaves the file byte-identical
// and throws EUpgradeError; a kill leaves it either as it was or upgraded.
void UpgradeDataFile(const QString& path);

// Tests only: called at points of the upgrade ("backup written", then with the
// upgrade's connection "transaction begun", "table copied" after each table,
// "before commit", "committed").
void SetUpgradeStepHook(std::function<void(const char* step, SQLite::Database* db)> hook);

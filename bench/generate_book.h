#pragma once
// A realistic large book made through Tillwick's own schema and store:
// 10 accounts in 2 currencies, about 2,000 payees and 200 categories, one
// entry in fifty a transfer, spread evenly over the days before `lastDay`.
#include <QDate>
#include <QString>

struct TBookShape {
  long long rows = 1000000;  // stored rows (a transfer stores two)
  int days = 7300;           // span of dates, ending on lastDay
  QDate lastDay = QDate(2024, 12, 31);
  int accounts = 10;
  int payees = 2000;
  int categories = 200;
  unsigned seed = 42;
};

// Writes a new data file at `path` (which must not exist). Needs a live
// TMyDataModule; leaves the book open on it.
void GenerateBook(const QString& path, const TBookShape& shape);

// The same shape written as a version-1 data file (the schema text kept in
// tests/store/schema_v1.sql), with plain SQL: the book a user of the released
// program has before the upgrade. `path` must not exist.
void GenerateVersion1Book(const QString& path, const TBookShape& shape);

// The shape with the same rows per account and month as the default
// million-row book, scaled to `rows` (a shorter span of days).
TBookShape ShapeWithSameDensity(long long rows);

// Account names the generator uses: "Account 1" ... "Account N".
QString BookAccountName(int n);

#pragma once
// The reports' reads: totals per payee or category over a date range, the
// balance of every account, the listing's opening balance, and the texts the
// printed reports show. Every total is in the base currency, each row
// converted exactly (Amount / its stored CurrencyRate, rounded to the nearest
// ten-thousandth, ties to even) and then summed as Money.
#include "engine/umoney.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

// A row's value in the base currency: Amount / its stored CurrencyRate to the
// nearest ten-thousandth, ties to even. Throws EConvertError for a rate at or
// below zero.
Money BaseCurrencyValue(Money amount, double rate);

// Which names the totals report groups by (the report's mode 0 and 1).
enum class TTotalsKind { Payees = 0, Categories = 1 };

// An inclusive date range. When From is after To it holds every date (the
// range is left out, as the reports do).
struct TDateRange {
  QDate From;
  QDate To;
  bool Limits() const { return From <= To; }
};

// One payee or category: names that differ only in case are one name. Name is
// that of the group's first stored row (lowest id); empty for an unnamed one.
struct TNameTotal {
  QString Name;
  Money Total;  // base currency, signed: payments negative
};

// Net totals of the transactions of all accounts dated in the range (both
// days count), one per name that has a transaction there, in name order
// without regard to case. A transaction whose payee (category) row is missing
// is left out.
std::vector<TNameTotal> NameTotals(TTotalsKind kind, const TDateRange& range);

// The income and expense charts: the same groups, built from the payments
// (Amount below 0) and from the receipts (Amount above 0) separately, the sign
// read on the row's own amount before conversion. Transfers between the
// user's own accounts are neither, and are left out. Each list is ordered by its
// total, smallest first (the largest expense leads the expenses, the smallest
// income leads the incomes); equal totals keep name order.
struct TIncomeExpenseTotals {
  std::vector<TNameTotal> Expense;
  std::vector<TNameTotal> Income;
};
TIncomeExpenseTotals IncomeExpenseTotals(TTotalsKind kind, const TDateRange& range);

// NameTotals ordered by total, smallest first, equal totals in name order
// (the graph window's one series of net totals).
std::vector<TNameTotal> NetTotalsByValue(TTotalsKind kind, const TDateRange& range);

struct TAccountBalance {
  std::int32_t AccountId = 0;
  QString Name;
  Money Balance;  // base currency
};

struct TAccountSummary {
  // One line per account that has transactions (two accounts of the same
  // name are two lines), in name order without regard to case, then by id.
  std::vector<TAccountBalance> Lines;
  // Every transaction of the file, in the base currency.
  Money Total;
};

TAccountSummary AccountSummary();

// The listing's opening balance: the account's own-currency sum of every row
// dated before `from` (the day before From, inclusive).
Money ListingOpeningBalance(std::int32_t accountId, const QDate& from);

// ---------------------------------------------------------------- texts

// The printed line of one total: Name, or "(Payee name not set)" /
// "(Category name not set)" when empty; Pay the amount of a negative total
// without its sign; Receive the amount of a positive total, or "(Settled)"
// for exactly zero.
struct TTotalsLine {
  QString Name;
  QString Pay;
  QString Receive;
};
TTotalsLine TotalsLineTexts(TTotalsKind kind, const TNameTotal& total, int digits);

// "Payee transactions from 01/01/2024 to 31/12/2024" (categories: "Category ...").
QString TotalsPageTitle(TTotalsKind kind, const TDateRange& range);
// "Payee transactions list (All accounts)" / "Category transactions list (All accounts)".
QString TotalsTitle(TTotalsKind kind);
// "Cheque account transactions from 01/01/2024 to 31/12/2024".
QString ListingPageTitle(const QString& accountName, const TDateRange& range);
// "Cheque account".
QString ListingTitle(const QString& accountName);
// The summary's cells: two spaces before the name and before the amount.
QString SummaryNameText(const QString& accountName);
QString SummaryAmountText(const Money& amount, int digits);

// The product-name-and-address label of every printed page: "Tillwick - "
// and the vendor's web address (settings.ini, section "vendor", key "site").
QString ReportFooterText();
// The label of a chart point: the name, or "(Payee name not set)" /
// "(Category name not set)" when empty.
QString ChartLabel(TTotalsKind kind, const QString& name);
// A date as the reports print it: dd/mm/yyyy.
QString ReportDateText(const QDate& date);

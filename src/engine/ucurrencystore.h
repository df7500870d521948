#pragma once
// Store routines of the currency list: currencies and the base currency. Every
// name travels as a bound parameter.
#include "engine/umoney.h"
#include "engine/usaveoutcome.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct TCurrencyRow {
  std::int32_t CurrencyID = 0;
  QString CurrencySymbol;
  QString InternationalCurrencySymbol;
  double CurrencyRate = 1.0;
  bool IsBaseCurrency = false;
  QString LastUpdated;  // "dd/mm/yyyy", empty when never set
};

// The dialog's contents on their way to SaveCurrency.
struct TCurrencyRec {
  QString CurrencySymbol;
  QString InternationalCurrencySymbol;
  QString CurrencyRate;  // as typed
};

// Every currency, the base currency first, then by symbol and international symbol.
std::vector<TCurrencyRow> CurrencyList();
// The plain text form of a rate, as the list shows it ("1.25", "0.64").
QString RateText(double rate);
// New inserts, Edit updates every row whose international symbol is
// `oldInternational`. Refuses with "You cannot have an empty currency symbol."
// and writes nothing when a symbol is empty. The base currency's rate stays 1
// whatever the rate text. Stamps LastUpdated with today's date on a
// new row and on a row whose rate changes.
TSaveOutcome SaveCurrency(TDetailsMode mode, const QString& rateText, const QString& international,
                          const QString& symbol, const QString& oldInternational);
// Deletes the currencies carrying both symbols; never the base currency.
void DeleteCurrency(const QString& international, const QString& symbol);
// Makes `currencyId` the base currency: every rate in tbCurrency and every
// CurrencyRate in tbTransactions is divided by `rate` (the chosen currency's
// rate against the old base), the chosen row gets exactly 1 and the flag.
// All three statements or none. Throws EConvertError when `rate` is 0.
void SetBaseCurrency(std::int32_t currencyId, Money rate);
// Currency symbols for the account dialog, the base currency first.
QStringList CurrencySymbols();

/*
 * Lists, saves and deletes the rows of tbCurrency and moves the base currency, against which the
 * other rates are expressed. Reads let SQL order the rows and then sort them again with
 * CompareNames, so the final order is the one used for comparing names. Updates and deletes find
 * rows through the key columns, with NameKeyUtf8 applied to the name looked for, while the names
 * themselves are stored as given. Changing the base rescales the transactions as well, so amounts
 * keep their meaning across the switch.
 */
#include "engine/ucurrencystore.h"

#include "engine/ulookups.h"
#include "store/udatamodule.h"
#include "store/uprompt.h"
#include "store/ustore.h"
#include "store/uschema.h"

#include <algorithm>
#include <cmath>

namespace {

std::string Utf8(const QString& s) { return s.toStdString(); }

// Dates are kept as ISO text; the windows show "dd/mm/yyyy". Anything else
// stored there is shown as it is.
QString ShownDate(const QString& stored) {
  // "2024-03-05" comes out as "05/03/2024"; an empty text is no valid date and so stays empty.
  const QDate d = QDate::fromString(stored, Qt::ISODate);
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : stored;
}

std::string TodayIso() { return Utf8(QDate::currentDate().toString(Qt::ISODate)); }

}  // namespace

std::vector<TCurrencyRow> CurrencyList() {
  TQuery q = DM().Query(
      "SELECT CurrencyID, CurrencySymbol, InternationalCurrencySymbol, CurrencyRate, "
      "IsBaseCurrency, LastUpdated FROM tbCurrency "
      "ORDER BY IsBaseCurrency DESC, CurrencySymbolKey, InternationalCurrencySymbolKey");
  std::vector<TCurrencyRow> rows;
  while (q->executeStep()) {
    TCurrencyRow r;
    r.CurrencyID = q->getColumn(0).getInt();
    r.CurrencySymbol = ColumnText(q->getColumn(1));
    r.InternationalCurrencySymbol = ColumnText(q->getColumn(2));
    // SQLite reads a NULL as 0.0, which is no usable rate, so a row without one counts as 1.
    r.CurrencyRate = q->getColumn(3).isNull() ? 1.0 : q->getColumn(3).getDouble();
    r.IsBaseCurrency = q->getColumn(4).getInt() != 0;
    r.LastUpdated = ShownDate(ColumnText(q->getColumn(5)));
    rows.push_back(r);
  }
  // The sort is stable, so rows that CompareNames finds equal in both symbols keep the order the
  // query gave them.
  std::stable_sort(rows.begin(), rows.end(), [](const TCurrencyRow& x, const TCurrencyRow& y) {
    if (x.IsBaseCurrency != y.IsBaseCurrency) return x.IsBaseCurrency;
    const int c = CompareNames(x.CurrencySymbol, y.CurrencySymbol);
    return c != 0 ? c < 0
                  : CompareNames(x.InternationalCurrencySymbol, y.InternationalCurrencySymbol) < 0;
  });
  return rows;
}

QString RateText(double rate) {
  // Fifteen significant digits: the shortest text for rates such as 0.64 that
  // come out of a division a hair away from the decimal value.
  return QString::number(rate, 'g', 15);
}

TSaveOutcome SaveCurrency(TDetailsMode mode, const QString& rateText, const QString& international,
                          const QString& symbol, const QString& oldInternational) {
  // The symbols are checked before the rate is read, so an empty symbol is refused even when the
  // rate text would throw.
  if (symbol.isEmpty() || international.isEmpty()) {
    return TSaveOutcome::Refused(QStringLiteral("You cannot have an empty currency symbol."));
  }
  bool ok = false;
  const double rate = rateText.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(rate))
    throw EConvertError("'" + Utf8(rateText) + "' is not a valid floating point value");
  if (!(rate > 0)) return TSaveOutcome::Refused(QStringLiteral("Please set proper currency rate."));
  if (mode == TDetailsMode::New) {
    // IsBaseCurrency is not among the columns, so a new row takes the table's default for it.
    TQuery q = DM().Query(
        "INSERT INTO tbCurrency (CurrencySymbol, InternationalCurrencySymbol, CurrencyRate, "
        "LastUpdated) VALUES (:CurrencySymbol, :InternationalCurrencySymbol, :CurrencyRate, "
        ":LastUpdated)");
    q->bind(":CurrencySymbol", Utf8(symbol));
    q->bind(":InternationalCurrencySymbol", Utf8(international));
    q->bind(":CurrencyRate", rate);
    q->bind(":LastUpdated", TodayIso());
    q->exec();
  } else {
    // The base currency's rate is 1 by definition, also when a row that shares
    // its international symbol is edited.
    TQuery q = DM().Query(
        "UPDATE tbCurrency SET CurrencySymbol=:CurrencySymbol, "
        "LastUpdated=CASE WHEN IsBaseCurrency=0 AND CurrencyRate<>:CurrencyRate "
        "THEN :LastUpdated ELSE LastUpdated END, "
        "CurrencyRate=CASE WHEN IsBaseCurrency<>0 THEN 1 ELSE :CurrencyRate END, "
        "InternationalCurrencySymbol=:InternationalCurrencySymbol "
        "WHERE InternationalCurrencySymbolKey=:OldInternationalCurrencySymbol");
    // SQL evaluates every right-hand side on the row as it was, so the LastUpdated case still sees
    // the old CurrencyRate: saving 0.64 over 0.64 keeps the date, 0.65 stamps today.
    q->bind(":CurrencySymbol", Utf8(symbol));
    q->bind(":CurrencyRate", rate);
    q->bind(":LastUpdated", TodayIso());
    q->bind(":InternationalCurrencySymbol", Utf8(international));
    q->bind(":OldInternationalCurrencySymbol", NameKeyUtf8(oldInternational));
    q->exec();
  }
  return {};
}

void DeleteCurrency(const QString& international, const QString& symbol) {
  // The base currency is excluded by the statement itself; when nothing matches, no row goes and
  // no error is raised.
  TQuery q = DM().Query(
      "DELETE FROM tbCurrency WHERE InternationalCurrencySymbolKey=:OldInternationalCurrencySymbol "
      "AND CurrencySymbolKey=:OldCurrencySymbol AND IsBaseCurrency=0");
  q->bind(":OldInternationalCurrencySymbol", NameKeyUtf8(international));
  q->bind(":OldCurrencySymbol", NameKeyUtf8(symbol));
  q->exec();
}

void SetBaseCurrency(std::int32_t currencyId, Money rate) {
  // SQLite yields NULL for a division by zero instead of failing, so without this check every rate
  // would be wiped.
  if (rate.IsZero()) throw EConvertError("A base currency rate of 0 cannot divide the rates.");
  const double r = rate.ToDouble();
  TStoreTransaction tx;  // a savepoint inside the window's store transaction
  {
    // With A at 1 as the base and B at 0.5, choosing B divides by 0.5: A becomes 2 and B becomes
    // 1. The flag is cleared on all rows here, so this must run before the chosen row is flagged.
    TQuery q = DM().Query(
        "UPDATE tbCurrency SET IsBaseCurrency=0, CurrencyRate=CurrencyRate/:BaseCurrencyRate");
    q->bind(":BaseCurrencyRate", r);
    q->exec();
  }
  {
    // Writes 1 outright, since the division may land a hair beside it when the stored rate and the
    // given one differ slightly.
    TQuery q = DM().Query(
        "UPDATE tbCurrency SET IsBaseCurrency=1, CurrencyRate=1 WHERE CurrencyID=:CurrencyID");
    q->bind(":CurrencyID", currencyId);
    q->exec();
  }
  {
    // Transactions carry their own CurrencyRate, so they need the same divisor to stay in step
    // with the new base.
    TQuery q = DM().Query("UPDATE tbTransactions SET CurrencyRate=CurrencyRate/:BaseCurrencyRate");
    q->bind(":BaseCurrencyRate", r);
    q->exec();
  }
  tx.Commit();
}

QStringList CurrencySymbols() {
  TQuery q = DM().Query(
      "SELECT CurrencySymbol, IsBaseCurrency<>0 FROM tbCurrency "
      "ORDER BY IsBaseCurrency DESC, CurrencySymbolKey");
  std::vector<std::pair<bool, QString>> rows;
  while (q->executeStep())
    rows.emplace_back(q->getColumn(1).getInt() != 0, ColumnText(q->getColumn(0)));
  std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
    return x.first != y.first ? x.first : CompareNames(x.second, y.second) < 0;
  });
  QStringList out;
  for (const auto& r : rows) out << r.second;
  return out;
}

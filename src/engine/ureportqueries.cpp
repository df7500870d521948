/*
 * Adds up transactions into the figures the reports print, and builds their texts. GroupTotals is
 * the shared core for payees and categories: it reads the names into groups, maps each row id to a
 * group through TIdSlots, then runs once over the transactions. NetTotals and IncomeExpenseTotals
 * turn those groups into sorted lists, and AccountSummary follows the same pattern with accounts.
 * In these totals BaseCurrencyValue converts each row before it is added, while the listing's
 * opening balance comes straight from PreviousBalance.
 */
#include "engine/ureportqueries.h"

#include "engine/ulookups.h"
#include "engine/utransaction.h"
#include "store/udatamodule.h"
#include "store/uschema.h"
#include "store/usettings.h"

#include <algorithm>
#include <unordered_map>

namespace {

// An invalid date would become an empty text and the range condition would compare rows with that;
// throwing stops the report instead.
std::string IsoDate(const QDate& d) {
  if (!d.isValid()) throw EConvertError("Invalid date.");
  return d.toString(Qt::ISODate).toStdString();
}

// Maps the ids of a small table to a slot. The ids are usually dense, so a
// plain vector serves; sparse ids fall back to a hash map.
class TIdSlots {
 public:
  // Pairs are only collected here. Slot finds them after Build has run, so add them all first and
  // build once.
  void Add(std::int64_t id, int slot) { m_pairs.emplace_back(id, slot); }
  void Build() {
    std::int64_t maxId = -1;
    bool dense = true;
    for (const auto& [id, slot] : m_pairs) {
      if (id < 0) dense = false;
      maxId = std::max(maxId, id);
    }
    // The vector may hold unused entries up to a limit that grows with the table: 10 rows allow
    // ids up to 10 * 8 + 4096 - 1 = 4175. A higher or negative id selects the map.
    dense = dense && maxId < static_cast<std::int64_t>(m_pairs.size()) * 8 + 4096;
    if (dense) {
      m_dense.assign(static_cast<size_t>(maxId + 1), -1);
      for (const auto& [id, slot] : m_pairs) m_dense[static_cast<size_t>(id)] = slot;
    } else {
      m_useMap = true;
      for (const auto& [id, slot] : m_pairs) m_map.emplace(id, slot);
    }
    m_pairs.clear();
  }
  // -1 when the id is not in the table.
  int Slot(std::int64_t id) const {
    if (!m_useMap)
      return id >= 0 && id < static_cast<std::int64_t>(m_dense.size())
                 ? m_dense[static_cast<size_t>(id)]
                 : -1;
    const auto it = m_map.find(id);
    return it == m_map.end() ? -1 : it->second;
  }

 private:
  std::vector<std::pair<std::int64_t, int>> m_pairs;
  std::vector<int> m_dense;
  std::unordered_map<std::int64_t, int> m_map;
  bool m_useMap = false;
};

// The flags record that a row arrived, which the sums cannot show: +50 and -50 give a total of
// zero, yet the group still belongs in the lists.
struct TGroup {
  QString name;
  Money total, negative, positive;
  bool used = false, usedNegative = false, usedPositive = false;
};

// Every transaction of the range added to its payee's (category's) group:
// the net total, and apart the payments and the receipts. The groups are the
// item rows grouped by name key (names are the identity of payees and
// categories); the first stored row gives a group its name. Without
// `transfers` the halves of transfers are left out: money moved between the
// user's own accounts is neither income nor expense.
std::vector<TGroup> GroupTotals(TTotalsKind kind, const TDateRange& range, bool transfers) {
  const bool payees = kind == TTotalsKind::Payees;
  std::vector<TGroup> groups;
  TIdSlots idSlots;
  {
    TQuery q = DM().Query(
        payees ? "SELECT PayeeId, PayeeName FROM tbPayee ORDER BY PayeeId"
               : "SELECT CategoryId, CategoryDescription FROM tbCategory ORDER BY CategoryId");
    std::unordered_map<QString, int> byKey;
    while (q->executeStep()) {
      const QString name = ColumnText(q->getColumn(1));
      // An existing key keeps its entry and returns it, so "Shop" with id 3 and "SHOP" with id 7
      // both lead to the group named "Shop".
      const auto [it, added] = byKey.emplace(NameKey(name), static_cast<int>(groups.size()));
      if (added) {
        groups.emplace_back();
        groups.back().name = name;
      }
      idSlots.Add(q->getColumn(0).getInt64(), it->second);
    }
  }
  idSlots.Build();

  // One pass over the transactions, each converted on its own, then summed.
  std::string sql = payees ? "SELECT PayeeId, Amount, CurrencyRate FROM tbTransactions"
                           : "SELECT CategoryId, Amount, CurrencyRate FROM tbTransactions";
  // A range with From after To adds no date condition. The same test guards the binds, so its
  // dates are not converted either.
  if (range.Limits()) sql += " WHERE TransactionDate BETWEEN :FromDate AND :ToDate";
  if (!transfers)
    sql += range.Limits() ? " AND InternalDescription <> :Transfer"
                          : " WHERE InternalDescription <> :Transfer";
  TQuery q = DM().Query(sql);
  if (range.Limits()) {
    q->bind(":FromDate", IsoDate(range.From));
    q->bind(":ToDate", IsoDate(range.To));
  }
  if (!transfers) q->bind(":Transfer", kTransfer.toStdString());
  while (q->executeStep()) {
    const int slot = idSlots.Slot(q->getColumn(0).getInt64());
    if (slot < 0) continue;
    TGroup& g = groups[static_cast<size_t>(slot)];
    const Money amount = ColumnMoney(q->getColumn(1));
    const Money value = BaseCurrencyValue(amount, q->getColumn(2).getDouble());
    g.total += value;
    g.used = true;
    // The sign is read before conversion because a small amount can round to zero: 0.0001 at rate
    // 4 becomes 0.0000 but still marks the group as having receipts. An amount of zero sets only
    // `used`.
    if (amount < Money()) {
      g.negative += value;
      g.usedNegative = true;
    } else if (amount > Money()) {
      g.positive += value;
      g.usedPositive = true;
    }
  }
  return groups;
}

bool NameOrder(const TNameTotal& a, const TNameTotal& b) {
  // Names that differ only in case compare equal here; the plain comparison then decides, so the
  // result does not depend on how the sort moves equal items.
  const int c = CompareNames(a.Name, b.Name);
  return c != 0 ? c < 0 : a.Name < b.Name;
}

bool ValueOrder(const TNameTotal& a, const TNameTotal& b) {
  return a.Total != b.Total ? a.Total < b.Total : NameOrder(a, b);
}

}  // namespace

namespace {

// The net total of every group with a transaction in the range, in `order`.
std::vector<TNameTotal> NetTotals(TTotalsKind kind, const TDateRange& range, bool transfers,
                                  bool (*order)(const TNameTotal&, const TNameTotal&)) {
  std::vector<TNameTotal> out;
  for (TGroup& g : GroupTotals(kind, range, transfers))
    if (g.used) out.push_back(TNameTotal{std::move(g.name), g.total});
  std::sort(out.begin(), out.end(), order);
  return out;
}

}  // namespace

Money BaseCurrencyValue(Money amount, double rate) {
  if (rate == 1.0) return amount;
  // Written as a negated test so that NaN, for which `rate > 0` is false, is refused as well. The
  // throw ends the whole report rather than leaving out one row.
  if (!(rate > 0)) throw EConvertError("A transaction has a currency rate that is not above zero.");
  return amount.DividedBy(rate);
}

std::vector<TNameTotal> NameTotals(TTotalsKind kind, const TDateRange& range) {
  // Transfers are included here, unlike in the chart totals below.
  return NetTotals(kind, range, true, NameOrder);
}

std::vector<TNameTotal> NetTotalsByValue(TTotalsKind kind, const TDateRange& range) {
  return NetTotals(kind, range, false, ValueOrder);
}

TIncomeExpenseTotals IncomeExpenseTotals(TTotalsKind kind, const TDateRange& range) {
  TIncomeExpenseTotals out;
  for (const TGroup& g : GroupTotals(kind, range, false)) {
    // A group can enter both lists: rows of -50 and +20 give -50 in the expenses and +20 in the
    // income, not a net -30.
    if (g.usedNegative) out.Expense.push_back(TNameTotal{g.name, g.negative});
    if (g.usedPositive) out.Income.push_back(TNameTotal{g.name, g.positive});
  }
  std::sort(out.Expense.begin(), out.Expense.end(), ValueOrder);
  std::sort(out.Income.begin(), out.Income.end(), ValueOrder);
  return out;
}

TAccountSummary AccountSummary() {
  struct TLine {
    TAccountBalance balance;
    bool used = false;
  };
  std::vector<TLine> lines;
  TIdSlots idSlots;
  {
    TQuery q = DM().Query("SELECT AccountId, AccountDescription FROM tbAccount ORDER BY AccountId");
    while (q->executeStep()) {
      const std::int64_t id = q->getColumn(0).getInt64();
      // A slot is the line's index, so `lines` must keep its order until the last transaction has
      // been added.
      idSlots.Add(id, static_cast<int>(lines.size()));
      lines.push_back(TLine{
          TAccountBalance{static_cast<std::int32_t>(id), ColumnText(q->getColumn(1)), Money()},
          false});
    }
  }
  idSlots.Build();

  TAccountSummary summary;
  TQuery q = DM().Query("SELECT AccountId, Amount, CurrencyRate FROM tbTransactions");
  while (q->executeStep()) {
    // Converted before the account lookup, so even a row whose account is gone needs a rate above
    // zero.
    const Money value =
        BaseCurrencyValue(ColumnMoney(q->getColumn(1)), q->getColumn(2).getDouble());
    summary.Total += value;
    const int slot = idSlots.Slot(q->getColumn(0).getInt64());
    if (slot < 0) continue;  // a row whose account is gone counts in the total only
    lines[static_cast<size_t>(slot)].balance.Balance += value;
    lines[static_cast<size_t>(slot)].used = true;
  }
  for (auto& l : lines)
    if (l.used) summary.Lines.push_back(std::move(l.balance));
  std::stable_sort(summary.Lines.begin(), summary.Lines.end(),
                   [](const TAccountBalance& a, const TAccountBalance& b) {
                     const int c = CompareNames(a.Name, b.Name);
                     return c != 0 ? c < 0 : a.AccountId < b.AccountId;
                   });
  return summary;
}

Money ListingOpeningBalance(std::int32_t accountId, const QDate& from) {
  if (!from.isValid()) throw EConvertError("Invalid date.");
  // PreviousBalance includes the day it is given, hence the step back: for 1 March 2024 it is
  // asked for 29 February.
  return PreviousBalance(accountId, from.addDays(-1));
}

// ---------------------------------------------------------------- texts

TTotalsLine TotalsLineTexts(TTotalsKind kind, const TNameTotal& total, int digits) {
  TTotalsLine line;
  line.Name = ChartLabel(kind, total.Name);
  // The exact total picks the column, not the rounded text: 0.004 printed with two digits still
  // goes to Receive as an amount, not as "(Settled)".
  if (total.Total < Money())
    line.Pay = RemoveCharacter(total.Total.Format(digits), QStringLiteral("-"));
  else if (total.Total > Money())
    line.Receive = total.Total.Format(digits);
  else
    line.Receive = QStringLiteral("(Settled)");
  return line;
}

QString ChartLabel(TTotalsKind kind, const QString& name) {
  // Only an empty name is replaced; one made of blanks is shown as it is.
  if (!name.isEmpty()) return name;
  return kind == TTotalsKind::Payees ? QStringLiteral("(Payee name not set)")
                                     : QStringLiteral("(Category name not set)");
}

QString ReportDateText(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

QString TotalsPageTitle(TTotalsKind kind, const TDateRange& range) {
  return (kind == TTotalsKind::Payees ? QStringLiteral("Payee transactions from ")
                                      : QStringLiteral("Category transactions from ")) +
         ReportDateText(range.From) + QStringLiteral(" to ") + ReportDateText(range.To);
}

QString TotalsTitle(TTotalsKind kind) {
  return kind == TTotalsKind::Payees ? QStringLiteral("Payee transactions list (All accounts)")
                                     : QStringLiteral("Category transactions list (All accounts)");
}

QString ListingPageTitle(const QString& accountName, const TDateRange& range) {
  return accountName + QStringLiteral(" account ") + QStringLiteral("transactions from ") +
         ReportDateText(range.From) + QStringLiteral(" to ") + ReportDateText(range.To);
}

QString ListingTitle(const QString& accountName) {
  return accountName + QStringLiteral(" account");
}

QString SummaryNameText(const QString& accountName) { return QStringLiteral("  ") + accountName; }

QString SummaryAmountText(const Money& amount, int digits) {
  // A negative balance keeps its sign here, unlike in TotalsLineTexts, where the column shows the
  // direction.
  return QStringLiteral("  ") + amount.Format(digits);
}

QString ReportFooterText() { return QStringLiteral("Tillwick - ") + VendorSite(); }

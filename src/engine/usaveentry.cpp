#include "engine/usaveentry.h"

#include "engine/ulookups.h"
#include "engine/uitemstore.h"
#include "store/udatamodule.h"
#include "engine/umoney.h"

#include <optional>

bool IsZeroAmount(const QString& text) {
  if (!IsNumber(text)) return false;
  if (text.toDouble() == 0) return true;
  try {
    return Money::Parse(text).IsZero();
  } catch (const EConvertError&) {
    return false;  // out of range: reading it later reports the error
  }
}

bool IsNegativeAmount(const QString& text) { return IsNumber(text) && text.toDouble() < 0; }

namespace {

TEntryOutcome Refused(const QString& text, TEntryField field,
                      TMessageKind kind = TMessageKind::BarError) {
  TEntryOutcome r;
  r.refusal = TSaveOutcome::Refused(text, kind);
  r.field = field;
  return r;
}

TEntryOutcome Refused(const char* text, TEntryField field,
                      TMessageKind kind = TMessageKind::BarError) {
  return Refused(QString::fromLatin1(text), field, kind);
}

// The draft's own checks, before anything is written.
std::optional<TEntryOutcome> CheckDraft(const TEntryDraft& d) {
  const bool transfer = d.type == TEntryType::Transfer;
  if (d.amount.isEmpty())
    return Refused("Transaction amount cannot be left blank", TEntryField::Amount);
  if (IsZeroAmount(d.amount)) return Refused("Transaction amount cannot be 0", TEntryField::Amount);
  if (transfer && d.transferTo.isEmpty())
    return Refused("Please choose an account to Transfer to", TEntryField::TransferTo);
  if (transfer && IsNegativeAmount(d.amount))
    return Refused("A transfer cannot be a negative amount", TEntryField::Amount);
  // The tab gives the sign; a negative text (pasted, say) would turn it round.
  if (!transfer && IsNegativeAmount(d.amount))
    return Refused("Transaction amount cannot be negative", TEntryField::Amount);
  if (IsNumber(d.amount)) {
    try {
      const Money amount = Money::Parse(d.amount);
      if (!IsStorableAmount(amount))
        return Refused(AmountTooLargeText(amount), TEntryField::Amount);
    } catch (const EConvertError&) {
      // Beyond even 64 bits.
      return Refused(
          QStringLiteral("The amount %1 is larger than the largest amount Tillwick stores, %2.")
              .arg(d.amount.trimmed(), MaxStoredAmount.Format(2)),
          TEntryField::Amount);
    }
  }
  // Without an account the transaction would be stored where no register shows it.
  if (d.account.isEmpty()) return Refused("Please choose an account first.", TEntryField::Amount);
  return std::nullopt;
}

}  // namespace

TEntryOutcome SaveEntry(const TEntryDraft& draft, TDetailsMode mode, std::int32_t currentId,
                        const std::function<bool(const QString& question)>& confirm) {
  if (std::optional<TEntryOutcome> refused = CheckDraft(draft)) return *refused;
  const bool transfer = draft.type == TEntryType::Transfer;
  TEntryOutcome result;
  // One store transaction; leaving it without Commit (a refusal or an error)
  // rolls back everything, the payees and categories made from typed names included.
  TStoreTransaction tx;
  TTransaction& t = result.stored;
  if (transfer) t.InternalDescription = kTransfer;

  // New payee and category from typed names: expense on "Pay / Buy".
  const auto addTyped = [&](TItemKind kind, const QString& name) {
    if (name.isEmpty() || ItemExists(kind, name)) return false;
    InsertItem(kind, name, QStringLiteral(" "), Money(), draft.type == TEntryType::Pay);
    return true;
  };
  result.payeeAdded = addTyped(TItemKind::Payee, draft.payee);
  result.categoryAdded = addTyped(TItemKind::Category, draft.category);

  // An account whose currency is not the base currency yet has rate 1 is
  // most likely a rate never set.
  if (AccountCurrencyRate(draft.accountId) == 1.0) {
    const std::optional<bool> base = CurrencyIsBase(AccountCurrencyId(draft.accountId));
    if (base.has_value() && !*base &&
        !confirm(QStringLiteral("The current currency rate for this account is 1, Continue?")))
      return TEntryOutcome{};
  }

  t.TransactionID = 0;
  t.TransactionDate = draft.date;
  if (t.TransactionDate.year() < kFirstRegisterYear || t.TransactionDate.year() > kLastRegisterYear)
    throw EConvertError(QStringLiteral("The date %1 lies outside the years %2 to %3.")
                            .arg(t.TransactionDate.toString(QStringLiteral("dd/MM/yyyy")))
                            .arg(kFirstRegisterYear)
                            .arg(kLastRegisterYear)
                            .toStdString());
  t.PayeeName = draft.payee;
  t.CategoryDescription = draft.category;
  t.PayeeId = -1;
  t.CategoryId = -1;
  t.strNote = draft.note;
  // EConvertError for a text that is not a number.
  const QString sign = draft.type == TEntryType::Pay ? QStringLiteral("-") : QString();
  t.Amount = Money::Parse(sign + draft.amount);
  if (mode == TDetailsMode::Edit && draft.unchangedAmount) t.Amount = *draft.unchangedAmount;
  t.AccountDescription = draft.account;
  t.Status = draft.status;
  if (transfer) t.OtherAccountID = IdByName(NameTables::Accounts, draft.transferTo);

  if (mode == TDetailsMode::New) {
    t.TransactionID = InsertTransaction(t);
  } else {
    // The row may have gone meanwhile (its account deleted in the account list).
    if (currentId < 0 || !TransactionExists(currentId))
      return Refused("Nothing Selected.", TEntryField::None);
    t.TransactionID = currentId;
    UpdateTransaction(t);
  }
  // Committed before the caller shows it, so what is shown is stored.
  tx.Commit();
  result.saved = true;
  return result;
}

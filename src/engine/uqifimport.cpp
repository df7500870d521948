#include "engine/uqifimport.h"

#include "engine/ulookups.h"
#include "engine/usetupstore.h"
#include "engine/utransaction.h"
#include "store/udatamodule.h"
#include "store/uschema.h"
#include "store/uscopeguard.h"

#include <QDate>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace {

QString FromView(std::string_view v) {
  return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
}

size_t Mix(size_t seed, size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// An account and a day.
struct TAccountDay {
  std::int32_t account;
  qint64 day;
  bool operator==(const TAccountDay&) const = default;
};
struct TAccountDayHash {
  size_t operator()(const TAccountDay& k) const {
    return Mix(std::hash<qint64>()(k.day), std::hash<std::int32_t>()(k.account));
  }
};

// What makes a row equal to one the book already holds.
struct TRowKey {
  std::int32_t account;
  qint64 day;
  std::int64_t ticks;
  std::string payeeKey;
  std::string note;
  bool operator==(const TRowKey&) const = default;
};
struct TRowKeyHash {
  size_t operator()(const TRowKey& k) const {
    size_t h = TAccountDayHash()({k.account, k.day});
    h = Mix(h, std::hash<std::int64_t>()(k.ticks));
    h = Mix(h, std::hash<std::string>()(k.payeeKey));
    return Mix(h, std::hash<std::string>()(k.note));
  }
};

// Money moving from one account to another on one day.
struct TFlow {
  qint64 day;
  std::int32_t from, to;
  bool operator==(const TFlow&) const = default;
};
struct TFlowHash {
  size_t operator()(const TFlow& k) const {
    return Mix(TAccountDayHash()({k.from, k.day}), std::hash<std::int32_t>()(k.to));
  }
};

// A transfer stored from one side, waiting for its sight from the other side.
struct TPendingTransfer {
  std::int32_t section;    // the account whose section it was read in
  Money sectionMagnitude;  // as the file wrote it there
  Money otherMagnitude;    // as stored in the other account
};

// A transfer row the book held before this import, in the account and on the
// day it was looked up for.
struct THeldTransfer {
  std::int32_t other;
  std::int64_t ticks;
  bool used = false;
};

struct TCancelled {};

// A payee or category name as the lists take it: at most kItemNameLength
// characters, never half a surrogate pair.
struct TLinkedAccount {
  std::int32_t id = -1;
  TAccountCurrency currency;
};

QString OrderWords(TQifDateOrder order) {
  return order == TQifDateOrder::MonthFirst ? QStringLiteral("with the month first")
                                            : QStringLiteral("with the day first");
}

TQifImportResult Failure(const QString& message, int line = 0) {
  TQifImportResult r;
  r.outcome = TQifImportResult::TOutcome::Failed;
  r.message = message;
  r.errorLine = line;
  return r;
}

}  // namespace

bool TQifImport::Busy() {
  if (m_running) m_error = QStringLiteral("An import is being processed: wait until it ends.");
  return m_running;
}

void TQifImport::Clear() {
  if (Busy()) return;
  m_file.reset();
  m_error.clear();
  m_errorLine = 0;
  m_links.clear();
  m_linkKeys.clear();
  m_sectionLink.clear();
  m_targetLink.clear();
}

bool TQifImport::LoadFile(const QString& path) {
  if (Busy()) return false;
  Clear();
  // Opened without waiting and checked on the open descriptor: a FIFO (or a
  // device) would block the window on its first read, or never end.
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    m_error = QStringLiteral("The file %1 cannot be opened: %2")
                  .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  struct TCloser {
    int fd;
    ~TCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    m_error =
        QStringLiteral("%1 is not a regular file: only a QIF file can be imported.").arg(path);
    return false;
  }
  // Read straight into the buffer the parser keeps: a large file is held once.
  std::string bytes(static_cast<size_t>(std::max<off_t>(st.st_size, 0)), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_error = QStringLiteral("The file %1 cannot be read: %2")
                    .arg(path, n < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                     : QStringLiteral("it became shorter while being read"));
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return Load(ParseQif(std::move(bytes), QDate::currentDate().year()));
}

bool TQifImport::Load(TQifParseResult parsed) {
  if (!parsed.file) {
    m_error = QString::fromStdString(parsed.error.message);
    m_errorLine = parsed.error.line;
    return false;
  }
  m_file = std::move(parsed.file);
  BuildLinks();
  return true;
}

bool TQifImport::LoadBytes(const QByteArray& bytes, int currentYear) {
  if (Busy()) return false;
  Clear();
  return Load(ParseQif(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                       currentYear));
}

int TQifImport::LinkFor(const QString& name, const QString& shown) {
  const QString key = NameKey(name);
  const auto it = m_linkKeys.constFind(key);
  if (it != m_linkKeys.constEnd()) return it.value();
  const int row = static_cast<int>(m_links.size());
  m_linkKeys.insert(key, row);
  m_links.push_back({shown, QString()});
  return row;
}

void TQifImport::BuildLinks() {
  const TQifFile& f = *m_file;
  m_sectionLink.assign(f.sections.size(), -1);
  m_targetLink.assign(f.records.size(), -1);
  // An opening balance as the first record names the file's own account in
  // square brackets: that category is no transfer in that account's rows.
  // Only then: a first record that is a real transfer must stay one. A
  // section named by an "!Account" block needs no such guess (a bracket
  // naming it is its own link, so an ordinary row), nor does any other
  // self-reference once the user links it to the section's account.
  const TQifRecord& first = f.records.front();
  const std::string_view firstCategory = first.category;
  const bool openingBalance =
      f.sections[static_cast<size_t>(first.section)].accountName.empty() &&
      FromView(first.payee).compare(QLatin1String("Opening Balance"), Qt::CaseInsensitive) == 0;
  int firstLink = -1;
  for (size_t i = 0; i < f.records.size(); ++i) {
    const TQifRecord& r = f.records[i];
    int& section = m_sectionLink[static_cast<size_t>(r.section)];
    if (section < 0) {
      const TQifSection& s = f.sections[static_cast<size_t>(r.section)];
      const QString word = FromView(QifAccountKindWord(s.kind));
      section = s.accountName.empty() ? LinkFor(word, QLatin1Char('[') + word + QLatin1Char(']'))
                                      : LinkFor(QString::fromStdString(s.accountName),
                                                QString::fromStdString(s.accountName));
    }
    if (i == 0) firstLink = section;
    const std::string_view target = r.TransferTarget();
    if (target.empty()) continue;
    if (openingBalance && section == firstLink && r.category == firstCategory) continue;
    const QString name = FromView(target);
    m_targetLink[i] = LinkFor(name, QLatin1Char('[') + name + QLatin1Char(']'));
  }
}

void TQifImport::SetLink(int row, const QString& account) {
  if (m_running || row < 0 || row >= static_cast<int>(m_links.size())) return;
  m_links[static_cast<size_t>(row)].account = account;
}

bool TQifImport::AllLinked() const {
  for (const auto& l : m_links)
    if (l.account.isEmpty()) return false;
  return true;
}

QString TQifImport::FirstAccount() const {
  if (!m_file || m_file->records.empty()) return QString();
  const int link = m_sectionLink[static_cast<size_t>(m_file->records.front().section)];
  return link < 0 ? QString() : m_links[static_cast<size_t>(link)].account;
}

TQifDateOrder TQifImport::GuessedDateOrder() const {
  return m_file ? GuessDateOrder(*m_file) : TQifDateOrder::MonthFirst;
}

TQifImportResult TQifImport::Process(const TQifImportOptions& options,
                                     const TQifProgress& progress) {
  if (m_running)
    return Failure(QStringLiteral("An import is being processed: wait until it ends."));
  const tw::TFlagScope running(m_running);
  if (!m_file)
    return Failure(m_error.isEmpty() ? QStringLiteral("No file has been read.") : m_error,
                   m_errorLine);
  if (!AllLinked()) return Failure(kQifLinksMissing);
  const TQifFile& f = *m_file;

  // Everything that can refuse the file is checked before the first write.
  std::vector<TLinkedAccount> accounts(m_links.size());
  try {
    for (size_t i = 0; i < m_links.size(); ++i) {
      accounts[i].id = IdByName(QStringLiteral("tbAccount"), QStringLiteral("AccountId"),
                                QStringLiteral("AccountDescription"), m_links[i].account);
      if (accounts[i].id < 0)
        return Failure(QStringLiteral("The account %1 linked to %2 does not exist.")
                           .arg(m_links[i].account, m_links[i].fileAccount));
      accounts[i].currency = AccountCurrencyOf(accounts[i].id);
    }
  } catch (const std::exception& e) {
    return Failure(QString::fromUtf8(e.what()));
  }
  std::vector<qint64> days(f.records.size());
  for (size_t i = 0; i < f.records.size(); ++i) {
    const TQifRecord& r = f.records[i];
    const auto d = r.date.Resolve(options.dateOrder);
    if (!d)
      return Failure(QStringLiteral("Line %1: the date %2 cannot be read %3")
                         .arg(r.dateLine)
                         .arg(FromView(r.dateText), OrderWords(options.dateOrder)),
                     r.dateLine);
    days[i] = QDate(d->year, d->month, d->day).toJulianDay();
  }
  auto sectionAccount = [&](size_t i) -> const TLinkedAccount& {
    return accounts[static_cast<size_t>(m_sectionLink[static_cast<size_t>(f.records[i].section)])];
  };

  TQifImportResult result;
  result.skippedSections = f.skippedSections;
  result.skippedRecords = f.skippedRecords;
  result.recordsRead = static_cast<int>(f.records.size()) + f.skippedRecords;
  result.windows1252Lines = f.windows1252Lines;
  int recordLine = 0;  // of the record being written, for an error's message
  try {
    TStoreTransaction tx;

    // The account-days the file writes to, in the order of the book's index.
    std::vector<TAccountDay> wanted;
    if (options.skipDuplicates) {
      std::unordered_set<TAccountDay, TAccountDayHash> seen;
      for (size_t i = 0; i < f.records.size(); ++i)
        if (seen.insert({sectionAccount(i).id, days[i]}).second)
          wanted.push_back({sectionAccount(i).id, days[i]});
      std::sort(wanted.begin(), wanted.end(), [](const TAccountDay& a, const TAccountDay& b) {
        return a.account != b.account ? a.account < b.account : a.day < b.day;
      });
    }
    // One scale for the look-ups and the writes: the window stays alive and
    // Cancel works throughout.
    const int total = static_cast<int>(wanted.size() + f.records.size());
    int done = 0;
    const auto step = [&](int every) {
      ++done;
      if (progress && (done % every == 0 || done == total) && !progress(done, total))
        throw TCancelled();
    };
    if (progress && !progress(0, total)) throw TCancelled();

    // The rows the book held before this import, on the days and in the
    // accounts the file writes to: each may stand for one record of the file.
    // Ordinary rows are matched by amount, payee and note; transfers by the
    // other account and the amount, as each bank names the other side its own way.
    std::unordered_map<TRowKey, int, TRowKeyHash> held;
    std::unordered_set<TAccountDay, TAccountDayHash> heldDays;
    std::unordered_map<TAccountDay, std::vector<THeldTransfer>, TAccountDayHash> heldTransfers;
    if (!wanted.empty()) {
      TQuery q = DM().Query(
          "SELECT t.Amount, p.PayeeNameKey, t.strNote, t.InternalDescription, t.OtherAccountID "
          "FROM tbTransactions t LEFT JOIN tbPayee p ON p.PayeeId=t.PayeeId "
          "WHERE t.CompanyId=1 AND t.AccountId=:AccountId AND t.TransactionDate=:TransactionDate");
      for (const TAccountDay& k : wanted) {
        q->bind(":AccountId", k.account);
        q->bind(":TransactionDate",
                QDate::fromJulianDay(k.day).toString(Qt::ISODate).toStdString());
        while (q->executeStep()) {
          const std::int64_t ticks = ColumnMoney(q->getColumn(0)).Ticks();
          if (q->getColumn(3).getString() == "Transfer") {
            heldTransfers[k].push_back({q->getColumn(4).getInt(), ticks});
            continue;
          }
          heldDays.insert(k);
          const SQLite::Column payee = q->getColumn(1), note = q->getColumn(2);
          ++held[{k.account, k.day, ticks, payee.isNull() ? std::string() : payee.getString(),
                  note.isNull() ? std::string() : note.getString()}];
        }
        q->reset();
        step(16);
      }
    }
    auto takeHeld = [&](size_t i) {
      const TQifRecord& r = f.records[i];
      const TAccountDay ad{sectionAccount(i).id, days[i]};
      if (!heldDays.count(ad)) return false;
      const auto it = held.find({ad.account, ad.day, r.amount.Ticks(),
                                 NameKeyUtf8(ItemNameOf(r.payee)), std::string(r.memo)});
      if (it == held.end() || it->second == 0) return false;
      --it->second;  // one to one
      return true;
    };
    // A transfer whose half in the section's account the book holds already:
    // same day, the linked account, the same direction and the file's amount
    // (between currencies the nearest within 5 %, as banks convert at their
    // own rates).
    auto takeHeldTransfer = [&](size_t i, const TLinkedAccount& other) {
      const TQifRecord& r = f.records[i];
      const auto found = heldTransfers.find({sectionAccount(i).id, days[i]});
      if (found == heldTransfers.end()) return false;
      const std::int64_t want = r.amount.Ticks();
      const std::int64_t magnitude = want < 0 ? -want : want;
      const bool otherCurrency = sectionAccount(i).currency.id != other.currency.id;
      THeldTransfer* best = nullptr;
      std::int64_t bestGap = 0;
      for (THeldTransfer& h : found->second) {
        if (h.used || h.other != other.id || (h.ticks < 0) != (want < 0)) continue;
        const std::int64_t gap = h.ticks > want ? h.ticks - want : want - h.ticks;
        if (gap == 0) {
          best = &h;
          break;
        }
        if (otherCurrency && gap <= magnitude / 20 && (!best || gap < bestGap)) {
          best = &h;
          bestGap = gap;
        }
      }
      if (!best) return false;
      best->used = true;  // one to one
      return true;
    };

    std::unordered_map<TFlow, std::vector<TPendingTransfer>, TFlowHash> pending;
    TItemFinder payees(TItemKind::Payee);
    TItemFinder categories(TItemKind::Category);
    // The fields every stored row takes from its record, transfer or not.
    const auto rowOf = [&](size_t i, const TQifRecord& r) {
      TTransaction t;
      t.TransactionDate = QDate::fromJulianDay(days[i]);
      t.PayeeId = payees.Id(r.payee, r.amount.Ticks() < 0);
      t.CategoryId = categories.Id(r.category, r.amount.Ticks() < 0);
      t.strNote = FromView(r.memo);
      t.Status = r.cleared ? TransactionStatus::Cleared : TransactionStatus::Unset;
      return t;
    };

    // What each account's totals could reach: refused before it is stored.
    std::unordered_map<std::int32_t, unsigned __int128> movement;
    const auto room = [&](std::int32_t account, Money amount) {
      const auto [it, first] = movement.try_emplace(account, 0);
      if (first) it->second = AccountMovement(account);
      it->second += Magnitude(amount);
      if (it->second > static_cast<unsigned __int128>(INT64_MAX))
        throw EConvertError(BalanceOutOfRangeText(account).toStdString());
    };

    for (size_t i = 0; i < f.records.size(); ++i) {
      const TQifRecord& r = f.records[i];
      recordLine = r.line;
      const TLinkedAccount& own = sectionAccount(i);
      const int targetLink = m_targetLink[i];
      // A transfer whose target is linked to the section's own account is an
      // ordinary row with that bracketed category.
      const TLinkedAccount* other =
          targetLink >= 0 && accounts[static_cast<size_t>(targetLink)].id != own.id
              ? &accounts[static_cast<size_t>(targetLink)]
              : nullptr;
      const Money magnitude = r.amount.Abs();
      bool store = true;
      if (other) {
        // Negative: the money leaves the section's account.
        const bool leaves = r.amount.Ticks() < 0;
        const TFlow flow{days[i], leaves ? own.id : other->id, leaves ? other->id : own.id};
        auto found = pending.find(flow);
        if (found != pending.end()) {
          std::vector<TPendingTransfer>& waiting = found->second;
          size_t match = waiting.size();
          for (size_t k = 0; k < waiting.size(); ++k) {
            const TPendingTransfer& p = waiting[k];
            if (p.section == other->id &&
                (p.otherMagnitude == magnitude || p.sectionMagnitude == magnitude)) {
              match = k;
              break;
            }
          }
          if (match == waiting.size() && own.currency.id != other->currency.id) {
            // Each side in its own currency: the nearest amount.
            for (size_t k = 0; k < waiting.size(); ++k) {
              if (waiting[k].section != other->id) continue;
              if (match == waiting.size() || (waiting[k].otherMagnitude - magnitude).Abs() <
                                                 (waiting[match].otherMagnitude - magnitude).Abs())
                match = k;
            }
          }
          if (match < waiting.size()) {
            // One to one: a sight is used once.
            waiting[match] = waiting.back();
            waiting.pop_back();
            ++result.transfersSeenTwice;
            store = false;
          }
        }
        if (store) {
          const Money converted = magnitude.Converted(own.currency.rate, other->currency.rate);
          pending[flow].push_back({own.id, magnitude, converted});
          if (options.skipDuplicates && takeHeldTransfer(i, *other)) {
            ++result.skippedDuplicates;
            store = false;
          }
          if (store) {
            room(own.id, magnitude);
            room(other->id, converted);
            TTransaction t = rowOf(i, r);
            t.InternalDescription = kTransfer;
            // The section's side carries the file's amount; the other side
            // is converted at the two accounts' rates.
            if (leaves) {
              t.AccountId = own.id;
              t.OtherAccountID = other->id;
              t.Amount = magnitude;
              InsertResolvedTransaction(t, own.currency, other->currency, converted);
            } else {
              t.AccountId = other->id;
              t.OtherAccountID = own.id;
              t.Amount = converted;
              InsertResolvedTransaction(t, other->currency, own.currency, magnitude);
            }
            ++result.imported;
            if (r.split) ++result.splitRecords;
          }
        }
      } else {
        if (options.skipDuplicates && takeHeld(i)) {
          ++result.skippedDuplicates;
          store = false;
        }
        if (store) {
          room(own.id, r.amount);
          TTransaction t = rowOf(i, r);
          t.Amount = r.amount;
          t.AccountId = own.id;
          t.OtherAccountID = -1;
          InsertResolvedTransaction(t, own.currency, own.currency, Money());
          ++result.imported;
          if (r.split) ++result.splitRecords;
        }
      }
      step(128);
    }
    recordLine = 0;
    result.payeesCreated = payees.Created();
    result.categoriesCreated = categories.Created();
    result.namesCut = payees.Cut() + categories.Cut();
    tx.Commit();
  } catch (const TCancelled&) {
    TQifImportResult r;
    r.outcome = TQifImportResult::TOutcome::Cancelled;
    r.message = QStringLiteral("The import was cancelled: nothing was stored.");
    return r;
  } catch (const std::exception& e) {
    if (recordLine > 0)
      return Failure(QStringLiteral("Line %1: the record cannot be stored: %2")
                         .arg(recordLine)
                         .arg(QString::fromUtf8(e.what())),
                     recordLine);
    return Failure(QString::fromUtf8(e.what()));
  }
  result.outcome = TQifImportResult::TOutcome::Done;
  return result;
}

QString ImportResultText(const TQifImportResult& r) {
  QString text =
      QStringLiteral("Records read: %1. Imported: %2. Skipped as already in the book: %3.")
          .arg(r.recordsRead)
          .arg(r.imported)
          .arg(r.skippedDuplicates);
  if (r.transfersSeenTwice > 0)
    text += QStringLiteral(" Transfers found in both of their accounts, stored once: %1.")
                .arg(r.transfersSeenTwice);
  if (r.skippedSections > 0)
    text += QStringLiteral(" Sections of other kinds skipped: %1 (records in them: %2).")
                .arg(r.skippedSections)
                .arg(r.skippedRecords);
  if (r.splitRecords > 0)
    text +=
        QStringLiteral(" Records with splits, each stored as one amount in its first category: %1.")
            .arg(r.splitRecords);
  if (r.namesCut > 0)
    text += QStringLiteral(" Payee and category names cut to %1 characters: %2.")
                .arg(kItemNameLength)
                .arg(r.namesCut);
  if (r.windows1252Lines > 0)
    text += QStringLiteral(" Lines read as Windows-1252: %1.").arg(r.windows1252Lines);
  return text;
}

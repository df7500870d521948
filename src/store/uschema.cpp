/*
 * Keeps a case-folded key beside each name column and brings older data files to the current
 * schema. The table kNameColumns drives the key lookup, the repair and the temporary triggers, and
 * the last two need tw_namekey registered on the same connection first. An upgrade writes a zip
 * backup, then does all its work in one exclusive transaction: it rebuilds version 1's tables,
 * adds what is absent, repairs the keys and sets the version last. The wanted definitions come
 * from running the compiled-in script in a memory database.
 */
#include "store/uschema.h"

#include "store/ubackup.h"
#include "store/ufilelock.h"

#include "schema_embed.h"

#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>
#include <optional>
#include <set>
#include <vector>

namespace {

// One name column and the column holding its key. The strings are pasted into SQL unquoted, so
// they must be plain identifiers.
struct TNameColumn {
  const char* table;
  const char* name;
  const char* key;
};

// Every column that holds a name Tillwick compares without regard to case.
const TNameColumn kNameColumns[] = {
    {"tbCurrency", "CurrencySymbol", "CurrencySymbolKey"},
    {"tbCurrency", "InternationalCurrencySymbol", "InternationalCurrencySymbolKey"},
    {"tbAccount", "AccountDescription", "AccountDescriptionKey"},
    {"tbPayee", "PayeeName", "PayeeNameKey"},
    {"tbCategory", "CategoryDescription", "CategoryDescriptionKey"},
};

// The tables version 1 declared with the UNICASE collation.
const char* const kRebuiltTables[] = {"tbCurrency", "tbAccount", "tbPayee", "tbCategory"};

std::function<void(const char*, SQLite::Database*)> g_upgradeHook;

void Step(const char* step, SQLite::Database* db = nullptr) {
  if (g_upgradeHook) g_upgradeHook(step, db);
}

// The SQL side of NameKey. It must give the same key as NameKey for the same text, or
// RepairNameKeys would rewrite rows whose keys were made in C++. NULL stays NULL, so a row without
// a name has no key.
void NameKeyFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_value* v = argv[0];
  if (sqlite3_value_type(v) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
  // Asked for after sqlite3_value_text, so that it counts the bytes of the UTF-8 form.
  const int n = sqlite3_value_bytes(v);
  bool ascii = true;
  // In UTF-8 each byte of a non-ASCII character has its high bit set, so one such byte sends the
  // text down the slower path.
  for (int i = 0; i < n && ascii; ++i) ascii = (static_cast<unsigned char>(text[i]) & 0x80) == 0;
  if (ascii) {
    // Simple case folding of ASCII is the lower case.
    std::string out(text, static_cast<size_t>(n));
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    // SQLITE_TRANSIENT makes SQLite take its own copy, as the buffer dies on return.
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
    return;
  }
  const std::string key = NameKeyUtf8(QString::fromUtf8(text, n));
  sqlite3_result_text(ctx, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

std::string Unchanged(const QString& reason) {
  return ("File cannot be opened: it was made by an earlier version of Tillwick and could not be "
          "upgraded (" +
          reason + "). The file was left unchanged.")
      .toStdString();
}

std::vector<std::string> ColumnsOf(SQLite::Database& db, const std::string& table) {
  std::vector<std::string> cols;
  SQLite::Statement q(db, "SELECT name FROM pragma_table_info(?)");
  q.bind(1, table);
  while (q.executeStep()) cols.push_back(q.getColumn(0).getString());
  return cols;
}

struct TSchemaObject {
  std::string type, name, table, sql;
};

// The objects of the current schema, from the compiled-in script.
std::vector<TSchemaObject> CurrentSchemaObjects() {
  // Reading the definitions back from a scratch database gives them in the form SQLite stores,
  // which the prefix tests in RebuildTable and UpgradeDataFile rely on. Ordering by rowid keeps
  // creation order, so a table comes before its indexes and triggers.
  SQLite::Database mem(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  mem.exec(kSchemaSql);
  std::vector<TSchemaObject> out;
  SQLite::Statement q(mem,
                      "SELECT type, name, tbl_name, sql FROM sqlite_master "
                      "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
  while (q.executeStep())
    out.push_back({q.getColumn(0).getString(), q.getColumn(1).getString(),
                   q.getColumn(2).getString(), q.getColumn(3).getString()});
  return out;
}

// An identifier read from the file, quoted so it can only name a column.
std::string Quoted(const std::string& id) {
  // Inner quotes are doubled: a"b becomes "a""b".
  std::string q = "\"";
  for (char c : id) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
  return s;
}

// Rebuilds one table of version 1 at its current definition, keeping every
// row, id and the AUTOINCREMENT counter.
void RebuildTable(SQLite::Database& db, const TSchemaObject& table) {
  // The new table is filled under a working name and then takes the old one's place. Dropping the
  // old table also drops its indexes and triggers, which UpgradeDataFile creates again later. Must
  // run inside the caller's transaction, since a stop halfway would leave the table missing.
  const std::string& name = table.table;
  const std::string work = "tw_upgrade_" + name;
  // Read before the drop, because DROP TABLE also deletes the table's row in sqlite_sequence.
  std::optional<long long> seq;
  {
    SQLite::Statement q(db, "SELECT seq FROM sqlite_sequence WHERE name=?");
    q.bind(1, name);
    if (q.executeStep()) seq = q.getColumn(0).getInt64();
  }
  const std::string prefix = "CREATE TABLE " + name;
  // The working name is put in by cutting off this prefix, so "CREATE TABLE tbPayee(...)" becomes
  // "CREATE TABLE tw_upgrade_tbPayee(...)". A definition that starts differently cannot be cut
  // this way and stops the upgrade.
  if (table.sql.compare(0, prefix.size(), prefix) != 0)
    throw std::runtime_error("unexpected definition of " + name);
  db.exec("CREATE TABLE " + work + table.sql.substr(prefix.size()));
  const std::vector<std::string> oldCols = ColumnsOf(db, name);
  const std::vector<std::string> newCols = ColumnsOf(db, work);
  const std::set<std::string> had(oldCols.begin(), oldCols.end());
  const std::set<std::string> has(newCols.begin(), newCols.end());
  // Columns are matched by name, not by position. A column that is new in this version is left out
  // of the copy and takes its default; the name keys are filled by RepairNameKeys afterwards.
  std::vector<std::string> common;
  for (const std::string& c : newCols)
    if (had.count(c)) common.push_back(c);
  // A column some other program added is kept (as a plain column).
  for (const std::string& c : oldCols) {
    if (has.count(c)) continue;
    const std::string quoted = Quoted(c);
    // Added by name alone, so its values survive but its declared type, default and constraints do
    // not.
    db.exec("ALTER TABLE " + work + " ADD COLUMN " + quoted);
    common.push_back(quoted);
  }
  const std::string cols = Join(common);
  db.exec("INSERT INTO " + work + " (" + cols + ") SELECT " + cols + " FROM " + name +
          " ORDER BY rowid");
  db.exec("DROP TABLE " + name);
  db.exec("ALTER TABLE " + work + " RENAME TO " + name);
  // Copying the rows only raises the counter to the highest id still present. If the old counter
  // was 12 and the highest row is 9, max(9, 12) restores 12, so ids of deleted rows are not given
  // out again. When there is no counter row to update, one is inserted.
  if (seq) {
    SQLite::Statement up(db, "UPDATE sqlite_sequence SET seq=max(seq, ?) WHERE name=?");
    up.bind(1, static_cast<int64_t>(*seq));
    up.bind(2, name);
    if (up.exec() == 0) {
      SQLite::Statement ins(db, "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)");
      ins.bind(1, name);
      ins.bind(2, static_cast<int64_t>(*seq));
      ins.exec();
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- keys

QString NameKey(const QString& name) {
  if (name.isNull()) return QString();
  bool ascii = true;
  for (QChar c : name) ascii = ascii && c.unicode() < 0x80;
  if (ascii) {  // the common case, without the code point round trip
    QString out = name;
    for (QChar& c : out)
      if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return out;
  }
  // Whole code points are needed here: a letter beyond U+FFFF is two QChars, and neither half can
  // be folded alone.
  const QList<uint> ucs4 = name.toUcs4();
  std::vector<char32_t> folded;
  folded.reserve(static_cast<size_t>(ucs4.size()));
  // One code point gives one code point, so "ß" is not expanded and "Straße" and "STRASSE" keep
  // different keys.
  for (uint c : ucs4) folded.push_back(QChar::toCaseFolded(static_cast<char32_t>(c)));
  return QString::fromUcs4(folded.data(), static_cast<qsizetype>(folded.size()));
}

std::string NameKeyUtf8(const QString& name) { return NameKey(name).toStdString(); }

std::string NameKeyColumn(const QString& nameColumn) {
  for (const TNameColumn& c : kNameColumns)
    if (nameColumn.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return c.key;
  return {};
}

void RegisterNameKeyFunction(SQLite::Database& db) {
  // SQLITE_DETERMINISTIC promises the same result for the same text, so NameKeyFunction must not
  // come to depend on a locale or other outside state.
  const int rc = sqlite3_create_function_v2(db.getHandle(), "tw_namekey", 1,
                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                            &NameKeyFunction, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw SQLite::Exception(db.getHandle(), rc);
}

int RepairNameKeys(SQLite::Database& db) {
  // Counted first, so a file whose keys are right is only read.
  std::vector<const TNameColumn*> stale;
  for (const TNameColumn& c : kNameColumns) {
    // IS NOT treats NULL as a value, so a missing key beside a name counts as stale; with <> the
    // comparison would be NULL and the row would be passed over.
    const std::string where = std::string(" WHERE ") + c.key + " IS NOT tw_namekey(" + c.name + ")";
    if (db.execAndGet(std::string("SELECT EXISTS (SELECT 1 FROM ") + c.table + where + ")")
            .getInt())
      stale.push_back(&c);
  }
  if (stale.empty()) return 0;
  // Autocommit is off when the caller already has a transaction open, as UpgradeDataFile does.
  // Commit and rollback are then left to the caller.
  const bool own = sqlite3_get_autocommit(db.getHandle()) != 0;
  if (own) db.exec("BEGIN IMMEDIATE");
  // Counts keys, not rows: a currency with both of its keys wrong adds 2.
  int written = 0;
  try {
    for (const TNameColumn* c : stale)
      written += db.exec(std::string("UPDATE ") + c->table + " SET " + c->key + "=tw_namekey(" +
                         c->name + ") WHERE " + c->key + " IS NOT tw_namekey(" + c->name + ")");
    if (own) db.exec("COMMIT");
  } catch (...) {
    // SQLite ends the transaction itself after some errors, and a ROLLBACK would then fail. Such a
    // failure is swallowed so that the first error is the one rethrown.
    if (own && !sqlite3_get_autocommit(db.getHandle())) {
      try {
        db.exec("ROLLBACK");
      } catch (...) {
      }
    }
    throw;
  }
  return written;
}

void InstallNameKeyTriggers(SQLite::Database& db) {
  int n = 0;
  for (const TNameColumn& c : kNameColumns) {
    const std::string t = c.table, name = c.name, key = c.key;
    // This condition spares rows that are already right. It also ends any recursion, since the
    // trigger's own UPDATE leaves a matching key.
    const std::string wrong = "NEW." + key + " IS NOT tw_namekey(NEW." + name + ")";
    const std::string body = " BEGIN UPDATE " + t + " SET " + key + "=tw_namekey(NEW." + name +
                             ") WHERE rowid=NEW.rowid; END";
    // The number keeps the trigger names apart, as tbCurrency has two name columns.
    const std::string id = std::to_string(n++);
    db.exec("CREATE TEMP TRIGGER IF NOT EXISTS tw_namekey_insert_" + id + " AFTER INSERT ON main." +
            t + " WHEN " + wrong + body);
    // The key column is watched too, so a statement that writes a wrong key directly is corrected
    // as well.
    db.exec("CREATE TEMP TRIGGER IF NOT EXISTS tw_namekey_update_" + id + " AFTER UPDATE OF " +
            name + ", " + key + " ON main." + t + " WHEN " + wrong + body);
  }
}

void InstallMonthTotalGuard(SQLite::Database& db) {
  // An AFTER trigger sees the value as stored. 9223372036854775807 + 1 becomes a real number in
  // SQLite, so its type is no longer 'integer' and ABORT undoes the whole statement. A NULL total
  // is refused too. The message is placed between single quotes, so it must not contain an
  // apostrophe.
  for (const char* event : {"INSERT", "UPDATE OF Total"}) {
    const std::string name =
        std::string("tw_monthtotal_range_") + (event[0] == 'I' ? "insert" : "update");
    db.exec(
        "CREATE TEMP TRIGGER IF NOT EXISTS " + name + " AFTER " + event +
        " ON main.tbMonthTotals WHEN typeof(NEW.Total) <> 'integer' BEGIN SELECT RAISE(ABORT, '" +
        kMonthTotalRangeError + "'); END");
  }
}

// ---------------------------------------------------------------- upgrade

int SchemaVersionOf(SQLite::Database& db) { return db.execAndGet("PRAGMA user_version").getInt(); }

void SetUpgradeStepHook(std::function<void(const char* step, SQLite::Database* db)> hook) {
  g_upgradeHook = std::move(hook);
}

void UpgradeDataFile(const QString& path) {
  if (IsReadOnlyFile(path)) throw EUpgradeError(Unchanged(QStringLiteral("the file is read-only")));
  // The file exactly as it is, through the backup layer (no compaction first,
  // which would rewrite it).
  const QString archive = path + QStringLiteral(".before_upgrade.zip");
  try {
    ZipAddFile(archive, path);
  } catch (const std::exception& e) {
    throw EUpgradeError(Unchanged(QStringLiteral("the backup %1 could not be written: %2")
                                      .arg(archive, QString::fromUtf8(e.what()))));
  }
  Step("backup written");

  // Declared outside the try block so that the handler can still roll back on this connection.
  std::unique_ptr<SQLite::Database> db;
  try {
    db = OpenRawDatabase(path, true);
    // The connection is asked as well, because SQLite can end up with a read-only database even
    // when the earlier check on the file passed.
    if (sqlite3_db_readonly(db->getHandle(), "main") == 1)
      throw EUpgradeError(Unchanged(QStringLiteral("the file is read-only")));
    RegisterNameKeyFunction(*db);
    db->exec("PRAGMA locking_mode=EXCLUSIVE");
    db->exec("PRAGMA synchronous=FULL");
    // The lock is taken before the version is read, so no other program can change the file
    // between that check and the rebuild.
    db->exec("BEGIN EXCLUSIVE");
    Step("transaction begun", db.get());
    CheckSchema(*db);
    if (SchemaVersionOf(*db) >= kSchemaVersion) {  // upgraded meanwhile
      db->exec("COMMIT");
      return;
    }
    const int version = SchemaVersionOf(*db);
    const std::vector<TSchemaObject> objects = CurrentSchemaObjects();
    // Version 2 files skip the rebuild and only gain the objects they lack.
    if (version < 2) {
      for (const char* table : kRebuiltTables) {
        for (const TSchemaObject& o : objects)
          if (o.type == "table" && o.name == table) RebuildTable(*db, o);
        Step("table copied", db.get());
      }
    }
    // Tables later versions added (version 3: the statement import's), empty.
    {
      SQLite::Statement has(*db,
                            "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?");
      for (const TSchemaObject& o : objects) {
        if (o.type != "table") continue;
        has.bind(1, o.name);
        has.executeStep();
        const bool present = has.getColumn(0).getInt() > 0;
        // A statement must be reset before it can be bound again for the next table.
        has.reset();
        if (!present) db->exec(o.sql);
      }
    }
    // Indexes the file lacks (the name keys'); triggers exactly as now.
    for (const TSchemaObject& o : objects) {
      if (o.type == "index") {
        // An index that is already there is left alone; those lost with the rebuilt tables are
        // made again.
        const std::string head = "CREATE INDEX ";
        db->exec(o.sql.compare(0, head.size(), head) == 0
                     ? "CREATE INDEX IF NOT EXISTS " + o.sql.substr(head.size())
                     : o.sql);
      } else if (o.type == "trigger" || o.type == "view") {
        // Dropped first so that an older definition under the same name is replaced.
        db->exec("DROP " + std::string(o.type == "view" ? "VIEW" : "TRIGGER") + " IF EXISTS " +
                 o.name);
        db->exec(o.sql);
      }
    }
    // Comes after the rebuild, which leaves the new key columns unfilled, and joins the
    // transaction already open.
    RepairNameKeys(*db);
    db->exec("PRAGMA application_id=" + std::to_string(kApplicationId));
    // Both numbers live in the database header and are committed with the rest, so an interrupted
    // upgrade still shows the old version and is not taken for a finished one.
    db->exec("PRAGMA user_version=" + std::to_string(kSchemaVersion));
    Step("before commit", db.get());
    db->exec("COMMIT");
    Step("committed", db.get());
  } catch (const EUpgradeError&) {
    // Caught ahead of std::exception because its text is already complete; the handler below would
    // wrap it a second time.
    throw;
  } catch (const std::exception& e) {
    if (db && !sqlite3_get_autocommit(db->getHandle())) {
      try {
        db->exec("ROLLBACK");
      } catch (...) {
      }
    }
    throw EUpgradeError(Unchanged(QString::fromUtf8(e.what())));
  }
}

// The data file as other SQLite tools see it (Debian's sqlite3 shell, no
// extensions), the name keys, and the upgrade of version-1 files.
#include "common/bookfixture.h"
#include "engine/ulookups.h"
#include "engine/uregisterquery.h"
#include "engine/usetupstore.h"
#include "engine/utransaction.h"
#include "store/ubackup.h"
#include "store/udatamodule.h"
#include "store/uschema.h"
#include "store/ustore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The statement-import tables are left out, because files of versions 1 and 2 do not have them; so
// one comparison by Contents works before and after an upgrade.
constexpr const char* kAllTables[] = {"tbTransactions", "tbAccount",  "tbCurrency",   "tbPayee",
                                      "tbCategory",     "MySettings", "tbMonthTotals"};

// Debian's sqlite3 shell (package sqlite3, installed by scripts/install-deps.sh).
QString ShellPath() {
  const QString p = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (p.isEmpty())
    throw std::runtime_error(
        "The sqlite3 shell is missing: install the Debian package sqlite3 "
        "(scripts/install-deps.sh does).");
  return p;
}

// Runs the shell on `file` with `args`; fails the test on a non-zero exit.
QString Shell(const QString& file, const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  // -bail ends the shell at the first failed statement, so the exit code tells of it. With SQL in
  // args the shell runs that and ends; with none it reads its standard input, as the restore from
  // a dump needs.
  p.start(ShellPath(), QStringList{QStringLiteral("-batch"), QStringLiteral("-bail"), file} + args);
  if (!p.waitForStarted(10000)) throw std::runtime_error("the sqlite3 shell did not start");
  if (!input.isEmpty()) p.write(input);
  // Ends the shell's input. Without this a shell that reads from it would wait for more until the
  // 60 seconds are over.
  p.closeWriteChannel();
  p.waitForFinished(60000);
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_EQ(p.exitCode(), 0) << "sqlite3 " << args.join(' ').toStdString() << ": "
                             << err.toStdString();
  EXPECT_TRUE(err.isEmpty()) << err.toStdString();
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QByteArray Version1Schema() {
  QFile f(QStringLiteral(TW_SCHEMA_V1_PATH));
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read schema_v1.sql");
  return f.readAll();
}

// A version-1 data file as the released program made them (the template's
// rows), plus the rows of a lived-in book written with plain SQL.
void MakeVersion1File(const QString& path) {
  QFile::remove(path);
  SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  // The version-1 tables compare names by a collation of ours, which SQLite must know on this
  // connection. The two DELETE statements at the end rely on it: 'gone' removes 'Gone' and 'OLD'
  // removes 'Old'.
  RegisterCollations(db);
  db.exec("BEGIN");
  db.exec(Version1Schema().toStdString());
  db.exec("PRAGMA user_version=1");
  // Amounts are whole numbers of ten-thousandths: -125000 is -12.5. The template's rows take the
  // first ids, so Café Till becomes account 3, ΣΠΊΤΙ account 4 and МОСКВА payee 6. The last two
  // transactions are the halves of one transfer and name each other's id, 5 and 6. Payee 7 and
  // account 5 are deleted again, which leaves the id counters ahead of the rows.
  db.exec(R"SQL(
    INSERT INTO tbCurrency (CurrencySymbol, InternationalCurrencySymbol, CurrencyRate, IsBaseCurrency, LastUpdated)
    VALUES ('€', 'EUR', 0.9, 0, '2024-01-02'), ('руб', 'Rub', 90.5, 0, NULL);
    INSERT INTO tbAccount (AccountDescription, RecordDescription, CurrencyID, Type)
    VALUES ('Café Till', 'Cash', 2, NULL), ('ΣΠΊΤΙ', 'Bank', 3, NULL), ('Old', 'Bank', 1, NULL);
    INSERT INTO tbPayee (PayeeName, Type, Amt, Frequency)
    VALUES ('Shop', 'Expense', 0, ' '), ('O''Brien', 'Expense', 3650000000, 'Yearly'),
           ('; DROP TABLE tbPayee; --', 'Income', 0, ' '), ('%_', 'Expense', 0, ' '),
           ('МОСКВА', 'Expense', 0, ' '), ('Gone', 'Expense', 0, ' ');
    INSERT INTO tbCategory (CategoryDescription, Type, Amt, Frequency)
    VALUES ('Food', 'Expense', 3000000, 'Monthly'), ('Ωmega', 'Income', 0, ' ');
    INSERT INTO tbTransactions (TransactionDate, PayeeId, Amount, strNote, CategoryId, AccountId, CurrencyID, CurrencyRate, Status)
    VALUES ('2024-01-05', 2, -125000, 'bread', 2, 3, 2, 0.9, ' '),
           ('2024-02-05', 3, 2500000000, 'big', 1, 3, 2, 0.9, 'Cleared'),
           ('2023-12-31', 6, -5000, NULL, 3, 4, 3, 90.5, 'Void'),
           ('2024-03-01', 1, 7, '', 1, 1, 1, 1, ' ');
    INSERT INTO tbTransactions (TransactionDate, PayeeId, Amount, CategoryId, AccountId, LinkedTransactionID,
                                InternalDescription, OtherAccountID, CurrencyID, CurrencyRate)
    VALUES ('2024-02-10', 1, -1000000, 1, 3, 6, 'Transfer', 4, 2, 0.9),
           ('2024-02-10', 1, 9050000, 1, 4, 5, 'Transfer', 3, 3, 90.5);
    DELETE FROM tbPayee WHERE PayeeName = 'gone';
    DELETE FROM tbAccount WHERE AccountDescription = 'OLD';
  )SQL");
  db.exec("COMMIT");
}

// Every stored value of the tables users keep, keys aside, in one text.
QString Contents(SQLite::Database& db) {
  QString out;
  for (const char* table : kAllTables) {
    // Columns are read from the file and not from a fixed list, so a column added by another
    // program is compared too.
    std::vector<std::string> cols;
    {
      SQLite::Statement q(db, std::string("SELECT name FROM pragma_table_info('") + table + "')");
      while (q.executeStep()) {
        const std::string c = q.getColumn(0).getString();
        // Name keys are derived from the names and put right when a file is opened, so columns
        // ending in Key are left out. The size test comes first because size() - 3 would wrap
        // around for a shorter name.
        if (c.size() < 3 || c.compare(c.size() - 3, 3, "Key") != 0) cols.push_back(c);
      }
    }
    std::string sel;
    // quote() keeps apart what plain text would mix up: NULL gives NULL, while the text kept comes
    // out as 'kept' with its quotes.
    for (const auto& c : cols) sel += (sel.empty() ? "quote(" : ", quote(") + c + ")";
    SQLite::Statement q(db, "SELECT " + sel + " FROM " + table + " ORDER BY 1, 2, 3");
    out += QString::fromLatin1(table) + ":\n";
    while (q.executeStep()) {
      QStringList row;
      for (int i = 0; i < q.getColumnCount(); ++i)
        row << QString::fromUtf8(q.getColumn(i).getText());
      out += row.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
  }
  // The counters of AUTOINCREMENT tables: an upgrade that lost them could give the ids of deleted
  // rows out again.
  SQLite::Statement q(db, "SELECT name, seq FROM sqlite_sequence ORDER BY name");
  while (q.executeStep())
    out += QStringLiteral("seq %1=%2\n")
               .arg(QString::fromUtf8(q.getColumn(0).getText()))
               .arg(q.getColumn(1).getInt64());
  return out;
}

QString ContentsOf(const QString& path) {
  // Goes round the data module, because OpenDataFile would upgrade an old file before its contents
  // could be noted.
  auto db = OpenRawDatabase(path, false);
  return Contents(*db);
}

class Schema : public TBookTest {
 protected:
  void TearDown() override {
    // The hook outlives a test, so one left set would run in the upgrades of later tests.
    SetUpgradeStepHook({});
    TBookTest::TearDown();
  }
  // Balances of every account, as the engine reads them.
  QString Balances() {
    // The date lies between entries of the dump test: on 9 February 2024 the transfer of the 1st
    // counts and the entry of the 15th does not, so the two figures of Café Till differ.
    QString out;
    for (const auto& a : AccountList())
      out += QStringLiteral("%1=%2/%3;")
                 .arg(a.AccountDescription, CurrentBalance(a.AccountId).PlainText(),
                      PreviousBalance(a.AccountId, QDate(2024, 2, 9)).PlainText());
    return out;
  }
  QString ShownMessage() { return prompt->BarTexts(0).join(QLatin1Char('\n')); }
};

}  // namespace

// ---------------------------------------------------------------- name keys

// Keys treat names exactly as Tillwick's case-insensitive comparison does.
TEST(NameKeys, FoldAsTillwickComparesNames) {
  const QStringList names = {"Café",        "CAFÉ",
                             "café",        "Cafe",
                             "ΣΟΦΊΑ",       "σοφία",
                             "σοφίας",      "ΣΟΦΊΑΣ",
                             "МОСКВА",      "москва",
                             "Straße",      "STRASSE",
                             "ẞ",           "ß",
                             "İstanbul",    "istanbul",
                             "\u212A",      "k",
                             "K",           "O'Brien",
                             "o'brien",     "; DROP TABLE tbPayee; --",
                             "%_",          "",
                             "a",           "B",
                             "\U0001F600x", "\U0001F600X",
                             "\u01C4",      "\u01C5",
                             "\u01C6",      "Ωmega",
                             "\u2126mega",  "ǅem",
                             "z",           "Ä",
                             "ä",           "Æ",
                             "æ",           "Ø",
                             "\u00B5",      "\u039C",
                             "\u03BC",      "ﬁ",
                             "FI",          "Ⓐ",
                             "ⓐ",           "\U00010400",
                             "\U00010428",  "\uFF21"};
  for (const QString& a : names) {
    for (const QString& b : names) {
      // Equal names must give equal keys and different names different ones, for SQLite can then
      // find a name by plain byte comparison, without a function or collation of ours.
      const int want = a.compare(b, Qt::CaseInsensitive);
      const int got = NameKeyUtf8(a).compare(NameKeyUtf8(b));  // the bytes SQLite compares
      EXPECT_EQ(want == 0, got == 0) << a.toStdString() << " / " << b.toStdString();
      EXPECT_EQ(CompareNames(a, b), want < 0 ? -1 : (want > 0 ? 1 : 0));
      // Keys order by code point, names by UTF-16 unit: they differ only for
      // characters beyond U+FFFF, which the lists put right after the query.
      const auto wide = [](const QString& s) {
        // A surrogate is half of a character beyond U+FFFF. U+1F600 is stored as D83D DE00, so by
        // UTF-16 unit it comes before U+FF21, but by code point after it.
        for (QChar ch : s)
          if (ch.isSurrogate()) return true;
        return false;
      };
      if (!wide(a) && !wide(b)) {
        EXPECT_EQ(want < 0, got < 0) << a.toStdString() << " / " << b.toStdString();
      }
    }
  }
  EXPECT_EQ(NameKey("Café"), "café");
  EXPECT_TRUE(NameKey(QString()).isNull());
  EXPECT_EQ(NameKeyColumn("payeename"), "PayeeNameKey");
  EXPECT_EQ(NameKeyColumn("Type"), "");
}

// Names the shell writes (or renames) are found after the file is reopened.
TEST_F(Schema, RowsWrittenByOtherProgramsAreFoundAfterReopening) {
  ASSERT_TRUE(InsertItem("tbPayee", "PayeeName", "Shop", " ", Money(), true));
  ASSERT_TRUE(InsertItem("tbPayee", "PayeeName", "Zoo", " ", Money(), true));
  ASSERT_TRUE(InsertItem("tbPayee", "PayeeName", "\uFF21 Shop", " ", Money(), true));
  ASSERT_TRUE(InsertItem("tbPayee", "PayeeName", "\U0001F600 Club", " ", Money(), true));
  dm->CloseConnection();
  // The shell has none of our functions, so it leaves the keys wrong in three ways: the new payee
  // has none, MARKT keeps the key of Shop, and Zoo gets a false one. Opening the file has to put
  // them right before the searches below can work.
  Shell(bookPath,
        {"INSERT INTO tbPayee (PayeeName, Type) VALUES ('ÉCOLE', 'Expense');"
         "UPDATE tbPayee SET PayeeName='MARKT' WHERE PayeeName='Shop';"
         "UPDATE tbPayee SET PayeeNameKey='wrong' WHERE PayeeName='Zoo';"
         "INSERT INTO tbAccount (AccountDescription, RecordDescription, CurrencyID) "
         "VALUES ('ΣΠΊΤΙ', 'Bank', 1);"
         "INSERT INTO tbCurrency (CurrencySymbol, InternationalCurrencySymbol, CurrencyRate) "
         "VALUES ('Р', 'Руб', 2);"});
  ASSERT_TRUE(OpenDataFile(bookPath));
  EXPECT_GT(IdByName("tbPayee", "PayeeId", "PayeeName", "école"), 0);
  EXPECT_GT(IdByName("tbPayee", "PayeeId", "PayeeName", "markt"), 0);
  EXPECT_EQ(IdByName("tbPayee", "PayeeId", "PayeeName", "shop"), -1);
  EXPECT_GT(IdByName("tbPayee", "PayeeId", "PayeeName", "ZOO"), 0);
  EXPECT_TRUE(ItemExists("tbPayee", "PayeeName", "École"));
  EXPECT_FALSE(InsertItem("tbPayee", "PayeeName", "éCOLE", " ", Money(), true));
  // Ordered as before: "É" after "Z"; the emoji (a surrogate pair) before
  // the full-width letter, as Tillwick has always compared.
  const QStringList order = {"MARKT", "Zoo", "ÉCOLE", "\U0001F600 Club", "\uFF21 Shop"};
  EXPECT_EQ(ItemNames("tbPayee", "PayeeName"), order);
  QStringList rows;
  for (const auto& r : ItemRows("tbPayee", "PayeeName")) rows << r.name;
  EXPECT_EQ(rows, order);
  EXPECT_GT(IdByName("tbAccount", "AccountId", "AccountDescription", "σπίτι"), 0);
  const std::int32_t ruble = IdByName("tbCurrency", "CurrencyID", "CurrencySymbol", "р");
  EXPECT_GT(ruble, 1);
  // A currency edited by its international symbol in another case.
  ASSERT_TRUE(SaveCurrency(TDetailsMode::Edit, "3", "RUB", "Р", "руб"));
  EXPECT_EQ(CurrencyRateById(ruble), 3.0);
  // Renames through Tillwick rewrite the key at once.
  ASSERT_TRUE(UpdateItem("tbPayee", "PayeeName", "Ecole Two", " ", Money(), true, "ÉCOLE"));
  EXPECT_GT(IdByName("tbPayee", "PayeeId", "PayeeName", "ECOLE TWO"), 0);
  EXPECT_EQ(IdByName("tbPayee", "PayeeId", "PayeeName", "école"), -1);
  // IS NOT also compares NULL: the payee without a name has a NULL key and is not counted, while a
  // missing key of a named payee is. With <> both would drop out unnoticed.
  EXPECT_EQ(Count("tbPayee", "PayeeNameKey IS NOT tw_namekey(PayeeName)"), 0);
}

// ---------------------------------------------------------------- other tools

// A file made and filled by Tillwick, as the sqlite3 shell sees it.
TEST_F(Schema, TheShellReadsChecksSearchesAndDumpsTheFile) {
  const std::int32_t euro = AddCurrency("€", "EUR", 0.9);
  AddAccount("Café Till", euro);
  ASSERT_TRUE(InsertItem("tbPayee", "PayeeName", "Shop", "Monthly", Money::Parse("300000"), true));
  ASSERT_TRUE(InsertItem("tbPayee", "PayeeName", "МОСКВА", " ", Money(), true));
  ASSERT_TRUE(InsertItem("tbCategory", "CategoryDescription", "Ωmega", " ", Money(), false));
  InsertTransaction(Entry("Cash", QDate(2024, 1, 5), "-12.5", "Shop", "Food"));
  InsertTransaction(Entry("Café Till", QDate(2024, 2, 15), "250000", "МОСКВА", "Ωmega"));
  // A transfer is stored as two rows, which with the two entries makes the 4 transactions counted
  // below.
  InsertTransaction(Transfer("Cash", 2, QDate(2024, 2, 1), "100"));
  const QString before = Balances();
  const QString contents = Contents(DM().Db());
  dm->CloseConnection();

  EXPECT_EQ(Shell(bookPath, {"PRAGMA integrity_check"}), "ok");
  for (const char* table : kAllTables)
    EXPECT_FALSE(Shell(bookPath, {QStringLiteral("SELECT count(*) FROM %1").arg(table)}).isEmpty());
  EXPECT_EQ(Shell(bookPath, {"SELECT count(*) FROM tbTransactions"}), "4");
  EXPECT_EQ(Shell(bookPath, {"SELECT count(*) FROM tbPayee WHERE PayeeName = 'Shop'"}), "1");
  EXPECT_EQ(Shell(bookPath,
                  {"SELECT PayeeName FROM tbPayee WHERE PayeeName IS NOT NULL ORDER BY PayeeName"}),
            "Shop\nМОСКВА");
  EXPECT_EQ(Shell(bookPath, {"PRAGMA application_id"}), QString::number(kApplicationId));
  EXPECT_EQ(Shell(bookPath, {"PRAGMA user_version"}), QString::number(kSchemaVersion));
  // A collation or function named in the schema would have to be registered by each program that
  // opens the file, and the shell registers none of ours.
  const QString schema = Shell(bookPath, {".schema"});
  EXPECT_FALSE(schema.contains("UNICASE", Qt::CaseInsensitive));
  EXPECT_FALSE(schema.contains("tw_", Qt::CaseInsensitive));  // no function of ours

  // .dump into a fresh file: Tillwick opens it with the same rows and balances.
  const QString copy = folder.File("restored.tillwick");
  // The dump goes in through standard input, since args is empty. It carries tables and rows but
  // not application_id and user_version, so the new file has 0 in both; OpenDataFile must accept
  // it, and the last check finds the id set again.
  Shell(copy, {}, Shell(bookPath, {".dump"}).toUtf8());
  ASSERT_TRUE(OpenDataFile(copy)) << ShownMessage().toStdString();
  EXPECT_EQ(Contents(DM().Db()), contents);
  EXPECT_EQ(Balances(), before);
  EXPECT_GT(IdByName("tbPayee", "PayeeId", "PayeeName", "москва"), 0);
  EXPECT_EQ(DM().Db().execAndGet("PRAGMA application_id").getInt(), kApplicationId);
}

// A version-2 file (before the statement import's tables) gets them, empty,
// after its backup, keeping every row; the current version refuses nothing.
TEST_F(Schema, Version2FileIsUpgradedKeepingEveryRow) {
  const QString v2 = folder.File("two.tillwick");
  {
    ASSERT_TRUE(OpenDataFile(NewBookFile("two.tillwick")));
    InsertTransaction(Entry("Cash", QDate(2024, 1, 5), "-12.5", "Shop", "Food"));
    dm->CloseConnection();
    SQLite::Database db(v2.toStdString(), SQLite::OPEN_READWRITE);
    // Without the three tables and with the number 2, a new file looks as version 2 left it.
    db.exec(
        "DROP TABLE tbImportedRow; DROP TABLE tbStatementLink; DROP TABLE tbCsvMapping; PRAGMA "
        "user_version=2");
  }
  // Read after the block has closed the connection and before the open that upgrades, since the
  // backup is compared with these bytes.
  const QByteArray original = ReadAll(v2);
  const QString contents = ContentsOf(v2);
  ASSERT_TRUE(OpenDataFile(v2)) << ShownMessage().toStdString();
  EXPECT_EQ(DM().Db().execAndGet("PRAGMA user_version").getInt(), 3);
  EXPECT_EQ(Contents(DM().Db()), contents);
  EXPECT_EQ(DM().Db().execAndGet("SELECT count(*) FROM tbImportedRow").getInt(), 0);
  EXPECT_EQ(DM().Db().execAndGet("SELECT count(*) FROM tbStatementLink").getInt(), 0);
  EXPECT_EQ(DM().Db().execAndGet("SELECT count(*) FROM tbCsvMapping").getInt(), 0);
  EXPECT_EQ(CurrentBalance(1), Money::Parse("-12.5"));
  dm->CloseConnection();
  const QString out = folder.File("out2");
  QDir().mkpath(out);
  ZipExtractAll(v2 + ".before_upgrade.zip", out, [](const QString&) { return true; });
  EXPECT_EQ(ReadAll(out + "/two.tillwick"), original);
  // The schema the upgrade leaves is the one a new file gets.
  const QString fresh = NewBookFile("fresh.tillwick");
  // The list compares the definitions as text, so a table the upgrade creates must be worded just
  // as in a new file. Sorting keeps the order of creation out of the comparison.
  const QString query =
      "SELECT type || ' ' || name || ' ' || sql FROM sqlite_master ORDER BY type, name";
  EXPECT_EQ(Shell(v2, {query}), Shell(fresh, {query}));
}

// Another program's file is refused even when it has tables of our names.
TEST_F(Schema, AnotherApplicationsFileIsRefused) {
  const QString other = NewBookFile("other.tillwick");
  // The tables stay ours and the id alone changes, so the refusal must come from application_id.
  Shell(other, {"PRAGMA application_id=1234"});
  const QByteArray before = ReadAll(other);
  EXPECT_FALSE(OpenDataFile(other));
  EXPECT_EQ(ShownMessage(), "File cannot be opened. The file is not a Tillwick data file.");
  EXPECT_EQ(ReadAll(other), before);
}

// The template the build makes is a current-version file the shell can check.
TEST(TemplateFile, IsBuiltAtTheCurrentVersion) {
  const QString t = QStringLiteral(TW_BIN_DIR) + QStringLiteral("/tillbase.data");
  ASSERT_TRUE(QFile::exists(t));
  EXPECT_EQ(Shell(t, {"PRAGMA user_version"}), QString::number(kSchemaVersion));
  EXPECT_EQ(Shell(t, {"PRAGMA application_id"}), QString::number(kApplicationId));
  EXPECT_EQ(Shell(t, {"PRAGMA integrity_check"}), "ok");
  EXPECT_EQ(Shell(t, {"SELECT AccountDescriptionKey FROM tbAccount ORDER BY AccountId"}),
            "cash\nsavings");
}

// ---------------------------------------------------------------- upgrade

TEST_F(Schema, Version1FileIsUpgradedKeepingEveryRow) {
  const QString v1 = folder.File("old.tillwick");
  MakeVersion1File(v1);
  {
    // A column another program added stays, with its values.
    SQLite::Database db(v1.toStdString(), SQLite::OPEN_READWRITE);
    db.exec(
        "ALTER TABLE tbPayee ADD COLUMN Memo TEXT; UPDATE tbPayee SET Memo='kept' WHERE PayeeId=3");
  }
  const QByteArray original = ReadAll(v1);
  const QString contents = ContentsOf(v1);

  ASSERT_TRUE(OpenDataFile(v1)) << ShownMessage().toStdString();
  EXPECT_EQ(DM().Db().execAndGet("PRAGMA user_version").getInt(), kSchemaVersion);
  EXPECT_EQ(Contents(DM().Db()), contents);  // every row, id, amount and counter
  // Makes sure that the comparison above covered the added column; if Contents had missed it, both
  // texts would be equal without it.
  EXPECT_TRUE(contents.contains("'kept'"));
  // Balances and names as before, case-insensitively, non-ASCII included.
  const std::int32_t cafe = IdByName("tbAccount", "AccountId", "AccountDescription", "CAFÉ TILL");
  EXPECT_EQ(cafe, 3);
  // -12.5 + 250000 - 100 = 249887.5; the transfer's first half takes the 100 from this account.
  EXPECT_EQ(CurrentBalance(cafe), Money::Parse("249887.5"));
  EXPECT_EQ(PreviousBalance(cafe, QDate(2024, 1, 31)), Money::Parse("-12.5"));
  // 905 from the transfer less 0.5, so the row with status Void counts in the balance.
  EXPECT_EQ(CurrentBalance(4), Money::Parse("904.5"));
  EXPECT_EQ(IdByName("tbAccount", "AccountId", "AccountDescription", "σπίτι"), 4);
  EXPECT_EQ(IdByName("tbPayee", "PayeeId", "PayeeName", "москва"), 6);
  EXPECT_EQ(IdByName("tbPayee", "PayeeId", "PayeeName", "o'brien"), 3);
  EXPECT_EQ(IdByName("tbCategory", "CategoryId", "CategoryDescription", "ΩMEGA"), 3);
  EXPECT_EQ(AccountCurrencySymbol("café till"), "€");
  // The yearly amount 3650000000 is 365000, and 365000 / 365 days gives 1000 a day.
  EXPECT_EQ(DailyBudget(3, "P"), Money::Parse("1000"));
  TTransaction t;
  // Row 5 is the first half of the transfer: it must still point at row 6, and its payee, the row
  // without a name, reads as an empty text.
  ASSERT_TRUE(FetchTransaction(5, t));
  EXPECT_EQ(t.PayeeName, "");
  EXPECT_EQ(t.LinkedTransactionID, 6);
  // Ids go on after the highest ever given, deleted rows included.
  ASSERT_TRUE(InsertItem("tbPayee", "PayeeName", "New", " ", Money(), true));
  // The deleted 'Gone' had id 7. Counting on from the rows left would give 7 again; the kept
  // counter gives 8.
  EXPECT_EQ(IdByName("tbPayee", "PayeeId", "PayeeName", "new"), 8);
  dm->CloseConnection();

  // The backup holds the file exactly as it was.
  const QString archive = v1 + ".before_upgrade.zip";
  EXPECT_EQ(ZipEntryNames(archive), QStringList{"old.tillwick"});
  const QString out = folder.File("out");
  QDir().mkpath(out);
  ZipExtractAll(archive, out, [](const QString&) { return true; });
  EXPECT_EQ(ReadAll(out + "/old.tillwick"), original);

  // Nothing in the upgraded file needs Tillwick's connection.
  EXPECT_EQ(Shell(v1, {"PRAGMA integrity_check"}), "ok");
  EXPECT_EQ(Shell(v1, {"SELECT count(*) FROM tbPayee WHERE PayeeName = 'Shop'"}), "1");
  EXPECT_FALSE(Shell(v1, {".schema"}).contains("UNICASE"));
  EXPECT_EQ(Shell(v1, {"PRAGMA application_id"}), QString::number(kApplicationId));
  // Opening it again changes nothing.
  const QByteArray upgraded = ReadAll(v1);
  // The file is at the current version now, so this open must not write to it; a single changed
  // byte would show below.
  ASSERT_TRUE(OpenDataFile(v1));
  dm->CloseConnection();
  EXPECT_EQ(ReadAll(v1), upgraded);
}

// Whatever stops an upgrade, the file is left byte-identical and the user is told.
TEST_F(Schema, FailedUpgradesLeaveTheFileByteIdentical) {
  struct TCase {
    const char* what;
    std::function<void(const QString& path)> spoil;  // before the open
    std::function<void()> undo;                      // after it
    const char* reason;
  };
  rlimit oldLimit{};
  getrlimit(RLIMIT_FSIZE, &oldLimit);
  // Each case spoils one thing and names a phrase the message must contain. The zip case puts a
  // folder with something in it where the backup belongs: a file cannot replace it, so the upgrade
  // must stop before it changes the data.
  const std::vector<TCase> cases = {
      {"damaged table",
       [](const QString& p) {
         int page = 0, size = 0;
         {
           SQLite::Database db(p.toStdString());
           page = db.execAndGet("SELECT rootpage FROM sqlite_master WHERE name='tbPayee'").getInt();
           size = db.execAndGet("PRAGMA page_size").getInt();
         }
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         // Pages are numbered from 1: with 4096-byte pages, page 5 starts at 4 * 4096 = 16384. The
         // byte 0x5a is no valid type for a table page, so SQLite finds the damage when it reads
         // the page.
         f.seek(static_cast<qint64>(page - 1) * size);
         f.write(QByteArray(size, '\x5a'));
       },
       {},
       "malformed"},
      {"full disk (EFBIG stands in for ENOSPC)",
       [](const QString& p) {
         // Writes past the file's present size fail (EFBIG, as on a full disk).
         std::signal(SIGXFSZ, SIG_IGN);
         // The signal is ignored first, because going over the limit would otherwise end the
         // process instead of failing the write. Only the soft limit is lowered, for a process may
         // raise that again up to the hard one.
         rlimit l{static_cast<rlim_t>(QFileInfo(p).size()), RLIM_INFINITY};
         setrlimit(RLIMIT_FSIZE, &l);
       },
       [&] { setrlimit(RLIMIT_FSIZE, &oldLimit); }, "disk I/O error"},
      {"backup cannot be written",
       [](const QString& p) { QDir().mkpath(p + ".before_upgrade.zip/inside"); },
       {},
       "before_upgrade.zip could not be written"},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QString v1 = folder.File(QStringLiteral("case%1.tillwick").arg(n++));
    MakeVersion1File(v1);
    c.spoil(v1);
    const QByteArray before = ReadAll(v1);
    prompt->Clear();
    const bool opened = OpenDataFile(v1);
    // Undone before the first check, because output of the test itself would also be held to the
    // size limit when written to a file.
    if (c.undo) c.undo();
    EXPECT_FALSE(opened);
    EXPECT_EQ(ReadAll(v1), before);
    EXPECT_FALSE(QFile::exists(v1 + "-journal"));
    const QString shown = ShownMessage();
    EXPECT_TRUE(shown.contains(QLatin1String(c.reason), Qt::CaseInsensitive))
        << shown.toStdString();
    if (std::string(c.what) == "damaged table") {
      // The check at open finds it before the upgrade starts.
      EXPECT_TRUE(shown.startsWith("File cannot be opened. The data file is damaged: "))
          << shown.toStdString();
      continue;
    }
    EXPECT_TRUE(
        shown.startsWith("File cannot be opened: it was made by an earlier version of "
                         "Tillwick and could not be upgraded"))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("The file was left unchanged.")) << shown.toStdString();
    EXPECT_FALSE(DM().Connected());
  }

  // A read-only version-1 file is refused before anything is written.
  const QString readOnly = folder.File("readonly.tillwick");
  MakeVersion1File(readOnly);
  QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  const QByteArray before = ReadAll(readOnly);
  prompt->Clear();
  EXPECT_FALSE(OpenDataFile(readOnly));
  EXPECT_EQ(ShownMessage(),
            "File cannot be opened. Try closing it if it is open from another application.");
  // The module is asked directly here, without OpenDataFile, whose message does not give the
  // reason; the exception names it.
  dm->SetConnectionPath(readOnly);
  try {
    dm->OpenConnection();
    ADD_FAILURE() << "a read-only version-1 file was opened";
  } catch (const EDataFileError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("read-only")) << e.what();
  }
  EXPECT_EQ(ReadAll(readOnly), before);
  EXPECT_FALSE(QFile::exists(readOnly + ".before_upgrade.zip"));
}

// An upgrade killed at any point leaves a file that opens, old or new.
TEST_F(Schema, KilledUpgradeLeavesTheOldFileOrTheNewOne) {
  // An open SQLite connection must not be carried across fork(), so the book is closed first.
  dm->CloseConnection();
  struct TCase {
    const char* step;  // killed there
    bool spill;        // a tiny page cache: changed pages reach the file before the commit
  } cases[] = {{"backup written", false}, {"table copied", false}, {"table copied", true},
               {"before commit", false},  {"before commit", true}, {"committed", false}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(std::string(k.step) + (k.spill ? " (spilled)" : ""));
    const QString v1 = folder.File(QStringLiteral("killed.tillwick"));
    QFile::remove(v1 + ".before_upgrade.zip");
    MakeVersion1File(v1);
    const QByteArray original = ReadAll(v1);
    const QString contents = ContentsOf(v1);
    // The child writes one byte into the pipe when it has reached the step, and the parent waits
    // for it, so the kill comes at a known point and not after a guessed delay.
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipefd[0]);
      SetUpgradeStepHook([&](const char* at, SQLite::Database* db) {
        // cache_size belongs to a connection, so it must be set from the hook on the one that
        // upgrades. With room for one page SQLite has to write changed pages into the file before
        // the commit.
        if (k.spill && std::string(at) == "transaction begun") db->exec("PRAGMA cache_size=1");
        if (std::string(at) != k.step) return;
        const char c = 'x';
        if (write(pipefd[1], &c, 1) != 1) _exit(3);
        for (;;) pause();  // killed here
      });
      try {
        TMyDataModule childDm;
        childDm.SetConnectionPath(v1);
        childDm.OpenConnection();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "child: %s\n", e.what());
      }
      // Reached when the step was not. _exit leaves without running the destructors and test
      // clean-up copied from the parent, which could remove the temporary folder still in use.
      _exit(2);
    }
    // The parent gives up its copy of the write end. Otherwise read() would wait for ever if the
    // child ended early; now it returns 0 and reached is false.
    close(pipefd[1]);
    char c = 0;
    const bool reached = read(pipefd[0], &c, 1) == 1;
    // SIGKILL cannot be caught, so the child has no chance to roll back or close its connection.
    if (reached) kill(child, SIGKILL);
    int status = 0;
    // Waiting makes sure the child is gone, and its locks with it, before the file is looked at.
    waitpid(child, &status, 0);
    close(pipefd[0]);
    ASSERT_TRUE(reached) << "the child ended before the step, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status));

    const bool committed = std::string(k.step) == "committed";
    if (k.spill) {
      EXPECT_NE(ReadAll(v1), original);  // half written: only the journal can mend it
    }
    // Any SQLite reader first puts a half-done transaction back from its journal.
    int version = 0;
    {
      // Opened for writing because the roll-back changes the file; the query for the version makes
      // SQLite read it and so starts the repair.
      SQLite::Database db(v1.toStdString(), SQLite::OPEN_READWRITE);
      version = db.execAndGet("PRAGMA user_version").getInt();
    }
    if (committed) {
      EXPECT_EQ(version, kSchemaVersion);
      EXPECT_EQ(Shell(v1, {"PRAGMA integrity_check"}), "ok");
    } else {
      EXPECT_EQ(version, 1);
      // The journal holds the old pages and the old size, so after the roll-back the file equals
      // the old one to the byte.
      EXPECT_EQ(ReadAll(v1), original);
    }
    // An unfinished upgrade now runs again from the start, with the backup archive of the killed
    // attempt already in place.
    ASSERT_TRUE(OpenDataFile(v1)) << ShownMessage().toStdString();
    EXPECT_EQ(Contents(DM().Db()), contents);
    EXPECT_EQ(DM().Db().execAndGet("PRAGMA user_version").getInt(), kSchemaVersion);
    EXPECT_EQ(DM().Db().execAndGet("PRAGMA integrity_check").getString(), "ok");
    EXPECT_EQ(IdByName("tbPayee", "PayeeId", "PayeeName", "МОСКВА"), 6);
    dm->CloseConnection();
    // A kill after the commit may leave the emptied journal of an exclusive
    // connection; SQLite ignores it (no valid header) and reuses it later.
    if (!committed) {
      EXPECT_FALSE(QFile::exists(v1 + "-journal"));
    }
  }
}

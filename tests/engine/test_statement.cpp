// Bank statements: OFX/QFX and CSV files read into exact rows, and imported
// into real data files, checked by what the file holds afterwards. Every
// file the tests read is also written to the statement fuzz target's seeds.
#include "common/bookfixture.h"
#include "common/tempfolder.h"
#include "engine/uaccountstore.h"
#include "engine/ucsvreader.h"
#include "engine/uitemstore.h"
#include "engine/uofxhelper.h"
#include "engine/ulookups.h"
#include "engine/uofxreader.h"
#include "engine/ustatementimport.h"
#include "engine/utransaction.h"
#include "store/udatamodule.h"

#include <QDir>
#include <QFile>
#include <SQLiteCpp/Database.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <deque>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

std::deque<std::pair<std::string, QByteArray>>& Seeds() {
  static std::deque<std::pair<std::string, QByteArray>> seeds;
  return seeds;
}
const QByteArray& Seed(const std::string& name, const QByteArray& bytes) {
  for (auto& s : Seeds())
    if (s.first == name) return s.second;
  Seeds().emplace_back(name, bytes);
  return Seeds().back().second;
}
class TSeedWriter : public ::testing::Environment {
 public:
  void TearDown() override {
    const QString dir = QStringLiteral(TW_STATEMENT_SEED_DIR);
    if (!QDir().mkpath(dir)) return;
    for (const auto& [name, bytes] : Seeds()) {
      QFile f(dir + QLatin1Char('/') + QString::fromStdString(name));
      if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    }
  }
};
[[maybe_unused]] ::testing::Environment* const g_seedWriter =
    ::testing::AddGlobalTestEnvironment(new TSeedWriter);

std::string U8(const char* s) { return s; }

// An OFX 1.x SGML file: header lines, CR LF, leaf elements left open.
QByteArray Sgml(const QByteArray& body, const char* charset = "1252") {
  return QByteArray(
             "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:"
             "USASCII\r\nCHARSET:") +
         charset +
         "\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n<"
         "SIGNONMSGSRSV1><SONRS>"
         "<STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240131120000[-5:EST]<LANGUAGE>ENG</"
         "SONRS>"
         "</SIGNONMSGSRSV1>\r\n<BANKMSGSRSV1>\r\n" +
         body + "</BANKMSGSRSV1>\r\n</OFX>\r\n";
}

// One bank statement; `rows` are <STMTTRN> elements.
QByteArray Stmt(const char* account, const QByteArray& rows, const char* balance = "100.00",
                const char* bank = "123456789") {
  return QByteArray(
             "<STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</"
             "STATUS><STMTRS><CURDEF>USD<BANKACCTFROM>"
             "<BANKID>") +
         bank + "<ACCTID>" + account +
         "<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n<BANKTRANLIST>"
         "<DTSTART>20240101<DTEND>20240131\r\n" +
         rows + "</BANKTRANLIST><LEDGERBAL><BALAMT>" + balance +
         "<DTASOF>20240131120000[-5:EST]</LEDGERBAL></STMTRS></STMTTRNRS>\r\n";
}

QByteArray Trn(const char* fitId, const char* date, const char* amount, const char* name,
               const char* memo = nullptr) {
  QByteArray t = QByteArray("<STMTTRN><TRNTYPE>OTHER<DTPOSTED>") + date + "<TRNAMT>" + amount +
                 "<FITID>" + fitId + "<NAME>" + name;
  if (memo) t += QByteArray("<MEMO>") + memo;
  return t + "</STMTTRN>\r\n";
}

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

struct TStoredRow {
  QString date, account, payee, note;
  long long amount;
  bool operator==(const TStoredRow&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TStoredRow& r) {
  return os << r.date.toStdString() << " " << r.account.toStdString() << " ["
            << r.payee.toStdString() << "] [" << r.note.toStdString() << "] " << r.amount;
}

class StatementImport : public TBookTest {
 protected:
  void SetUp() override {
    TBookTest::SetUp();
    checking = AddAccount("Checking", 1);
    visa = AddAccount("Visa", 1);
  }

  bool Load(const std::string& name, const QByteArray& bytes) {
    return imp.LoadBytes(Seed(name, bytes), QString::fromStdString(name), 2026);
  }

  std::vector<TStoredRow> Rows() {
    TQuery q = DM().Query(
        "SELECT t.TransactionDate, a.AccountDescription, p.PayeeName, t.strNote, t.Amount FROM "
        "tbTransactions t "
        "LEFT JOIN tbAccount a ON a.AccountId=t.AccountId LEFT JOIN tbPayee p ON "
        "p.PayeeId=t.PayeeId "
        "ORDER BY t.TransactionId");
    std::vector<TStoredRow> rows;
    while (q->executeStep())
      rows.push_back({QString::fromUtf8(q->getColumn(0).getText()),
                      QString::fromUtf8(q->getColumn(1).getText()),
                      QString::fromUtf8(q->getColumn(2).getText()),
                      QString::fromUtf8(q->getColumn(3).getText()), q->getColumn(4).getInt64()});
    return rows;
  }

  std::vector<TStatementRowState> States(int statement = 0) {
    std::vector<TStatementRowState> out;
    for (const auto& r : imp.Rows(statement)) out.push_back(r.state);
    return out;
  }

  std::int32_t checking = -1, visa = -1;
  TStatementImport imp;
};

using S = TStatementRowState;

}  // namespace

// The three kinds of file a bank gives, read exactly.
TEST(StatementReading, OfxSgmlXmlAndCsvReadExactly) {
  // SGML, Windows-1252, times in another zone, an entity, a cheque number,
  // amounts a double cannot hold.
  const QByteArray sgml =
      Sgml(Stmt("000123456789",
                Trn("A1", "20240105230000[-5:EST]", "-19.95", "Caf\xE9 &amp; Bar", "lunch") +
                    "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20240110<TRNAMT>1,234,567.89<FITID>A2"
                    "<CHECKNUM>1001<NAME>Salary</STMTTRN>\r\n" +
                    Trn("A3", "20240111000000.000[+13:NZDT]", "0.1", "Pay"),
                "1234.56"));
  auto r = ReadOfx(Seed("sgml-1252.ofx", sgml).toStdString());
  ASSERT_TRUE(r.file) << r.error;
  ASSERT_EQ(r.file->statements.size(), 1u);
  const TStatement& s = r.file->statements[0];
  EXPECT_EQ(s.bankId, "123456789");
  EXPECT_EQ(s.MaskedAccountId(), U8("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u20226789"));
  EXPECT_EQ(s.accountType, "Checking");
  EXPECT_EQ(s.currency, "USD");
  EXPECT_EQ(s.ledgerBalance, Money::FromTicks(12345600));
  EXPECT_EQ(*s.ledgerDate, (TQifDate{2024, 1, 31}));
  EXPECT_EQ(*s.start, (TQifDate{2024, 1, 1}));
  ASSERT_EQ(s.rows.size(), 3u);
  const struct {
    TQifDate date;
    std::int64_t ticks;
    std::string payee, note, fitId;
  } want[] = {{{2024, 1, 5}, -199500, U8("Caf\u00e9 & Bar"), "lunch", "A1"},
              {{2024, 1, 10}, 12345678900, "Salary", "Cheque 1001", "A2"},
              {{2024, 1, 11}, 1000, "Pay", "", "A3"}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.rows[i].date, want[i].date);
    EXPECT_EQ(s.rows[i].amount.Ticks(), want[i].ticks);
    EXPECT_EQ(s.rows[i].payee, want[i].payee);
    EXPECT_EQ(s.rows[i].note, want[i].note);
    EXPECT_EQ(s.rows[i].fitId, want[i].fitId);
  }

  // XML, UTF-8, a credit card statement with "€", an investment statement skipped.
  const QByteArray xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<?OFX OFXHEADER=\"200\" "
      "VERSION=\"211\" "
      "SECURITY=\"NONE\" OLDFILEUID=\"NONE\" "
      "NEWFILEUID=\"NONE\"?>\n<OFX>\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE>"
      "<SEVERITY>INFO</SEVERITY></STATUS><DTSERVER>20240131</DTSERVER><LANGUAGE>ENG</LANGUAGE></"
      "SONRS></SIGNONMSGSRSV1>\n"
      "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</"
      "SEVERITY></STATUS>\n"
      "<CCSTMTRS><CURDEF>EUR</CURDEF><CCACCTFROM><ACCTID>4111111111111111</ACCTID></"
      "CCACCTFROM>\n<BANKTRANLIST>"
      "<DTSTART>20240101</DTSTART><DTEND>20240131</DTEND>\n<STMTTRN><TRNTYPE>DEBIT</"
      "TRNTYPE><DTPOSTED>20240103</DTPOSTED>"
      "<TRNAMT>-12.50</TRNAMT><FITID>C1</FITID><NAME>Caf\xC3\xA9 \xE2\x82\xAC Shop &amp; "
      "Co</NAME><MEMO>2 \xE2\x82\xAC "
      "tip</MEMO></STMTTRN>\n</BANKTRANLIST><LEDGERBAL><BALAMT>-12.50</BALAMT><DTASOF>20240131</"
      "DTASOF></LEDGERBAL>"
      "</CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1>\n</OFX>\n";
  r = ReadOfx(Seed("xml-card.qfx", xml).toStdString());
  ASSERT_TRUE(r.file) << r.error;
  ASSERT_EQ(r.file->statements.size(), 1u);
  const TStatement& c = r.file->statements[0];
  EXPECT_EQ(c.accountType, "Credit Card");
  EXPECT_EQ(c.currency, "EUR");
  EXPECT_EQ(c.ledgerBalance, Money::FromTicks(-125000));
  ASSERT_EQ(c.rows.size(), 1u);
  EXPECT_EQ(c.rows[0].date, (TQifDate{2024, 1, 3}));
  EXPECT_EQ(c.rows[0].amount, Money::FromTicks(-125000));
  EXPECT_EQ(c.rows[0].payee, U8("Caf\u00e9 \u20ac Shop & Co"));
  EXPECT_EQ(c.rows[0].note, U8("2 \u20ac tip"));

  // CSV: ";", a decimal comma, a quoted ";", a doubled quote, a line break
  // inside a field, Windows-1252, a line before the header.
  const QByteArray csv =
      "Konto 123;;;\r\nDatum;Empf\xE4nger;Verwendungszweck;Betrag\r\n"
      "05.01.2024;\"Caf\xE9; Bar\";\"the \"\"best\"\" coffee\";-3,50\r\n"
      "06.01.2024;Rent;\"January\r\nand February\";-1.234,00\r\n"
      "07.01.2024;Salary;;2.500,75\r\n";
  const std::string csvBytes = Seed("semicolon-1252.csv", csv).toStdString();
  const TCsvMapping m = GuessCsvMapping(csvBytes);
  EXPECT_EQ(m.delimiter, ';');
  EXPECT_EQ(m.encoding, TCsvEncoding::Windows1252);
  EXPECT_EQ(m.skipLines, 1);
  EXPECT_TRUE(m.header);
  EXPECT_EQ(m.dateColumn, 0);
  EXPECT_EQ(m.payeeColumn, 1);
  EXPECT_EQ(m.noteColumn, 2);
  EXPECT_EQ(m.amountColumn, 3);
  EXPECT_EQ(m.decimal, ',');
  EXPECT_EQ(m.thousands, '.');
  EXPECT_EQ(m.dateFormat, "dd.mm.yyyy");
  EXPECT_EQ(TCsvMapping::FromText(m.Text()), m);
  r = ReadCsv(csvBytes, m, 2026);
  ASSERT_TRUE(r.file) << r.error;
  const auto& rows = r.file->statements[0].rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].payee, U8("Caf\u00e9; Bar"));
  EXPECT_EQ(rows[0].note, "the \"best\" coffee");
  EXPECT_EQ(rows[0].amount, Money::FromTicks(-35000));
  EXPECT_EQ(rows[0].line, 3);
  EXPECT_EQ(rows[1].note, "January and February");
  EXPECT_EQ(rows[1].amount, Money::FromTicks(-12340000));
  EXPECT_EQ(rows[2].date, (TQifDate{2024, 1, 7}));
  EXPECT_EQ(rows[2].amount, Money::FromTicks(25007500));
  EXPECT_EQ(rows[2].line, 6);  // after the field that spans two lines
}

TEST(StatementReading, AmountsDatesAndGuesses) {
  const struct {
    const char* text;
    char decimal, thousands;
    std::optional<std::int64_t> ticks;
  } amounts[] = {{"0.1", '.', 0, 1000},
                 {"-19.95", '.', 0, -199500},
                 {"1,234,567.89", '.', ',', 12345678900},
                 {"(12.50)", '.', 0, -125000},
                 {"12,50-", ',', 0, -125000},
                 {"1 234,5", ',', ' ', 12345000},
                 {"\xE2\x82\xAC 3,00", ',', '.', 30000},
                 {"1,23,4", '.', ',', std::nullopt},
                 {"12a", '.', 0, std::nullopt},
                 {"", '.', 0, std::nullopt},
                 {"0.00005", '.', 0, 0},
                 {"0.00015", '.', 0, 2},
                 {"123456789012345", '.', 0, std::nullopt}};
  for (const auto& a : amounts) {
    SCOPED_TRACE(a.text);
    const auto m = ParseStatementAmount(a.text, a.decimal, a.thousands);
    ASSERT_EQ(m.has_value(), a.ticks.has_value());
    if (m) {
      EXPECT_EQ(m->Ticks(), *a.ticks);
    }
  }
  EXPECT_EQ(ParseOfxAmount("1.234,56")->Ticks(), 12345600);
  EXPECT_EQ(ParseOfxAmount("-7,5")->Ticks(), -75000);

  EXPECT_EQ(ParseCsvDate("31/12/99", "dd/mm/yyyy", 2026), (TQifDate{1999, 12, 31}));
  EXPECT_EQ(ParseCsvDate("1/2/2024", "mm/dd/yyyy", 2026), (TQifDate{2024, 1, 2}));
  EXPECT_EQ(ParseCsvDate("2024-02-29 10:00", "yyyy-mm-dd", 2026), (TQifDate{2024, 2, 29}));
  EXPECT_EQ(ParseCsvDate("20240105", "yyyymmdd", 2026), (TQifDate{2024, 1, 5}));
  EXPECT_FALSE(ParseCsvDate("2023-02-29", "yyyy-mm-dd", 2026));
  EXPECT_FALSE(ParseCsvDate("13/13/2024", "dd/mm/yyyy", 2026));

  // A comma file with a month-first date, debit and credit columns, no header.
  const std::string plain = "01/15/2024,Shop,12.00,\n01/16/2024,Employer,,1200.00\n";
  TCsvMapping m = GuessCsvMapping(plain);
  EXPECT_EQ(m.delimiter, ',');
  EXPECT_FALSE(m.header);
  EXPECT_EQ(m.dateFormat, "mm/dd/yyyy");
  m.amountColumn = -1;
  m.debitColumn = 2;
  m.creditColumn = 3;
  const auto r = ReadCsv(plain, m, 2026);
  ASSERT_TRUE(r.file) << r.error;
  EXPECT_EQ(r.file->statements[0].rows[0].amount, Money::FromUnits(-12));
  EXPECT_EQ(r.file->statements[0].rows[1].amount, Money::FromUnits(1200));
}

// A file libofx would read in part is refused, naming what is wrong.
TEST(StatementReading, DamagedOfxIsRefused) {
  const QByteArray whole = Sgml(
      Stmt("111", Trn("A1", "20240105", "-1.00", "Shop") + Trn("A2", "20240106", "-2.00", "Shop")));
  ASSERT_TRUE(ReadOfx(whole.toStdString()).file);
  const struct {
    const char* name;
    QByteArray bytes;
    const char* says;
  } cases[] = {
      {"cut.ofx", whole.left(whole.indexOf("<FITID>A2") + 5), "it ends inside"},
      {"no-end.ofx", whole.left(whole.lastIndexOf("</OFX>")),
       "<OFX> opened on line 11 is never closed"},
      {"no-list-end.ofx", QByteArray(whole).replace("</BANKTRANLIST>", ""),
       "</STMTRS> closes <BANKTRANLIST>"},
      {"bad-amount.ofx", QByteArray(whole).replace("-2.00", "-2.0x0"),
       "the amount -2.0x0 cannot be read"},
      {"bad-date.ofx", QByteArray(whole).replace("20240106", "20240231"),
       "the date 20240231 cannot be read"},
      {"after-end.ofx", whole + "<OFX>", "an element follows the end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = ReadOfx(Seed(c.name, c.bytes).toStdString());
    EXPECT_FALSE(r.file);
    EXPECT_EQ(r.error.rfind("The file is damaged: ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  }
}

TEST_F(StatementImport, OverlapSameFileAndRepeatedIdsStoreOnlyNewRows) {
  ASSERT_TRUE(Load("first.ofx", Sgml(Stmt("111", Trn("A1", "20240105", "-1.00", "Shop") +
                                                     Trn("A2", "20240106", "-2.00", "Shop")))))
      << imp.Error().toStdString();
  imp.SetAccount(0, checking);
  auto r = imp.Process();
  ASSERT_TRUE(r.Ok()) << r.message.toStdString();
  EXPECT_EQ(r.imported, 2);
  EXPECT_EQ(r.latestAccount, checking);
  EXPECT_EQ(r.latestDate, QDate(2024, 1, 6));

  // Overlapping: A2 again, A3 new, and A1 repeated by the bank for another amount.
  ASSERT_TRUE(Load("second.ofx", Sgml(Stmt("111", Trn("A2", "20240106", "-2.00", "Shop") +
                                                      Trn("A3", "20240107", "-3.00", "Shop") +
                                                      Trn("A1", "20240105", "-9.00", "Shop")))));
  EXPECT_EQ(imp.Account(0), checking);  // remembered by bank and account id
  EXPECT_EQ(States(), (std::vector<S>{S::AlreadyImported, S::New, S::New}));
  r = imp.Process();
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.imported, 2);
  EXPECT_EQ(r.skippedAlreadyImported, 1);
  EXPECT_EQ(StatementResultText(r),
            "Stored: 2. Skipped as already imported: 1. Skipped by you: 0.");

  // The same file again stores nothing, even after its rows were deleted.
  DM().Exec("DELETE FROM tbTransactions WHERE Amount=-30000");
  ASSERT_TRUE(Load("second.ofx", Sgml(Stmt("111", Trn("A2", "20240106", "-2.00", "Shop") +
                                                      Trn("A3", "20240107", "-3.00", "Shop") +
                                                      Trn("A1", "20240105", "-9.00", "Shop")))));
  EXPECT_EQ(States(), (std::vector<S>(3, S::AlreadyImported)));
  r = imp.Process();
  EXPECT_EQ(r.imported, 0);
  EXPECT_EQ(r.skippedAlreadyImported, 3);
  EXPECT_EQ(Rows(), (std::vector<TStoredRow>{{"2024-01-05", "Checking", "Shop", "", -10000},
                                             {"2024-01-06", "Checking", "Shop", "", -20000},
                                             {"2024-01-05", "Checking", "Shop", "", -90000}}));
  EXPECT_EQ(Count("tbPayee", "PayeeName='Shop' AND Type='Expense'"), 1);
}

TEST_F(StatementImport, TwoStatementsGoToTheirAccountsAndPayeesAreReusedOrMade) {
  DM().Exec(
      "INSERT INTO tbPayee (PayeeName, Type, Amt, Frequency) VALUES ('CAF\u00c9', 'Expense', 0, ' "
      "')");
  const std::string longName(80, 'x');
  const QByteArray file =
      Sgml(Stmt("111", Trn("A1", "20240105", "-1.00", "caf\xE9") +
                           Trn("A2", "20240106", "5.00", longName.c_str())) +
           Stmt("4111222233334444", Trn("C1", "20240107", "-7.00", "Refund"), "-7.00", "999"));
  ASSERT_TRUE(Load("two.ofx", file)) << imp.Error().toStdString();
  ASSERT_EQ(imp.StatementCount(), 2);
  imp.SetAccount(0, checking);
  imp.SetAccount(1, visa);
  const auto r = imp.Process();
  ASSERT_TRUE(r.Ok()) << r.message.toStdString();
  EXPECT_EQ(r.payeesCreated, 2);
  const QString cut = QString(75, QLatin1Char('x'));
  EXPECT_EQ(Rows(), (std::vector<TStoredRow>{{"2024-01-05", "Checking", Q("CAF\u00c9"), "", -10000},
                                             {"2024-01-06", "Checking", cut, "", 50000},
                                             {"2024-01-07", "Visa", "Refund", "", -70000}}));
  EXPECT_EQ(Count("tbPayee", "PayeeName='Refund' AND Type='Expense'"), 1);
  EXPECT_EQ(Count("tbPayee", ("PayeeName='" + cut.toStdString() + "' AND Type='Income'").c_str()),
            1);
  EXPECT_EQ(Count("tbCategory"), 1);  // no category invented

  // The balance check: the bank's ledger beside the book on its date.
  TStatementBalance b = imp.Balance(1);
  ASSERT_TRUE(b.available);
  EXPECT_EQ(b.ledger, Money::FromUnits(-7));
  EXPECT_EQ(b.book, Money::FromUnits(-7));
  EXPECT_FALSE(b.Differs());
  b = imp.Balance(0);
  EXPECT_EQ(b.ledger, Money::FromUnits(100));
  EXPECT_EQ(b.book, Money::FromUnits(4));
  EXPECT_TRUE(b.Differs());

  // A new import knows both accounts.
  TStatementImport again;
  ASSERT_TRUE(again.LoadBytes(file, "two.ofx", 2026));
  EXPECT_EQ(again.Account(0), checking);
  EXPECT_EQ(again.Account(1), visa);
}

TEST_F(StatementImport, TypedRowsArePossibleDuplicatesAndCsvRowsCountOneToOne) {
  // Typed by hand: a possible duplicate of the first coffee only.
  ASSERT_TRUE(InsertItem(TItemKind::Payee, "Coffee", " ", Money(), true));
  InsertTransaction(Entry("Checking", QDate(2024, 1, 5), "-3.5", "Coffee"));
  const QByteArray csv =
      "Date,Payee,Amount\n2024-01-05,Coffee,-3.50\n2024-01-05,Coffee,-3.50\n2024-01-06,Tea,-2\n";
  ASSERT_TRUE(Load("coffees.csv", csv)) << imp.Error().toStdString();
  EXPECT_EQ(imp.Mapping().dateFormat, "yyyy-mm-dd");
  imp.SetMappingName("My bank");
  imp.SetAccount(0, checking);
  EXPECT_EQ(States(), (std::vector<S>{S::PossibleDuplicate, S::New, S::New}));
  imp.SetTicked(0, 2, false);
  auto r = imp.Process();
  ASSERT_TRUE(r.Ok()) << r.message.toStdString();
  EXPECT_EQ(r.imported, 1);
  EXPECT_EQ(r.skippedByUser, 2);

  // The same file again: the mapping and the account are found by the
  // header, the stored coffee is "Already imported", the typed one still a
  // possible duplicate.
  TStatementImport again;
  ASSERT_TRUE(again.LoadBytes(csv, "coffees.csv", 2026));
  EXPECT_EQ(again.MappingName(), "My bank");
  EXPECT_EQ(again.Account(0), checking);
  std::vector<S> states;
  for (const auto& row : again.Rows(0)) states.push_back(row.state);
  EXPECT_EQ(states, (std::vector<S>{S::AlreadyImported, S::PossibleDuplicate, S::New}));
  r = again.Process();
  EXPECT_EQ(r.imported, 1);
  EXPECT_EQ(TStatementImport::MappingNames(), QStringList{"My bank"});
  EXPECT_EQ(TStatementImport::LastMappingFor(checking), "My bank");
  EXPECT_EQ(Count("tbTransactions"), 3);
}

// Whatever goes wrong, the data file stays byte for byte as it was.
TEST_F(StatementImport, RefusalsFailuresAndCancelLeaveTheFileUntouched) {
  InsertTransaction(Entry("Checking", QDate(2024, 1, 1), "-1", "Old"));
  const QByteArray bytes = ReadAll(bookPath);
  const QByteArray good = Sgml(Stmt("111", Trn("A1", "20240105", "-1.00", "New payee") +
                                               Trn("A2", "20240106", "-2.00", "Boom", "boom")));

  // A truncated OFX file is refused at once.
  const QString cut = folder.File("cut.OFX");
  WriteAll(cut, good.left(good.size() - 30));
  EXPECT_FALSE(imp.LoadFile(cut));
  EXPECT_NE(imp.Error().indexOf("cut.OFX: The file is damaged"), -1) << imp.Error().toStdString();
  EXPECT_FALSE(imp.Process().Ok());
  EXPECT_EQ(ReadAll(bookPath), bytes);

  // A CSV whose third row's amount cannot be read.
  EXPECT_FALSE(Load("bad-row3.csv",
                    "Date,Payee,Amount\n2024-01-05,A,-1\n2024-01-06,B,-2\n2024-01-07,C,-3x\n"));
  EXPECT_EQ(imp.Error(), "Line 4: the amount \"-3x\" cannot be read");
  EXPECT_TRUE(imp.CsvLoaded());
  EXPECT_FALSE(imp.Process().Ok());
  EXPECT_EQ(ReadAll(bookPath), bytes);

  // No account chosen; then a store error on the second row.
  ASSERT_TRUE(Load("good.ofx", good));
  auto r = imp.Process();
  EXPECT_EQ(r.message.left(42), "Choose a book account for the statement of");
  imp.SetAccount(0, checking);
  DM().Exec(
      "CREATE TEMP TRIGGER boom BEFORE INSERT ON tbTransactions WHEN NEW.strNote='boom' "
      "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  r = imp.Process();
  EXPECT_EQ(r.message, "Line 17: the row cannot be stored: refused by the test");
  EXPECT_EQ(r.errorLine, 17);
  DM().Exec("DROP TRIGGER boom");
  EXPECT_EQ(ReadAll(bookPath), bytes);

  // Cancel halfway through a long statement.
  QByteArray many;
  for (int i = 0; i < 3000; ++i)
    many += Trn(QByteArray::number(i).constData(), "20240105", "-1.00",
                QByteArray("P" + QByteArray::number(i)).constData());
  ASSERT_TRUE(Load("many.ofx", Sgml(Stmt("111", many))));
  imp.SetAccount(0, checking);
  std::vector<int> seen;
  r = imp.Process([&](int done, int total) {
    EXPECT_EQ(total, 3000);
    EXPECT_TRUE(imp.Running());
    seen.push_back(done);
    return done == 0;
  });
  EXPECT_EQ(r.outcome, TStatementImportResult::TOutcome::Cancelled);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(ReadAll(bookPath), bytes);
  EXPECT_EQ(Count("tbTransactions"), 1);
  EXPECT_EQ(Count("tbImportedRow"), 0);
}

// libofx writes its complaints (here: an element out of the order its DTD
// wants) to standard error; the user's terminal stays quiet.
TEST(StatementReading, LibofxKeepsQuiet) {
  TTempFolder folder;
  const QString errPath = folder.File("stderr.txt");
  const QByteArray file =
      Sgml(Stmt("111",
                "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20240110<TRNAMT>-5<FITID>Q1<NAME>Shop"
                "<CHECKNUM>77</STMTTRN>\r\n"));
  std::fflush(stderr);
  const int saved = dup(2);
  const int err = ::open(errPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(err, 0);
  dup2(err, 2);
  const auto r = ReadOfx(Seed("out-of-order.ofx", file).toStdString());
  std::fflush(stderr);
  dup2(saved, 2);
  ::close(err);
  ::close(saved);
  ASSERT_TRUE(r.file) << r.error;
  EXPECT_EQ(r.file->statements[0].rows[0].payee, "Shop");
  EXPECT_EQ(r.file->statements[0].rows[0].note, "Cheque 77");
  EXPECT_EQ(ReadAll(errPath), QByteArray());
}

// Deleting an account takes what imports kept for it along, in the same
// store transaction; deleting a transaction keeps its id.
TEST_F(StatementImport, DeletingAnAccountTakesItsImportRecordsAlong) {
  ASSERT_TRUE(Load("two-accounts.ofx",
                   Sgml(Stmt("111", Trn("A1", "20240105", "-1.00", "Shop") +
                                        Trn("A2", "20240106", "-2.00", "Shop")) +
                        Stmt("222", Trn("B1", "20240107", "-3.00", "Shop"), "-3.00", "999"))));
  imp.SetAccount(0, checking);
  imp.SetAccount(1, visa);
  ASSERT_TRUE(imp.Process().Ok());
  ASSERT_TRUE(Load("checking.csv", "Date,Payee,Amount\n2024-01-08,Tea,-2\n"));
  imp.SetMappingName("Giro");
  imp.SetAccount(0, checking);
  ASSERT_TRUE(imp.Process().Ok());
  const std::string where = "AccountId=" + std::to_string(checking);
  ASSERT_EQ(Count("tbImportedRow", where.c_str()), 3);
  ASSERT_EQ(Count("tbStatementLink", where.c_str()), 2);

  TTransaction first;
  ASSERT_TRUE(FetchTransaction(
      DM().Db().execAndGet("SELECT min(TransactionId) FROM tbTransactions").getInt(), first));
  DeleteTransaction(first);
  EXPECT_EQ(Count("tbImportedRow", where.c_str()), 3);

  // A refused account delete keeps every record.
  DM().Exec(
      "CREATE TEMP TRIGGER keep BEFORE DELETE ON tbAccount BEGIN SELECT RAISE(ABORT, 'no'); END");
  EXPECT_ANY_THROW(DeleteAccount(checking));
  DM().Exec("DROP TRIGGER keep");
  EXPECT_EQ(Count("tbImportedRow", where.c_str()), 3);
  EXPECT_EQ(Count("tbStatementLink", where.c_str()), 2);

  DeleteAccount(checking);
  DM().CloseConnection();
  SQLite::Database file(bookPath.toStdString(), SQLite::OPEN_READONLY);
  const auto count = [&](const std::string& sql) { return file.execAndGet(sql).getInt(); };
  EXPECT_EQ(count("SELECT count(*) FROM tbImportedRow WHERE " + where), 0);
  EXPECT_EQ(count("SELECT count(*) FROM tbStatementLink WHERE " + where), 0);
  EXPECT_EQ(count("SELECT count(*) FROM tbImportedRow WHERE AccountId=" + std::to_string(visa)), 1);
  EXPECT_EQ(count("SELECT count(*) FROM tbStatementLink WHERE AccountId=" + std::to_string(visa)),
            1);
  EXPECT_EQ(count("SELECT count(*) FROM tbCsvMapping WHERE MappingName='Giro' AND AccountId=-1"),
            1);
}

// libofx reads every row of a long file, a piece at a time: statements of
// thousands of rows agree whole, and a row libofx reads differently far
// beyond the first pieces is found. The reading reports its progress and
// stops when asked.
TEST(StatementReading, LibofxReadsLongStatementsWholeWithProgress) {
  const auto rows = [](const char* prefix, int count, int odd = -1) {
    QByteArray out;
    for (int i = 0; i < count; ++i) {
      const QByteArray id = i == odd ? QByteArray(300, 'F') : prefix + QByteArray::number(i);
      out += Trn(id.constData(), "20240105", "-1.00", i % 2 ? "Shop" : "Bakery",
                 i % 3 ? nullptr : "memo");
    }
    return out;
  };
  // The pieces end one row before the first statement's end, and inside the third.
  const int first = static_cast<int>(kLibofxPieceRows) + 1,
            third = 2 * static_cast<int>(kLibofxPieceRows) + 101;
  const QByteArray whole =
      Sgml(Stmt("111", rows("A", first)) + Stmt("222", "") + Stmt("333", rows("B", third)));
  std::vector<int> seen;
  const auto r = ReadOfx(Seed("long.ofx", whole).toStdString(), [&](int done, int total) {
    EXPECT_EQ(total, kReadProgressTotal);
    EXPECT_TRUE(seen.empty() || done >= seen.back());
    seen.push_back(done);
    return true;
  });
  ASSERT_TRUE(r.file) << r.error;
  ASSERT_EQ(r.file->statements.size(), 3u);
  EXPECT_EQ(r.file->statements[0].rows.size(), static_cast<size_t>(first));
  EXPECT_TRUE(r.file->statements[1].rows.empty());
  ASSERT_EQ(r.file->statements[2].rows.size(), static_cast<size_t>(third));
  const TStatementRow& last = r.file->statements[2].rows.back();
  EXPECT_EQ(last.fitId, "B" + std::to_string(third - 1));
  EXPECT_EQ(last.payee, (third - 1) % 2 ? "Shop" : "Bakery");
  EXPECT_EQ(r.file->statements[2].rows[third - 2].note, (third - 2) % 3 ? "" : "memo");
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), kReadProgressTotal);

  // libofx cuts an id longer than OFX allows: row 1,500 of the last
  // statement, in the file's third piece, disagrees.
  const QByteArray odd =
      Sgml(Stmt("111", rows("A", first)) + Stmt("222", "") + Stmt("333", rows("B", third, 1499)));
  const auto bad = ReadOfx(odd.toStdString());
  EXPECT_FALSE(bad.file);
  EXPECT_NE(bad.error.find("is read differently by the OFX reader"), std::string::npos)
      << bad.error;
  EXPECT_EQ(bad.errorLine, odd.left(odd.indexOf(QByteArray(300, 'F'))).count('\n') + 1);

  // An XML file closes every element: its pieces read alike.
  QByteArray xmlRows;
  for (int i = 0; i < first; ++i)
    xmlRows +=
        "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20240103</DTPOSTED><TRNAMT>-1.25</TRNAMT>"
        "<FITID>X" +
        QByteArray::number(i) + "</FITID><NAME>Shop</NAME></STMTTRN>\n";
  const QByteArray xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\" "
      "SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n<OFX><CREDITCARDMSGSRSV1>"
      "<CCSTMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
      "<CCSTMTRS><CURDEF>EUR</CURDEF><CCACCTFROM><ACCTID>4111</ACCTID></CCACCTFROM><BANKTRANLIST>"
      "<DTSTART>20240101</DTSTART><DTEND>20240131</DTEND>\n" +
      xmlRows + "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n";
  const auto x = ReadOfx(xml.toStdString());
  ASSERT_TRUE(x.file) << x.error;
  EXPECT_EQ(x.file->statements[0].rows.size(), static_cast<size_t>(first));
  EXPECT_EQ(x.file->statements[0].rows.back().fitId, "X" + std::to_string(first - 1));

  // Stopped at its first report, a reading gives nothing.
  const auto stop = [](int, int) { return false; };
  const auto stopped = ReadOfx(whole.toStdString(), stop);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_FALSE(stopped.file);
  const auto csv = ReadCsv("Date,Payee,Amount\n2024-01-05,A,-1\n",
                           GuessCsvMapping("Date,Payee,Amount\n2024-01-05,A,-1\n"), 2026, stop);
  EXPECT_TRUE(csv.cancelled);
  EXPECT_FALSE(csv.file);
}

// libofx's check of an OFX file runs on a thread of its own while the rows
// are stored; the import commits only once it has agreed. The tests hold
// libofx's lock so that the check can begin only after every row has been
// stored in the open store transaction.
namespace {

QByteArray LongRows(int count, int odd = -1) {
  QByteArray out;
  for (int i = 0; i < count; ++i) {
    const QByteArray id = i == odd ? QByteArray(300, 'F') : "L" + QByteArray::number(i);
    out += Trn(id.constData(), "20240105", "-1.00", i % 2 ? "Shop" : "Bakery");
  }
  return out;
}

}  // namespace

TEST_F(StatementImport, ALibofxRefusalOrCancelAfterStoringLeavesTheFileUntouched) {
  InsertTransaction(Entry("Checking", QDate(2024, 1, 1), "-1", "Old"));
  const QByteArray bytes = ReadAll(bookPath);
  const int rows = 2 * static_cast<int>(kLibofxPieceRows) + 100;

  // libofx reads row 2,451 differently (it cuts the long id): found in the
  // check's third piece, after all rows were stored.
  const QByteArray odd = Sgml(Stmt("111", LongRows(rows, rows - 50)));
  const auto sync = ReadOfx(odd.toStdString());
  ASSERT_FALSE(sync.file);
  ASSERT_GT(sync.errorLine, 0);
  auto lock = LockLibofx();
  ASSERT_TRUE(Load("long-odd.ofx", odd)) << imp.Error().toStdString();
  EXPECT_EQ(imp.CheckStatus(), TStatementImport::TCheckStatus::Running);
  imp.SetAccount(0, checking);
  int storedBeforeCheck = 0;
  auto r = imp.Process([&](int done, int total) {
    if (done == total && lock.owns_lock()) {
      storedBeforeCheck = Count("tbTransactions");
      lock.unlock();
    }
    return true;
  });
  EXPECT_EQ(storedBeforeCheck, 1 + rows);
  EXPECT_EQ(r.outcome, TStatementImportResult::TOutcome::Failed);
  // The message a reading of the file gave before the check ran on its own.
  EXPECT_EQ(r.message, QStringLiteral("long-odd.ofx: %1 (line %2)")
                           .arg(QString::fromStdString(sync.error))
                           .arg(sync.errorLine));
  EXPECT_EQ(r.errorLine, sync.errorLine);
  EXPECT_FALSE(imp.Loaded());
  EXPECT_EQ(imp.Error(), r.message);
  EXPECT_EQ(ReadAll(bookPath), bytes);

  // Cancel while the import waits for the check: the check stops, nothing
  // is stored; the next Import checks the file again and stores it.
  const QByteArray good = Sgml(Stmt("111", LongRows(rows)));
  lock.lock();
  ASSERT_TRUE(Load("long-good.ofx", good));
  imp.SetAccount(0, checking);
  int waiting = 0;
  r = imp.Process([&](int done, int total) {
    EXPECT_EQ(total, rows);
    return done < total || ++waiting < 3;
  });
  EXPECT_EQ(waiting, 3);
  EXPECT_EQ(r.outcome, TStatementImportResult::TOutcome::Cancelled);
  EXPECT_EQ(ReadAll(bookPath), bytes);
  EXPECT_TRUE(imp.Loaded());
  // Stopped while it waited for libofx: it starts again with the next Process.
  EXPECT_EQ(imp.CheckStatus(), TStatementImport::TCheckStatus::Running);
  lock.unlock();
  r = imp.Process();
  ASSERT_TRUE(r.Ok()) << r.message.toStdString();
  EXPECT_EQ(r.imported, rows);
  EXPECT_EQ(Count("tbTransactions"), 1 + rows);
  EXPECT_EQ(imp.CheckStatus(), TStatementImport::TCheckStatus::None);
}

// What libofx reads where the file's text leaves a payee or note empty is
// stored, and its state counts, even when the check ends after the rows
// were stored: those rows are stored again with what libofx read.
TEST_F(StatementImport, WhatLibofxFillsInIsStoredWhenTheCheckEndsLate) {
  ASSERT_TRUE(InsertItem(TItemKind::Payee, "Shop", " ", Money(), true));
  InsertTransaction(Entry("Checking", QDate(2024, 1, 5), "-1", "Shop"));
  const QByteArray file = Sgml(Stmt(
      "111",
      "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>20240105<TRNAMT>-1.00<FITID>F1<NAME><![CDATA[Shop]]>"
      "</STMTTRN>\r\n<STMTTRN><TRNTYPE>OTHER<DTPOSTED>20240106<TRNAMT>-2.00<FITID>F2<NAME>Bakery"
      "<MEMO2>second</STMTTRN>\r\n" +
          Trn("F3", "20240107", "-3.00", "Tea")));
  const auto sync = ReadOfx(Seed("filled.ofx", file).toStdString());
  ASSERT_TRUE(sync.file) << sync.error;
  EXPECT_EQ(sync.file->statements[0].rows[0].payee, "Shop");
  EXPECT_EQ(sync.file->statements[0].rows[1].note, "second");

  auto lock = LockLibofx();
  ASSERT_TRUE(Load("filled.ofx", file));
  imp.SetAccount(0, checking);
  EXPECT_EQ(States(), (std::vector<S>{S::New, S::New, S::New}));  // before libofx's reading
  const auto r = imp.Process([&](int done, int total) {
    if (done == total && lock.owns_lock()) lock.unlock();
    return true;
  });
  ASSERT_TRUE(r.Ok()) << r.message.toStdString();
  EXPECT_TRUE(imp.CheckChangedRows());
  EXPECT_EQ(r.imported, 2);
  EXPECT_EQ(r.skippedByUser, 1);
  EXPECT_EQ(States(),
            (std::vector<S>{S::PossibleDuplicate, S::AlreadyImported, S::AlreadyImported}));
  EXPECT_EQ(Rows(), (std::vector<TStoredRow>{{"2024-01-05", "Checking", "Shop", "", -10000},
                                             {"2024-01-06", "Checking", "Bakery", "second", -20000},
                                             {"2024-01-07", "Checking", "Tea", "", -30000}}));
}

// The mapping an account used last is tried on a file whose header it was
// not made for, then the file is read with it: both readings report to the
// progress, and a Cancel in the trial keeps the guess while one in the
// re-read leaves nothing read.
TEST_F(StatementImport, AnAccountsLastMappingIsAppliedWithProgressAndCancel) {
  ASSERT_TRUE(Load("first.csv", "Date,Payee,Amount\n2024-01-05,Tea,-2\n"));
  imp.SetMappingName("My bank");
  imp.SetAccount(0, checking);
  ASSERT_TRUE(imp.Process().Ok());
  const QByteArray other = "Date,Payee,Amount,Balance\n2024-01-06,Tea,-3,10\n";

  struct Case {
    const char* what;
    int stopAt;  // the progress call that answers Cancel (0: none)
    bool loaded;
    const char* mapping;
  };
  for (const Case& c : {Case{"no cancel", 0, true, "My bank"}, Case{"trial", 1, true, ""},
                        Case{"re-read", 3, false, ""}}) {
    SCOPED_TRACE(c.what);
    TStatementImport next;
    ASSERT_TRUE(next.LoadBytes(other, "other.csv", 2026));
    ASSERT_EQ(next.MappingName(), "");
    std::vector<int> seen;
    next.SetAccount(0, checking, [&](int done, int total) {
      EXPECT_EQ(total, kReadProgressTotal);
      seen.push_back(done);
      return static_cast<int>(seen.size()) != c.stopAt;
    });
    EXPECT_EQ(next.Loaded(), c.loaded);
    EXPECT_EQ(next.ReadCancelled(), !c.loaded);
    if (c.loaded) {
      EXPECT_EQ(next.MappingName(), c.mapping);
    }
    if (c.stopAt == 0) {
      ASSERT_GE(seen.size(), 4u);
      EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
      EXPECT_EQ(seen.back(), kReadProgressTotal);
      EXPECT_EQ(next.Rows(0).size(), 1u);
    }
  }
}

// The checker program reads a long file's pieces beside the check's own
// thread, in a process of its own.
namespace {

// Uses `count` checker programs of this build while it lives.
struct TUseCheckerProgram {
  explicit TUseCheckerProgram(unsigned count) {
    SetOfxHelperProgram(TW_BIN_DIR "/tillwick-ofxcheck", count);
  }
  ~TUseCheckerProgram() { SetOfxHelperProgram({}); }
};

// A running checker program of this process, waiting at most `wait` for
// one; 0: none.
pid_t CheckerProcess(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
      if (!children.open(QIODevice::ReadOnly)) continue;
      for (const QByteArray& pid : children.readAll().split(' ')) {
        if (pid.trimmed().isEmpty()) continue;
        const QString exe = QFile::symLinkTarget(
            QStringLiteral("/proc/%1/exe").arg(QString::fromLatin1(pid.trimmed())));
        if (exe.endsWith(QLatin1String("/tillwick-ofxcheck"))) return pid.trimmed().toInt();
      }
    }
    if (std::chrono::steady_clock::now() >= until) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A process's nice value (field 19 of its stat line, after the name's ')').
int NiceOf(const QString& process) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
  if (!stat.open(QIODevice::ReadOnly)) return -100;
  const QByteArray line = stat.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 16 ? fields[16].toInt() : -100;
}

// Rows whose text leaves libofx something to fill in, late in the file.
QByteArray FilledRows(int count, int odd = -1) {
  QByteArray out;
  for (int i = 0; i < count; ++i) {
    const QByteArray id = i == odd ? QByteArray(300, 'F') : "L" + QByteArray::number(i);
    if (i % 500 == 499)
      out += "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>20240106<TRNAMT>-2.00<FITID>" + id +
             "<NAME><![CDATA[Cdata " + QByteArray::number(i) + "]]><MEMO2>second</STMTTRN>\r\n";
    else
      out += Trn(id.constData(), "20240105", "-1.00", i % 2 ? "Shop" : "Bakery");
  }
  return out;
}

}  // namespace

// While libofx's lock keeps the check's thread waiting at its first piece,
// one or two checker programs read every other piece; what the check finds
// is what the thread alone finds: the same filled rows, the same refusal and
// line.
TEST(StatementReading, TheCheckerProgramsReadPiecesAsTheThreadDoes) {
  const int rows = 3 * static_cast<int>(kLibofxPieceRows) + 10;
  const struct Case {
    const char* what;
    QByteArray file;
    int readByPrograms;  // rows the programs read at least before the thread may go on
  } cases[] = {
      {"agreeing", Sgml(Stmt("111", FilledRows(rows))), rows - static_cast<int>(kLibofxPieceRows)},
      // Row 2,451 is cut by libofx: a program refuses the third piece.
      {"refused", Sgml(Stmt("111", FilledRows(rows, 2450))),
       2 * static_cast<int>(kLibofxPieceRows)},
  };
  for (const unsigned programs : {1u, 2u})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", programs: " + std::to_string(programs));
      const std::string bytes = c.file.toStdString();
      const auto alone = ReadOfx(bytes);
      TUseCheckerProgram use(programs);
      TOfxReading reading = ReadOfxStructure(bytes);
      ASSERT_TRUE(reading.check);
      auto lock = LockLibofx();
      reading.check->Start();
      const double shared = static_cast<double>(c.readByPrograms) / rows;
      for (int i = 0; i < 10000 && reading.check->Fraction() < shared; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (alone.file) {
        EXPECT_DOUBLE_EQ(reading.check->Fraction(), shared);
      } else {
        EXPECT_GE(reading.check->Fraction(), shared);
      }
      EXPECT_EQ(reading.check->State(), TOfxCheck::TState::Running);
      lock.unlock();
      ASSERT_TRUE(reading.check->WaitFor(std::chrono::seconds(30)));
      EXPECT_EQ(CheckerProcess(std::chrono::milliseconds(0)), 0);
      if (!alone.file) {
        EXPECT_EQ(reading.check->State(), TOfxCheck::TState::Failed);
        EXPECT_EQ(reading.check->Error(), alone.error);
        EXPECT_EQ(reading.check->ErrorLine(), alone.errorLine);
        EXPECT_GT(alone.errorLine, 0);
        continue;
      }
      ASSERT_EQ(reading.check->State(), TOfxCheck::TState::Agreed);
      EXPECT_TRUE(reading.check->Fill(*reading.result.file));
      const auto& got = reading.result.file->statements[0].rows;
      const auto& want = alone.file->statements[0].rows;
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].payee, want[i].payee) << i;
        ASSERT_EQ(got[i].note, want[i].note) << i;
      }
      EXPECT_EQ(got[2999].payee, "Cdata 2999");
      EXPECT_EQ(got[2999].note, "second");
    }

  // A checker program that is not there leaves every piece to the thread.
  SetOfxHelperProgram(TW_BIN_DIR "/no-such-checker");
  const auto without = ReadOfx(Sgml(Stmt("111", FilledRows(rows))).toStdString());
  SetOfxHelperProgram({});
  ASSERT_TRUE(without.file) << without.error;
  EXPECT_EQ(without.file->statements[0].rows[2999].payee, "Cdata 2999");
}

// A checker program killed in its work fails the import with the reason and
// leaves the data file as it was; a Cancel ends the program; the file opened
// again is checked by a new one and stored.
TEST_F(StatementImport, AKilledCheckerProgramFailsTheImportAndTheFileStaysUntouched) {
  InsertTransaction(Entry("Checking", QDate(2024, 1, 1), "-1", "Old"));
  const QByteArray bytes = ReadAll(bookPath);
  const int rows = 20 * static_cast<int>(kLibofxPieceRows);
  const QByteArray file = Sgml(Stmt("111", LongRows(rows)));
  TUseCheckerProgram use(1);
  const auto storedThenGo = [](std::unique_lock<std::timed_mutex>& lock) {
    return [&lock](int done, int total) {
      if (done == total && lock.owns_lock()) lock.unlock();
      return true;
    };
  };

  auto lock = LockLibofx();
  ASSERT_TRUE(imp.LoadBytes(file, QStringLiteral("long-checked.ofx"), 2026));
  const pid_t checker = CheckerProcess();
  ASSERT_GT(checker, 0);
  // It runs below the window and the storing, as the check's thread does.
  EXPECT_EQ(NiceOf(QString::number(checker)), std::min(19, NiceOf(QStringLiteral("self")) + 10));
  ASSERT_EQ(kill(checker, SIGKILL), 0);
  imp.SetAccount(0, checking);
  auto r = imp.Process(storedThenGo(lock));
  EXPECT_EQ(r.outcome, TStatementImportResult::TOutcome::Failed);
  EXPECT_EQ(
      r.message,
      "long-checked.ofx: The file could not be checked: the OFX checker program was stopped by "
      "signal 9.");
  EXPECT_FALSE(imp.Loaded());
  EXPECT_EQ(ReadAll(bookPath), bytes);
  EXPECT_EQ(CheckerProcess(std::chrono::milliseconds(0)), 0);

  // Cancelled while the program works: it is ended with the check.
  lock.lock();
  ASSERT_TRUE(imp.LoadBytes(file, QStringLiteral("long-checked.ofx"), 2026));
  ASSERT_GT(CheckerProcess(), 0);
  imp.SetAccount(0, checking);
  r = imp.Process([](int done, int total) { return done < total; });
  EXPECT_EQ(r.outcome, TStatementImportResult::TOutcome::Cancelled);
  EXPECT_EQ(CheckerProcess(std::chrono::milliseconds(0)), 0);
  EXPECT_EQ(ReadAll(bookPath), bytes);

  r = imp.Process(storedThenGo(lock));
  ASSERT_TRUE(r.Ok()) << r.message.toStdString();
  EXPECT_EQ(r.imported, rows);
  EXPECT_EQ(Count("tbTransactions"), 1 + rows);
  EXPECT_EQ(CheckerProcess(std::chrono::milliseconds(0)), 0);
}

// The register grid's model: texts, alignment, colours and running balances,
// and the column-width arithmetic.
#include "ui/ucontrast.h"
#include "engine/umoney.h"
#include "engine/utransaction.h"
#include "ui/uregistermodel.h"
#include "common/registerrows.h"

#include <QAbstractItemModelTester>
#include <algorithm>
#include <vector>
#include <QBrush>
#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

using M = TRegisterModel;

using registerrows::Background;
using registerrows::Row;

}  // namespace

// ---------------------------------------------------------------- the model

TEST(RegisterModel, TextsAlignmentColoursAndRunningBalances) {
  TRegisterModel m;
  // The tester follows the model's signals and ends the run when the model breaks Qt's rules, so
  // the changes below are checked for proper notification as well. Declared after the model, it is
  // destroyed before it.
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QDate d(2023, 5, 7);
  m.SetRows({Row(1, d, "-10"), Row(2, d, "5"), Row(3, d, "-2.5"), Row(4, d, "0"),
             Row(5, d, "1234.5", QStringLiteral("Cleared"), QStringLiteral("Transfer"))});
  // Until balances are filled the balance cell holds zero in the mask form.
  EXPECT_EQ(m.CellText(0, M::colBalance), QStringLiteral("0.00"));
  // The return value is the balance after the last row: 100 - 10 + 5 - 2.5 + 0 + 1234.5 = 1327.
  EXPECT_EQ(m.FillRunningBalances(Money::Parse(QStringLiteral("100"))),
            Money::Parse(QStringLiteral("1327")));

  // An amount shows without its sign in one of the two columns, and the other stays empty: -10 is
  // "10.00" under pay, 5 is "5.00" under receive.
  struct Expect {
    const char *pay, *receive, *balance;
  };
  const Expect rows[] = {{"10.00", "", "90.00"},
                         {"", "5.00", "95.00"},
                         {"2.50", "", "92.50"},
                         {"0.00", "", "92.50"},  // a zero amount is a payment
                         {"", "1,234.50", "1,327.00"}};
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(m.CellText(r, M::colPay), QLatin1String(rows[r].pay));
    EXPECT_EQ(m.CellText(r, M::colReceive), QLatin1String(rows[r].receive));
    EXPECT_EQ(m.CellText(r, M::colBalance), QLatin1String(rows[r].balance));
    // The role gives the balance as a whole number of ticks. Money::Parse gets the expected text
    // without its thousands comma, so "1,327.00" is parsed as "1327.00".
    EXPECT_EQ(m.data(m.index(r, M::colBalance), M::BalanceTicksRole).toLongLong(),
              Money::Parse(QString::fromLatin1(rows[r].balance).remove(QLatin1Char(','))).Ticks());
  }
  EXPECT_EQ(m.CellText(0, M::colNumber), QStringLiteral("1"));
  EXPECT_EQ(m.CellText(0, M::colDate), QStringLiteral("07/05/2023"));
  // With nothing to show, the status cell holds one space while the transfer cell is empty. The
  // fifth row shows the initials of "Cleared" and "Transfer".
  EXPECT_EQ(m.CellText(0, M::colStatus), QStringLiteral(" "));
  EXPECT_EQ(m.CellText(0, M::colTransfer), QString());
  EXPECT_EQ(m.CellText(4, M::colStatus), QStringLiteral("C"));
  EXPECT_EQ(m.CellText(4, M::colTransfer), QStringLiteral("T"));

  const QStringList headers = {"Number", "Date", "Payee",  "Category",   "Note",
                               "C",      "T",    "Pay - ", "Receive + ", "Balance "};
  for (int c = 0; c < M::ColumnCount; ++c) {
    EXPECT_EQ(m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headers[c]);
    // The two one-letter columns, 5 and 6, are centred, the amounts from 7 on stand right and the
    // texts left. The check below looks for the horizontal flag alone, so a vertical flag may be
    // set beside it.
    const auto align = Qt::Alignment(m.data(m.index(0, c), Qt::TextAlignmentRole).toInt());
    const Qt::Alignment h = c == 5 || c == 6 ? Qt::AlignHCenter
                            : c >= 7         ? Qt::AlignRight
                                             : Qt::AlignLeft;
    EXPECT_TRUE(align & h) << "column " << c;
  }

  // Odd rows (the first below the header) cream, even rows money green; the
  // current transaction's row in the highlight colours.
  EXPECT_EQ(Background(m, 0), QColor(255, 251, 240));
  EXPECT_EQ(Background(m, 1), QColor(192, 220, 192));
  // The argument is a transaction's number, not a row: transaction 2 stands in row 1.
  m.SetCurrentTransaction(2);
  EXPECT_EQ(Background(m, 1, 5), QGuiApplication::palette().color(QPalette::Highlight));
  // White on the highlight as far as it reads there (4.5:1); else darkened.
  EXPECT_EQ(m.data(m.index(1, 3), Qt::ForegroundRole).value<QBrush>().color(),
            tw::ui::ReadableOn(QGuiApplication::palette().color(QPalette::Highlight), Qt::white));
  EXPECT_GE(tw::ui::ContrastRatio(m.data(m.index(1, 3), Qt::ForegroundRole).value<QBrush>().color(),
                                  Background(m, 1, 5)),
            4.5);
  // The highlight stays on the current transaction's row; its neighbour keeps the striped colour.
  EXPECT_EQ(Background(m, 0), QColor(255, 251, 240));
}

TEST(RegisterModel, AnEmptyRegisterKeepsOneRowThatShowsTheOpeningBalance) {
  TRegisterModel m;
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Three decimals for the amounts and balances: 1234.5 shows as "1,234.500" and 2 as "2.000".
  m.SetDigits(3);
  m.SetRows({});
  // The model reports one row even without transactions, so rowCount() cannot tell an empty
  // register from one with a single entry; IsEmpty() can.
  EXPECT_EQ(m.rowCount(), 1);
  EXPECT_TRUE(m.IsEmpty());
  m.FillRunningBalances(Money::Parse(QStringLiteral("1234.5")));
  EXPECT_EQ(m.CellText(0, M::colBalance), QStringLiteral("1,234.500"));
  EXPECT_EQ(m.CellText(0, M::colNumber), QString());

  // The first added row takes the empty row; later ones are appended.
  m.AddRow(Row(8, QDate(2023, 1, 2), "-1"));
  EXPECT_EQ(m.rowCount(), 1);
  m.AddRow(Row(9, QDate(2023, 1, 3), "2"));
  EXPECT_EQ(m.rowCount(), 2);
  EXPECT_EQ(m.RowOf(9), 1);
  EXPECT_TRUE(m.RemoveRow(8));
  // Rows move up after a removal: transaction 9 goes from row 1 to row 0, so a row number kept
  // from before no longer fits.
  EXPECT_EQ(m.RowOf(9), 0);
  EXPECT_EQ(m.CellText(0, M::colReceive), QStringLiteral("2.000"));
}

TEST(FitRegisterColumns, WidthsCapsAndSpareWidth) {
  using W = std::array<int, M::ColumnCount>;
  // The widest texts are in pixels, and a column gets 20 more than its text: 40 becomes 60 and 60
  // becomes 80. A grid width of 0 leaves no spare width to share, so those cases show the bare
  // widths and caps.
  struct Case {
    const char* name;
    W widest;
    int gridWidth;
    W expected;
  };
  const W narrow{5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
  // In the last two cases ten columns of 30 take 300. A grid of 407 leaves 107, whose half, 53.5,
  // goes to 54; a grid of 405 leaves 105, whose half, 52.5, goes to 52. Payee and category alone
  // grow, to 69 and 67. Rounding halves up would turn 52.5 into 53 and make the last case 68.
  const Case cases[] = {
      {"texts narrower than 10 px make 30 px columns",
       narrow,
       0,
       {30, 30, 30, 30, 30, 30, 30, 30, 30, 30}},
      {"payee and category at most 100, note at most 200",
       {40, 60, 300, 150, 400, 5, 5, 5, 5, 5},
       0,
       {60, 80, 100, 100, 200, 30, 30, 30, 30, 30}},
      {"pay and receive as wide as each other",
       {5, 5, 5, 5, 5, 5, 5, 80, 40, 5},
       0,
       {30, 30, 30, 30, 30, 30, 30, 100, 100, 30}},
      {"spare width shared out, a half to the even neighbour (53.5 -> 54)",
       narrow,
       407,
       {30, 30, 69, 69, 30, 30, 30, 30, 30, 30}},
      {"spare width shared out, a half to the even neighbour (52.5 -> 52)",
       narrow,
       405,
       {30, 30, 67, 67, 30, 30, 30, 30, 30, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second array is all zeros in these cases, so the results follow from the widest texts
    // and the grid width.
    EXPECT_EQ(FitColumnWidths(c.widest, W{}, c.gridWidth), c.expected);
  }
}

TEST(RegisterModel, SearchKeepsMatchingRowsWithTheirBalances) {
  TRegisterModel m;
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  m.SetDigits(2);
  std::vector<TTransaction> rows;
  const char* payees[] = {"Rent", "rent", "Shop", "Rent Co"};
  const char* amounts[] = {"-10", "-20", "-30", "-40"};
  for (int i = 0; i < 4; ++i) {
    rows.push_back(Row(i + 1, QDate(2024, 3, 1 + i), amounts[i]));
    rows.back().PayeeName = QString::fromLatin1(payees[i]);
  }
  struct Case {
    const char* name;
    int column;
    QString text;
    QStringList payees;
    QStringList balances;
  };
  // From 100 the four rows run to 90, 70, 40 and 0. A search for "Rent" keeps the first and the
  // last with 90 and 0; balances worked out again over the kept rows would give 90 and 50. "rent"
  // drops out because of its small letter.
  const Case cases[] = {
      {"case-sensitive substring, order kept",
       M::colPayee,
       "Rent",
       {"Rent", "Rent Co"},
       {"90.00", "0.00"}},
      {"another column", M::colPay, "30", {"Shop"}, {"40.00"}},
      {"an empty text keeps none", M::colPayee, "", {""}, {""}},
      {"no match keeps none", M::colPayee, "zzz", {""}, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The search removes rows from the model, so each case has to start again from the full list,
    // and the balances must be filled before the search.
    m.SetRows(rows);
    m.FillRunningBalances(Money::Parse("100"));
    const int kept = m.KeepRowsContaining(c.column, c.text);
    QStringList payeesShown, balances;
    for (int r = 0; r < m.rowCount(); ++r) {
      payeesShown << m.CellText(r, M::colPayee);
      balances << m.CellText(r, M::colBalance);
    }
    EXPECT_EQ(payeesShown, c.payees);
    EXPECT_EQ(balances, c.balances);
    // Compared with the number of transactions and not with rowCount(): when nothing matches, one
    // row without texts remains, which is why those cases expect a single empty payee and balance.
    EXPECT_EQ(kept, m.TransactionCount());
  }
}

// With equally wide digits the widest text of a number, date or amount column
// is among the candidate rows: the longest text of every column is found there.
TEST(RegisterModelWidths, TheWidestTextIsAmongTheCandidateRows) {
  TRegisterModel m;
  QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const char* amounts[] = {"-5", "-1234.5", "-999.99", "7", "12345.67", "0", "-0.01", "880"};
  std::vector<TTransaction> rows;
  int id = 3;
  for (const char* a : amounts) {
    TTransaction t;
    t.TransactionID = id;
    // The numbers run 3, 22, 155, 1086 and so on to 2607886, from one to seven digits. The date
    // and payee below use the value already moved on: the day stays within 1 to 28, valid in May,
    // and the name has 0 to 12 letters.
    id = id * 7 + 1;  // numbers of several lengths
    t.TransactionDate = QDate(2023, 5, 1 + id % 28);
    t.Amount = Money::Parse(QLatin1String(a));
    t.PayeeName = QString(id % 13, QLatin1Char('p'));
    t.Status = id % 2 ? QStringLiteral("Void") : QStringLiteral(" ");
    rows.push_back(t);
  }
  m.SetRows(rows);
  // From 100 the balances have both signs, between -2139.49 and 11093.17. From -20000 they all
  // stay below zero, and there the highest, -9006.83, has a shorter text than the lowest,
  // -22239.49: the largest value is not enough to find the widest text.
  for (const Money opening : {Money::Parse("100"), Money::Parse("-20000")}) {
    m.FillRunningBalances(opening);
    for (int c = 0; c < M::ColumnCount; ++c) {
      int longest = 0, candidate = 0;
      for (int r = 0; r < m.rowCount(); ++r)
        longest = std::max<int>(longest, m.CellText(r, c).size());
      // Several rows may be offered; it is enough that one of them is as long as the longest text
      // found by going through all rows.
      for (const int r : m.WidestCandidateRows(c))
        candidate = std::max<int>(candidate, m.CellText(r, c).size());
      EXPECT_EQ(candidate, longest) << "column " << c;
    }
  }
  // An empty register: its one row still shows the opening balance.
  m.SetRows({});
  m.FillRunningBalances(Money::Parse("-3"));
  EXPECT_EQ(m.WidestCandidateRows(M::colBalance), std::vector<int>{0});
  // The row that stands in for an empty register has no amount, so the pay column offers no row to
  // measure.
  EXPECT_TRUE(m.WidestCandidateRows(M::colPay).empty());
}

TEST(Contrast, RatiosAndTheReadableColourKeepTheGivenHue) {
  // The darker colour comes first here and the ratio is still 21, not 1/21: the order of the two
  // colours does not matter.
  EXPECT_NEAR(tw::ui::ContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
  EXPECT_NEAR(tw::ui::ContrastRatio(Qt::white, Qt::white), 1.0, 0.001);
  // kept tells whether the wanted colour already reaches 4.5:1 on the background. If so, it must
  // come back unchanged; otherwise another colour that does reach it is expected.
  const struct {
    QColor back, wanted;
    bool kept;
  } cases[] = {
      {QColor(255, 251, 240), QColor(0, 128, 0), true},     // green on cream reads
      {QColor(255, 251, 240), QColor(255, 0, 0), false},    // pure red on cream does not
      {QColor(255, 255, 0), QColor(235, 235, 235), false},  // a dark palette's text on yellow
      {QColor(30, 30, 30), QColor(230, 230, 230), true},
      {QColor(30, 30, 30), QColor(0, 0, 0), false},
  };
  for (const auto& c : cases) {
    const QColor got = tw::ui::ReadableOn(c.back, c.wanted);
    EXPECT_GE(tw::ui::ContrastRatio(got, c.back), 4.5) << c.wanted.name().toStdString();
    EXPECT_EQ(got == c.wanted, c.kept) << c.wanted.name().toStdString();
    // Greys have no hue to compare, and a result of pure black or white has lost its own. For the
    // rest the hue must survive: red on cream may get darker but has to stay red.
    if (c.wanted.saturation() > 0 && got != Qt::black && got != Qt::white) {
      EXPECT_EQ(got.hue(), c.wanted.hue()) << c.wanted.name().toStdString();
    }
  }
}

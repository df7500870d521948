// LoadRegister(grid, filter) over a real book.
#include "common/bookfixture.h"
#include "engine/ulookups.h"
#include "ui/uregistermodel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {
// Loads a register narrowed by payee and dates from the fixture's book and checks that its opening
// balance still counts the whole account.
class RegisterLoad : public TBookTest {};
}  // namespace

TEST_F(RegisterLoad, APayeeFilterRunsFromTheWholeAccountsOpeningBalance) {
  DM().Exec("INSERT INTO tbPayee (PayeeName, Type) VALUES ('Rent Co', 'Expense')");
  // One day before the filter starts: no row of its own, but the opening balance of 100.
  InsertTransaction(Entry("Cash", QDate(2023, 12, 31), "100"));
  InsertTransaction(Entry("Cash", QDate(2024, 1, 2), "-10", "Rent Co"));
  InsertTransaction(Entry("Cash", QDate(2024, 1, 3), "-500"));  // not the payee's
  InsertTransaction(Entry("Cash", QDate(2024, 1, 4), "-10", "Rent Co"));
  TRegisterModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const TRegisterFilter filter{1,
                               "Cash",
                               IdByName(NameTables::Payees, "Rent Co"),
                               std::nullopt,
                               QDate(2024, 1, 1),
                               QDate(2024, 12, 31)};
  const TMonthLoad load = LoadRegister(model, filter);
  ASSERT_EQ(model.rowCount(), 2);
  // 100 - 10 = 90, then 90 - 10 = 80: the -500 dated between the two rows does not enter the
  // running balance.
  EXPECT_EQ(model.CellText(0, TRegisterModel::colBalance), "90.00");
  EXPECT_EQ(model.CellText(1, TRegisterModel::colBalance), "80.00");
  EXPECT_EQ(load.opening, Money::Parse("100"));

  // Nothing found: the one empty row shows the opening balance.
  TRegisterFilter none = filter;
  none.from = QDate(2025, 1, 1);
  none.to = QDate(2025, 1, 31);
  LoadRegister(model, none);
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_FALSE(model.Row(0).filled);
  // All four entries now lie before the range, the -500 included: 100 - 10 - 500 - 10 = -420.
  EXPECT_EQ(model.CellText(0, TRegisterModel::colBalance), "-420.00");
}

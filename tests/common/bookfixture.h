#pragma once
// A fresh data file in a temporary installation folder, opened on a live data
// module, with a scripted user. Small helpers add currencies and accounts.
#include "common/scriptedprompt.h"
#include "common/tempfolder.h"
#include "engine/utransaction.h"
#include "store/udatamodule.h"

#include <gtest/gtest.h>
#include <memory>

class TBookTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes "tillbase.data" in the temporary installation folder.
  void MakeTemplate();
  // A new data file (copy of the template) at folder.File(name), not opened.
  QString NewBookFile(const QString& name);

  std::int32_t AddCurrency(const QString& symbol, const QString& international, double rate,
                           bool base = false);
  std::int32_t AddAccount(const QString& name, std::int32_t currencyId);
  // A payee or category of `type` ("Expense", "Income"), no budget amount.
  void AddPayee(const QString& name, const QString& type = QStringLiteral("Expense"));
  void AddCategory(const QString& name, const QString& type = QStringLiteral("Expense"));
  // A plain transaction record for `account` (no store access).
  static TTransaction Entry(const QString& account, const QDate& date, const char* amount,
                            const QString& payee = QString(), const QString& category = QString());
  static TTransaction Transfer(const QString& from, std::int32_t toAccountId, const QDate& date,
                               const char* amount);
  // Counts rows of a table matching an optional condition (test-side SQL only).
  int Count(const char* table, const char* where = nullptr);

  TTempFolder folder;
  std::unique_ptr<TScriptedPrompt> prompt;
  std::unique_ptr<TMyDataModule> dm;
  QString bookPath;
};

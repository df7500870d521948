#pragma once
// The account list window: new, edit and delete accounts. Deleting an account
// removes its transactions and the other halves of its transfers. Everything
// it writes lives in the store transaction of its opener.
#include "setup/usetuplist.h"

#include <QString>

class QPushButton;

class TfrmAccountSetup : public TSetupListWindow {
  Q_OBJECT
 public:
  explicit TfrmAccountSetup(QWidget* parent = nullptr);

  enum { colName, colType, colCurrency };

  void RefreshAccountList();
  // New (texts empty) or Edit; true when an account was saved.
  bool EditAccountDetails(TDetailsMode mode, const QString& name, const QString& currencySymbol,
                          const QString& typeWord);

  QPushButton* btnEdit = nullptr;

 public Q_SLOTS:
  void btnNewClick() override;
  void btnEditClick();
  void lstItemsDblClick() override;
  void btnDeleteClick() override;

 protected:
  void Refresh() override;
};

#pragma once
// The currency list window: new, edit and delete currencies, and the change
// of base currency that re-expresses every stored rate against the new base.
// Everything it writes lives in the store transaction of its opener.
#include "setup/usetuplist.h"

#include <QString>

class QPushButton;

class TfrmCurrencyEdit : public TSetupListWindow {
  Q_OBJECT
 public:
  explicit TfrmCurrencyEdit(QWidget* parent = nullptr);

  // List columns.
  enum { colSymbol, colInternational, colRate, colBase, colLastUpdated };

  void RefreshCurrencyList();
  // New (texts empty) or Edit; true when a currency was saved.
  bool EditCurrencyDetails(TDetailsMode mode, const QString& symbol, const QString& lastUpdated,
                           const QString& rate, const QString& international,
                           bool baseCurrency = false);

  QPushButton* btnSetBaseCurrency = nullptr;
  QPushButton* btnEdit = nullptr;

 public Q_SLOTS:
  void btnNewClick() override;
  void btnEditClick();
  void btnDeleteClick() override;
  void btnSetBaseCurrencyClick();
  void lstItemsDblClick() override;

 protected:
  void Refresh() override;
};

#pragma once
// TAccountPanel: the account panel above the register (Panel5): the account
// box with its "..." button, the account's balance and, at the right, the
// month panel (TMonthPanel); and the entry panel's transfer-to list, which
// offers every account but the one shown.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class Money;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;
class TMonthPanel;
class TfrmMain;

class TAccountPanel : public QObject {
 public:
  // `load` loads the register after the user chose another month or year.
  TAccountPanel(QWidget* parent, std::function<void()> load);

  QFrame* Panel() const { return Panel5; }
  TMonthPanel* Month() const { return m_month; }
  // Connects the account box, its button and the month panel to the window's
  // handlers of their names (the button's reporting the errors it lets through).
  void Connect(TfrmMain* window);

  QString SelectedName() const;     // empty when none
  std::int32_t SelectedId() const;  // -1 when none
  // Refills the list (alphabetical) and selects `name` (nothing when empty or gone).
  void Fill(const QString& name);
  // Selects `name` (any case) without announcing the change; when it is not
  // listed: false, and nothing selected when `noneWhenMissing`, else the
  // selection kept.
  bool Select(const QString& name, bool noneWhenMissing = false);
  // No file: no accounts, a zero balance.
  void Clear();
  void ShowBalance(const QString& symbol, const Money& balance);
  // The account box, its button and the month panel: locked during an entry.
  void SetBrowsing(bool browse);

  // Fills `transferTo` with the accounts but the shown one, nothing chosen.
  void FillTransferList(QComboBox* transferTo) const;
  // The same, keeping the chosen account when it is still there.
  void RefreshTransferList(QComboBox* transferTo) const;

 private:
  QFrame* Panel5 = nullptr;
  QComboBox* cmbAccounts = nullptr;
  QPushButton* btnNewAccount = nullptr;
  QLabel* lblAccountStatus = nullptr;
  TMonthPanel* m_month = nullptr;  // pnlMonth
};

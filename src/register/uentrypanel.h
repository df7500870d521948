#pragma once
// TEntryPanel: the entry section under the register: the type tabs, the
// warning bar, the transaction boxes and Save / Cancel. It fills and empties
// itself, checks typed keys, runs the calculator and the payee and category
// editors, and saves through the engine. The main window answers its signals
// (register refresh after a save or cancel, New / Edit shortcuts) and tells it
// the mode; a few read-only look-ups go through THost.
#include "engine/usaveentry.h"
#include "engine/utransaction.h"
#include "register/ueditmode.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QComboBox;
class QDateEdit;
class QEvent;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTimer;
class QToolButton;
class QWidget;

class TEntryPanel : public QObject {
  Q_OBJECT
 public:
  // What the panel asks of the window it sits in.
  struct THost {
    std::function<std::int32_t()> currentTransaction;
    std::function<QString()> accountName;  // the chosen account; empty when none
    std::function<std::int32_t()> accountId;
    std::function<void()> applyTransferList;  // the accounts a transfer can go to
  };

  TEntryPanel(QWidget* parent, THost host);

  // --- State --------------------------------------------------------------
  void SetEditMode(TEditMode mode);  // the panel's part of a mode change
  TEditMode EditMode() const { return m_mode; }
  // The type the tabs show.
  TEntryType EntryType() const;

  // --- Fill and empty ------------------------------------------------------
  void ShowTransactionInPanel(const TTransaction& t);
  void ClearEntryPanel();
  // Puts a text the program made into the amount box whole: the box's
  // 10-character limit is for typing.
  void SetAmountText(const QString& text);

  // --- Messages -------------------------------------------------------------
  // The warning bar: kind 0 error look, kind 2 confirmation look (text as shown).
  void ShowWarningBar(const QString& shown, int kind);
  void WarningTimerTimer();
  // Tells a screen reader the bar's message (an alert for an error).
  void AnnounceWarning(bool error);

  // Key press handlers: true when the key is refused (dropped).
  bool txtAmtKeyPress(QKeyEvent* event);
  bool cmbPayeeKeyPress(QKeyEvent* event);
  bool cmbCategoryKeyPress(QKeyEvent* event);
  bool memoNoteKeyPress(QKeyEvent* event);
  // Enter in a single-line box of the panel saves; Escape cancels. Sees only
  // the keys the focused control left alone.
  bool SectionKeyPress(QKeyEvent* event);

  // --- Controls (objectName = member name) --------------------------------
  QFrame* pnlSection = nullptr;
  QFrame* pnlPayReceive = nullptr;
  QTabBar* tbPayReceive = nullptr;
  QFrame* pnlWarning = nullptr;
  QLabel* picInfo = nullptr;
  QLabel* picCross = nullptr;
  QLabel* WarningBar = nullptr;
  QTimer* WarningTimer = nullptr;
  QGroupBox* GroupBoxTransaction = nullptr;
  QLineEdit* txtTrnNumber = nullptr;
  QDateEdit* TrnDate = nullptr;
  QComboBox* cmbPayee = nullptr;
  QPushButton* btnPayee1 = nullptr;
  QComboBox* cmbCategory = nullptr;
  QPushButton* btnCategory1 = nullptr;
  QPlainTextEdit* memoNote = nullptr;
  QLabel* lblAmount = nullptr;
  QLineEdit* txtAmt = nullptr;
  QToolButton* btnCalculator = nullptr;
  QLabel* lblType = nullptr;
  QComboBox* cmbReconciled = nullptr;
  QLabel* lblTransferText = nullptr;
  QComboBox* cmbTransferTo = nullptr;
  QLineEdit* txtOtherTransactionNo = nullptr;
  QFrame* myLine = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;

 Q_SIGNALS:
  // The entry was stored (the panel's lists already hold new names); the
  // window moves the register to it.
  void Saved(const TTransaction& stored);
  // Cancel emptied the panel; the window goes back to browsing.
  void Cancelled();
  // A double click or press on the section asks for a new entry or an edit.
  void NewRequested();
  void EditRequested();
  // The payee or category editor closed; `newItem`: it added a name.
  void ItemEditorClosed(bool newItem, const QString& shownNumber);
  // The warning bar went away.
  void WarningHidden();

 public Q_SLOTS:
  void btnSaveClick();
  void btnCancelClick();
  void cmbPayeeExit();
  void btnPayee1Click();
  void btnCategory1Click();
  void btnCalculatorClick();
  void pnlSectionDblClick();
  void pnlPayReceiveMouseDown();
  void cmbTransferToDropDown();
  void cmbTransferToCloseUp();
  void tbPayReceiveChange();

 protected:
  // Key filters of the amount, payee, category and note boxes, the payee
  // box's exit and the presses on the entry section.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build(QWidget* parent);
  void Connect();
  void RunItemButton(int kind);  // TItemKind
  // A text wider than the amount box gets a smaller font, so every digit shows.
  void FitAmountFont();
  // Text colours readable on the colours the panel sets, under any palette.
  void FollowPalette();

  THost m_host;
  TEditMode m_mode = TEditMode::Browse;
  TEntryType m_loadedType = TEntryType::Pay;  // of the transaction last shown
  // The amount as stored and as shown when the panel was filled: an Edit that
  // leaves the amount box alone saves the stored amount, not the shown one.
  Money m_loadedAmount;
  QString m_loadedAmountText;
};

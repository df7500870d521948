#pragma once
// The new-file wizard: five pages that walk the user of a freshly created data
// file through its currencies, accounts and options. The wizard stores
// nothing itself; the windows its buttons open store what the user changes
// there, so Cancel and Finish both simply close it and keep the file.
#include <QDialog>
#include <QString>
#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

struct TWizardPage {
  QString Title;
  QString Description;
};
using TWizardPages = std::array<TWizardPage, 5>;

class TfrmWizard : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmWizard(QWidget* parent = nullptr);

  enum { pgWelcome, pgCurrency, pgAccount, pgOptions, pgFinish };

  // Filled when the wizard is shown; the header reads the current page's entry.
  TWizardPages WizardPages;

  QLabel* lblTitle = nullptr;
  QLabel* lblTitleText = nullptr;
  QLabel* Image1 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;  // Welcome
  QPlainTextEdit* Memo2 = nullptr;  // Finish
  QPlainTextEdit* Memo3 = nullptr;  // Currency Setup
  QPlainTextEdit* Memo4 = nullptr;  // Account Setup
  QPlainTextEdit* Memo5 = nullptr;  // Options
  QPushButton* Button1 = nullptr;   // Setup Currencies
  QPushButton* Button2 = nullptr;   // Setup Accounts
  QPushButton* Button3 = nullptr;   // Setup Options
  QPushButton* btnPrevious = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnCancel = nullptr;

 public Q_SLOTS:
  void PageControl1Change();
  void btnNextClick();
  void btnPreviousClick();
  void btnCancelClick();
  void Button1Click();
  void Button2Click();
  void Button3Click();

 protected:
  void showEvent(QShowEvent* event) override;  // FormShow

 private:
  void FormShow();
  void UpdateHeader();
};

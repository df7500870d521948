#pragma once
// TfrmReportCentre: one account's transactions over a date range, optionally
// narrowed to one payee and one category, with running balances from the
// account's balance on the day before From; searched, exported and printed
// as the listing (TrptDefaultReport) of exactly the rows shown.
#include "engine/uregisterquery.h"

#include <QDate>
#include <QDialog>
#include <cstdint>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QTableView;
class QWidget;
class TDateRangePicker;
class TExportMenu;
class TRegisterModel;
class TColumnFitter;

class TfrmReportCentre : public QDialog {
  Q_OBJECT
 public:
  // `today` decides the year of the opening dates (tests give their own day).
  explicit TfrmReportCentre(QWidget* parent = nullptr, QDate today = QDate::currentDate());
  ~TfrmReportCentre() override;

  // The main window's account, set before the window is shown.
  void SetStartingAccount(std::int32_t id, const QString& name);

  // The filter of the current controls (ids looked up by name, -1 when a name
  // is unknown). Every value travels to SQLite as a bound parameter.
  TRegisterFilter GetFilter() const;
  TRegisterModel* Model() const { return m_model; }
  // The grid's cell alignment: "Pay - ", "Receive + " and "Balance " right,
  // every other column left (the register centres "C" and "T").
  static Qt::Alignment strGridTransactionsGetAlignment(int column);

  // --- Controls (objectName = member name) ---------------------------------
  QLabel* Label4 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label5 = nullptr;
  QDateEdit* dtFrom = nullptr;
  QLabel* Label6 = nullptr;
  QDateEdit* dtTo = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* cmbPayee = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* cmbCategory = nullptr;
  QLabel* Label9 = nullptr;
  QComboBox* cmbAccount = nullptr;
  QTableView* strGridTransactions = nullptr;
  QLabel* lblNoTransactions = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* edtSearch = nullptr;
  QLabel* Label8 = nullptr;
  QComboBox* cmbColNames = nullptr;
  QPushButton* btnSearch = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnPreview = nullptr;
  QPushButton* btnClose = nullptr;
  TExportMenu* ExportMenu = nullptr;

 public Q_SLOTS:
  void FormActivate();  // the opening defaults, once per opening
  void PopulateReport();
  void cmbPayeeChange();
  void cmbCategoryChange();
  void cmbAccountChange();
  void btnSearchClick();
  void btnCancelClick();
  void btnPreviewClick();
  void Close1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SetUpKeyboardAndReader();
  void FormResize();
  void FitColumns();

  // Goes before the dialog: no date taken as the window hides reaches it.
  std::unique_ptr<TDateRangePicker> m_dates;
  TRegisterModel* m_model = nullptr;
  QStackedLayout* m_gridStack = nullptr;
  QWidget* m_bottom = nullptr;
  QDate m_today;
  std::int32_t m_startId = -1;
  QString m_startName;
  TColumnFitter* m_fitter = nullptr;
  bool m_activated = false;
  bool m_filling = false;
};

// The "<ALL>" entry of the payee and category lists: no filter.
QString AllEntry();

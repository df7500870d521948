#pragma once
// TfrmStatementImport: the bank statement import window. Browse reads an OFX,
// QFX or CSV file (engine/ustatementimport.h does all reading and writing);
// the upper list shows each statement with what the bank says about it and
// the book account chosen for it; the grid below previews the selected
// statement's rows with their states and ticks; Import stores the ticked rows
// in one store transaction while the progress bar moves, Cancel rolls back.
// An OFX file's rows show once its structure is read, while libofx's check
// goes on: a refusal by it is shown as a reading's, and Import stores
// nothing before the check has agreed.
// TfrmCsvMapping: the CSV mapping with a live preview.
#include "engine/ustatementimport.h"
#include "ui/uprogress.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

class TfrmCsvMapping : public QDialog {
  Q_OBJECT
 public:
  TfrmCsvMapping(const QByteArray& bytes, const TCsvMapping& mapping, const QString& name,
                 int currentYear, QWidget* parent = nullptr);

  TCsvMapping Mapping() const;
  QString Name() const;

  QComboBox* cmbName = nullptr;
  QComboBox* cmbDelimiter = nullptr;
  QComboBox* cmbEncoding = nullptr;
  QSpinBox* spnSkip = nullptr;
  QCheckBox* chkHeader = nullptr;
  QComboBox* cmbDate = nullptr;
  QComboBox* cmbPayee = nullptr;
  QComboBox* cmbNote = nullptr;
  QComboBox* cmbAmount = nullptr;
  QComboBox* cmbDebit = nullptr;
  QComboBox* cmbCredit = nullptr;
  QComboBox* cmbDecimal = nullptr;
  QComboBox* cmbThousands = nullptr;
  QComboBox* cmbDateFormat = nullptr;
  QTableWidget* grdPreview = nullptr;
  QLabel* lblProblem = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 public Q_SLOTS:
  void UpdatePreview();
  void cmbNameChange();
  void btnOKClick();

 private:
  void Show(const TCsvMapping& m);
  void FillColumns(int count);

  QByteArray m_bytes;
  int m_currentYear;
  bool m_filling = false;
};

class TfrmStatementImport : public QDialog {
  Q_OBJECT
 public:
  // `editing` tells whether a transaction is being entered in the main window
  // (Browse then refuses); `showMonth` is run after a successful import with
  // the account and the date of the latest stored row.
  explicit TfrmStatementImport(
      std::function<bool()> editing = {},
      std::function<void(std::int32_t account, const QDate& date)> showMonth = {},
      QWidget* parent = nullptr);
  ~TfrmStatementImport() override;

  // Shows the window modally. True when rows were stored.
  static bool Execute(std::function<bool()> editing,
                      std::function<void(std::int32_t account, const QDate& date)> showMonth,
                      QWidget* parent);

  // Reads a file as Browse does after the file dialog: the progress bar
  // moves and Cancel stops the reading.
  bool OpenFile(const QString& path);

  bool Imported() const { return m_imported; }
  bool Processing() const { return m_import.Running(); }
  TStatementImport& Importer() { return m_import; }

  QLineEdit* edtFile = nullptr;
  QPushButton* btnBrowse = nullptr;
  QPushButton* btnMapping = nullptr;
  QTableWidget* grdStatements = nullptr;
  QTableWidget* grdRows = nullptr;
  QLabel* lblBalance = nullptr;
  QPushButton* btnImport = nullptr;
  QPushButton* btnClose = nullptr;
  QPushButton* btnCancel = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* lblResult = nullptr;

 public Q_SLOTS:
  void btnBrowseClick();
  void btnMappingClick();
  void btnImportClick();
  void btnCancelClick();
  void btnCloseClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void FillStatements();
  void FillRows();
  void ShowBalance();
  void AccountChosen(int statement, int index);
  // After a reading: when it was cancelled, says so (true).
  bool ShowCancelledReading();
  void SetRunning(bool running);
  void CheckTick();
  int CurrentStatement() const;

  TStatementImport m_import;
  std::function<bool()> m_editing;
  std::function<void(std::int32_t, const QDate&)> m_showMonth;
  std::unique_ptr<tw::ui::TProgressCancel> m_progress;  // the bar and Cancel
  bool m_imported = false;
  bool m_filling = false;
  QTimer* m_checkTimer = nullptr;  // asks after libofx's check while it runs
};

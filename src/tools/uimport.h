#pragma once
// TfrmImport: the QIF import window. Browse chooses a file, Import reads it
// (engine/uqifimport.h does all reading and writing), a double-click links
// each account the file names to an account of the data file, Process writes
// the records in one store transaction while the progress bar moves; Cancel
// during Process rolls everything back.
#include "engine/uqifimport.h"
#include "ui/uprogress.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmImport : public QDialog {
  Q_OBJECT
 public:
  // `editing` tells whether a transaction is being entered in the main window
  // (Browse then refuses); `goToToday` is the main window's "Today" command,
  // run after a successful Process. Either may be empty.
  explicit TfrmImport(std::function<bool()> editing = {}, std::function<void()> goToToday = {},
                      QWidget* parent = nullptr);
  ~TfrmImport() override;

  // Creates the window, shows it modally and frees it. True when a file was
  // imported (the caller reloads its lists); `account` then names the data
  // file's account the last imported file's first record went into.
  static bool Execute(std::function<bool()> editing, std::function<void()> goToToday,
                      QWidget* parent, QString* account = nullptr);

  bool Imported() const { return m_imported; }
  const QString& ImportedAccount() const { return m_importedAccount; }
  bool Processing() const { return m_import.Running(); }
  const TQifImport& Importer() const { return m_import; }

  QGroupBox* GroupBox1 = nullptr;
  QLabel* lblChooseFile = nullptr;
  QLineEdit* edtImport = nullptr;
  QPushButton* btnBrowse = nullptr;
  QLabel* lblSetAccount = nullptr;
  QTreeWidget* lstAccountList = nullptr;
  QLabel* lblDateOrder = nullptr;
  QRadioButton* rdMonthFirst = nullptr;
  QRadioButton* rdDayFirst = nullptr;
  QCheckBox* chkSkipDuplicates = nullptr;
  QPushButton* btnProcess = nullptr;
  QPushButton* btnImport = nullptr;
  QPushButton* btnClose = nullptr;
  QPushButton* btnCancel = nullptr;  // shown while Process runs
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* lblReady = nullptr;
  QLabel* lblResult = nullptr;

 public Q_SLOTS:
  void btnBrowseClick();
  void btnImportClick();
  void lstAccountListDblClick();
  void btnProcessClick();
  void btnCancelClick();
  void btnCloseClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  // Enter, Space and F2 on the link list's row link it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillLinkList();
  // Enables what may be used while Process runs (Cancel only) or afterwards.
  void SetRunning(bool running);

  TQifImport m_import;
  std::function<bool()> m_editing;
  std::function<void()> m_goToToday;
  std::unique_ptr<tw::ui::TProgressCancel> m_progress;  // the bar and Cancel
  bool m_imported = false;
  QString m_importedAccount;
  bool m_processReady = false;  // Process may be pressed once the run ends
};

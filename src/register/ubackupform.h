#pragma once
// The progress window of backups and restores: from and to paths, a three-step
// progress bar and a Cancel button. Modeless; its owner drives it.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

enum class TBackupMode { Backup, Restore };

class TfrmBackup : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmBackup(QWidget* parent = nullptr);

  void SetMode(TBackupMode mode);  // before showing
  TBackupMode Mode() const { return m_mode; }
  void SetPaths(const QString& from, const QString& to);
  // One step of 33; past the end it starts again from the beginning.
  void StepIt();
  // True once the user pressed Cancel.
  bool Cancelled() const { return m_cancelled; }

  QLabel* lblFrom = nullptr;
  QLabel* lblFromText = nullptr;
  QLabel* lblTo = nullptr;
  QLabel* lblToText = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* imgCompress = nullptr;
  QLabel* imgDecompress = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* btnCancel = nullptr;

 Q_SIGNALS:
  void CancelRequested();

 public Q_SLOTS:
  void btnCancelClick();
  void FormActivate();

 protected:
  void showEvent(QShowEvent* event) override;
  // Esc is the Cancel button: the window has no other way for the user to close it.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TBackupMode m_mode = TBackupMode::Backup;
  bool m_cancelled = false;
};

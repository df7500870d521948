#pragma once
// The start-up splash: shown while the main window and the data module are
// made, closed by its timer. A busy cursor stays up while it is shown.
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

class TfrmSplash : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmSplash(QWidget* parent = nullptr);
  ~TfrmSplash() override;

  void SetProgress(int step);  // 0..3
  // "%d.%d.%d.%d" of the program version followed by two blanks.
  static QString VersionText();

  QLabel* Image1 = nullptr;  // the product picture, upper part
  QLabel* Image2 = nullptr;  // the band at the bottom
  QLabel* Label2 = nullptr;  // version, right-aligned at the bottom
  QProgressBar* ProgressBar1 = nullptr;
  QTimer* Timer1 = nullptr;  // 2000 ms, off at first; closes the window once

 public Q_SLOTS:
  void Timer1Timer();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // Closes the splash as soon as a dialog is shown, so nothing the user must
  // answer stands behind it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RestoreCursor();
  bool m_busyCursor = false;
};

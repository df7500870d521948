#pragma once
// Offered at start-up when the last data file is missing: create a new file,
// open another one, or leave. Closing the window without a choice means New.
#include <QDialog>

class QLabel;
class QToolButton;

enum class TFileNotFoundChoice { New, Open, Exit };

class TfrmFileNotFound : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmFileNotFound(QWidget* parent = nullptr);

  TFileNotFoundChoice Choice() const { return m_choice; }
  // Shows the window modally and returns the choice.
  static TFileNotFoundChoice Execute(QWidget* parent = nullptr);

  QLabel* Label4 = nullptr;
  QToolButton* btnNew = nullptr;
  QToolButton* btnOpen = nullptr;
  QToolButton* btnExit = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;

 public Q_SLOTS:
  void btnNewClick();
  void btnOpenClick();
  void btnExitClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Choose(TFileNotFoundChoice choice);
  TFileNotFoundChoice m_choice = TFileNotFoundChoice::New;
};

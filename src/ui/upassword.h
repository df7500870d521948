#pragma once
// The password dialog: asks for a data file's password on opening, and for a
// new one under "Password protection". The typed text leaves the dialog once,
// through TakePassword or Execute; the box is emptied as soon as it closes.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmPassword : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmPassword(QWidget* parent = nullptr);
  ~TfrmPassword() override;

  void SetMessage(const QString& text);  // replaces the default text of Label1
  // The text typed before OK (empty after Cancel or close); handed out once.
  QString TakePassword();
  // Shows the dialog modally and returns TakePassword().
  QString Execute();

  static constexpr int kMaxLength = 20;

  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* txtPassword = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 public Q_SLOTS:
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString m_password;
};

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
  // A new password is typed twice: OK takes it only when the two boxes agree
  // ("The two passwords differ." otherwise, and the dialog stays open with
  // both boxes emptied). Two empty boxes are the empty answer.
  void AskTwice();
  // The text typed before OK (empty after Cancel or close); handed out once.
  QString TakePassword();
  // Shows the dialog modally and returns TakePassword().
  QString Execute();

  static constexpr int kMaxLength = 20;

  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* txtPassword = nullptr;
  QLabel* lblConfirm = nullptr;
  QLineEdit* txtConfirm = nullptr;  // shown only when asking twice
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 public Q_SLOTS:
  void done(int r) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString m_password;
  bool m_twice = false;
};

/*
 * Asks for a password once or, after AskTwice, twice, and hands it over once. OK, Cancel, Escape
 * and closing the window all end in done, which either keeps the dialog open or stores the
 * accepted text in m_password, empties the boxes and lets QDialog close. TakePassword then empties
 * m_password. SetMessage and AskTwice belong before the dialog is shown, since showEvent sizes and
 * centres it by what it holds at that moment.
 */
#include "ui/upassword.h"
#include "ui/upictures.h"

#include "store/uprompt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmPassword::TfrmPassword(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName(QStringLiteral("frmPassword"));
  setWindowTitle(QStringLiteral("Please enter password"));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(LockPicture());
  Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setTextFormat(Qt::PlainText);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setText(
      QStringLiteral("The file that you are trying to open, is locked by a password.\n"
                     "Please enter the password to be able to open the file."));

  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword->setMaxLength(kMaxLength);
  txtPassword->setEchoMode(QLineEdit::Password);
  // Each typed character shows as "*" (the style's own mark is a bullet).
  txtPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  txtPassword->setToolTip(QStringLiteral("Enter your password here"));
  // No predictive input or IME history may see the password.
  txtPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                   Qt::ImhNoPredictiveText);

  lblConfirm = new QLabel(QStringLiteral("Type the password again:"), this);
  lblConfirm->setObjectName(QStringLiteral("lblConfirm"));
  txtConfirm = new QLineEdit(this);
  txtConfirm->setObjectName(QStringLiteral("txtConfirm"));
  // Both boxes need the same limit: 25 pasted characters are cut to the same 20 in each, while
  // unequal limits would make them differ.
  txtConfirm->setMaxLength(kMaxLength);
  txtConfirm->setEchoMode(QLineEdit::Password);
  txtConfirm->setStyleSheet(txtPassword->styleSheet());
  txtConfirm->setToolTip(QStringLiteral("Type the same password again"));
  txtConfirm->setInputMethodHints(txtPassword->inputMethodHints());
  lblConfirm->setBuddy(txtConfirm);
  // Hidden widgets take no room in the layout, so asking once shows a single box without a gap.
  lblConfirm->hide();
  txtConfirm->hide();

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);

  auto* right = new QVBoxLayout;
  right->addWidget(Label1);
  right->addWidget(txtPassword);
  right->addWidget(lblConfirm);
  right->addWidget(txtConfirm);
  right->addLayout(buttons);

  auto* main = new QHBoxLayout(this);
  main->setContentsMargins(12, 12, 12, 12);
  main->setSpacing(12);
  main->addWidget(Image1);
  main->addLayout(right, 1);

  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  setFixedWidth(460);

  // For a screen reader: the box is the password; the window's text tells
  // why it is asked (SetMessage changes it).
  txtPassword->setAccessibleName(QStringLiteral("Password"));
  Image1->setAccessibleName(QStringLiteral("Locked file"));
  setAccessibleDescription(Label1->text());
}

TfrmPassword::~TfrmPassword() {
  txtPassword->clear();
  txtConfirm->clear();
  m_password.clear();
}

void TfrmPassword::SetMessage(const QString& text) {
  Label1->setText(text);
  setAccessibleDescription(text);
}

void TfrmPassword::AskTwice() {
  m_twice = true;
  lblConfirm->show();
  txtConfirm->show();
}

// When asking twice, "abc" and Enter moves on to the second box; "abd" and Enter there empties
// both, while "abc" is accepted. Two empty boxes skip the first test, compare equal and give an
// empty password.
void TfrmPassword::done(int r) {
  if (r == QDialog::Accepted && m_twice) {
    // Enter after the first typing goes on to the second box.
    if (focusWidget() == txtPassword && !txtPassword->text().isEmpty() &&
        txtConfirm->text().isEmpty()) {
      txtConfirm->setFocus(Qt::TabFocusReason);
      return;
    }
    // One typo would lock the user out of the file: the two must agree.
    if (txtPassword->text() != txtConfirm->text()) {
      txtPassword->clear();
      txtConfirm->clear();
      txtPassword->setFocus(Qt::OtherFocusReason);
      ShowUserMessage(QStringLiteral("The two passwords differ."), TMessageKind::Warning);
      return;
    }
  }
  // A password nobody took after an earlier showing must not survive a Cancel. The new one is
  // stored before QDialog::done, because that call ends exec and emits the signals whose slots may
  // ask for it.
  m_password.clear();
  if (r == QDialog::Accepted) m_password = txtPassword->text();
  txtPassword->clear();
  txtConfirm->clear();
  QDialog::done(r);
}

QString TfrmPassword::TakePassword() {
  QString out;
  // The swap leaves m_password empty, so a second call returns an empty string.
  out.swap(m_password);
  return out;
}

QString TfrmPassword::Execute() {
  // Cancel and OK on an empty box both give an empty string; a caller that must tell them apart
  // can read result().
  exec();
  return TakePassword();
}

void TfrmPassword::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  adjustSize();
  if (QScreen* screen = parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen()) {
    // frameGeometry includes the title bar and move places the frame, so the two match. A frame of
    // 460 by 200 on a free area of 1920 by 1040 starting at (0, 0) lands at (730, 420).
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
  txtPassword->setFocus(Qt::OtherFocusReason);
}

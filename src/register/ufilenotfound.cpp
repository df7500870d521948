/*
 * Puts a fixed-size modal dialog together from three icon buttons, each paired with a label.
 * Execute runs it from the stack and reads the choice before the dialog is destroyed. The click
 * slots all go through Choose, which records the choice and ends the modal loop. A dialog
 * dismissed in another way never reaches Choose, so the value set by showEvent is what the caller
 * gets.
 */
#include "register/ufilenotfound.h"
#include "ui/uwidgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using tw::ui::Named;
using tw::ui::NewLabel;

namespace {
// A large icon button, the choice's picture.
QToolButton* IconButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                        const char* hint) {
  auto* b = Named(new QToolButton(parent), name, QLatin1String(hint));
  b->setIcon(parent->style()->standardIcon(icon));
  b->setIconSize(QSize(32, 32));
  b->setFixedSize(48, 48);
  b->setAutoRaise(false);
  return b;
}

// The choice's text, which gives its button's shortcut.
QLabel* ChoiceLabel(QWidget* parent, const char* name, const char* text, QWidget* buddy) {
  QLabel* l = NewLabel(QLatin1String(text), parent, name);
  l->setTextFormat(Qt::PlainText);
  l->setBuddy(buddy);
  return l;
}
}  // namespace

TfrmFileNotFound::TfrmFileNotFound(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmFileNotFound"));
  setWindowTitle(QStringLiteral("File not found ..."));

  Label4 = NewLabel(QStringLiteral("Select one of the options below"), this, "Label4");
  Label4->setTextFormat(Qt::PlainText);
  QFont bold = Label4->font();
  bold.setBold(true);
  Label4->setFont(bold);

  btnNew =
      IconButton(this, "btnNew", QStyle::SP_FileIcon, "Click here to create a new Tillwick file");
  btnOpen = IconButton(this, "btnOpen", QStyle::SP_DialogOpenButton,
                       "Click here to open an existing Tillwick file");
  btnExit = IconButton(this, "btnExit", QStyle::SP_BrowserStop, "Quit Tillwick");
  Label1 = ChoiceLabel(this, "Label1", "Create a new Tillwick file ...", btnNew);
  Label2 = ChoiceLabel(this, "Label2", "Open an existing Tillwick file ...", btnOpen);
  Label3 = ChoiceLabel(this, "Label3", "Exit the application", btnExit);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(8);
  grid->addWidget(btnNew, 0, 0);
  grid->addWidget(Label1, 0, 1);
  grid->addWidget(btnOpen, 1, 0);
  grid->addWidget(Label2, 1, 1);
  grid->addWidget(btnExit, 2, 0);
  grid->addWidget(Label3, 2, 1);
  grid->setColumnStretch(1, 1);

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(16, 14, 24, 16);
  main->setSpacing(14);
  main->addWidget(Label4);
  main->addLayout(grid);
  // Ties the dialog to its layout's size hint: it grows with the label texts and font, and the
  // user can't resize it.
  main->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnNew, &QToolButton::clicked, this, &TfrmFileNotFound::btnNewClick);
  connect(btnOpen, &QToolButton::clicked, this, &TfrmFileNotFound::btnOpenClick);
  connect(btnExit, &QToolButton::clicked, this, &TfrmFileNotFound::btnExitClick);
}

// Exit is accepted like the other two, so the result of exec cannot tell the choices apart;
// callers must read Choice. The value is stored first because accept ends the modal loop.
void TfrmFileNotFound::Choose(TFileNotFoundChoice choice) {
  m_choice = choice;
  accept();
}

void TfrmFileNotFound::btnNewClick() { Choose(TFileNotFoundChoice::New); }
void TfrmFileNotFound::btnOpenClick() { Choose(TFileNotFoundChoice::Open); }
void TfrmFileNotFound::btnExitClick() { Choose(TFileNotFoundChoice::Exit); }

void TfrmFileNotFound::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Clears the choice of an earlier showing, before the user can click.
  m_choice = TFileNotFoundChoice::New;
  if (QScreen* screen = parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen()) {
    // The frame rectangle is used because move positions the window with its frame. On a free area
    // of 1920 x 1040 at 0,0, a 400 x 240 frame goes to 760,400. Without a screen the position is
    // left alone.
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
}

TFileNotFoundChoice TfrmFileNotFound::Execute(QWidget* parent) {
  TfrmFileNotFound dlg(parent);
  dlg.exec();
  return dlg.Choice();
}

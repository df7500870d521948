/*
 * Shows a modeless window with the source and target paths, a moving bar and a Cancel button while
 * a backup or restore is under way. It does none of that work: the caller sets the mode and paths
 * and calls StepIt as the job goes on. The mode reaches the title and picture through
 * FormActivate, at once when the window is visible and otherwise when it is shown. Cancelling
 * emits CancelRequested, tells the user and closes the window; stopping the job is up to whoever
 * receives the signal.
 */
#include "register/ubackupform.h"
#include "ui/uwidgets.h"
#include "ui/upictures.h"

#include "store/uprompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr int kStep = 33;

// A label that shows its text as it is (file names may hold "<").
QLabel* PlainLabel(QWidget* parent, const char* name, const QString& text) {
  QLabel* l = tw::ui::NewLabel(text, parent, name);
  l->setTextFormat(Qt::PlainText);
  return l;
}
}  // namespace

// CustomizeWindowHint drops the default title bar buttons and just the title is asked back, so no
// close button is requested and the user is led to Cancel or Escape.
TfrmBackup::TfrmBackup(QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmBackup"));
  setModal(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  lblFrom = PlainLabel(this, "lblFrom", QStringLiteral("From"));
  lblTo = PlainLabel(this, "lblTo", QStringLiteral("To"));
  QFont bold = lblFrom->font();
  bold.setBold(true);
  lblFrom->setFont(bold);
  lblTo->setFont(bold);
  lblFromText = PlainLabel(this, "lblFromText", QStringLiteral("-"));
  lblFromText->setWordWrap(true);
  lblToText = PlainLabel(this, "lblToText", QStringLiteral("-"));
  lblToText->setWordWrap(true);
  for (QLabel* l : {lblFromText, lblToText}) {
    l->setMinimumWidth(300);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }

  Label1 = PlainLabel(this, "Label1", QStringLiteral("Please wait ..."));
  QFont large = Label1->font();
  large.setBold(true);
  large.setPointSizeF(large.pointSizeF() * 1.6);
  Label1->setFont(large);

  imgCompress = tw::ui::Named(new QLabel(this), "imgCompress");
  imgCompress->setPixmap(ArchivePicture(true));
  imgDecompress = tw::ui::Named(new QLabel(this), "imgDecompress");
  imgDecompress->setPixmap(ArchivePicture(false));
  imgDecompress->hide();

  ProgressBar1 = tw::ui::Named(new QProgressBar(this), "ProgressBar1");
  ProgressBar1->setRange(0, 99);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);

  btnCancel = tw::ui::Named(new QPushButton(QStringLiteral("&Cancel"), this), "btnCancel",
                            QStringLiteral("Cancel the current action"));

  auto* header = new QHBoxLayout;
  header->addWidget(Label1, 1, Qt::AlignVCenter);
  header->addWidget(imgCompress, 0, Qt::AlignTop | Qt::AlignRight);
  header->addWidget(imgDecompress, 0, Qt::AlignTop | Qt::AlignRight);

  auto* paths = new QGridLayout;
  paths->setHorizontalSpacing(10);
  paths->addWidget(lblFrom, 0, 0, Qt::AlignTop);
  paths->addWidget(lblFromText, 0, 1);
  paths->addWidget(lblTo, 1, 0, Qt::AlignTop);
  paths->addWidget(lblToText, 1, 1);
  paths->setColumnStretch(1, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnCancel);

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(14, 12, 14, 12);
  main->setSpacing(10);
  main->addLayout(header);
  main->addLayout(paths);
  main->addWidget(ProgressBar1);
  main->addLayout(buttons);

  connect(btnCancel, &QPushButton::clicked, this, &TfrmBackup::btnCancelClick);
  setFixedWidth(420);
  // The window is not visible yet, so this only records the mode; showEvent applies it later.
  SetMode(TBackupMode::Backup);
}

void TfrmBackup::SetMode(TBackupMode mode) {
  m_mode = mode;
  if (isVisible()) FormActivate();
}

void TfrmBackup::SetPaths(const QString& from, const QString& to) {
  lblFromText->setText(from);
  lblToText->setText(to);
  // The width is fixed and the paths wrap, so a longer path needs more height.
  if (isVisible()) adjustSize();
}

void TfrmBackup::StepIt() {
  // With a range of 0 to 99 the bar runs 0, 33, 66, 99; the next step would be 132, so it starts
  // again at 0. It shows that work goes on, not how much is done.
  const int next = ProgressBar1->value() + kStep;
  ProgressBar1->setValue(next > ProgressBar1->maximum() ? ProgressBar1->minimum() : next);
}

void TfrmBackup::FormActivate() {
  const bool backup = m_mode == TBackupMode::Backup;
  setWindowTitle(backup ? QStringLiteral("Backup") : QStringLiteral("Restore"));
  imgCompress->setVisible(backup);
  imgDecompress->setVisible(!backup);
}

void TfrmBackup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
  // The size has to be settled before centring, since the position is worked out from the frame's
  // width and height.
  adjustSize();
  // A window without a parent goes to the primary screen; with no screen at all it stays where it
  // is.
  if (QScreen* screen = parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen()) {
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    // move() places the frame's corner, not the content's, which is why the rectangle comes from
    // frameGeometry().
    move(r.topLeft());
  }
}

void TfrmBackup::btnCancelClick() {
  if (!m_cancelled) {
    // Set before the signal goes out, so a slot that leads back here finds it set and neither the
    // signal nor the message is repeated. A later click just closes the window.
    m_cancelled = true;
    Q_EMIT CancelRequested();
    ShowUserMessage(m_mode == TBackupMode::Backup ? QStringLiteral("Backup cancelled.")
                                                  : QStringLiteral("Restore cancelled."),
                    TMessageKind::BarError);
  }
  close();
}

void TfrmBackup::keyPressEvent(QKeyEvent* event) {
  // QDialog would answer Escape by rejecting the dialog, hiding it without CancelRequested while
  // the job ran on. Escape with a modifier is passed on like other keys.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    btnCancelClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

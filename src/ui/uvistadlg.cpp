/*
 * Shows a message window of fixed width, waits for an answer and returns it as text. The
 * constructor creates all the widgets once, with the pictures and the detail hidden; Setup then
 * fills in the texts, shows the parts that apply and clears the last answer. Once the window is
 * shown, showEvent centres it and sets the focus, and the button slots copy a caption kept by
 * Setup into m_result before closing. Execute runs the whole sequence. Setup must come before
 * exec, because height, focus and answer depend on what it stored.
 */
#include "ui/uvistadlg.h"

#include "ui/uwidgets.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 420;
constexpr int kCollapsedMinHeight = 150;
constexpr int kPictureSize = 48;

// The label keeps its full square even if the style delivers a smaller pixmap, so the text beside
// it starts at the same place for each picture. It starts hidden, and Setup uncovers the one that
// matches the icon kind.
QLabel* MakePicture(QWidget* parent, const char* name, QStyle::StandardPixmap which) {
  auto* l = tw::ui::Named(new QLabel(parent), name);
  l->setPixmap(parent->style()->standardIcon(which).pixmap(kPictureSize, kPictureSize));
  l->setFixedSize(kPictureSize, kPictureSize);
  l->setAlignment(Qt::AlignCenter);
  l->hide();
  return l;
}

// A QLabel left at its default format guesses whether a text is rich text, so the format is set
// explicitly. Mouse selection lets the user copy a message out of the window.
QLabel* MakeText(QWidget* parent, const char* name) {
  auto* l = tw::ui::Named(new QLabel(parent), name);
  l->setTextFormat(Qt::PlainText);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}
}  // namespace

// CustomizeWindowHint with WindowTitleHint asks for a title bar without requesting a close button.
// Escape still rejects the dialog, and m_result then stays empty.
TfrmVistaDlg::TfrmVistaDlg(QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmVistaDlg"));
  setModal(true);
  QPalette pal = palette();
  // Child widgets inherit this white, which is why the bottom strip sets a Window colour of its
  // own further down.
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  warnimg = MakePicture(this, "warnimg", QStyle::SP_MessageBoxWarning);
  infoimg = MakePicture(this, "infoimg", QStyle::SP_MessageBoxInformation);
  questionimg = MakePicture(this, "questionimg", QStyle::SP_MessageBoxQuestion);

  lblTopMessage = MakeText(this, "lblTopMessage");
  QFont bold = lblTopMessage->font();
  bold.setBold(true);
  lblTopMessage->setFont(bold);
  lblTopMessage->setAlignment(Qt::AlignCenter);
  lblTopMessage->setWordWrap(true);

  btnMore = new QPushButton(QStringLiteral("More"), this);
  btnMore->setObjectName(QStringLiteral("btnMore"));
  btnMore->setToolTip(QStringLiteral("Click here for a more detailed message"));
  btnMore->setFlat(true);
  // A push button in a dialog is auto-default unless told otherwise. Left that way, "More" would
  // take over the Enter key as soon as it had the focus; now Enter stays with the default button.
  btnMore->setAutoDefault(false);
  btnMore->setCursor(Qt::PointingHandCursor);

  lblMiddleMessage = MakeText(this, "lblMiddleMessage");
  lblMiddleMessage->setAlignment(Qt::AlignCenter);
  lblMiddleMessage->setWordWrap(true);
  lblMiddleMessage->hide();

  m_bottomStrip = new QFrame(this);
  m_bottomStrip->setObjectName(QStringLiteral("pnlBottom"));
  m_bottomStrip->setFrameShape(QFrame::NoFrame);
  QPalette stripPal = m_bottomStrip->palette();
  stripPal.setColor(QPalette::Window, QColor(240, 240, 240));
  m_bottomStrip->setPalette(stripPal);
  m_bottomStrip->setAutoFillBackground(true);

  lblBottomMessage = MakeText(m_bottomStrip, "lblBottomMessage");
  QPalette greyPal = lblBottomMessage->palette();
  greyPal.setColor(QPalette::WindowText, QColor(128, 128, 128));
  lblBottomMessage->setPalette(greyPal);
  lblBottomMessage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  Button1 = new QPushButton(m_bottomStrip);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(m_bottomStrip);
  Button2->setObjectName(QStringLiteral("Button2"));
  for (QPushButton* b : {Button1, Button2}) b->setMinimumWidth(75);

  // Hidden widgets take no room in a layout, so the three pictures share one place, and the
  // stretch below keeps the visible one at the top.
  auto* pictures = new QVBoxLayout;
  pictures->addWidget(warnimg);
  pictures->addWidget(infoimg);
  pictures->addWidget(questionimg);
  pictures->addStretch();

  auto* moreRow = new QHBoxLayout;
  moreRow->addStretch();
  moreRow->addWidget(btnMore);

  auto* topText = new QVBoxLayout;
  topText->addWidget(lblTopMessage, 1);
  topText->addLayout(moreRow);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(12, 12, 12, 4);
  top->setSpacing(12);
  top->addLayout(pictures);
  top->addLayout(topText, 1);

  auto* middle = new QVBoxLayout;
  middle->setContentsMargins(12, 0, 12, 8);
  middle->addWidget(lblMiddleMessage);

  auto* strip = new QHBoxLayout(m_bottomStrip);
  strip->setContentsMargins(12, 8, 12, 8);
  strip->addWidget(lblBottomMessage, 1);
  strip->addWidget(Button1);
  strip->addWidget(Button2);

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);
  main->addLayout(top);
  // The stretch gives spare height to the detail once it is shown, for example when the expanded
  // height is more than the text needs.
  main->addLayout(middle, 1);
  main->addWidget(m_bottomStrip);

  connect(btnMore, &QPushButton::clicked, this, &TfrmVistaDlg::btnMoreClick);
  connect(Button1, &QPushButton::clicked, this, &TfrmVistaDlg::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TfrmVistaDlg::Button2Click);

  // FitHeight computes the height for this same width, so the two must stay equal or wrapped text
  // would be measured wrongly.
  setFixedWidth(kWidth);

  // For a screen reader: the pictures say what they show (Setup gives the
  // window its message as the description).
  warnimg->setAccessibleName(QStringLiteral("Warning"));
  infoimg->setAccessibleName(QStringLiteral("Information"));
  questionimg->setAccessibleName(QStringLiteral("Question"));
  btnMore->setAccessibleDescription(btnMore->toolTip());
}

// Can be called again on the same window: it folds the detail away, brings "More" back if there is
// a detail, and drops the earlier answer. An icon kind other than the three tested here leaves all
// the pictures hidden.
void TfrmVistaDlg::Setup(const QString& caption, const QString& message, const QString& detail,
                         TIconKind icon, const QString& leftButton, const QString& rightButton,
                         const QString& bottom) {
  setWindowTitle(caption);
  lblTopMessage->setText(message);
  lblMiddleMessage->setText(detail);
  lblBottomMessage->setText(bottom);
  btnMore->setVisible(!detail.isEmpty());
  lblMiddleMessage->hide();

  warnimg->setVisible(icon == TIconKind::Warning);
  infoimg->setVisible(icon == TIconKind::Information);
  questionimg->setVisible(icon == TIconKind::Question);

  // The captions are kept as given: the result must not pick up any
  // accelerator "&" a platform theme may add to the button text.
  m_leftCaption = leftButton;
  m_rightCaption = rightButton;
  Button1->setText(leftButton);
  Button2->setText(rightButton);
  Button1->setVisible(!leftButton.isEmpty());
  Button2->setVisible(!rightButton.isEmpty());
  // The right button is the default when it has a caption, otherwise the left one. With "Yes" and
  // "No", Enter means "No"; with "OK" and an empty right caption, Enter means "OK". With two empty
  // captions there is no default button.
  Button1->setDefault(false);
  Button2->setDefault(!rightButton.isEmpty());
  Button1->setDefault(rightButton.isEmpty() && !leftButton.isEmpty());

  m_result.clear();
  // Has to follow the setVisible calls and the new texts, since the layout measures only widgets
  // that are not hidden.
  FitHeight(kCollapsedMinHeight);
  // The window's name is its caption; what it says is its description.
  setAccessibleDescription(message);
}

// Sets the height to the larger of the given minimum and what the layout needs at kWidth. With a
// minimum of 150, a need of 130 gives 150 and a need of 310 gives 310. The layout is activated
// first so that texts and visibility changed just before are counted.
void TfrmVistaDlg::FitHeight(int atLeast) {
  layout()->activate();
  const int need = layout()->totalHeightForWidth(kWidth);
  setFixedHeight(std::max(atLeast, need));
}

void TfrmVistaDlg::showEvent(QShowEvent* event) {
  // The base class goes first because it places the dialog itself; the move below then has the
  // last word.
  QDialog::showEvent(event);
  if (QScreen* screen = parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen()) {
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
  // The focus follows the same preference as the default button in Setup. isHidden asks for the
  // button's own flag, whatever the state of the window around it.
  if (!Button2->isHidden())
    Button2->setFocus(Qt::OtherFocusReason);
  else if (!Button1->isHidden())
    Button1->setFocus(Qt::OtherFocusReason);
}

void TfrmVistaDlg::btnMoreClick() {
  // The focus was on "More", which goes: the default button takes it.
  QPushButton* next = !Button2->isHidden() ? Button2 : Button1;
  // Must happen before the hide: hiding a focused widget makes Qt pass the focus on by itself, and
  // hasFocus would then be false. If both buttons are hidden, `next` is the hidden Button1 and the
  // focus is left alone.
  if (btnMore->hasFocus() && !next->isHidden()) next->setFocus(Qt::OtherFocusReason);
  // There is no way back to the short form until Setup runs again.
  btnMore->hide();
  lblMiddleMessage->show();
  setAccessibleDescription(lblTopMessage->text() + QLatin1Char('\n') + lblMiddleMessage->text());
  // A long detail may need more than the usual height; never cut it off.
  FitHeight(kExpandedHeight);
}

// Both buttons end in accept(), so the return code of exec cannot tell them apart; only m_result
// can, and it is set before the window closes.
void TfrmVistaDlg::Button1Click() {
  m_result = m_leftCaption;
  accept();
}

void TfrmVistaDlg::Button2Click() {
  m_result = m_rightCaption;
  accept();
}

// Blocks in exec until the window closes. Without a parent the active window is used, which also
// decides the screen in showEvent; if there is none either, the primary screen serves. The dialog
// lives on the stack, so the answer is returned by value before it is destroyed.
QString TfrmVistaDlg::Execute(const QString& caption, const QString& message, const QString& detail,
                              TIconKind icon, const QString& leftButton, const QString& rightButton,
                              const QString& bottom, QWidget* parent) {
  TfrmVistaDlg dlg(parent ? parent : QApplication::activeWindow());
  dlg.Setup(caption, message, detail, icon, leftButton, rightButton, bottom);
  dlg.exec();
  return dlg.Result();
}

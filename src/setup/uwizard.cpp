/*
 * Builds a dialog of five tab pages and drives it from one piece of state, the current index of
 * the tab widget. Next, Previous and a click on a tab all change that index; its signal then runs
 * UpdateHeader, which brings the header texts and both navigation buttons into line. The header
 * texts are filled at show time, not in the constructor. The order of the Page calls, the pg
 * constants and the entries of WizardPages must agree, because the index alone links them.
 */
#include "setup/uwizard.h"
#include "ui/uerrors.h"
#include "ui/upictures.h"

#include "setup/uoptions.h"
#include "setup/usetupcommands.h"
#include "ui/uwidgets.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Makes a read-only text box that looks like a label. Wrapping and scroll bars are off, so the
// size worked out at the end is what keeps the whole text visible.
QPlainTextEdit* Memo(QWidget* parent, const char* name, const QStringList& lines) {
  auto* m = tw::ui::Named(new QPlainTextEdit(parent), name);
  m->setReadOnly(true);
  m->setFrameShape(QFrame::NoFrame);
  // Tab and mouse clicks pass the text by, so the keyboard goes straight to the buttons and the
  // page tabs.
  m->setFocusPolicy(Qt::NoFocus);
  // The lines are the text's own line breaks; the box is sized to hold them.
  m->setLineWrapMode(QPlainTextEdit::NoWrap);
  m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No box of its own: the text reads as part of the page.
  QPalette pal = m->palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  m->setPalette(pal);
  // The viewport paints a background of its own, so the transparent base colour is not enough by
  // itself.
  m->viewport()->setAutoFillBackground(false);
  m->setPlainText(lines.join(QLatin1Char('\n')));
  // Wide enough for the longest line at the current font.
  const QFontMetrics fm(m->font());
  int widest = 0;
  for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
  // Both sides count, hence the doubling; the frame adds nothing while the shape is NoFrame.
  const int margin = 2 * static_cast<int>(m->document()->documentMargin()) + 2 * m->frameWidth();
  m->setMinimumWidth(widest + margin + 16);
  // One line more than the text has is allowed for. Three lines at a spacing of 16 with a margin
  // of 8 give 16 * 4 + 8 = 72 pixels.
  m->setFixedHeight(fm.lineSpacing() * (static_cast<int>(lines.size()) + 1) + margin);
  return m;
}

// Adds one page at the end of `tabs` and hands its text box back through `memo`. A button, if
// given, is moved from its first parent to the page and centred below the text.
QWidget* Page(QTabWidget* tabs, const char* name, const QString& caption, QPlainTextEdit** memo,
              const char* memoName, const QStringList& lines, QPushButton* button = nullptr) {
  auto* page = tw::ui::Named(new QWidget(tabs), name);
  *memo = Memo(page, memoName, lines);
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(12, 12, 12, 12);
  v->addWidget(*memo);
  if (button) {
    button->setParent(page);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(button);
    h->addStretch();
    v->addSpacing(8);
    v->addLayout(h);
  }
  // Takes up the spare height, so the text and button stay at the top when the window grows.
  v->addStretch(1);
  tabs->addTab(page, caption);
  return page;
}

// These captions are also state: UpdateHeader sets one of them on btnNext, and btnNextClick
// compares against kFinish to tell whether to close the wizard.
const QString kNext = QStringLiteral("&Next");
const QString kFinish = QStringLiteral("&Finish");

}  // namespace

// The window hints ask for a title bar without a close button. The setup buttons are made before
// the pages because Page takes them over, and the signals are connected last.
TfrmWizard::TfrmWizard(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("frmWizard"));
  setWindowTitle(QStringLiteral("Wizard"));

  // Header.
  auto* header = new QFrame(this);
  header->setObjectName(QStringLiteral("pnlHeader"));
  header->setAutoFillBackground(true);
  QPalette white = header->palette();
  white.setColor(QPalette::Window, Qt::white);
  header->setPalette(white);
  header->setFrameShape(QFrame::StyledPanel);
  lblTitle = new QLabel(header);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setTextFormat(Qt::PlainText);
  QFont bold = lblTitle->font();
  bold.setBold(true);
  // A font of 10 points becomes 11.5, so the title follows the size of the user's font.
  bold.setPointSizeF(bold.pointSizeF() * 1.15);
  lblTitle->setFont(bold);
  lblTitleText = new QLabel(header);
  lblTitleText->setObjectName(QStringLiteral("lblTitleText"));
  lblTitleText->setTextFormat(Qt::PlainText);
  Image1 = new QLabel(header);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(WizardPicture());
  auto* titles = new QVBoxLayout;
  titles->setSpacing(4);
  titles->addWidget(lblTitle);
  titles->addWidget(lblTitleText);
  auto* h = new QHBoxLayout(header);
  h->setContentsMargins(14, 8, 10, 8);
  // The stretch gives the titles all spare width and keeps the picture at the right edge.
  h->addLayout(titles, 1);
  h->addWidget(Image1, 0, Qt::AlignRight | Qt::AlignVCenter);

  // Pages.
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setTabPosition(QTabWidget::South);
  PageControl1->setToolTip(QStringLiteral("Click here to setup Options"));
  Button1 = tw::ui::MakeButton(this, "Button1", QStringLiteral("Setup Currencies"),
                               QStringLiteral("Click here to setup Currencies"));
  Button2 = tw::ui::MakeButton(this, "Button2", QStringLiteral("Setup Accounts"),
                               QStringLiteral("Click here to setup Accounts"));
  Button3 = tw::ui::MakeButton(this, "Button3", QStringLiteral("Setup Options"), QString());
  Page(PageControl1, "tsWelcome", QStringLiteral("Welcome"), &Memo1, "Memo1",
       {QStringLiteral("Welcome to the Tillwick new file creation wizard. Please follow "),
        QStringLiteral("the steps in this Wizard, so that they will aid you in setting your "),
        QStringLiteral("Tillwick database file properly.")});
  Page(PageControl1, "tsCurrency", QStringLiteral("Currency Setup"), &Memo3, "Memo3",
       {QStringLiteral("Please click the Setup Currencies button below to setup your base"),
        QStringLiteral("currency and other currencies you will be using in your newly created"),
        QStringLiteral("Tillwick database file. It is important to set your base currency"),
        QStringLiteral("correctly and set up-to-date rates for other currencies.")},
       Button1);
  Page(PageControl1, "tsAccount", QStringLiteral("Account Setup"), &Memo4, "Memo4",
       {QStringLiteral("Please click the Setup Accounts button below to setup the accounts"),
        QStringLiteral("that you will be working with. The default Cash and Savings accounts"),
        QStringLiteral("have been created automatically for you but can be altered or"),
        QStringLiteral("removed. You need to set the proper currency for the account to be"),
        QStringLiteral("able to work with multi-currency accounts.")},
       Button2);
  Page(PageControl1, "tsOptions", QStringLiteral("Options"), &Memo5, "Memo5",
       {QStringLiteral("Please click the Setup Options button below to setup the options for"),
        QStringLiteral("your newly created Tillwick file. It is important to set the decimal"),
        QStringLiteral("places precision you require as all calculations will be rounded by this"),
        QStringLiteral("setting.")},
       Button3);
  Page(PageControl1, "tsFinish", QStringLiteral("Finish"), &Memo2, "Memo2",
       {QStringLiteral("Click finish to start working with your newly created file. The file will"),
        QStringLiteral("be setup with the options you have selected in this Wizard.")});

  // Bottom panel.
  btnPrevious = tw::ui::MakeButton(this, "btnPrevious", QStringLiteral("&Previous"), QString());
  btnNext = tw::ui::MakeButton(this, "btnNext", kNext, QString());
  // Enter presses this button unless another push button has the focus, so on the last page it
  // finishes the wizard.
  btnNext->setDefault(true);
  btnCancel = tw::ui::MakeButton(this, "btnCancel", QStringLiteral("Cancel"),
                                 QStringLiteral("Cancel this Wizard"));
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(btnPrevious);
  bottom->addWidget(btnNext);
  bottom->addSpacing(12);
  bottom->addWidget(btnCancel);

  auto* main = new QVBoxLayout(this);
  // No margin at the top and sides, so the white header reaches the window's edges; the body below
  // brings its own margins.
  main->setContentsMargins(0, 0, 0, 10);
  main->addWidget(header);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(10, 6, 10, 0);
  body->addWidget(PageControl1, 1);
  body->addLayout(bottom);
  main->addLayout(body, 1);

  // Adding the first tab already changes the current index, from -1 to 0. Connected before the
  // pages were added, this would run UpdateHeader while btnPrevious and btnNext are still null.
  connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmWizard::PageControl1Change);
  connect(btnNext, &QPushButton::clicked, this, &TfrmWizard::btnNextClick);
  connect(btnPrevious, &QPushButton::clicked, this, &TfrmWizard::btnPreviousClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmWizard::btnCancelClick);
  connect(Button1, &QPushButton::clicked, this, &TfrmWizard::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TfrmWizard::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TfrmWizard::Button3Click);

  // Keyboard and reader: the page tabs are named, and each tab's hint (which
  // the reader gives as its description) is its page's text, which takes no
  // focus of its own; the white header keeps dark text whatever the palette.
  PageControl1->setAccessibleName(QStringLiteral("Wizard pages"));
  // Each page holds exactly one text box, so the first one found is the right one. The line breaks
  // become spaces in a copy; the page keeps its own.
  for (int i = 0; i < PageControl1->count(); ++i)
    if (const auto* memo = PageControl1->widget(i)->findChild<QPlainTextEdit*>())
      PageControl1->setTabToolTip(i,
                                  memo->toPlainText().replace(QLatin1Char('\n'), QLatin1Char(' ')));
  white.setColor(QPalette::WindowText, Qt::black);
  // The label got a copy of the palette earlier, so the added text colour counts only once it is
  // set again.
  header->setPalette(white);
}

void TfrmWizard::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous event comes from the window system, for example when a minimised window is
  // restored. It must not throw the user back to the first page.
  if (event->spontaneous()) return;
  FormShow();
  // The size is settled after the header has its texts and before centring, which depends on the
  // final size.
  adjustSize();
  tw::ui::CentreOnScreen(this);
}

// Starts the wizard afresh on each show the program asks for: the texts are filled, then the first
// page is chosen.
void TfrmWizard::FormShow() {
  WizardPages = {{
      {QStringLiteral("Welcome"),
       QStringLiteral("Welcome to the New Tillwick file creation wizard.")},
      {QStringLiteral("Currency Setup"),
       QStringLiteral("Setup the base currency and other currencies you will use.")},
      {QStringLiteral("Account Setup"),
       QStringLiteral("Setup the accounts you will be using in Tillwick.")},
      {QStringLiteral("Options"), QStringLiteral("Configure Tillwick options.")},
      {QStringLiteral("Finish"), QStringLiteral("Click Finish to create New Tillwick file...")},
  }};
  PageControl1->setCurrentIndex(pgWelcome);
  // Called directly because setCurrentIndex sends no signal when the first page is already
  // current, as on the first show; the header would stay empty.
  UpdateHeader();
}

void TfrmWizard::UpdateHeader() {
  const int page = PageControl1->currentIndex();
  // The index is -1 when a tab widget has no page; the check keeps such a value out of the array.
  if (page >= 0 && page < static_cast<int>(WizardPages.size())) {
    lblTitle->setText(WizardPages[page].Title);
    lblTitleText->setText(WizardPages[page].Description);
  }
  btnPrevious->setEnabled(page != pgWelcome);
  // Changes what the next click does as well as the caption, and changes it back when the user
  // leaves the last page.
  btnNext->setText(page == pgFinish ? kFinish : kNext);
}

void TfrmWizard::PageControl1Change() { UpdateHeader(); }

void TfrmWizard::btnNextClick() {
  if (btnNext->text() == kFinish) {
    accept();
    return;
  }
  const int page = PageControl1->currentIndex();
  // Keeps the index in range if the caption and the page ever disagree: from 3 it goes to 4, from
  // 4 nowhere.
  if (page >= pgFinish) return;
  PageControl1->setCurrentIndex(page + 1);  // the header follows through PageControl1Change
}

void TfrmWizard::btnPreviousClick() {
  const int page = PageControl1->currentIndex();
  if (page <= pgWelcome) return;
  PageControl1->setCurrentIndex(page - 1);
}

// Differs from Finish in the dialog's result alone: Rejected here, Accepted there.
void TfrmWizard::btnCancelClick() { reject(); }

// The setup clicks leave the current page as it is, so the user moves on with Next or may open the
// same window again.
void TfrmWizard::Button1Click() {
  ReportErrors([this] { RunCurrencyList(this); });
}

void TfrmWizard::Button2Click() {
  // No account is selected in the wizard.
  ReportErrors([this] { RunAccountSetup(this, QString()); });
}

void TfrmWizard::Button3Click() {
  ReportErrors([this] {
    TfrmOptions frm(this);
    // Blocks until the options window is closed, so the local object outlives its use. The result
    // is ignored: the wizard carries on alike after either answer.
    frm.exec();
  });
}

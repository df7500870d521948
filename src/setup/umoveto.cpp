/*
 * Moves the transactions of one payee or category to another item picked from a list, then offers
 * to delete the item they came from. The constructor only lays out the controls; each show looks
 * the source name up by its id and fills the target list from the same name table. A click on Move
 * checks the target, asks, moves, and asks once more before the delete. The source stays
 * identified by id throughout, while the target is passed on by name.
 */
#include "setup/umoveto.h"
#include "ui/uerrors.h"

#include "engine/ulookups.h"
#include "ui/ucombo.h"
#include "ui/uwidgets.h"
#include "store/uprompt.h"
#include "store/usettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tw::ui;

TfrmMove::TfrmMove(TItemKind kind, std::int32_t sourceId, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_kind(kind),
      m_sourceId(sourceId) {
  setObjectName(QStringLiteral("frmMove"));
  setWindowTitle(QStringLiteral("Move"));

  GroupBox1 = new QGroupBox(QStringLiteral("Move options"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));

  auto* intro =
      new QLabel(QStringLiteral("You will be moving all transaction present in"), GroupBox1);
  intro->setObjectName(QStringLiteral("Label1"));
  lblMoveFrom = new QLabel(GroupBox1);
  lblMoveFrom->setObjectName(QStringLiteral("lblMoveFrom"));
  lblMoveFrom->setTextFormat(Qt::PlainText);
  lblMoveFrom->setToolTip(QStringLiteral("The item that will be moved"));
  lblMoveFrom->setFrameShape(QFrame::StyledPanel);
  lblMoveFrom->setFrameShadow(QFrame::Sunken);
  lblMoveFrom->setMinimumHeight(24);
  lblMoveFrom->setAutoFillBackground(true);
  // Kept as a local because the end of the constructor adds the text colour to this same palette
  // and sets it again.
  QPalette boxPal = lblMoveFrom->palette();
  boxPal.setColor(QPalette::Window, boxPal.color(QPalette::Base));
  lblMoveFrom->setPalette(boxPal);
  auto* to = new QLabel(QStringLiteral("To"), GroupBox1);
  to->setObjectName(QStringLiteral("Label2"));
  cmbMoveTo = tw::ui::NewDropDown(GroupBox1, "cmbMoveTo",
                                  QStringLiteral("Where do you want to move the item to..."));
  // The mnemonic given to this label further down works through the buddy; without it Alt+T would
  // have no list to go to.
  to->setBuddy(cmbMoveTo);

  auto* grid = new QGridLayout(GroupBox1);
  grid->addWidget(intro, 0, 0, 1, 2);
  grid->addWidget(lblMoveFrom, 1, 0, 1, 2);
  grid->addWidget(to, 2, 0);
  grid->addWidget(cmbMoveTo, 2, 1);
  grid->setColumnStretch(1, 1);

  // Has to come before the connects below: both button members are null until this call sets them.
  auto* buttons = MakeSaveCancelRow(
      this, btnMove, {"btnMove", QStringLiteral("Move"), QStringLiteral("Move the item")}, btnClose,
      {"btnClose", QStringLiteral("Close"), QStringLiteral("Close this window")}, false);

  LayOutBoxAndButtons(this, GroupBox1, buttons, 360);

  ConnectReported(btnMove, this, &TfrmMove::btnMoveClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmMove::btnCloseClick);

  // Keyboard and reader: "To" moves the focus to its list; the item moved is
  // read in the box colours it is shown in.
  to->setText(QStringLiteral("&To"));
  // boxPal still holds the Base background from above, so setting it again keeps that background
  // and adds the text colour that belongs to it.
  boxPal.setColor(QPalette::WindowText, boxPal.color(QPalette::Text));
  lblMoveFrom->setPalette(boxPal);
}

// The names are read at each show, not at construction, so they are current when the window
// appears.
void TfrmMove::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(this);
  ReportErrors([this] { FormShow(); });
}

// The kind picks both the title and the name table. A kind other than Category is titled as Payee.
void TfrmMove::FormShow() {
  GroupBox1->setTitle(m_kind == TItemKind::Category ? QStringLiteral("Move options for Category")
                                                    : QStringLiteral("Move options for Payee"));
  lblMoveFrom->setText(NameById(NameTable(m_kind), m_sourceId));
  FillNameCombo(cmbMoveTo, NameTable(m_kind));
}

// Each early return leaves the dialog open, so the user can pick another target or close it.
void TfrmMove::btnMoveClick() {
  const QString source = lblMoveFrom->text();
  // An index below 0 means nothing is chosen. It becomes an empty text here, so the one check
  // below covers both cases.
  const QString target = cmbMoveTo->currentIndex() < 0 ? QString() : cmbMoveTo->currentText();
  if (target.isEmpty()) {
    ShowUserMessage(QStringLiteral("Select where you want to move the transactions."),
                    TMessageKind::Information);
    cmbMoveTo->setFocus(Qt::OtherFocusReason);
    return;
  }
  // A target that resolves to the source row itself (the same name in other
  // letter case) is the same item too: moving there and deleting the "emptied"
  // source would take the transactions' item away.
  if (target == source || IdByName(NameTable(m_kind), target) == m_sourceId) {
    ShowUserMessage(QStringLiteral("Transactions are already in ") + source +
                        QStringLiteral(" you cannot move them to the same section"),
                    TMessageKind::Information);
    cmbMoveTo->setFocus(Qt::OtherFocusReason);
    return;
  }
  const QString answer =
      ShowMessageDialog(QStringLiteral("Move"),
                        QStringLiteral("Do you wish to move all transaction from ") + source +
                            QStringLiteral(" to ") + target + QStringLiteral("?"),
                        QString(), TIconKind::Question, QStringLiteral("Move"),
                        QStringLiteral("Cancel"), VendorSite());
  // The answer is compared with the caption of the confirming button, so the two texts must change
  // together. With another answer nothing has been moved yet.
  if (answer != QLatin1String("Move")) return;
  // Stops before the delete question when the move returns false; otherwise a source that still
  // holds its transactions could be deleted.
  if (!MoveItemTransactions(m_kind, m_sourceId, target)) return;
  QString question = QStringLiteral("The items have been moved and now ") + source +
                     QStringLiteral(" is empty. Do you wish to delete ") + source +
                     QStringLiteral("?");
  // Nothing should be left; say so if something is, since the delete keeps them item-less.
  if (const int left = ItemUseCountById(m_kind, m_sourceId); left > 0)
    question += QStringLiteral("\n") + QString::number(left) +
                QString::fromUtf8(
                    left == 1 ? " transaction still uses it and will be kept with an empty item."
                              : " transactions still use it and will be kept with an empty item.");
  // Declining skips only the delete. The move stays done and the dialog stays open.
  if (!AskYesNo(question)) return;
  DeleteItemById(m_kind, m_sourceId);
  ShowUserMessage(QStringLiteral("Deleted ") + source, TMessageKind::Information);
  accept();
}

// Gives the same result code as a finished delete, so a caller cannot tell from it whether
// anything was moved.
void TfrmMove::btnCloseClick() { accept(); }

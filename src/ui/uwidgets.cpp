/*
 * Creates and places controls that several windows need, and holds the rules for typing numbers.
 * The factories hand each control to the parent they are given, which then owns it. Number input
 * has two layers: TNumberKeyFilter sees a key press before the box does and turns a local decimal
 * key into ".", while TNumberValidator judges the text that would result, wherever it came from.
 * The filter has to be installed on a box, and the validator set on it, to have any effect.
 */
#include "ui/uwidgets.h"

#include "store/uprompt.h"
#include "store/usettings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolTip>
#include <QComboBox>
#include <QMenu>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

namespace tw::ui {

QAction* NamedAction(QMenu* menu, const QString& text, const char* name) {
  return Named(menu->addAction(text), name);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
  auto* b = Named(new QPushButton(text, parent), name, hint);
  b->setAutoDefault(false);
  return b;
}

// Both button pointers are outputs and are overwritten. The buttons belong to `parent` at once,
// but the returned row has no parent yet: it must be added to a layout, as LayOutBoxAndButtons
// does.
QHBoxLayout* MakeSaveCancelRow(QWidget* parent, QPushButton*& confirm,
                               const TButtonSpec& confirmSpec, QPushButton*& leave,
                               const TButtonSpec& leaveSpec, bool confirmIsDefault) {
  confirm = MakeButton(parent, confirmSpec.name, confirmSpec.text, confirmSpec.hint);
  if (confirmIsDefault) {
    // MakeButton has just switched auto-default off; the confirming button is the exception.
    confirm->setAutoDefault(true);
    confirm->setDefault(true);
  }
  leave = MakeButton(parent, leaveSpec.name, leaveSpec.text, leaveSpec.hint);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(confirm);
  row->addWidget(leave);
  return row;
}

// Expects a dialog without a layout, since Qt does not replace an existing one. SetFixedSize ties
// the dialog to its layout's size hint: the user cannot resize it, and it follows when the
// contents grow. The minimum width of the box is therefore what widens the dialog.
void LayOutBoxAndButtons(QWidget* dialog, QWidget* box, QLayout* buttons, int boxMinimumWidth) {
  auto* main = new QVBoxLayout(dialog);
  main->addWidget(box);
  main->addLayout(buttons);
  main->setSizeConstraint(QLayout::SetFixedSize);
  box->setMinimumWidth(boxMinimumWidth);
}

QTreeWidget* MakeListBox(QWidget* parent, const QStringList& headers) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QStringLiteral("lstItems"));
  list->setColumnCount(headers.size());
  list->setHeaderLabels(headers);
  list->setSortingEnabled(false);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  // Lets the view measure one row and use that height for the others, so rows of differing heights
  // must not be put in this list.
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->header()->setSectionsClickable(false);
  list->header()->setSectionsMovable(false);
  list->header()->setStretchLastSection(true);
  return list;
}

QTreeWidgetItem* SelectedRow(QTreeWidget* list) {
  const QList<QTreeWidgetItem*> rows = list->selectedItems();
  return rows.isEmpty() ? nullptr : rows.first();
}

// Ctrl, Alt and Meta are ruled out first, so Ctrl+"," stays a shortcut. The "." of the main
// keyboard yields false here and takes the ordinary path through Drops.
bool IsDecimalKey(const QKeyEvent* key) {
  const QString text = key->text();
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (text == QLatin1String(",")) return true;
  if (!(key->modifiers() & Qt::KeypadModifier)) return false;
  // The keypad's decimal key arrives as Period or Comma, carrying ".", "," or
  // the locale's own separator.
  return key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma ||
         (!text.isEmpty() && text == QLocale().decimalPoint());
}

void TypeDecimalPoint(QLineEdit* box) {
  if (!box->text().contains(QLatin1Char('.'))) {
    // insert works at the cursor and replaces a selection, just as typing would: "125" with the
    // cursor after the 2 becomes "12.5".
    box->insert(QStringLiteral("."));
    return;
  }
  const QString hint =
      QStringLiteral("The decimal point is \".\", and this box already holds one.");
  ShowUserMessage(hint, TMessageKind::BarError);
  if (box->window()->isModal())
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), hint, box);
}

// With "1.5" in the box, "7" passes, while "." and "x" are dropped. Arrow keys carry no text and
// pass at the first test. A text of several characters is dropped whole.
bool TNumberKeyFilter::Drops(const QLineEdit* box, const QString& typed) {
  if (typed.isEmpty()) return false;
  const QChar c = typed.at(0);
  if (typed.size() == 1 && c == QLatin1Char('\b')) return false;
  if (typed.size() == 1 && !c.isPrint()) return false;  // Tab, Enter, Escape, shortcuts
  if (typed.size() != 1) return true;
  // Compared with '0' and '9' instead of isDigit, which would also let through the digits of other
  // scripts.
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return false;
  if (c == QLatin1Char('.')) return box->text().contains(QLatin1Char('.'));
  return true;
}

bool TNumberKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool shortcut =
        key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Comes before the general test because Drops would discard a ",". Returning true ends the
    // event here, so the box does not receive the key a second time.
    if (box && IsDecimalKey(key)) {
      TypeDecimalPoint(box);
      return true;
    }
    if (box && !shortcut && Drops(box, key->text())) return true;
  }
  return QObject::eventFilter(watched, event);
}

TNumberValidator::TNumberValidator(QObject* parent, std::function<bool()> allowMinus,
                                   bool allowPoint)
    : QValidator(parent), m_allowMinus(std::move(allowMinus)), m_allowPoint(allowPoint) {}

// Answers Acceptable or Invalid, never Intermediate, so an empty box is acceptable. The second
// separator is refused: "1,250.00" counts two points and is Invalid. m_allowMinus is asked on
// every call, so its answer may change while the box exists; an empty function means no minus.
QValidator::State TNumberValidator::validate(QString& input, int&) const {
  const bool minus = m_allowMinus && m_allowMinus();
  int points = 0;
  for (const QChar c : input) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) continue;
    if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && m_allowPoint && ++points == 1) continue;
    if (c == QLatin1Char('-') && minus) continue;
    return Invalid;
  }
  // A pasted "12,50" is 12.50, never 1250.
  input.replace(QLatin1Char(','), QLatin1Char('.'));
  return Acceptable;
}

void SetLimitedText(QLineEdit* box, const QString& text, int limit) {
  // The limit has to be set before the text, because QLineEdit cuts a text to its maximum length.
  // With a limit of 10, a text of 14 characters raises the maximum to 14, and one of 4 leaves it
  // at 10.
  box->setMaxLength(text.size() > limit ? text.size() : limit);
  box->setText(text);
}

void CentreOnScreen(QWidget* window) {
  QScreen* screen =
      window->parentWidget() ? window->parentWidget()->screen() : QApplication::primaryScreen();
  if (!screen) return;
  QRect r = window->frameGeometry();
  r.moveCenter(screen->availableGeometry().center());
  window->move(r.topLeft());
}

// `owner` may be any control, as its top-level window is used. An owner that is null or not
// visible offers no useful position, hence the fallback to the screen.
void CentreOver(QWidget* window, QWidget* owner) {
  QWidget* top = owner ? owner->window() : nullptr;
  if (!top || !top->isVisible()) {
    CentreOnScreen(window);
    return;
  }
  QRect r = window->frameGeometry();
  r.moveCenter(top->frameGeometry().center());
  window->move(r.topLeft());
}

QLabel* NewEmptyGridNotice(const QString& text, QWidget* parent, const char* name) {
  auto* l = Named(new QLabel(text, parent), name);
  l->setAlignment(Qt::AlignCenter);
  l->setWordWrap(true);
  QFont big = l->font();
  big.setBold(true);
  // Scaled from the font the label inherited, so the notice grows with the application's font: 10
  // points become 15.
  big.setPointSizeF(big.pointSizeF() * 1.5);
  l->setFont(big);
  return l;
}

QComboBox* NewDropDown(QWidget* parent, const char* name, const QString& hint) {
  auto* c = Named(new QComboBox(parent), name, hint);
  c->setEditable(false);
  return c;
}

QLabel* NewLabel(const QString& text, QWidget* parent, const char* name) {
  auto* l = new QLabel(text, parent);
  return name ? Named(l, name) : l;
}

}  // namespace tw::ui

#include "register/umainaccess.h"
#include "register/umain.h"

#include "register/uentrypanel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <utility>

namespace {

template <class W>
W* Child(QObject* window, const char* name) {
  return window->findChild<W*>(QLatin1String(name));
}

// The earliest and latest years the register can show.
constexpr int kFirstYear = 1950;
constexpr int kLastYear = 2500;

// Makes the entry panel's mnemonics (Alt+S for Save, Alt+P, Alt+G, Alt+A)
// win over the menu bar's while the focus is in the panel: the same letter
// on a menu (Alt+S for Setup) would otherwise take the key.
class TPanelMnemonics : public QObject {
 public:
  TPanelMnemonics(QWidget* section, QObject* parent) : QObject(parent), m_section(section) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
      return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::AltModifier || !m_section) return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !m_section->isAncestorOf(focus) || watched != focus) return false;
    QWidget* target = Target(key->key());
    if (!target) return false;
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();  // the key comes to the focused box, not to the menu bar
      return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(target)) {
      if (button->focusPolicy() != Qt::NoFocus) button->setFocus(Qt::ShortcutFocusReason);
      button->click();
    } else {
      target->setFocus(Qt::ShortcutFocusReason);
    }
    return true;
  }

 private:
  // The enabled, visible button or labelled box of the panel whose mnemonic is Alt+`key`.
  QWidget* Target(int key) const {
    const QKeySequence wanted(Qt::ALT | Qt::Key(key));
    const auto usable = [](QWidget* w) { return w && w->isVisible() && w->isEnabled(); };
    for (QAbstractButton* b : m_section->findChildren<QAbstractButton*>())
      if (usable(b) && QKeySequence::mnemonic(b->text()) == wanted) return b;
    for (QLabel* l : m_section->findChildren<QLabel*>())
      if (l->buddy() && usable(l->buddy()) && QKeySequence::mnemonic(l->text()) == wanted)
        return l->buddy();
    return nullptr;
  }

  QPointer<QWidget> m_section;
};

// A month typed as "3/2024", "03/2024", "March 2024", "mar 2024" or a month
// alone (of `shownYear`); nothing when it names no month of 1950 to 2500.
std::optional<std::pair<int, int>> ParseTypedMonth(const QString& typed, int shownYear) {
  const QString text = typed.simplified();
  static const QRegularExpression numeric(QStringLiteral("^(\\d{1,2})\\s*[/.-]\\s*(\\d{4})$"));
  static const QRegularExpression named(QStringLiteral("^([A-Za-z]+)\\.?(?:\\s+(\\d{4}))?$"));
  int month = 0;
  int year = shownYear;
  if (const auto m = numeric.match(text); m.hasMatch()) {
    month = m.captured(1).toInt();
    year = m.captured(2).toInt();
  } else if (const auto n = named.match(text); n.hasMatch()) {
    const QString word = n.captured(1).toLower();
    const QLocale english(QLocale::English);
    for (int i = 1; i <= 12 && month == 0; ++i) {
      const QString full = english.standaloneMonthName(i).toLower();
      if (word.size() >= 3 && full.startsWith(word)) month = i;
    }
    if (!n.captured(2).isEmpty()) year = n.captured(2).toInt();
  }
  if (month < 1 || month > 12 || year < kFirstYear || year > kLastYear) return std::nullopt;
  return std::make_pair(month, year);
}

// "Go to Month": one box for a typed month; a text that names no month keeps
// the box open with the reason under it.
class TfrmGoToMonth : public QDialog {
 public:
  TfrmGoToMonth(QWidget* parent, int shownYear) : QDialog(parent), m_shownYear(shownYear) {
    setObjectName(QStringLiteral("frmGoToMonth"));
    setWindowTitle(QStringLiteral("Go to Month"));
    auto* label = new QLabel(QStringLiteral("&Month and year:"), this);
    edtMonth = new QLineEdit(this);
    edtMonth->setObjectName(QStringLiteral("edtMonth"));
    edtMonth->setToolTip(QStringLiteral("Type a month, such as 03/2024 or March 2024"));
    label->setBuddy(edtMonth);
    lblProblem = new QLabel(this);
    lblProblem->setObjectName(QStringLiteral("lblProblem"));
    lblProblem->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* v = new QVBoxLayout(this);
    v->addWidget(label);
    v->addWidget(edtMonth);
    v->addWidget(lblProblem);
    v->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  }
  void accept() override {
    const auto chosen = ParseTypedMonth(edtMonth->text(), m_shownYear);
    if (!chosen) {
      const QString why = QStringLiteral("Type a month from 01/1950 to 12/2500, such as 03/2024.");
      lblProblem->setText(why);
      // The reader hears the reason; the typed text stays for correcting.
      QAccessibleEvent changed(lblProblem, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&changed);
      edtMonth->setFocus(Qt::OtherFocusReason);
      edtMonth->selectAll();
      return;
    }
    month = chosen->first;
    year = chosen->second;
    QDialog::accept();
  }

  QLineEdit* edtMonth = nullptr;
  QLabel* lblProblem = nullptr;
  int month = 0;
  int year = 0;

 private:
  int m_shownYear;
};

// A command of the window with its shortcut, shown in the Misc menu.
QAction* AddCommand(QMenu* menu, QWidget* window, const QString& text, const char* name,
                    const QKeySequence& keys) {
  auto* a = new QAction(text, window);
  a->setObjectName(QLatin1String(name));
  a->setShortcut(keys);
  a->setShortcutContext(Qt::WindowShortcut);
  window->addAction(a);  // works with the menu closed or missing
  if (menu) menu->addAction(a);
  return a;
}

}  // namespace

TMainAccess::TMainAccess(TfrmMain* window) : QObject(window), m_window(window) {
  // --- Names and buddies of the account panel and the month panel.
  auto* account = Child<QComboBox>(m_window, "cmbAccounts");
  if (auto* label = Child<QLabel>(m_window, "Label7"); label && account) {
    label->setText(QStringLiteral("A&ccount"));  // Alt+C: the account box
    label->setBuddy(account);
  }
  if (auto* b = Child<QPushButton>(m_window, "btnNewAccount"))
    b->setAccessibleName("Edit Accounts");
  if (auto* balance = Child<QLabel>(m_window, "lblAccountStatus"))
    balance->setAccessibleName(QStringLiteral("Balance"));
  if (auto* years = Child<QComboBox>(m_window, "edtYears")) years->setAccessibleName("Year");
  if (auto* b = Child<QPushButton>(m_window, "btnLessDate")) b->setAccessibleName("Previous Month");
  if (auto* b = Child<QPushButton>(m_window, "btnMoreDate")) b->setAccessibleName("Next Month");
  if (auto* months = Child<QToolButton>(m_window, "btnMonths")) {
    // Its caption is the month's name; the reader hears what it is for too.
    months->setAccessibleDescription(months->toolTip());
  }
  if (auto* grid = Child<QTableView>(m_window, "strGridTransactions")) {
    grid->setAccessibleName(QStringLiteral("Register"));
    grid->setAccessibleDescription(
        QStringLiteral("The transactions of the shown account and month; Tab leaves the list."));
  }

  // --- The entry panel's boxes, each under its own label (the group box's
  // caption is what a reader would hear otherwise).
  if (auto* section = Child<QWidget>(m_window, "pnlSection")) {
    auto* box = Child<QGroupBox>(section, "GroupBoxTransaction");
    const auto bind = [box](const char* label, const char* control) {
      auto* l = box ? Child<QLabel>(box, label) : nullptr;
      auto* c = box ? Child<QWidget>(box, control) : nullptr;
      if (l && c && !l->buddy()) l->setBuddy(c);
    };
    bind("lblTrnNumber", "txtTrnNumber");
    bind("lblDate", "TrnDate");
    bind("lblNote", "memoNote");
    bind("lblType", "cmbReconciled");
    bind("lblTransferText", "cmbTransferTo");
    if (auto* w = Child<QWidget>(section, "txtOtherTransactionNo"))
      w->setAccessibleName(QStringLiteral("Other Transaction Number"));
    if (auto* w = Child<QWidget>(section, "btnPayee1")) w->setAccessibleName("Edit Payees");
    if (auto* w = Child<QWidget>(section, "btnCategory1")) w->setAccessibleName("Edit Categories");
    if (auto* calc = Child<QToolButton>(section, "btnCalculator")) {
      calc->setAccessibleName(QStringLiteral("Calculator"));
      calc->setShortcut(QKeySequence(Qt::Key_F9));  // not a Tab stop: its key instead
    }
    if (auto* tabs = Child<QTabBar>(section, "tbPayReceive"))
      tabs->setAccessibleName(QStringLiteral("Transaction Type"));
    if (auto* bar = Child<QLabel>(section, "WarningBar"))
      bar->setAccessibleDescription(QStringLiteral("Messages"));
    new TPanelMnemonics(section, m_window);
  }

  // --- Month commands: keys and Misc menu entries.
  auto* misc = Child<QMenu>(m_window, "Misc1");
  if (misc) misc->addSeparator();
  const auto click = [this](const char* button) {
    return [this, button] {
      auto* b = Child<QPushButton>(m_window, button);
      if (!b || !b->isEnabled()) return;  // the month panel is locked during an entry
      QWidget* before = QApplication::focusWidget();
      b->click();
      KeepFocus(before);
    };
  };
  QList<QAction*> monthCommands;
  monthCommands << AddCommand(misc, m_window, QStringLiteral("Previous Month"), "PreviousMonth1",
                              QKeySequence(Qt::CTRL | Qt::Key_PageUp));
  connect(monthCommands.back(), &QAction::triggered, this, click("btnLessDate"));
  monthCommands << AddCommand(misc, m_window, QStringLiteral("Next Month"), "NextMonth1",
                              QKeySequence(Qt::CTRL | Qt::Key_PageDown));
  connect(monthCommands.back(), &QAction::triggered, this, click("btnMoreDate"));
  monthCommands << AddCommand(misc, m_window, QStringLiteral("Current Month"), "CurrentMonth1",
                              QKeySequence(Qt::CTRL | Qt::Key_T));
  connect(monthCommands.back(), &QAction::triggered, this, click("btnToday"));
  monthCommands << AddCommand(misc, m_window, QStringLiteral("Go to Month..."), "GoToMonth1",
                              QKeySequence(Qt::CTRL | Qt::Key_G));
  connect(monthCommands.back(), &QAction::triggered, this, [this] {
    auto* panel = Child<QWidget>(m_window, "pnlMonth");
    if (!panel || !panel->isEnabled()) return;
    TfrmGoToMonth ask(m_window, m_window->ShownYear().toInt());
    QWidget* before = QApplication::focusWidget();
    if (ask.exec() != QDialog::Accepted) return;
    m_window->SetMonth(ask.month, ask.year);
    KeepFocus(before);
  });
  // The commands follow the month panel's lock.
  if (auto* panel = Child<QWidget>(m_window, "pnlMonth")) {
    struct TFollow : QObject {
      QList<QAction*> actions;
      using QObject::QObject;
      bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange)
          for (QAction* a : actions) a->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
        return false;
      }
    };
    auto* follow = new TFollow(panel);
    follow->actions = monthCommands;
    panel->installEventFilter(follow);
  }

  // --- Focus never nowhere: when the window comes back (a dialog closed) or
  // the focused control went away, the register (or the panel) takes it.
  struct TFocusKeeper : QObject {
    TMainAccess* access;
    TFocusKeeper(QWidget* w, TMainAccess* a) : QObject(a), access(a) {
      w->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, access, [a = access] { a->KeepFocus(); });
      return false;
    }
  };
  new TFocusKeeper(m_window, this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (!now && old && old->window() == m_window)
      QTimer::singleShot(0, this, [this] { KeepFocus(); });
  });
}

void TMainAccess::FocusRegister() {
  if (m_window->EditMode() != TEditMode::Browse) {
    // An entry under way: the panel's first box the user types into.
    auto* section = Child<QWidget>(m_window, "pnlSection");
    if (auto* payee = section ? Child<QWidget>(section, "cmbPayee") : nullptr;
        payee && payee->isEnabled()) {
      payee->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  auto* grid = Child<QTableView>(m_window, "strGridTransactions");
  if (grid && grid->isVisible() && grid->isEnabled()) {
    grid->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (auto* account = Child<QComboBox>(m_window, "cmbAccounts"); account && account->isEnabled())
    account->setFocus(Qt::OtherFocusReason);
}

void TMainAccess::KeepFocus(QWidget* before) {
  if (!m_window->isActiveWindow()) return;
  QWidget* focus = QApplication::focusWidget();
  // A control that went away (the grid hidden by an empty month) hands the
  // focus on to whatever comes next in the chain: the register takes it instead.
  const bool moved = before && focus != before && (!before->isVisible() || !before->isEnabled());
  if (!moved && focus && focus->window() == m_window && focus->isVisible() && focus->isEnabled())
    return;
  FocusRegister();
}

/*
 * Common base of the setup list windows: a list with a row of command buttons under it, built from
 * tables of columns and buttons. A derived window calls Build first and SetUpListAccess after it,
 * since the second needs the list and buttons the first creates. Commands and double clicks run
 * through ReportErrors, and each show positions the window and refreshes it.
 */
#include "setup/usetuplist.h"

#include "ui/uerrors.h"
#include "ui/uwidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tw::ui;

TSetupListWindow::TSetupListWindow(QWidget* parent, Qt::WindowFlags flags, const char* objectName,
                                   const QString& title)
    : QDialog(parent, flags) {
  Named(this, objectName);
  setWindowTitle(title);
}

void TSetupListWindow::Build(QWidget* host, std::initializer_list<TColumn> columns, QSize minimum,
                             std::initializer_list<TButton> buttons,
                             std::function<void()> doubleClick) {
  QStringList headers;
  for (const TColumn& c : columns) headers << c.header;
  lstItems = MakeListBox(host, headers);
  lstItems->setMinimumSize(minimum);
  int column = 0;
  for (const TColumn& c : columns) {
    // A width of 0 leaves the column at its default size.
    if (c.width > 0) lstItems->header()->resizeSection(column, c.width);
    ++column;
  }

  auto* row = new QHBoxLayout;
  for (const TButton& b : buttons) {
    if (b.before == TGap::Stretch) row->addStretch();
    if (b.before == TGap::Space) row->addSpacing(12);
    // The new button is also stored through the member pointer of its entry, which is how fields
    // such as btnClose get set.
    QPushButton* button = MakeButton(host, b.name, b.text, b.hint);
    *b.member = button;
    row->addWidget(button);
    // The handler is copied into the lambda, because the button table no longer exists when a
    // click arrives.
    connect(button, &QPushButton::clicked, this, [click = b.click] { ReportErrors(click); });
  }
  connect(lstItems, &QTreeWidget::itemDoubleClicked, this,
          [doubleClick] { ReportErrors(doubleClick); });

  auto* inner = new QVBoxLayout;
  inner->addWidget(lstItems, 1);
  inner->addLayout(row);
  // The window may be its own host and then needs just one layout. A separate host gets the inner
  // layout and is itself placed in the window.
  if (host == this) {
    inner->setSizeConstraint(QLayout::SetFixedSize);
    setLayout(inner);
    return;
  }
  host->setLayout(inner);
  auto* main = new QVBoxLayout(this);
  main->addWidget(host);
  main->setSizeConstraint(QLayout::SetFixedSize);
}

void TSetupListWindow::SetUpListAccess(const QString& listName) {
  lstItems->setAccessibleName(listName);
  // Connected after the commands, so it runs once they (and their dialogs) are done.
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b != btnClose)
      connect(b, &QPushButton::clicked, this, [this] {
        // A command may have closed the window, and then there is no list to return to.
        if (isVisible()) lstItems->setFocus(Qt::OtherFocusReason);
      });
}

void TSetupListWindow::btnCloseClick() { accept(); }

void TSetupListWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_centreOverParent)
    CentreOver(this, parentWidget());
  else
    CentreOnScreen(this);
  ReportErrors([this] { Refresh(); });
}

/*
 * Shows the guide's local pages in a text browser with its own window, one per owner. Open looks
 * for that window among the owner's children, creates it if needed, loads the contents page and
 * raises it. From then on the browser's signals drive the title and the Back and Forward buttons.
 */
#include "register/uhelpwindow.h"

#include "register/umainapp.h"
#include "store/uinstallpaths.h"
#include "store/uprompt.h"
#include "store/usettings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

TfrmHelp::TfrmHelp(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("frmHelp"));
  setWindowTitle(QStringLiteral("Tillwick Help"));
  // Closing destroys the window and its page history, so a later Open builds a new one.
  setAttribute(Qt::WA_DeleteOnClose);

  btnContents = new QToolButton(this);
  btnContents->setObjectName(QStringLiteral("btnContents"));
  btnContents->setText(QStringLiteral("Contents"));
  btnBack = new QToolButton(this);
  btnBack->setObjectName(QStringLiteral("btnBack"));
  btnBack->setText(QStringLiteral("< Back"));
  btnForward = new QToolButton(this);
  btnForward->setObjectName(QStringLiteral("btnForward"));
  btnForward->setText(QStringLiteral("Forward >"));
  // There is no history yet; the browser's availability signals switch these two later.
  btnBack->setEnabled(false);
  btnForward->setEnabled(false);

  txtHelp = new QTextBrowser(this);
  txtHelp->setObjectName(QStringLiteral("txtHelp"));
  // Links within the guide stay here; links to the web go to the browser.
  txtHelp->setOpenLinks(true);
  txtHelp->setOpenExternalLinks(true);

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(6, 4, 6, 0);
  bar->addWidget(btnContents);
  bar->addWidget(btnBack);
  bar->addWidget(btnForward);
  bar->addStretch(1);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(4);
  v->addLayout(bar);
  v->addWidget(txtHelp, 1);

  connect(btnContents, &QToolButton::clicked, this, [this] { ShowContents(); });
  connect(btnBack, &QToolButton::clicked, txtHelp, &QTextBrowser::backward);
  connect(btnForward, &QToolButton::clicked, txtHelp, &QTextBrowser::forward);
  connect(txtHelp, &QTextBrowser::backwardAvailable, btnBack, &QWidget::setEnabled);
  connect(txtHelp, &QTextBrowser::forwardAvailable, btnForward, &QWidget::setEnabled);
  // Also runs for links, Back and Forward. A page titled Accounts gives "Tillwick Help -
  // Accounts"; an untitled one gets the plain title.
  connect(txtHelp, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = txtHelp->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Tillwick Help")
                                   : QStringLiteral("Tillwick Help - ") + title);
  });
  resize(760, 600);
}

QString TfrmHelp::ContentsFile() {
  return QDir(ShareFolder()).filePath(QStringLiteral("help/index.html"));
}

bool TfrmHelp::ShowContents() {
  const QString file = ContentsFile();
  // Checked before the browser is touched, so a page already shown stays when the file is gone.
  if (!QFileInfo::exists(file)) return false;
  txtHelp->setSource(QUrl::fromLocalFile(file));
  return true;
}

void TfrmHelp::Open(QWidget* owner) {
  // The empty name matches by type alone. `owner` must not be null.
  auto* help = owner->findChild<TfrmHelp*>(QString(), Qt::FindDirectChildrenOnly);
  if (!help) help = new TfrmHelp(owner);
  if (!help->ShowContents()) {
    // Closes a window that was already open as well as one just made; `help` must not be used
    // after this.
    help->close();
    ShowUserMessage(QStringLiteral("The help file could not be found: ") + ContentsFile(),
                    TMessageKind::Warning);
    return;
  }
  BringToFront(help);
}

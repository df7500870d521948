/*
 * Shows a paginated report in a dialog and sends the same document to a printer or a PDF file. The
 * scrolling view works in pixels and counts pages from 0, while the dialog around it counts from 1
 * and owns the document that the view refers to. Scrolling, zooming and resizing end in a repaint,
 * which takes page images from a small cache and lays out a page when its image is missing.
 * Toolbar actions call the dialog's methods or the view directly, and the view reports scrolling
 * back through a callback that refreshes the page label. Printing and PDF writing go back to the
 * document and use neither the images nor the zoom.
 */
#include "reports/pagelayout/ureportpreview.h"

#include "ui/ubusycursor.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <list>

// The pages one under the other. Only the pages on screen are laid out and
// painted, each into an image kept while it is near the screen.
class TReportPageView : public QAbstractScrollArea {
 public:
  // Keeps a reference to the document, not a copy, so the document must outlive the view. Paper
  // size and margins are read once here.
  TReportPageView(const TReportDocument& document, QWidget* parent)
      : QAbstractScrollArea(parent), m_document(document) {
    setObjectName(QStringLiteral("pnlPages"));
    setBackgroundRole(QPalette::Dark);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // The full sheet, margins included, is what the view shows; report positions start inside the
    // margins, hence the separate origin.
    const QRectF paper = document.Layout().page.PageLayout().fullRect(QPageLayout::Millimeter);
    const QMarginsF margins = document.Layout().page.PageLayout().margins(QPageLayout::Millimeter);
    m_paperMm = paper.size();
    m_originMm = QPointF(margins.left(), margins.top());
  }

  double Zoom() const { return m_zoom; }
  // An explicit zoom ends any fitting, so later resizes leave it alone. The limits apply here and
  // not to a fitted zoom.
  void SetZoom(double zoom) {
    m_fit = TFit::None;
    Apply(std::clamp(zoom, 0.1, 8.0));
  }
  // The mode is remembered, so the page is fitted again at each resize until SetZoom ends it.
  void FitWidth() {
    m_fit = TFit::Width;
    Refit();
  }
  void FitPage() {
    m_fit = TFit::Page;
    Refit();
  }

  // Divides the scroll position by the height of a page plus its gap. With pages 794 pixels high
  // the step is 806: position 805 is still page 0 and 806 is page 1. An empty document gives 0.
  int CurrentPage() const {
    const int step = PageSize().height() + kGap;
    return std::clamp(verticalScrollBar()->value() / std::max(1, step), 0,
                      std::max(0, m_document.PageCount() - 1));
  }
  // Scrolls to the gap above the page, so its top edge stands 12 pixels below the top of the view.
  void ShowPage(int index) {
    index = std::clamp(index, 0, std::max(0, m_document.PageCount() - 1));
    verticalScrollBar()->setValue(index * (PageSize().height() + kGap));
  }
  int PaintedPages() const { return static_cast<int>(m_images.size()); }

  std::function<void()> onMoved;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(viewport());
    const QSize page = PageSize();
    const int step = page.height() + kGap;
    const int top = verticalScrollBar()->value();
    const int count = m_document.PageCount();
    // With a step of 806, a scroll position of 700 and a view 900 pixels high, first is 0 and last
    // is 1600 / 806 = 1.
    const int first = std::clamp(top / std::max(1, step), 0, std::max(0, count - 1));
    const int last =
        std::clamp((top + viewport()->height()) / std::max(1, step), 0, std::max(0, count - 1));
    // Centres a page narrower than the view; a wider one starts at the gap and moves with the
    // horizontal scroll bar.
    const int x =
        std::max(kGap, (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
    // The test against count matters for an empty document, where first and last are both clamped
    // to 0.
    for (int i = first; i <= last && i < count; ++i) {
      const QRect at(QPoint(x, kGap + i * step - top), page);
      painter.fillRect(at.translated(3, 3), QColor(0, 0, 0, 60));
      painter.drawImage(at.topLeft(), Image(i));
      painter.setPen(QColor(96, 96, 96));
      // One pixel less each way, because a one-pixel outline is drawn just beyond the rectangle's
      // right and bottom edges.
      painter.drawRect(at.adjusted(0, 0, -1, -1));
    }
    // Pages far from the screen give their memory back.
    m_images.remove_if(
        [&](const auto& e) { return e.first < first - kSpare || e.first > last + kSpare; });
  }

  void resizeEvent(QResizeEvent* event) override {
    QAbstractScrollArea::resizeEvent(event);
    if (m_fit != TFit::None)
      Refit();
    else
      UpdateScrollBars();
  }

  // Repaints the whole viewport, as page positions are worked out afresh from the scroll bars in
  // paintEvent.
  void scrollContentsBy(int, int) override {
    viewport()->update();
    if (onMoved) onMoved();
  }

  void wheelEvent(QWheelEvent* event) override {
    if (event->modifiers() & Qt::ControlModifier) {
      // The factors are reciprocal, so one step in and one step out return to the same zoom: 1 to
      // 1.25 and back to 1.
      SetZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
      event->accept();
      return;
    }
    QAbstractScrollArea::wheelEvent(event);
  }

 private:
  enum class TFit { None, Width, Page };
  static constexpr int kGap = 12;
  static constexpr int kSpare = 2;  // pages kept painted beyond the screen, each way

  // At 96 dpi and zoom 1 this is about 3.78 pixels per millimetre.
  double PxPerMm(double zoom) const { return logicalDpiX() / 25.4 * zoom; }
  // The page in whole logical pixels. Scrolling, painting and the images share this rounding, so
  // they agree on where a page ends.
  QSize PageSize() const {
    return QSize(static_cast<int>(std::lround(m_paperMm.width() * PxPerMm(m_zoom))),
                 static_cast<int>(std::lround(m_paperMm.height() * PxPerMm(m_zoom))));
  }

  // Takes the zoom at which the page and a gap on both sides fill the view: at 96 dpi, a view 1024
  // pixels wide gives 1000 / 1122.5, about 0.89, for A4 landscape. The floor of 50 pixels keeps
  // the zoom above zero in a tiny window.
  void Refit() {
    const double w =
        std::max(50, viewport()->width() - 2 * kGap) / (m_paperMm.width() * PxPerMm(1));
    const double h =
        std::max(50, viewport()->height() - 2 * kGap) / (m_paperMm.height() * PxPerMm(1));
    Apply(m_fit == TFit::Page ? std::min(w, h) : w);
  }

  // The order matters. The page is read while the scroll position still matches the old zoom, and
  // the scroll range is renewed before ShowPage, since a scroll bar cuts a value to its range.
  // Images painted at another zoom are dropped.
  void Apply(double zoom) {
    const int page = CurrentPage();
    if (zoom != m_zoom) {
      m_zoom = zoom;
      m_images.clear();
    }
    UpdateScrollBars();
    ShowPage(page);
    viewport()->update();
  }

  void UpdateScrollBars() {
    const QSize page = PageSize();
    // Counted in 64 bits and capped below, so a very long report at a high zoom cannot overflow
    // the scroll bar's int. Three pages of 794 pixels make 12 + 3 * 806 = 2430; in a view 800 high
    // the range ends at 1630.
    const qint64 height =
        kGap + static_cast<qint64>(m_document.PageCount()) * (page.height() + kGap);
    verticalScrollBar()->setRange(
        0, static_cast<int>(
               std::min<qint64>(INT_MAX, std::max<qint64>(0, height - viewport()->height()))));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(20, page.height() / 20));
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * kGap - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(20);
  }

  // Returns the cached image or paints it now. The reference points into a list, so adding other
  // pages leaves it valid; it ends when its entry is removed or the zoom changes.
  const QImage& Image(int index) {
    for (const auto& e : m_images)
      if (e.first == index) return e.second;
    const double dpr = devicePixelRatioF();
    const QSize logical = PageSize();
    // Sized in device pixels: at a ratio of 2 the image has twice the logical width and height,
    // which keeps text sharp.
    QImage image((QSizeF(logical) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // Tells the image its resolution at this zoom, so fonts given in points grow and shrink with
    // the page. At 96 dpi and zoom 1 it is 3780 dots per metre.
    const int dotsPerMetre = static_cast<int>(std::lround(PxPerMm(m_zoom) * 1000));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    {
      // The braces end the painter before the image is moved into the cache. PaintReportPage
      // expects its origin at the printable area, so the margins are added first.
      QPainter painter(&image);
      painter.translate(m_originMm.x() * PxPerMm(m_zoom), m_originMm.y() * PxPerMm(m_zoom));
      PaintReportPage(painter, m_document, index);
    }
    m_images.emplace_front(index, std::move(image));
    return m_images.front().second;
  }

  const TReportDocument& m_document;
  QSizeF m_paperMm;
  QPointF m_originMm;
  double m_zoom = 1;
  TFit m_fit = TFit::None;
  // Page index and its image, newest first, all painted at the current zoom.
  std::list<std::pair<int, QImage>> m_images;
};

// Missing callbacks get their defaults first, so later code calls them without a test. The view is
// then built on the member document, as the parameter has been moved from.
TReportPreview::TReportPreview(TReportDocument document, QWidget* parent, TPreviewOptions options)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_document(std::move(document)),
      m_options(std::move(options)) {
  setObjectName(QStringLiteral("frmReportPreview"));
  setWindowTitle(QStringLiteral("Print Preview"));
  // "totals" becomes "totals.pdf", while "totals.PDF" stays as it is.
  if (!m_options.suggestedName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
    m_options.suggestedName += QStringLiteral(".pdf");
  if (!m_options.askPdfPath)
    m_options.askPdfPath = [this](const QString& suggested) {
      const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
      QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as PDF"),
                                                  QDir(folder).filePath(suggested),
                                                  QStringLiteral("PDF file (*.pdf)"));
      // A cancelled dialog gives an empty path, which must stay empty because it means cancel to
      // the caller. A name typed with another suffix keeps it.
      if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
      return path;
    };
  if (!m_options.showError)
    m_options.showError = [this](const QString& message) {
      QMessageBox::warning(this, QStringLiteral("Save as PDF"), message);
    };

  m_view = new TReportPageView(m_document, this);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("tbPreview"));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Makes one button with its command. SP_CustomBase stands for no icon here, and an empty key
  // sets no shortcut. The action is added to the dialog as well as the bar, so its shortcut does
  // not depend on the bar being shown.
  const auto action = [this, bar](const char* name, const QString& text,
                                  QStyle::StandardPixmap icon, const QKeySequence& key, auto slot) {
    auto* a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    if (icon != QStyle::SP_CustomBase) a->setIcon(style()->standardIcon(icon));
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, slot);
    bar->addAction(a);
    addAction(a);
    return a;
  };
  action("actFirstPage", QStringLiteral("First page"), QStyle::SP_MediaSkipBackward,
         QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { ShowPage(1); });
  // No check at the ends is needed: on page 1 this asks for page 0, and the view clamps it back to
  // the first page.
  action("actPreviousPage", QStringLiteral("Previous page"), QStyle::SP_ArrowBack, QKeySequence(),
         [this] { ShowPage(CurrentPage() - 1); });
  m_pageLabel = new QLabel(bar);
  m_pageLabel->setObjectName(QStringLiteral("lblPage"));
  m_pageLabel->setContentsMargins(6, 0, 6, 0);
  bar->addWidget(m_pageLabel);
  action("actNextPage", QStringLiteral("Next page"), QStyle::SP_ArrowForward, QKeySequence(),
         [this] { ShowPage(CurrentPage() + 1); });
  action("actLastPage", QStringLiteral("Last page"), QStyle::SP_MediaSkipForward,
         QKeySequence(Qt::CTRL | Qt::Key_End), [this] { ShowPage(PageCount()); });
  bar->addSeparator();
  action("actZoomOut", QStringLiteral("Zoom out"), QStyle::SP_CustomBase, QKeySequence::ZoomOut,
         [this] { SetZoomFactor(ZoomFactor() * 0.8); });
  action("actZoomIn", QStringLiteral("Zoom in"), QStyle::SP_CustomBase, QKeySequence::ZoomIn,
         [this] { SetZoomFactor(ZoomFactor() * 1.25); });
  action("actActualSize", QStringLiteral("100 %"), QStyle::SP_CustomBase,
         QKeySequence(Qt::CTRL | Qt::Key_0), [this] { SetZoomFactor(1); });
  // Goes straight to the view, because SetZoomFactor would end the fitting.
  action("actFitWidth", QStringLiteral("Fit width"), QStyle::SP_CustomBase, QKeySequence(),
         [this] { m_view->FitWidth(); });
  action("actFitPage", QStringLiteral("Fit page"), QStyle::SP_CustomBase, QKeySequence(),
         [this] { m_view->FitPage(); });
  bar->addSeparator();
  m_print = action("actPrint", QStringLiteral("Print..."), QStyle::SP_CustomBase,
                   QKeySequence::Print, &TReportPreview::PrintTriggered);
  m_print->setToolTip(QStringLiteral("Print the report"));
  m_saveAsPdf =
      action("actSaveAsPdf", QStringLiteral("Save as PDF..."), QStyle::SP_DialogSaveButton,
             QKeySequence(), &TReportPreview::SaveAsPdfTriggered);
  m_saveAsPdf->setToolTip(QStringLiteral("Save the report as a PDF file"));
  bar->addSeparator();
  action("actClose", QStringLiteral("Close"), QStyle::SP_DialogCloseButton, QKeySequence(),
         [this] { reject(); });

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(bar);
  v->addWidget(m_view, 1);
  // Set once the label exists, since the zoom calls below can scroll the view and so call it.
  m_view->onMoved = [this] { UpdatePageLabel(); };
  if (m_options.zoom > 0)
    m_view->SetZoom(m_options.zoom);
  else
    m_view->FitWidth();
  // A first zoom that moves no scroll bar triggers no callback, so the label is filled here.
  UpdatePageLabel();
  m_view->setFocus();
  SetUpKeys(bar);
}

// Runs after the actions are created, as it finds them by object name, and only once, as another
// run would append the keys to the tool tips again.
void TReportPreview::SetUpKeys(QToolBar* bar) {
  // Every command of the bar has a key (the bar's buttons take no focus), and
  // each button's tool tip shows its key; the page view is named for readers.
  const std::pair<const char*, QKeySequence> keys[] = {
      {"actPreviousPage", QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
      {"actNextPage", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
      {"actFitWidth", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W)},
      {"actFitPage", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
      {"actSaveAsPdf", QKeySequence(QKeySequence::Save)},
      {"actClose", QKeySequence(Qt::CTRL | Qt::Key_W)}};
  for (const auto& [name, key] : keys)
    if (auto* a = findChild<QAction*>(QLatin1String(name))) a->setShortcut(key);
  // Goes after the loop above so that the new keys are included. Separators and the page label
  // have no shortcut and are passed over.
  for (QAction* a : bar->actions())
    if (!a->shortcut().isEmpty())
      a->setToolTip(a->toolTip() + QStringLiteral(" (") +
                    a->shortcut().toString(QKeySequence::NativeText) + QStringLiteral(")"));
  m_view->setAccessibleName(QStringLiteral("Report pages"));
}

// The view paints from the document: it goes first.
TReportPreview::~TReportPreview() { delete m_view; }

int TReportPreview::CurrentPage() const { return m_view->CurrentPage() + 1; }
void TReportPreview::ShowPage(int page) {
  m_view->ShowPage(page - 1);
  UpdatePageLabel();
}
double TReportPreview::ZoomFactor() const { return m_view->Zoom(); }
void TReportPreview::SetZoomFactor(double zoom) {
  m_view->SetZoom(zoom);
  UpdatePageLabel();
}
int TReportPreview::PaintedPages() const { return m_view->PaintedPages(); }

void TReportPreview::UpdatePageLabel() {
  m_pageLabel->setText(QStringLiteral("Page %1 of %2").arg(CurrentPage()).arg(PageCount()));
  // The reader hears the page it is on with the pages' name.
  m_view->setAccessibleDescription(m_pageLabel->text());
}

// The busy cursor object goes out of scope before the catch block runs, so it is gone when
// showError opens its message. Exceptions other than EReportError pass through to the caller.
bool TReportPreview::SaveAsPdf(const QString& path) {
  try {
    const tw::ui::TBusyCursor busy;
    WriteReportPdf(m_document, path);
    return true;
  } catch (const EReportError& e) {
    m_options.showError(QString::fromStdString(e.what()));
    return false;
  }
}

void TReportPreview::SaveAsPdfTriggered() {
  const QString path = m_options.askPdfPath(m_options.suggestedName);
  if (!path.isEmpty()) SaveAsPdf(path);
}

// The printer gets the document's page layout before printing, because PrintReport leaves the
// device's set-up to its caller. Cancelling the dialog prints nothing.
void TReportPreview::PrintTriggered() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(m_document.Layout().page.PageLayout());
  printer.setDocName(m_document.Layout().title);
  printer.setFromTo(1, PageCount());
  QPrintDialog dialog(&printer, this);
  dialog.setObjectName(QStringLiteral("dlgPrintReport"));
  dialog.setMinMax(1, PageCount());
  if (dialog.exec() != QDialog::Accepted) return;
  try {
    const tw::ui::TBusyCursor busy;
    PrintReport(m_document, printer);
  } catch (const EReportError& e) {
    m_options.showError(QString::fromStdString(e.what()));
  }
}

namespace {

// Big enough to read a landscape page, within the screen.
void FitToScreen(QWidget& preview, QWidget* parent) {
  // Without a parent the primary screen is used; with no screen at all the size is left as it is.
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    // Nine tenths of the free area is the limit: 1366 x 728 gives 1229 x 655, so the preview opens
    // at 1100 x 655.
    const QSize room = screen->availableGeometry().size() * 9 / 10;
    preview.resize(std::min(1100, room.width()), std::min(800, room.height()));
  }
}

}  // namespace

// The preview holds its own copy of the document and lives on the stack until exec returns, so a
// temporary document may be passed.
void ShowReportPreview(const TReportDocument& document, QWidget* parent, TPreviewOptions options) {
  TReportPreview preview(document, parent, std::move(options));
  FitToScreen(preview, parent);
  preview.exec();
}

// The returned pointer is not the caller's to delete, and it dangles once the window has closed or
// the parent is gone.
TReportPreview* OpenReportPreview(const TReportDocument& document, QWidget* parent,
                                  TPreviewOptions options) {
  // A window of its own: a preview with a parent would be kept above it.
  auto* preview = new TReportPreview(document, nullptr, std::move(options));
  preview->setAttribute(Qt::WA_DeleteOnClose);
  // Closing the main window still ends the program, and takes the preview along.
  preview->setAttribute(Qt::WA_QuitOnClose, false);
  // Naming the preview as the receiver drops this connection when it is closed first, so the
  // parent's end cannot delete it a second time.
  if (parent) QObject::connect(parent, &QObject::destroyed, preview, [preview] { delete preview; });
  preview->setWindowModality(Qt::NonModal);
  FitToScreen(*preview, parent);
  preview->show();
  return preview;
}

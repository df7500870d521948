#include "reports/pagelayout/ureportpreview.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QToolBar>
#include <algorithm>

TReportPreview::TReportPreview(TReportDocument document, QWidget* parent, TPreviewOptions options)
    : QPrintPreviewDialog(parent), m_document(std::move(document)), m_options(std::move(options)) {
  setObjectName(QStringLiteral("frmReportPreview"));
  if (!m_options.suggestedName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
    m_options.suggestedName += QStringLiteral(".pdf");
  if (!m_options.askPdfPath)
    m_options.askPdfPath = [this](const QString& suggested) {
      const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
      QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save as PDF"),
                                                  QDir(folder).filePath(suggested),
                                                  QStringLiteral("PDF file (*.pdf)"));
      if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
      return path;
    };
  if (!m_options.showError)
    m_options.showError = [this](const QString& message) {
      QMessageBox::warning(this, QStringLiteral("Save as PDF"), message);
    };

  QPrinter* p = printer();
  p->setPageLayout(m_document.Layout().page.PageLayout());
  p->setDocName(m_document.Layout().title);
  connect(this, &QPrintPreviewDialog::paintRequested, this, &TReportPreview::Paint);

  if (m_options.zoom > 0)
    if (auto* view = findChild<QPrintPreviewWidget*>()) {
      view->setZoomMode(QPrintPreviewWidget::CustomZoom);
      view->setZoomFactor(m_options.zoom);
    }

  m_saveAsPdf = new QAction(QStringLiteral("Save as PDF..."), this);
  m_saveAsPdf->setObjectName(QStringLiteral("actSaveAsPdf"));
  m_saveAsPdf->setToolTip(QStringLiteral("Save the report as a PDF file"));
  connect(m_saveAsPdf, &QAction::triggered, this, &TReportPreview::SaveAsPdfTriggered);
  if (QToolBar* bar = findChild<QToolBar*>()) {
    bar->addSeparator();
    bar->addAction(m_saveAsPdf);
  } else {
    addAction(m_saveAsPdf);
  }
}

void TReportPreview::Paint(QPrinter* printer) {
  try {
    PrintReport(m_document, *printer);
  } catch (const EReportError& e) {
    m_options.showError(QString::fromStdString(e.what()));
  }
}

bool TReportPreview::SaveAsPdf(const QString& path) {
  try {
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

namespace {

// Big enough to read a landscape page, within the screen.
void FitToScreen(QWidget& preview, QWidget* parent) {
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
    const QSize room = screen->availableGeometry().size() * 9 / 10;
    preview.resize(std::min(1100, room.width()), std::min(800, room.height()));
  }
}

}  // namespace

void ShowReportPreview(const TReportDocument& document, QWidget* parent, TPreviewOptions options) {
  TReportPreview preview(document, parent, std::move(options));
  FitToScreen(preview, parent);
  preview.exec();
}

TReportPreview* OpenReportPreview(const TReportDocument& document, QWidget* parent,
                                  TPreviewOptions options) {
  auto* preview = new TReportPreview(document, parent, std::move(options));
  preview->setAttribute(Qt::WA_DeleteOnClose);
  preview->setWindowModality(Qt::NonModal);
  FitToScreen(*preview, parent);
  preview->show();
  return preview;
}

/*
 * Supplies the questions a report preview asks, as callbacks that go through the prompt functions,
 * and builds the file name offered for the PDF.
 */
#include "reports/ureportprint.h"

#include "store/uprompt.h"
#include "store/usettings.h"

#include <QDir>

TPreviewOptions PromptPreviewOptions(const QString& suggestedName) {
  TPreviewOptions options;
  options.suggestedName = suggestedName;
  // The function captures nothing and takes the suggested name as its argument, so it can outlive
  // this call.
  options.askPdfPath = [](const QString& suggested) {
    TFileDialogSpec d;
    d.title = QStringLiteral("Save as PDF");
    try {
      const QString docs = DocumentsFolder();
      if (QDir(docs).exists()) d.folder = docs;
    } catch (const std::exception&) {
      // No documents folder: the dialog starts where it likes.
    }
    d.fileName = suggested;
    d.filter = QStringLiteral("PDF file (*.pdf)");
    d.defaultSuffix = QStringLiteral("pdf");
    d.confirmOverwrite = true;
    return UserPrompt().GetSaveFileName(d);
  };
  options.showError = [](const QString& message) {
    ShowUserMessage(message, TMessageKind::Warning);
  };
  return options;
}

// "Rent: A/B" gives "Rent_ A_B.pdf". Trimming comes after the replacement, so a leading tab has
// already become "_" and stays. An empty result gives "report.pdf", and ".x" gives "report.x.pdf",
// so the name does not begin with a dot.
QString PdfFileName(const QString& text) {
  QString name;
  for (const QChar c : text) {
    const bool bad = c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
                     c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('"') ||
                     c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('|') ||
                     c.category() == QChar::Other_Control;
    name += bad ? QLatin1Char('_') : c;
  }
  name = name.trimmed();
  if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) name.prepend(QStringLiteral("report"));
  return name + QStringLiteral(".pdf");
}

#pragma once
// What every printed report of this folder shares: the preview's questions go
// through the prompt seam (the PDF's file name, the failure message), so a
// scripted user can answer them.
#include "reports/pagelayout/ureportpreview.h"

#include <QString>

// The save dialog "Save as PDF" (filter "PDF file (*.pdf)", starting in the
// documents folder, `suggestedName` offered) and a warning message on failure.
TPreviewOptions PromptPreviewOptions(const QString& suggestedName);

// A file name made of `text` for the PDF offered first: characters that a
// file name cannot hold become "_", ".pdf" is added.
QString PdfFileName(const QString& text);

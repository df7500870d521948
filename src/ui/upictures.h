#pragma once
// The pictures of the windows, drawn rather than shipped.
#include <QIcon>
#include <QPixmap>

// The warning bar's two 24 by 20 pictures: a red cross or a blue "i".
QPixmap BarPicture(bool cross);
// The entry panel's calculator button.
QIcon CalculatorIcon();
// A padlock (the password dialog).
QPixmap LockPicture();
// A wand with sparks (the new-file wizard's header).
QPixmap WizardPicture();
// A zip box with an arrow going in (compress) or coming out (decompress).
QPixmap ArchivePicture(bool compress);

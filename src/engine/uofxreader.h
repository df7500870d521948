#pragma once
// Reading OFX and QFX statements (OFX 1.x SGML and 2.x XML) through libofx.
// libofx reads a cut-off file without complaint and hands amounts as doubles
// and dates shifted by their time zone, so the file's structure is checked
// here first, and the amounts, days and balances are taken from the file's
// own text; libofx's decoded names, notes and ids are matched to them row by row.
#include "engine/ustatement.h"

#include <string_view>

// Reads the bank and credit card statements of an OFX file; investment
// statements are counted and skipped. A file whose elements do not close
// properly, or that libofx cannot read whole, is refused as damaged.
// libofx's messages go to standard error only when TILLWICK_OFX_DEBUG is set.
TStatementReadResult ReadOfx(std::string_view bytes);

// The structural reading alone, without libofx (the fuzz target's fast path).
TStatementReadResult ScanOfx(std::string_view bytes);

#pragma once
// Reading OFX and QFX statements (OFX 1.x SGML and 2.x XML) through libofx.
// libofx reads a cut-off file without complaint, hands amounts as doubles
// (and misreads "1,234.56"), moves dates by their time zone and cuts names,
// so the file's structure and values are read here from its own text, and
// libofx's reading must agree with it: the same transactions in the same
// order with the same ids. What libofx read that the text left empty is kept.
#include "engine/ustatement.h"

#include <cstddef>
#include <string_view>

// libofx keeps a file's transactions in one tree and walks the whole tree
// for each one it adds, so its time grows with the square of the rows it is
// given at once, while each call also reads its document type (about 8 ms).
// It is therefore given the file in pieces of this many rows.
inline constexpr size_t kLibofxPieceRows = 800;

// Reads the bank and credit card statements of an OFX file; investment
// statements are counted and skipped. A file whose elements do not close
// properly, or that libofx cannot read whole, is refused as damaged.
// libofx's messages go to standard error only when TILLWICK_OFX_DEBUG is set.
// `progress` hears from the reading at its start, after every 50 ms of work
// and at its end; when it returns false the reading stops (cancelled).
TStatementReadResult ReadOfx(std::string_view bytes, const TReadProgress& progress = {});

// The structural reading alone, without libofx (the fuzz target's fast path).
TStatementReadResult ScanOfx(std::string_view bytes);

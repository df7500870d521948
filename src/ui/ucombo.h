#pragma once
// Drop-down list helpers every window shares.
#include "engine/ulookups.h"

#include <QString>

class QComboBox;

// Clears `combo` and adds the non-empty names of `table` ordered by Type, then
// name; no entry is left selected.
void FillNameCombo(QComboBox* combo, const TNameTable& table);
// Selects the entry whose text is exactly `name`. An editable list without
// such an entry shows the text; otherwise (or for an empty name) nothing is
// selected.
void SelectComboName(QComboBox* combo, const QString& name);

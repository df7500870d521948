#pragma once
// What the setup lists' saves share.

// A details dialog's save: a new row, or the row it was opened on.
enum class TDetailsMode { New, Edit };

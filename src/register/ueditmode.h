#pragma once
// The main window's modes: browsing the register, entering a new transaction
// or editing the current one.
enum class TEditMode { Browse = 0, New = 1, Edit = 2 };

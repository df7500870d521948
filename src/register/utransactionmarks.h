#pragma once
// TTransactionMarks: the commands that act on the register's current
// transaction without opening it: Delete and the four Mark commands.
#include <QString>
#include <cstdint>
#include <functional>

class TEntryPanel;
class TRegisterGrid;

class TTransactionMarks {
 public:
  // What the commands ask of the main window.
  struct THost {
    std::function<std::int32_t()> current;  // the current transaction; -1 when none
    std::function<bool()> browsing;         // no entry under way and the register not loading
    std::function<void()> toBrowse;         // ends an entry under way
    std::function<void()> focusRegister;
    std::function<void()> loadRegister;
    std::function<void()> showBalances;  // the running balances and the label
  };
  TTransactionMarks(TRegisterGrid* grid, TEntryPanel* entry, THost host);

  // Errors go through to the caller.
  void Delete();
  // Sets the status of the current transaction (both halves of a transfer).
  void MarkAs(const QString& status);

 private:
  // A current transaction whose row still exists.
  bool Selected() const;

  TRegisterGrid* m_grid;
  TEntryPanel* m_entry;
  THost m_host;
};

#pragma once
// Runs a function when the scope ends, however it ends (a return, an
// exception): for flags and marks that must not outlive the work they cover.
#include <utility>

namespace tw {

template <class F>
class TScopeExit {
 public:
  explicit TScopeExit(F f) : m_f(std::move(f)) {}
  ~TScopeExit() {
    if (m_armed) m_f();
  }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;
  // The work succeeded and the undo is not wanted.
  void Release() { m_armed = false; }

 private:
  F m_f;
  bool m_armed = true;
};

// Sets `flag` for as long as the scope lasts and gives back its earlier value
// afterwards (so a nested scope does not clear an outer one's flag).
class TFlagScope {
 public:
  explicit TFlagScope(bool& flag, bool value = true) : m_flag(flag), m_was(flag) { flag = value; }
  ~TFlagScope() { m_flag = m_was; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& m_flag;
  bool m_was;
};

}  // namespace tw

#pragma once
// Character tests the file readers (QIF, OFX, CSV) share.
#include <string_view>

inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The blanks around a value in a statement file: space, tab, CR and LF.
inline bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline std::string_view TrimLineBlanks(std::string_view s) {
  while (!s.empty() && IsLineBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsLineBlank(s.back())) s.remove_suffix(1);
  return s;
}

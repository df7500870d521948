#pragma once
// The two text encodings of the files Tillwick reads and writes: UTF-8, and
// Windows-1252, the single-byte code page of older programs and of many banks.
// One table serves reading (QIF, OFX, CSV) and writing (the spreadsheet export).
#include <cstddef>
#include <string>
#include <string_view>

// One code point appended as UTF-8; NUL, a surrogate or one past U+10FFFF
// becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);
// Length of the valid UTF-8 sequence at s[i], 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s, size_t i);
// Whole UTF-8 check (no overlong forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Windows-1252 bytes appended as UTF-8; the five bytes the code page leaves
// unassigned keep their C1 code.
void AppendWindows1252AsUtf8(std::string& out, std::string_view bytes);
// Windows-1252 bytes as UTF-8.
std::string DecodeWindows1252(std::string_view bytes);
// The Windows-1252 byte of a code point; "?" when the code page has no such
// character (C1 controls included: their bytes stand for other characters there).
char Windows1252Byte(char32_t cp);

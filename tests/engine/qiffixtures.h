#pragma once
// Small QIF texts for the parser and import tests; each one is also written
// into the fuzz target's seed corpus.
#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <string>
#include <deque>

// Lines joined with "\n" and ended with one.
inline QByteArray Qif(std::initializer_list<const char*> lines, const char* eol = "\n") {
  QByteArray out;
  for (const char* l : lines) {
    out += l;
    out += eol;
  }
  return out;
}

// Every fixture the tests use, by name, for the seed corpus.
std::deque<std::pair<std::string, QByteArray>>& QifSeeds();
// Registers a fixture under `name` (once) and returns it.
const QByteArray& Seed(const std::string& name, const QByteArray& bytes);

#pragma once
// What the engine's saves give back: stored, or refused with the text to show.
// The engine shows nothing itself, so import and batch code can call it
// without prompts; a window shows the refusal.
#include "store/uprompt.h"

#include <QString>
#include <utility>

// A details dialog's save: a new row, or the row it was opened on.
enum class TDetailsMode { New, Edit };

struct TSaveOutcome {
  QString refusal;  // empty when stored
  TMessageKind kind = TMessageKind::Warning;

  static TSaveOutcome Refused(QString text, TMessageKind kind = TMessageKind::Warning) {
    return {std::move(text), kind};
  }
  bool Saved() const { return refusal.isEmpty(); }
  explicit operator bool() const { return Saved(); }
};

#pragma once
// The one error guard. Every error that escapes a handler meets it: the
// message dialog "An error has occured, please re-try" with the error's text
// behind "More". Tillwick then goes on.
#include "engine/usaveoutcome.h"

#include <QObject>
#include <QString>
#include <functional>

// Runs `handler`; an error it lets through (of any type) is reported and
// swallowed. True when the handler ran to its end. A store transaction the
// handler began has already been rolled back by its guard when this reports.
bool ReportErrors(const std::function<void()>& handler);

// The report itself, also used where an operation reports an error and goes
// on (a backup that cannot write its archive).
// With `reasonInMessage` (file errors: a full disk, a refused archive) the
// reason is also shown in the message itself, not only behind "More".
void ApplicationEvents1Exception(const QString& errorText, bool reasonInMessage = false);

// Connects a button's click to a handler run under ReportErrors.
template <class Button, class Receiver>
void ConnectReported(Button* button, Receiver* receiver, void (Receiver::*handler)()) {
  QObject::connect(button, &Button::clicked, receiver, [receiver, handler] {
    ReportErrors([receiver, handler] { (receiver->*handler)(); });
  });
}

// Shows a refused save's text with its kind; true when the save was stored.
bool ShowRefusal(const TSaveOutcome& outcome);

#pragma once

#include "core/runtime/TextPair.h"

#include <QString>

namespace quorvane {

// What one customer's report dialog has of its own: the names of its parts, its texts, its look
// and what another sign-in does to it.
struct TariffReportProfile {
    // The dialog's object name, and the prefix of its parts' names ("<prefix>-period", ...).
    QString objectName;
    QString prefix;
    // The name endings of the introduction, of the button that makes the report and of the text
    // above the warnings.
    QString introName;
    QString runName;
    QString warningsName;
    TextPair title;
    TextPair intro;
    TextPair run;
    // Above the warnings when there are any.
    TextPair warnings;
    TextPair failure;
    // The background task's name and the log line's start of a failure.
    QString taskName;
    QString failureLog;
    // A scrolling body with a bold heading over wrapped warnings and "saved" once the workbook is
    // written (`saved`), in place of a plain column whose warning text is a wrapped note.
    bool scrollingBody = false;
    TextPair saved;
    // After another sign-in the dialog is locked for good (no period taken, a run's result shown
    // only while it is visible), in place of forgetting the user and dropping any run that a new
    // period or sign-in overtook.
    bool locksOnAnotherSignIn = false;
};

} // namespace quorvane

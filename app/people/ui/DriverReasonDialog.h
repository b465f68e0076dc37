#pragma once

// The dialogs of the driver-app tools that ask for a required reason (a problem's resolution, a
// stop unlocked without the driver's arrival): the accept button does nothing until at least five
// characters remain after trimming.

#include "core/runtime/TextPair.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

struct RequiredReasonDialogSetup {
    QString objectName;
    QString title;
    QString hint;
    TextPair accept;
    int maxLength = 2000;
    int minLines = 2;
    int maxLines = 5;
};

// The trimmed reason, or none when cancelled or dismissed.
QCoro::Task<std::optional<QString>> showRequiredReasonDialog(QWidget* context, RequiredReasonDialogSetup setup);

} // namespace quorvane

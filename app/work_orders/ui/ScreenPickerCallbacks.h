#pragma once

// Small answers that other screens hand their buttons to: deleting a work-order card and a stop's
// note. (A saved address's time is shown by the address book's
// formatPreferredLoadingTime.)
// Each rule is a plain function; the pickers only open the dialogs around them.

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class Clock;

// The stop note dialog for a stop without a note: it opens empty whatever the stop holds, and a
// saved text (trimmed, possibly empty) goes to `onNoteChanged` while `context` lives.
void addStopNote(QWidget* context, const QString& contextText, std::function<void(const QString&)> onNoteChanged);

// "Delete Work Order" for the card's number; true only on Delete (dismissing is false).
QCoro::Task<bool> confirmWorkOrderCardDelete(QWidget* context, QString workOrderNumber);

} // namespace quorvane

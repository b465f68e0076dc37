#pragma once

// Small answers that other screens hand their buttons to: the From and To date fields of a
// work-order panel, the tachograph screen's day, the times of saved addresses, deleting a
// work-order card, and where a scanned PDF is saved. Each rule is a plain function; the pickers
// only open the dialogs around them.

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class Clock;

// The bounds after a picked day: the picked end takes the day; when both ends are set and From
// comes after To, the other end moves to the picked day as well.
std::pair<std::optional<QDate>, std::optional<QDate>> fromToAfterPick(bool isFrom, QDate picked, std::optional<QDate> from,
                                                                      std::optional<QDate> to);
// The picker of a From or To field: opens on that end (today when it is empty), from 2020-01-01 to
// two years (730 days) ahead, and reports both ends after a pick; nothing after Cancel.
QCoro::Task<void> pickFromToDate(QWidget* context, const Clock& clock, bool isFrom, std::optional<QDate> from,
                                 std::optional<QDate> to,
                                 std::function<void(std::optional<QDate> from, std::optional<QDate> to)> onChanged);

// The tachograph screen's day picker opens on the selected day held between 2015-01-01 and today.
QDate tachographPickerInitialDate(QDate selected, QDate today);
QCoro::Task<std::optional<QDate>> pickTachographDate(QWidget* context, const Clock& clock, QDate selected);

// Stored times of saved addresses ("07:30:00"): the hour and minute on the 24-hour clock
// ("07:30"), or the text as stored when it does not read as one.
QString formatAppointmentTime(const QString& stored);
// The first two parts ("07:30"), or the text as stored.
QString shortAppointmentTime(const QString& stored);

// The stop note dialog for a stop without a note: it opens empty whatever the stop holds, and a
// saved text (trimmed, possibly empty) goes to `onNoteChanged` while `context` lives.
void addStopNote(QWidget* context, const QString& contextText, std::function<void(const QString&)> onNoteChanged);

// "Delete Work Order" for the card's number; true only on Delete (dismissing is false).
QCoro::Task<bool> confirmWorkOrderCardDelete(QWidget* context, QString workOrderNumber);

// The file a scan is saved to: the chosen path with ".pdf" added unless it ends so in any case.
QString scanPdfSavePath(const QString& chosen);

} // namespace quorvane

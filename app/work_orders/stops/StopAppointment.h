#pragma once

// The appointment of one stop as its dialog edits it: the typed times, the window length, the
// values the dialog opens with and the row it gives back.

#include "core/runtime/TextPair.h"
#include "work_orders/api/ActivityFormRow.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace quorvane {

// "9:30", "930" and "0930" give 09:30; anything else that is not a time of day gives none.
std::optional<QTime> parseAppointmentTime(const QString& text);
// Minutes from start to end (negative when the end lies before); none when either does not parse.
std::optional<int> slotDurationMinutes(const QString& startText, const QString& endText);
// "2 h", "45 min", "2 h 30 min" (Bulgarian "ч", "мин").
QString windowDurationText(int minutes, Language language);

struct StopAppointmentDraft {
    QDate date;
    ActivityTimeType timeType = ActivityTimeType::fixed;
    QString startText;
    QString endText;
    bool submitted = false;
};

// What the dialog opens with; `now` is the local wall clock.
StopAppointmentDraft stopAppointmentDraftFor(const ActivityFormRow& row, const QDateTime& now);

enum class AppointmentFault { none, startInvalid, endInvalid, windowInvalid };

// Save: the row with the new appointment, or the first fault (and `submitted` set).
std::optional<ActivityFormRow> saveStopAppointment(StopAppointmentDraft& draft, const ActivityFormRow& row,
    AppointmentFault* fault = nullptr);
// Clear: the row without date, time type and slot end.
ActivityFormRow clearStopAppointment(ActivityFormRow row);

// Whether a 2, 4 or 8 hour window fits the day from the typed start.
bool slotChipEnabled(const QString& startText, int hours);
// The end text the chip writes.
QString slotChipEndText(const QString& startText, int hours);

} // namespace quorvane

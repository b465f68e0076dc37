/*
 * Translates between a row's stored appointment and the texts its dialog edits. A draft is filled
 * from the row, changed by the user or by the window chips, and checked on saving, which returns a
 * changed copy of the row. Typed times are read by parseAppointmentTime() throughout, so chips,
 * window length and saving accept the same forms.
 */
#include "work_orders/stops/StopAppointment.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvane {

namespace {

QString formatTimeOfDay(const QTime& time)
{
    return time.toString(u"HH:mm"_qs);
}

} // namespace

std::optional<QTime> parseAppointmentTime(const QString& text)
{
    static const QRegularExpression withColon(u"^(\\d{1,2}):(\\d{2})$"_qs);
    static const QRegularExpression digits(u"^\\d{3,4}$"_qs);
    const QString trimmed = text.trimmed();
    QString hourText;
    QString minuteText;
    if (const QRegularExpressionMatch m = withColon.match(trimmed); m.hasMatch()) {
        hourText = m.captured(1);
        minuteText = m.captured(2);
    } else if (digits.match(trimmed).hasMatch()) {
        // The last two digits are the minutes and the one or two before them the hour.
        hourText = trimmed.left(trimmed.size() - 2);
        minuteText = trimmed.right(2);
    } else {
        return std::nullopt;
    }
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = hourText.toInt(&hourOk);
    const int minute = minuteText.toInt(&minuteOk);
    // The patterns check only the number of digits, so inputs such as 24:00 or 975 are refused
    // here.
    if (!hourOk || !minuteOk || hour > 23 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

std::optional<int> slotDurationMinutes(const QString& startText, const QString& endText)
{
    const std::optional<QTime> start = parseAppointmentTime(startText);
    const std::optional<QTime> end = parseAppointmentTime(endText);
    if (!start || !end)
        return std::nullopt;
    return (end->msecsSinceStartOfDay() - start->msecsSinceStartOfDay()) / 60000;
}

QString windowDurationText(int minutes, Language language)
{
    const bool en = language == Language::english;
    const QString h = en ? u" h"_qs : QString::fromUtf8(" ч");
    const QString min = en ? u" min"_qs : QString::fromUtf8(" мин");
    // Whole hours are tested first, so 120 gives "2 h" and 0 gives "0 h", not "0 min".
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + h;
    if (minutes < 60)
        return QString::number(minutes) + min;
    return QString::number(minutes / 60) + h + u' ' + QString::number(minutes % 60) + min;
}

StopAppointmentDraft stopAppointmentDraftFor(const ActivityFormRow& row, const QDateTime& now)
{
    StopAppointmentDraft draft;
    const QDateTime base = row.dateTime ? row.dateTime->toDateTime() : now;
    draft.date = std::clamp(base.date(), QDate(1, 1, 1), QDate(2100, 12, 31));
    draft.timeType = row.timeType.value_or(ActivityTimeType::fixed);
    // Without a stored appointment the dialog opens at 09:00; `now` supplies just the day.
    const QTime start = row.dateTime ? base.time() : QTime(9, 0);
    draft.startText = formatTimeOfDay(start);
    // The proposed end is two hours after the start but no later than 23:59: a start at 22:30
    // gives 1350 + 120 = 1470, held to 1439. A stored slot end takes its place.
    const int endMinute = std::clamp(start.msecsSinceStartOfDay() / 60000 + 120, 0, 1439);
    draft.endText = formatTimeOfDay(row.slotEnd ? *row.slotEnd : QTime(endMinute / 60, endMinute % 60));
    return draft;
}

// Checks start, end and window in that order and reports the first fault. For time type none the
// texts are not checked, so leftover input cannot block saving. The passed row stays unchanged.
std::optional<ActivityFormRow> saveStopAppointment(StopAppointmentDraft& draft, const ActivityFormRow& row,
    AppointmentFault* fault)
{
    draft.submitted = true;
    const auto fail = [fault](AppointmentFault why) {
        if (fault)
            *fault = why;
        return std::nullopt;
    };
    const bool slot = draft.timeType == ActivityTimeType::slot;
    const std::optional<QTime> start = parseAppointmentTime(draft.startText);
    if (draft.timeType != ActivityTimeType::none) {
        if (!start)
            return fail(AppointmentFault::startInvalid);
        if (slot && !parseAppointmentTime(draft.endText))
            return fail(AppointmentFault::endInvalid);
    }
    // A window lasts at least a minute and cannot cross midnight: 22:00 to 02:00 counts as -1200
    // minutes and is refused.
    if (slot && slotDurationMinutes(draft.startText, draft.endText).value_or(0) < 1)
        return fail(AppointmentFault::windowInvalid);
    // Time type none is stored as midnight of the chosen day. For the other types the check above
    // guarantees that `start` is set.
    const QTime time = draft.timeType == ActivityTimeType::none ? QTime(0, 0) : QTime(start->hour(), start->minute());
    ActivityFormRow saved = row;
    saved.dateTime = Instant::fromDateTime(QDateTime(draft.date, time, Qt::LocalTime));
    saved.timeType = draft.timeType;
    // Changing from a slot to another time type drops the old slot end.
    saved.slotEnd = slot ? parseAppointmentTime(draft.endText) : std::nullopt;
    saved.appointmentFromSavedAddress = false;
    if (fault)
        *fault = AppointmentFault::none;
    return saved;
}

ActivityFormRow clearStopAppointment(ActivityFormRow row)
{
    row.dateTime.reset();
    row.timeType.reset();
    row.slotEnd.reset();
    row.appointmentFromSavedAddress = false;
    return row;
}

bool slotChipEnabled(const QString& startText, int hours)
{
    const std::optional<QTime> start = parseAppointmentTime(startText);
    // 1439 is 23:59, the last minute of the day. From 20:00 a 2 hour window ends at minute 1320
    // and fits, while 4 hours reach 1440 and do not.
    return start && start->msecsSinceStartOfDay() / 60000 + hours * 60 <= 1439;
}

QString slotChipEndText(const QString& startText, int hours)
{
    const std::optional<QTime> start = parseAppointmentTime(startText);
    // QTime wraps at midnight, so 23:00 plus 2 hours reads 01:00; the text is a usable end only
    // where slotChipEnabled() is true.
    return start ? formatTimeOfDay(start->addSecs(hours * 3600)) : QString();
}

} // namespace quorvane

/*
 * Turns the activities read from a document into stops for the route import, and words the message
 * that reports their number in the user's language. One pass over the activities cleans the texts,
 * skips the entries without an address and copies the times.
 */
#include "work_orders/editor/ExtractedWorkOrderReading.h"

#include "core/enums/EnumSupport.h"

namespace quorvane {

namespace {

// Blank counts as missing: "  Sofia " gives "Sofia", while "   " and a missing text both give
// none, so callers need a single test.
std::optional<QString> trimmed(const std::optional<QString>& text)
{
    if (text && !text->trimmed().isEmpty())
        return text->trimmed();
    return std::nullopt;
}

} // namespace

QList<ImportedStop> importedStopsFromExtraction(const TripOcrData& order)
{
    QList<ImportedStop> stops;
    for (const TripOcrActivity& activity : order.activities) {
        const std::optional<QString> address = trimmed(activity.address);
        if (!address)
            continue;
        ImportedStop stop;
        stop.address = *address;
        stop.companyName = trimmed(activity.companyName).value_or(QString());
        stop.comment = trimmed(activity.comment).value_or(QString());
        stop.reference = trimmed(activity.reference).value_or(QString());
        stop.activityType = enumName(activity.type);
        stop.dateTime = activity.dateTime;
        stop.timeType = activity.timeType;
        // Only the time of day of a slot end is kept, its date is dropped. Without a slot end the
        // stop's field keeps its initial value.
        if (activity.slotEndTime)
            stop.slotEnd = activity.slotEndTime->toDateTime().time();
        stops.append(stop);
    }
    return stops;
}

QString extractionAppliedMessage(int activities, Language language)
{
    return language == Language::english ? u"OCR data applied! %1 activities."_qs.arg(activities)
                                         : u"OCR данните са приложени! Дейности: %1."_qs.arg(activities);
}

} // namespace quorvane

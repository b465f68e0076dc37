#include "domain/catalogue/GpsHistoryInterval.h"

namespace quorvane {

namespace {
QString isoUtcText(const Instant& instant)
{
    // The text form of a UTC instant differs from ISO only in the blank between date and time.
    QString text = instant.toUtc().toTextForm();
    text[10] = u'T';
    return text;
}
} // namespace

QString GpsHistoryInterval::ownTextForm() const
{
    return isoUtcText(start) + QLatin1String(" - ") + isoUtcText(end);
}

} // namespace quorvane

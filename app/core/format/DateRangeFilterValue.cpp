/*
 * Converts a from/to date filter to and from its single text form, and finds that text among a
 * column's filter values. Parsing is all or nothing: one bad side discards the other as well.
 * Formatting writes an open end as an empty side, which parsing reads back as open.
 */
#include "core/format/DateRangeFilterValue.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace quorvane {

namespace {

// yyyy-MM-dd read leniently: one or two digits for month and day are accepted, but the date must
// exist.
std::optional<QDate> parseDay(const QString& text, bool* ok)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) {
        *ok = false;
        return std::nullopt;
    }
    // The pattern checks only the shape; QDate checks the calendar. "2025-02-30" matches but gives
    // an invalid date, so it is refused.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    *ok = date.isValid();
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

DateRangeFilter parseDateRangeFilterValue(const QString& value)
{
    if (!value.startsWith(QLatin1String(dateRangeFilterPrefix)))
        return {};
    // Empty parts are kept, so "range:2025-03-01:" still splits into three, the last one empty for
    // the open end.
    const QStringList parts = value.split(u':');
    if (parts.size() != 3)
        return {};
    DateRangeFilter result;
    // Starts true because parseDay is not called for an open end. Skipping "0000-01-01" is
    // necessary: QDate has no year 0, so parsing it would reject the whole value.
    bool ok = true;
    // Other writers mark open ends with the first and last day a calendar can hold.
    if (!parts[1].isEmpty() && parts[1] != QLatin1String("0000-01-01"))
        result.first = parseDay(parts[1], &ok);
    if (!ok)
        return {};
    if (!parts[2].isEmpty() && parts[2] != QLatin1String("9999-12-31"))
        result.second = parseDay(parts[2], &ok);
    if (!ok)
        return {};
    return result;
}

std::optional<QString> formatDateRangeFilterValue(const std::optional<QDate>& start, const std::optional<QDate>& end)
{
    // An invalid QDate counts as an open end, the same as no date.
    const auto side = [](const std::optional<QDate>& d) {
        return d && d->isValid() ? d->toString(QStringLiteral("yyyy-MM-dd")) : QString();
    };
    const QString from = side(start);
    const QString to = side(end);
    if (from.isEmpty() && to.isEmpty())
        return std::nullopt;
    return QLatin1String(dateRangeFilterPrefix) + from + u':' + to;
}

DateRangeFilter dateRangeOfFilterValues(const QSet<QString>& values)
{
    QStringList sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    for (const QString& value : sorted) {
        if (value.startsWith(QLatin1String(dateRangeFilterPrefix)))
            return parseDateRangeFilterValue(value);
    }
    return parseDateRangeFilterValue(QString());
}

} // namespace quorvane

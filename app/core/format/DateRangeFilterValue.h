#pragma once

#include <QDate>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace quorvane {

// A date column keeps its from/to filter among the column's filter values as one text:
// "range:" + start as yyyy-MM-dd (or empty) + ":" + end as yyyy-MM-dd (or empty).
inline constexpr char dateRangeFilterPrefix[] = "range:";

using DateRangeFilter = std::pair<std::optional<QDate>, std::optional<QDate>>;

// The two dates of a filter value. Anything malformed (another prefix, not exactly three parts, a
// side that is not a date) gives neither date; it never throws. "0000-01-01" as the start and
// "9999-12-31" as the end are open ends. The start may lie after the end.
DateRangeFilter parseDateRangeFilterValue(const QString& value);

// The filter value of a range; none when neither date is set (the column's filter is cleared).
std::optional<QString> formatDateRangeFilterValue(const std::optional<QDate>& start, const std::optional<QDate>& end);

// The range of the first value that starts with the prefix, in sorted order so that the choice
// does not depend on the set's order; neither date when there is none.
DateRangeFilter dateRangeOfFilterValues(const QSet<QString>& values);

} // namespace quorvane

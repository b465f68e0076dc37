#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quorvane::backend {

class PgConnection;
class ServerServices;

namespace trafficbans {

// Why a fetched calendar was not stored; the last good row stays.
class RefreshError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What the shape check found in a calendar worth keeping.
struct CalendarSummary
{
    QDate validFrom;
    QDate validTo;
    int itemCount = 0; // country entries over all days
};

inline constexpr qint64 kMaxCalendarBytes = 2 * 1024 * 1024;
inline constexpr int kMaxCalendarDays = 1000;
inline constexpr int kMaxRestrictionsPerDay = 100;

// The source's answer, read on the calling thread (its own event loop): http or https only, no
// redirect away from those, at most kMaxCalendarBytes, within timeoutMs. Throws RefreshError.
QByteArray fetchCalendar(const QUrl &source, int timeoutMs);

// The calendar as the application reads it: an object with `days`, each day an object with an
// ISO `date` and `restrictions` an array of objects. Throws RefreshError for anything else, so a
// broken answer never replaces a good row.
CalendarSummary checkCalendar(const nlohmann::json &payload);

// Fetches, checks and upserts the "en" row as the service role; the report of the job.
nlohmann::json refreshTrafficBanCalendar(ServerServices &services, PgConnection &connection);

} // namespace trafficbans
} // namespace quorvane::backend

#pragma once

// The published truck traffic-ban calendar as the backend keeps it (table traffic_ban_cache), the
// country names and codes it uses, and its matching against the company's running work orders.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// "Traffic Ban cache payload is invalid", "Traffic Ban cache days are invalid", "Traffic Ban
// cache is empty".
class TrafficBanCacheException : public std::runtime_error {
public:
    explicit TrafficBanCacheException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// One country's ban on one day.
struct TrafficBanCountry {
    QString country;                    // display name
    std::optional<QString> countryCode; // ISO 3166-1 alpha-2 among trafficBanIsoCodes
    QStringList periods;
    std::optional<QUrl> detailUrl;      // http or https only
    friend bool operator==(const TrafficBanCountry&, const TrafficBanCountry&) = default;
};

// One day of the calendar.
struct TrafficBanRestriction {
    QDate date;
    QString weekday;
    QList<TrafficBanCountry> countries;
    friend bool operator==(const TrafficBanRestriction&, const TrafficBanRestriction&) = default;
};

struct TrafficBanCalendar {
    QList<TrafficBanRestriction> days;
    QDateTime fetchedAt; // Sofia wall time
    std::optional<QDate> validTo;
};

// The stored form of the cache row, read through records::fromJson (with the forms in
// TrafficBanCalendar.cpp). Its texts are outside input of any kind: a value that is no text
// reads as its JSON text, each trimmed, a blank or null one as none; a date only as written (a
// date-time that does not read is none).

// One country of a stored day: name, code, detail link and periods as the calendar wrote them.
struct TrafficBanStoredCountry {
    QUORVANE_RECORD(TrafficBanStoredCountry,
        (QString) country,
        (QString) countryCode,
        (QString) detailUrl,
        // The non-blank texts of a list; none for anything else.
        (QList<QString>) periods)

    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    struct TextForm;
    struct PeriodsForm;
    template <typename Self = TrafficBanStoredCountry>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_LENIENT(country), QUORVANE_JSON_FORM(country, TextForm),
            QUORVANE_JSON_LENIENT(countryCode), QUORVANE_JSON_FORM(countryCode, TextForm),
            QUORVANE_JSON_LENIENT(detailUrl), QUORVANE_JSON_FORM(detailUrl, TextForm),
            QUORVANE_JSON_LENIENT(periods), QUORVANE_JSON_FORM(periods, PeriodsForm)};
    }
};

// One stored day; its countries those entries of a list that are objects.
struct TrafficBanStoredDay {
    QUORVANE_RECORD(TrafficBanStoredDay,
        (std::optional<QDate>) date,
        (QString) weekday,
        (QList<TrafficBanStoredCountry>) restrictions)

    struct DateForm;
    struct CountriesForm;
    template <typename Self = TrafficBanStoredDay>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(date, DateForm), QUORVANE_JSON_LENIENT(weekday),
            QUORVANE_JSON_FORM(weekday, TrafficBanStoredCountry::TextForm), QUORVANE_JSON_LENIENT(restrictions),
            QUORVANE_JSON_FORM(restrictions, CountriesForm)};
    }
};

// The selected row (language, source_url, payload, fetched_at, valid_from, valid_to,
// item_count): the days those entries of payload.days that are objects, a payload that is no
// object or days that are no list the TrafficBanCacheException "Traffic Ban cache payload is
// invalid" or "Traffic Ban cache days are invalid" (a row that is no object the first).
struct TrafficBanCacheRow {
    QUORVANE_RECORD(TrafficBanCacheRow,
        (QList<TrafficBanStoredDay>) days,
        (std::optional<Instant>) fetchedAt,
        (std::optional<QDate>) validTo)

    struct PayloadDaysForm;
    struct FetchedForm;
    template <typename Self = TrafficBanCacheRow>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FROM_ROW(days, PayloadDaysForm), QUORVANE_JSON_FORM(fetchedAt, FetchedForm),
            QUORVANE_JSON_FORM(validTo, TrafficBanStoredDay::DateForm)};
    }
    [[noreturn]] static void jsonNotAnObject(const Json& row);
};

// The calendar of the stored row at `now`, which stands in for a fetched_at that does not read
// and for days without a date; a country named by its detail link's page when that is known,
// links only when they are web addresses.
TrafficBanCalendar trafficBanCalendarAt(const TrafficBanCacheRow& row, const QDateTime& now);

// One running work order crossing one country on one of its ban days.
struct TripTrafficBanAlert {
    QString key; // <trip id>:<code>:<ban day as 2026-12-24T00:00:00.000>
    // Shared by the alerts of one work order: an order crossing many ban days is copied once.
    std::shared_ptr<const Trip> trip;
    QString country;
    QString countryCode;
    QDate date;
    QStringList periods;
    bool isAlertCountry = false;
};

// The 50 codes the calendar is matched on.
const QSet<QString>& trafficBanIsoCodes();
// Lower-case English names (52) to their code, and to the name shown.
const QHash<QString, QString>& countryNameToIsoCode();
const QHash<QString, QString>& countryDisplayNames();

QString normalizeCountryName(const QString& text);
// The code when it is one of the 50, else the code of the known name, else none.
std::optional<QString> resolveCountryCode(const QString& name, const QString& code);
// The country of a detail page whose last path segment is "<name>.traffic_ban.details".
std::optional<QString> countryNameFromDetailUrl(const QUrl& url);

// The codes of the stops' countries and of the legs' toll countries, in stop order.
QStringList tripCountryCodes(const Trip& trip);
std::optional<std::pair<Instant, Instant>> tripStopDateRange(const Trip& trip);
// Active or in progress, with a truck.
bool isActiveTruckWorkOrder(const Trip& trip);

// Every ban day from today on that falls within an active truck work order's stop dates in one of
// its countries; by date, then work-order number as text.
QList<TripTrafficBanAlert> findTripTrafficBanAlerts(const QSet<QString>& alertCountries, const QDateTime& now,
    const TrafficBanCalendar& calendar, const QList<Trip>& workOrders);
bool compareTrafficBanAlerts(const TripTrafficBanAlert& a, const TripTrafficBanAlert& b);

// The "en" row of traffic_ban_cache; TrafficBanCacheException "Traffic Ban cache is empty"
// without one.
QCoro::Task<TrafficBanCalendar> loadTrafficBanCalendar(BackendClient& client, QDateTime now);

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::TrafficBanStoredCountry)
QUORVANE_RECORD_JSON_EXTERN(quorvane::TrafficBanStoredDay)
QUORVANE_RECORD_JSON_EXTERN(quorvane::TrafficBanCacheRow)

#pragma once

// The published truck traffic-ban calendar as the backend keeps it (table traffic_ban_cache), the
// country names and codes it uses, and its matching against the company's running work orders.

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
    QDateTime fetchedAt; // local time
    std::optional<QDate> validTo;

    // The selected row (language, source_url, payload, fetched_at, valid_from, valid_to,
    // item_count). `now` stands in for an unreadable fetched_at and for days without a date.
    static TrafficBanCalendar fromRow(const Json& row, const QDateTime& now);
};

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

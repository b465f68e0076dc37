#pragma once

// A customer's work orders as the customer's profile shows them: the rules of the trips section
// (tier, status labels, route summary, trips per month, row amounts) and the reads behind it.

#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// The customer tier of a lifetime value (EUR), first rule that holds: "Platinum" from 50,000,
// "Gold" from 20,000, "Silver" from 5,000, else "Bronze"; the same names in both languages.
// `fallback` is the badge colour where the theme has no palette (slate 700 down to 400).
struct CustomerTier {
    QString name;
    int paletteShade; // 700, 600, 500 or 400
    quint32 fallbackArgb;
};
CustomerTier customerTierOf(double lifetimeValue);

// The label of a stored work-order status ("completed", "active", "in_progress", "cancelled",
// "draft"); any other text is shown as it is stored.
QString tripStatusLabel(const QString& status, bool english);

// "Sofia → Plovdiv" from the first loading stop (else the first stop) to the last unloading stop
// (else the last stop), one place when both are the same, "No route data" without stops.
QString routeSummary(const Trip& trip, bool english);
// The town of an address text: with three or more comma parts the second-to-last, with two the
// first, less a leading postal code; without commas the whole trimmed text.
QString shortPlaceName(const QString& address);
// Total trips over the whole 30-day months since the first trip; the total itself on its first day.
double tripsPerMonth(qint64 totalTrips, Instant firstTripDate, Instant now);
// The work order's total with two decimals and its pricing currency ("EUR" without pricing or
// currency): "1250.50 BGN".
QString tripAmountText(const Trip& trip);
// Open work orders whose first stop lies ahead of `now`, or that have no stops.
QList<Trip> upcomingTrips(const QList<Trip>& openTrips, Instant now);

// Reads the customer's work orders from `trips` through the work orders' own decryption, so that
// encrypted names, plates and prices read as the editor wrote them.
class CustomerTripsService {
public:
    using RowsDecoder = std::function<QList<Trip>(const Json& rows)>;
    CustomerTripsService(BackendClient& client, RowsDecoder decode) : m_client(client), m_decode(std::move(decode)) {}

    // The open work orders (neither completed nor cancelled) whose earliest stop is from yesterday
    // on, or that have no stops, oldest created first, upcoming ones kept (upcomingTrips).
    QCoro::Task<QList<Trip>> loadUpcoming(QString customerId, Instant now);
    // The 10 newest work orders.
    QCoro::Task<QList<Trip>> loadHistory(QString customerId);

private:
    // The service ends with its account, also while a read waits for its answer: each read takes
    // a copy of the decoder (which holds only what lives as long as the application) into its
    // frame before it waits.
    BackendClient& m_client;
    RowsDecoder m_decode;
};

} // namespace quorvane

/*
 * Reads a customer's work orders and derives the short texts and figures shown about them.
 * CustomerTripsService queries the backend and passes the rows through its decoder; the upcoming
 * list is then narrowed once more in memory by upcomingTrips(). The remaining functions keep no
 * state and work only on their arguments, with the current time passed in by the caller.
 */
#include "partners/api/CustomerTrips.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/format/NumberFormat.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRouteStops.h"

#include <QRegularExpression>

namespace quorvane {

namespace {
namespace customerTripsTexts {
constexpr TextPair noRoute{"No route data", "Няма данни за маршрути"};
} // namespace customerTripsTexts

constexpr int historyLimit = 10;
} // namespace

// Bounds are inclusive and tested from the highest down, so the order of the tests matters: 20000
// gives Gold, 19999.99 gives Silver, and zero or a negative value falls through to Bronze.
CustomerTier customerTierOf(double value)
{
    if (value >= 50000)
        return {QStringLiteral("Platinum"), 700, 0xFF334155u};
    if (value >= 20000)
        return {QStringLiteral("Gold"), 600, 0xFF475569u};
    if (value >= 5000)
        return {QStringLiteral("Silver"), 500, 0xFF64748Bu};
    return {QStringLiteral("Bronze"), 400, 0xFF94A3B8u};
}

QString tripStatusLabel(const QString& status, bool english)
{
    return workOrderStatusLabel(status, english ? Language::english : Language::bulgarian);
}

// Picks the town out of a comma-separated address: the part before the last when there are three
// or more, otherwise the first. "Main St 5, 1000 Sofia, Bulgaria" gives "1000 Sofia", then "Sofia"
// once the leading digits are removed. Text without a comma is returned trimmed but otherwise
// whole.
QString shortPlaceName(const QString& address)
{
    QStringList parts = address.split(u',');
    for (QString& part : parts)
        part = part.trimmed();
    if (parts.size() > 1) {
        static const QRegularExpression postalCode(QStringLiteral("^\\d+\\s*"));
        QString name = parts.size() >= 3 ? parts.at(parts.size() - 2) : parts.first();
        name.remove(postalCode);
        // A part made only of digits is empty by now; the first part is used instead.
        if (!name.isEmpty())
            return name;
    }
    return parts.first();
}

QString routeSummary(const Trip& trip, bool english)
{
    // The stops in the user's order, those kept only as the editor's rows included.
    const QList<WorkOrderRouteStop> stops = workOrderRouteStops(trip);
    if (stops.isEmpty())
        return QString::fromUtf8(english ? customerTripsTexts::noRoute.en : customerTripsTexts::noRoute.bg);
    // The route runs from the first loading stop to the last unloading stop, so intermediate stops
    // are left out: loading in Sofia and Plovdiv, then unloading in Vienna and Munich, gives
    // "Sofia → Munich". If either kind is missing, the first or last stop of the list stands in,
    // which needs the list to be non-empty.
    const auto first = std::find_if(stops.begin(), stops.end(),
                                    [](const WorkOrderRouteStop& a) { return a.type == TripActivityType::loading; });
    const auto last = std::find_if(stops.rbegin(), stops.rend(),
                                   [](const WorkOrderRouteStop& a) { return a.type == TripActivityType::unloading; });
    const QString start = shortPlaceName(first != stops.end() ? first->address : stops.first().address);
    const QString end = shortPlaceName(last != stops.rend() ? last->address : stops.last().address);
    return start == end ? start : start + QStringLiteral(" → ") + end;
}

// Scales the count to a month of 30 days: 12 work orders over 60 days give 6 per month.
double tripsPerMonth(qint64 totalTrips, Instant firstTripDate, Instant now)
{
    // Integer division drops the part of a day, so 36 hours count as 1 day; the qint64 factor
    // keeps the product from overflowing an int.
    const qint64 days = (now.toUtc().microsSinceEpoch() - firstTripDate.toUtc().microsSinceEpoch()) / (qint64(86400) * 1000000);
    // Within the first day the plain count is returned, which also avoids dividing by zero.
    if (days == 0)
        return double(totalTrips);
    return double(totalTrips) / (double(days) / 30.0);
}

// A work order without pricing shows a zero total in EUR; a blank currency also becomes EUR.
QString tripAmountText(const Trip& trip)
{
    const double total = trip.pricingConfiguration ? trip.pricingConfiguration->calculatedTotal : 0.0;
    QString currency = trip.pricingConfiguration ? trip.pricingConfiguration->currency.trimmed() : QString();
    if (currency.isEmpty())
        currency = QStringLiteral("EUR");
    return formatFixed(total, 2) + u' ' + currency;
}

QList<Trip> upcomingTrips(const QList<Trip>& openTrips, Instant now)
{
    QList<Trip> kept;
    for (const Trip& trip : openTrips) {
        // The emptiness test must come first, as first() needs an element. A stop exactly at now
        // no longer counts as upcoming.
        if (trip.activities.isEmpty() || now < trip.activities.first().dateTime)
            kept.append(trip);
    }
    return kept;
}

QCoro::Task<QList<Trip>> CustomerTripsService::loadUpcoming(QString customerId, Instant now)
{
    // Copied into the coroutine so that the code after the wait does not reach back into the
    // service.
    const RowsDecoder decode = m_decode;
    // Only those whose earliest stop is not before yesterday (a day's margin for stop times written
    // in another zone), or that have no stops: an open work order whose stops all passed long ago
    // is never read.
    const QString yesterday = now.toUtc().toDateTime().date().addDays(-1).toString(Qt::ISODate);
    auto read = m_client.from(QStringLiteral("trips_dispatch"))
                    .select()
                    .eq(QStringLiteral("customer_id"), customerId)
                    .neq(QStringLiteral("status"), QStringLiteral("completed"))
                    .neq(QStringLiteral("status"), QStringLiteral("cancelled"))
                    .anyOf({RestCondition::gte(QStringLiteral("dispatch_start_day"), yesterday),
                        RestCondition::eq(QStringLiteral("activities"), QStringLiteral("[]")),
                        RestCondition::isNull(QStringLiteral("activities"))})
                    .order(QStringLiteral("created_at"), RestOrder::asc())
                    .execute();
    const Json rows = co_await std::move(read);
    // The query lets through stops from yesterday on, so the exact comparison with now happens
    // here.
    co_return upcomingTrips(decode(rows), now);
}

// Returns the newest work orders by creation time, up to historyLimit and whatever their status,
// so open ones can appear here too.
QCoro::Task<QList<Trip>> CustomerTripsService::loadHistory(QString customerId)
{
    const RowsDecoder decode = m_decode;
    auto read = m_client.from(QStringLiteral("trips"))
                    .select()
                    .eq(QStringLiteral("customer_id"), customerId)
                    .order(QStringLiteral("created_at"), RestOrder::desc())
                    .limit(historyLimit)
                    .execute();
    const Json rows = co_await std::move(read);
    co_return decode(rows);
}

} // namespace quorvane

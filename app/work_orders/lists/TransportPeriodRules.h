#pragma once

// The rules by which the transport hub attaches work orders to a period and to a truck, and values
// a work order's revenue in the reporting currency.

#include "core/models/DateTimeRange.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QHash>
#include <QList>
#include <QString>

namespace quorvane {

struct TruckPeriodRevenue {
    QString label;
    int workOrders = 0;
    double revenue = 0;

    friend bool operator==(const TruckPeriodRevenue&, const TruckPeriodRevenue&) = default;
};

// start minus n days of 24 hours, n = the whole days between start and end plus one, at least 90.
Instant periodLookBackStart(const DateTimeRange& range);
// Midnight of the day after the end's day when both ends are midnights (a range of whole days),
// in the end's own time base; otherwise the end itself.
Instant exclusiveRangeEnd(const DateTimeRange& range);
// The work orders whose first stop time (creation without stops) is in [start, exclusiveRangeEnd),
// taken out of `trips` rather than copied.
QList<Trip> takeWorkOrdersInRange(QList<Trip> trips, const DateTimeRange& range);
// Secondary entries first, then primary ones, which replace a secondary one of the same id in its place.
QList<Trip> mergeWorkOrdersById(const QList<Trip>& primary, const QList<Trip>& secondary);
// The work order with only its truck plate replaced, when a plate is known for its id.
Trip tripWithTruckPlate(const Trip& trip, const QHash<QString, QString>& platesById);
// The client price, else the pricing's client price, else its derived price (supplier price when
// forwarded, kilometres times price per km, or the rate), converted from the pricing's currency.
double reportingRevenueOfTrip(const Trip& trip, const QString& reportingCurrency);
// One row per fleet truck with work orders loading in the range's days, by revenue descending.
QList<TruckPeriodRevenue> summarizeTruckRevenue(const DateTimeRange& range, const QString& reportingCurrency,
                                                const QList<Trip>& trips, const QList<Truck>& fleet);

} // namespace quorvane

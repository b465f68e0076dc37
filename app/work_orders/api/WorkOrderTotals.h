#pragma once

// How many work orders the list holds, the kilometres they cover, what they earn and what their
// carriers cost, in one currency when they share one: the record and how it is summed from rows,
// procedure rows and work orders, and merged.

#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/TripTableRow.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace quorvane {

struct WorkOrderListTotals {
    int count = 0;
    double distanceKm = 0;
    double revenue = 0;
    double carrierCost = 0;
    // "EUR" when nothing was summed; the shared code; none when the work orders use several.
    std::optional<QString> currency = QStringLiteral("EUR");

    friend bool operator==(const WorkOrderListTotals&, const WorkOrderListTotals&) = default;
};

// What one work order adds to the totals.
struct WorkOrderTotalsInput {
    double carrierCost = 0;
    QString currency;
    double distanceKm = 0;
    double revenue = 0;
};

WorkOrderListTotals summarizeTotalsRecords(const std::vector<WorkOrderTotalsInput>& inputs);
// Counts and sums added; the currency survives only while both sides that hold work orders agree.
WorkOrderListTotals mergeWorkOrderListTotals(const WorkOrderListTotals& first, const WorkOrderListTotals& second);
WorkOrderListTotals summarizeListRowTotals(const QList<TripTableRow>& rows);
// One decrypted row of a list procedure (total_distance, pricing_configuration, client_price,
// supplier_price, is_forwarder).
WorkOrderTotalsInput totalsInputFromListRow(const Json& row);
WorkOrderTotalsInput totalsInputFromTrip(const Trip& trip);
WorkOrderListTotals summarizeTripTotals(const QList<Trip>& trips);

} // namespace quorvane

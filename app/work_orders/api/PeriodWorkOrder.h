#pragma once

// What the transport dashboard keeps of one work order of a period: the fields its distance rows
// show, group and sort by, and what its figures of the period (attention, next stops, revenue per
// customer) are worked out of, the client's price decrypted. A year of whole work orders, some 6 KB
// each with their stops and goods, is what the dashboard held before; this is a few hundred bytes.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/TripActualDistanceResult.h"
#endif

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

struct PeriodWorkOrder {
    QString id;
    QString tripNumber;
    std::optional<QString> customerName;
    std::optional<QString> truckId;
    QString truckPlateNumber;
    QString status;
    Instant createdAt;
    Instant updatedAt;
    std::optional<Instant> estimatedCompletion;
    // Every stop's planned time, in the stops' order.
    QList<Instant> stopTimes;
    // The latest planned time of the unloading stops.
    std::optional<Instant> latestUnloadingAt;
    // The loading and unloading stops whole, in the stops' order: those planned at or after the
    // time the work order was read, where it was read for the figures of that time or later
    // (the next stops are never earlier); every one otherwise.
    QList<TripActivity> laterStops;
    // The client's price as the revenue counts it (the pricing's when the price is 0), in its
    // currency ("EUR" where the pricing names none).
    double clientAmount = 0;
    QString clientCurrency;
    // What the distance row works out of the whole record.
    double plannedKm = 0;
    Instant firstStopAt;
    QString routeLabel;
    // The distance stored on the work order where it may be shown as it is; the reader of a
    // period takes it into the period's stored results. Held apart: a result is some 350 bytes,
    // which most work orders of a year would carry empty.
    std::shared_ptr<const TripActualDistanceResult> storedDistance;

    friend bool operator==(const PeriodWorkOrder&, const PeriodWorkOrder&) = default;
};

// What a period read keeps of each decoded part of a page, on the decoding thread (it reads
// nothing but the list it is given).
using PeriodWorkOrderDigest = std::function<QList<PeriodWorkOrder>(QList<Trip>)>;

} // namespace quorvane

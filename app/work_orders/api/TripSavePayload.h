#pragma once

// The `trips` rows that a save writes: the insert row of a new work order and the update row of
// an existing one, and what shapes their values (leg metrics, planned route, totals, comment).

#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace quorvane {

class Clock;

// A typed number, or the number of an updated work order, is taken in the company.
class DuplicateTripNumberError : public std::runtime_error {
public:
    explicit DuplicateTripNumberError(QString number);
    const QString& number() const { return m_number; }
    const QString& message() const { return m_message; }

private:
    QString m_number;
    QString m_message;
};

// Everything of a work order a save writes. The stops are the editor's complete stops; the
// repository prepares them (leg metrics) and writes them.
struct TripSaveValues {
    QList<TripActivity> stops;
    std::optional<QList<Json>> activityFormRows;
    std::optional<QString> additionalComments;
    std::optional<QString> truckId;
    std::optional<QString> typedTruckPlate;
    std::optional<QString> trailerId;
    std::optional<QString> trailerPlateNumber;
    std::optional<QString> driverId;
    std::optional<QString> driverName;
    std::optional<QString> driverPhone;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    bool isForwarder = false;
    std::optional<QString> supplierId;
    std::optional<QString> supplierName;
    std::optional<QString> supplierOrderNumber;
    std::optional<qint64> supplierPaymentTermDays;
    std::optional<qint64> clientPaymentTermDays;
    std::optional<qint64> paymentTermDays;
    std::optional<QString> supplierContractorId;
    std::optional<QString> supplierContractorName;
    std::optional<QString> supplierContractorPhone;
    std::optional<QString> supplierContractorEmail;
    std::optional<QString> contractorId;
    std::optional<QString> contractorName;
    std::optional<QString> contractorPhone;
    std::optional<QString> contractorEmail;
    std::optional<double> supplierPrice;
    std::optional<double> clientPrice;
    std::optional<double> forwarderProfit;
    std::optional<PricingConfiguration> pricingConfiguration;
    std::optional<QList<Goods>> goods;
    std::optional<TripArrivalGeofenceSettings> arrivalGeofenceSettings;
    std::optional<TripPredictiveEtaSettings> predictiveEtaSettings;
};

struct RouteTotals {
    std::optional<double> totalDistance; // metres
    std::optional<qint64> totalDuration; // seconds
};

struct LegMetrics {
    double distance = 0;
    qint64 duration = 0;
};

double haversineMetres(double lat1, double lng1, double lat2, double lng2);
double polylineLengthMetres(const QList<QList<double>>& points);
// A drawn leg's length (its polyline when no positive distance is held) and time (80 km/h when
// none is held); 0 and 0 for a stop without a drawn leg.
LegMetrics stopLegMetrics(const TripActivity& stop);
QList<TripActivity> tripActivitiesForSave(const QList<TripActivity>& stops);
// The drawn legs, or straight lines at 80 km/h between stops with coordinates; none when a stop
// without a leg lacks coordinates or there are fewer than two stops.
RouteTotals sumRouteTotals(const QList<TripActivity>& stops);
// The concatenated legs of the stop maps; none with fewer than two points.
Json plannedRoutePolyline(const Json& stopMaps);
// GPS arrival facts of the stored stops kept on the same, unmoved stops of a new save.
QList<TripActivity> carryOverArrivalFacts(const QList<TripActivity>& stored, const QList<TripActivity>& fresh);
// The comment as entered, or none when it shows no text once markup is gone.
std::optional<QString> commentTextForSave(const std::optional<QString>& text);
QString normalizeNotificationEmail(const QString& address);

// `activities` are the stop maps already prepared and written.
Json buildTripRowPayload(const TripSaveValues& values, const Json& activities, const std::optional<QString>& tripNumber,
    const QString& truckPlateNumber, const RouteTotals& totals);
// `updatedAt` is written as the new revision of the row.
Json buildTripUpdatePayload(const TripSaveValues& values, const Json& activities, const QString& tripNumber,
    const QString& truckPlateNumber, const RouteTotals& totals, Instant updatedAt, bool writeSupplierContractorId,
    bool alwaysWriteCustomerId);

} // namespace quorvane

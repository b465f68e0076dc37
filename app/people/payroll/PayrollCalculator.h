#pragma once

// The payroll calculation of one worker's pay period: the completed work orders whose payroll
// day lies in it, the bonuses no period holds yet, and the distance evidence of one source
// (tachograph effective distances, or GPS odometers over the truck assignments), turned into
// days, kilometres, drop-offs and money exact to the cent, with the snapshot kept with the period.
//
// Every shortfall of the evidence is reported as data (a segment reason, partial or missing
// coverage); backend and provider failures end the calculation.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/PayrollRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "domain/gps/GpsProviderClient.h"
#include "domain/workers/Worker.h"
#include "people/payroll/PayrollCalculation.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;
class GpsAccountRegistry;
class GpsFleetLinkRepository;
class PayrollRepository;
class TripsRepository;

// The worker's completed work orders whose payroll day lies within the period's local days,
// in payroll-day order.
using PayrollTripSource = std::function<QCoro::Task<QList<Trip>>(QString workerId, QDate periodStart, QDate periodEnd)>;

// Pages through get_completed_trips_for_payroll (500 ids a page after the last id; StateError
// "Payroll trip pagination did not advance" when a page repeats its cursor), reads those work
// orders decrypted, and keeps the ones whose payroll day is within the period's Bulgarian days.
QCoro::Task<QList<Trip>> getCompletedTripsForPayroll(BackendClient& client, TripsRepository& trips, QString workerId,
                                                     QDate periodStart, QDate periodEnd);

// The latest unloading stop (by planned time) that was completed, confirmed or entered gives the
// first of those moments; else the earliest planned loading time; else the creation.
Instant payrollTripDate(const Trip& trip);

// The trips whose payroll moment lies within the period's Bulgarian days (a stop's zone-less
// time read on Sofia's clock), in the order of those moments.
QList<Trip> payrollTripsWithinPeriod(QList<Trip> trips, QDate periodStart, QDate periodEnd);
// Actual distance, else planned total, else the stops' legs; metres to kilometres.
double tripPayrollDistanceKm(const Trip& trip);

struct TachoDistanceEvidence {
    double distanceKm = 0;
    QStringList sourceLabels;
    qint64 coveredDays = 0;
    qint64 expectedDays = 0;
    bool complete = false;
    bool hasEvidence = false;
};

struct TruckAssignmentSpan {
    QString truckId;
    Instant start;
    Instant end;  // exclusive
    friend bool operator==(const TruckAssignmentSpan&, const TruckAssignmentSpan&) = default;
};

// By start, clipped to [periodStart, periodEnd) (empty ones dropped); a span of the same truck
// that starts at or before the last kept span's end extends it.
QList<TruckAssignmentSpan> mergeTruckAssignments(QList<TruckAssignmentSpan> spans, Instant periodStart, Instant periodEnd);
// Finite non-negative distance and start odometer, end not below start, a reading window of
// positive length and at most 200 km/h on average over it.
bool isPlausibleOdometerSummary(const GpsOdometerSummary& summary);
// A reading at most 2 hours (inclusive) from the bound, either side.
bool isWithinReadingWindow(const Instant& reading, const Instant& bound);

struct GpsDistanceEvidence {
    std::optional<double> distanceKm;
    PayrollDistanceCoverage status = PayrollDistanceCoverage::missing;
    qint64 coveredDays = 0;
    qint64 expectedDays = 0;
    QStringList sourceLabels;
    Json segments = Json::array();
};

// The days of a period on which a truck's GPS saw it move, or why they cannot be counted (the
// message, and the plate that follows it where the message names one).
struct VehicleMovementDays {
    std::optional<qint64> days;
    TextPair failure;
    QString detail;
};

struct PayrollCalculationRequest {
    Worker worker;
    PayrollKilometerSource source = PayrollKilometerSource::tachograph;
    QDate periodStart;
    QDate periodEnd;
    std::optional<QString> reviewedTruckId;
    std::optional<QString> reviewReason;
};

class PayrollCalculator {
public:
    PayrollCalculator(BackendClient& client, PayrollRepository& payroll, PayrollTripSource trips, GpsFleetLinkRepository& links,
                      GpsAccountRegistry& registry, const Clock& clock);

    // ArgumentError "Period end must be on or after period start", "Daily rate must be finite and
    // non-negative" before anything is read; StateError "Bonus currency must match the EUR pay
    // period" for a bonus in another currency.
    QCoro::Task<PayrollCalculation> calculate(PayrollCalculationRequest request);

    QCoro::Task<TachoDistanceEvidence> loadTachoDistances(QDate periodStart, QDate periodEnd, QString workerId);
    QCoro::Task<GpsDistanceEvidence> resolveTruckDistance(QDate periodStart, QDate periodEnd, std::optional<QString> reviewReason,
                                                          std::optional<QString> reviewedTruckId, QString workerId);

    // The distinct Sofia days of the period with a moving sample (finite speed above 0) in the
    // AdvanceGPS history of the truck's one active GPS link. Information only: it pays nothing.
    // Backend and provider failures pass through.
    QCoro::Task<VehicleMovementDays> countVehicleMovementDays(QString truckId, QDate periodStart, QDate periodEnd);

private:
    // OwnerGoneError once the calculator ended with its account.
    static void throwIfEnded(const AsyncGuard::Ticket& alive);

    // The calculator ends with its account (its payroll repository, links and GPS registry with
    // it), also while one of its coroutines waits: each takes the client and the clock into its
    // frame before it waits, and goes on to the account's parts after a wait only while
    // `m_lifetime`'s ticket holds.
    BackendClient& m_client;
    PayrollRepository& m_payroll;
    PayrollTripSource m_trips;
    GpsFleetLinkRepository& m_links;
    GpsAccountRegistry& m_registry;
    const Clock& m_clock;
    AsyncGuard m_lifetime;
};

} // namespace quorvane

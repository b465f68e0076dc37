#pragma once

// The arrival geofences of work orders: which stops get a circle (planned on the client), the
// links of stops to their circles (table trip_geofence_links, whose entry stamp only the server's
// monitor writes), and the service the work-order area reaches through its meeting point. The
// set of a work order is rebuilt and switched off by backend procedures, each one transaction
// that locks the work order first.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/WorkOrderArrivalGeofences.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class BackendGpsFleetLinkRepository;

// The place named in an arrival geofence's name: the first non-empty comma-separated part of the
// address, trimmed (the whole address trimmed when there is none), cut to 37 characters and "..."
// when longer than 40.
QString shortAddressForGeofenceName(const QString& address);

struct ArrivalGeofencePlan {
    int activityIndex = 0;
    TripActivity stop;
    QString name;
    QString description;
};

// In stop order, every stop with a position whose kind (loading, unloading, midpoint) the
// settings choose; numbered from 1 within its kind. Names and descriptions are in English.
QList<ArrivalGeofencePlan> selectArrivalGeofenceStops(const Trip& trip, const TripArrivalGeofenceSettings& settings);

// The procedure's plans: one circle of the settings' radius per plan, for the truck only, alerting
// on entry through the settings' channels (sender and recipients only with e-mail on).
Json arrivalGeofencePlansJson(const QList<ArrivalGeofencePlan>& plans, const TripArrivalGeofenceSettings& settings,
    const QString& truckId);

// A row of trip_geofence_links (records::fromJson): texts missing or null read as empty, the index
// as 0, a time that does not read as none. Fails (ArgumentError naming the column) on a row whose
// id is no text or whose other columns have another type than theirs, the ones the record does not
// keep among them. Read only: nothing writes a link from here.
struct TripGeofenceLink {
    QUORVANE_RECORD(TripGeofenceLink,
        (QString) tripId,
        (QString) geofenceId,
        (int) activityIndex,
        (std::optional<Instant>) triggeredAt)

    struct RowForm;
    struct TextForm;
    struct IndexForm;
    struct TimeForm;
    template <typename Self = TripGeofenceLink>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FROM_ROW(tripId, RowForm), QUORVANE_JSON_FORM(geofenceId, TextForm),
            QUORVANE_JSON_FORM(activityIndex, IndexForm), QUORVANE_JSON_FORM(triggeredAt, TimeForm)};
    }
    [[noreturn]] static void jsonNotAnObject(const Json& row);
};

class TripGeofenceLinkRepository {
public:
    explicit TripGeofenceLinkRepository(BackendClient& client) : m_client(client) {}

    QCoro::Task<QList<TripGeofenceLink>> fetchTripLinks(QString tripId);
    // The links of these work orders (none asked for none).
    QCoro::Task<QList<TripGeofenceLink>> fetchLinksOfTrips(QStringList tripIds);
    // Switches off the active links (of one stop when given) and their geofences together; the
    // number of links switched off.
    QCoro::Task<int> deactivateLinks(QString tripId, std::optional<int> stopIndex);
    // Replaces the work order's active arrival geofences by the plans' in one transaction; the ids
    // of the geofences built.
    QCoro::Task<QList<QString>> rebuild(QString tripId, Json plans);

private:
    BackendClient& m_client;
};

// The settings a work order without any has.
TripArrivalGeofenceSettings defaultArrivalGeofenceSettings();

class TripArrivalGeofenceService final : public WorkOrderArrivalGeofences {
public:
    // `changed` runs after each rebuild or switch-off, so that lists of geofences are read again.
    explicit TripArrivalGeofenceService(BackendClient& client, std::function<void()> changed = {});
    ~TripArrivalGeofenceService() override;

    QCoro::Task<ArrivalGeofenceSyncResult> syncArrivalGeofences(Trip trip) override;
    QCoro::Task<int> deactivateTripGeofences(QString tripId) override;
    QCoro::Task<void> releaseStopGeofences(QString tripId, QList<TripActivity> stops) override;
    QCoro::Task<bool> hasActiveTruckProviderLink(QString truckId) override;

private:
    static void notifyChanged(const std::function<void()>& changed);

    BackendClient& m_client;
    std::function<void()> m_changed;
};

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::TripGeofenceLink)

#pragma once

// A work order's driver assignments as the phone app and the server keep them (route versions,
// the server's state of each stop, unlock requests), read for the dispatcher's panel, and the
// panel's three actions: unlocking a stop, its arrival area and the driver's phone contacts.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

inline constexpr int kDefaultArrivalRadiusM = 2000;
inline constexpr int kMinArrivalRadiusM = 50;
inline constexpr int kMaxArrivalRadiusM = 5000;

// A stop of the current route version (records::fromJson, compiled once in
// WorkOrderDriverStatus.cpp): a column missing, null or of another kind is its default, the
// numbers cut to their whole part.
struct DriverStopConfirmation {
    QUORVANE_RECORD(DriverStopConfirmation,
        (QString) routeVersionId,
        (QString) stopId,
        (int) activityIndex,
        (QString) state,
        // 2,000 when the server has none.
        ((int) arrivalRadiusM, kDefaultArrivalRadiusM))

    static constexpr records::JsonRules jsonRules{.integersTruncateReals = true};
    template <typename Self = DriverStopConfirmation>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_LENIENT(routeVersionId), QUORVANE_JSON_LENIENT(stopId),
            QUORVANE_JSON_LENIENT(activityIndex), QUORVANE_JSON_LENIENT(state), QUORVANE_JSON_LENIENT(arrivalRadiusM)};
    }

    // "Stop " and the stop's position counted from one.
    int number() const { return activityIndex + 1; }
};

// The first (newest) assignment of a work order, read for the panel (records::fromJson, compiled
// once in WorkOrderDriverStatus.cpp): only the stops and unlock requests of the current route
// version count. A column missing, null or of another kind is empty or none (a time that is no
// time none, the driver's name any value's text, the version number a JSON integer only); a row
// that is no object is a FormatError.
struct DriverAssignmentStatus {
    enum class RouteLine { acknowledged, fetchedPending, waiting };

    QUORVANE_RECORD(DriverAssignmentStatus,
        (QString) id,
        (std::optional<QString>) currentRouteVersionId,
        (std::optional<QString>) acknowledgedRouteVersionId,
        (std::optional<QString>) fetchedRouteVersionId,
        (std::optional<Instant>) lastSyncedAt,
        (std::optional<QString>) driverName,
        (std::optional<qint64>) versionNumber,
        // Ordered by their position in the work order.
        (QList<DriverStopConfirmation>) stops,
        (int) pendingUnlockRequests)

    struct IntegerOrNoneForm;
    struct CurrentStopsForm;
    struct PendingUnlocksForm;
    template <typename Self = DriverAssignmentStatus>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_LENIENT(id), QUORVANE_JSON_LENIENT(currentRouteVersionId),
            QUORVANE_JSON_LENIENT(acknowledgedRouteVersionId), QUORVANE_JSON_LENIENT(fetchedRouteVersionId),
            QUORVANE_JSON_LENIENT(lastSyncedAt),
            QUORVANE_JSON_EMBEDDED(driverName, "workers", "name"), QUORVANE_JSON_FORM(driverName, records::JsonTextForm),
            QUORVANE_JSON_EMBEDDED(versionNumber, "driver_route_versions", "version_number"),
            QUORVANE_JSON_FORM(versionNumber, IntegerOrNoneForm), QUORVANE_JSON_LENIENT(versionNumber),
            QUORVANE_JSON_FROM_ROW(stops, CurrentStopsForm), QUORVANE_JSON_FROM_ROW(pendingUnlockRequests, PendingUnlocksForm)};
    }
    [[noreturn]] static void jsonNotAnObject(const Json& row);

    RouteLine routeLine() const;
    QList<DriverStopConfirmation> stopsInState(const QString& state) const;
};

// "1 stop unlock request", otherwise N and " stop unlock requests".
QString unlockRequestCountText(int count, Language language);

// A whole number from 50 to 5000; none otherwise.
std::optional<int> parseArrivalRadius(const QString& text);

// The assignments of the work order that are not cancelled, newest first, each with its worker's
// name, its current version's number, its stop confirmations and unlock requests; the first one
// carries `last_synced_at` from the server's status of that assignment.
QCoro::Task<QList<Json>> loadWorkOrderDriverStatus(BackendClient& client, QString tripId);

QCoro::Task<void> unlockDriverStop(BackendClient& client, QString assignmentId, QString routeVersionId, QString stopId,
    QString reason);
QCoro::Task<void> setDriverStopArrivalRadius(BackendClient& client, QString assignmentId, QString routeVersionId,
    QString stopId, int radiusM);

struct DriverContacts {
    std::optional<QString> dispatchPhone;
    // Stop id → the stop's contact phone.
    QMap<QString, QString> stopPhones;
};
QCoro::Task<DriverContacts> loadDriverContacts(BackendClient& client, QString tripId);
// The phones are sent trimmed; an empty dispatch phone is sent as empty text.
QCoro::Task<void> saveDriverContacts(BackendClient& client, QString tripId, QString dispatchPhone,
    std::optional<QString> stopId, QString stopPhone);

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::DriverStopConfirmation)
QUORVANE_RECORD_JSON_EXTERN(quorvane::DriverAssignmentStatus)

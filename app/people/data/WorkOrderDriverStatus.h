#pragma once

// A work order's driver assignments as the phone app and the server keep them (route versions,
// the server's state of each stop, unlock requests), read for the dispatcher's panel, and the
// panel's three actions: unlocking a stop, its arrival area and the driver's phone contacts.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

inline constexpr int kDefaultArrivalRadiusM = 2000;
inline constexpr int kMinArrivalRadiusM = 50;
inline constexpr int kMaxArrivalRadiusM = 5000;

struct DriverStopConfirmation {
    QString routeVersionId;
    QString stopId;
    int activityIndex = 0;
    QString state;
    // 2,000 when the server has none.
    int arrivalRadiusM = kDefaultArrivalRadiusM;

    // "Stop " and the stop's position counted from one.
    int number() const { return activityIndex + 1; }
};

// The first (newest) assignment of a work order, read for the panel: only the stops and unlock
// requests of the current route version count.
struct DriverAssignmentStatus {
    enum class RouteLine { acknowledged, fetchedPending, waiting };

    QString id;
    std::optional<QString> currentRouteVersionId;
    std::optional<QString> acknowledgedRouteVersionId;
    std::optional<QString> fetchedRouteVersionId;
    std::optional<Instant> lastSyncedAt;
    std::optional<QString> driverName;
    std::optional<qint64> versionNumber;
    // Ordered by their position in the work order.
    QList<DriverStopConfirmation> stops;
    int pendingUnlockRequests = 0;

    RouteLine routeLine() const;
    QList<DriverStopConfirmation> stopsInState(const QString& state) const;

    static DriverAssignmentStatus fromJson(const Json& row);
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

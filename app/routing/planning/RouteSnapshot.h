#pragma once

// The saved route choice of a work order: the vehicle profile and, per leg, the chosen alternative
// with a fingerprint of everything the leg's geometry depends on. A snapshot restores the leg
// choices without asking a routing provider, but only while the stored fingerprints prove that the
// stops, their times and the stored geometry are unchanged.

#include "core/runtime/Json.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/planning/RouteLegOptions.h"
#include "work_orders/api/RouteDraft.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quorvane {

struct RouteSnapshot {
    TruckVehicleProfile profile;
    QList<Json> legs;
    QString fingerprint;

    // {"schema_version": 1, "configuration", "legs", "fingerprint"}.
    Json toJson() const;
    // FormatError "Unsupported saved route plan" for another schema version, FormatError for members
    // of the wrong kind. The stored fingerprint is kept as read.
    static RouteSnapshot fromJson(const Json& json);
    // The legs as they were chosen, or an empty list when the rows no longer match.
    QList<RouteLegOptions> restoreLegOptions(const QList<ActivityFormRow>& rows) const;
};

RouteSnapshot buildRouteSnapshot(const QList<ActivityFormRow>& rows, const TruckVehicleProfile& profile,
    const QList<RouteLegOptions>& legs);

// Builds a work order's snapshot once per unchanged route: while the profile, every row's stops,
// times, shaping and access, each leg's choice and its chosen route (its id and guided-navigation
// code) stay as they were, and each row's route points are the very same list, it hands back the
// snapshot it built before.
class RouteSnapshotMemo {
public:
    std::shared_ptr<const RouteSnapshot> snapshotFor(const QList<ActivityFormRow>& rows, const TruckVehicleProfile& profile,
        const QList<RouteLegOptions>& legs);

private:
    QString m_key;
    QList<std::optional<QList<QList<double>>>> m_points;
    QList<std::optional<std::pair<QString, std::optional<QString>>>> m_chosen;
    std::shared_ptr<const RouteSnapshot> m_snapshot;
};

// The fingerprint of the leg from `from` to `to`: stops, positions, appointments, stored points
// and shaping (and the approaches of city-level or approached stops).
QString legGeometryFingerprint(const ActivityFormRow& from, const ActivityFormRow& to);

} // namespace quorvane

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

// Base64 text decoded as UTF-8 (PTV's guided-navigation code); none for absent or empty text,
// invalid Base64 or invalid UTF-8.
std::optional<QString> decodeBase64Text(const std::optional<QString>& text);

// The fingerprint of the leg from `from` to `to`: stops, positions, appointments, stored points
// and shaping (and the approaches of city-level or approached stops).
QString legGeometryFingerprint(const ActivityFormRow& from, const ActivityFormRow& to);

} // namespace quorvane

#pragma once

// The saved route choice of a work order: the vehicle profile and, per leg, the chosen alternative
// with a fingerprint of everything the leg's geometry depends on. A snapshot restores the leg
// choices without asking a routing provider, but only while the stored fingerprints prove that the
// stops, their times and the stored geometry are unchanged.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/planning/RouteLegOptions.h"
#include "work_orders/api/RouteDraft.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace quorvane {

inline constexpr int kRouteSnapshotSchemaVersion = 1;

// Stored as {"schema_version": 1, "configuration", "legs", "fingerprint"} (records::toJson). Read
// back (records::fromJson): FormatError "Unsupported saved route plan" for another schema version,
// FormatError for members of the wrong kind; the stored fingerprint is kept as read.
struct RouteSnapshot {
    QUORVANE_RECORD(RouteSnapshot,
        // Always written as the one form there is.
        (int) schemaVersion,
        (TruckVehicleProfile) profile,
        (QList<Json>) legs,
        (QString) fingerprint)

    struct VersionForm;
    struct ConfigurationForm;
    struct LegsForm;
    struct FingerprintForm;
    template <typename Self = RouteSnapshot>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(schemaVersion, VersionForm), QUORVANE_JSON_KEY(profile, "configuration"),
            QUORVANE_JSON_FORM(profile, ConfigurationForm), QUORVANE_JSON_FORM(legs, LegsForm),
            QUORVANE_JSON_FORM(fingerprint, FingerprintForm)};
    }
    [[noreturn]] static void jsonNotAnObject(const Json& json);
    // The legs' own members, checked once the fingerprint is known to be a text.
    static void jsonAfterRead(RouteSnapshot& snapshot);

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

QUORVANE_RECORD_JSON_EXTERN(quorvane::RouteSnapshot)

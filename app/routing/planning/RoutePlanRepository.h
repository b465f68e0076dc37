#pragma once

// The stored route plan of a work order (table work_order_route_plans) and the two procedures
// that write it: saving the plan and publishing it to the work order's driver.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "core/runtime/ProviderContainer.h"
#include "routing/planning/RouteSnapshot.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

struct SavedRoutePlan {
    RouteSnapshot plan;
    std::optional<QString> publishedFingerprint;
    std::optional<Json> publishedSnapshot;
    std::optional<QString> publishedWorkerId;
};

// The revision text the procedures compare to the microsecond: UTC, "T", three fractional digits
// (six when the microseconds are not zero) and "Z".
QString routePlanRevisionText(const Instant& updatedAt);

class RoutePlanRepository {
public:
    explicit RoutePlanRepository(BackendClient& client) : m_client(client) {}

    // None without a row; FormatError for a row of the wrong shape or an unsupported plan.
    QCoro::Task<std::optional<SavedRoutePlan>> loadRoutePlan(QString tripId);
    // Fails (BackendException) when the work order's revision is no longer `updatedAt`.
    QCoro::Task<void> saveRoutePlan(QString tripId, Instant updatedAt, RouteSnapshot snapshot);
    // The driver route version the server made, or the one made before for the same request id.
    QCoro::Task<QString> publishSavedDriverRoute(QString tripId, QString workerId, Instant updatedAt,
        QString planFingerprint, QString requestId, Json driverSnapshot, std::optional<QString> changeSummary);

private:
    BackendClient& m_client;
};

extern const Provider<RoutePlanRepository> routePlanRepositoryProvider;

} // namespace quorvane

#pragma once

// Sending a saved work order to its driver's app, safe to trigger again and again: a second tap
// while a send runs joins it, and a retry of unchanged data sends the same request id so that the
// backend answers it once. One per account.

#include "core/backend/SharedFlight.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Json.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

class RoutePlanRepository;
class TripsRepository;

class DriverOrderSendCoordinator {
public:
    // What a send reads and calls: the account's repositories (accountSeams), or a test's fake.
    class Seams {
    public:
        virtual ~Seams() = default;
        // The work order as stored now (not from a cache).
        virtual QCoro::Task<std::optional<Trip>> readTrip(QString id) = 0;
        // The fingerprint of the work order's saved route plan; none without one.
        virtual QCoro::Task<std::optional<QString>> savedPlanFingerprint(QString id) = 0;
        virtual Json driverSnapshot(const Trip& trip) = 0;
        virtual QCoro::Task<QString> publish(QString summary, QString planFingerprint, QString requestId, Trip trip, QString driverId,
            Json snapshot) = 0;
        // A send went through: the cached work order is read again.
        virtual void forgetTrip(const QString& id) = 0;
        // A fresh request id.
        virtual QString newRequestId() = 0;
    };

    static constexpr int maxRememberedRequests = 32;

    explicit DriverOrderSendCoordinator(std::unique_ptr<Seams> seams);
    static std::unique_ptr<Seams> accountSeams(TripsRepository& trips, RoutePlanRepository& plans);

    // The running send of the work order, else a new one; the procedure's answer. Fails with the
    // state error "driver_order_unavailable", "driver_select_linked" or "saved_route_save_first".
    QCoro::Task<QString> sendOnce(QString workOrderId, QString changeSummary);
    // One send without joining another.
    QCoro::Task<QString> send(QString workOrderId, QString changeSummary);

    // The remembered request ids, oldest first (fingerprint, request id).
    const QList<std::pair<QString, QString>>& requestIds() const { return m_requestIds; }
    bool isSending(const QString& workOrderId) const;

private:
    QString requestIdFor(const QString& fingerprint);
    void forgetRequest(const QString& fingerprint);

    std::unique_ptr<Seams> m_seams;
    QList<std::pair<QString, QString>> m_requestIds;
    QHash<QString, std::shared_ptr<SharedFlight<QString>>> m_inFlight;
    // Ends with the account, and with it the work orders and plans the seams read: a send that
    // waited goes on only while this holds.
    AsyncGuard m_lifetime;
};

// The account's coordinator over its work orders and saved route plans.
extern const Provider<DriverOrderSendCoordinator> driverOrderSendCoordinatorProvider;

} // namespace quorvane

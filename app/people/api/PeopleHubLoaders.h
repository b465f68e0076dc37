#pragma once

// The people hub's two short lists: the workers and the customers with the most work orders.

#include "core/runtime/Json.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

struct TopWorkerCount {
    QString name;
    qint64 count = 0;
    friend bool operator==(const TopWorkerCount&, const TopWorkerCount&) = default;
};

struct TopCustomerCount {
    QString name;
    qint64 count = 0;
    friend bool operator==(const TopCustomerCount&, const TopCustomerCount&) = default;
};

inline constexpr int kPeopleHubTopLimit = 5;

// A reply that is no list reads as empty; rows with a count of 0 or less are left out, the order
// kept. FormatError when a row is no object or its count is present but no number; a missing
// name reads "Unknown".
QList<TopWorkerCount> topWorkersFromReply(const Json& reply);
QList<TopCustomerCount> topCustomersFromReply(const Json& reply);

// The company of the signed-in user's profile: StateError "User not authenticated" without a
// user, "User is not assigned to a company" without a company.
QCoro::Task<QString> fetchProfileCompanyId(BackendClient& client);
QCoro::Task<QList<TopWorkerCount>> loadTopWorkersByWorkOrders(BackendClient& client);
QCoro::Task<QList<TopCustomerCount>> loadTopCustomersByWorkOrders(BackendClient& client);

} // namespace quorvane

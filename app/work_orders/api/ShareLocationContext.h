#pragma once

// What the dialog that shares a vehicle's live location offers: the vehicle's running work orders
// (the best match first, then the other candidates), the first of them preselected, and whether
// the user's e-mail account can send. The fleet match and the e-mail connection enter through
// hooks; without them nothing is offered and nothing is connected.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct VehicleWorkOrderMatch {
    std::optional<Trip> bestMatch;
    QList<Trip> candidates;
};

struct SharingEmailConnection {
    bool connected = false;
    QString email;
};

struct ShareLocationHooks {
    std::function<QCoro::Task<std::optional<VehicleWorkOrderMatch>>()> vehicleMatch =
        []() -> QCoro::Task<std::optional<VehicleWorkOrderMatch>> { co_return std::nullopt; };
    std::function<QCoro::Task<std::optional<SharingEmailConnection>>()> activeEmailConnection =
        []() -> QCoro::Task<std::optional<SharingEmailConnection>> { co_return std::nullopt; };
};

struct ShareLocationContext {
    QList<Trip> workOrders;
    std::optional<QString> selectedWorkOrderId;
    bool emailConnected = false;
    std::optional<QString> senderEmail;
    // Shown instead of the form.
    std::optional<QString> errorText;
};


// The running work orders of a match, in order: the best one, then the candidates.
QList<Trip> runningWorkOrdersOf(const std::optional<VehicleWorkOrderMatch>& match);

// None when the dialog closed meanwhile (`dialogOpen` false after a wait). A failed e-mail read
// counts as not connected; any other failure gives the error text.
QCoro::Task<std::optional<ShareLocationContext>> loadShareLocationContext(ShareLocationHooks hooks,
    std::function<bool()> dialogOpen, Language language);

} // namespace quorvane

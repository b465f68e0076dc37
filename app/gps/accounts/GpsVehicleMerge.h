#pragma once

// The identity of a live vehicle across accounts, the merge of one vehicle that several accounts
// deliver, and the failure back-off of an account's vehicle requests.

#include "core/runtime/Instant.h"
#include "domain/catalogue/DomainErrors.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace quorvane {

// "<provider member name>|<account id or empty>|<vehicle id>"
QString gpsVehicleKey(const GpsVehicle& vehicle);
// None for an empty key; a key with "|" is a whole identity key, one without a vehicle id.
std::optional<GpsVehicle> findGpsVehicleByKey(const QList<GpsVehicle>& vehicles, const std::optional<QString>& key);

// What the merge scores: a vehicle of the default account weighs most, then a real plate, the
// kind of details it carries, positive readings, an account label and a time stamp.
int mergeScore(const GpsVehicle& vehicle, bool ofDefaultAccount);
// One vehicle per provider, vehicle id and plate key, the best scored (on a tie the later report)
// kept in the place of the key's first appearance.
QList<GpsVehicle> mergeAccountVehicles(const QList<GpsVehicle>& vehicles,
    const std::function<bool(const QString& accountId)>& isDefaultAccount);

// The back-off of one account's vehicle requests.
struct VehicleFailureBackoff {
    int failures = 0;
    Instant nextRetryAt;
    bool reconnectRequired = false;
    QString message;
};

// The record after one more failure: 15, 30, 60, 120, then 300 s (jittered by `jitter`, at least
// 1 s), or the provider's retry-after; statuses 400, 401, 403, 404 and 422 pause until reconnect.
VehicleFailureBackoff recordVehicleFetchFailure(const std::optional<VehicleFailureBackoff>& previous,
    const std::exception_ptr& failure, const Instant& now, double jitter);

// A request held back by the back-off; its text is the record's message.
class GpsVehicleThrottledError : public DomainException {
public:
    explicit GpsVehicleThrottledError(QString message);
};

} // namespace quorvane

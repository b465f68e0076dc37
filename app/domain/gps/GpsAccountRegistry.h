#pragma once

// The GPS accounts of the signed-in user and company, as the areas below the GPS area reach them:
// which accounts have a signed-in client, the remembered sign-in, stored credentials and a vehicle's
// track. The GPS area's registry implements it for the account's container; until then there are
// no accounts (NoGpsAccounts).

#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/GpsCredentials.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/GpsRecords.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class GpsProviderClient;

class GpsAccountRegistry {
public:
    virtual ~GpsAccountRegistry() = default;
    // A signed-in client is held for the account.
    virtual bool hasClientForAccount(const QString& accountId) const = 0;
    // The signed-in client of the account, or none; it stays the registry's.
    virtual GpsProviderClient* clientForAccount(const QString& accountId) const
    {
        Q_UNUSED(accountId);
        return nullptr;
    }
    // The enabled accounts of the user and company, in no particular order.
    virtual QList<GpsAccount> enabledAccounts() const { return {}; }
    // Signs in every account kept for automatic sign-in.
    virtual QCoro::Task<void> signInRememberedAccounts() = 0;
    // The stored sign-in of a known account, or none.
    virtual QCoro::Task<std::optional<GpsCredentials>> readCredentials(QString accountId);
    // The provider's track of the vehicle between the two times; fails when the provider does.
    virtual QCoro::Task<QList<GpsHistoryPoint>> history(QString accountId, QString vehicleId, Instant from, Instant to) = 0;
};

// No accounts: nothing signed in, no tracks.
class NoGpsAccounts final : public GpsAccountRegistry {
public:
    bool hasClientForAccount(const QString&) const override { return false; }
    QCoro::Task<void> signInRememberedAccounts() override;
    QCoro::Task<QList<GpsHistoryPoint>> history(QString, QString, Instant, Instant) override;
};

// One per account container; the GPS module puts its registry here.
extern const Provider<GpsAccountRegistry> gpsAccountRegistryProvider;

} // namespace quorvane

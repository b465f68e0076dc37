#pragma once

// What a route was sold or bought for, per counterparty and role, recorded after each save and
// offered back as a suggestion when the same party and a similar route are entered again. A
// backend without the role column is worked without roles, and carrier prices are then neither
// read nor written.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Json.h"
#include "core/util/CacheFlight.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;

// The first row whose origin, destination and stop addresses match, each loosely.
std::optional<Json> routePriceHistoryRowsFor(const QString& destination, const QString& origin,
    const QList<QString>& routeAddresses, const Json& rows);

class RoutePriceHistoryService {
public:
    RoutePriceHistoryService(BackendClient& client, Clock& clock) : m_client(client), m_clock(clock) {}

    // role is "supplier" or "carrier"; the price is the pricing's calculated total.
    QCoro::Task<void> recordPrice(QString role, QString counterpartyId, QString destination, QString origin,
        PricingConfiguration pricing, QList<QString> routeAddresses);
    // A forwarded order's two sides as flat rate prices, recorded side by side: the ordering party
    // (supplier) when its price is above 0, the carrier when its price is above 0. Both run to
    // their end; the first failure passes on.
    QCoro::Task<void> recordForwarderPrices(std::optional<QString> carrierId, QString currency, QString destination,
        QString origin, QList<QString> routeAddresses, double carrierPrice, std::optional<double> supplierPrice,
        std::optional<QString> supplierId);
    QCoro::Task<std::optional<RoutePriceHistoryEntry>> findSuggestion(QString role, QString counterpartyId,
        QString destination, QString origin, QList<QString> routeAddresses);
    // The rows of a counterparty and role, newest first, kept for 60 s; callers asking for the
    // same rows while they are read share that read.
    QCoro::Task<Json> loadRows(QString companyId, QString role, QString counterpartyId);


    struct Identity {
        QString userId;
        QString companyId;
    };
    // The signed-in user and the profile's company, kept for 300 s; callers asking for the same
    // user while it is read share that read; another user drops every cached row and read.
    QCoro::Task<Identity> resolveIdentity();

private:
    static constexpr qint64 kIdentityLifetimeMicros = 300'000'000;
    using RowsFlight = detail::CacheFlight<Json>;
    using IdentityFlight = detail::CacheFlight<QString>;

    // One read of the rows, with the fallback of a backend without the role column.
    QCoro::Task<Json> readRows(QString companyId, QString role, QString counterpartyId);
    QCoro::Task<QString> readCompany(QString userId);
    struct CompanyRows {
        QString companyId;
        Json rows;
    };
    // The signed-in user's company and its rows of the counterparty and role; throws once the
    // service is gone.
    QCoro::Task<CompanyRows> companyRows(QString role, QString counterpartyId);

    BackendClient& m_client;
    Clock& m_clock;
    std::optional<bool> m_roleColumnSupported;
    QString m_identityUser;
    QString m_identityCompany;
    Instant m_identityLoadedAt;
    struct Cached {
        Instant readAt;
        Json rows;
    };
    QHash<QString, Cached> m_rows;
    QHash<QString, std::shared_ptr<RowsFlight>> m_rowLoadsInFlight;
    std::shared_ptr<IdentityFlight> m_identityInFlight;
    QString m_identityInFlightUser;
    // The account's container may delete the service while its reads are under way: a read that
    // wakes after that finishes its shared flight but touches no member.
    AsyncGuard m_guard;
};

// Records the saved work order's route price for its parties: the customer as supplier of an own
// order; the ordering party (supplier) and the carrier (customer) of a forwarded one. Needs a
// loading and an unloading stop with addresses. Failures pass to the caller, who only warns.
QCoro::Task<void> recordRoutePriceHistoryAfterSave(RoutePriceHistoryService& service, Trip saved);

} // namespace quorvane

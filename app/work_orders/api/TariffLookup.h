#pragma once

// What the editor's tariff price reads from the tariff tables: the tenant, its configuration and the
// quote for the stops. The tariffs area provides it (tariffLookupProvider is overridden there);
// without it the editor runs NoTariffLookup and never proposes a tariff price.

#ifndef Q_MOC_RUN
#include "core/runtime/ProviderContainer.h"
#endif

#include <QDate>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct TariffStopSummary {
    QString lastUnloadingAddress;
    QString firstLoadingAddress;
    std::optional<QDate> loadingDate;
    int unloadingCount = 0;
    friend bool operator==(const TariffStopSummary&, const TariffStopSummary&) = default;
};

// The tariff configuration of the tenant: its company and the customer its tariffs bill.
struct TariffImportConfig {
    QString companyId;
    QString baumitCustomerId;
};

// A lookup's answer: why it found no rate, or the rate's total and the surcharge for the extra
// unloading stops, in cents. A destination with a dated price also names itself and its base and
// toll amounts (each none when unknown).
struct BaumitQuote {
    QString status;
    std::optional<qint64> totalCents;
    std::optional<qint64> surchargeCents;
    std::optional<QString> destinationName;
    std::optional<qint64> baseCents;
    std::optional<qint64> tollCents;
    friend bool operator==(const BaumitQuote&, const BaumitQuote&) = default;
};

// The tariff tables and their configuration.
class TariffLookup {
public:
    virtual ~TariffLookup() = default;
    // The tenant whose work orders are priced from the tables (the setting); none: no tenant.
    virtual std::optional<QString> tariffCompanyId() const = 0;
    virtual QCoro::Task<std::optional<TariffImportConfig>> loadImportConfig() = 0;
    // Loads the tables; throws when they cannot be read.
    virtual QCoro::Task<void> loadCatalogue() = 0;
    // The quote for the stops, from the loaded tables (the plant read from the loading address).
    virtual BaumitQuote quote(const TariffStopSummary& stops) = 0;
};

// No tenant, no configuration: every refresh resets.
class NoTariffLookup final : public TariffLookup {
public:
    std::optional<QString> tariffCompanyId() const override { return std::nullopt; }
    QCoro::Task<std::optional<TariffImportConfig>> loadImportConfig() override;
    QCoro::Task<void> loadCatalogue() override;
    BaumitQuote quote(const TariffStopSummary&) override { return {}; }
};

extern const Provider<TariffLookup> tariffLookupProvider;

} // namespace quorvane

#pragma once

// The tariff repositories of the signed-in account and the shared loads the editor's tariff price
// reads: the Baumit configuration (none for drivers, other companies and an unset tariff company)
// and the matcher over a freshly loaded catalogue.

#ifndef Q_MOC_RUN
#include "core/runtime/FutureProvider.h"
#include "tariffs/data/AustrotermReportService.h"
#include "tariffs/data/AustrotermTariffRepository.h"
#include "tariffs/data/BaumitReportRepository.h"
#include "tariffs/data/BaumitReportService.h"
#include "tariffs/data/BaumitTariffRepository.h"
#include "tariffs/logic/BaumitMatcher.h"
#include "work_orders/api/TariffLookup.h"
#endif

#include <memory>
#include <optional>

namespace quorvane {

extern const Provider<BaumitConfigRepository> baumitConfigRepositoryProvider;
extern const Provider<BaumitTariffRepository> baumitTariffRepositoryProvider;
extern const FutureProvider<std::optional<BaumitImportConfig>> baumitImportConfigProvider;
extern const FutureProvider<BaumitDestinationMatcher> baumitMatcherProvider;
// The Baumit customer's work orders for the report and for destinations the tariff lacks.
extern const Provider<BaumitReportRepository> baumitReportRepositoryProvider;
// The Baumit report over those reads and the matcher, and its workbook.
extern const Provider<BaumitReportService> baumitReportServiceProvider;
// Those work orders without invoices, read for the signed-in user, the report gate run again after.
extern const FutureProvider<BaumitWorkOrderSet> baumitDiscoveryProvider;
extern const Provider<AustrotermTariffRepository> austrotermTariffRepositoryProvider;
// The Austroterm report and its workbook.
extern const Provider<AustrotermReportService> austrotermReportServiceProvider;
// The Austroterm configuration, none for members who may not use the tariffs.
extern const FutureProvider<std::optional<AustrotermImportConfig>> austrotermConfigProvider;
extern const FutureProvider<QList<AustrotermDestination>> austrotermCatalogueProvider;

// The editor's tariff price over the two loads above, for the tariff company of the settings.
class BaumitTariffLookup final : public TariffLookup {
public:
    BaumitTariffLookup(ProviderContainer& account, QString tariffCompanyId)
        : m_account(account), m_tariffCompanyId(std::move(tariffCompanyId))
    {
    }

    std::optional<QString> tariffCompanyId() const override;
    QCoro::Task<std::optional<TariffImportConfig>> loadImportConfig() override;
    QCoro::Task<void> loadCatalogue() override;
    BaumitQuote quote(const TariffStopSummary& stops) override;

private:
    ProviderContainer& m_account;
    QString m_tariffCompanyId;
    std::shared_ptr<const BaumitDestinationMatcher> m_matcher;
};

// The editor's answer for its stops: the plant of the first loading stop, the last unloading
// stop matched on the loading day, and the surcharge of the other unloading stops.
BaumitQuote quoteTariffStops(const BaumitDestinationMatcher& matcher, const TariffStopSummary& stops);

ProviderOverride tariffLookupOverride();

} // namespace quorvane

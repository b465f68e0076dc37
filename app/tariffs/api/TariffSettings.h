#pragma once

// The one company whose work orders and screens use the customer tariffs, and its Austroterm
// customer record. Empty texts turn every tariff feature off. The settings only hide features:
// the backend decides who may read and write tariffs.

#ifndef Q_MOC_RUN
#include "core/runtime/ProviderContainer.h"
#endif

#include <QString>

namespace quorvane {

struct TariffSettings {
    QString tariffCompanyId;
    QString austrotermCustomerId;
    bool enabled() const { return !tariffCompanyId.isEmpty(); }
};

// QUORVANE_TARIFF_COMPANY_ID and QUORVANE_AUSTROTERM_CUSTOMER_ID of the environment.
TariffSettings tariffSettingsFromEnvironment();

extern const Provider<TariffSettings> tariffSettingsProvider;

} // namespace quorvane

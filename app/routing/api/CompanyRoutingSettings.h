#pragma once

// The company's choice of truck-routing provider: its `company_settings` row.

#include "core/models/Record.h"
#include "core/runtime/Clock.h"
#include "core/runtime/Json.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/RoutingEnums.h"

#include <QString>

#include <optional>

namespace quorvane {

struct CompanyRoutingSettings {
    QUORVANE_RECORD(CompanyRoutingSettings,
        (QString) companyId,
        (RoutingProvider) provider,
        // As the row carries it: a new stamp is a new setting even with the same provider.
        (std::optional<QString>) updatedAt)

    // A missing or null routing_provider is ptv; another value than the three stored ones fails
    // (FormatError "Unsupported company routing provider: " and the value), as does a row without
    // its company id.
    static CompanyRoutingSettings fromRow(const Json& row);
};

class CompanyRoutingSettingsWatch;
// The signed-in company's routing setting; lives with the account.
extern const Provider<CompanyRoutingSettingsWatch> companyRoutingSettingsProvider;

} // namespace quorvane

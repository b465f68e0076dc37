#pragma once

// The company's choice of truck-routing provider: its `company_settings` row.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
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

    // The row: a missing or null routing_provider is ptv; another value than the three stored
    // ones fails (FormatError "Unsupported company routing provider: " and the value), as do a row
    // without its company id and one that is no object. updated_at is kept as its text.
    struct CompanyIdForm;
    struct ProviderForm;
    static constexpr std::array jsonDefaultedFields{std::string_view("provider")};
    static void jsonNotAnObject(const Json& row);
    template <typename Self = CompanyRoutingSettings>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(companyId, CompanyIdForm), QUORVANE_JSON_KEY(provider, "routing_provider"),
            QUORVANE_JSON_FORM(provider, ProviderForm), QUORVANE_JSON_FORM(updatedAt, records::JsonTextForm)};
    }
};

class CompanyRoutingSettingsWatch;
// The signed-in company's routing setting; lives with the account.
extern const Provider<CompanyRoutingSettingsWatch> companyRoutingSettingsProvider;

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::CompanyRoutingSettings)

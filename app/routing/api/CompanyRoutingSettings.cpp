#include "routing/api/CompanyRoutingSettings.h"

#include "core/runtime/AppErrors.h"

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

CompanyRoutingSettings CompanyRoutingSettings::fromRow(const Json& row)
{
    if (!row.is_object())
        throw FormatError(u"Company routing settings row is not an object."_s);
    RoutingProvider provider = RoutingProvider::ptv;
    if (const auto it = row.find("routing_provider"); it != row.end() && !it->is_null()) {
        const QString text = it->is_string() ? it->get<QString>() : QString::fromStdString(it->dump());
        const std::optional<RoutingProvider> known = it->is_string() ? enumFromStored<RoutingProvider>(text) : std::nullopt;
        if (!known)
            throw FormatError(u"Unsupported company routing provider: "_s + text);
        provider = *known;
    }
    const auto company = row.find("company_id");
    if (company == row.end() || !company->is_string())
        throw FormatError(u"Company routing settings row has no company id."_s);
    std::optional<QString> updatedAt;
    if (const auto it = row.find("updated_at"); it != row.end() && !it->is_null())
        updatedAt = it->is_string() ? it->get<QString>() : QString::fromStdString(it->dump());
    return CompanyRoutingSettings{.companyId = company->get<QString>(), .provider = provider, .updatedAt = updatedAt};
}

} // namespace quorvane

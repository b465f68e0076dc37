#include "tariffs/data/AustrotermTariffRepository.h"

#include "core/auth/CompanyRepository.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/AccountScope.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/AppErrors.h"
#include "domain/customers/CustomersRepository.h"
#include "tariffs/data/TariffAccess.h"
#include "tariffs/logic/BaumitTariffs.h"

namespace quorvane {

namespace {

[[noreturn]] void austrotermUnavailable()
{
    throw StateError(QStringLiteral("austroterm-unavailable"));
}

} // namespace

bool isAustrotermConfigComplete(const AustrotermImportConfig& config, const QString& tariffCompanyId)
{
    const auto ours = [&](const Address& address) {
        return address.companyId == tariffCompanyId && hasValidSiteCoordinates(address);
    };
    return ours(config.sofiaAddress) && ours(config.aytosAddress);
}

QCoro::Task<AustrotermImportConfig> AustrotermTariffRepository::ensureConfig(std::optional<QString> userId)
{
    std::optional<QString> user = userId;
    if (!user)
        user = signedInUserId(m_client);
    if (!user)
        throw StateError(QStringLiteral("authentication-required"));
    const QString id = *user;
    ensureAccountUnchanged(m_client, id);
    const std::optional<CompanyMember> member = co_await m_members.fetchCurrentCompanyMember();
    ensureAccountUnchanged(m_client, id);
    if (!canEditTariffs(member, m_tariffCompanyId) || member->userId != id)
        austrotermUnavailable();
    const Json row = co_await m_client.from(QStringLiteral("austroterm_import_config"))
                         .select()
                         .eq(QStringLiteral("company_id"), m_tariffCompanyId)
                         .eq(QStringLiteral("enabled"), true)
                         .maybeSingle()
                         .execute();
    ensureAccountUnchanged(m_client, id);
    if (!row.is_object())
        austrotermUnavailable();
    const std::optional<QString> sofiaId = configuredId(row, "sofia_address_id");
    const std::optional<QString> aytosId = configuredId(row, "aytos_address_id");
    const std::optional<QString> customerId = configuredId(row, "customer_id");
    const QList<std::optional<QString>> sites{sofiaId, aytosId};
    const QList<Address> addresses = co_await loadConfiguredAddresses(m_client, m_tariffCompanyId, sites);
    if (!customerId)
        throw StateError(QStringLiteral("invalid-austroterm-customer"));
    const Customer customer = co_await m_customers.getCustomer(*customerId);
    ensureAccountUnchanged(m_client, id);
    if (customer.companyId != m_tariffCompanyId || customer.isDeleted)
        throw StateError(QStringLiteral("invalid-austroterm-customer"));
    AustrotermImportConfig config;
    config.companyId = m_tariffCompanyId;
    config.customerId = customer.id;
    config.customerName = customer.name;
    config.sofiaAddress = configuredAddress(addresses, sofiaId);
    config.aytosAddress = configuredAddress(addresses, aytosId);
    if (!isAustrotermConfigComplete(config, m_tariffCompanyId))
        throw StateError(QStringLiteral("invalid-austroterm-config"));
    co_return config;
}

QCoro::Task<QList<AustrotermDestination>> AustrotermTariffRepository::loadCatalogue()
{
    const std::optional<QString> user = signedInUserId(m_client);
    if (!user)
        throw StateError(QStringLiteral("authentication-required"));
    const QString id = *user;
    co_await ensureConfig(id);
    const Json document = co_await m_client.rpc(QStringLiteral("get_austroterm_tariff_catalogue")).execute();
    ensureAccountUnchanged(m_client, id);
    QList<AustrotermDestination> catalogue = parseAustrotermTariffCatalogue(document, m_tariffCompanyId);
    co_await ensureConfig(id);
    co_return catalogue;
}

QCoro::Task<void> AustrotermTariffRepository::saveTariff(std::optional<AustrotermDestination> destination, QString name,
    AustrotermOrigin origin, QString userId, std::array<std::optional<qint64>, 3> prices, QDate validFrom)
{
    bool valid = !name.trimmed().isEmpty() && validFrom.isValid();
    for (const std::optional<qint64>& price : prices)
        valid = valid && (!price || isValidTariffCents(*price));
    if (!valid)
        throw ArgumentError(QStringLiteral("invalid-austroterm-tariff"));
    co_await ensureConfig(userId);
    Json arguments = Json::object();
    arguments["p_origin"] = storedValue(origin);
    arguments["p_name"] = name.trimmed();
    arguments["p_valid_from"] = validFrom.toString(Qt::ISODate);
    arguments["p_price_40_cents"] = centsToJson(prices[0]);
    arguments["p_price_80_cents"] = centsToJson(prices[1]);
    arguments["p_price_two_cents"] = centsToJson(prices[2]);
    arguments["p_destination_id"] = destination ? Json(destination->id) : Json(nullptr);
    arguments["p_expected_revision"] = destination ? Json(destination->revision) : Json(nullptr);
    co_await m_client.rpc(QStringLiteral("save_austroterm_tariff"), std::move(arguments)).execute();
    ensureAccountUnchanged(m_client, userId);
}

} // namespace quorvane

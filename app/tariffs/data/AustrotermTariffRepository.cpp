/*
 * Guards access to the Austroterm tariff of one company and reads or saves it through the backend.
 * ensureConfig is the gate the other two methods pass: it checks the user, the membership, the
 * enabled configuration row, the customer and both factory addresses in that order, and the first
 * one that fails ends the call with an exception. loadCatalogue passes the gate before and after
 * its read, saveTariff once before its write. A call is tied to one user id from its start and
 * compares the signed-in user with it again as it goes on.
 */
#include "tariffs/data/AustrotermTariffRepository.h"

#include "core/auth/CompanyRepository.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/AccountScope.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/OwnerGone.h"
#include "domain/customers/CustomersRepository.h"
#include "tariffs/data/TariffAccess.h"
#include "tariffs/logic/BaumitTariffs.h"

namespace quorvane {

namespace {

// A missing right and a missing configuration end with the same error, so a caller cannot tell
// them apart.
[[noreturn]] void austrotermUnavailable()
{
    throw StateError(QStringLiteral("austroterm-unavailable"));
}

} // namespace

bool isAustrotermConfigComplete(const AustrotermImportConfig& config, const QString& tariffCompanyId)
{
    // Both conditions count: a factory address of another company fails even when its coordinates
    // are valid.
    const auto ours = [&](const Address& address) {
        return address.companyId == tariffCompanyId && hasValidSiteCoordinates(address);
    };
    return ours(config.sofiaAddress) && ours(config.aytosAddress);
}

QCoro::Task<AustrotermImportConfig> AustrotermTariffRepository::ensureConfig(std::optional<QString> userId)
{
    BackendClient& client = m_client;
    const QString tariffCompanyId = m_tariffCompanyId;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    std::optional<QString> user = userId;
    // Without an id from the caller the current user is taken once; later checks compare with this
    // id and not with whoever is signed in by then.
    if (!user)
        user = signedInUserId(client);
    if (!user)
        throw StateError(QStringLiteral("authentication-required"));
    const QString id = *user;
    ensureAccountUnchanged(client, id);
    // m_members needs no ticket check, because nothing has been waited for yet; m_customers
    // further down does.
    const std::optional<CompanyMember> member = co_await m_members.fetchCurrentCompanyMember();
    ensureAccountUnchanged(client, id);
    // canEditTariffs has to stand first: the member is dereferenced on the right, which relies on
    // a missing member having been refused on the left.
    if (!canEditTariffs(member, tariffCompanyId) || member->userId != id)
        austrotermUnavailable();
    const Json row = co_await client.from(QStringLiteral("austroterm_import_config"))
                         .select()
                         .eq(QStringLiteral("company_id"), tariffCompanyId)
                         .eq(QStringLiteral("enabled"), true)
                         .maybeSingle()
                         .execute();
    ensureAccountUnchanged(client, id);
    // No enabled row for the company arrives here as something other than an object.
    if (!row.is_object())
        austrotermUnavailable();
    const std::optional<QString> sofiaId = configuredId(row, "sofia_address_id");
    const std::optional<QString> aytosId = configuredId(row, "aytos_address_id");
    const std::optional<QString> customerId = configuredId(row, "customer_id");
    // An id that is not configured stays in the list as none; the completeness check at the end
    // decides whether both factories were found.
    const QList<std::optional<QString>> sites{sofiaId, aytosId};
    const QList<Address> addresses = co_await loadConfiguredAddresses(client, tariffCompanyId, sites);
    if (!customerId)
        throw StateError(QStringLiteral("invalid-austroterm-customer"));
    if (!alive)
        throw OwnerGoneError();
    const Customer customer = co_await m_customers.getCustomer(*customerId);
    ensureAccountUnchanged(client, id);
    // A configured id is not enough: the customer may have been deleted since, or belong to
    // another company.
    if (customer.companyId != tariffCompanyId || customer.isDeleted)
        throw StateError(QStringLiteral("invalid-austroterm-customer"));
    AustrotermImportConfig config;
    config.companyId = tariffCompanyId;
    config.customerId = customer.id;
    config.customerName = customer.name;
    config.sofiaAddress = configuredAddress(addresses, sofiaId);
    config.aytosAddress = configuredAddress(addresses, aytosId);
    // Last step, so callers that get a configuration can use both factory addresses without
    // checking them again.
    if (!isAustrotermConfigComplete(config, tariffCompanyId))
        throw StateError(QStringLiteral("invalid-austroterm-config"));
    co_return config;
}

QCoro::Task<QList<AustrotermDestination>> AustrotermTariffRepository::loadCatalogue()
{
    BackendClient& client = m_client;
    const QString tariffCompanyId = m_tariffCompanyId;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const std::optional<QString> user = signedInUserId(client);
    if (!user)
        throw StateError(QStringLiteral("authentication-required"));
    const QString id = *user;
    co_await ensureConfig(id);
    const Json document = co_await client.rpc(QStringLiteral("get_austroterm_tariff_catalogue")).execute();
    ensureAccountUnchanged(client, id);
    // Parsing needs locals alone and may run before the ticket is checked; the second gate uses
    // the repository and may not.
    QList<AustrotermDestination> catalogue = parseAustrotermTariffCatalogue(document, tariffCompanyId);
    if (!alive)
        throw OwnerGoneError();
    // The result is dropped. The call refuses the catalogue when the right or the configuration
    // went away while it was being read.
    co_await ensureConfig(id);
    co_return catalogue;
}

QCoro::Task<void> AustrotermTariffRepository::saveTariff(std::optional<AustrotermDestination> destination, QString name,
    AustrotermOrigin origin, QString userId, std::array<std::optional<qint64>, 3> prices, QDate validFrom)
{
    bool valid = !name.trimmed().isEmpty() && validFrom.isValid();
    // A price left out is allowed, even all three; one that is given must be in range.
    for (const std::optional<qint64>& price : prices)
        valid = valid && (!price || isValidTariffCents(*price));
    if (!valid)
        throw ArgumentError(QStringLiteral("invalid-austroterm-tariff"));
    BackendClient& client = m_client;
    // Run for its checks; the configuration itself is not needed for the save.
    co_await ensureConfig(userId);
    Json arguments = Json::object();
    arguments["p_origin"] = storedValue(origin);
    // Stored without outer blanks, as the check above judged it: "  Burgas " is sent as "Burgas".
    arguments["p_name"] = name.trimmed();
    arguments["p_valid_from"] = validFrom.toString(Qt::ISODate);
    // The position in the array carries the meaning: callers pass the 40, 80 and two prices in
    // exactly this order.
    arguments["p_price_40_cents"] = centsToJson(prices[0]);
    arguments["p_price_80_cents"] = centsToJson(prices[1]);
    arguments["p_price_two_cents"] = centsToJson(prices[2]);
    // Id and revision go together, both null without a destination. The revision is the one the
    // caller loaded, which lets the backend notice a change made since.
    arguments["p_destination_id"] = destination ? Json(destination->id) : Json(nullptr);
    arguments["p_expected_revision"] = destination ? Json(destination->revision) : Json(nullptr);
    co_await client.rpc(QStringLiteral("save_austroterm_tariff"), std::move(arguments)).execute();
    // The procedure has already run at this point, so an exception from this line does not mean
    // that the tariff was left unsaved.
    ensureAccountUnchanged(client, userId);
}

} // namespace quorvane

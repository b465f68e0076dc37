/*
 * Loads the import configuration and the tariff catalogue, and sends single tariffs and whole
 * imports to the backend. The catalogue, save and import calls share one course: pass
 * ensureConfig, make the call, compare the account, then pass ensureConfig again with the customer
 * found the first time. That second pass refuses a result when the membership or the configuration
 * changed during the call. For a save or an import it runs after the backend has answered, so an
 * error from it does not mean that nothing was written.
 */
#include "tariffs/data/BaumitTariffRepository.h"

#include "core/auth/CompanyRepository.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/encryption/AccountScope.h"
#include "core/backend/RestQuery.h"
#include "core/enums/EnumSupport.h"
#include "core/models/RecordJson.h"
#include "core/runtime/OwnerGone.h"
#include "domain/customers/CustomersRepository.h"
#include "tariffs/data/TariffAccess.h"

namespace quorvane {

namespace {

// A member who may not edit and a configuration that is absent or names another customer give the
// same error.
[[noreturn]] void unavailable()
{
    throw StateError(QStringLiteral("baumit-tariffs-unavailable"));
}

// A missing or fractional count fails the whole result instead of passing as 0.
int countOf(const Json& result, const char* key)
{
    const auto found = result.find(key);
    if (found == result.end() || !found->is_number_integer())
        throw FormatError(QStringLiteral("invalid-baumit-import-result"));
    return found->get<int>();
}

} // namespace

// Answers nothing when there is no company or no enabled row, and throws when a row is there but
// does not hold up. Callers rely on the difference: an empty answer becomes their own refusal,
// while an exception tells what is wrong with the configuration.
QCoro::Task<std::optional<BaumitImportConfig>> BaumitConfigRepository::loadConfig()
{
    BackendClient& client = m_client;
    const QString tariffCompanyId = m_tariffCompanyId;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    if (tariffCompanyId.isEmpty())
        co_return std::nullopt;
    // Filtering on `enabled` makes a disabled configuration look the same as one that does not
    // exist.
    const Json row = co_await client.from(QStringLiteral("baumit_import_config"))
                         .select(QStringLiteral("company_id,enabled,elin_pelin_address_id,yambol_address_id,baumit_customer_id"))
                         .eq(QStringLiteral("company_id"), tariffCompanyId)
                         .eq(QStringLiteral("enabled"), true)
                         .maybeSingle()
                         .execute();
    if (row.is_null())
        co_return std::nullopt;
    if (!row.is_object())
        throw FormatError(QStringLiteral("invalid-baumit-config"));
    const QString companyId = QString::fromStdString(detail::jsonText(row.at("company_id")));
    const std::optional<QString> elinPelinId = configuredId(row, "elin_pelin_address_id");
    const std::optional<QString> yambolId = configuredId(row, "yambol_address_id");
    const std::optional<QString> customerId = configuredId(row, "baumit_customer_id");
    const QList<std::optional<QString>> sites{elinPelinId, yambolId};
    const QList<Address> addresses = co_await loadConfiguredAddresses(client, companyId, sites);
    if (!customerId)
        throw StateError(QStringLiteral("invalid-baumit-customer"));
    // The customers repository is reached through this object, which may have ended during the
    // waits above.
    if (!alive)
        throw OwnerGoneError();
    const Customer customer = co_await m_customers.getCustomer(*customerId);
    // The configured id alone is not enough: a customer of another company, or a deleted one, is
    // refused with the same error as a missing id.
    if (customer.companyId != companyId || customer.isDeleted)
        throw StateError(QStringLiteral("invalid-baumit-customer"));
    BaumitImportConfig config;
    config.companyId = companyId;
    config.customerId = customer.id;
    config.customerName = customer.name;
    config.elinPelinAddress = configuredAddress(addresses, elinPelinId);
    checkBaumitLoadingSite(config.elinPelinAddress, BaumitPlant::elinPelin);
    config.yambolAddress = configuredAddress(addresses, yambolId);
    checkBaumitLoadingSite(config.yambolAddress, BaumitPlant::yambol);
    co_return config;
}

std::optional<QString> BaumitTariffRepository::currentUserId() const
{
    return signedInUserId(m_client);
}

// Asks for the right to edit tariffs, which the report's gate does not. Errors of loadConfig pass
// through unchanged here, so the caller sees which part of the configuration failed.
QCoro::Task<BaumitImportConfig> BaumitTariffRepository::ensureConfig(QString userId, std::optional<QString> expectedCustomerId)
{
    BackendClient& client = m_client;
    const QString tariffCompanyId = m_tariffCompanyId;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    ensureAccountUnchanged(client, userId);
    const std::optional<CompanyMember> member = co_await m_members.fetchCurrentCompanyMember();
    ensureAccountUnchanged(client, userId);
    if (!canEditTariffs(member, tariffCompanyId) || member->userId != userId)
        unavailable();
    if (!alive)
        throw OwnerGoneError();
    const std::optional<BaumitImportConfig> config = co_await m_config.loadConfig();
    ensureAccountUnchanged(client, userId);
    // The customer is compared only when the caller names one, as the second pass of each call
    // does.
    if (!config || config->companyId != tariffCompanyId || (expectedCustomerId && *expectedCustomerId != config->customerId))
        unavailable();
    co_return *config;
}

// Nobody signed in counts as account-changed here, not as unavailable tariffs.
QCoro::Task<BaumitTariffCatalogue> BaumitTariffRepository::loadCatalogue()
{
    BackendClient& client = m_client;
    const QString tariffCompanyId = m_tariffCompanyId;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const std::optional<QString> signedIn = currentUserId();
    if (!signedIn)
        throw StateError(QStringLiteral("account-changed"));
    const QString userId = *signedIn;
    const BaumitImportConfig config = co_await ensureConfig(userId);
    ensureAccountUnchanged(client, userId);
    const Json document = co_await client.rpc(QStringLiteral("get_baumit_tariff_catalogue")).execute();
    ensureAccountUnchanged(client, userId);
    if (!document.is_object())
        throw FormatError(QStringLiteral("invalid-baumit-tariff-catalogue"));
    // Parsed before the second gate, so a malformed catalogue fails without the further requests.
    BaumitTariffCatalogue catalogue = parseBaumitTariffCatalogue(document, tariffCompanyId);
    if (!alive)
        throw OwnerGoneError();
    // The catalogue request names no customer. If the configuration moved from customer A to
    // customer B while it ran, this pass throws and the catalogue is not handed out.
    co_await ensureConfig(userId, config.customerId);
    co_return catalogue;
}

// Answers the revision the backend reports after the save. The user is whoever is signed in when
// the call starts, and must stay the same until the end.
QCoro::Task<qint64> BaumitTariffRepository::saveBaumitTariff(BaumitTariffSaveRequest request)
{
    BackendClient& client = m_client;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const std::optional<QString> signedIn = currentUserId();
    if (!signedIn)
        throw StateError(QStringLiteral("account-changed"));
    const QString userId = *signedIn;
    const BaumitImportConfig config = co_await ensureConfig(userId);
    Json arguments = Json::object();
    // Without a destination id the argument is sent as null, not left out.
    arguments["p_destination_id"] = request.destinationId ? Json(*request.destinationId) : Json(nullptr);
    arguments["p_plant"] = enumName(request.plant);
    // Spaces at both ends are cut, so " Plovdiv " is sent as "Plovdiv"; an empty name is not
    // stopped here.
    arguments["p_name"] = request.name.trimmed();
    arguments["p_valid_from"] = request.validFrom.toString(Qt::ISODate);
    arguments["p_base_cents"] = centsToJson(request.baseCents);
    arguments["p_toll_cents"] = centsToJson(request.tollCents);
    // The revision is no amount of money, but takes the same conversion to JSON as the two
    // amounts.
    arguments["p_expected_revision"] = centsToJson(request.expectedRevision);
    arguments["p_replace_existing"] = request.replaceExisting;
    ensureAccountUnchanged(client, userId);
    Json answer;
    // The refusal is kept and judged after the account check, so when the user changed during the
    // call, account-changed wins over the backend's error.
    std::optional<BackendException> refused;
    try {
        answer = co_await client.rpc(QStringLiteral("save_baumit_tariff"), std::move(arguments)).execute();
    } catch (const BackendException& error) {
        refused = error;
    }
    ensureAccountUnchanged(client, userId);
    if (refused) {
        // The code is looked at before the message: 40001 and 23505 decide the failure whatever
        // the text says. versionExists is known by its message alone, which must match the
        // backend's text exactly. Other refusals are thrown on as they came.
        if (refused->code() == u"40001")
            throw BaumitTariffSaveError(BaumitTariffSaveFailure::conflict, refused->message());
        if (refused->code() == u"23505")
            throw BaumitTariffSaveError(BaumitTariffSaveFailure::duplicate, refused->message());
        if (refused->message() == u"baumit-version-exists")
            throw BaumitTariffSaveError(BaumitTariffSaveFailure::versionExists, refused->message());
        throw *refused;
    }
    if (!alive)
        throw OwnerGoneError();
    co_await ensureConfig(userId, config.customerId);
    // The answer's shape is judged only after the second gate, so a lost right to edit is reported
    // before a malformed answer.
    if (!answer.is_object() || !answer.contains("revision") || !answer.at("revision").is_number_integer())
        throw FormatError(QStringLiteral("invalid-baumit-save-result"));
    co_return answer.at("revision").get<qint64>();
}

// Works out from the rows themselves which confirmations are needed, so a caller cannot leave out
// a question without being refused. A single correction among thousands of rows needs
// `replacementsConfirmed`, and a single cleared price needs `clearingConfirmed`.
QCoro::Task<BaumitTariffImportResult> BaumitTariffRepository::importTariffs(BaumitTariffImportReview review,
    bool replacementsConfirmed, bool clearingConfirmed)
{
    bool corrections = false;
    bool clearing = false;
    Json rows = Json::array();
    for (const BaumitTariffImportRow& row : review.rows) {
        corrections = corrections || row.action == BaumitTariffImportAction::correction;
        clearing = clearing || row.clearsPrice();
        rows.push_back(records::toJson(row.parameter()));
    }
    // Between 1 and 5000 rows are accepted; 5001 are refused with the same error as a missing
    // confirmation, before any request is made.
    if (review.rows.isEmpty() || review.rows.size() > 5000 || (corrections && !replacementsConfirmed)
        || (clearing && !clearingConfirmed))
        throw ArgumentError(QStringLiteral("unconfirmed-baumit-tariff-import"));
    BackendClient& client = m_client;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // Taken from the review, not from the current sign-in: a review prepared by one user fails at
    // the gate once another has signed in.
    const QString userId = review.userId;
    const BaumitImportConfig config = co_await ensureConfig(userId);
    Json arguments = Json::object();
    arguments["p_valid_from"] = review.validFrom.toString(Qt::ISODate);
    arguments["p_rows"] = std::move(rows);
    // Both confirmations are sent as given, also when no row needs them.
    arguments["p_allow_replacements"] = replacementsConfirmed;
    arguments["p_allow_clearing"] = clearingConfirmed;
    ensureAccountUnchanged(client, userId);
    const Json result = co_await client.rpc(QStringLiteral("import_baumit_tariffs"), std::move(arguments)).execute();
    ensureAccountUnchanged(client, userId);
    if (!alive)
        throw OwnerGoneError();
    co_await ensureConfig(userId, config.customerId);
    if (!result.is_object())
        throw FormatError(QStringLiteral("invalid-baumit-import-result"));
    // Filled by position. All four counts are int, so another order here or in the struct would
    // still compile and mix up the numbers.
    co_return BaumitTariffImportResult{countOf(result, "created_destinations"), countOf(result, "created_versions"),
        countOf(result, "updated_versions"), countOf(result, "unchanged")};
}

} // namespace quorvane

/*
 * Wires the tariff repositories, report services and the tariff lookup into the provider
 * container. The settings come from the environment and have app scope; the repositories and
 * services built on them have account scope. The future providers watch the sign-in state, so that
 * a change of it makes them run again, and those that go back to a repository after a wait test a
 * ticket first. In the lookup, loadCatalogue() stores a matcher and quote() then prices stops from
 * it without waiting.
 */
#include "tariffs/data/TariffProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyRepository.h"
#include "core/auth/EncryptionProviders.h"
#include "core/encryption/FieldEncryption.h"
#include "core/backend/BackendClient.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/EnvironmentSettings.h"
#include "core/runtime/OwnerGone.h"
#include "domain/customers/CustomerDataProviders.h"
#include "tariffs/api/TariffSettings.h"
#include "tariffs/data/TariffAccess.h"
#include "tariffs/logic/PlaceNames.h"
#include "work_orders/api/TripRowReading.h"

namespace quorvane {

// Trimming makes a variable of blanks alone come out empty, which the code below treats as no
// tariff company.
TariffSettings tariffSettingsFromEnvironment()
{
    return TariffSettings{environmentText("QUORVANE_TARIFF_COMPANY_ID").trimmed(),
        environmentText("QUORVANE_AUSTROTERM_CUSTOMER_ID").trimmed()};
}

const Provider<TariffSettings> tariffSettingsProvider{"tariffSettings", ProviderScope::app,
    [](Ref&) { return tariffSettingsFromEnvironment(); }};

// The repository keeps the client and the customers by reference and owns only its copy of the
// company id.
const Provider<BaumitConfigRepository> baumitConfigRepositoryProvider{"baumitConfigRepository", ProviderScope::account,
    [](Ref& ref) {
        return std::make_unique<BaumitConfigRepository>(ref.watch(backendClientProvider),
            ref.watch(customersRepositoryProvider), ref.watch(tariffSettingsProvider).tariffCompanyId);
    }};

const Provider<BaumitTariffRepository> baumitTariffRepositoryProvider{"baumitTariffRepository", ProviderScope::account,
    [](Ref& ref) {
        return std::make_unique<BaumitTariffRepository>(ref.watch(backendClientProvider),
            ref.watch(companyMembershipRepositoryProvider), ref.watch(baumitConfigRepositoryProvider),
            ref.watch(tariffSettingsProvider).tariffCompanyId);
    }};

// Gives none, not an error, when no tariff company is set or the user is no member of it or a
// driver. The empty id is tested first, so that case costs no backend call.
const FutureProvider<std::optional<BaumitImportConfig>> baumitImportConfigProvider{"baumitImportConfig",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<std::optional<BaumitImportConfig>> {
        // Everything is watched and the ticket taken before the first wait. After it `config` may
        // refer to a repository that has ended, until the ticket says otherwise.
        ref.watch(authStateProvider);
        const QString tariffCompanyId = ref.watch(tariffSettingsProvider).tariffCompanyId;
        CompanyMembershipRepository& members = ref.watch(companyMembershipRepositoryProvider);
        BaumitConfigRepository& config = ref.watch(baumitConfigRepositoryProvider);
        // The repositories end with the account, also while the member is read.
        const AsyncGuard::Ticket alive = ref.ticket();
        if (tariffCompanyId.isEmpty())
            co_return std::nullopt;
        const std::optional<CompanyMember> member = co_await members.fetchCurrentCompanyMember();
        if (!isBaumitTariffMember(member, tariffCompanyId))
            co_return std::nullopt;
        // The none answer above touches no repository; going on to `config` does, so the ticket
        // must be tested between the wait and this call.
        if (!alive)
            throw OwnerGoneError();
        co_return co_await config.loadConfig();
    }};

// The matcher is a snapshot of the catalogue as read here, so a tariff saved later appears in it
// only once this provider runs again. An error of loadCatalogue() reaches whoever awaits the
// matcher.
const FutureProvider<BaumitDestinationMatcher> baumitMatcherProvider{"baumitMatcher", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<BaumitDestinationMatcher> {
        ref.watch(authStateProvider);
        BaumitTariffRepository& repository = ref.watch(baumitTariffRepositoryProvider);
        const BaumitTariffCatalogue catalogue = co_await repository.loadCatalogue();
        co_return buildBaumitMatcher(catalogue);
    }};

const Provider<BaumitReportRepository> baumitReportRepositoryProvider{"baumitReportRepository", ProviderScope::account,
    [](Ref& ref) {
        const FieldEncryption& fields = ref.watch(fieldEncryptionProvider);
        // The row reader captures the field encryption by reference, so the repository must not be
        // used after that has ended.
        return std::make_unique<BaumitReportRepository>(ref.watch(backendClientProvider),
            ref.watch(companyMembershipRepositoryProvider), ref.watch(baumitConfigRepositoryProvider), fields.service(),
            [&fields](Json row) { return readTripRow(fields, std::move(row)); },
            ref.watch(tariffSettingsProvider).tariffCompanyId);
    }};

const Provider<BaumitReportService> baumitReportServiceProvider{"baumitReportService", ProviderScope::account,
    [](Ref& ref) {
        ProviderContainer& account = ref.container();
        // The matcher is passed as a function, not a value: building the service loads no
        // catalogue, and a call gets what the provider holds at that time. The captured container
        // must outlive the service.
        return std::make_unique<BaumitReportService>(ref.watch(baumitReportRepositoryProvider),
            ref.watch(backendClientProvider), ref.watch(fieldEncryptionProvider).service(),
            [&account] { return readFuture(account, baumitMatcherProvider); }, ref.clock(),
            ref.watch(tariffSettingsProvider).tariffCompanyId);
    }};

const FutureProvider<BaumitWorkOrderSet> baumitDiscoveryProvider{"baumitDiscovery", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<BaumitWorkOrderSet> {
        ref.watch(authStateProvider);
        BaumitReportRepository& repository = ref.watch(baumitReportRepositoryProvider);
        const AsyncGuard::Ticket alive = ref.ticket();
        BaumitWorkOrderSet data = co_await repository.loadDestinationUses();
        // The load may outlast the account, and the next line uses the repository again.
        if (!alive)
            throw OwnerGoneError();
        // Runs for the user and customer recorded in the data, not for whoever is current now. Its
        // result is dropped; it matters because an error from it keeps the data from being
        // returned.
        co_await repository.ensureConfig(data.userId, data.customerId);
        co_return data;
    }};

const Provider<AustrotermTariffRepository> austrotermTariffRepositoryProvider{"austrotermTariffRepository",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<AustrotermTariffRepository>(ref.watch(backendClientProvider),
            ref.watch(companyMembershipRepositoryProvider), ref.watch(customersRepositoryProvider),
            ref.watch(tariffSettingsProvider).tariffCompanyId);
    }};

const Provider<AustrotermReportService> austrotermReportServiceProvider{"austrotermReportService", ProviderScope::account,
    [](Ref& ref) {
        const FieldEncryption& fields = ref.watch(fieldEncryptionProvider);
        // Here the row reader goes to the service, whereas for Baumit it goes to the report
        // repository. It too refers to the field encryption without owning it.
        return std::make_unique<AustrotermReportService>(ref.watch(austrotermTariffRepositoryProvider),
            ref.watch(backendClientProvider), fields.service(),
            [&fields](Json row) { return readTripRow(fields, std::move(row)); },
            ref.watch(tariffSettingsProvider).tariffCompanyId);
    }};

const FutureProvider<std::optional<AustrotermImportConfig>> austrotermConfigProvider{"austrotermConfig",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<std::optional<AustrotermImportConfig>> {
        ref.watch(authStateProvider);
        const QString tariffCompanyId = ref.watch(tariffSettingsProvider).tariffCompanyId;
        CompanyMembershipRepository& members = ref.watch(companyMembershipRepositoryProvider);
        AustrotermTariffRepository& repository = ref.watch(austrotermTariffRepositoryProvider);
        const AsyncGuard::Ticket alive = ref.ticket();
        if (tariffCompanyId.isEmpty())
            co_return std::nullopt;
        const std::optional<CompanyMember> member = co_await members.fetchCurrentCompanyMember();
        // Stricter than the Baumit configuration above: a member whose role is not exactly owner,
        // admin or member gets none here, though isBaumitTariffMember() would let any role but
        // driver through.
        if (!canEditTariffs(member, tariffCompanyId))
            co_return std::nullopt;
        if (!alive)
            throw OwnerGoneError();
        co_return co_await repository.ensureConfig();
    }};

// Makes no membership test of its own; what loadCatalogue() throws passes to the awaiting code.
const FutureProvider<QList<AustrotermDestination>> austrotermCatalogueProvider{"austrotermCatalogue", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<AustrotermDestination>> {
        ref.watch(authStateProvider);
        AustrotermTariffRepository& repository = ref.watch(austrotermTariffRepositoryProvider);
        co_return co_await repository.loadCatalogue();
    }};

std::optional<QString> BaumitTariffLookup::tariffCompanyId() const
{
    if (m_tariffCompanyId.isEmpty())
        return std::nullopt;
    return m_tariffCompanyId;
}

// Narrows the configuration to the company and customer ids; customer name and plant addresses are
// not passed on. None covers both an unset tariff company and a user without access, while a
// failed read throws.
QCoro::Task<std::optional<TariffImportConfig>> BaumitTariffLookup::loadImportConfig()
{
    if (m_tariffCompanyId.isEmpty())
        co_return std::nullopt;
    const std::optional<BaumitImportConfig> config = co_await readFuture(m_account, baumitImportConfigProvider);
    if (!config)
        co_return std::nullopt;
    co_return TariffImportConfig{config->companyId, config->customerId};
}

QCoro::Task<void> BaumitTariffLookup::loadCatalogue()
{
    BaumitDestinationMatcher matcher = co_await readFuture(m_account, baumitMatcherProvider);
    // Replaced only once the read has succeeded, so a failed reload leaves the earlier matcher in
    // use.
    m_matcher = std::make_shared<const BaumitDestinationMatcher>(std::move(matcher));
}

BaumitQuote BaumitTariffLookup::quote(const TariffStopSummary& stops)
{
    // Before the first successful loadCatalogue() the stops are priced against a matcher without
    // entries, so quote() needs no null case.
    const BaumitDestinationMatcher empty;
    return quoteTariffStops(m_matcher ? *m_matcher : empty, stops);
}

// Prices a trip by its two ends: the first loading address gives the plant, the last unloading
// address the destination. Stops between them count only through the number of unloadings.
BaumitQuote quoteTariffStops(const BaumitDestinationMatcher& matcher, const TariffStopSummary& stops)
{
    const BaumitDestinationQuote found = quoteBaumitDestination(matcher, stops.lastUnloadingAddress, stops.loadingDate,
        plantOfLoadingAddress(stops.firstLoadingAddress), stops.unloadingCount);
    BaumitQuote quote;
    // The status leaves as the enum value's name, so renaming a value changes the text that
    // receivers see.
    quote.status = enumName(found.status);
    if (found.price) {
        quote.totalCents = found.price->totalCents;
        quote.destinationName = found.price->name;
        quote.baseCents = found.price->baseCents;
        quote.tollCents = found.price->tollCents;
    }
    // Set with or without a price, whereas total, name, base and toll keep their defaults when
    // none was found.
    quote.surchargeCents = found.extraStopsCents;
    return quote;
}

// The choice is made when the provider is built: without a tariff company its users still get a
// lookup object, so they need no test for a missing one.
ProviderOverride tariffLookupOverride()
{
    return tariffLookupProvider.overrideWith([](Ref& ref) -> std::unique_ptr<TariffLookup> {
        const QString tariffCompanyId = ref.watch(tariffSettingsProvider).tariffCompanyId;
        if (tariffCompanyId.isEmpty())
            return std::make_unique<NoTariffLookup>();
        // The lookup reads its providers through this container later, so the container must
        // outlive it.
        return std::make_unique<BaumitTariffLookup>(ref.container(), tariffCompanyId);
    });
}

} // namespace quorvane

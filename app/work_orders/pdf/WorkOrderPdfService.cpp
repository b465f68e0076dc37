/*
 * Fills a WorkOrderPdfDocument from one work order and from the company and issuer held by the
 * service, has it rendered, then carries the bytes on to storage, cache and the work order's link.
 * The provider at the end builds the service for an account, and generateAndStore uses renderPdf
 * as its first step. Rendering and uploading suspend, so what the later steps need is taken from
 * the service and the trip beforehand, and the owner ticket is tested again before the account's
 * objects are used.
 */
#include "work_orders/pdf/WorkOrderPdfService.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/ProfileRepository.h"
#include "core/pdf/PdfProviders.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "documents/api/DocumentProviders.h"
#include "documents/api/WorkOrderPdfStorage.h"
#include "core/runtime/OwnerGone.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderDocumentsExtensions.h"
#include "work_orders/api/WorkOrderProviders.h"

namespace quorvane {

// The four references are kept as plain pointers and not owned, so the objects behind them have to
// outlive the service and its copies.
WorkOrderPdfService::WorkOrderPdfService(std::optional<CompanyProfile> companyProfile, std::function<QString()> language,
    Issuer issuer, PdfResources& resources, CompanyDocumentStorage& storage, DocumentCache& cache, TripsRepository& trips)
    : m_companyProfile(std::move(companyProfile)), m_language(std::move(language)), m_issuer(std::move(issuer)),
      m_resources(&resources), m_storage(&storage), m_cache(&cache), m_trips(&trips)
{
}

QCoro::Task<QByteArray> WorkOrderPdfService::renderPdf(std::optional<Customer> customer, std::optional<Worker> driver,
    PricingConfiguration pricing, Trip trip, std::optional<Truck> truck)
{
    // Thrown inside the coroutine, so a caller meets it when awaiting the task, not at the call.
    if (!m_companyProfile)
        throw CompanyProfileUnavailable();
    WorkOrderPdfDocument document;
    document.trip = std::move(trip);
    document.companyProfile = *m_companyProfile;
    document.customer = std::move(customer);
    document.driver = std::move(driver);
    document.truck = std::move(truck);
    document.pricing = std::move(pricing);
    // The issuer is copied where the arguments were moved: the service keeps it for its next
    // rendering.
    document.issuerPhone = m_issuer.phone;
    document.issuerName = m_issuer.name;
    document.signatureUrl = m_issuer.signatureUrl;
    document.stampUrl = m_issuer.stampUrl;
    // The language is asked for at each rendering. Calling an empty std::function would throw,
    // hence the test; any answer but "bg", such as "de", then becomes "en".
    const QString language = m_language ? m_language() : QStringLiteral("en");
    document.language = language == u"bg" ? language : QStringLiteral("en");
    co_return co_await renderWorkOrderPdf(*m_resources, std::move(document));
}

QCoro::Task<std::optional<StoredWorkOrderPdf>> WorkOrderPdfService::generateAndStore(std::optional<Customer> customer,
    std::optional<Worker> driver, PricingConfiguration pricing, Trip trip, std::optional<Truck> truck)
{
    // After the first co_await no member is read, so these locals must hold all that the later
    // steps use.
    const std::optional<AsyncGuard::Ticket> owner = m_owner;
    CompanyDocumentStorage& storage = *m_storage;
    DocumentCache& cache = *m_cache;
    TripsRepository& trips = *m_trips;
    // Taken before the rendering, so the cache write carries the session the work began in and not
    // one that started meanwhile.
    const std::uint64_t generation = cache.session().generation();
    // Copied now because `trip` is moved into renderPdf below.
    const QString tripId = trip.id;
    const QString tripNumber = trip.tripNumber;
    const QByteArray bytes = co_await renderPdf(std::move(customer), std::move(driver), std::move(pricing), std::move(trip), std::move(truck));
    throwIfOwnerGone(owner);
    const std::optional<QString> reference = co_await uploadWorkOrderPdf(storage, tripNumber, bytes);
    if (!reference)
        co_return std::nullopt;
    throwIfOwnerGone(owner);
    // The cache write is immediate; the link is awaited after it, so a session change still
    // reaches the caller only once both have run.
    std::exception_ptr cacheFailure;
    try {
        cache.tryWriteDocumentCache(*reference, bytes, generation, QStringLiteral("work-order"));
    } catch (...) {
        // Held back so that the link is still stored. If storing the link throws too, that
        // exception is the one the caller gets.
        cacheFailure = std::current_exception();
    }
    Trip linked = co_await trips.storeTripPdfUrl(tripId, *reference);
    if (cacheFailure)
        std::rethrow_exception(cacheFailure);
    co_return StoredWorkOrderPdf{*reference, std::move(linked)};
}

const FutureProvider<WorkOrderPdfService> workOrderPdfServiceProvider{"workOrderPdfService", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<WorkOrderPdfService> {
        const std::shared_ptr<WorkOrderDocumentsExtensions> documents = ref.watch(workOrderDocumentsExtensionsPoint);
        ProfileRepository& profiles = ref.watch(profileRepositoryProvider);
        TripsRepository& trips = ref.watch(tripsRepositoryProvider);
        CompanyDocumentStorage& storage = ref.watch(companyDocumentStorageProvider);
        DocumentCache& cache = ref.watch(documentCacheProvider);
        PdfResources& resources = ref.watch(pdfResourcesProvider);
        ProviderContainer* account = &ref.container();
        // Captures the account's container as a raw pointer, so the function must not be called
        // after that container ends.
        std::function<QString()> language = [account, documents] { return workOrderDocumentLanguage(documents, *account); };
        std::optional<CompanyProfile> company;
        WorkOrderPdfService::Issuer issuer;
        auto companyLoad = workOrderCompanyProfile(documents, *account);
        // QCoro tasks start running when called, so both loads are under way before the first one
        // is awaited.
        auto userLoad = profiles.loadOrCreate();
        try {
            company = co_await std::move(companyLoad);
        } catch (...) {
            company.reset();
        }
        // Without the user's profile the document names no issuer, as a bulk export does.
        try {
            const UserProfile user = co_await std::move(userLoad);
            issuer = WorkOrderPdfService::Issuer{user.phoneNumber, user.name, user.signatureUrl, user.stampUrl};
        } catch (...) {
            issuer = {};
        }
        WorkOrderPdfService service(std::move(company), std::move(language), issuer, resources, storage, cache, trips);
        // Set before the service is returned, so the copies callers receive carry the ticket as
        // well.
        service.followOwner(ref.container().lifetimeTicket());
        co_return service;
    }};

} // namespace quorvane

/*
 * Renders the Bulgarian and English instructions, stores both files and records their references
 * on the work order. The full run goes through rendering, upload, saving and removal of the
 * replaced files, in that order, so old files go only once the work order points to the new ones.
 * When an upload or the save fails, the files stored by that run are deleted before the error goes
 * on. After its longer waits the run checks the owner's ticket before it uses the storage or the
 * repository again. The provider builds the service with the company name and gives it that
 * ticket.
 */
#include "work_orders/pdf/DriverInstructionsService.h"

#include "core/pdf/PdfProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/OwnerGone.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "documents/api/WorkOrderPdfStorage.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderDocumentsExtensions.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/pdf/DriverInstructionsPdf.h"

namespace quorvane {

// Only exactly "bg" gives the "_BG" ending; any other code gives "_EN".
QString driverInstructionsFileName(const QString& tripNumber, const QString& languageCode)
{
    return u"Driver_Order_"_qs + sanitizedObjectNamePart(tripNumber) + (languageCode == u"bg" ? u"_BG.pdf"_qs : u"_EN.pdf"_qs);
}

// Keeps addresses and owns none of the four objects, so they must outlive the work. Copies of the
// service share them.
DriverInstructionsService::DriverInstructionsService(QString companyName, PdfResources& resources,
    CompanyDocumentStorage& storage, TripsRepository& trips, Clock& clock)
    : m_companyName(std::move(companyName)), m_resources(&resources), m_storage(&storage), m_trips(&trips), m_clock(&clock)
{
}

// Needs no font, storage or clock: the document is built without a generation time and returns its
// own text.
QString DriverInstructionsService::plainText(const Trip& trip, const QString& languageCode) const
{
    return DriverInstructionsDocument(trip, languageCode, m_companyName, std::nullopt).plainText();
}

QCoro::Task<DriverInstructionPdfs> DriverInstructionsService::renderPdfs(Trip trip)
{
    // One time for both versions.
    const Instant generated = m_clock->now().toUtc();
    // A QCoro task starts as soon as it is called, so both versions are under way before the first
    // wait.
    auto bg = renderDriverInstructionsPdf(*m_resources, DriverInstructionsDocument(trip, u"bg"_qs, m_companyName, generated));
    auto en = renderDriverInstructionsPdf(*m_resources, DriverInstructionsDocument(trip, u"en"_qs, m_companyName, generated));
    auto rendering = awaitEvery(std::move(bg), std::move(en));
    auto [bulgarian, english] = co_await std::move(rendering);
    DriverInstructionPdfs pdfs;
    pdfs.bulgarian = std::move(bulgarian);
    pdfs.english = std::move(english);
    pdfs.bulgarianFileName = driverInstructionsFileName(trip.tripNumber, u"bg"_qs);
    pdfs.englishFileName = driverInstructionsFileName(trip.tripNumber, u"en"_qs);
    co_return pdfs;
}

QCoro::Task<std::optional<QString>> DriverInstructionsService::uploadPdf(QByteArray bytes, QString languageCode,
    QString tripId, QString tripNumber)
{
    // Empty bytes count as a failed upload, and nothing is sent to the storage.
    if (bytes.isEmpty())
        co_return std::nullopt;
    StorageFileOptions options;
    // 365 days. A new UUID goes into the path of each upload, so a later version gets a path of
    // its own and does not replace a file that may still be cached.
    options.cacheControlSeconds = 31536000;
    options.upsert = false;
    options.contentType = u"application/pdf"_qs;
    try {
        co_return co_await m_storage->uploadDocument(u"invoice_files"_qs, std::move(bytes), options,
            driverBriefObjectPath(tripId, tripNumber, languageCode, newObjectUuid()));
    } catch (...) {
        // The error becomes an empty result, so that the caller still learns the outcome of the
        // other upload and can delete that file.
        co_return std::nullopt;
    }
}

QCoro::Task<void> DriverInstructionsService::deleteStoredFiles(QList<std::optional<QString>> references)
{
    std::vector<QCoro::Task<void>> deletions;
    for (const std::optional<QString>& reference : references) {
        if (!reference || reference->isEmpty())
            continue;
        // The lambda captures nothing and takes the storage and the reference as parameters. The
        // closure itself is gone after this statement, while parameters live in the coroutine
        // until it ends. The catch inside keeps one failed deletion from stopping the others.
        deletions.push_back([](CompanyDocumentStorage& storage, QString ref) -> QCoro::Task<void> {
            try {
                co_await storage.deleteDocument(std::move(ref));
            } catch (...) {
            }
        }(*m_storage, *reference));
    }
    // The deletions are already running; this only waits until the last one has ended.
    for (QCoro::Task<void>& deletion : deletions)
        co_await std::move(deletion);
}

// Expects the work order as it was before the save. A previous reference equal to the new one is
// kept, since deleting it would remove the file now in use: with "a" before and "b" now, "a" goes;
// with "b" in both, nothing does.
QCoro::Task<void> DriverInstructionsService::removeReplacedBriefs(Trip previous, QString bgUrl, QString enUrl)
{
    QList<std::optional<QString>> replaced;
    if (previous.driverBriefBgUrl && !previous.driverBriefBgUrl->isEmpty() && *previous.driverBriefBgUrl != bgUrl)
        replaced.append(previous.driverBriefBgUrl);
    if (previous.driverBriefEnUrl && !previous.driverBriefEnUrl->isEmpty() && *previous.driverBriefEnUrl != enUrl)
        replaced.append(previous.driverBriefEnUrl);
    co_await deleteStoredFiles(replaced);
}

QCoro::Task<DriverInstructionsResult> DriverInstructionsService::generateAndStore(Trip trip)
{
    // The service is the caller's copy; the storage and the repository it points to are the
    // account's, and each is touched after a wait only while the owner holds.
    const std::optional<AsyncGuard::Ticket> owner = m_owner;
    DriverInstructionPdfs pdfs = co_await renderPdfs(trip);
    throwIfOwnerGone(owner);
    auto bgUpload = uploadPdf(pdfs.bulgarian, u"bg"_qs, trip.id, trip.tripNumber);
    auto enUpload = uploadPdf(pdfs.english, u"en"_qs, trip.id, trip.tripNumber);
    auto uploading = awaitEvery(std::move(bgUpload), std::move(enUpload));
    const auto [bg, en] = co_await std::move(uploading);
    const QList<std::optional<QString>> stored{bg, en};
    throwIfOwnerGone(owner);
    // When just one upload succeeded, its file is removed and the missing reference is skipped, so
    // a single language is never recorded.
    if (!bg || !en) {
        co_await deleteStoredFiles(stored);
        throw StateError(u"Could not upload both driver instruction PDFs"_qs);
    }
    // C++ does not allow co_await inside a catch block, so the error is kept here and the cleanup
    // runs after it.
    std::exception_ptr failure;
    Trip updated;
    try {
        updated = co_await m_trips->saveDriverBriefUrls(*bg, *en, m_clock->now().toUtc(), trip.updatedAt, trip.id);
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked before the failure is handled, because the cleanup uses the storage too. If the
    // owner is gone, that error takes the place of the save's own.
    throwIfOwnerGone(owner);
    if (failure) {
        co_await deleteStoredFiles(stored);
        std::rethrow_exception(failure);
    }
    // Only now does the work order point to the new pair; done earlier, a failed save would leave
    // it pointing to deleted files. It gets the old trip, as the updated one holds the new
    // references.
    co_await removeReplacedBriefs(trip, *bg, *en);
    co_return DriverInstructionsResult{std::move(updated), std::move(pdfs)};
}

const FutureProvider<DriverInstructionsService> driverInstructionsServiceProvider{"driverInstructionsService",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<DriverInstructionsService> {
        const std::shared_ptr<WorkOrderDocumentsExtensions> documents = ref.watch(workOrderDocumentsExtensionsPoint);
        ProviderContainer* account = &ref.container();
        PdfResources& resources = ref.watch(pdfResourcesProvider);
        CompanyDocumentStorage& storage = ref.watch(companyDocumentStorageProvider);
        TripsRepository& trips = ref.watch(tripsRepositoryProvider);
        Clock& clock = account->clock();
        const std::optional<CompanyProfile> company = co_await workOrderCompanyProfile(documents, *account);
        if (!company)
            throw StateError(u"Company profile is required to generate driver documents"_qs);
        DriverInstructionsService service(company->companyName, resources, storage, trips, clock);
        // Set before the service is handed out, so that every copy made from it carries the
        // ticket.
        service.followOwner(ref.container().lifetimeTicket());
        co_return service;
    }};

} // namespace quorvane

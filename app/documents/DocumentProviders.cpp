/*
 * Wires the document services together as providers: a session and a cache without account scope,
 * and a storage, an uploader, a file source and a list of attachment names per account. The
 * session is the shared state: building the storage begins it for the user and company, disposing
 * of the storage ends it, and the cache hooks into it to clean up its folders. The uploader and
 * the file source both receive that one storage, so they act within the session it began.
 */
#include "documents/api/DocumentProviders.h"

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/shell/ExternalOpening.h"
#include "documents/api/DocumentsExtensions.h"
#include "documents/api/WorkOrderDocumentUploader.h"

#include <QDir>

namespace quorvane {

namespace {

class CachedDocumentFileSource final : public DocumentFileSource {
public:
    CachedDocumentFileSource(CompanyDocumentStorage& storage, DocumentSession& session) : m_storage(storage), m_session(session) {}

    // The second argument is not used; the storage gets the fixed name "document" instead.
    QCoro::Task<QString> openDocumentFile(QString storedAddress, QString) override
    {
        return m_storage.openDocumentFile(std::move(storedAddress), QStringLiteral("document"));
    }
    // Moves when a session ends, so a caller that noted the number can tell its files belong to an
    // ended session.
    std::uint64_t cacheGeneration() const override { return m_session.generation(); }

private:
    CompanyDocumentStorage& m_storage;
    DocumentSession& m_session;
};

} // namespace

const Provider<DocumentSession> documentSessionProvider{"documentSession",
    [](Ref&) { return std::make_unique<DocumentSession>(); }};

const Provider<DocumentCache> documentCacheProvider{"documentCache", [](Ref& ref) {
    DocumentSession& session = ref.watch(documentSessionProvider);
    auto cache = std::make_unique<DocumentCache>(session, QDir::tempPath());
    DocumentCache* raw = cache.get();
    // The session calls back into the cache through a raw pointer, so the dispose handler below
    // must take the callback out before the cache is gone.
    session.setCleanup([raw](std::optional<QString> ended) { raw->cleanupDocumentCache(ended); });
    ref.onDispose([&session] { session.setCleanup({}); });
    return cache;
}};

const Provider<CompanyDocumentStorage> companyDocumentStorageProvider{"companyDocumentStorage",
    ProviderScope::account, [](Ref& ref) {
    DocumentSession& session = ref.watch(documentSessionProvider);
    // Watched before begin(): building the cache installs the cleanup callback, and a session
    // begun earlier would miss its sweep of old folders.
    DocumentCache& cache = ref.watch(documentCacheProvider);
    const QString userId = ref.watch(accountUserIdProvider);
    const QString companyId = ref.watch(profileCompanyIdProvider).value_or(QString());
    // With either id empty the storage is still built but no session begins, so
    // checkDocumentCacheSession() refuses whatever generation it is given.
    if (!userId.isEmpty() && !companyId.isEmpty())
        session.begin(userId, companyId);
    ref.onDispose([&session] { session.end(); });
    auto storage = std::make_unique<CompanyDocumentStorage>(ref.watch(backendClientProvider), session, userId, companyId);
    storage->setCache(&cache);
    return storage;
}};

const FutureProvider<QStringList> workOrderAttachmentNamesProvider{"workOrderAttachmentNames", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QStringList> {
        BackendClient& client = ref.watch(backendClientProvider);
        const Json rows = co_await client.from(u"work_order_attachment_names"_qs)
                              .select(u"name"_qs)
                              .order(u"normalized_name"_qs, RestOrder::desc().nullsLast())
                              .execute();
        QStringList names;
        for (const Json& row : rows) {
            // Rows without a text name and names blank after trimming are dropped; the query's
            // order is kept, and so are repeated names.
            const Json& name = row.is_object() ? row.value("name", Json()) : Json();
            const QString text = name.is_string() ? QString::fromStdString(name.get<std::string>()).trimmed() : QString();
            if (!text.isEmpty())
                names.append(text);
        }
        co_return names;
    }};

const Provider<WorkOrderDocumentUploader> workOrderDocumentUploaderProvider{"workOrderDocumentUploader",
    ProviderScope::account, [](Ref& ref) {
        WorkOrderDocumentUploaderHooks hooks;
        // Without the extension the hook stays empty and the uploader skips that step. The
        // captured shared pointer keeps the extension alive as long as the hook.
        if (const std::shared_ptr<DocumentsExtensions> extensions = ref.watch(documentsExtensionsPoint)) {
            ProviderContainer* account = &ref.container();
            hooks.markDocumentsReceived = [account, extensions](QString tripId, std::optional<QDate> start) {
                return extensions->markDocumentsReceived(*account, std::move(tripId), start);
            };
        }
        return std::make_unique<WorkOrderDocumentUploader>(ref.watch(backendClientProvider),
            ref.watch(companyDocumentStorageProvider), ref.container().clock(), std::move(hooks));
    }};

const Provider<DocumentFileSource> documentFileSourceProvider{"documentFileSource", ProviderScope::account, [](Ref& ref) {
    return std::make_unique<CachedDocumentFileSource>(ref.watch(companyDocumentStorageProvider), ref.watch(documentSessionProvider));
}};

} // namespace quorvane

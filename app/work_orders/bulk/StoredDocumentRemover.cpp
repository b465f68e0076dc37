/*
 * Deletes one stored document through the document storage and answers with a bool, so a caller
 * learns that a removal failed but not why. The bucket-and-path overload first builds a checked
 * reference, then hands it to the reference overload, which does the deletion.
 */
#include "work_orders/bulk/StoredDocumentRemover.h"

#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentLocation.h"
#include "documents/api/DocumentProviders.h"

namespace quorvane {

QCoro::Task<bool> StoredDocumentRemover::remove(QString reference)
{
    try {
        auto deleting = m_storage.deleteDocument(reference);
        co_await std::move(deleting);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> StoredDocumentRemover::remove(QString bucket, QString path)
{
    QString reference;
    try {
        // A bucket or path from a stored row reaches the storage only as a checked location.
        reference = DocumentLocation::create(bucket, path).toReference();
    } catch (...) {
        co_return false;
    }
    auto removing = remove(reference);
    co_return co_await std::move(removing);
}

// The remover keeps just a reference to the storage, which must outlive it.
const Provider<StoredDocumentRemover> storedDocumentRemoverProvider{"storedDocumentRemover", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<StoredDocumentRemover>(ref.watch(companyDocumentStorageProvider)); }};

} // namespace quorvane

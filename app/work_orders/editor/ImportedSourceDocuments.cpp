/*
 * Attaches the source documents of a bulk import to their saved work orders and keeps track of
 * those still waiting. Each document runs its upload and link through an attacher, with a session
 * check before each step, and turns a failure into a message instead of an exception. The registry
 * keeps the waiting documents in the account's container and filters them by session generation.
 * Rows and totals sum up the outcome for display.
 */
#include "work_orders/editor/ImportedSourceDocuments.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/FailureText.h"
#include "documents/api/DocumentSession.h"
#include "work_orders/records/ImportedRouteChecks.h"

#include <QCryptographicHash>
#include <QPointer>

namespace quorvane {

ImportedSourceDocument::ImportedSourceDocument(QString fileName, const QByteArray& readBytes, QByteArray storageCopy, Trip workOrder,
                                               std::uint64_t sessionGeneration, Operations operations)
    : m_fileName(std::move(fileName)),
      m_digest(QString::fromLatin1(QCryptographicHash::hash(readBytes, QCryptographicHash::Sha256).toHex())),
      m_workOrder(std::move(workOrder)),
      m_generation(sessionGeneration),
      m_operations(std::move(operations)),
      m_job(std::move(storageCopy))
{
}

bool ImportedSourceDocument::isCurrentSession() const
{
    // Without a generation function no session counts as current, and each attempt then ends with
    // the session-changed failure.
    return m_operations.currentGeneration && m_operations.currentGeneration() == m_generation;
}

void ImportedSourceDocument::checkSession() const
{
    if (!isCurrentSession())
        throw DocumentStorageSessionChanged();
}

QCoro::Task<std::optional<Trip>> ImportedSourceDocument::attach()
{
    if (m_busy)
        co_return std::nullopt;
    // This object can be deleted while the attempt waits, so the pointer is tested before any
    // member is used again.
    QPointer<ImportedSourceDocument> self(this);
    m_busy = true;
    emit changed();
    std::optional<Trip> updated;
    try {
        // Checked inside the try block, so that a changed session ends up in lastError like any
        // other failure.
        checkSession();
        // Both steps check the session first: nothing of one account is stored for the next.
        const auto upload = [self, upload = m_operations.upload](QString tripNumber, QByteArray bytes)
            -> QCoro::Task<std::optional<QString>> {
            // The attempt can go on after its owner is gone. The operation is captured as a copy,
            // and a missing owner stops the step just as a changed session does.
            if (!self)
                throw DocumentStorageSessionChanged();
            self->checkSession();
            QCoro::Task<std::optional<QString>> storing = upload(std::move(tripNumber), std::move(bytes));
            co_return co_await std::move(storing);
        };
        const auto link = [self, setPdfUrl = m_operations.setPdfUrl](QString tripId, QString url) -> QCoro::Task<Trip> {
            if (!self)
                throw DocumentStorageSessionChanged();
            self->checkSession();
            QCoro::Task<Trip> linking = setPdfUrl(std::move(tripId), std::move(url));
            co_return co_await std::move(linking);
        };
        QCoro::Task<Trip> running = m_job.attachTo(link, m_workOrder, upload);
        Trip linked = co_await std::move(running);
        if (!self)
            co_return std::nullopt;
        // The session may have changed during the link. The updated work order is kept even so,
        // but the check below then makes the attempt count as failed and onAttached is not called.
        m_workOrder = linked;
        checkSession();
        // Set before the callback, so that onAttached already finds the document attached and the
        // old error gone.
        m_attached = true;
        m_lastError.reset();
        if (m_operations.onAttached)
            m_operations.onAttached(linked);
        updated = std::move(linked);
    } catch (...) {
        if (!self)
            co_return std::nullopt;
        m_lastError = failureText(std::current_exception());
    }
    m_busy = false;
    emit changed();
    co_return updated;
}

BulkImportRow BulkImportRow::fromPendingDocument(std::shared_ptr<ImportedSourceDocument> document, std::optional<QString> warning)
{
    BulkImportRow row;
    row.fileName = document->fileName();
    // The qualified name is needed: the row's own routeSummary member hides the function here.
    row.routeSummary = quorvane::routeSummary(document->workOrder());
    row.warningText = std::move(warning);
    // Moved last, since the lines above still read from the document.
    row.pendingDocument = std::move(document);
    return row;
}

BulkImportTotals bulkImportTotals(const QList<BulkImportRow>& rows)
{
    BulkImportTotals totals;
    totals.total = int(rows.size());
    for (const BulkImportRow& row : rows)
        if (row.succeeded())
            ++totals.successful;
    // Whatever has not succeeded counts as failed, a saved work order with a waiting document
    // included. Of 5 rows with 3 attached, 1 waiting and 1 unreadable, 3 are successful and 2
    // failed.
    totals.failed = totals.total - totals.successful;
    return totals;
}

const Provider<ImportedSourceDocumentList> importedSourceDocumentsProvider{"importedSourceDocuments", ProviderScope::account,
    [](Ref& ref) {
        // Watching the key makes the list start again empty when the key changes.
        ref.watch(storageScopeKeyProvider);
        return ImportedSourceDocumentList{};
    }};

ImportedSourceDocumentRegistry::ImportedSourceDocumentRegistry(ProviderContainer& account, std::function<std::uint64_t()> currentGeneration)
    : m_account(account), m_currentGeneration(std::move(currentGeneration))
{
}

ImportedSourceDocumentList ImportedSourceDocumentRegistry::pendingDocuments() const
{
    if (!m_account.exists(importedSourceDocumentsProvider))
        return {};
    const std::uint64_t generation = m_currentGeneration();
    ImportedSourceDocumentList pending;
    // An attached document can remain in the stored list until the next registration or removal
    // rewrites it, so it is filtered out on each read.
    for (const std::shared_ptr<ImportedSourceDocument>& document : m_account.read(importedSourceDocumentsProvider))
        if (document->sessionGeneration() == generation && !document->isAttached())
            pending.append(document);
    return pending;
}

void ImportedSourceDocumentRegistry::registerDocument(std::shared_ptr<ImportedSourceDocument> document)
{
    if (!document || document->sessionGeneration() != m_currentGeneration())
        return;
    // Made by its own body first, so that a change of account empties it.
    m_account.read(importedSourceDocumentsProvider);
    ImportedSourceDocumentList next;
    // The replacement goes to the end: with A and B waiting, a new document for A gives B, then A.
    for (const std::shared_ptr<ImportedSourceDocument>& kept : pendingDocuments())
        if (kept->workOrder().id != document->workOrder().id)
            next.append(kept);
    next.append(std::move(document));
    m_account.set(importedSourceDocumentsProvider, std::move(next));
}

void ImportedSourceDocumentRegistry::forgetWorkOrder(const QString& tripId)
{
    m_account.read(importedSourceDocumentsProvider);
    ImportedSourceDocumentList next;
    // The list is rebuilt from the waiting documents, so this also drops attached ones and those
    // of older sessions, even when no entry has this id.
    for (const std::shared_ptr<ImportedSourceDocument>& kept : pendingDocuments())
        if (kept->workOrder().id != tripId)
            next.append(kept);
    m_account.set(importedSourceDocumentsProvider, std::move(next));
}

} // namespace quorvane

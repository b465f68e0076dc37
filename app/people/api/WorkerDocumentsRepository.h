#pragma once

// Reads, uploads and removes a worker's documents: the rows of `worker_documents` and their files
// in bucket "worker-documents" under the company's folder.

#include "core/runtime/AsyncGuard.h"
#include "people/api/WorkerDocument.h"

#include <QByteArray>
#include <QList>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class CompanyDocumentStorage;

inline const QString kWorkerDocumentsBucket = QStringLiteral("worker-documents");

struct WorkerDocumentUpload {
    QString workerId;
    WorkerDocumentType type = WorkerDocumentType::drivingLicense;
    std::optional<QString> customTypeName;
    std::optional<QDate> expiryDate;
    QString fileName;
    QByteArray bytes;
};

class WorkerDocumentsRepository {
public:
    WorkerDocumentsRepository(BackendClient& client, CompanyDocumentStorage& storage)
        : m_client(client), m_storage(storage)
    {
    }
    BackendClient& client() const { return m_client; }

    // The worker's documents, newest upload first; any failure (one unreadable row included)
    // gives an empty list.
    QCoro::Task<QList<WorkerDocument>> loadWorkerDocuments(QString workerId);
    // Stores the file, then its row. When the row cannot be written the stored file is removed
    // again before the failure is passed on, so no file is left without its row (unless the
    // account ended meanwhile: its storage went with it).
    QCoro::Task<WorkerDocument> uploadWorkerDocument(WorkerDocumentUpload upload);
    // Removes the row, then the stored file; OwnerGoneError between the two when the account
    // ended meanwhile.
    QCoro::Task<void> deleteWorkerDocument(QString documentId, QString fileUrl);

private:
    // The repository and the account's storage end with their account, also while one of its
    // coroutines waits: each takes the client and the company into its frame before it waits,
    // and goes on to the storage after a wait only while `m_lifetime`'s ticket holds.
    BackendClient& m_client;
    CompanyDocumentStorage& m_storage;
    AsyncGuard m_lifetime;
};

} // namespace quorvane

#include "people/api/WorkerDocumentsRepository.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/OwnerGone.h"
#include "documents/api/AttachmentFiles.h"
#include "documents/api/CompanyDocumentStorage.h"

#include <QUuid>

namespace quorvane {

QCoro::Task<QList<WorkerDocument>> WorkerDocumentsRepository::loadWorkerDocuments(QString workerId)
{
    QList<WorkerDocument> documents;
    try {
        const Json rows = co_await m_client.from(QStringLiteral("worker_documents"))
                              .select(QStringLiteral("*"))
                              .eq(QStringLiteral("worker_id"), workerId)
                              .order(QStringLiteral("uploaded_at"), RestOrder::desc())
                              .execute();
        documents = records::listFromJsonOrNone<WorkerDocument>(rows);
    } catch (...) {
        co_return QList<WorkerDocument>();
    }
    co_return documents;
}

QCoro::Task<WorkerDocument> WorkerDocumentsRepository::uploadWorkerDocument(WorkerDocumentUpload upload)
{
    BackendClient& client = m_client;
    const QString companyId = m_storage.companyId();
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const QString extension = storedObjectExtension(upload.fileName);
    const QString path = upload.workerId + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + extension;
    StorageFileOptions options;
    options.cacheControlSeconds = 3600;
    options.upsert = true;
    options.contentType = workerDocumentMimeType(extension);
    const QString reference = co_await m_storage.uploadDocument(kWorkerDocumentsBucket, std::move(upload.bytes), options, path);

    Json row = Json::object();
    row["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    row["worker_id"] = upload.workerId.toStdString();
    row["company_id"] = companyId.toStdString();
    row["type"] = storedValue(upload.type).toStdString();
    row["custom_type_name"] = upload.type == WorkerDocumentType::custom && upload.customTypeName
        ? Json(upload.customTypeName->toStdString()) : Json();
    row["file_url"] = reference.toStdString();
    row["file_name"] = upload.fileName.toStdString();
    // The stamps are the server's (UTC); the expiry is the chosen day, written as its UTC midnight
    // so that it reads back as the same calendar date anywhere.
    row["expiry_date"] = upload.expiryDate
        ? Json(upload.expiryDate->startOfDay(Qt::UTC).toString(Qt::ISODateWithMs).toStdString()) : Json();
    Json stored;
    std::exception_ptr failure;
    try {
        stored = co_await client.from(QStringLiteral("worker_documents")).insert(std::move(row))
                     .select(QStringLiteral("*")).single().execute();
    } catch (...) {
        failure = std::current_exception();
    }
    // The file goes again, unless the account (and with it its storage) ended meanwhile.
    if (failure && alive) {
        try {
            co_await m_storage.deleteDocument(reference);
        } catch (...) {
            // The insert's failure is the one to report; the cleanup is best effort.
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return records::fromJson<WorkerDocument>(stored);
}

QCoro::Task<void> WorkerDocumentsRepository::deleteWorkerDocument(QString documentId, QString fileUrl)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    co_await m_client.from(QStringLiteral("worker_documents")).remove().eq(QStringLiteral("id"), documentId).execute();
    // The row is gone; its file stays when the account's storage ended meanwhile.
    if (!alive)
        throw OwnerGoneError();
    co_await m_storage.deleteDocument(fileUrl);
}

} // namespace quorvane

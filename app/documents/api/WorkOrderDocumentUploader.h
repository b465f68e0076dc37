#pragma once

// Files attached to a work order: uploaded one after another into the work order's batch folder
// of "work_order_documents" with the resumable protocol (tus 1.0.0, 6 MiB chunks, bounded retries
// and offset recovery), then registered in one call, or not at all: any failure rolls the batch
// back and removes every object it stored, each noted as soon as it was stored.

#include "core/backend/BackendHttp.h"
#include "core/runtime/AsyncGuard.h"
#include "documents/api/AttachmentFiles.h"

#include <QDate>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;
class CompanyDocumentStorage;

inline constexpr qint64 kResumableChunkBytes = 6 * 1024 * 1024;

// A failed step of a resumable upload. Its text: "ResumableStorageUploadException", " (<status>)"
// when a status is set, ": <message>", and ": <body>" when the body is not empty.
class ResumableUploadError : public std::runtime_error {
public:
    ResumableUploadError(const QString& message, int status = 0, std::optional<QString> body = std::nullopt)
        : std::runtime_error(text(message, status, body).toStdString()), m_message(message), m_status(status),
          m_body(std::move(body))
    {
    }
    static QString text(const QString& message, int status, const std::optional<QString>& body)
    {
        QString out = QStringLiteral("ResumableStorageUploadException");
        if (status != 0)
            out += QStringLiteral(" (") + QString::number(status) + u')';
        out += QStringLiteral(": ") + message;
        if (body && !body->isEmpty())
            out += QStringLiteral(": ") + *body;
        return out;
    }
    const QString& message() const { return m_message; }
    int status() const { return m_status; }
    const std::optional<QString>& body() const { return m_body; }

private:
    QString m_message;
    int m_status;
    std::optional<QString> m_body;
};

struct UploadedDocumentObject {
    QString bucket;
    QString path;
};

// "bucketName <b64>,objectName <b64>,contentType <b64>,cacheControl <b64>" (tusMetadataPair items).
QByteArray resumableUploadMetadata(const QString& objectPath, const QString& contentType);
// "<company>/<trip>/<batch>/<uuid>.<extension>".
QString workOrderDocumentObjectPath(const QString& companyId, const QString& tripId, const QString& batchId,
    const QString& uuid, const QString& fileName);
// The lower-cased text after the last "." of the name, or the whole name without one.
QString workOrderDocumentFileType(const QString& fileName);

struct WorkOrderDocumentUploaderHooks {
    // One protocol request (default: the backend client with the session's bearer).
    std::function<QCoro::Task<BackendResponse>(BackendRequest)> send;
    // After the rows were registered: the invoices learn that documents arrived, the tracking
    // page is told when they are shared. None given: nothing is told. A failure of
    // markDocumentsReceived undoes the batch; the warning it answers is passed on with the files kept.
    std::function<QCoro::Task<std::optional<QString>>(QString tripId, std::optional<QDate> paymentTermStart)>
        markDocumentsReceived;
    std::function<QCoro::Task<void>(QString tripId)> notifySharedTrackingChange;
};

class WorkOrderDocumentUploader {
public:
    WorkOrderDocumentUploader(BackendClient& client, CompanyDocumentStorage& storage, Clock& clock,
        WorkOrderDocumentUploaderHooks hooks = {});

    // Throws the first failure after undoing the batch. Answers the warning of a finance update that
    // was left incomplete (the files stay attached), or none.
    QCoro::Task<std::optional<QString>> uploadFiles(QList<PickedAttachmentFile> files, bool isSharedExternally, std::optional<QString> label,
        std::optional<QString> labelKey, std::optional<QDate> paymentTermStart, QString tripId);
    QCoro::Task<UploadedDocumentObject> uploadFile(QString companyId, QByteArray bytes, QString fileName, QString tripId,
        QString batchId);
    QCoro::Task<QString> resolveTripCompany(QString tripId);

    // The endpoint of resumable uploads (on the direct storage host of a hosted backend).
    QUrl resumableUploadUrl() const;

private:
    QCoro::Task<void> uploadResumable(QByteArray bytes, QString contentType, QString objectPath, HttpHeaders auth);
    QCoro::Task<std::optional<QUrl>> createResumableUpload(qint64 total, QByteArray metadata, HttpHeaders auth);
    QCoro::Task<qint64> recoverUploadOffset(qint64 fallback, qint64 total, QUrl uploadUrl, HttpHeaders auth);
    QCoro::Task<BackendResponse> sendUploadRequest(QByteArray method, QUrl url, HttpHeaders auth, HttpHeaders headers,
        QByteArray body = {});

    BackendClient& m_client;
    CompanyDocumentStorage& m_storage;
    Clock& m_clock;
    WorkOrderDocumentUploaderHooks m_hooks;
    QString m_hostedDomain;
    // Valid while the uploader lives; declared last.
    AsyncGuard m_lifetime;
};

} // namespace quorvane

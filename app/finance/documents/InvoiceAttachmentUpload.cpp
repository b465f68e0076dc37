#include "finance/documents/InvoiceAttachmentUpload.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "documents/api/CompanyDocumentStorage.h"

#include <QDebug>
#include <QUuid>

#include <exception>
#include <typeinfo>
#include <vector>

namespace quorvane {

namespace {

// One upload's outcome; an upload never throws past it, so that all of them are awaited.
struct UploadOutcome {
    std::optional<QString> reference;
};

QCoro::Task<UploadOutcome> uploadOne(CompanyDocumentStorage& storage, PickedAttachmentFile file, QString invoiceId)
{
    UploadOutcome outcome;
    if (file.content.isEmpty())
        co_return outcome;
    StorageFileOptions options;
    options.cacheControlSeconds = 31536000;
    options.upsert = true;
    options.contentType = mimeTypeForFileName(file.name);
    try {
        auto uploading = storage.uploadDocument(u"invoice_files"_qs, file.content, options,
            invoiceAttachmentObjectName(invoiceId, file.name));
        const QString reference = co_await std::move(uploading);
        if (!reference.isEmpty())
            outcome.reference = reference;
    } catch (const std::exception& error) {
        qWarning().noquote() << u"Invoice attachment upload failed (%1)."_qs.arg(QString::fromLatin1(typeid(error).name()));
    }
    co_return outcome;
}

} // namespace

QString invoiceAttachmentObjectName(const QString& invoiceId, const QString& fileName)
{
    QString safeId = invoiceId;
    for (QChar& c : safeId)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-')
            c = u'_';
    return u"custom_"_qs + safeId + u"_"_qs + QUuid::createUuid().toString(QUuid::WithoutBraces) + u"."_qs
        + storedObjectExtension(fileName);
}

QString invoiceAttachmentFileType(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
}

QCoro::Task<QList<InvoiceCustomAttachment>> uploadInvoiceCustomAttachments(CompanyDocumentStorage& storage,
    BackendClient& client, QList<PickedAttachmentFile> files, QString invoiceId, std::optional<QString> label)
{
    for (const PickedAttachmentFile& file : files)
        if (file.content.isEmpty())
            throw StateError(u"Use readBytes for a deferred import."_qs);
    if (label) {
        label = label->trimmed();
        if (label->isEmpty())
            label.reset();
    }
    // Started together, awaited in order.
    std::vector<QCoro::Task<UploadOutcome>> uploads;
    uploads.reserve(files.size());
    for (const PickedAttachmentFile& file : files)
        uploads.push_back(uploadOne(storage, file, invoiceId));
    QList<std::optional<QString>> references;
    for (QCoro::Task<UploadOutcome>& upload : uploads) {
        const UploadOutcome outcome = co_await std::move(upload);
        references.append(outcome.reference);
    }

    QStringList stored;
    for (const std::optional<QString>& reference : references)
        if (reference)
            stored.append(*reference);
    QStringList rowIds;
    QList<InvoiceCustomAttachment> out;
    std::exception_ptr failure;
    try {
        for (qsizetype i = 0; i < files.size(); ++i)
            if (!references[i])
                throw StateError(u"Failed to upload "_qs + files[i].name + u" to storage"_qs);
        Json rows = Json::array();
        for (qsizetype i = 0; i < files.size(); ++i) {
            Json row = Json::object();
            row["invoice_id"] = invoiceId.toStdString();
            row["file_url"] = references[i]->toStdString();
            row["file_name"] = files[i].name.toStdString();
            row["file_type"] = invoiceAttachmentFileType(files[i].name).toStdString();
            row["file_size"] = qint64(files[i].content.size());
            row["label"] = label ? Json(label->toStdString()) : Json();
            rows.push_back(std::move(row));
        }
        auto inserting = client.from(u"invoice_custom_attachments"_qs).insert(std::move(rows)).select(u"*"_qs).execute();
        const Json answer = co_await std::move(inserting);
        if (answer.is_array())
            for (const Json& row : answer) {
                if (!row.is_object())
                    continue;
                InvoiceCustomAttachment attachment = records::fromJson<InvoiceCustomAttachment>(row);
                if (!attachment.id.isEmpty())
                    rowIds.append(attachment.id);
                out.append(std::move(attachment));
            }
        if (out.size() < files.size())
            throw StateError(u"Failed to save attachment records"_qs);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return out;
    for (const QString& id : rowIds) {
        try {
            auto removing = client.from(u"invoice_custom_attachments"_qs).remove().eq(u"id"_qs, id).execute();
            co_await std::move(removing);
        } catch (const std::exception& error) {
            qWarning().noquote() << u"Attachment record removal failed (%1)."_qs.arg(QString::fromLatin1(typeid(error).name()));
        }
    }
    for (const QString& reference : stored) {
        try {
            auto deleting = storage.deleteDocument(reference);
            co_await std::move(deleting);
        } catch (const std::exception& error) {
            qWarning().noquote() << u"Document deletion failed (%1)."_qs.arg(QString::fromLatin1(typeid(error).name()));
        }
    }
    std::rethrow_exception(failure);
}

} // namespace quorvane

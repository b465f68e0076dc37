/*
 * Stores picked files for an invoice in two steps, the objects in the storage bucket first and
 * then one database row for each, and undoes both when either step falls short. The service offers
 * the single operations, and the free upload function puts them in order and decides when to roll
 * back. Uploads and deletions turn a standard exception into a logged empty or false answer, while
 * the insert lets it through. The batch code relies on that difference: it checks every upload
 * answer itself and catches what the insert throws.
 */
#include "finance/documents/InvoiceAttachmentUpload.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"

#include <QDebug>
#include <QUuid>

#include <exception>
#include <typeinfo>
#include <vector>

namespace quorvane {

// Everything except ASCII letters, digits, "_" and "-" is replaced one for one, so "INV 7/é"
// becomes "INV_7__". Different ids can therefore end up alike; the fresh uuid is what keeps the
// names apart, also for two files of the same name in one batch.
QString invoiceAttachmentObjectName(const QString& invoiceId, const QString& fileName)
{
    QString safeId = invoiceId;
    for (QChar& c : safeId)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-')
            c = u'_';
    return u"custom_"_qs + safeId + u"_"_qs + QUuid::createUuid().toString(QUuid::WithoutBraces) + u"."_qs
        + storedObjectExtension(fileName);
}

// "scan.PDF" gives "pdf", "archive.tar.gz" gives "gz", "README" gives "readme", and a name ending
// in a dot gives an empty text.
QString invoiceAttachmentFileType(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
}

QCoro::Task<std::optional<QString>> InvoiceCustomAttachmentService::uploadObject(QByteArray bytes, QString fileName,
    QString invoiceId)
{
    if (bytes.isEmpty())
        co_return std::nullopt;
    StorageFileOptions options;
    // 365 days of 86,400 seconds. A long lifetime suits these objects because each upload gets a
    // name of its own, so a changed file does not reappear under an old name.
    options.cacheControlSeconds = 31536000;
    options.upsert = true;
    options.contentType = mimeTypeForFileName(fileName);
    try {
        auto uploading = m_storage.uploadDocument(u"invoice_files"_qs, std::move(bytes), options,
            invoiceAttachmentObjectName(invoiceId, fileName));
        const QString reference = co_await std::move(uploading);
        // An empty reference is treated as a failed upload and falls through to the empty answer,
        // since a row without a reference could not lead to its file.
        if (!reference.isEmpty())
            co_return reference;
    } catch (const std::exception& error) {
        qWarning().noquote() << u"Invoice attachment upload failed (%1)."_qs.arg(QString::fromLatin1(typeid(error).name()));
    }
    co_return std::nullopt;
}

// Errors of the request reach the caller, unlike in the other operations. The returned rows carry
// the ids given by the database, which a rollback needs.
QCoro::Task<QList<InvoiceCustomAttachment>> InvoiceCustomAttachmentService::insertRecords(QList<NewInvoiceAttachment> records)
{
    QList<InvoiceCustomAttachment> out;
    if (records.isEmpty())
        co_return out;
    // One reading of the clock serves all rows, so a batch carries the same time in all three
    // columns.
    const std::string now = m_clock.now().toUtc().toIsoUtc().toStdString();
    Json rows = Json::array();
    for (const NewInvoiceAttachment& record : records) {
        Json row = Json::object();
        row["invoice_id"] = record.invoiceId.toStdString();
        row["file_url"] = record.fileUrl.toStdString();
        row["file_name"] = record.fileName.toStdString();
        row["file_type"] = record.fileType.toStdString();
        row["file_size"] = record.fileSize;
        // A missing label is written as an explicit JSON null, which gives every row of the batch
        // the same keys.
        row["label"] = record.label ? Json(record.label->toStdString()) : Json();
        row["uploaded_at"] = now;
        row["created_at"] = now;
        row["updated_at"] = now;
        rows.push_back(std::move(row));
    }
    auto inserting = m_client.from(u"invoice_custom_attachments"_qs).insert(std::move(rows)).select(u"*"_qs).execute();
    const Json answer = co_await std::move(inserting);
    co_return records::objectsFromJson<InvoiceCustomAttachment>(answer);
}

// True means that the request went through, not that a row with this id existed.
QCoro::Task<bool> InvoiceCustomAttachmentService::deleteRecord(QString id)
{
    try {
        auto removing = m_client.from(u"invoice_custom_attachments"_qs).remove().eq(u"id"_qs, id).execute();
        co_await std::move(removing);
    } catch (const std::exception& error) {
        qWarning().noquote() << u"Attachment record removal failed (%1)."_qs.arg(QString::fromLatin1(typeid(error).name()));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> InvoiceCustomAttachmentService::deleteObject(QString reference)
{
    try {
        auto deleting = m_storage.deleteDocument(reference);
        co_await std::move(deleting);
    } catch (const std::exception& error) {
        qDebug().noquote() << u"Document deletion failed (%1)."_qs.arg(QString::fromLatin1(typeid(error).name()));
        co_return false;
    }
    co_return true;
}

// Rows go before objects, so that no remaining row points to a file already removed.
QCoro::Task<void> InvoiceCustomAttachmentService::rollback(QStringList rowIds, QStringList references)
{
    // Each kind started together, then awaited in order.
    const auto all = [](const QStringList& keys, auto remove) -> QCoro::Task<void> {
        // A QCoro task starts running when it is created, so filling the vector sets all removals
        // going and the second loop only collects them.
        std::vector<QCoro::Task<bool>> removals;
        removals.reserve(keys.size());
        for (const QString& key : keys)
            removals.push_back(remove(key));
        // The removals answer false instead of throwing on a standard exception, so one that fails
        // does not keep the rest from being awaited.
        for (QCoro::Task<bool>& removal : removals)
            co_await std::move(removal);
    };
    co_await all(rowIds, [this](const QString& id) { return deleteRecord(id); });
    co_await all(references, [this](const QString& reference) { return deleteObject(reference); });
}

const Provider<InvoiceCustomAttachmentService> invoiceCustomAttachmentServiceProvider{"invoiceCustomAttachmentService",
    ProviderScope::account, [](Ref& ref) {
        BackendClient& client = ref.watch(backendClientProvider);
        // The service keeps plain references to storage, client and clock, so it must not outlive
        // them.
        return std::make_unique<InvoiceCustomAttachmentService>(ref.read(companyDocumentStorageProvider), client, ref.clock());
    }};

// Either returns one row or more for each file, or undoes what it knows to be stored and throws.
// An empty list of files sends nothing and returns an empty list.
QCoro::Task<QList<InvoiceCustomAttachment>> uploadInvoiceCustomAttachments(InvoiceCustomAttachmentService& service,
    QList<PickedAttachmentFile> files, QString invoiceId, std::optional<QString> label)
{
    // A file not read yet is the caller's mistake; a file read as 0 bytes is the user's, and its
    // upload fails as any other below ("Failed to upload <name> to storage").
    for (const PickedAttachmentFile& file : files)
        if (file.isDeferred() && file.content.isEmpty())
            throw StateError(u"Use readBytes for a deferred import."_qs);
    // A label of blanks only is dropped, so it is stored as null and not as an empty text.
    if (label) {
        label = label->trimmed();
        if (label->isEmpty())
            label.reset();
    }
    // Started together, awaited in order.
    std::vector<QCoro::Task<std::optional<QString>>> uploads;
    uploads.reserve(files.size());
    for (const PickedAttachmentFile& file : files)
        uploads.push_back(service.uploadObject(file.content, file.name, invoiceId));
    // Keeps one entry for each file, failed ones included, so that index i means the same file in
    // both lists.
    QList<std::optional<QString>> references;
    // All uploads are awaited before any is judged. Stopping at the first failure would lose the
    // references of later files that did arrive, and these must be removed too.
    for (QCoro::Task<std::optional<QString>>& upload : uploads)
        references.append(co_await std::move(upload));

    QStringList stored;
    for (const std::optional<QString>& reference : references)
        if (reference)
            stored.append(*reference);
    QStringList rowIds;
    QList<InvoiceCustomAttachment> out;
    std::exception_ptr failure;
    try {
        QList<NewInvoiceAttachment> records;
        // With three files of which the second failed, `stored` holds the first and third
        // reference; the loop throws at i = 1 with the second file's name, and the rollback then
        // removes both objects without any row having been sent.
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (!references[i])
                throw StateError(u"Failed to upload "_qs + files[i].name + u" to storage"_qs);
            records.append(NewInvoiceAttachment{invoiceId, *references[i], files[i].name,
                invoiceAttachmentFileType(files[i].name), qint64(files[i].content.size()), label});
        }
        auto inserting = service.insertRecords(std::move(records));
        out = co_await std::move(inserting);
        // The ids are collected before the count is checked, so that a partial answer, say two
        // rows for three files, can still be undone.
        for (const InvoiceCustomAttachment& attachment : out)
            if (!attachment.id.isEmpty())
                rowIds.append(attachment.id);
        if (out.size() < files.size())
            throw StateError(u"Failed to save attachment records"_qs);
    } catch (...) {
        // The exception is kept because C++ does not allow co_await inside a handler, and the
        // rollback has to be awaited.
        failure = std::current_exception();
    }
    if (!failure)
        co_return out;
    auto undoing = service.rollback(rowIds, stored);
    co_await std::move(undoing);
    // The caller sees the error that broke the batch; failed removals are only logged by the
    // service.
    std::rethrow_exception(failure);
}

} // namespace quorvane

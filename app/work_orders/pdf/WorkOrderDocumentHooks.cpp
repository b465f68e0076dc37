/*
 * Builds the two upload callbacks for work-order documents. Each captures a pointer to the
 * container and reads its provider only when called, so the container has to outlive the returned
 * functions. One loads picked files into a batch and passes on a warning; the other forwards bytes
 * it is given.
 */
#include "work_orders/pdf/WorkOrderDocumentHooks.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/ProviderContainer.h"
#include "documents/api/DocumentProviders.h"
#include "documents/api/WorkOrderDocumentUploader.h"
#include "documents/api/WorkOrderPdfStorage.h"

#include <QFile>
#include <QFileInfo>

namespace quorvane {

std::function<QCoro::Task<void>(QString, QStringList, bool, QString, QString, std::optional<QDate>)>
workOrderAttachmentUpload(ProviderContainer& account, std::function<void(const QString&)> warn)
{
    ProviderContainer* container = &account;
    // `warn` is reached through this closure after the upload's wait, so the returned function
    // must stay alive until its task ends.
    return [container, warn](QString tripId, QStringList paths, bool shared, QString category, QString note,
               std::optional<QDate> paymentDate) -> QCoro::Task<void> {
        QList<PickedAttachmentFile> files;
        for (const QString& path : paths) {
            QFile file(path);
            // An unreadable file throws before the uploader is called, so nothing of the batch
            // goes up.
            if (!file.open(QIODevice::ReadOnly))
                throw StateError(u"Could not read "_qs + QFileInfo(path).fileName());
            files.append(PickedAttachmentFile{QFileInfo(path).fileName(), file.readAll()});
        }
        WorkOrderDocumentUploader& uploader = container->read(workOrderDocumentUploaderProvider);
        // Only an empty string counts as not given; a note of spaces is passed on.
        const std::optional<QString> givenNote = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
        const std::optional<QString> givenCategory = category.isEmpty() ? std::nullopt : std::optional<QString>(category);
        const std::optional<QString> warning
            = co_await uploader.uploadFiles(std::move(files), shared, givenNote, givenCategory, paymentDate, tripId);
        if (warning && warn)
            warn(*warning);
    };
}

ImportedDocumentAttacher::Upload workOrderPdfUpload(ProviderContainer& account)
{
    ProviderContainer* container = &account;
    return [container](QString tripNumber, QByteArray document) -> QCoro::Task<std::optional<QString>> {
        co_return co_await uploadWorkOrderPdf(container->read(companyDocumentStorageProvider), tripNumber, std::move(document));
    };
}

} // namespace quorvane

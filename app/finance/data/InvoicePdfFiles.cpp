// The invoices' stored PDFs: the upload under a name of its own, a new rendering stored under the
// revision it was made for, and the removal of an object no saved invoice came to reference.

#include "finance/api/InvoiceRepository.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "documents/api/CompanyDocumentStorage.h"

#include <QDebug>
#include <QUuid>

#include <exception>
#include <typeinfo>

namespace quorvane {

namespace {

// Letters and digits of ASCII, "_" and "-" stay, and any other character becomes "_": "2024/01"
// gives "2024_01_", a new UUID and ".pdf". Two numbers may look alike after this, such as "1/2"
// and "1.2"; the UUID keeps their files apart.
QString storageName(const QString& invoiceNumber)
{
    QString name;
    // The 41 extra characters are the "_", the 36 of a UUID and the 4 of ".pdf".
    name.reserve(invoiceNumber.size() + 41);
    for (const QChar c : invoiceNumber) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        name.append(kept ? c : QChar(u'_'));
    }
    return name + u'_' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".pdf"_qs;
}

} // namespace

QCoro::Task<void> InvoiceRepository::removeUploaded(QString reference)
{
    // The object of a failed write is referenced by no document; its removal is best effort.
    if (!m_storage || reference.isEmpty())
        co_return;
    try {
        co_await m_storage->deleteDocument(reference);
    } catch (...) {
    }
}

// Once the account has ended the removal is not attempted; the object stays, and only the warning
// tells of it.
QCoro::Task<void> InvoiceRepository::removeUploadedWhileAlive(const AsyncGuard::Ticket& alive, QString reference)
{
    if (alive)
        co_await removeUploaded(std::move(reference));
    else if (!reference.isEmpty())
        qWarning().noquote() << u"Invoice PDF left in storage: the account ended while the invoice was saved."_qs;
}

// Uploads first and then points the row at the new file, so the row never names an object that
// does not exist yet. The invoice needs its id and its last `updatedAt`, which says which revision
// the PDF shows.
QCoro::Task<Invoice> InvoiceRepository::refreshPdfReference(Invoice invoice, QByteArray pdf)
{
    BackendClient& client = m_client;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    if (!invoice.id || !invoice.updatedAt)
        throw StateError(u"Invoice revision unavailable"_qs);
    const QString reference = co_await uploadInvoicePdf(invoice.invoiceNumber, pdf);
    const Instant revision = client.clock().now().toUtc();
    Json rows;
    std::exception_ptr failure;
    try {
        Json change = Json::object();
        change["file_url"] = reference.toStdString();
        change["updated_at"] = revision.toIsoUtc().toStdString();
        // The update matches only while the row still has the revision the caller holds. If
        // someone saved in between, no row matches, the answer is empty and the new PDF is not
        // attached to data it does not show.
        rows = co_await client.from(u"invoices"_qs)
                   .update(change)
                   .eq(u"id"_qs, *invoice.id)
                   .eq(u"updated_at"_qs, RestValue(invoice.updatedAt->toUtc()))
                   .select(u"id"_qs)
                   .execute();
        if (!rows.is_array() || rows.empty())
            throw StateError(u"Invoice changed during PDF refresh"_qs);
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleaned up outside the handler, where co_await is allowed; the caller then gets the original
    // error.
    if (failure) {
        co_await removeUploadedWhileAlive(alive, reference);
        std::rethrow_exception(failure);
    }
    if (alive)
        invalidateCache();
    invoice.fileUrl = reference;
    invoice.updatedAt = revision;
    co_return invoice;
}

QCoro::Task<QString> InvoiceRepository::uploadInvoicePdf(QString invoiceNumber, QByteArray pdf)
{
    // Read before the upload, so the writer is given the generation that held when the upload
    // began.
    const std::uint64_t cacheGeneration = m_documentCacheWriter ? m_documentCacheWriter.generation() : 0;
    if (pdf.isEmpty())
        throw ArgumentError(u"Invoice PDF bytes must not be empty."_qs);
    if (!m_storage)
        throw StateError(u"Document storage is unavailable"_qs);
    StorageFileOptions options;
    // 365 days (365 * 86400 s). A long life suits these files, as each upload gets a new name.
    options.cacheControlSeconds = 31536000;
    options.upsert = true;
    options.contentType = u"application/pdf"_qs;
    // The writer fills the application's document cache: it outlives the repository.
    const FinanceDocumentCacheWriter writer = m_documentCacheWriter;
    const QString reference = co_await m_storage->uploadDocument(u"invoice_files"_qs, pdf, options, storageName(invoiceNumber));
    if (writer)
        writer.write(reference, pdf, cacheGeneration, u"invoice"_qs);
    co_return reference;
}

// Unlike removeUploaded, this tells the caller whether the deletion worked. Missing storage is
// thrown inside the try block and so answers false too.
QCoro::Task<bool> InvoiceRepository::deleteStoredPdf(QString reference)
{
    try {
        if (!m_storage)
            throw StateError(u"Document storage is unavailable"_qs);
        co_await m_storage->deleteDocument(reference);
        co_return true;
    } catch (const std::exception& error) {
        // Logs the type of the error only, not its message.
        qWarning().noquote() << u"Document deletion failed ("_qs + QString::fromLatin1(typeid(error).name()) + u")."_qs;
        co_return false;
    }
}

} // namespace quorvane

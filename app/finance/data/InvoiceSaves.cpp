// The invoices' saves through the save procedure, new and changed, with their PDFs, and what
// follows a stored save: the caches emptied, the covered work orders completed, the search tokens.

#include "finance/api/InvoiceRepository.h"
#include "finance/data/InvoiceRepositoryParts.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "domain/catalogue/DomainErrors.h"
#include "finance/api/FinanceDocumentSaver.h"
#include "finance/api/FinanceDocumentSearch.h"
#include "finance/api/FinanceEncryption.h"
#include "work_orders/api/InvoiceWorkOrders.h"
#include "work_orders/api/TripsRepository.h"

#include <exception>

namespace quorvane {

using invoiceRepositoryParts::kCreditNumberRequired;

// Lists just the text columns that the header carries with a value. A column that is absent or
// null is not handed over for encryption, so the same code serves any header, whichever columns it
// holds.
QCoro::Task<Json> InvoiceRepository::encryptHeader(Json header) const
{
    EncryptedColumns columns;
    for (const std::string& column : invoiceEncryptedFieldSchema().textFields) {
        if (header.contains(column) && !header[column].is_null())
            columns.push_back(column);
    }
    co_return co_await m_fields.encryptRecordFields(std::move(header), columns, {}, &m_client);
}

namespace {

// The invoice the save answered with, its lines in order.
Invoice invoiceOfSaveAnswer(const FieldEncryption& fields, Json answer)
{
    // The lines are decrypted one by one with their own schema, before the header. An answer
    // without an "items" array skips this step.
    if (auto items = answer.find("items"); items != answer.end() && items->is_array()) {
        for (Json& line : *items)
            line = fields.decryptRecordFieldsNow(std::move(line), lineItemEncryptedFieldSchema());
    }
    // A copy of the schema without its nested fields: the lines were decrypted just above, and the
    // header pass must not go over them a second time.
    EncryptedFieldSchema header = invoiceEncryptedFieldSchema();
    header.nestedFields.clear();
    answer = fields.decryptRecordFieldsNow(std::move(answer), header);
    Invoice stored = records::fromJson<Invoice>(answer);
    stored.items = sortLineItemsByPosition(stored.items);
    return stored;
}

} // namespace

QCoro::Task<void> InvoiceRepository::rememberSearchTokens(const Invoice& stored)
{
    // Tokens are stored under the invoice's id, so without one there is nothing to do.
    if (!stored.id)
        co_return;
    // Without tokens the invoice is still found (the search reads it each time) until the fill-in
    // stores them.
    try {
        auto storing = storeFinanceSearchTokens(m_client, m_fields, FinanceSearchKind::invoices(*this), {*stored.id});
        co_await std::move(storing);
    } catch (...) {
    }
}

// Follows a stored save, so a std::exception from the work orders becomes a warning and the save
// still counts as done. The callbacks are copied before the wait because the members may be gone
// after it.
QCoro::Task<void> InvoiceRepository::completeLinkedWorkOrders(const Invoice& stored)
{
    // Without linked trips, or without a trips repository, neither the notice nor the warning is
    // called.
    const QList<QString> linked = invoiceLinkedTripIds(stored);
    if (linked.isEmpty() || !m_trips)
        co_return;
    // The save flow's warning outlives the repository; the repository is not touched after the wait.
    const std::function<void(const QString&)> warn = m_completionWarning;
    const std::function<void(qsizetype)> notice = m_completionNotice;
    try {
        co_await m_trips->completeInvoicedWorkOrders(linked);
        // The number is that of the linked trips handed over: three linked ids give a notice of 3.
        // The call stands inside the try, so an exception from it also ends as a warning.
        if (notice)
            notice(linked.size());
    } catch (const std::exception& error) {
        // The invoice is stored: a retry of the save would store it twice.
        if (warn)
            warn(QString::fromUtf8(error.what()));
    }
}

// Both a new and a changed invoice end here. The ticket is checked again after the work orders,
// since the account can end during that wait and the search tokens need the members.
QCoro::Task<Invoice> InvoiceRepository::finishSaved(AsyncGuard::Ticket alive, Invoice stored)
{
    // The invoice is stored: an account that ended meanwhile (its caches, its work orders) is
    // left as it is, and the caller still has what was saved.
    if (!alive)
        co_return stored;
    // Comes before the waits, so that what is read while the work orders are being completed is
    // not served from before the save.
    invalidateCache();
    co_await completeLinkedWorkOrders(stored);
    if (!alive)
        co_return stored;
    co_await rememberSearchTokens(stored);
    co_return stored;
}

// Encrypts the header, uploads the PDF if there is one, then saves header and lines together. The
// number is not checked for duplicates here.
QCoro::Task<Invoice> InvoiceRepository::insertInvoice(Invoice invoice, bool autoNumbered, std::optional<QByteArray> pdf)
{
    BackendClient& client = m_client;
    const FieldEncryption& fields = m_fields;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    DocumentSaveGuard guard(client, fields);
    if (invoice.paymentType == PaymentType::credit) {
        if (invoice.invoiceNumber.trimmed().isEmpty())
            throw StateError(kCreditNumberRequired);
        // A credit invoice is not stored as a draft. The header is built further down, so it
        // already carries the changed status.
        if (invoice.status == InvoiceStatus::draft)
            invoice.status = InvoiceStatus::received;
    }
    Json header = invoiceSaveHeader(invoice, m_client.clock().now());
    header["is_auto_numbered"] = autoNumbered;
    header = co_await encryptHeader(std::move(header));
    throwIfAccountEnded(alive);
    guard.capture();
    QString uploaded;
    // The upload precedes the save because the header has to name the file. If the upload throws,
    // nothing has been stored yet.
    if (pdf) {
        uploaded = co_await uploadInvoicePdf(invoice.invoiceNumber, *pdf);
        header["file_url"] = uploaded.toStdString();
    }
    Invoice stored;
    // Removing the uploaded file needs a co_await, which C++ does not allow inside a catch block.
    // The exception is therefore kept and thrown again after the clean-up.
    std::exception_ptr failure;
    try {
        FinanceDocumentSaver saver(client, fields);
        const Json answer = co_await saver.save(std::move(header), invoice.items, FinanceDocumentKind::invoice, guard);
        stored = invoiceOfSaveAnswer(fields, answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await removeUploadedWhileAlive(alive, uploaded);
        std::rethrow_exception(failure);
    }
    co_return co_await finishSaved(alive, std::move(stored));
}

QCoro::Task<Invoice> InvoiceRepository::updateInvoice(Invoice invoice, std::optional<QByteArray> pdf)
{
    BackendClient& client = m_client;
    const FieldEncryption& fields = m_fields;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    DocumentSaveGuard guard(client, fields);
    if (!invoice.id)
        throw StateError(u"Cannot update invoice without ID"_qs);
    // The trimmed number serves the checks, the upload and the exceptions: " 42 " is looked up as
    // "42".
    const QString number = invoice.invoiceNumber.trimmed();
    if (invoice.paymentType == PaymentType::credit) {
        if (number.isEmpty())
            throw StateError(kCreditNumberRequired);
        if (invoice.status == InvoiceStatus::draft)
            invoice.status = InvoiceStatus::received;
    }
    // A purchase is compared by number and supplier details, a sale by its number alone. Both
    // checks are given the invoice's own id as well.
    bool taken = false;
    if (invoice.paymentType == PaymentType::credit)
        taken = co_await hasIncomingDuplicate(number, invoice.clientEik, invoice.clientName, invoice.clientVatNumber, invoice.id);
    else
        taken = co_await isOutgoingNumberTaken(number, invoice.id);
    throwIfAccountEnded(alive);
    if (taken)
        throw DuplicateInvoiceNumberException(number);
    Json header = co_await encryptHeader(invoiceUpdateHeader(invoice, client.clock().now()));
    throwIfAccountEnded(alive);
    guard.capture();
    QString uploaded;
    if (pdf) {
        // Nothing is stored yet at this point, and the added text tells the user that it was the
        // upload that failed.
        try {
            uploaded = co_await uploadInvoicePdf(number, *pdf);
        } catch (const std::exception& error) {
            throw StateError(u"Failed to upload invoice PDF: "_qs + QString::fromUtf8(error.what()));
        }
        // A new PDF replaces the path. Without one the path the invoice already has is written
        // back, and with neither the column is not set here.
        header["file_url"] = uploaded.toStdString();
    } else if (invoice.fileUrl) {
        header["file_url"] = invoice.fileUrl->toStdString();
    }
    Invoice stored;
    std::exception_ptr failure;
    bool duplicate = false;
    try {
        FinanceDocumentSaver saver(client, fields);
        // Unlike an insert, the save also receives the id and the updatedAt that the caller's
        // invoice holds.
        const Json answer = co_await saver.save(std::move(header), invoice.items, FinanceDocumentKind::invoice, guard,
            invoice.id, invoice.updatedAt);
        stored = invoiceOfSaveAnswer(fields, answer);
    } catch (const std::exception& error) {
        // The number was free when it was checked above, but another save can take it before this
        // one arrives. That error is recognised here and reported like the early check.
        duplicate = isDuplicateInvoiceNumberError(error);
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await removeUploadedWhileAlive(alive, uploaded);
        if (duplicate)
            throw DuplicateInvoiceNumberException(number);
        std::rethrow_exception(failure);
    }
    co_return co_await finishSaved(alive, std::move(stored));
}

// The ending for changes of single fields: the caches and the search tokens are refreshed as after
// a full save, but no work orders are completed.
QCoro::Task<Invoice> InvoiceRepository::finishUpdated(AsyncGuard::Ticket alive, Invoice stored)
{
    if (!alive)
        co_return stored;
    invalidateCache();
    co_await rememberSearchTokens(stored);
    co_return stored;
}

} // namespace quorvane

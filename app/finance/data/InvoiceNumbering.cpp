// The invoices' numbers: the next monthly or consecutive number, whether a number is taken (by an
// outgoing document, or by the same supplier's incoming invoice), and the inserts that check a
// number or draw one.

#include "finance/api/InvoiceRepository.h"
#include "finance/data/InvoiceRepositoryParts.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "domain/catalogue/DomainErrors.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceEncryption.h"
#include "finance/api/InvoiceAnswer.h"

#include <chrono>
#include <exception>

namespace quorvane {

using invoiceRepositoryParts::kCreditNumberRequired;
using invoiceRepositoryParts::kInvoiceSelect;

// Looks through up to three tables, one request after the other, and stops at the first hit. Among
// the invoices only debit ones count, and `excludeId` leaves out an invoice alone: a debit or
// credit note with the same number still makes it taken. A blank number is never taken and costs
// no request.
QCoro::Task<bool> isFinanceDocumentNumberTaken(BackendClient& client, QString number, std::optional<QString> excludeId)
{
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    RestQuery invoices = client.from(u"invoices"_qs).select(u"id"_qs).eq(u"invoice_number"_qs, trimmed)
                             .eq(u"payment_type"_qs, u"debit"_qs).limit(1);
    if (excludeId && !excludeId->isEmpty())
        invoices.neq(u"id"_qs, *excludeId);
    if (!(co_await invoices.execute()).empty())
        co_return true;
    if (!(co_await client.from(u"debit_notes"_qs).select(u"id"_qs).eq(u"debit_note_number"_qs, trimmed).limit(1).execute())
             .empty())
        co_return true;
    co_return !(co_await client.from(u"credit_notes"_qs).select(u"id"_qs).eq(u"credit_note_number"_qs, trimmed).limit(1)
                    .execute())
                   .empty();
}

// 23505 is PostgreSQL's code for a unique violation. The message has to name the invoice number as
// well, or a clash on some other unique column would be reported, and retried, as a used number.
bool isDuplicateInvoiceNumberError(const std::exception& error)
{
    const auto* backend = dynamic_cast<const BackendException*>(&error);
    return backend && backend->code() == u"23505"_qs
        && (backend->message().contains(u"invoice_number"_qs)
            || backend->message().contains(u"invoices_company_invoice_number_unique"_qs));
}

// The number is drawn by a database function from the company and the day of issue; nothing is
// counted here. Throws when the user has no company or the answer is blank.
QCoro::Task<QString> InvoiceRepository::nextMonthlyNumber(Instant issueDate)
{
    BackendClient& client = m_client;
    const QString company = co_await currentCompanyId();
    Json arguments = Json::object();
    arguments["p_company_id"] = company.toStdString();
    arguments["p_issue_date"] = isoDatePart(issueDate).toStdString();
    const Json result = co_await client.rpc(u"get_next_finance_document_number"_qs, arguments).execute();
    // A string is taken as it is and any other value as its JSON text, so 42 becomes "42". Null
    // becomes empty and ends in the error below.
    const QString number = (result.is_string() ? QString::fromStdString(result.get<std::string>())
                                : result.is_null() ? QString() : QString::fromStdString(result.dump())).trimmed();
    if (number.isEmpty())
        throw StateError(u"Failed to generate invoice number."_qs);
    co_return number;
}

// As the monthly number, but `minimum` is handed to the database function in place of a date.
QCoro::Task<QString> InvoiceRepository::nextConsecutiveNumber(qint64 minimum)
{
    BackendClient& client = m_client;
    const QString company = co_await currentCompanyId();
    Json arguments = Json::object();
    arguments["p_company_id"] = company.toStdString();
    arguments["p_minimum_number"] = minimum;
    const Json result = co_await client.rpc(u"get_next_consecutive_invoice_number"_qs, arguments).execute();
    const QString number = (result.is_string() ? QString::fromStdString(result.get<std::string>())
                                : result.is_null() ? QString() : QString::fromStdString(result.dump())).trimmed();
    if (number.isEmpty())
        throw StateError(u"Failed to generate consecutive invoice number."_qs);
    co_return number;
}

// A lookup that fails counts as "not taken". insertWithNumberCheck therefore calls
// isFinanceDocumentNumberTaken itself, where a failure stops the insert.
QCoro::Task<bool> InvoiceRepository::isOutgoingNumberTaken(QString number, std::optional<QString> excludeId)
{
    try {
        co_return co_await isFinanceDocumentNumberTaken(m_client, number, excludeId);
    } catch (...) {
        co_return false;
    }
}

// Tells whether the same supplier already has an invoice of this number. The query narrows the
// rows by number; the supplier is settled here, row by row, from the decrypted invoice. A failure
// on the way, a missing key included, answers false.
QCoro::Task<bool> InvoiceRepository::hasIncomingDuplicate(QString number, std::optional<QString> eik,
    std::optional<QString> name, std::optional<QString> vatNumber, std::optional<QString> excludeId)
{
    BackendClient& client = m_client;
    const FieldEncryption& fields = m_fields;
    try {
        const QString trimmed = number.trimmed();
        if (trimmed.isEmpty())
            co_return false;
        // With no key to tell the supplier by, the number alone decides, by the rule for outgoing
        // documents.
        const auto key = supplierKey(vatNumber, eik, name);
        if (!key)
            co_return co_await isFinanceDocumentNumberTaken(client, trimmed, excludeId);
        // The supplier names are compared decrypted: without the company key they never match.
        CompanyKeyLoader loader(client, fields.service());
        co_await ensureFinanceEncryptionReady(loader);
        RestQuery query = client.from(u"invoices"_qs).select(kInvoiceSelect).eq(u"invoice_number"_qs, trimmed).limit(50);
        if (excludeId && !excludeId->isEmpty())
            query.neq(u"id"_qs, *excludeId);
        const Json rows = co_await query.execute();
        for (const Json& row : rows) {
            if (supplierKey(invoiceOfRow(fields, row)) == key)
                co_return true;
        }
        co_return false;
    } catch (...) {
        co_return false;
    }
}

// Null means the number can be used; otherwise the answer is the message to show, in Bulgarian for
// "bg" and in English for any other language. The message repeats the number as it was typed,
// untrimmed.
QCoro::Task<std::optional<QString>> InvoiceRepository::checkNumberAvailable(QString number, std::optional<QString> eik,
    std::optional<QString> name, std::optional<QString> vatNumber, std::optional<QString> excludeId,
    PaymentType paymentType, QString language)
{
    if (number.isEmpty())
        co_return std::nullopt;
    const bool noSupplier = !eik && !name && !vatNumber;
    bool taken = false;
    // Only a number that is not for a credit invoice and comes with no supplier detail at all is
    // looked up as outgoing. One detail, such as an EIK alone, is enough for the comparison by
    // supplier.
    if (paymentType != PaymentType::credit && noSupplier)
        taken = co_await isOutgoingNumberTaken(number, excludeId);
    else
        taken = co_await hasIncomingDuplicate(number, eik, name, vatNumber, excludeId);
    if (!taken)
        co_return std::nullopt;
    if (language == u"bg"_qs)
        co_return u"Фактура с номер "_qs + number + u" вече съществува. Моля, използвайте друг номер."_qs;
    co_return u"Invoice number "_qs + number + u" already exists. Please use a different number."_qs;
}

// The number is checked twice: by a lookup before the insert, and by the database's unique
// constraint during it, which catches a number taken in between. Both end in the same exception
// for the caller.
QCoro::Task<Invoice> InvoiceRepository::insertWithNumberCheck(Invoice invoice, bool autoNumbered, std::optional<QByteArray> pdf)
{
    // Taken before the first wait, so that an account that ends during the lookup stops the
    // insert.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // A copy of its own, because the invoice is moved into the insert and the handler below still
    // needs the number.
    const QString number = invoice.invoiceNumber.trimmed();
    bool taken = false;
    if (invoice.paymentType == PaymentType::credit)
        taken = co_await hasIncomingDuplicate(number, invoice.clientEik, invoice.clientName, invoice.clientVatNumber);
    else
        taken = co_await isFinanceDocumentNumberTaken(m_client, number);
    throwIfAccountEnded(alive);
    if (taken)
        throw DuplicateInvoiceNumberException(number);
    invoice.invoiceNumber = number;
    try {
        // Awaited inside the try block: a task returned without waiting would fail outside it, and
        // the duplicate would go unrecognised.
        co_return co_await insertInvoice(std::move(invoice), autoNumbered, std::move(pdf));
    } catch (const std::exception& error) {
        if (isDuplicateInvoiceNumberError(error))
            throw DuplicateInvoiceNumberException(number);
        throw;
    }
}

// Draws a number and inserts, and draws again when another insert was faster. There are five
// attempts at most, with pauses of 50, 100, 150 and 200 ms between them, so half a second of
// waiting in all. An error other than a duplicate number ends it at once.
QCoro::Task<Invoice> InvoiceRepository::insertWithUniqueNumber(Invoice invoice, std::optional<QByteArray> pdf)
{
    BackendClient& client = m_client;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    if (invoice.paymentType == PaymentType::credit)
        throw StateError(kCreditNumberRequired);
    for (int attempt = 1;; ++attempt) {
        // A fresh copy for each attempt; the invoice and the PDF are not moved, since a later
        // attempt may need them again.
        Invoice numbered = invoice;
        numbered.invoiceNumber = co_await nextMonthlyNumber(invoice.issueDate);
        throwIfAccountEnded(alive);
        std::exception_ptr failure;
        try {
            co_return co_await insertInvoice(numbered, true, pdf);
        } catch (const std::exception& error) {
            if (!isDuplicateInvoiceNumberError(error) || attempt >= 5)
                throw;
            failure = std::current_exception();
        }
        // The pause stands after the handler because C++ does not allow co_await inside a catch
        // block.
        co_await client.clock().sleep(std::chrono::milliseconds(attempt * 50));
        throwIfAccountEnded(alive);
    }
}

// Chooses the way in: a given number is checked and kept, a blank one is drawn. An incoming
// (credit) invoice has to bring its number, as that is the supplier's and cannot be drawn here.
QCoro::Task<Invoice> InvoiceRepository::createInvoice(Invoice invoice, std::optional<QByteArray> pdf)
{
    const QString number = invoice.invoiceNumber.trimmed();
    if (invoice.paymentType == PaymentType::credit && number.isEmpty())
        throw StateError(kCreditNumberRequired);
    if (!number.isEmpty()) {
        invoice.invoiceNumber = number;
        co_return co_await insertWithNumberCheck(std::move(invoice), false, std::move(pdf));
    }
    co_return co_await insertWithUniqueNumber(std::move(invoice), std::move(pdf));
}

} // namespace quorvane

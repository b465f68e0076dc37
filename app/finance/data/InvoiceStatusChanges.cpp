// The invoices' status and the fields beside it: received, sent, a new payment-term start, the
// analytics flag, the overdue sweep; and the removal of an invoice.

#include "finance/api/InvoiceRepository.h"
#include "finance/data/InvoiceRepositoryParts.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/FieldEncryption.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/util/SofiaTime.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceEncryption.h"
#include "finance/api/InvoiceAnswer.h"

#include <QDebug>

#include <typeinfo>

namespace quorvane {

using invoiceRepositoryParts::kInvoiceSelect;

// Changes the rows in one request and touches only sent and received documents. A second run on
// the same day passes over those already marked, since their status is now overdue.
QCoro::Task<void> markOpenDocumentsOverdue(BackendClient& client, QString table)
{
    const Instant now = client.clock().now();
    Json change = Json::object();
    change["status"] = "overdue";
    change["updated_at"] = now.toUtc().toIsoUtc().toStdString();
    // Due before today's Sofia date: a zone-less local time would move the day by the machine's zone.
    const QList<RestValue> open{RestValue(u"sent"_qs), RestValue(u"received"_qs)};
    RestQuery query = client.from(table);
    // Strictly before today: a document due on 10 May is left alone on 10 May and marked from 11
    // May.
    query.update(change).in(u"status"_qs, open).lt(u"due_date"_qs, RestValue(sofiaCalendarDay(now)));
    co_await query.execute();
}

// Upkeep in the background: a std::exception is logged at most and not passed on. The log names
// only the type of the error, not its text.
QCoro::Task<void> InvoiceRepository::markOverdueInvoices(QString source)
{
    Q_UNUSED(source);
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    try {
        QCoro::Task<void> marking = markOpenDocumentsOverdue(m_client, u"invoices"_qs);
        co_await std::move(marking);
        if (alive)
            invalidateCache();
    } catch (const std::exception& error) {
        // A sweep cut short by the end of its account (a sign-out, its requests aborted) failed
        // nothing: the next account sweeps at its start.
        if (alive && !isAbortedRequestError(error))
            qWarning().noquote() << u"Invoice overdue maintenance failed ("_qs + QString::fromLatin1(typeid(error).name()) + u")."_qs;
    }
}

// Writes the received mark, a new payment-term start, or both in one update, and returns the
// invoice as it is stored afterwards.
QCoro::Task<Invoice> InvoiceRepository::updateStatus(Invoice invoice, std::optional<QDate> paymentTermStart, bool markReceived)
{
    BackendClient& client = m_client;
    const FieldEncryption& fields = m_fields;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    CompanyKeyLoader loader(client, fields.service());
    // Awaited before the write, because the row that comes back has to be decrypted.
    co_await ensureFinanceEncryptionReady(loader);
    if (!invoice.id)
        throw StateError(u"Cannot update invoice without ID"_qs);
    const Instant now = client.clock().now();
    Json change = Json::object();
    change["updated_at"] = now.toUtc().toIsoUtc().toStdString();
    if (markReceived)
        change["status"] = "received";
    // The due date is always derived from the start: 2 March with 14 days gives 16 March. Both are
    // written as plain dates without a time, so no time zone can shift them.
    if (paymentTermStart) {
        // Calendar days: the due day does not move across a change of daylight saving time.
        const QDate due = paymentTermStart->addDays(paymentTermDays(invoice.paymentTerms));
        change["payment_term_start_date"] = paymentTermStart->toString(Qt::ISODate).toStdString();
        change["due_date"] = due.toString(Qt::ISODate).toStdString();
        // Judged by the status the passed invoice holds. This assignment comes last, so it
        // replaces a status set by the received mark.
        if (invoice.status == InvoiceStatus::overdue && due >= sofiaCalendarDay(now))
            change["status"] = invoice.paymentType == PaymentType::credit ? "received" : "sent";
    }
    // Selecting the lines along with the row lets the answer be turned into a whole invoice
    // without a second request.
    const Json rows = co_await client.from(u"invoices"_qs).update(change).eq(u"id"_qs, *invoice.id).select(kInvoiceSelect).execute();
    // An update whose id matches no row answers with an empty list, not with an error, so this has
    // to be tested here.
    if (!rows.is_array() || rows.empty())
        throw StateError(u"Cannot update invoice without ID"_qs);
    co_return co_await finishUpdated(alive, invoiceOfRow(fields, rows[0]));
}

QCoro::Task<Invoice> InvoiceRepository::setPaymentTermStart(Invoice invoice, QDate start, bool markReceived)
{
    auto updating = updateStatus(std::move(invoice), start, markReceived);
    co_return co_await std::move(updating);
}

// Shared by the changes of a single column. The caller supplies the column and the message for a
// missing id; the time of the change, the request and the refresh afterwards are the same for
// each.
QCoro::Task<Invoice> InvoiceRepository::updateReturningInvoice(std::optional<QString> id, Json change, QString noIdMessage)
{
    BackendClient& client = m_client;
    const FieldEncryption& fields = m_fields;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    CompanyKeyLoader loader(client, fields.service());
    co_await ensureFinanceEncryptionReady(loader);
    if (!id || id->isEmpty())
        throw StateError(noIdMessage);
    change["updated_at"] = client.clock().now().toUtc().toIsoUtc().toStdString();
    // Here single() asks for exactly one row and gives it as an object, so there is no list to
    // test.
    const Json row = co_await client.from(u"invoices"_qs).update(change).eq(u"id"_qs, *id).select(kInvoiceSelect)
                         .single().execute();
    co_return co_await finishUpdated(alive, invoiceOfRow(fields, row));
}

QCoro::Task<Invoice> InvoiceRepository::setStatus(Invoice invoice, InvoiceStatus status)
{
    // The same rule as in the full saves: a credit invoice set to draft is stored as received.
    if (invoice.paymentType == PaymentType::credit && status == InvoiceStatus::draft)
        status = InvoiceStatus::received;
    Json change = Json::object();
    change["status"] = enumName(status).toStdString();
    const QString noId = u"Cannot update invoice status without ID"_qs;
    auto updating = updateReturningInvoice(invoice.id, std::move(change), noId);
    co_return co_await std::move(updating);
}

// Sends the flag and the time of the change and nothing else, so the other columns keep what is
// stored.
QCoro::Task<Invoice> InvoiceRepository::setExcludedFromAnalytics(Invoice invoice, bool excluded)
{
    Json change = Json::object();
    change["exclude_from_analytics"] = excluded;
    const QString noId = u"Cannot update invoice analytics setting without ID"_qs;
    auto updating = updateReturningInvoice(invoice.id, std::move(change), noId);
    co_return co_await std::move(updating);
}

// Moves a draft to sent and leaves an invoice in any other status alone, so calling it twice does
// no harm.
QCoro::Task<void> InvoiceRepository::markSent(QString invoiceId)
{
    if (invoiceId.isEmpty())
        throw ArgumentError(u"invoiceId must not be empty"_qs);
    BackendClient& client = m_client;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    Json change = Json::object();
    change["status"] = "sent";
    change["updated_at"] = client.clock().now().toUtc().toIsoUtc().toStdString();
    // The status is tested in the update itself. An invoice that was, say, marked overdue in the
    // meantime is not set back to sent, as could happen with a separate read before the write.
    const Json rows = co_await client.from(u"invoices"_qs).update(change).eq(u"id"_qs, invoiceId)
                          .eq(u"status"_qs, u"draft"_qs).select(u"id"_qs).execute();
    // No row changed can mean two things, and the second request tells them apart: single() fails
    // when there is no row with this id.
    if (!rows.is_array() || rows.empty())
        // Not a draft any more is fine; gone is not.
        co_await client.from(u"invoices"_qs).select(u"id"_qs).eq(u"id"_qs, invoiceId).single().execute();
    // The caches are emptied even if the invoice was no longer a draft, since they may still show
    // it as one.
    if (alive)
        invalidateCache();
}

QCoro::Task<void> InvoiceRepository::deleteInvoice(QString invoiceId)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // Selecting the id makes the deletion answer with the rows it removed. Without that, an id
    // that matches nothing would look like a success.
    const Json rows = co_await m_client.from(u"invoices"_qs).remove().eq(u"id"_qs, invoiceId).select(u"id"_qs).execute();
    if (!rows.is_array() || rows.empty())
        throw StateError(u"Invoice deletion did not remove a record."_qs);
    if (alive)
        invalidateCache();
}

} // namespace quorvane

// The work orders the company's outgoing invoices cover: the links of chosen work orders to their
// invoices, and each work order's invoice number.

#include "finance/api/InvoiceRepository.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/backend/RowsInIdOrder.h"
#include "core/runtime/JsonReader.h"

#include <QSet>

#include <algorithm>
#include <tuple>

namespace quorvane {

namespace {

// Every outgoing invoice the company ever issued, `select` of each (which names "id"): read in
// pages of 1,000, past any cap of the server on one answer.
QCoro::Task<Json> outgoingInvoiceHistory(BackendClient& client, QString company, QString select)
{
    // The builder keeps its own copies of company and select but only a reference to client, so
    // client has to outlive the whole reading.
    return readRowsInIdOrder(
        [&client, company, select] {
            // The server is asked only for this company's rows with payment type debit, which is
            // what marks an invoice as outgoing here.
            RestQuery query = client.from(u"invoices"_qs);
            query.select(select).eq(u"company_id"_qs, company).eq(u"payment_type"_qs, u"debit"_qs);
            return query;
        },
        1000, u"Invoice pagination did not advance."_qs);
}

// The status is compared trimmed and in lower case, so " Cancelled " and "CANCELED" both count. A
// row without a status is not cancelled.
bool isCancelled(const Json& row)
{
    const QString status = JsonReader(row).textOr("status", {}, JsonReader::TextOf::anyValue).trimmed().toLower();
    return status == u"cancelled"_qs || status == u"canceled"_qs;
}

// The work orders a row names: trip_ids, then its lines' trip_id, trimmed, each once.
QList<QString> rowTripIds(const Json& row)
{
    QList<QString> ids;
    const auto add = [&](const Json& value) {
        // Values that are not strings are passed over, so a null or a number among the ids does
        // not fail the row.
        if (!value.is_string())
            return;
        const QString id = QString::fromStdString(value.get<std::string>()).trimmed();
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    };
    if (const auto trips = row.find("trip_ids"); trips != row.end() && trips->is_array())
        for (const Json& id : *trips)
            add(id);
    if (const auto lines = row.find("invoice_line_items"); lines != row.end() && lines->is_array())
        for (const Json& line : *lines)
            if (line.is_object() && line.contains("trip_id"))
                add(line["trip_id"]);
    return ids;
}

} // namespace

// Filters the rows and pairs each wanted work order with the invoices that name it. The ids in
// wantedTripIds must already be trimmed, since they are compared exactly with the trimmed ids of
// the row. With "T1" wanted, a row of id "9" and number "100" whose trip_ids are "T1" and "T2"
// gives the single link T1, 9, 100.
QList<TripInvoiceLink> collectTripInvoiceLinks(const QString& companyId, const Json& rows,
    const QList<QString>& wantedTripIds, const std::optional<QString>& excludeInvoiceId)
{
    QList<TripInvoiceLink> links;
    // Keyed by work order and invoice together: a row that turns up twice gives one link, while
    // two invoices for one work order give two.
    QSet<std::pair<QString, QString>> added;
    if (!rows.is_array())
        return links;
    for (const Json& row : rows) {
        const JsonReader columns(row);
        const QString id = columns.textOr("id", {}, JsonReader::TextOf::anyValue);
        const QString number = columns.textOr("invoice_number", {}, JsonReader::TextOf::anyValue);
        // Company and payment type are checked again on the rows themselves, so a caller's select
        // has to include both columns or every row is dropped.
        if (columns.textOr("company_id", {}, JsonReader::TextOf::anyValue) != companyId
            || columns.textOr("payment_type", {}, JsonReader::TextOf::anyValue) != u"debit"_qs || id.isEmpty()
            || number.isEmpty() || (excludeInvoiceId && *excludeInvoiceId == id) || isCancelled(row))
            continue;
        for (const QString& trip : rowTripIds(row)) {
            if (wantedTripIds.contains(trip) && !added.contains({trip, id})) {
                added.insert({trip, id});
                links.append({trip, id, number});
            }
        }
    }
    // Numbers compare as text, so "10" comes before "9". The invoice id breaks ties, which makes
    // the order independent of the order of the rows.
    std::sort(links.begin(), links.end(), [](const TripInvoiceLink& a, const TripInvoiceLink& b) {
        return std::tie(a.tripId, a.invoiceNumber, a.invoiceId) < std::tie(b.tripId, b.invoiceNumber, b.invoiceId);
    });
    return links;
}

// Keeps one number for each work order: insert replaces an earlier value, so the last row that
// names the work order wins. If a row numbered "A" and a later one numbered "B" both name T1, T1
// maps to "B".
QHash<QString, QString> invoiceNumbersByTrip(const Json& rows)
{
    QHash<QString, QString> numbers;
    if (!rows.is_array())
        return numbers;
    for (const Json& row : rows) {
        const QString number = JsonReader(row).textOr("invoice_number", {}, JsonReader::TextOf::anyValue);
        if (number.isEmpty() || isCancelled(row))
            continue;
        for (const QString& trip : rowTripIds(row))
            numbers.insert(trip, number);
    }
    return numbers;
}

QCoro::Task<QList<TripInvoiceLink>> InvoiceRepository::fetchTripInvoiceLinks(std::optional<QString> excludeInvoiceId,
    QList<QString> tripIds)
{
    // Trimmed and without duplicates, as the exact comparison in collectTripInvoiceLinks needs.
    QList<QString> wanted;
    for (const QString& id : tripIds) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty() && !wanted.contains(trimmed))
            wanted.append(trimmed);
    }
    // With nothing wanted, neither the company nor the invoices are looked up.
    if (wanted.isEmpty())
        co_return {};
    // Taken before the first suspension, so that an account that ends during the wait is noticed
    // by the check after it.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const QString company = co_await currentCompanyId();
    throwIfAccountEnded(alive);
    QCoro::Task<Json> reading = outgoingInvoiceHistory(
        m_client, company, u"id, company_id, invoice_number, trip_ids, payment_type, status, invoice_line_items(trip_id)"_qs);
    const Json rows = co_await std::move(reading);
    co_return collectTripInvoiceLinks(company, rows, wanted, excludeInvoiceId);
}

QCoro::Task<QHash<QString, QString>> InvoiceRepository::fetchInvoiceNumbersByTrip()
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const QString company = co_await currentCompanyId();
    throwIfAccountEnded(alive);
    // company_id is left out of the columns because the query already filters on it and
    // invoiceNumbersByTrip does not read it.
    QCoro::Task<Json> reading = outgoingInvoiceHistory(
        m_client, company, u"id, invoice_number, trip_ids, payment_type, status, invoice_line_items(trip_id)"_qs);
    const Json rows = co_await std::move(reading);
    co_return invoiceNumbersByTrip(rows);
}

} // namespace quorvane

/*
 * Saves a finance document with its lines in a single backend call, after encrypting the lines.
 * The caller makes a DocumentSaveGuard, captures the session in it and passes it to the save,
 * which checks it again around its waits, so that a change of user or key stops the work. The
 * header comes ready made from the header functions here, while the lines are turned into JSON
 * during the save.
 */
#include "finance/api/FinanceDocumentSaver.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/RestQuery.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/util/SofiaTime.h"
#include "finance/api/FinanceEncryption.h"

#include <QDate>
#include <QUuid>

#include <chrono>

namespace quorvane {

namespace {

Json textOrNull(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

Json realOrNull(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// A zone-less value (a time as a document prints it) is read on Sofia's wall clock, as the office
// reads it, whatever this computer's zone.
Json instantOrNull(const std::optional<Instant>& value)
{
    return value ? Json(sofiaToUtc(*value).toIsoUtc().toStdString()) : Json(nullptr);
}

// The number as it is issued: without the spaces around it.
Json headerOf(const Invoice& invoice, std::string_view stampField, const Instant& now)
{
    // The caller's invoice is const, so the trimmed number goes into a copy.
    Invoice sent = invoice;
    sent.invoiceNumber = invoice.invoiceNumber.trimmed();
    return invoiceHeaderJson(sent, stampField, now);
}

} // namespace

QString financeDocumentKindText(FinanceDocumentKind kind)
{
    switch (kind) {
    case FinanceDocumentKind::creditNote: return u"credit_note"_qs;
    case FinanceDocumentKind::debitNote: return u"debit_note"_qs;
    case FinanceDocumentKind::invoice: break;
    }
    return u"invoice"_qs;
}

// The user is fixed when the guard is made, and every later check compares with that one.
DocumentSaveGuard::DocumentSaveGuard(BackendClient& client, const FieldEncryption& fields)
    : m_client(client), m_fields(fields), m_userId(signedInUserId(client))
{
}

void DocumentSaveGuard::capture()
{
    // The user is checked before the key epoch and company are taken, so they are not recorded for
    // someone who signed in meanwhile. When capture runs again, the earlier epoch must still hold
    // too.
    verify();
    m_keyEpoch = m_fields.service().keyEpoch();
    m_companyId = m_fields.service().companyId();
}

void DocumentSaveGuard::verify() const
{
    // Until capture has run there is no epoch to compare, and only the user is checked.
    if (signedInUserId(m_client) != m_userId || (m_keyEpoch && *m_keyEpoch != m_fields.service().keyEpoch()))
        throw StateError(u"Authentication changed while saving the document"_qs);
}

Json financeLineItemObject(const InvoiceLineItem& line, FinanceDocumentKind kind, const QString& direction)
{
    Json item = Json::object();
    item["position"] = line.position;
    item["description"] = line.description.toStdString();
    item["quantity"] = line.quantity;
    item["quantity_type"] = storedValue(line.quantityType).toStdString();
    item["unit_price"] = line.unitPrice;
    item["net_amount_override"] = realOrNull(line.netAmountOverride);
    item["tax_amount_override"] = realOrNull(line.taxAmountOverride);
    item["tax_rate"] = realOrNull(line.taxRate);
    item["transaction_date"] = instantOrNull(line.transactionDate);
    item["source_document_number"] = textOrNull(line.sourceDocumentNumber);
    item["source_country"] = textOrNull(line.sourceCountry);
    item["vehicle"] = textOrNull(line.vehicle);
    // On a document whose direction is "credit", a type that reads "transport" in any case becomes
    // "Spedition": " Transport " is trimmed, matches and is replaced. With another direction it
    // stays "Transport".
    std::optional<QString> itemType = line.itemType ? std::optional(line.itemType->trimmed()) : std::nullopt;
    if (itemType && direction == u"credit"_qs && itemType->compare(u"transport"_qs, Qt::CaseInsensitive) == 0)
        itemType = u"Spedition"_qs;
    item["item_type"] = textOrNull(itemType);
    item["notes"] = textOrNull(line.notes);
    // A blank trip id is stored as null, the same as a missing one.
    const QString trip = line.tripId.value_or(QString()).trimmed();
    item["trip_id"] = trip.isEmpty() ? Json(nullptr) : Json(trip.toStdString());
    // The key is left out for notes altogether, not sent as null.
    if (kind == FinanceDocumentKind::invoice)
        item["vehicle_identity_id"] = textOrNull(line.vehicleIdentityId);
    return item;
}

Json invoiceSaveHeader(const Invoice& invoice, const Instant& now)
{
    return headerOf(invoice, "createdAt", now);
}

Json invoiceUpdateHeader(const Invoice& invoice, const Instant& now)
{
    return headerOf(invoice, "updatedAt", now);
}

FinanceDocumentSaver::FinanceDocumentSaver(BackendClient& client, const FieldEncryption& fields)
    : m_client(client), m_fields(fields)
{
}

QCoro::Task<Json> FinanceDocumentSaver::save(Json header, QList<InvoiceLineItem> lines, FinanceDocumentKind kind,
    const DocumentSaveGuard& guard, std::optional<QString> documentId, std::optional<Instant> expectedUpdatedAt)
{
    guard.verify();
    // Read before the header is moved into the parameters below. A missing or non-text
    // payment_type gives an empty direction, which renames no item type.
    const QString direction = header.contains("payment_type") && header["payment_type"].is_string()
        ? QString::fromStdString(header["payment_type"].get<std::string>())
        : QString();
    Json items = Json::array();
    const EncryptedColumns lineFields = lineItemEncryptedFieldSchema().topLevelFields();
    for (const InvoiceLineItem& line : lines) {
        // Each encryption may wait, and the session can change during the wait, so the guard is
        // asked after every line.
        items.push_back(co_await m_fields.encryptRecordFields(financeLineItemObject(line, kind, direction), lineFields,
            {}, &m_client));
        guard.verify();
    }
    guard.verify();
    // Built once, outside the loop, so each attempt sends the same p_request_id and the same
    // encrypted lines. The expected user and company come from the guard, as they were when the
    // save began.
    const Json parameters{{"p_kind", financeDocumentKindText(kind).toStdString()}, {"p_header", std::move(header)},
        {"p_items", std::move(items)},
        {"p_request_id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
        {"p_id", documentId ? Json(documentId->toStdString()) : Json(nullptr)},
        {"p_expected_updated_at", expectedUpdatedAt ? Json(expectedUpdatedAt->toUtc().toIsoUtc().toStdString()) : Json(nullptr)},
        {"p_expected_user_id", guard.userId() ? Json(guard.userId()->toStdString()) : Json(nullptr)},
        {"p_expected_company_id", guard.companyId() ? Json(guard.companyId()->toStdString()) : Json(nullptr)}};
    using namespace std::chrono_literals;
    // At most three attempts, with 500 ms before the second and 1000 ms before the third. The
    // guard is asked before each, since the user may have changed during the pause.
    for (int attempt = 1;; ++attempt) {
        guard.verify();
        std::exception_ptr failure;
        try {
            Json answer = co_await m_client.rpc(u"save_finance_document"_qs, parameters).execute();
            guard.verify();
            co_return answer;
        } catch (const BackendException& error) {
            // A conflict leaves the loop at once: sending the same expected revision again would
            // not settle it.
            if (error.code() == u"40001"_qs)
                throw RevisionConflictError();
            // The failure is kept and dealt with after the handlers, because a coroutine cannot
            // await inside a catch block and the pause below is awaited.
            failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        if (attempt >= 3 || !isResendableBackendError(failure))
            std::rethrow_exception(failure);
        const std::chrono::milliseconds pause = attempt == 1 ? 500ms : 1000ms;
        co_await m_client.clock().sleep(pause);
    }
}

} // namespace quorvane

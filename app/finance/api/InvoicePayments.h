#pragma once

// Payments recorded against an invoice and its payment summary. Amounts on the client are
// integers in minor units of the invoice currency (12.34 EUR is 1234); the backend takes and
// answers major units.

#include "core/models/Record.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/FinanceEnums.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;

// The marker of the fuel-card import's provider settlement entries.
inline constexpr char kProviderReconciliationPrefix[] = "EUROWAG_PROVIDER_RECONCILIATION:";

struct InvoicePayment {
    QUORVANE_RECORD(InvoicePayment,
        (QString) id,
        (QDate) paidOn,
        (qint64) amountCents,
        (InvoicePaymentMethod) method,
        (Instant) createdAt,
        (std::optional<QString>) reference,
        (std::optional<QString>) note,
        (std::optional<Instant>) voidedAt)

    bool isActive() const { return !voidedAt; }
    // Method other with a reference that starts with the settlement marker.
    bool isProviderSettlement() const;
    // A decrypted row of invoice_payments.
    static InvoicePayment fromJson(const Json& row);
};

struct InvoiceAdjustment {
    QUORVANE_RECORD(InvoiceAdjustment,
        (QString) id,
        (QString) number,
        (QDate) issueDate,
        (qint64) amountCents,
        (InvoiceAdjustmentKind) kind)

    static InvoiceAdjustment fromJson(const Json& object);
};

struct InvoicePaymentSummary {
    QUORVANE_RECORD(InvoicePaymentSummary,
        (qint64) invoiceTotal,
        (qint64) adjustedTotal,
        (qint64) paidTotal,
        (qint64) balance,
        (qint64) overpaid,
        (qint64) unmatchedCurrencyNotes,
        (QList<InvoiceAdjustment>) adjustments,
        (QList<InvoicePayment>) payments)

    static InvoicePaymentSummary fromJson(const Json& summary, QList<InvoicePayment> payments);
};

// A number or a numeric text × 100, rounded half away from zero; anything else fails with
// FormatError "Invalid payment amount: " and the value (null for none).
qint64 parsePaymentAmountCents(const Json& value);
// The method of a stored value; StateError "No element" for any other text.
InvoicePaymentMethod parseInvoicePaymentMethod(const QString& stored);

class InvoicePaymentRepository {
public:
    InvoicePaymentRepository(BackendClient& client, const FieldEncryption& fields);

    // StateError "Invoice payment encryption is unavailable" when the company key cannot be held.
    QCoro::Task<void> ensureEncryptionReady();
    // The summary procedure and the payments (newest payment day first, then newest created),
    // read at the same time.
    QCoro::Task<InvoicePaymentSummary> fetchSummary(QString invoiceId);
    // ArgumentError naming amountCents below 1, before anything is sent. Reference and note are
    // trimmed and sent as envelopes; the request id lets the backend recognise a repeat.
    QCoro::Task<void> recordPayment(qint64 amountCents, QString currency, QString invoiceId, InvoicePaymentMethod method,
        QString note, QDate paidOn, QString reference, QString requestId);
    QCoro::Task<void> voidPayment(QString paymentId);

private:
    BackendClient& m_client;
    const FieldEncryption& m_fields;
};

} // namespace quorvane

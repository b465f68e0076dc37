#pragma once

// Payments recorded against an invoice and its payment summary. Amounts on the client are
// integers in minor units of the invoice currency (12.34 EUR is 1234); the backend takes and
// answers major units.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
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

    // A decrypted row of invoice_payments. A text that is missing or of another kind fails with
    // FormatError "<key> is missing", a date that is none with "<key> is not a date", an unknown
    // method with StateError "No element"; reference and note are kept as their texts.
    struct TextForm;
    struct DayForm;
    struct CentsForm;
    struct MethodForm;
    struct InstantForm;
    static void jsonFailure(const records::RecordJsonException& failure);
    template <typename Self = InvoicePayment>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(id, TextForm), QUORVANE_JSON_FORM(paidOn, DayForm),
            QUORVANE_JSON_KEY(amountCents, "amount"), QUORVANE_JSON_FORM(amountCents, CentsForm),
            QUORVANE_JSON_FORM(method, MethodForm), QUORVANE_JSON_FORM(createdAt, InstantForm),
            QUORVANE_JSON_FORM(reference, records::JsonTextForm), QUORVANE_JSON_FORM(note, records::JsonTextForm),
            QUORVANE_JSON_FORM(voidedAt, InstantForm)};
    }
};

struct InvoiceAdjustment {
    QUORVANE_RECORD(InvoiceAdjustment,
        (QString) id,
        (QString) number,
        (QDate) issueDate,
        (qint64) amountCents,
        (InvoiceAdjustmentKind) kind)

    // An adjustment of the summary: the payment's rules, the kind by its member name.
    struct KindForm;
    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    static void jsonNotAnObject(const Json& object);
    static void jsonFailure(const records::RecordJsonException& failure) { InvoicePayment::jsonFailure(failure); }
    template <typename Self = InvoiceAdjustment>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(id, InvoicePayment::TextForm), QUORVANE_JSON_FORM(number, InvoicePayment::TextForm),
            QUORVANE_JSON_FORM(issueDate, InvoicePayment::DayForm), QUORVANE_JSON_KEY(amountCents, "amount"),
            QUORVANE_JSON_FORM(amountCents, InvoicePayment::CentsForm), QUORVANE_JSON_FORM(kind, KindForm)};
    }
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

    // The answer of the summary procedure, without the payments (a read of their own). Every
    // amount is required; a count of notes that is no number fails with FormatError
    // "unmatchedCurrencyNotes is missing"; adjustments that are no list are none.
    struct CountForm;
    struct AdjustmentsForm;
    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    static constexpr std::array jsonDefaultedFields{std::string_view("adjustments")};
    static void jsonNotAnObject(const Json& summary);
    static void jsonFailure(const records::RecordJsonException& failure) { InvoicePayment::jsonFailure(failure); }
    template <typename Self = InvoicePaymentSummary>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(invoiceTotal, InvoicePayment::CentsForm),
            QUORVANE_JSON_FORM(adjustedTotal, InvoicePayment::CentsForm), QUORVANE_JSON_FORM(paidTotal, InvoicePayment::CentsForm),
            QUORVANE_JSON_FORM(balance, InvoicePayment::CentsForm), QUORVANE_JSON_FORM(overpaid, InvoicePayment::CentsForm),
            QUORVANE_JSON_FORM(unmatchedCurrencyNotes, CountForm), QUORVANE_JSON_FORM(adjustments, AdjustmentsForm),
            QUORVANE_JSON_SKIP(payments)};
    }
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

QUORVANE_RECORD_JSON_EXTERN(quorvane::InvoicePayment)
QUORVANE_RECORD_JSON_EXTERN(quorvane::InvoiceAdjustment)
QUORVANE_RECORD_JSON_EXTERN(quorvane::InvoicePaymentSummary)

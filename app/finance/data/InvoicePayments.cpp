#include "finance/api/InvoicePayments.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "finance/api/FinanceEncryption.h"

#include <cmath>

namespace quorvane {

namespace {

QString paymentText(const Json& row, const char* key, bool required)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null() || !it->is_string()) {
        if (required)
            throw FormatError(QString::fromLatin1(key) + u" is missing"_qs);
        return QString();
    }
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> paymentOptionalText(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return std::nullopt;
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

QDate paymentDay(const Json& row, const char* key)
{
    const QString text = paymentText(row, key, true);
    if (const auto instant = Instant::parseIso(text))
        return text.size() <= 10 ? instant->toUtc().toDateTime().date() : instant->toDateTime().date();
    throw FormatError(QString::fromLatin1(key) + u" is not a date"_qs);
}

Instant paymentInstant(const Json& row, const char* key)
{
    if (const auto instant = Instant::parseIso(paymentText(row, key, true)))
        return *instant;
    throw FormatError(QString::fromLatin1(key) + u" is not a date"_qs);
}

qint64 centsOf(double major)
{
    return static_cast<qint64>(std::round(major * 100));
}

const Json& memberOrNull(const Json& object, const char* key)
{
    static const Json null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

} // namespace

qint64 parsePaymentAmountCents(const Json& value)
{
    if (value.is_number())
        return centsOf(value.get<double>());
    if (value.is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed))
            return centsOf(parsed);
    }
    throw FormatError(u"Invalid payment amount: "_qs
        + (value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump())));
}

InvoicePaymentMethod parseInvoicePaymentMethod(const QString& stored)
{
    for (InvoicePaymentMethod method : enumValues<InvoicePaymentMethod>()) {
        if (storedValue(method) == stored)
            return method;
    }
    throw StateError(u"No element"_qs);
}

bool InvoicePayment::isProviderSettlement() const
{
    return method == InvoicePaymentMethod::other && reference
        && reference->startsWith(QLatin1String(kProviderReconciliationPrefix));
}

InvoicePayment InvoicePayment::fromJson(const Json& row)
{
    InvoicePayment payment;
    payment.id = paymentText(row, "id", true);
    payment.paidOn = paymentDay(row, "paid_on");
    payment.amountCents = parsePaymentAmountCents(memberOrNull(row, "amount"));
    payment.method = parseInvoicePaymentMethod(paymentText(row, "method", true));
    payment.createdAt = paymentInstant(row, "created_at");
    payment.reference = paymentOptionalText(row, "reference");
    payment.note = paymentOptionalText(row, "note");
    if (paymentOptionalText(row, "voided_at"))
        payment.voidedAt = paymentInstant(row, "voided_at");
    return payment;
}

InvoiceAdjustment InvoiceAdjustment::fromJson(const Json& object)
{
    if (!object.is_object())
        throw FormatError(u"An adjustment is not an object"_qs);
    InvoiceAdjustment adjustment;
    adjustment.id = paymentText(object, "id", true);
    adjustment.number = paymentText(object, "number", true);
    adjustment.issueDate = paymentDay(object, "issueDate");
    adjustment.amountCents = parsePaymentAmountCents(memberOrNull(object, "amount"));
    const auto kind = enumFromName<InvoiceAdjustmentKind>(paymentText(object, "kind", true));
    if (!kind)
        throw StateError(u"No element"_qs);
    adjustment.kind = *kind;
    return adjustment;
}

InvoicePaymentSummary InvoicePaymentSummary::fromJson(const Json& summary, QList<InvoicePayment> payments)
{
    if (!summary.is_object())
        throw FormatError(u"The payment summary is not an object"_qs);
    InvoicePaymentSummary s;
    s.invoiceTotal = parsePaymentAmountCents(memberOrNull(summary, "invoiceTotal"));
    s.adjustedTotal = parsePaymentAmountCents(memberOrNull(summary, "adjustedTotal"));
    s.paidTotal = parsePaymentAmountCents(memberOrNull(summary, "paidTotal"));
    s.balance = parsePaymentAmountCents(memberOrNull(summary, "balance"));
    s.overpaid = parsePaymentAmountCents(memberOrNull(summary, "overpaid"));
    const Json& unmatched = memberOrNull(summary, "unmatchedCurrencyNotes");
    if (!unmatched.is_number())
        throw FormatError(u"unmatchedCurrencyNotes is missing"_qs);
    s.unmatchedCurrencyNotes = static_cast<qint64>(std::trunc(unmatched.get<double>()));
    const Json& adjustments = memberOrNull(summary, "adjustments");
    if (adjustments.is_array()) {
        for (const Json& adjustment : adjustments)
            s.adjustments.append(InvoiceAdjustment::fromJson(adjustment));
    }
    s.payments = std::move(payments);
    return s;
}

InvoicePaymentRepository::InvoicePaymentRepository(BackendClient& client, const FieldEncryption& fields)
    : m_client(client), m_fields(fields)
{
}

QCoro::Task<void> InvoicePaymentRepository::ensureEncryptionReady()
{
    CompanyKeyLoader loader(m_client, m_fields.service());
    if (!co_await ensureCompanyKeyLoaded(loader))
        throw StateError(u"Invoice payment encryption is unavailable"_qs);
}

QCoro::Task<InvoicePaymentSummary> InvoicePaymentRepository::fetchSummary(QString invoiceId)
{
    co_await ensureEncryptionReady();
    Json arguments = Json::object();
    arguments["p_invoice_id"] = invoiceId.toStdString();
    auto summaryCall = m_client.rpc(u"invoice_payment_summary"_qs, arguments).execute();
    RestQuery rows = m_client.from(u"invoice_payments"_qs);
    rows.select().eq(u"invoice_id"_qs, invoiceId).order(u"paid_on"_qs, RestOrder::desc().nullsLast())
        .order(u"created_at"_qs, RestOrder::desc().nullsLast());
    auto rowsCall = rows.execute();
    std::exception_ptr failure;
    Json summary;
    Json paymentRows;
    try {
        summary = co_await std::move(summaryCall);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        paymentRows = co_await std::move(rowsCall);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!summary.is_object())
        throw FormatError(u"The payment summary is not an object"_qs);
    QList<InvoicePayment> payments;
    for (const Json& row : paymentRows)
        payments.append(InvoicePayment::fromJson(co_await m_fields.decryptRecordFields(row, invoicePaymentEncryptedFieldSchema())));
    co_return InvoicePaymentSummary::fromJson(summary, std::move(payments));
}

QCoro::Task<void> InvoicePaymentRepository::recordPayment(qint64 amountCents, QString currency, QString invoiceId,
    InvoicePaymentMethod method, QString note, QDate paidOn, QString reference, QString requestId)
{
    if (amountCents < 1)
        throw ArgumentError(u"Invalid argument (amountCents): Must be positive: "_qs + QString::number(amountCents));
    co_await ensureEncryptionReady();
    Json fields = Json::object();
    fields["reference"] = reference.trimmed().toStdString();
    fields["note"] = note.trimmed().toStdString();
    const EncryptedColumns columns = invoicePaymentEncryptedFieldSchema().topLevelFields();
    const Json encrypted = co_await m_fields.encryptRecordFields(fields, columns, NestedEncryptedColumns(), &m_client);
    Json arguments = Json::object();
    arguments["p_invoice_id"] = invoiceId.toStdString();
    arguments["p_request_id"] = requestId.toStdString();
    arguments["p_paid_on"] = paidOn.toString(u"yyyy-MM-dd"_qs).toStdString();
    arguments["p_amount"] = static_cast<double>(amountCents) / 100;
    arguments["p_currency"] = currency.toStdString();
    arguments["p_method"] = storedValue(method).toStdString();
    arguments["p_reference"] = encrypted["reference"];
    arguments["p_note"] = encrypted["note"];
    co_await m_client.rpc(u"record_invoice_payment"_qs, arguments).execute();
}

QCoro::Task<void> InvoicePaymentRepository::voidPayment(QString paymentId)
{
    Json arguments = Json::object();
    arguments["p_payment_id"] = paymentId.toStdString();
    co_await m_client.rpc(u"void_invoice_payment"_qs, arguments).execute();
}

} // namespace quorvane

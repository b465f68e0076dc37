/*
 * Reads, records and voids the payments of an invoice through database functions, and defines how
 * payment records are turned into JSON and back. Amounts are whole cents in the program and major
 * units on the wire, converted only at that border. A payment's reference and note are encrypted
 * before they are sent and decrypted before a row is parsed, so both reading and recording first
 * make sure the company key is loaded. The JsonForm specialisations at the end are the field rules
 * of these records: how each kind of field is written, read and, for those that define it, handled
 * when absent.
 */
#include "finance/api/InvoicePayments.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "finance/api/FinanceEncryption.h"

#include <cmath>

namespace quorvane {

namespace {

// Rounded, not cut: 19.99 * 100 is 1998.9999999999998 in a double, which a plain cast would turn
// into 1998 cents instead of 1999. Halves go away from zero.
qint64 centsOf(double major)
{
    return static_cast<qint64>(std::round(major * 100));
}

// Thrown with an empty path, as these helpers see only the value and not the field it belongs to.
[[noreturn]] void missing()
{
    throw records::RecordJsonException({}, "is missing");
}

// Null and any other value that is not a string count as missing; an empty string is accepted.
QString paymentText(const Json& value)
{
    if (!value.is_string())
        missing();
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

// Takes a JSON number or a number written as text: 12.5 and " 12.50 " both give 1250. Anything
// else, null included, throws with the offending value in the message.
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

// The inverse of storedValue, found by trying each method in turn. An unknown text throws, so one
// unknown method fails the read of the whole summary.
InvoicePaymentMethod parseInvoicePaymentMethod(const QString& stored)
{
    for (InvoicePaymentMethod method : enumValues<InvoicePaymentMethod>()) {
        if (storedValue(method) == stored)
            return method;
    }
    throw StateError(u"No element"_qs);
}

// Judged by the start of the reference, and only for the method `other`: a cash payment with the
// same reference is not a settlement. The reference has to be decrypted already, as it is in the
// payments of fetchSummary.
bool InvoicePayment::isProviderSettlement() const
{
    return method == InvoicePaymentMethod::other && reference
        && reference->startsWith(QLatin1String(kProviderReconciliationPrefix));
}

// Turns the record reader's failure into the FormatError this code uses for malformed answers,
// with the path of the field in front of the problem.
void InvoicePayment::jsonFailure(const records::RecordJsonException& failure)
{
    throw FormatError(QString::fromStdString(failure.path() + ' ' + failure.problem()));
}

void InvoiceAdjustment::jsonNotAnObject(const Json&)
{
    throw FormatError(u"An adjustment is not an object"_qs);
}

void InvoicePaymentSummary::jsonNotAnObject(const Json&)
{
    throw FormatError(u"The payment summary is not an object"_qs);
}

InvoicePaymentRepository::InvoicePaymentRepository(BackendClient& client, const FieldEncryption& fields)
    : m_client(client), m_fields(fields)
{
}

// Throws when the key cannot be loaded, so that no payment is read or recorded without it.
QCoro::Task<void> InvoicePaymentRepository::ensureEncryptionReady()
{
    CompanyKeyLoader loader(m_client, m_fields.service());
    if (!co_await ensureCompanyKeyLoaded(loader))
        throw StateError(u"Invoice payment encryption is unavailable"_qs);
}

// Joins two answers: the totals, worked out by a database function, and the payment rows, which
// are decrypted here and added to the summary one by one. The payments keep the order of the
// query, latest day first and, within a day, latest created first.
QCoro::Task<InvoicePaymentSummary> InvoicePaymentRepository::fetchSummary(QString invoiceId)
{
    BackendClient& client = m_client;
    const FieldEncryption& fields = m_fields;
    co_await ensureEncryptionReady();
    Json arguments = Json::object();
    arguments["p_invoice_id"] = invoiceId.toStdString();
    // Started here and awaited only together with the rows below, so the second request does not
    // wait for the first.
    auto summaryCall = client.rpc(u"invoice_payment_summary"_qs, arguments).execute();
    RestQuery rows = client.from(u"invoice_payments"_qs);
    rows.select().eq(u"invoice_id"_qs, invoiceId).order(u"paid_on"_qs, RestOrder::desc().nullsLast())
        .order(u"created_at"_qs, RestOrder::desc().nullsLast());
    auto rowsCall = rows.execute();
    QCoro::Task<std::tuple<Json, Json>> answering = awaitEvery(std::move(summaryCall), std::move(rowsCall));
    const std::tuple<Json, Json> answers = co_await std::move(answering);
    const Json& summary = std::get<0>(answers);
    const Json& paymentRows = std::get<1>(answers);
    // Checked before parsing, so that a null or a list gives this error and not one about a single
    // field.
    if (!summary.is_object())
        throw FormatError(u"The payment summary is not an object"_qs);
    InvoicePaymentSummary read = records::fromJson<InvoicePaymentSummary>(summary);
    for (const Json& row : paymentRows)
        read.payments.append(records::fromJson<InvoicePayment>(
            co_await fields.decryptRecordFields(row, invoicePaymentEncryptedFieldSchema())));
    co_return read;
}

// Only the reference and the note are encrypted; the amount, day, currency and method go to the
// database function as plain values.
QCoro::Task<void> InvoicePaymentRepository::recordPayment(qint64 amountCents, QString currency, QString invoiceId,
    InvoicePaymentMethod method, QString note, QDate paidOn, QString reference, QString requestId)
{
    // Refused before the key is loaded or a request made: 0 and negative amounts throw, 1 cent is
    // the least.
    if (amountCents < 1)
        throw ArgumentError(u"Invalid argument (amountCents): Must be positive: "_qs + QString::number(amountCents));
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_fields;
    co_await ensureEncryptionReady();
    Json fields = Json::object();
    // Both fields are written even when blank, since both are read back by name from the encrypted
    // result below.
    fields["reference"] = reference.trimmed().toStdString();
    fields["note"] = note.trimmed().toStdString();
    const EncryptedColumns columns = invoicePaymentEncryptedFieldSchema().topLevelFields();
    const Json encrypted = co_await encryption.encryptRecordFields(fields, columns, NestedEncryptedColumns(), &client);
    Json arguments = Json::object();
    arguments["p_invoice_id"] = invoiceId.toStdString();
    arguments["p_request_id"] = requestId.toStdString();
    arguments["p_paid_on"] = paidOn.toString(u"yyyy-MM-dd"_qs).toStdString();
    // The cast comes before the division: 12345 cents give 123.45, where whole-number division
    // would give 123.
    arguments["p_amount"] = static_cast<double>(amountCents) / 100;
    arguments["p_currency"] = currency.toStdString();
    arguments["p_method"] = storedValue(method).toStdString();
    arguments["p_reference"] = encrypted["reference"];
    arguments["p_note"] = encrypted["note"];
    co_await client.rpc(u"record_invoice_payment"_qs, arguments).execute();
}

// Needs no key, as only the payment's id is sent.
QCoro::Task<void> InvoicePaymentRepository::voidPayment(QString paymentId)
{
    Json arguments = Json::object();
    arguments["p_payment_id"] = paymentId.toStdString();
    co_await m_client.rpc(u"void_invoice_payment"_qs, arguments).execute();
}

} // namespace quorvane

namespace quorvane::records {

template <typename Dependent>
struct JsonForm<InvoicePayment::TextForm, Dependent> {
    static Json write(const QString& text) { return text.toStdString(); }
    static void read(const Json& value, QString& out) { out = paymentText(value); }
    static void absent(QString&) { missing(); }
};

// A plain date is that day in UTC; a date-time is its day where it was written.
template <typename Dependent>
struct JsonForm<InvoicePayment::DayForm, Dependent> {
    static Json write(const QDate& day) { return day.toString(Qt::ISODate).toStdString(); }
    static void read(const Json& value, QDate& out)
    {
        const QString text = paymentText(value);
        const auto instant = Instant::parseIso(text);
        if (!instant)
            throw RecordJsonException({}, "is not a date");
        // Ten characters are the length of yyyy-MM-dd: "2024-03-05" takes the first branch,
        // "2024-03-05T23:30:00Z" the second.
        out = text.size() <= 10 ? instant->toUtc().toDateTime().date() : instant->toDateTime().date();
    }
    static void absent(QDate&) { missing(); }
};

// An absent optional instant becomes empty and is written back as null; a required one fails. A
// text that is present but cannot be parsed fails for both, since the optional form reads through
// the plain one.
template <typename Dependent>
struct JsonForm<InvoicePayment::InstantForm, Dependent> {
    static Json write(const Instant& at) { return at.toIsoUtc().toStdString(); }
    static Json write(const std::optional<Instant>& at) { return at ? write(*at) : Json(nullptr); }
    static void read(const Json& value, Instant& out)
    {
        const auto instant = Instant::parseIso(paymentText(value));
        if (!instant)
            throw RecordJsonException({}, "is not a date");
        out = *instant;
    }
    static void read(const Json& value, std::optional<Instant>& out)
    {
        Instant at;
        read(value, at);
        out = at;
    }
    static void absent(Instant&) { missing(); }
    static void absent(std::optional<Instant>& out) { out.reset(); }
};

// Major units on the wire, minor units in the record.
template <typename Dependent>
struct JsonForm<InvoicePayment::CentsForm, Dependent> {
    static Json write(qint64 cents) { return static_cast<double>(cents) / 100; }
    static void read(const Json& value, qint64& out) { out = parsePaymentAmountCents(value); }
    // Null is no amount, so the parser throws: a missing amount fails with the same kind of error
    // as a malformed one.
    static void absent(qint64&) { parsePaymentAmountCents(nullptr); }
};

template <typename Dependent>
struct JsonForm<InvoicePayment::MethodForm, Dependent> {
    static Json write(InvoicePaymentMethod method) { return storedValue(method).toStdString(); }
    static void read(const Json& value, InvoicePaymentMethod& out) { out = parseInvoicePaymentMethod(paymentText(value)); }
    static void absent(InvoicePaymentMethod&) { missing(); }
};

// Adjustment kinds travel under their enum names, while payment methods travel under their stored
// values. Renaming a kind in the code therefore changes what can be read.
template <typename Dependent>
struct JsonForm<InvoiceAdjustment::KindForm, Dependent> {
    static Json write(InvoiceAdjustmentKind kind) { return enumName(kind).toStdString(); }
    static void read(const Json& value, InvoiceAdjustmentKind& out)
    {
        const auto kind = enumFromName<InvoiceAdjustmentKind>(paymentText(value));
        if (!kind)
            throw StateError(u"No element"_qs);
        out = *kind;
    }
    static void absent(InvoiceAdjustmentKind&) { missing(); }
};

// Any number, cut to its whole part.
template <typename Dependent>
struct JsonForm<InvoicePaymentSummary::CountForm, Dependent> {
    static Json write(qint64 count) { return count; }
    static void read(const Json& value, qint64& out)
    {
        if (!value.is_number())
            missing();
        // 3.9 becomes 3 and -3.9 becomes -3.
        out = static_cast<qint64>(std::trunc(value.get<double>()));
    }
    static void absent(qint64&) { missing(); }
};

template <typename Dependent>
struct JsonForm<InvoicePaymentSummary::AdjustmentsForm, Dependent> {
    static Json write(const QList<InvoiceAdjustment>& adjustments) { return valueToJson(adjustments); }
    static void read(const Json& value, QList<InvoiceAdjustment>& out)
    {
        // Adds to the list it is given and does not empty it first.
        out.append(listFromJsonOrNone<InvoiceAdjustment>(value));
    }
};

} // namespace quorvane::records

// These stand last because a template specialisation has to be declared before the first use that
// would instantiate it.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::InvoicePayment)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::InvoiceAdjustment)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::InvoicePaymentSummary)

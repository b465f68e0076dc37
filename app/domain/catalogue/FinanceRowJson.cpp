// The row JSON, object form and totals of invoices, their lines and the two notes, and the rows
// of recurring schedules and their generated documents.

#include "domain/catalogue/FinanceRecords.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quorvane {

namespace {

using records::RecordJsonException;

[[noreturn]] void wrongType(const char* key, const char* expected)
{
    throw RecordJsonException(key, std::string("is not ") + expected);
}

const Json* member(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it == row.end() || it->is_null() ? nullptr : &*it;
}

QString requiredText(const Json& row, const char* key)
{
    const Json* value = member(row, key);
    if (!value)
        throw RecordJsonException(key, "is missing");
    if (!value->is_string())
        wrongType(key, "a text");
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QString> optionalText(const Json& row, const char* key)
{
    const Json* value = member(row, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "a text");
    return QString::fromStdString(value->get<std::string>());
}

// A text column that may hold an envelope: a value of another kind becomes its text form.
std::optional<QString> envelopeText(const Json& row, const char* key)
{
    const Json* value = member(row, key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    if (value->is_number_integer())
        return QString::number(value->get<qint64>());
    return QString::fromStdString(value->dump());
}

QString textOr(const Json& row, const char* key, const QString& fallback)
{
    const Json* value = member(row, key);
    if (!value)
        return fallback;
    if (!value->is_string())
        wrongType(key, "a text");
    return QString::fromStdString(value->get<std::string>());
}

double realOr(const Json& row, const char* key, double fallback)
{
    const Json* value = member(row, key);
    if (!value)
        return fallback;
    if (!value->is_number())
        wrongType(key, "a number");
    return value->get<double>();
}

std::optional<double> optionalReal(const Json& row, const char* key)
{
    const Json* value = member(row, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        wrongType(key, "a number");
    return value->get<double>();
}

bool boolOr(const Json& row, const char* key, bool fallback)
{
    const Json* value = member(row, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        wrongType(key, "a truth value");
    return value->get<bool>();
}

qint64 positionOf(const Json& row)
{
    const Json* value = member(row, "position");
    if (!value)
        return 0;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number())
        return static_cast<qint64>(std::trunc(value->get<double>()));
    wrongType("position", "a number");
}

Instant parseInstant(const Json& value, const char* key)
{
    if (!value.is_string())
        wrongType(key, "a date text");
    const auto parsed = Instant::parseIsoUtf8(value.get_ref<const std::string&>());
    if (!parsed)
        throw RecordJsonException(key, "is not an ISO 8601 date");
    return *parsed;
}

Instant requiredInstant(const Json& row, const char* key)
{
    const Json* value = member(row, key);
    if (!value)
        throw RecordJsonException(key, "is missing");
    return parseInstant(*value, key);
}

std::optional<Instant> optionalInstant(const Json& row, const char* key)
{
    const Json* value = member(row, key);
    return value ? std::optional(parseInstant(*value, key)) : std::nullopt;
}

// An unparsable or missing date gives none (note lines).
std::optional<Instant> lenientInstant(const Json& row, const char* key)
{
    const Json* value = member(row, key);
    if (!value)
        return std::nullopt;
    const std::string text = value->is_string() ? value->get<std::string>() : value->dump();
    return Instant::parseIsoUtf8(text);
}

template <DomainEnum E>
E requiredEnum(const Json& row, const char* key, E fallback)
{
    const Json* value = member(row, key);
    if (!value)
        return fallback;
    const QString text = value->is_string() ? QString::fromStdString(value->get<std::string>())
                                            : QString::fromStdString(value->dump());
    if (const auto parsed = enumFromStored<E>(text))
        return *parsed;
    QStringList names;
    for (E member : enumValues<E>())
        names.append(storedValue(member));
    throw ArgumentError(u"`"_qs + text + u"` is not one of the supported values: "_qs + names.join(u", "_qs));
}

template <DomainEnum E>
std::optional<E> lenientEnum(const Json& row, const char* key)
{
    const Json* value = member(row, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return enumFromStored<E>(QString::fromStdString(value->get<std::string>()));
}

Json textJson(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

Json realJson(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// A document day: the calendar date the value names (its UTC date for a UTC value).
Json dayJson(const Instant& value)
{
    return value.toDateTime().date().toString(Qt::ISODate).toStdString();
}

Json dayJson(const std::optional<Instant>& value)
{
    return value ? dayJson(*value) : Json(nullptr);
}

Json instantJson(const std::optional<Instant>& value)
{
    return value ? Json(value->toUtc().toIsoUtc().toStdString()) : Json(nullptr);
}

// The envelope an unchanged decrypted value was read from, else the value itself.
Json envelopeJson(const std::optional<QString>& text, const EnvelopeLookup& envelopeFor)
{
    if (!text)
        return nullptr;
    if (envelopeFor) {
        if (const auto envelope = envelopeFor(*text))
            return envelope->toStdString();
    }
    return text->toStdString();
}

QList<InvoiceLineItem> readLines(const Json* lines, InvoiceLineItem (*read)(const Json&))
{
    QList<InvoiceLineItem> out;
    if (!lines)
        return out;
    if (!lines->is_array())
        wrongType("items", "a list");
    out.reserve(static_cast<qsizetype>(lines->size()));
    for (std::size_t i = 0; i < lines->size(); ++i) {
        try {
            out.append(read((*lines)[i]));
        } catch (const RecordJsonException& error) {
            throw error.within("items[" + std::to_string(i) + "]");
        }
    }
    return out;
}

Json linesJson(const QList<InvoiceLineItem>& items)
{
    Json out = Json::array();
    for (const InvoiceLineItem& item : items)
        out.push_back(item.toJson());
    return out;
}

template <typename Document>
double subtotalOf(const Document& d)
{
    double sum = 0;
    for (const InvoiceLineItem& item : d.items)
        sum += item.netAmount();
    return sum;
}

template <typename Document>
double taxOf(const Document& d)
{
    if (d.taxAmountOverride)
        return *d.taxAmountOverride;
    const bool perLine = std::any_of(d.items.begin(), d.items.end(), [](const InvoiceLineItem& i) { return i.hasOwnTax(); });
    if (perLine) {
        double sum = 0;
        for (const InvoiceLineItem& item : d.items)
            sum += item.taxAmount(d.taxRate);
        return sum;
    }
    return subtotalOf(d) * (d.taxRate / 100);
}

template <typename Note>
Note noteFromJson(const Json& row, const char* numberKey, QString Note::*number, bool credit)
{
    if (!row.is_object())
        throw RecordJsonException("", "is not an object");
    Note n;
    n.id = optionalText(row, "id");
    n.*number = textOr(row, numberKey, QString());
    n.issueDate = requiredInstant(row, "issue_date");
    if constexpr (std::is_same_v<decltype(n.dueDate), Instant>)
        n.dueDate = requiredInstant(row, "due_date");
    else
        n.dueDate = optionalInstant(row, "due_date");
    n.clientName = envelopeText(row, "client_name").value_or(QString());
    n.clientMol = envelopeText(row, "client_mol");
    n.clientEik = optionalText(row, "client_eik");
    n.clientEmail = envelopeText(row, "client_email");
    n.clientAddress = envelopeText(row, "client_address");
    n.clientVatNumber = envelopeText(row, "client_vat_number");
    n.clientPhoneNumber = envelopeText(row, "client_phone_number");
    n.originalInvoiceNumber = optionalText(row, "original_invoice_number");
    n.reason = textOr(row, "reason", QString());
    n.notes = envelopeText(row, "notes");
    n.items = readLines(member(row, "items"), credit ? &creditNoteLineFromJson : &debitNoteLineFromJson);
    const auto paymentType = lenientEnum<PaymentType>(row, "payment_type");
    if constexpr (std::is_same_v<decltype(n.paymentType), PaymentType>)
        n.paymentType = paymentType.value_or(PaymentType::debit);
    else
        n.paymentType = paymentType;
    n.paymentTerms = optionalText(row, "payment_terms");
    n.paymentTermStartDate = optionalInstant(row, "payment_term_start_date");
    n.taxRate = realOr(row, "tax_rate", 20);
    n.taxAmountOverride = optionalReal(row, "tax_amount_override");
    n.totalAmountOverride = optionalReal(row, "total_amount_override");
    n.sourceTotalAmount = optionalReal(row, "source_total_amount");
    n.iban = envelopeText(row, "iban");
    n.status = lenientEnum<DocumentStatus>(row, "status").value_or(credit ? DocumentStatus::received : DocumentStatus::draft);
    n.isCopy = boolOr(row, "is_copy", false);
    if (const Json* rates = member(row, "exchange_rates")) {
        if (!rates->is_object())
            wrongType("exchange_rates", "an object");
        n.exchangeRates = *rates;
    }
    n.exchangeRateDate = optionalInstant(row, "exchange_rate_date");
    n.createdAt = optionalInstant(row, "created_at");
    n.updatedAt = optionalInstant(row, "updated_at");
    n.fileUrl = optionalText(row, "file_url");
    n.currency = textOr(row, "currency", u"EUR"_qs);
    return n;
}

template <typename Note>
Json noteToJson(const Note& n, const char* numberKey, const QString& number, const EnvelopeLookup& envelopeFor)
{
    Json out = Json::object();
    out["id"] = textJson(n.id);
    out[numberKey] = number.toStdString();
    out["issue_date"] = dayJson(n.issueDate);
    out["due_date"] = dayJson(n.dueDate);
    out["client_name"] = n.clientName.toStdString();
    out["client_mol"] = envelopeJson(n.clientMol, envelopeFor);
    out["client_eik"] = textJson(n.clientEik);
    out["client_email"] = envelopeJson(n.clientEmail, envelopeFor);
    out["client_address"] = envelopeJson(n.clientAddress, envelopeFor);
    out["client_vat_number"] = envelopeJson(n.clientVatNumber, envelopeFor);
    out["client_phone_number"] = envelopeJson(n.clientPhoneNumber, envelopeFor);
    out["original_invoice_number"] = textJson(n.originalInvoiceNumber);
    out["reason"] = n.reason.toStdString();
    out["notes"] = textJson(n.notes);
    out["items"] = linesJson(n.items);
    if constexpr (std::is_same_v<decltype(n.paymentType), PaymentType>)
        out["payment_type"] = storedValue(n.paymentType).toStdString();
    else
        out["payment_type"] = n.paymentType ? Json(storedValue(*n.paymentType).toStdString()) : Json(nullptr);
    out["payment_terms"] = textJson(n.paymentTerms);
    out["payment_term_start_date"] = dayJson(n.paymentTermStartDate);
    out["tax_rate"] = n.taxRate;
    out["tax_amount_override"] = realJson(n.taxAmountOverride);
    out["total_amount_override"] = realJson(n.totalAmountOverride);
    out["source_total_amount"] = realJson(n.sourceTotalAmount);
    out["iban"] = envelopeJson(n.iban, envelopeFor);
    out["status"] = storedValue(n.status).toStdString();
    out["is_copy"] = n.isCopy;
    out["exchange_rates"] = n.exchangeRates ? *n.exchangeRates : Json(nullptr);
    out["exchange_rate_date"] = instantJson(n.exchangeRateDate);
    out["created_at"] = instantJson(n.createdAt);
    out["updated_at"] = instantJson(n.updatedAt);
    out["file_url"] = textJson(n.fileUrl);
    out["currency"] = n.currency.toStdString();
    return out;
}

InvoiceLineItem noteLineFromJson(const Json& row)
{
    if (!row.is_object())
        throw RecordJsonException("", "is not an object");
    InvoiceLineItem line;
    line.id = envelopeText(row, "id");
    line.position = positionOf(row);
    line.vehicle = envelopeText(row, "vehicle");
    line.itemType = envelopeText(row, "item_type");
    line.description = envelopeText(row, "description").value_or(QString());
    line.quantity = member(row, "quantity") && row["quantity"].is_number() ? row["quantity"].get<double>() : 0.0;
    line.quantityType = lenientEnum<InvoiceQuantityType>(row, "quantity_type").value_or(InvoiceQuantityType::count);
    line.unitPrice = member(row, "unit_price") && row["unit_price"].is_number() ? row["unit_price"].get<double>() : 0.0;
    line.netAmountOverride = optionalReal(row, "net_amount_override");
    line.taxAmountOverride = optionalReal(row, "tax_amount_override");
    line.taxRate = optionalReal(row, "tax_rate");
    line.transactionDate = lenientInstant(row, "transaction_date");
    line.sourceDocumentNumber = envelopeText(row, "source_document_number");
    line.sourceCountry = envelopeText(row, "source_country");
    line.notes = envelopeText(row, "notes");
    line.tripId = envelopeText(row, "trip_id");
    return line;
}

} // namespace

double InvoiceLineItem::netAmount() const
{
    return netAmountOverride ? *netAmountOverride : quantity * unitPrice;
}

bool InvoiceLineItem::hasOwnTax() const
{
    return taxAmountOverride.has_value() || (sourceDocumentNumber.has_value() && taxRate.has_value());
}

double InvoiceLineItem::taxAmount(double defaultRate) const
{
    if (taxAmountOverride)
        return *taxAmountOverride;
    const double rate = sourceDocumentNumber && taxRate ? *taxRate : defaultRate;
    return netAmount() * (rate / 100);
}

InvoiceLineItem InvoiceLineItem::fromJson(const Json& row)
{
    if (!row.is_object())
        throw RecordJsonException("", "is not an object");
    InvoiceLineItem line;
    line.id = optionalText(row, "id");
    line.position = positionOf(row);
    line.vehicle = optionalText(row, "vehicle");
    line.vehicleIdentityId = optionalText(row, "vehicle_identity_id");
    line.itemType = optionalText(row, "item_type");
    line.description = envelopeText(row, "description").value_or(QString());
    if (!member(row, "description"))
        throw RecordJsonException("description", "is missing");
    line.quantity = realOr(row, "quantity", 0);
    if (!member(row, "quantity"))
        throw RecordJsonException("quantity", "is missing");
    line.quantityType = requiredEnum(row, "quantity_type", InvoiceQuantityType::none);
    line.unitPrice = realOr(row, "unit_price", 0);
    if (!member(row, "unit_price"))
        throw RecordJsonException("unit_price", "is missing");
    line.netAmountOverride = optionalReal(row, "net_amount_override");
    line.taxAmountOverride = optionalReal(row, "tax_amount_override");
    line.taxRate = optionalReal(row, "tax_rate");
    line.transactionDate = optionalInstant(row, "transaction_date");
    line.sourceDocumentNumber = optionalText(row, "source_document_number");
    line.sourceCountry = optionalText(row, "source_country");
    line.notes = envelopeText(row, "notes");
    line.tripId = optionalText(row, "trip_id");
    return line;
}

Json InvoiceLineItem::toJson() const
{
    Json out = Json::object();
    out["id"] = textJson(id);
    out["position"] = position;
    out["vehicle"] = textJson(vehicle);
    out["vehicle_identity_id"] = textJson(vehicleIdentityId);
    out["item_type"] = textJson(itemType);
    out["description"] = description.toStdString();
    out["quantity"] = quantity;
    out["quantity_type"] = storedValue(quantityType).toStdString();
    out["unit_price"] = unitPrice;
    out["net_amount_override"] = realJson(netAmountOverride);
    out["tax_amount_override"] = realJson(taxAmountOverride);
    out["tax_rate"] = realJson(taxRate);
    out["transaction_date"] = instantJson(transactionDate);
    out["source_document_number"] = textJson(sourceDocumentNumber);
    out["source_country"] = textJson(sourceCountry);
    out["notes"] = textJson(notes);
    out["trip_id"] = textJson(tripId);
    return out;
}

QList<InvoiceLineItem> sortLineItemsByPosition(QList<InvoiceLineItem> lines)
{
    std::stable_sort(lines.begin(), lines.end(), [](const InvoiceLineItem& a, const InvoiceLineItem& b) {
        if (a.position != b.position)
            return a.position < b.position;
        return a.id.value_or(QString()) < b.id.value_or(QString());
    });
    return lines;
}

InvoiceLineItem creditNoteLineFromJson(const Json& row)
{
    return noteLineFromJson(row);
}

InvoiceLineItem debitNoteLineFromJson(const Json& row)
{
    return noteLineFromJson(row);
}

double Invoice::subtotal() const
{
    return subtotalOf(*this);
}

double Invoice::taxAmount() const
{
    return taxOf(*this);
}

double Invoice::totalAmount() const
{
    return subtotal() + taxAmount();
}

double Invoice::payableTotal() const
{
    return totalAmountOverride ? *totalAmountOverride : totalAmount();
}

Invoice Invoice::fromJson(const Json& row)
{
    if (!row.is_object())
        throw RecordJsonException("", "is not an object");
    Invoice invoice;
    invoice.id = optionalText(row, "id");
    invoice.invoiceNumber = requiredText(row, "invoice_number");
    invoice.issueDate = requiredInstant(row, "issue_date");
    invoice.dueDate = requiredInstant(row, "due_date");
    invoice.paymentTermStartDate = optionalInstant(row, "payment_term_start_date");
    const Json* name = member(row, "client_name");
    if (!name)
        throw RecordJsonException("client_name", "is missing");
    invoice.clientName = *envelopeText(row, "client_name");
    invoice.clientMol = optionalText(row, "client_mol");
    invoice.clientEmail = envelopeText(row, "client_email");
    invoice.clientAddress = envelopeText(row, "client_address");
    invoice.clientVatNumber = envelopeText(row, "client_vat_number");
    invoice.clientEik = envelopeText(row, "client_eik");
    invoice.clientPhoneNumber = envelopeText(row, "client_phone_number");
    invoice.iban = envelopeText(row, "iban");
    invoice.fleet = optionalText(row, "fleet");
    invoice.notes = envelopeText(row, "notes");
    if (const Json* embedded = member(row, "invoice_line_items"))
        invoice.items = sortLineItemsByPosition(readLines(embedded, &InvoiceLineItem::fromJson));
    else
        invoice.items = readLines(member(row, "items"), &InvoiceLineItem::fromJson);
    invoice.status = requiredEnum(row, "status", InvoiceStatus::draft);
    invoice.paymentType = requiredEnum(row, "payment_type", PaymentType::debit);
    invoice.paymentTerms = optionalText(row, "payment_terms");
    invoice.purchaseOrderNumber = optionalText(row, "purchase_order_number");
    invoice.taxRate = realOr(row, "tax_rate", 20);
    invoice.taxAmountOverride = optionalReal(row, "tax_amount_override");
    invoice.totalAmountOverride = optionalReal(row, "total_amount_override");
    invoice.sourceTotalAmount = optionalReal(row, "source_total_amount");
    invoice.createdAt = optionalInstant(row, "created_at");
    invoice.updatedAt = optionalInstant(row, "updated_at");
    invoice.fileUrl = optionalText(row, "file_url");
    invoice.currency = textOr(row, "currency", u"BGN"_qs);
    invoice.isProforma = boolOr(row, "is_proforma", false);
    invoice.isCopy = boolOr(row, "is_copy", false);
    if (const Json* rates = member(row, "exchange_rates")) {
        if (!rates->is_object())
            wrongType("exchange_rates", "an object");
        QMap<QString, double> map;
        for (auto it = rates->begin(); it != rates->end(); ++it) {
            if (!it->is_number())
                throw RecordJsonException("exchange_rates." + it.key(), "is not a number");
            map.insert(QString::fromStdString(it.key()), it->get<double>());
        }
        invoice.exchangeRates = map;
    }
    invoice.exchangeRateDate = optionalInstant(row, "exchange_rate_date");
    if (const Json* trips = member(row, "trip_ids")) {
        if (!trips->is_array())
            wrongType("trip_ids", "a list");
        for (const Json& trip : *trips) {
            if (!trip.is_string())
                wrongType("trip_ids", "a list of texts");
            invoice.tripIds.append(QString::fromStdString(trip.get<std::string>()));
        }
    }
    if (const Json* primary = member(row, "primary_trip_id"); primary && primary->is_string()) {
        const QString trimmed = QString::fromStdString(primary->get<std::string>()).trimmed();
        if (!trimmed.isEmpty() && !invoice.tripIds.contains(trimmed))
            invoice.tripIds.append(trimmed);
    }
    invoice.excludeFromAnalytics = boolOr(row, "exclude_from_analytics", false);
    return invoice;
}

Json Invoice::toJson(const EnvelopeLookup& envelopeFor) const
{
    Json out = Json::object();
    out["id"] = textJson(id);
    out["invoice_number"] = invoiceNumber.toStdString();
    out["issue_date"] = dayJson(issueDate);
    out["due_date"] = dayJson(dueDate);
    out["payment_term_start_date"] = dayJson(paymentTermStartDate);
    out["client_name"] = clientName.toStdString();
    out["client_mol"] = textJson(clientMol);
    out["client_email"] = envelopeJson(clientEmail, envelopeFor);
    out["client_address"] = envelopeJson(clientAddress, envelopeFor);
    out["client_vat_number"] = envelopeJson(clientVatNumber, envelopeFor);
    out["client_eik"] = envelopeJson(clientEik, envelopeFor);
    out["client_phone_number"] = envelopeJson(clientPhoneNumber, envelopeFor);
    out["iban"] = envelopeJson(iban, envelopeFor);
    out["fleet"] = textJson(fleet);
    out["notes"] = textJson(notes);
    out["items"] = linesJson(items);
    out["status"] = storedValue(status).toStdString();
    out["payment_type"] = storedValue(paymentType).toStdString();
    out["payment_terms"] = textJson(paymentTerms);
    out["purchase_order_number"] = textJson(purchaseOrderNumber);
    out["tax_rate"] = taxRate;
    out["tax_amount_override"] = realJson(taxAmountOverride);
    out["total_amount_override"] = realJson(totalAmountOverride);
    out["source_total_amount"] = realJson(sourceTotalAmount);
    out["created_at"] = instantJson(createdAt);
    out["updated_at"] = instantJson(updatedAt);
    out["file_url"] = textJson(fileUrl);
    out["currency"] = currency.toStdString();
    out["is_proforma"] = isProforma;
    out["is_copy"] = isCopy;
    if (exchangeRates) {
        Json rates = Json::object();
        for (auto it = exchangeRates->begin(); it != exchangeRates->end(); ++it)
            rates[it.key().toStdString()] = it.value();
        out["exchange_rates"] = rates;
    } else {
        out["exchange_rates"] = nullptr;
    }
    out["exchange_rate_date"] = instantJson(exchangeRateDate);
    Json trips = Json::array();
    for (const QString& trip : tripIds)
        trips.push_back(trip.toStdString());
    out["trip_ids"] = trips;
    out["exclude_from_analytics"] = excludeFromAnalytics;
    return out;
}

double CreditNote::subtotal() const { return subtotalOf(*this); }
double CreditNote::taxAmount() const { return taxOf(*this); }
double CreditNote::totalAmount() const { return subtotal() + taxAmount(); }
double CreditNote::payableTotal() const { return totalAmountOverride ? *totalAmountOverride : totalAmount(); }
double DebitNote::subtotal() const { return subtotalOf(*this); }
double DebitNote::taxAmount() const { return taxOf(*this); }
double DebitNote::totalAmount() const { return subtotal() + taxAmount(); }
double DebitNote::payableTotal() const { return totalAmountOverride ? *totalAmountOverride : totalAmount(); }

CreditNote CreditNote::fromJson(const Json& row)
{
    return noteFromJson<CreditNote>(row, "credit_note_number", &CreditNote::creditNoteNumber, true);
}

DebitNote DebitNote::fromJson(const Json& row)
{
    return noteFromJson<DebitNote>(row, "debit_note_number", &DebitNote::debitNoteNumber, false);
}

Json CreditNote::toJson(const EnvelopeLookup& envelopeFor) const
{
    return noteToJson(*this, "credit_note_number", creditNoteNumber, envelopeFor);
}

Json DebitNote::toJson(const EnvelopeLookup& envelopeFor) const
{
    return noteToJson(*this, "debit_note_number", debitNoteNumber, envelopeFor);
}

namespace {

bool requiredBool(const Json& row, const char* key)
{
    const Json* value = member(row, key);
    if (!value)
        throw RecordJsonException(key, "is missing");
    if (!value->is_boolean())
        wrongType(key, "a bool");
    return value->get<bool>();
}

QDate parseDay(const Json& value, const char* key)
{
    if (!value.is_string())
        wrongType(key, "a date");
    const QString text = QString::fromStdString(value.get<std::string>());
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    if (!day.isValid())
        wrongType(key, "a date");
    return day;
}

QDate requiredDay(const Json& row, const char* key)
{
    const Json* value = member(row, key);
    if (!value)
        throw RecordJsonException(key, "is missing");
    return parseDay(*value, key);
}

std::optional<QDate> optionalDay(const Json& row, const char* key)
{
    const Json* value = member(row, key);
    return value ? std::optional<QDate>(parseDay(*value, key)) : std::nullopt;
}

const Json& requiredObject(const Json& row, const char* key)
{
    const Json* value = member(row, key);
    if (!value)
        throw RecordJsonException(key, "is missing");
    if (!value->is_object())
        wrongType(key, "an object");
    return *value;
}

void checkBillingDay(int billingDay)
{
    if (billingDay < 1 || billingDay > 31)
        throw ArgumentError(u"day: %1 is not in the range 1 to 31"_qs.arg(billingDay));
}

} // namespace

QDate monthlyOccurrenceOnOrAfter(const QDate& date, int billingDay)
{
    checkBillingDay(billingDay);
    const auto inMonth = [billingDay](int year, int month) {
        const QDate first(year, month, 1);
        return QDate(year, month, std::min(billingDay, first.daysInMonth()));
    };
    const QDate candidate = inMonth(date.year(), date.month());
    if (candidate >= date)
        return candidate;
    const QDate next = QDate(date.year(), date.month(), 1).addMonths(1);
    return inMonth(next.year(), next.month());
}

QDate scheduleNextRunDate(int billingDay, const QDate& startDate,
    const std::optional<QDate>& newestGeneratedMonth, const QDate& today)
{
    const QDate base = startDate < today ? today : startDate;
    const QDate candidate = monthlyOccurrenceOnOrAfter(base, billingDay);
    if (!newestGeneratedMonth)
        return candidate;
    const QDate newestFirst(newestGeneratedMonth->year(), newestGeneratedMonth->month(), 1);
    if (QDate(candidate.year(), candidate.month(), 1) > newestFirst)
        return candidate;
    return monthlyOccurrenceOnOrAfter(newestFirst.addMonths(1), billingDay);
}

double recurringSnapshotTotal(const Json& invoiceSnapshot, const Json& itemsSnapshot)
{
    const double invoiceRate = optionalReal(invoiceSnapshot, "tax_rate").value_or(20.0);
    struct Line {
        double net;
        std::optional<double> taxOverride;
        std::optional<double> ownRate;
    };
    QList<Line> lines;
    if (itemsSnapshot.is_array()) {
        for (const Json& item : itemsSnapshot) {
            if (!item.is_object())
                throw RecordJsonException("items_snapshot", "holds a line that is not an object");
            const std::optional<double> netOverride = optionalReal(item, "net_amount_override");
            const double net = netOverride ? *netOverride : realOr(item, "quantity", 0) * realOr(item, "unit_price", 0);
            const std::optional<double> rate = optionalReal(item, "tax_rate");
            const bool hasSource = member(item, "source_document_number") != nullptr;
            lines.append({net, optionalReal(item, "tax_amount_override"), hasSource ? rate : std::nullopt});
        }
    }
    double subtotal = 0;
    for (const Line& line : lines)
        subtotal += line.net;
    const bool ownTax = std::any_of(lines.begin(), lines.end(),
        [](const Line& line) { return line.taxOverride.has_value() || line.ownRate.has_value(); });
    double tax = 0;
    if (ownTax) {
        for (const Line& line : lines)
            tax += line.taxOverride ? *line.taxOverride : line.net * line.ownRate.value_or(invoiceRate) / 100.0;
    } else {
        tax = subtotal * invoiceRate / 100.0;
    }
    if (const std::optional<double> taxOverride = optionalReal(invoiceSnapshot, "tax_amount_override"))
        tax = *taxOverride;
    if (const std::optional<double> totalOverride = optionalReal(invoiceSnapshot, "total_amount_override"))
        return *totalOverride;
    return subtotal + tax;
}

RecurringInvoiceSchedule RecurringInvoiceSchedule::fromJson(const Json& row)
{
    if (!row.is_object())
        throw RecordJsonException({}, "is not an object");
    RecurringInvoiceSchedule s;
    s.id = requiredText(row, "id");
    s.name = requiredText(row, "name");
    requiredText(row, "source_invoice_number");
    const Json& snapshot = requiredObject(row, "invoice_snapshot");
    const Json* items = member(row, "items_snapshot");
    if (items && !items->is_array())
        wrongType("items_snapshot", "an array");
    s.clientName = requiredText(snapshot, "client_name");
    s.currency = requiredText(snapshot, "currency");
    const std::optional<QString> paymentType = optionalText(snapshot, "payment_type");
    if (!paymentType || *paymentType == u"debit")
        s.paymentType = PaymentType::debit;
    else if (*paymentType == u"credit")
        s.paymentType = PaymentType::credit;
    else
        throw ArgumentError(u"`"_qs + *paymentType + u"` is not one of the supported values: debit, credit"_qs);
    const Json* day = member(row, "billing_day");
    if (!day)
        throw RecordJsonException("billing_day", "is missing");
    if (!day->is_number_integer())
        wrongType("billing_day", "an integer");
    s.billingDay = day->get<qint64>();
    s.startDate = requiredDay(row, "start_date");
    s.nextRunDate = requiredDay(row, "next_run_date");
    s.endDate = optionalDay(row, "end_date");
    s.isProforma = requiredBool(row, "is_proforma");
    s.isActive = requiredBool(row, "is_active");
    s.autoEmail = requiredBool(row, "auto_email");
    s.language = requiredText(row, "language");
    s.recipientEmail = optionalText(row, "recipient_email").value_or(QString());
    s.emailSubject = optionalText(row, "email_subject").value_or(QString());
    s.emailBody = optionalText(row, "email_body").value_or(QString());
    s.totalAmount = recurringSnapshotTotal(snapshot, items ? *items : Json::array());
    s.updatedAt = requiredInstant(row, "updated_at");
    s.numberingMode = requiredEnum(row, "numbering_mode", InvoiceNumberingMode::monthly);
    if (!member(row, "numbering_mode"))
        throw RecordJsonException("numbering_mode", "is missing");
    const Json* minimum = member(row, "minimum_number");
    if (!minimum)
        throw RecordJsonException("minimum_number", "is missing");
    if (!minimum->is_number())
        wrongType("minimum_number", "a number");
    s.minimumNumber = minimum->is_number_integer() ? minimum->get<qint64>() : static_cast<qint64>(std::trunc(minimum->get<double>()));
    s.lastErrorCode = optionalText(row, "last_error_code");
    return s;
}

RecurringInvoiceRun RecurringInvoiceRun::fromJson(const Json& row)
{
    if (!row.is_object())
        throw RecordJsonException({}, "is not an object");
    RecurringInvoiceRun run;
    run.id = requiredText(row, "id");
    run.invoiceId = optionalText(row, "invoice_id");
    run.invoiceNumber = requiredText(row, "invoice_number");
    run.occurrenceDate = requiredDay(row, "occurrence_date");
    const QString status = requiredText(row, "status");
    const std::optional<RecurringInvoiceRunStatus> parsed = enumFromStored<RecurringInvoiceRunStatus>(status);
    if (!parsed)
        throw ArgumentError(u"Unknown recurring invoice status: "_qs + status);
    run.status = *parsed;
    run.emailedAt = optionalInstant(row, "emailed_at");
    run.errorCode = optionalText(row, "error_code");
    return run;
}

} // namespace quorvane

#include "finance/api/FinanceDocuments.h"

#include "core/runtime/AppErrors.h"
#include "core/util/NumberText.h"
#include "core/util/PlateNumbers.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace quorvane {

namespace {

QString trimmedOrEmpty(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

QString noteNotesText(const QString& kindWord, const QString& reason, const std::optional<QString>& notes,
    const std::optional<QString>& originalNumber)
{
    QStringList parts{kindWord, reason};
    if (const QString n = trimmedOrEmpty(notes); !n.isEmpty())
        parts.append(n);
    if (const QString o = trimmedOrEmpty(originalNumber); !o.isEmpty())
        parts.append(u"Original invoice: "_qs + o);
    return parts.join(u'\n');
}

std::optional<QMap<QString, double>> ratesAsReals(const std::optional<Json>& rates)
{
    if (!rates || !rates->is_object())
        return std::nullopt;
    QMap<QString, double> out;
    for (auto it = rates->begin(); it != rates->end(); ++it)
        out.insert(QString::fromStdString(it.key()), parseLooseDouble(*it));
    return out;
}

template <typename Note>
Invoice noteView(const Note& note, const QString& prefix, const QString& number, const QString& kindWord,
    Instant dueDate, PaymentType paymentType)
{
    Invoice row;
    row.id = prefix + note.id.value_or(number);
    row.invoiceNumber = number;
    row.issueDate = note.issueDate;
    row.dueDate = dueDate;
    row.paymentTermStartDate = note.paymentTermStartDate;
    row.clientName = note.clientName;
    row.clientMol = note.clientMol;
    row.clientEmail = note.clientEmail;
    row.clientAddress = note.clientAddress;
    row.clientVatNumber = note.clientVatNumber;
    row.clientEik = note.clientEik;
    row.clientPhoneNumber = note.clientPhoneNumber;
    row.iban = note.iban;
    row.notes = noteNotesText(kindWord, note.reason, note.notes, note.originalInvoiceNumber);
    row.items = note.items;
    row.status = invoiceStatusOfNote(note.status);
    row.paymentType = paymentType;
    row.paymentTerms = note.paymentTerms;
    row.purchaseOrderNumber = note.originalInvoiceNumber;
    row.taxRate = note.taxRate;
    row.taxAmountOverride = note.taxAmountOverride;
    row.totalAmountOverride = note.totalAmountOverride;
    row.sourceTotalAmount = note.sourceTotalAmount;
    row.createdAt = note.createdAt;
    row.updatedAt = note.updatedAt;
    row.fileUrl = note.fileUrl;
    row.currency = note.currency;
    row.isCopy = note.isCopy;
    row.exchangeRates = ratesAsReals(note.exchangeRates);
    row.exchangeRateDate = note.exchangeRateDate;
    return row;
}

QString normalisedInvoiceNumber(const std::optional<QString>& number)
{
    return number ? normaliseFinanceSearchText(*number) : QString();
}

template <typename Note>
FinanceAnalyticsDocument analyticsOf(const Note& note, const QString& number, std::optional<Instant> due,
    PaymentType paymentType, FinancialDocumentType kind, const InvoicePaymentTypeIndex& index)
{
    FinanceAnalyticsDocument doc;
    doc.id = note.id.value_or(QString());
    doc.number = number;
    doc.issueDate = note.issueDate;
    doc.dueDate = due;
    doc.clientName = note.clientName;
    doc.paymentType = paymentType;
    doc.status = enumName(note.status);
    doc.subtotal = note.subtotal();
    doc.tax = note.taxAmount();
    doc.total = note.payableTotal();
    doc.taxRate = note.taxRate;
    doc.currency = note.currency;
    doc.exchangeRates = note.exchangeRates;
    doc.kind = kind;
    doc.items = note.items;
    doc.document = note;
    if (const QString key = normalisedInvoiceNumber(note.originalInvoiceNumber); !key.isEmpty()) {
        const auto hit = index.constFind(key);
        if (hit != index.constEnd() && hit->size() == 1)
            doc.sourcePaymentType = *hit->begin();
    }
    return doc;
}

// The shortest text that reads back as the number, whole numbers with ".0" (1200 -> "1200.0").
QString decimalText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_qs;
    return text;
}

bool matches(const QString& text, const QString& search)
{
    if (text.isEmpty())
        return false;
    return normaliseFinanceSearchText(text).contains(search);
}

bool matches(const std::optional<QString>& text, const QString& search)
{
    return text && matches(*text, search);
}

bool dateMatches(const Instant& value, const QString& search)
{
    const QDate day = value.toDateTime().date();
    static const QLocale english = QLocale::c();
    return matches(day.toString(u"yyyy-MM-dd"_qs), search) || matches(day.toString(u"dd.MM.yyyy"_qs), search)
        || matches(english.toString(day, u"dd MMM yyyy"_qs), search);
}

bool lineMatchesPlate(const InvoiceLineItem& line, const QString& plate)
{
    if (plate.isEmpty())
        return true;
    QStringList plates = extractPlateNumbers(line.description);
    if (plates.isEmpty() && line.vehicle && !line.vehicle->isEmpty())
        plates = extractPlateNumbers(*line.vehicle);
    for (const QString& found : plates) {
        if (found.contains(plate))
            return true;
    }
    return false;
}

} // namespace

Invoice creditNoteAsInvoiceView(const CreditNote& note)
{
    return noteView(note, u"credit-note:"_qs, note.creditNoteNumber, u"Credit Note"_qs,
        note.dueDate.value_or(note.issueDate), note.paymentType.value_or(PaymentType::credit));
}

Invoice debitNoteAsInvoiceView(const DebitNote& note)
{
    return noteView(note, u"debit-note:"_qs, note.debitNoteNumber, u"Debit Note"_qs, note.dueDate, note.paymentType);
}

FinanceDocumentTableType financeDocumentKindFromId(const std::optional<QString>& id)
{
    if (id && id->startsWith(u"debit-note:"_qs))
        return FinanceDocumentTableType::debitNote;
    if (id && id->startsWith(u"credit-note:"_qs))
        return FinanceDocumentTableType::creditNote;
    return FinanceDocumentTableType::invoice;
}

QString documentKindLabel(const Invoice& row)
{
    switch (documentKind(row)) {
    case FinanceDocumentTableType::debitNote: return u"Debit Note"_qs;
    case FinanceDocumentTableType::creditNote: return u"Credit Note"_qs;
    case FinanceDocumentTableType::invoice: break;
    }
    return u"Invoice"_qs;
}

std::optional<QString> noteOriginalInvoiceNumber(const Invoice& row)
{
    if (!isNoteRow(row))
        return std::nullopt;
    const QString number = trimmedOrEmpty(row.purchaseOrderNumber);
    return number.isEmpty() ? std::nullopt : std::optional(number);
}

std::optional<QString> supplierKey(const std::optional<QString>& vatNumber, const std::optional<QString>& eik,
    const std::optional<QString>& name)
{
    QString chosen = trimmedOrEmpty(vatNumber);
    if (chosen.isEmpty())
        chosen = trimmedOrEmpty(eik);
    if (chosen.isEmpty())
        chosen = name.value_or(QString());
    const QString key = normaliseFinanceSearchText(chosen);
    return key.isEmpty() ? std::nullopt : std::optional(key);
}

InvoiceStatus invoiceStatusOfNote(DocumentStatus status)
{
    return enumFromName<InvoiceStatus>(enumName(status)).value_or(InvoiceStatus::draft);
}

std::optional<Json> financeNoteExchangeRates(const std::optional<Json>& rates)
{
    if (!rates || !rates->is_object())
        return std::nullopt;
    return rates;
}

std::optional<QMap<QString, double>> noteRatesForPrinting(const std::optional<Json>& rates)
{
    const auto view = financeNoteExchangeRates(rates);
    if (!view)
        return std::nullopt;
    QMap<QString, double> out;
    for (auto it = view->begin(); it != view->end(); ++it) {
        if (!it->is_number())
            throw ArgumentError(u"The exchange rate of "_qs + QString::fromStdString(it.key()) + u" is not a number"_qs);
        out.insert(QString::fromStdString(it.key()), it->get<double>());
    }
    return out;
}

InvoicePaymentTypeIndex indexInvoicePaymentTypes(const QList<Invoice>& invoices)
{
    InvoicePaymentTypeIndex index;
    for (const Invoice& invoice : invoices) {
        const QString key = normalisedInvoiceNumber(invoice.invoiceNumber);
        if (!key.isEmpty())
            index[key].insert(invoice.paymentType);
    }
    return index;
}

FinanceAnalyticsDocument analyticsDocumentOf(const CreditNote& note, const InvoicePaymentTypeIndex& index)
{
    return analyticsOf(note, note.creditNoteNumber, note.dueDate, note.paymentType.value_or(PaymentType::credit),
        FinancialDocumentType::creditNote, index);
}

FinanceAnalyticsDocument analyticsDocumentOf(const DebitNote& note, const InvoicePaymentTypeIndex& index)
{
    return analyticsOf(note, note.debitNoteNumber, note.dueDate, note.paymentType, FinancialDocumentType::debitNote, index);
}

QList<QString> noteIdsFromLineRows(const Json& rows, const char* noteIdColumn)
{
    QList<QString> ids;
    if (!rows.is_array())
        return ids;
    for (const Json& row : rows) {
        const auto it = row.find(noteIdColumn);
        if (it == row.end() || it->is_null())
            continue;
        const QString id = it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QString normaliseFinanceSearchText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            blank = !out.isEmpty();
            continue;
        }
        if (blank) {
            out.append(u' ');
            blank = false;
        }
        out.append(c.toLower());
    }
    return out;
}

bool documentMatchesSearch(const Invoice& d, const QString& search)
{
    if (matches(d.invoiceNumber, search) || matches(d.clientName, search) || matches(d.clientEmail, search)
        || matches(d.clientAddress, search) || matches(d.clientVatNumber, search)
        || matches(d.clientPhoneNumber, search) || matches(d.iban, search) || matches(d.fleet, search)
        || matches(d.notes, search) || matches(d.paymentTerms, search) || matches(d.purchaseOrderNumber, search)
        || matches(d.currency, search) || matches(enumName(d.status), search)
        || matches(enumName(d.paymentType), search) || matches(documentKindLabel(d), search)
        || matches(noteOriginalInvoiceNumber(d), search))
        return true;
    switch (documentKind(d)) {
    case FinanceDocumentTableType::invoice:
        if (u"invoice"_qs.contains(search) || u"invoices"_qs.contains(search))
            return true;
        break;
    case FinanceDocumentTableType::debitNote:
        if (u"debit note"_qs.contains(search) || u"debit notes"_qs.contains(search))
            return true;
        break;
    case FinanceDocumentTableType::creditNote:
        if (u"credit note"_qs.contains(search) || u"credit notes"_qs.contains(search))
            return true;
        break;
    }
    if (dateMatches(d.issueDate, search) || dateMatches(d.dueDate, search))
        return true;
    const QString plate = normalizePlateNumber(search);
    for (const InvoiceLineItem& line : d.items) {
        if (lineMatchesPlate(line, plate))
            return true;
        if (matches(line.itemType, search) || matches(line.description, search) || matches(line.notes, search)
            || matches(decimalText(line.quantity), search) || matches(decimalText(line.unitPrice), search))
            return true;
    }
    return matches(decimalText(d.subtotal()), search) || matches(decimalText(d.payableTotal()), search)
        || matches(decimalText(d.taxAmount()), search);
}

QList<Invoice> filterDocumentsBySearch(const QList<Invoice>& documents, const QString& searchText)
{
    const QString search = normaliseFinanceSearchText(searchText);
    if (search.isEmpty())
        return documents;
    QList<Invoice> kept;
    for (const Invoice& document : documents) {
        if (documentMatchesSearch(document, search))
            kept.append(document);
    }
    return kept;
}

int paymentTermDays(const std::optional<QString>& paymentTerms)
{
    static const QRegularExpression digits(u"\\d+"_qs);
    if (!paymentTerms)
        return 30;
    const QRegularExpressionMatch match = digits.match(*paymentTerms);
    if (!match.hasMatch())
        return 30;
    bool ok = false;
    const int days = match.captured().toInt(&ok);
    return ok ? days : 30;
}

QString isoDatePart(const Instant& date)
{
    return date.toDateTime().date().toString(Qt::ISODate);
}

} // namespace quorvane

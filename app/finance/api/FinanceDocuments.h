#pragma once

// How the rest of the system sees finance documents side by side: notes as invoice-shaped rows of
// the combined list, the questions asked of such a row, the search over them, the analytics form
// of a note, the rules of a note's printing record, and small rules shared by the finance code.

#include "core/runtime/TextPair.h"
#include "core/util/SofiaTime.h"
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace quorvane {

// "credit-note:" or "debit-note:" and the note's id (its number when it has none).
Invoice creditNoteAsInvoiceView(const CreditNote& note);
Invoice debitNoteAsInvoiceView(const DebitNote& note);

// By the id's prefix: "debit-note:", else "credit-note:", else (also no id) an invoice.
FinanceDocumentTableType financeDocumentKindFromId(const std::optional<QString>& id);
inline FinanceDocumentTableType documentKind(const Invoice& row) { return financeDocumentKindFromId(row.id); }
inline bool isNoteRow(const Invoice& row) { return documentKind(row) != FinanceDocumentTableType::invoice; }
// "Invoice", "Debit Note" or "Credit Note", in both languages.
QString documentKindLabel(const Invoice& row);
// The same in the interface's language, as a list shows it.
QString documentKindLabel(const Invoice& row, Language language);
// A note row's trimmed purchase order number (its original invoice), none when empty; none for
// an invoice.
std::optional<QString> noteOriginalInvoiceNumber(const Invoice& row);

// The counterparty key of an incoming invoice: the VAT number, else the EIK, else the name, the
// first that is not blank, trimmed, lower-cased, blanks collapsed; none when nothing is left.
std::optional<QString> supplierKey(const std::optional<QString>& vatNumber, const std::optional<QString>& eik,
    const std::optional<QString>& name);
inline std::optional<QString> supplierKey(const Invoice& invoice)
{
    return supplierKey(invoice.clientVatNumber, invoice.clientEik, invoice.clientName);
}

// The rules of the record a note is printed from: the invoice status of the same name (draft when
// none), and the rates taken as numbers (a value that is no number fails with ArgumentError; the
// backend refuses such values where they are stored).
InvoiceStatus invoiceStatusOfNote(DocumentStatus status);
std::optional<Json> financeNoteExchangeRates(const std::optional<Json>& rates);
std::optional<QMap<QString, double>> noteRatesForPrinting(const std::optional<Json>& rates);

// The counterparty as one finance document takes it over from another: name, MOL, e-mail, address,
// VAT number, EIK and phone.
template <typename To, typename From>
void copyClientDetails(To& to, const From& from)
{
    to.clientName = from.clientName;
    to.clientMol = from.clientMol;
    to.clientEmail = from.clientEmail;
    to.clientAddress = from.clientAddress;
    to.clientVatNumber = from.clientVatNumber;
    to.clientEik = from.clientEik;
    to.clientPhoneNumber = from.clientPhoneNumber;
}

// The tax rate and the amounts' overrides (the tax, the total and the total the source document
// printed) as one finance document takes them over from another.
template <typename To, typename From>
void copyAmountOverrides(To& to, const From& from)
{
    to.taxRate = from.taxRate;
    to.taxAmountOverride = from.taxAmountOverride;
    to.totalAmountOverride = from.totalAmountOverride;
    to.sourceTotalAmount = from.sourceTotalAmount;
}

// What every invoice-shaped record of a note (its row in the combined list, the record it is
// printed from) takes over unchanged: the counterparty and IBAN, the lines, the status of the same
// name, the payment terms, the original invoice as the purchase order number, the tax rate and the
// amounts' overrides, the file, the currency, the copy mark and the rates' date. The id, number,
// dates, notes, payment type and rates are each record's own.
template <typename Note>
void copyNoteIntoInvoice(Invoice& invoice, const Note& note)
{
    copyClientDetails(invoice, note);
    invoice.iban = note.iban;
    invoice.items = note.items;
    invoice.status = invoiceStatusOfNote(note.status);
    invoice.paymentTerms = note.paymentTerms;
    invoice.purchaseOrderNumber = note.originalInvoiceNumber;
    copyAmountOverrides(invoice, note);
    invoice.fileUrl = note.fileUrl;
    invoice.currency = note.currency;
    invoice.isCopy = note.isCopy;
    invoice.exchangeRateDate = note.exchangeRateDate;
}

// A note as the finance analytics count it.
struct FinanceAnalyticsDocument {
    QString id;
    QString number;
    Instant issueDate;
    std::optional<Instant> dueDate;
    QString clientName;
    PaymentType paymentType = PaymentType::debit;
    QString status;
    double subtotal = 0;
    double tax = 0;
    double total = 0;
    double taxRate = 0;
    QString currency;
    std::optional<Json> exchangeRates;
    FinancialDocumentType kind = FinancialDocumentType::invoice;
    QList<InvoiceLineItem> items;
    QList<QString> linkedTripIds;
    std::variant<Invoice, CreditNote, DebitNote> document;
    std::optional<PaymentType> sourcePaymentType;
    // What is left to pay of an open invoice in its own currency, as its payment summary reads it
    // (its total with its notes, less its active payments, never below zero); none when not read.
    std::optional<double> openBalance;
};

// What every figure derives from an analytics document.
// Its direction: the original invoice's payment type for a note when known, else its own (debit
// is revenue, credit is expense).
PaymentType effectivePaymentType(const FinanceAnalyticsDocument& document);
// Not cancelled ("cancelled"/"canceled", trimmed, any case) and, for an invoice, neither excluded
// from the analytics nor pro forma.
bool isAnalyticsRelevant(const FinanceAnalyticsDocument& document);
// What is still owed of `amount` (the document's total, or a share of it, in any currency; unsigned):
// an invoice its share of its open balance (the whole amount when none was read); a note on a known
// invoice nothing, since it is owed through that invoice's balance; a debit note on none the whole
// amount, a credit note on none nothing (what is owed is never below zero). Every figure of what is
// owed or still to come in takes it from here.
double owedShareOf(const FinanceAnalyticsDocument& document, double amount);
// The status, trimmed, is not "cancelled" or "canceled" in any case.
bool isNotCancelledStatus(const QString& status);
// The kind's name, ":" and the id ("creditNote:x").
QString documentKey(const FinanceAnalyticsDocument& document);
// -1 for a credit note, else 1.
inline double documentSign(const FinanceAnalyticsDocument& document)
{
    return document.kind == FinancialDocumentType::creditNote ? -1.0 : 1.0;
}
// One tax per line in the document's currency: the document's tax laid over its lines (a gap to
// the lines' own taxes goes to the lines without one, by net), to 1e-7.
QList<double> lineTaxAmounts(const FinanceAnalyticsDocument& document);
// One gross per line: net + tax, with whatever the total holds beyond net + tax spread by |net|.
QList<double> lineAmounts(const FinanceAnalyticsDocument& document);
// Whether a part of the document must be built line by line: a line carries its own tax, the
// total is not net + tax (to 1e-7) or the net is 0.
bool needsLineAllocation(const FinanceAnalyticsDocument& document);

// Normalised invoice number -> the payment types of the invoices with that number.
using InvoicePaymentTypeIndex = QHash<QString, QSet<PaymentType>>;
InvoicePaymentTypeIndex indexInvoicePaymentTypes(const QList<Invoice>& invoices);
FinanceAnalyticsDocument analyticsDocumentOf(const CreditNote& note, const InvoicePaymentTypeIndex& index);
FinanceAnalyticsDocument analyticsDocumentOf(const DebitNote& note, const InvoicePaymentTypeIndex& index);

// The note ids named by line rows ({"credit_note_id": ...} or {"debit_note_id": ...}), each once,
// in row order; null and empty ids are left out.
QList<QString> noteIdsFromLineRows(const Json& rows, const char* noteIdColumn);

// The documents (invoices and invoice-shaped note rows) that match a search text, in their order:
// numbers, client texts, kind words, dates in three forms, line texts and amounts, and the plates
// named by the lines. A blank text matches everything.
QList<Invoice> filterDocumentsBySearch(const QList<Invoice>& documents, const QString& searchText);
bool documentMatchesSearch(const Invoice& document, const QString& normalisedSearch);
// White space runs as one blank, trimmed, lower case.
QString normaliseFinanceSearchText(QStringView text);

// What a search of `searchText` compares, for the blind index of the documents: the normalised
// text, the text as a plate and whether no plate can hold it, and whether a document may match
// whatever its texts hold (by a date or the name of its kind).
struct FinanceSearchForms {
    QString text;
    QString plate;
    bool plateImpossible = false;
    bool matchesBeyondTexts = false;
};
FinanceSearchForms financeSearchForms(QStringView searchText);
// Every text of the document a search compares, normalised, with the decimal texts of its amounts
// and its lines' quantities and unit prices, and the plate forms of its lines' descriptions and
// vehicles: a document the search matches holds the search's text in one of the texts or its
// plate in one of the plate forms (or matches by a date or its kind's name).
struct FinanceDocumentSearchTexts {
    QStringList texts;
    QStringList plates;
};
FinanceDocumentSearchTexts financeDocumentSearchTexts(const Invoice& document);

// The first run of digits in a payment-terms text; 30 without one.
int paymentTermDays(const std::optional<QString>& paymentTerms);
// The Bulgarian calendar day of an instant (sofiaCalendarDay) as "yyyy-MM-dd".
QString isoDatePart(const Instant& date);

} // namespace quorvane

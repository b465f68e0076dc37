#pragma once

// Invoices, credit and debit notes with their lines, the inputs of the live previews, invoice
// templates and attachments, expenses and the finance dashboard's figures.
//
// Document dates are instants: a plain date from the backend reads as its midnight.
// CreditNote and DebitNote differ where the backend rows do: a credit note may lack a due date
// and a payment type. Readers default: Invoice.taxRate 20, currency "BGN"; notes taxRate 20,
// currency "EUR", status received (credit) or draft (debit); InvoiceLineItem.quantityType none;
// Expense.currency "EUR". Amounts are doubles throughout and are rounded only for display.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/FinanceEnums.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <concepts>
#include <functional>
#include <optional>
#include <tuple>

namespace quorvane {

// The stored forms of finance documents (FinanceRowJson.cpp): a document day (an instant written
// as its calendar date), an enumeration whose unknown value or value of another kind fails with
// ArgumentError naming the supported values, lines in document order, the lines of a note row,
// an object kept as it is (written as null when it is no object), the legacy single work order
// folded into the list, a text that is stored trimmed and blank as none.
struct DocumentDayForm;
struct DocumentEnumForm;
struct LinesInDocumentOrderForm;
struct NoteLinesForm;
struct JsonObjectForm;
struct PrimaryTripForm;
struct TrimmedTextForm;

struct InvoiceLineItem {
    QUORVANE_RECORD(InvoiceLineItem,
        (std::optional<QString>) id,
        (qint64) position,
        (std::optional<QString>) vehicle,
        (std::optional<QString>) vehicleIdentityId,
        (std::optional<QString>) itemType,
        (QString) description,
        (double) quantity,
        (InvoiceQuantityType) quantityType,
        (double) unitPrice,
        (std::optional<double>) netAmountOverride,
        (std::optional<double>) taxAmountOverride,
        (std::optional<double>) taxRate,
        (std::optional<Instant>) transactionDate,
        (std::optional<QString>) sourceDocumentNumber,
        (std::optional<QString>) sourceCountry,
        (std::optional<QString>) notes,
        (std::optional<QString>) tripId)

    // netAmountOverride, else quantity × unitPrice.
    double netAmount() const;
    // The tax override; else the net amount at the line's own rate when it has a source document
    // number and a rate, at `defaultRate` (percent) otherwise.
    double taxAmount(double defaultRate) const;
    // A tax override, or both a source document number (an empty one counts) and a rate.
    bool hasOwnTax() const;

    // A row of invoice_line_items, or a line of an invoice's object form: the 17 keys in
    // declaration order. A missing required key or a value of the wrong type fails with
    // records::RecordJsonException; an unknown quantity type with ArgumentError naming the
    // supported values. A missing position is 0, a real one its whole part.
    static constexpr records::JsonRules jsonRules{.integersTruncateReals = true};
    static constexpr std::array jsonDefaultedFields{std::string_view("position"), std::string_view("quantityType")};
    static InvoiceLineItem jsonDefaults();
    template <typename Self = InvoiceLineItem>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(description, records::JsonTextForm), QUORVANE_JSON_FORM(quantityType, DocumentEnumForm),
            QUORVANE_JSON_FORM(notes, records::JsonTextForm)};
    }
};


struct Invoice {
    QUORVANE_RECORD(Invoice,
        (std::optional<QString>) id,
        (QString) invoiceNumber,
        (Instant) issueDate,
        (Instant) dueDate,
        (std::optional<Instant>) paymentTermStartDate,
        (QString) clientName,
        (std::optional<QString>) clientMol,
        (std::optional<QString>) clientEmail,
        (std::optional<QString>) clientAddress,
        (std::optional<QString>) clientVatNumber,
        (std::optional<QString>) clientEik,
        (std::optional<QString>) clientPhoneNumber,
        (std::optional<QString>) iban,
        (std::optional<QString>) fleet,
        (std::optional<QString>) notes,
        (QList<InvoiceLineItem>) items,
        (InvoiceStatus) status,
        (PaymentType) paymentType,
        (std::optional<QString>) paymentTerms,
        (std::optional<QString>) purchaseOrderNumber,
        (double) taxRate,
        (std::optional<double>) taxAmountOverride,
        (std::optional<double>) totalAmountOverride,
        (std::optional<double>) sourceTotalAmount,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt,
        (std::optional<QString>) fileUrl,
        (QString) currency,
        (bool) isProforma,
        (bool) isCopy,
        (std::optional<QMap<QString, double>>) exchangeRates,
        (std::optional<Instant>) exchangeRateDate,
        (QList<QString>) tripIds,
        (bool) excludeFromAnalytics)

    // The sum of the lines' net amounts, in line order.
    double subtotal() const;
    // The tax override; else the lines' taxes at this invoice's rate when any line carries its
    // own tax; else the subtotal at the rate. Nothing is rounded.
    double taxAmount() const;
    // subtotal + tax; the total override is not applied.
    double totalAmount() const;
    // The total override, else the total: what lists, reports and the PDF show.
    double payableTotal() const;

    // A row of invoices (its lines under "invoice_line_items", read in document order) or the
    // object form (lines under "items"). primary_trip_id, when set, is appended to tripIds.
    // Defaults: status draft, payment type debit, tax rate 20, currency "BGN". A missing required
    // key or a value of the wrong type fails with records::RecordJsonException; an unknown status,
    // payment type or quantity type with ArgumentError naming the supported values. The object
    // form: the 34 keys in declaration order, document days (issue, due, term start) as
    // yyyy-MM-dd, instants in UTC with "Z"; texts that may hold an envelope are read as its text.
    static constexpr std::array jsonDefaultedFields{std::string_view("items"), std::string_view("status"),
        std::string_view("paymentType"), std::string_view("taxRate"), std::string_view("currency"),
        std::string_view("isProforma"), std::string_view("isCopy"), std::string_view("tripIds"),
        std::string_view("excludeFromAnalytics")};
    static Invoice jsonDefaults();
    template <typename Self = Invoice>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(issueDate, DocumentDayForm), QUORVANE_JSON_FORM(dueDate, DocumentDayForm),
            QUORVANE_JSON_FORM(paymentTermStartDate, DocumentDayForm), QUORVANE_JSON_FORM(clientName, records::JsonTextForm),
            QUORVANE_JSON_FORM(clientEmail, records::JsonTextForm), QUORVANE_JSON_FORM(clientAddress, records::JsonTextForm),
            QUORVANE_JSON_FORM(clientVatNumber, records::JsonTextForm), QUORVANE_JSON_FORM(clientEik, records::JsonTextForm),
            QUORVANE_JSON_FORM(clientPhoneNumber, records::JsonTextForm), QUORVANE_JSON_FORM(iban, records::JsonTextForm),
            QUORVANE_JSON_FORM(notes, records::JsonTextForm),
            QUORVANE_JSON_INSTEAD(items, "invoice_line_items", LinesInDocumentOrderForm),
            QUORVANE_JSON_FORM(status, DocumentEnumForm), QUORVANE_JSON_FORM(paymentType, DocumentEnumForm),
            QUORVANE_JSON_FOLD(tripIds, "primary_trip_id", PrimaryTripForm)};
    }
    // The fields the save procedure keeps itself or takes apart: not in the header it is sent.
    static constexpr std::array savedApart{std::string_view("id"), std::string_view("fleet"), std::string_view("items"),
        std::string_view("createdAt"), std::string_view("updatedAt"), std::string_view("fileUrl"), std::string_view("isCopy")};
};

// The field options both notes share (see CreditNote).
template <typename Self>
constexpr auto noteJsonFields()
{
        return std::array{QUORVANE_JSON_FORM(issueDate, DocumentDayForm), QUORVANE_JSON_FORM(dueDate, DocumentDayForm),
            QUORVANE_JSON_FORM(clientName, records::JsonTextForm), QUORVANE_JSON_FORM(clientMol, records::JsonTextForm),
            QUORVANE_JSON_FORM(clientEmail, records::JsonTextForm), QUORVANE_JSON_FORM(clientAddress, records::JsonTextForm),
            QUORVANE_JSON_FORM(clientVatNumber, records::JsonTextForm),
            QUORVANE_JSON_FORM(clientPhoneNumber, records::JsonTextForm),
            QUORVANE_JSON_FORM(originalInvoiceNumber, TrimmedTextForm), QUORVANE_JSON_FORM(notes, records::JsonTextForm),
            QUORVANE_JSON_FORM(items, NoteLinesForm), QUORVANE_JSON_LENIENT(paymentType),
            QUORVANE_JSON_FORM(paymentTermStartDate, DocumentDayForm), QUORVANE_JSON_FORM(iban, records::JsonTextForm),
            QUORVANE_JSON_LENIENT(status), QUORVANE_JSON_FORM(exchangeRates, JsonObjectForm)};
}

struct CreditNote {
    QUORVANE_RECORD(CreditNote,
        (std::optional<QString>) id,
        (QString) creditNoteNumber,
        (Instant) issueDate,
        (std::optional<Instant>) dueDate,
        (QString) clientName,
        (std::optional<QString>) clientMol,
        (std::optional<QString>) clientEik,
        (std::optional<QString>) clientEmail,
        (std::optional<QString>) clientAddress,
        (std::optional<QString>) clientVatNumber,
        (std::optional<QString>) clientPhoneNumber,
        (std::optional<QString>) originalInvoiceNumber,
        (QString) reason,
        (std::optional<QString>) notes,
        (QList<InvoiceLineItem>) items,
        (std::optional<PaymentType>) paymentType,
        (std::optional<QString>) paymentTerms,
        (std::optional<Instant>) paymentTermStartDate,
        (double) taxRate,
        (std::optional<double>) taxAmountOverride,
        (std::optional<double>) totalAmountOverride,
        (std::optional<double>) sourceTotalAmount,
        (std::optional<QString>) iban,
        (DocumentStatus) status,
        (bool) isCopy,
        (std::optional<Json>) exchangeRates,
        (std::optional<Instant>) exchangeRateDate,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt,
        (std::optional<QString>) fileUrl,
        (QString) currency)

    // Totals by the invoice's rules with this note's own rate.
    double subtotal() const;
    double taxAmount() const;
    double totalAmount() const;
    double payableTotal() const;

    // A row without its lines (items from "items" when present) or the object form: the 31 keys in
    // declaration order. Unknown or missing status and payment type read as their defaults
    // instead of failing; the lines are read as note lines (see NoteLinesForm).
    static constexpr std::array jsonDefaultedFields{std::string_view("creditNoteNumber"), std::string_view("clientName"),
        std::string_view("reason"), std::string_view("items"), std::string_view("taxRate"), std::string_view("isCopy"),
        std::string_view("currency")};
    static CreditNote jsonDefaults();
    template <typename Self = CreditNote>
    static constexpr auto jsonFields()
    {
        return noteJsonFields<Self>();
    }
};

struct DebitNote {
    QUORVANE_RECORD(DebitNote,
        (std::optional<QString>) id,
        (QString) debitNoteNumber,
        (Instant) issueDate,
        (Instant) dueDate,
        (QString) clientName,
        (std::optional<QString>) clientMol,
        (std::optional<QString>) clientEik,
        (std::optional<QString>) clientEmail,
        (std::optional<QString>) clientAddress,
        (std::optional<QString>) clientVatNumber,
        (std::optional<QString>) clientPhoneNumber,
        (std::optional<QString>) originalInvoiceNumber,
        (QString) reason,
        (std::optional<QString>) notes,
        (QList<InvoiceLineItem>) items,
        (PaymentType) paymentType,
        (std::optional<QString>) paymentTerms,
        (std::optional<Instant>) paymentTermStartDate,
        (double) taxRate,
        (std::optional<double>) taxAmountOverride,
        (std::optional<double>) totalAmountOverride,
        (std::optional<double>) sourceTotalAmount,
        (std::optional<QString>) iban,
        (DocumentStatus) status,
        (bool) isCopy,
        (std::optional<Json>) exchangeRates,
        (std::optional<Instant>) exchangeRateDate,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt,
        (std::optional<QString>) fileUrl,
        (QString) currency)

    // Totals by the invoice's rules with this note's own rate.
    double subtotal() const;
    double taxAmount() const;
    double totalAmount() const;
    double payableTotal() const;

    // A row without its lines (items from "items" when present) or the object form: the 31 keys in
    // declaration order. Unknown or missing status and payment type read as their defaults
    // instead of failing; the lines are read as note lines (see NoteLinesForm).
    static constexpr std::array jsonDefaultedFields{std::string_view("debitNoteNumber"), std::string_view("clientName"),
        std::string_view("reason"), std::string_view("items"), std::string_view("taxRate"), std::string_view("isCopy"),
        std::string_view("currency")};
    static DebitNote jsonDefaults();
    template <typename Self = DebitNote>
    static constexpr auto jsonFields()
    {
        return noteJsonFields<Self>();
    }
};

// The invoice's stored form as the save procedure takes it: without the fields it keeps itself or
// takes apart (Invoice::savedApart), the instant field `stampField` ("createdAt", "updatedAt")
// holding `stamp`.
Json invoiceHeaderJson(const Invoice& invoice, std::string_view stampField, const Instant& stamp);

// A note's stored form as the save procedure takes it: without what the procedure keeps itself
// (id, lines, stored file and the other time stamp), the instant field `stampField`
// ("createdAt", "updatedAt") holding `stamp`.
template <typename Note>
Json noteHeaderJson(const Note& note, std::string_view stampField, const Instant& stamp);

// The lines in document order: position, then id (none as the empty text), then input order.
QList<InvoiceLineItem> sortLineItemsByPosition(QList<InvoiceLineItem> lines);

// One line of a credit or debit note row, read by NoteLinesForm: leniently (description "",
// quantity and price 0, an unknown quantity type as count, an unreadable transaction date as
// none, texts of any kind as their text); never carries a vehicle identity.
struct NoteLineItemJson {
    static constexpr records::JsonRules jsonRules{.integersTruncateReals = true};
    static constexpr std::array jsonDefaultedFields{std::string_view("position"), std::string_view("description")};
    template <typename Self = InvoiceLineItem>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(id, records::JsonTextForm), QUORVANE_JSON_FORM(vehicle, records::JsonTextForm),
            QUORVANE_JSON_SKIP(vehicleIdentityId), QUORVANE_JSON_FORM(itemType, records::JsonTextForm),
            QUORVANE_JSON_FORM(description, records::JsonTextForm), QUORVANE_JSON_LENIENT(quantity),
            QUORVANE_JSON_LENIENT(quantityType), QUORVANE_JSON_LENIENT(unitPrice), QUORVANE_JSON_LENIENT(transactionDate),
            QUORVANE_JSON_FORM(sourceDocumentNumber, records::JsonTextForm),
            QUORVANE_JSON_FORM(sourceCountry, records::JsonTextForm), QUORVANE_JSON_FORM(notes, records::JsonTextForm),
            QUORVANE_JSON_FORM(tripId, records::JsonTextForm)};
    }
};

// The editable form of an InvoiceLineItem in the invoice and note editors: the same fields in the
// same order. quantity and unitPrice compare numerically only, so a draft holding NaN (a field
// the user has not finished) never equals another one, not even itself.
struct LineItemDraft {
    QUORVANE_RECORD(LineItemDraft,
        (std::optional<QString>) id,
        (qint64) position,
        (std::optional<QString>) vehicle,
        (std::optional<QString>) vehicleIdentityId,
        (std::optional<QString>) itemType,
        (QString) description,
        (double) quantity,
        (InvoiceQuantityType) quantityType,
        (double) unitPrice,
        (std::optional<double>) netAmountOverride,
        (std::optional<double>) taxAmountOverride,
        (std::optional<double>) taxRate,
        (std::optional<Instant>) transactionDate,
        (std::optional<QString>) sourceDocumentNumber,
        (std::optional<QString>) sourceCountry,
        (std::optional<QString>) notes,
        (std::optional<QString>) tripId)

    // A template, so that the key's tuple type is worked out only where records are compared.
    static auto equalityKey(const std::same_as<LineItemDraft> auto& d)
    {
        return std::tuple_cat(
            std::tie(d.id, d.position, d.vehicle, d.vehicleIdentityId, d.itemType, d.description),
            std::tuple(records::numericOnly(d.quantity)), std::tie(d.quantityType),
            std::tuple(records::numericOnly(d.unitPrice)),
            std::tie(d.netAmountOverride, d.taxAmountOverride, d.taxRate, d.transactionDate,
                     d.sourceDocumentNumber, d.sourceCountry, d.notes, d.tripId));
    }
};

struct InvoicePreviewData {
    QUORVANE_RECORD(InvoicePreviewData,
        (QString) invoiceNumber,
        (Instant) issueDate,
        (Instant) dueDate,
        (QString) clientName,
        (std::optional<QString>) clientMol,
        (std::optional<QString>) clientEmail,
        (std::optional<QString>) clientAddress,
        (std::optional<QString>) clientVatNumber,
        (std::optional<QString>) clientEik,
        (std::optional<QString>) clientPhoneNumber,
        (std::optional<QString>) iban,
        (std::optional<QString>) notes,
        (QList<LineItemDraft>) items,
        (InvoiceStatus) status,
        (PaymentType) paymentType,
        (std::optional<QString>) paymentTerms,
        (std::optional<QString>) purchaseOrderNumber,
        (double) taxRate,
        (std::optional<double>) taxAmountOverride,
        (std::optional<double>) totalAmountOverride,
        (std::optional<double>) sourceTotalAmount,
        (QString) currency,
        (bool) isProforma,
        (bool) isCopy,
        (bool) showAmountInWords,
        (bool) showPaymentTerms,
        (bool) showQuantityType)
};

struct DebitNotePreviewData {
    QUORVANE_RECORD(DebitNotePreviewData,
        (QString) debitNoteNumber,
        (Instant) issueDate,
        (Instant) dueDate,
        (QString) clientName,
        (std::optional<QString>) clientMol,
        (std::optional<QString>) clientEik,
        (std::optional<QString>) iban,
        (std::optional<QString>) clientEmail,
        (std::optional<QString>) clientAddress,
        (std::optional<QString>) clientVatNumber,
        (std::optional<QString>) clientPhoneNumber,
        (std::optional<QString>) originalInvoiceNumber,
        (std::optional<QString>) reason,
        (std::optional<QString>) notes,
        (QList<LineItemDraft>) items,
        (PaymentType) paymentType,
        (std::optional<QString>) paymentTerms,
        (double) taxRate,
        (std::optional<double>) taxAmountOverride,
        (std::optional<double>) totalAmountOverride,
        (std::optional<double>) sourceTotalAmount,
        (QString) currency,
        (bool) showAmountInWords,
        (bool) showPaymentTerms)
};

// One recurring schedule (a `recurring_invoices` row, its envelopes already decrypted). The
// client name, payment type, currency and total come from the invoice snapshot; the backend keeps
// nextRunDate and lastErrorCode.
struct RecurringInvoiceSchedule {
    QUORVANE_RECORD(RecurringInvoiceSchedule,
        (QString) id,
        (QString) name,
        (QString) sourceInvoiceNumber,
        (QString) clientName,
        (qint64) billingDay,
        (QDate) startDate,
        (QDate) nextRunDate,
        (std::optional<QDate>) endDate,
        (bool) isProforma,
        (bool) isActive,
        (bool) autoEmail,
        (QString) language,
        (QString) recipientEmail,
        (QString) emailSubject,
        (QString) emailBody,
        (double) totalAmount,
        (QString) currency,
        (Instant) updatedAt,
        (InvoiceNumberingMode) numberingMode,
        (qint64) minimumNumber,
        (PaymentType) paymentType,
        (std::optional<QString>) lastErrorCode)

    // A decrypted row; a missing required field, a value of the wrong type (a billing day that is
    // no JSON integer) or a payment type other than "debit"/"credit" fails with
    // records::RecordJsonException or ArgumentError. The minimum number is any number, cut to its
    // whole part; missing e-mail texts are empty.
    struct BillingDayForm;
    struct DirectionForm;
    struct SnapshotTotalForm;
    static constexpr records::JsonRules jsonRules{.integersTruncateReals = true};
    static constexpr std::array jsonDefaultedFields{std::string_view("recipientEmail"), std::string_view("emailSubject"),
        std::string_view("emailBody")};
    template <typename Self = RecurringInvoiceSchedule>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_EMBEDDED(clientName, "invoice_snapshot", "client_name"),
            QUORVANE_JSON_FORM(billingDay, BillingDayForm), QUORVANE_JSON_FROM_ROW(totalAmount, SnapshotTotalForm),
            QUORVANE_JSON_EMBEDDED(currency, "invoice_snapshot", "currency"), QUORVANE_JSON_FORM(numberingMode, DocumentEnumForm),
            QUORVANE_JSON_EMBEDDED(paymentType, "invoice_snapshot", "payment_type"), QUORVANE_JSON_FORM(paymentType, DirectionForm)};
    }
};

// One document a schedule generated (a `recurring_invoice_runs` row).
struct RecurringInvoiceRun {
    QUORVANE_RECORD(RecurringInvoiceRun,
        (QString) id,
        (std::optional<QString>) invoiceId,
        (QString) invoiceNumber,
        (QDate) occurrenceDate,
        (RecurringInvoiceRunStatus) status,
        (std::optional<Instant>) emailedAt,
        (std::optional<QString>) errorCode)

    // An unknown status fails with ArgumentError "Unknown recurring invoice status: <text>".
    struct StatusForm;
    template <typename Self = RecurringInvoiceRun>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(status, StatusForm)};
    }
};

// One invoice offered as the source of a schedule.
struct SourceInvoiceOption {
    QUORVANE_RECORD(SourceInvoiceOption,
        (QString) id,
        (QString) invoiceNumber,
        (QString) clientName,
        (PaymentType) paymentType)
};

// The next document date of a schedule (the record's own field is the date the backend stored):
// the occurrence on or after the later of `today` and the start date, moved past the month of
// the newest generated document (any day of that month). Throws ArgumentError "day" for a billing
// day outside 1 to 31.
QDate scheduleNextRunDate(int billingDay, const QDate& startDate, const std::optional<QDate>& newestGeneratedMonth,
    const QDate& today);

// The billing day in the month of `date`, clamped to that month's length; the following month's
// when that lies before `date`. Throws ArgumentError "day" outside 1 to 31.
QDate monthlyOccurrenceOnOrAfter(const QDate& date, int billingDay);

// The total a schedule issues, from its invoice snapshot and line snapshots: line nets
// (overrides first), the lines' own taxes when any line carries one, the snapshot's tax and
// total overrides. JSON nulls count as absent.
double recurringSnapshotTotal(const Json& invoiceSnapshot, const Json& itemsSnapshot);

struct InvoiceTemplate {
    QUORVANE_RECORD(InvoiceTemplate,
        (QString) id,
        (QString) name,
        (QString) content,
        (bool) isFavorite,
        (bool) isDefault,
        (qint64) usageCount,
        (QString) createdBy,
        (Instant) createdAt,
        (Instant) updatedAt)

    // A row of invoice_templates: its flags false and its count 0 when missing, null or of another
    // kind, a real count cut to its whole part; a text missing, null or of another kind and a time
    // that does not read fail it (ArgumentError "Invoice template row lacks name", "... lacks a
    // valid created_at"), a row that is no object as one without an id.
    static constexpr records::JsonRules jsonRules{.integersTruncateReals = true};
    template <typename Self = InvoiceTemplate>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_LENIENT(isFavorite), QUORVANE_JSON_LENIENT(isDefault),
            QUORVANE_JSON_LENIENT(usageCount)};
    }
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);
    [[noreturn]] static void jsonNotAnObject(const Json& row);
};

struct InvoiceCustomAttachment {
    QUORVANE_RECORD(InvoiceCustomAttachment,
        (QString) id,
        (QString) invoiceId,
        (QString) fileUrl,
        (QString) fileName,
        (QString) fileType,
        (qint64) fileSize,
        (std::optional<QString>) label,
        (Instant) uploadedAt,
        (Instant) createdAt,
        (Instant) updatedAt)
};

struct Expense {
    QUORVANE_RECORD(Expense,
        (std::optional<QString>) id,
        (QString) companyId,
        (std::optional<QString>) expenseCategoryId,
        (QString) description,
        (double) amount,
        (QString) currency,
        (Instant) expenseDate,
        (std::optional<QString>) vendorName,
        (std::optional<QString>) receiptUrl,
        (std::optional<QString>) notes,
        (std::optional<QString>) tripId,
        (std::optional<QString>) truckId,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt)
};

struct MonthlyFinancial {
    QUORVANE_RECORD(MonthlyFinancial,
        (QString) month,
        (double) revenue,
        (double) expenses)
};

struct CustomerRevenue {
    QUORVANE_RECORD(CustomerRevenue,
        (QString) customerName,
        (double) totalRevenue,
        (qint64) invoiceCount)
};

struct UpcomingPayment {
    QUORVANE_RECORD(UpcomingPayment,
        (QString) invoiceId,
        (QString) documentKey,
        (std::optional<QString>) invoiceNumber,
        (QString) customerName,
        (double) amount,
        (Instant) dueDate,
        (qint64) daysUntilDue)
};

struct FinanceSummary {
    QUORVANE_RECORD(FinanceSummary,
        (double) totalRevenue,
        (double) totalRevenueWithoutVat,
        (double) totalRevenueVat,
        (double) outstandingAmount,
        (double) overdueAmount,
        (double) totalExpenses,
        (double) totalExpensesWithoutVat,
        (double) totalExpensesVat,
        (double) netProfit,
        (double) projectedCashFlow,
        (double) totalVat,
        (QMap<QString, qint64>) invoiceStatusCounts,
        (QList<MonthlyFinancial>) monthlyData,
        (QList<CustomerRevenue>) topCustomers,
        (QList<UpcomingPayment>) upcomingPayments,
        (QMap<QString, double>) expensesByCategory)
};

} // namespace quorvane

// Instantiated once, in FinanceRecords.cpp.
QUORVANE_RECORD_EXTERN(quorvane::InvoiceLineItem)
QUORVANE_RECORD_EXTERN(quorvane::Invoice)
QUORVANE_RECORD_EXTERN(quorvane::CreditNote)
QUORVANE_RECORD_EXTERN(quorvane::DebitNote)
QUORVANE_RECORD_EXTERN(quorvane::LineItemDraft)
QUORVANE_RECORD_EXTERN(quorvane::InvoicePreviewData)
QUORVANE_RECORD_EXTERN(quorvane::DebitNotePreviewData)
QUORVANE_RECORD_EXTERN(quorvane::InvoiceTemplate)
QUORVANE_RECORD_EXTERN(quorvane::RecurringInvoiceSchedule)
QUORVANE_RECORD_EXTERN(quorvane::RecurringInvoiceRun)
QUORVANE_RECORD_EXTERN(quorvane::SourceInvoiceOption)
QUORVANE_RECORD_EXTERN(quorvane::InvoiceCustomAttachment)
QUORVANE_RECORD_EXTERN(quorvane::Expense)
QUORVANE_RECORD_EXTERN(quorvane::MonthlyFinancial)
QUORVANE_RECORD_EXTERN(quorvane::CustomerRevenue)
QUORVANE_RECORD_EXTERN(quorvane::UpcomingPayment)
QUORVANE_RECORD_EXTERN(quorvane::FinanceSummary)

QUORVANE_RECORD_JSON_EXTERN(quorvane::InvoiceLineItem)
QUORVANE_RECORD_JSON_EXTERN(quorvane::Invoice)
QUORVANE_RECORD_JSON_EXTERN(quorvane::CreditNote)
QUORVANE_RECORD_JSON_EXTERN(quorvane::DebitNote)
QUORVANE_RECORD_JSON_EXTERN(quorvane::RecurringInvoiceSchedule)
QUORVANE_RECORD_JSON_EXTERN(quorvane::RecurringInvoiceRun)
QUORVANE_RECORD_JSON_EXTERN(quorvane::InvoiceTemplate)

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

    // A row of invoice_line_items, or a line of an invoice's object form. A missing required key
    // or a value of the wrong type fails with records::RecordJsonException; an unknown quantity
    // type with ArgumentError naming the supported values.
    static InvoiceLineItem fromJson(const Json& row);
    // The 17 keys in declaration order; dates and times as Invoice::toJson writes them.
    Json toJson() const;
};

// The envelope a decrypted text was read from, when it is known: how an unchanged encrypted value
// is written back byte for byte.
using EnvelopeLookup = std::function<std::optional<QString>(const QString& plaintext)>;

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
    // payment type or quantity type with ArgumentError naming the supported values.
    static Invoice fromJson(const Json& row);
    // The object form: the 34 keys in declaration order. Document days (issue, due, term start)
    // as yyyy-MM-dd, instants in UTC with "Z". With a lookup, a decrypted client e-mail, address,
    // VAT number, EIK, phone or IBAN is written back as the envelope it was read from.
    Json toJson(const EnvelopeLookup& envelopeFor = {}) const;
};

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

    // A row without its lines (items from "items" when present) or the object form. Unknown or
    // missing status and payment type read as their defaults instead of failing.
    static CreditNote fromJson(const Json& row);
    // The object form: the 31 keys in declaration order. With a lookup, an unchanged decrypted
    // MOL, e-mail, address, VAT number, phone or IBAN is written back as its envelope.
    Json toJson(const EnvelopeLookup& envelopeFor = {}) const;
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

    // A row without its lines (items from "items" when present) or the object form. Unknown or
    // missing status and payment type read as their defaults instead of failing.
    static DebitNote fromJson(const Json& row);
    // The object form: the 31 keys in declaration order. With a lookup, an unchanged decrypted
    // MOL, e-mail, address, VAT number, phone or IBAN is written back as its envelope.
    Json toJson(const EnvelopeLookup& envelopeFor = {}) const;
};

// The lines in document order: position, then id (none as the empty text), then input order.
QList<InvoiceLineItem> sortLineItemsByPosition(QList<InvoiceLineItem> lines);

// One line of a credit or debit note row: read leniently (description "", quantity and price 0,
// an unknown quantity type as count, an unreadable transaction date as none); never carries a
// vehicle identity.
InvoiceLineItem creditNoteLineFromJson(const Json& row);
InvoiceLineItem debitNoteLineFromJson(const Json& row);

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

    // A decrypted row; a missing required field (source_invoice_number among them), a value of
    // the wrong type or a payment type other than "debit"/"credit" fails with
    // records::RecordJsonException or ArgumentError.
    static RecurringInvoiceSchedule fromJson(const Json& row);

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
    static RecurringInvoiceRun fromJson(const Json& row);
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

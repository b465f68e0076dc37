/*
 * Declares the finance enumerations through two macros: QUORVANE_ENUM for a bare list of values,
 * and QUORVANE_ENUM_TABLE where values also carry an English and Bulgarian label or a stored text
 * of their own. The finance records use several of them as field types, so a stored text is part
 * of the data format and not just a display matter. Order matters as well: some lists are matched
 * or shown by position, and similar lists here do not all share one order, so convert between them
 * by name unless a comment says otherwise.
 */
#pragma once

// Invoices, notes, payments and finance reports.

#include "core/enums/EnumSupport.h"

#include <array>

namespace quorvane {

// Fixed order: the status selector and the status colours follow it.
QUORVANE_ENUM_TABLE(InvoiceStatus,
    (draft, label("Draft", "Чернова")),
    (sent, label("Sent", "Изпратена")),
    (received, label("Received", "Получена")),
    (paid, label("Paid", "Платена")),
    (overdue, label("Overdue", "Просрочена")),
    (cancelled, label("Cancelled", "Анулирана")));

// Fixed order, the same as InvoiceStatus: a row status becomes a note status by position.
QUORVANE_ENUM(DocumentStatus, draft, sent, received, paid, overdue, cancelled);

// Fixed order; labelled as a kind of invoice.
QUORVANE_ENUM_TABLE(PaymentType,
    (debit, label("Debit", "Дебитна")),
    (credit, label("Credit", "Кредитна")));

// An unknown stored value makes an invoice line fail to read, while a note line reads it as count;
// a missing one on an invoice line becomes none.
QUORVANE_ENUM(InvoiceQuantityType, count, tonnes, hours, litres, none);

// bankTransfer is stored as "bank_transfer", which differs from its enumerator name; renaming the
// enumerator must leave that text alone.
QUORVANE_ENUM_TABLE(InvoicePaymentMethod,
    (bankTransfer, stored("bank_transfer"), label("Bank transfer", "Банков превод")),
    (cash, label("Cash", "В брой")),
    (card, label("Card", "Карта")),
    (other, label("Other", "Друг")));

// Same values and order as PaymentType but a separate type, without labels.
QUORVANE_ENUM(InvoiceAdjustmentKind, debit, credit);

// Each recurring schedule holds one of these; an unknown stored value fails the reading of the
// row.
QUORVANE_ENUM_TABLE(InvoiceNumberingMode,
    (monthly, label("Monthly auto", "Месечно авто")),
    (consecutive, label("Consecutive", "Последователно")));

QUORVANE_ENUM(InvoiceViewMode, grid, table);
QUORVANE_ENUM(InvoiceCreationType, import, manual);
QUORVANE_ENUM(InvoiceMobileSortField, createdAt, issueDate);
QUORVANE_ENUM(InvoiceAttachmentPaymentTermOverrideChoice, keepExisting, today, changeDate);
QUORVANE_ENUM(InvoiceEmailAttachmentSource, invoiceAttachment, workOrderAttachment, workOrderPdf);
QUORVANE_ENUM(InvoiceOcrReviewIssueCode, ambiguousNoPriceContext, conflictingVehicleAttribution,
              localizedNumberNormalization, unresolvedNoPriceContext);

// Only deliveryUnknown needs a stored text of its own. The values have no labels, so display texts
// must come from elsewhere.
QUORVANE_ENUM_TABLE(RecurringInvoiceRunStatus,
    (pending),
    (processing),
    (completed),
    (failed),
    (deliveryUnknown, stored("delivery_unknown")));

// Credit comes first here, the reverse of PaymentType and InvoiceAdjustmentKind; converting by
// position would swap the two.
QUORVANE_ENUM(NoteType, credit, debit);
QUORVANE_ENUM(CreditNoteCreationType, import, manual);
QUORVANE_ENUM(AttachmentType, custom, invoice, workOrder, workOrderCustom);
QUORVANE_ENUM(FinancialDocumentType, invoice, creditNote, debitNote);
// The notes stand in the opposite order to FinancialDocumentType: position 1 is debitNote here and
// creditNote there.
QUORVANE_ENUM(FinanceDocumentTableType, invoice, debitNote, creditNote);

QUORVANE_ENUM(FinancialPdfCompanyParty, ownCompany, counterparty);

// vatNumber and taxIdentifier are separate fields: the label of the second also allows a
// registration number.
QUORVANE_ENUM_TABLE(FinancialPdfCompanyField,
    (name, label("Company name", "Име на фирмата")),
    (address, label("Address", "Адрес")),
    (vatNumber, label("VAT number", "ДДС номер")),
    (taxIdentifier, label("VAT or registration number", "ДДС номер или регистрационен номер")));

// Fixed order: also the default order of the cards on the dashboard.
QUORVANE_ENUM(FinanceDashboardCardId, revenueExpenses, invoiceStatus, financeTypes, paymentCalendar,
              expenseBreakdown, topCustomers, fuelExpenditureByTruck, uninvoicedTripAging);

QUORVANE_ENUM_TABLE(FinanceDashboardCardVariant,
    (chart, label("Chart", "Диаграма")),
    (list, label("List", "Списък")));

QUORVANE_ENUM(FinanceDashboardDrilldownKind, amount, netProfit, status, upcoming, fuel);

QUORVANE_ENUM_TABLE(FinanceReportType,
    (revenueExpenseStatement,
     label("Invoice Revenue & Expense Statement", "Отчет за приходи и разходи по документи")),
    (financialDocumentRegister,
     label("Financial Document Register", "Регистър на финансовите документи")),
    (receivablesPayablesAging,
     label("Receivables & Payables Aging", "Анализ на вземания и задължения")),
    (invoiceVatSummary, label("Invoice VAT Summary", "Обобщение на ДДС по документи")),
    (customerVendorTurnover,
     label("Customer & Vendor Turnover", "Оборот по клиенти и доставчици")));

// Two kinds of expense and two of revenue; the direction of an amount has to be worked out from
// the kind.
QUORVANE_ENUM(TruckFinanceEntryType, financeExpense, operatingExpense, orderRevenue, revenue);

// Fixed order; each has its language code.
QUORVANE_ENUM(ReportLanguage, english, bulgarian);

// neutral comes first, so a value-initialised tone is neutral.
QUORVANE_ENUM(ReportMetricTone, neutral, positive, negative, accent, warning);
QUORVANE_ENUM(ReportCellAlignment, left, center, right);
// unknown stands in the middle of the list, so a value-initialised reason is apiError; set unknown
// explicitly when the cause is not known.
QUORVANE_ENUM(OcrFailureReason, apiError, jsonParseFailed, lowConfidence, notTargetDocument,
              quotaExceeded, timeout, unknown, unsupportedFile, validationFailed);

// Fixed order: the invoice composition follows it. Only toll and other have fixed texts.
QUORVANE_ENUM_TABLE(EurowagImportCategory,
    (fuel),
    (adBlue),
    (toll, label("Road taxes", "Пътни такси")),
    (other, label("Other", "Друго")));

QUORVANE_ENUM(EurowagDocumentType, fuelInvoice, tollInvoice, tollStatement, paymentRequest,
              feeInvoice, vatFinancing);

} // namespace quorvane

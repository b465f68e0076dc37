#pragma once

// The form state of one open invoice editor: the header texts, the line drafts and the linked
// work orders, with the operations that change several of them together. The screen binds its
// fields to these values; the save flow and the preview read them; the snapshot is the editor's
// only measure of unsaved changes.

#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/InvoiceCategoryRules.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "finance/editor/InvoiceEditorText.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvane {

// What the editor was opened with besides the invoice.
struct InvoiceEditorOpening {
    std::optional<Invoice> invoice;
    // Wins over the invoice's own payment type.
    std::optional<PaymentType> paymentType;
    bool showAmountInWords = true;
    bool showPaymentTerms = true;
    // The editor holds the bytes of the original document (an import under review).
    bool hasSourceDocument = false;
    // The dates an import could not read: "issueDate", "dueDate".
    QSet<QString> unreadableDateFields;
    // "Now" of a new invoice's issue date, from the editor's clock.
    Instant now;
};

class InvoiceEditorFields {
public:
    explicit InvoiceEditorFields(const InvoiceEditorOpening& opening);
    InvoiceEditorFields(const InvoiceEditorFields&) = delete;
    InvoiceEditorFields& operator=(const InvoiceEditorFields&) = delete;

    InvoiceEditorText invoiceNumber;
    InvoiceEditorText mol;
    InvoiceEditorText clientName;
    InvoiceEditorText clientEmail;
    InvoiceEditorText clientAddress;
    InvoiceEditorText clientVatNumber;
    InvoiceEditorText clientEik;
    InvoiceEditorText clientPhoneNumber;
    InvoiceEditorText iban;
    InvoiceEditorText notes;
    InvoiceEditorText paymentTerms;
    InvoiceEditorText purchaseOrderNumber;
    InvoiceEditorText taxRate;
    InvoiceEditorText taxAmount;
    InvoiceEditorText totalAmount;
    InvoiceEditorText workOrderNumber;

    bool hasSourceDocument = false;
    QSet<QString> fieldsToReview;
    Instant issueDate;
    Instant dueDate;
    std::optional<Instant> paymentTermStartDate;
    std::optional<double> sourceTotalAmount;
    InvoiceStatus status = InvoiceStatus::draft;
    PaymentType paymentType = PaymentType::debit;
    bool isProforma = false;
    bool isCopy = false;
    bool isInvoiceNumberAuto = true;
    bool showAmountInWords = true;
    bool showPaymentTerms = true;
    QString selectedCurrency = QStringLiteral("BGN");
    QString homeCurrency = QStringLiteral("BGN");
    QString defaultTaxRateText = QStringLiteral("20.0");
    // The unit a new line starts with when the form has no line to take it from.
    InvoiceQuantityType defaultQuantityType = InvoiceQuantityType::none;
    std::optional<QString> savedInvoiceNumber;
    QList<LineItemDraft> lineItems;
    QList<Trip> selectedTrips;

    // The sixteen texts in snapshot order.
    QList<InvoiceEditorText*> texts();
    QList<const InvoiceEditorText*> texts() const;

    // Deterministic JSON text of everything an edit can change (not the display switches, the
    // review marks, the source document, the vehicle identity of lines or the saved number).
    QString snapshot() const;

    // Takes over what a save fixed; the number text is rewritten only when it differs trimmed,
    // so a cursor in it stays where it is.
    void applySavedInvoice(const Invoice& invoice);
    void clearClientFields();
    void applyCustomer(const Customer& customer);
    // Due date = (start of the payment term, else issue date) + the payment-term days, counted as
    // calendar days in local time.
    void applyPaymentTermDueDate();
    void refreshWorkOrderNumbers();
    QString invoiceNumberForSave(bool isSaved) const;

    // The screen's operations that touch several values at once.
    void selectCurrency(const QString& code);
    void setPaymentType(PaymentType type);
    void setProforma(bool flag);
    void invoiceNumberChanged();
    void setIssueDate(const Instant& date);
    void setDueDate(const Instant& date);
    // The status selector is locked while the invoice is a pro forma.
    bool isStatusLocked() const { return isProforma; }
    // Appends a blank line in the last line's unit, else `defaultUnit`.
    void addLine(InvoiceQuantityType defaultUnit);
    void moveLine(qsizetype from, qsizetype to);
    // Removes the line; a work order none of the remaining lines names is unlinked.
    void removeLine(qsizetype index);
    void updateLine(qsizetype index, const LineItemDraft& draft);
    void renumberLines();

    // The lines as the save flow and the preview hand them on.
    QList<InvoiceLineItem> lineItemsForSave() const;

    // The lines' net amounts: the net override, else quantity × unit price.
    double subtotal() const;
    // The totals panel's tax: the typed tax amount when it reads as a number; else the lines' own
    // taxes at the typed rate when any line carries one; else the subtotal at that rate.
    double editorTaxAmount() const;
};

// A blank line: position 0, empty vehicle, item type and description, quantity 1, no unit,
// price 0.
LineItemDraft blankLineItemDraft();
// A line and its draft have the same fields: each taken over as it is.
LineItemDraft lineItemDraftFrom(const InvoiceLineItem& line);
InvoiceLineItem lineItemAsDrafted(const LineItemDraft& draft);
// As drafted, its item type named for the document's direction.
InvoiceLineItem lineItemFromDraft(const LineItemDraft& draft, PaymentType paymentType);

// The English or Bulgarian default description of a transport line.
QString defaultTransportDescription(const QString& language);
bool isBulgarianDocumentLanguage(const QString& language);

// The shortest decimal text that reads back as the number, always with a fractional part.
QString decimalText(double value);

// `days` calendar days after `start` at the same wall time of the company's calendar (Sofia's for a
// UTC instant, its own for a zone-less one), so that a change of daylight saving time in between
// does not move the day.
Instant addLocalCalendarDays(const Instant& start, qint64 days);

// `day` of the company's calendar at the wall time `instant` has there: a picked document day keeps
// the time of day it had, and its company day is `day` whatever the machine's zone.
Instant onCompanyDay(const Instant& instant, const QDate& day);

// The line with a picked category; a new line without a unit becomes litres when fuel is picked.
// The net and tax overrides stay.
LineItemDraft applyCategoryToLine(const LineItemDraft& line, const QString& picked);

} // namespace quorvane

#pragma once

// A note's PDF: the note as the invoice-shaped value the invoice layout prints, the layout options
// of notes, the rendering through the renderer seam, and the profile load of a PDF refresh.

#include "core/models/CompanyRecords.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/NotePdfRenderer.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

template <typename Note>
struct NotePdfRenderInput {
    Note note;
    CompanyProfile profile;
    // The preference invoice_language: "en" or "bg".
    QString language = QStringLiteral("en");
    bool showAmountInWords = true;
    bool showPaymentTerms = true;
};
using CreditNotePdfRenderInput = NotePdfRenderInput<CreditNote>;
using DebitNotePdfRenderInput = NotePdfRenderInput<DebitNote>;

// The invoice-shaped value: a credit note without due date falls due on its issue date and one
// without payment type prints as outgoing; the original invoice number goes where the layout
// prints the purchase order (the original-invoice line).
Invoice invoiceFromCreditNote(const CreditNote& note);
Invoice invoiceFromDebitNote(const DebitNote& note);

// "EUR 1,234.50", "EUR 0.123457": six decimals, trailing zeros dropped down to two, grouped.
QString formatNoteUnitPrice(double price, const QString& currency);
// Title, number label, 6 quantity decimals, the note price form, no count label, no payment
// method line, the two flags.
NotePdfLayoutOptions creditNotePdfOptions(bool showAmountInWords, bool showPaymentTerms);
NotePdfLayoutOptions debitNotePdfOptions(bool showAmountInWords, bool showPaymentTerms);

QCoro::Task<QByteArray> renderCreditNotePdfBytes(NotePdfRenderer& renderer, CreditNotePdfRenderInput input);
QCoro::Task<QByteArray> renderDebitNotePdfBytes(NotePdfRenderer& renderer, DebitNotePdfRenderInput input);

using CompanyProfileFetch = std::function<QCoro::Task<std::optional<CompanyProfile>>()>;
// StateError "Company profile unavailable for PDF refresh" when there is none.
QCoro::Task<CompanyProfile> loadCompanyProfileForPdfRefresh(CompanyProfileFetch fetchProfile);

} // namespace quorvane

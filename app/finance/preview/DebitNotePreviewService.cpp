/*
 * Makes a debit note from preview data, filling empty texts with placeholders, and renders it with
 * the company profile. A failure at any step ends as an absent result instead of an exception.
 */
#include "finance/preview/DebitNotePreviewService.h"

#include "finance/api/FinanceDocuments.h"
#include "finance/preview/InvoicePreview.h"

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

DebitNote previewDebitNote(bool isCopy, const DebitNotePreviewData& d)
{
    DebitNote note;
    note.debitNoteNumber = d.debitNoteNumber.isEmpty() ? u"DN-XXXXXX"_s : d.debitNoteNumber;
    note.issueDate = d.issueDate;
    note.dueDate = d.dueDate;
    copyClientDetails(note, d);
    // Set after copyClientDetails, so the placeholder stands whatever that call wrote.
    note.clientName = d.clientName.isEmpty() ? u"Client Name"_s : d.clientName;
    note.originalInvoiceNumber = d.originalInvoiceNumber;
    // An absent reason and an empty one both give the placeholder; testing for absence first keeps
    // the dereference valid.
    note.reason = !d.reason || d.reason->isEmpty() ? u"Reason for debit note"_s : *d.reason;
    note.notes = d.notes;
    for (const LineItemDraft& draft : d.items)
        note.items.append(lineItemFromDraft(draft));
    note.paymentType = d.paymentType;
    note.paymentTerms = d.paymentTerms;
    copyAmountOverrides(note, d);
    note.iban = d.iban;
    note.currency = d.currency;
    note.status = DocumentStatus::sent;
    note.isCopy = isCopy;
    return note;
}

QCoro::Task<std::optional<QByteArray>> DebitNotePreviewService::buildPreviewPdf(bool isCopy, QString language,
    DebitNotePreviewData data)
{
    try {
        // Taken before the wait, because the service may be destroyed while the profile loads. The
        // ticket must be tested before m_render or another member is used again.
        const auto ticket = m_guard.ticket();
        auto loading = m_profiles.load();
        const std::optional<CompanyProfile> profile = co_await std::move(loading);
        if (!ticket || !profile)
            co_return std::nullopt;
        DebitNote note = previewDebitNote(isCopy, data);
        auto render = m_render(std::move(note), *profile, language, data.showAmountInWords, data.showPaymentTerms);
        // Awaiting inside the try block lets the handler catch a failure of the rendering too.
        co_return co_await std::move(render);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace quorvane

/*
 * Builds the debit note preview's data from the editor's form in one pass. Each helper takes only
 * the part of the form it reads and fills its own fields of one shared result, and nothing is kept
 * between calls.
 */
#include "finance/notes/DebitNotePreviewForm.h"

#include "core/util/TextHelpers.h"
#include "finance/editor/InvoiceEditorFields.h"

namespace quorvane {

namespace {

void readDebitNoteDocument(const DebitNotePreviewDocument& form, DebitNotePreviewData& d)
{
    d.debitNoteNumber = form.debitNoteNumberText();
    d.issueDate = form.issueDate();
    d.dueDate = form.dueDate();
    d.originalInvoiceNumber = trimToNull(form.originalInvoiceNumberText());
}

void readDebitNoteClient(const DebitNotePreviewClient& form, DebitNotePreviewData& d)
{
    d.clientName = form.clientNameText();
    d.clientMol = trimToNull(form.clientMolText());
    d.clientEik = trimToNull(form.clientEikText());
    d.clientEmail = trimToNull(form.clientEmailText());
    d.clientAddress = trimToNull(form.clientAddressText());
    d.clientVatNumber = trimToNull(form.clientVatNumberText());
    d.clientPhoneNumber = trimToNull(form.clientPhoneNumberText());
}

void readDebitNoteContent(const DebitNotePreviewContent& form, DebitNotePreviewData& d)
{
    d.iban = trimToNull(form.ibanText());
    d.reason = form.previewReason();
    d.notes = form.previewNotes();
    // Set before the loop below, which reads it back from `d` to choose the item types.
    d.paymentType = form.paymentType();
    // Taken by value, so the type can be changed on the copy that goes into the preview.
    for (LineItemDraft draft : form.lineDrafts()) {
        // A line with no item type yet is still listed, and stays without one.
        if (draft.itemType)
            draft.itemType = itemTypeForPaymentType(*draft.itemType, d.paymentType);
        d.items.append(draft);
    }
    d.paymentTerms = trimToNull(form.paymentTermsText());
}

} // namespace

DebitNotePreviewData debitNotePreviewDataFromForm(const DebitNotePreviewForm& form)
{
    DebitNotePreviewData d;
    readDebitNoteDocument(form, d);
    readDebitNoteClient(form, d);
    readDebitNoteContent(form, d);
    readPreviewAmounts(form, d);
    d.showAmountInWords = true;
    d.showPaymentTerms = true;
    return d;
}

} // namespace quorvane

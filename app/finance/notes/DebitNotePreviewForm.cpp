#include "finance/notes/DebitNotePreviewForm.h"

#include "finance/editor/InvoiceEditorFields.h"
#include "finance/notes/NoteFieldText.h"

namespace quorvane {

namespace {

using noteFields::trimmedOrNone;

void readDebitNoteDocument(const DebitNotePreviewDocument& form, DebitNotePreviewData& d)
{
    d.debitNoteNumber = form.debitNoteNumberText();
    d.issueDate = form.issueDate();
    d.dueDate = form.dueDate();
    d.originalInvoiceNumber = trimmedOrNone(form.originalInvoiceNumberText());
}

void readDebitNoteClient(const DebitNotePreviewClient& form, DebitNotePreviewData& d)
{
    d.clientName = form.clientNameText();
    d.clientMol = trimmedOrNone(form.clientMolText());
    d.clientEik = trimmedOrNone(form.clientEikText());
    d.clientEmail = trimmedOrNone(form.clientEmailText());
    d.clientAddress = trimmedOrNone(form.clientAddressText());
    d.clientVatNumber = trimmedOrNone(form.clientVatNumberText());
    d.clientPhoneNumber = trimmedOrNone(form.clientPhoneNumberText());
}

void readDebitNoteContent(const DebitNotePreviewContent& form, DebitNotePreviewData& d)
{
    d.iban = trimmedOrNone(form.ibanText());
    d.reason = form.previewReason();
    d.notes = form.previewNotes();
    d.paymentType = form.paymentType();
    for (LineItemDraft draft : form.lineDrafts()) {
        if (draft.itemType)
            draft.itemType = itemTypeForPaymentType(*draft.itemType, d.paymentType);
        d.items.append(draft);
    }
    d.paymentTerms = trimmedOrNone(form.paymentTermsText());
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

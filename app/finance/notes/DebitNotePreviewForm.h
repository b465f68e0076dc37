#pragma once

// What the debit-note preview reads of the debit-note editor: the form's texts and values, its
// preview revision, and the flush of a waiting preview refresh. The editor's state implements it;
// the preview turns it into DebitNotePreviewData.

#include "core/runtime/Instant.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/editor/PreviewAmountsForm.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorvane {

// Cut by what it is: the document, the client, what the note says, the amounts, and the preview's
// revision. The editor's state implements them all; tests give their own.

// The note's number, dates, the invoice it corrects, and the copy flag.
class DebitNotePreviewDocument {
public:
    virtual ~DebitNotePreviewDocument() = default;
    virtual QString debitNoteNumberText() const = 0;
    virtual Instant issueDate() const = 0;
    virtual Instant dueDate() const = 0;
    virtual QString originalInvoiceNumberText() const = 0;
    virtual bool isCopy() const = 0;
};

// The client as typed.
class DebitNotePreviewClient {
public:
    virtual ~DebitNotePreviewClient() = default;
    virtual QString clientNameText() const = 0;
    virtual QString clientMolText() const = 0;
    virtual QString clientEikText() const = 0;
    virtual QString clientEmailText() const = 0;
    virtual QString clientAddressText() const = 0;
    virtual QString clientVatNumberText() const = 0;
    virtual QString clientPhoneNumberText() const = 0;
};

// What the note says: its reason, notes, lines and their direction, terms and bank account.
class DebitNotePreviewContent {
public:
    virtual ~DebitNotePreviewContent() = default;
    // The reason and the notes as a save of the form would store them.
    virtual std::optional<QString> previewReason() const = 0;
    virtual std::optional<QString> previewNotes() const = 0;
    virtual QList<LineItemDraft> lineDrafts() const = 0;
    virtual PaymentType paymentType() const = 0;
    virtual QString paymentTermsText() const = 0;
    virtual QString ibanText() const = 0;
};

// The preview's revision and the flush of a waiting refresh.
class DebitNotePreviewRevision {
public:
    virtual ~DebitNotePreviewRevision() = default;
    // Goes up by one after each quiet period of editing.
    virtual qint64 previewRevision() const = 0;
    // A waiting refresh happens now: the quiet period is cut short and the revision goes up.
    virtual void flushPreview() = 0;
    // Runs after every revision step.
    virtual void setPreviewRevisionListener(std::function<void()> listener) = 0;
};

// Every part at once: what the preview is given.
class DebitNotePreviewForm : public DebitNotePreviewDocument,
                             public DebitNotePreviewClient,
                             public DebitNotePreviewContent,
                             public PreviewAmountsForm,
                             public DebitNotePreviewRevision {
};

// Texts as typed for the number and the client, trimmed (none when empty) for the other texts, the
// line item types for the form's direction, the tax texts with "," or "." as separator, and both
// display switches on (the pane puts the preferences in).
DebitNotePreviewData debitNotePreviewDataFromForm(const DebitNotePreviewForm& form);

} // namespace quorvane

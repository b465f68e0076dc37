#pragma once

// What the debit-note preview reads of the debit-note editor: the form's texts and values, its
// preview revision, and the flush of a waiting preview refresh. The editor's state implements it;
// the preview turns it into DebitNotePreviewData.

#include "core/runtime/Instant.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorvane {

class DebitNotePreviewForm {
public:
    virtual ~DebitNotePreviewForm() = default;
    virtual QString debitNoteNumberText() const = 0;
    virtual QString clientNameText() const = 0;
    virtual Instant issueDate() const = 0;
    virtual Instant dueDate() const = 0;
    virtual QString clientMolText() const = 0;
    virtual QString clientEikText() const = 0;
    virtual QString ibanText() const = 0;
    virtual QString clientEmailText() const = 0;
    virtual QString clientAddressText() const = 0;
    virtual QString clientVatNumberText() const = 0;
    virtual QString clientPhoneNumberText() const = 0;
    virtual QString originalInvoiceNumberText() const = 0;
    // The reason and the notes as a save of the form would store them.
    virtual std::optional<QString> previewReason() const = 0;
    virtual std::optional<QString> previewNotes() const = 0;
    virtual QList<LineItemDraft> lineDrafts() const = 0;
    virtual PaymentType paymentType() const = 0;
    virtual QString paymentTermsText() const = 0;
    virtual QString taxRateText() const = 0;
    virtual QString taxAmountText() const = 0;
    virtual QString totalAmountText() const = 0;
    virtual std::optional<double> sourceTotalAmount() const = 0;
    virtual QString currency() const = 0;
    virtual bool isCopy() const = 0;
    // Goes up by one after each quiet period of editing.
    virtual qint64 previewRevision() const = 0;
    // A waiting refresh happens now: the quiet period is cut short and the revision goes up.
    virtual void flushPreview() = 0;
    // Runs after every revision step.
    virtual void setPreviewRevisionListener(std::function<void()> listener) = 0;
};

// Texts as typed for the number and the client, trimmed (none when empty) for the other texts, the
// line item types for the form's direction, the tax texts with "," or "." as separator, and both
// display switches on (the pane puts the preferences in).
DebitNotePreviewData debitNotePreviewDataFromForm(const DebitNotePreviewForm& form);

} // namespace quorvane

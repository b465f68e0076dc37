#pragma once

// The state of an open credit- or debit-note editor: its texts and values, the line drafts, what
// was carried over from the stored note, and the snapshot that decides whether leaving loses
// anything. The screen binds its controls to these values; the note actions read them. The line
// dialog belongs to the screen: the state takes the line it returned.

#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/editor/InvoiceEditorText.h"
#include "finance/notes/DebitNotePreviewForm.h"
#include "finance/notes/NoteAdoption.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

enum class NoteKind { credit, debit };

// The legal remark a new note carries in its notes, in both interface languages.
extern const QString kNoteLegalRemark;

class NoteEditorFields {
public:
    NoteEditorFields(NoteKind kind, const Instant& now);
    NoteEditorFields(const NoteEditorFields&) = delete;
    NoteEditorFields& operator=(const NoteEditorFields&) = delete;

    static std::unique_ptr<NoteEditorFields> fromCreditNote(const std::optional<CreditNote>& note, const Instant& now);
    static std::unique_ptr<NoteEditorFields> fromDebitNote(const std::optional<DebitNote>& note, const Instant& now);

    // The status a new note starts with: a debit note and a credit note we issue (correcting
    // our sales) are sent, a credit note from a supplier (correcting a purchase) is received.
    static DocumentStatus newNoteStatus(NoteKind kind, std::optional<PaymentType> type);
    // Sets the payment type; the status of a note not stored yet follows it while it is still the
    // one the note started with.
    void setPaymentType(std::optional<PaymentType> type, bool stored);

    const NoteKind kind;

    InvoiceEditorText number;
    InvoiceEditorText clientName;
    InvoiceEditorText clientEmail;
    InvoiceEditorText clientAddress;
    InvoiceEditorText clientVatNumber;
    InvoiceEditorText clientPhoneNumber;
    InvoiceEditorText clientMol;
    InvoiceEditorText clientEik;
    InvoiceEditorText iban;
    InvoiceEditorText originalInvoiceNumber;
    InvoiceEditorText notes;
    InvoiceEditorText paymentTerms;
    InvoiceEditorText taxRate;
    InvoiceEditorText taxAmount;
    InvoiceEditorText totalAmount;

    Instant issueDate;
    // A credit note may have none; a debit note always has one.
    std::optional<Instant> dueDate;
    QString currency = QStringLiteral("EUR");
    // A credit note may have none; a debit note always has one.
    std::optional<PaymentType> paymentType = PaymentType::debit;
    DocumentStatus status = DocumentStatus::received;
    bool isCopy = false;
    std::optional<Json> exchangeRates;
    std::optional<Instant> exchangeRateDate;
    std::optional<Instant> paymentTermStartDate;
    std::optional<double> sourceTotalAmount;
    // Kept so that a save keeps the stored reason and notes while the notes text is unchanged.
    std::optional<QString> loadedNotes;
    std::optional<QString> loadedReason;
    QList<LineItemDraft> lineItems;
    bool isNumberAuto = true;

    // The fifteen texts in snapshot order.
    QList<InvoiceEditorText*> texts();
    QList<const InvoiceEditorText*> texts() const;

    // JSON text of the 23 values an edit can change (raw texts, dates as ISO-8601, member names).
    // Not in it: the vehicle identity of lines, the rates and their date, the payment-term start,
    // the source total and the loaded notes and reason.
    QString snapshot() const;

    void updateNumberAuto();
    // The client texts from the customer, each missing value blank; none changes nothing.
    void fillClientFromCustomer(const std::optional<Customer>& customer);

    // The highest position plus 1, 0 without lines: gaps left by removals are not reused.
    qint64 nextLinePosition() const;
    void removeLine(qsizetype index);
    // The line as the line dialog edits it.
    InvoiceLineItem lineForEditing(qsizetype index) const;
    // The dialog's answer for the line at `index`: the draft keeps its identity, vehicle, item
    // type, unit and work order, and takes what the dialog edits. None changes nothing.
    void applyEditedLine(qsizetype index, const std::optional<InvoiceLineItem>& returned);
    // A line the dialog added goes to the end at the next position. None changes nothing.
    void appendLine(const std::optional<InvoiceLineItem>& returned);
};

// The dates the note's pickers offer: from the earlier of 2020-01-01 and the note's own date to
// ten years after today, so a note can always be dated today and keeps its own date.
struct NoteDateRange {
    QDate first;
    QDate last;
};
NoteDateRange noteDatePickerRange(const QDate& today, const std::optional<QDate>& noteDate);

// Redraws of the debit preview: each change restarts one 300 ms timer; when it fires while the
// editor is shown, the editor's revision goes up by one.
class PreviewRefreshDebouncer {
public:
    static constexpr Clock::Duration kDelay{300};

    PreviewRefreshDebouncer(Clock& clock, std::function<bool()> isShown, std::function<void()> bumpRevision);
    void attach(NoteEditorFields& fields);
    void schedule();
    // Drops the pending redraw; the fields are still followed.
    void cancelPending() { m_timer.cancel(); }
    // Drops the pending redraw and stops following the fields.
    void cancel();
    bool isPending() const { return m_timer.isPending(); }

private:
    Clock& m_clock;
    std::function<bool()> m_isShown;
    std::function<void()> m_bump;
    TimerHandle m_timer;
    QList<QMetaObject::Connection> m_connections;
};

class NoteEditorState {
public:
    virtual ~NoteEditorState();

    NoteEditorFields& fields() { return *m_fields; }
    const NoteEditorFields& fields() const { return *m_fields; }

    // The screen is drawn for the first time: the baseline becomes the opening snapshot.
    void finishOpening();
    // The values as they stand were stored and the editor stays open (E-mail): they become the
    // baseline, so leaving asks nothing.
    void markStored();
    // The screen closed: listeners and timers end, nothing more is drawn or told.
    virtual void close();
    bool isShown() const { return m_shown; }

    bool hasUnsavedChanges() const;

    bool isInitializing() const { return m_initializing; }
    bool isSaving = false;
    bool isPrinting = false;
    bool lookupInProgress = false;

    void setIsCopy(bool value);
    void setStatus(DocumentStatus status);
    void setCurrency(const QString& code);
    void setIssueDate(const Instant& date);
    void setDueDate(const Instant& date);
    void fillClientFromCustomer(const std::optional<Customer>& customer);
    void removeLine(qsizetype index);
    void applyEditedLine(qsizetype index, const std::optional<InvoiceLineItem>& returned);
    void appendLine(const std::optional<InvoiceLineItem>& returned);

protected:
    NoteEditorState(std::unique_ptr<NoteEditorFields> fields, std::function<void()> redraw);
    // The editor's own reasons to count as unsaved before its snapshot is compared.
    virtual bool mustStillBeSaved() const { return false; }
    // After every change of the fields.
    virtual void changed();

private:
    std::unique_ptr<NoteEditorFields> m_fields;
    std::function<void()> m_redraw;
    QString m_openingSnapshot;
    std::optional<QString> m_baseline;
    bool m_initializing = true;
    bool m_shown = true;
    QList<QMetaObject::Connection> m_connections;
};

class CreditNoteEditorState final : public NoteEditorState, public NoteEditorAdoption<CreditNote> {
public:
    struct Opening {
        std::optional<CreditNote> note;
        // Opened on the result of an import that has no id yet.
        bool importedAndUnsaved = false;
        // The source PDF of such an import.
        std::optional<QByteArray> sourcePdf;
        Instant now;
    };
    CreditNoteEditorState(Opening opening, std::function<void()> redraw = {});

    void setPaymentType(std::optional<PaymentType> type);
    const std::optional<CreditNote>& storedNote() const { return m_stored; }

    bool isShown() const override { return NoteEditorState::isShown(); }
    void setStoredNote(const CreditNote& note) override { m_stored = note; }
    void setStatusField(DocumentStatus status) override { setStatus(status); }
    void setNumberText(const QString& number) override { fields().number.setText(number); }

protected:
    bool mustStillBeSaved() const override;

private:
    std::optional<CreditNote> m_stored;
    bool m_importedAndUnsaved;
    bool m_hasSourcePdf;
};

class DebitNoteEditorState final : public NoteEditorState, public NoteEditorAdoption<DebitNote>, public DebitNotePreviewForm {
public:
    DebitNoteEditorState(std::optional<DebitNote> note, Clock& clock, const Instant& now, std::function<void()> redraw = {});

    // Only "debit" and "credit"; any other name fails with ArgumentError and changes nothing.
    void setPaymentType(const QString& memberName);
    const std::optional<DebitNote>& storedNote() const { return m_stored; }

    // What the live preview pane watches.
    qint64 previewRevision() const override { return m_revision; }
    void schedulePreviewRefresh() { m_debouncer.schedule(); }
    bool hasPendingPreviewRefresh() const { return m_debouncer.isPending(); }
    // Runs after every revision step (the pane builds its request again).
    void setPreviewRevisionListener(std::function<void()> listener) override { m_revisionListener = std::move(listener); }
    void flushPreview() override;

    // The form as the preview reads it.
    QString debitNoteNumberText() const override { return fields().number.text(); }
    QString clientNameText() const override { return fields().clientName.text(); }
    Instant issueDate() const override { return fields().issueDate; }
    Instant dueDate() const override { return fields().dueDate.value_or(fields().issueDate); }
    QString clientMolText() const override { return fields().clientMol.text(); }
    QString clientEikText() const override { return fields().clientEik.text(); }
    QString ibanText() const override { return fields().iban.text(); }
    QString clientEmailText() const override { return fields().clientEmail.text(); }
    QString clientAddressText() const override { return fields().clientAddress.text(); }
    QString clientVatNumberText() const override { return fields().clientVatNumber.text(); }
    QString clientPhoneNumberText() const override { return fields().clientPhoneNumber.text(); }
    QString originalInvoiceNumberText() const override { return fields().originalInvoiceNumber.text(); }
    std::optional<QString> previewReason() const override;
    std::optional<QString> previewNotes() const override;
    QList<LineItemDraft> lineDrafts() const override { return fields().lineItems; }
    PaymentType paymentType() const override { return fields().paymentType.value_or(PaymentType::debit); }
    QString paymentTermsText() const override { return fields().paymentTerms.text(); }
    QString taxRateText() const override { return fields().taxRate.text(); }
    QString taxAmountText() const override { return fields().taxAmount.text(); }
    QString totalAmountText() const override { return fields().totalAmount.text(); }
    std::optional<double> sourceTotalAmount() const override { return fields().sourceTotalAmount; }
    QString currency() const override { return fields().currency; }
    bool isCopy() const override { return fields().isCopy; }
    // The pending redraw is dropped and, while the editor is shown, the revision goes up at once.
    void refreshPreviewNow();
    void close() override;

    bool isShown() const override { return NoteEditorState::isShown(); }
    void setStoredNote(const DebitNote& note) override { m_stored = note; }
    void setStatusField(DocumentStatus status) override { setStatus(status); }
    void setNumberText(const QString& number) override { fields().number.setText(number); }

protected:
    void changed() override;

private:
    std::optional<DebitNote> m_stored;
    void bumpPreviewRevision();

    qint64 m_revision = 0;
    std::function<void()> m_revisionListener;
    PreviewRefreshDebouncer m_debouncer;
};

} // namespace quorvane

namespace quorvane {

// What a note page offers and enables, from the editor's flags and the window's width alone: the
// actions check the note themselves when they run.
struct NoteEditorFlags {
    bool isInitializing = false;
    bool isSaving = false;
    bool isPrinting = false;
};

struct NoteActionAvailability {
    bool wide = false;
    // The credit page carries the actions in its app bar when wide, else in the action bar.
    bool actionsInAppBar = false;
    bool showActionBar = false;
    bool emailShown = true;
    bool emailEnabled = false;
    bool printEnabled = false;
    bool saveEnabled = false;
    // Debit page while saving: save stays enabled, a press does nothing.
    bool saveRuns = false;
    bool closeEnabled = false;
    bool closeRuns = false;
    // The action bar's own two flags.
    bool busy = false;
    bool printBusy = false;
};

inline constexpr int kNoteWideWindowWidth = 600;

NoteActionAvailability noteActionAvailability(NoteKind kind, int windowWidth, const NoteEditorFlags& flags);

// "Create Credit Note" for a note without id, else "Edit Credit Note"; the debit twin alike.
QString noteEditorTitle(NoteKind kind, bool hasId, Language language);

} // namespace quorvane

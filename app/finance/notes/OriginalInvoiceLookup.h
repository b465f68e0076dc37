#pragma once

// The look-up of a note's original invoice in the note editors: the invoice found by the number
// typed, its client and commercial values copied into the note, its lines loaded on request, the
// outcome told in a message. The editor state implements NoteLookupTarget; the automatic look-up
// runs 600 ms after the last change of the number, on the clock it is given.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/notes/InvoiceNoteSearch.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class FieldEncryption;
class InvoiceRepository;

class OriginalInvoiceLookup {
public:
    OriginalInvoiceLookup(InvoiceRepository& invoices, const FieldEncryption& fields) : m_invoices(&invoices), m_fields(&fields) {}
    virtual ~OriginalInvoiceLookup() = default;
    virtual QCoro::Task<InvoiceNumberLookup> findByNumber(QString number);

protected:
    // For look-ups that answer from elsewhere (tests).
    OriginalInvoiceLookup() = default;

private:
    InvoiceRepository* m_invoices = nullptr;
    const FieldEncryption* m_fields = nullptr;
};

// The note's text fields that the look-up reads and writes.
enum class NoteLookupField {
    clientName, clientEmail, clientAddress, clientVatNumber, clientPhoneNumber, clientEik, clientMol, iban,
    taxRate, paymentTerms, taxAmount, totalAmount, originalInvoiceNumber
};

enum class NoteSnackKind { error, warning, info, success };

// What an open note editor offers the look-up.
class NoteLookupTarget {
public:
    virtual ~NoteLookupTarget() = default;
    // The editor is still on screen: messages are shown and timers act only then.
    virtual bool isShown() const = 0;
    virtual bool isCreditNote() const = 0;
    virtual Language language() const = 0;
    virtual QString fieldText(NoteLookupField field) const = 0;
    virtual void setFieldText(NoteLookupField field, const QString& text) = 0;
    virtual Instant issueDate() const = 0;
    virtual void setDueDate(const Instant& due) = 0;
    virtual void setPaymentType(PaymentType type) = 0;
    virtual void setCurrency(const QString& currency) = 0;
    virtual void replaceLineDrafts(const QList<LineItemDraft>& drafts) = 0;
    virtual void setLookupInProgress(bool busy) = 0;
    virtual void setFoundInvoice(const Invoice& invoice) = 0;
    virtual std::optional<Invoice> foundInvoice() const = 0;
    virtual QString lastLoadedInvoiceNumber() const = 0;
    virtual void setLastLoadedInvoiceNumber(const QString& number) = 0;
    virtual void showSnack(NoteSnackKind kind, const QString& text) = 0;
    // The debit editor redraws its preview after a change.
    virtual void schedulePreviewRefresh() {}
};

// The shortest text that reads back as the number, always with a decimal point ("20.0").
QString noteDecimalText(double value);
// A line of the invoice as a debit-note draft: position 0, no work order (a credit-note draft
// takes every field, lineItemDraftFrom).
LineItemDraft debitLineDraftFromInvoiceLine(const InvoiceLineItem& line);

class NoteInvoiceLookupController {
public:
    static constexpr Clock::Duration kLookupDelay{600};

    NoteInvoiceLookupController(NoteLookupTarget& target, OriginalInvoiceLookup& lookup, Clock& clock);
    ~NoteInvoiceLookupController();

    // The number field changed: a look-up (only filling empty client fields) 600 ms after the
    // last change, unless the text is blank or the invoice just loaded.
    void scheduleInvoiceLookup(const QString& text);
    void runScheduledLookup(const QString& scheduledFor);
    // Only the newest of overlapping look-ups applies its answer and clears the busy flag. A look-up
    // ends the one the typing has scheduled.
    QCoro::Task<void> lookUpOriginalInvoice(QString number, bool loadLines = false, bool onlyFillEmpty = false);
    void applyFoundInvoice(const Invoice& invoice, bool onlyFillEmpty);
    void loadLinesFromInvoice();
    // The editor closed: the pending timer ends and late answers change nothing.
    void close();

private:
    NoteLookupTarget& m_target;
    OriginalInvoiceLookup& m_lookup;
    Clock& m_clock;
    TimerHandle m_timer;
    std::uint64_t m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    AsyncGuard m_guard;
};

} // namespace quorvane

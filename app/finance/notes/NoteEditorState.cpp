/*
 * Keeps the values of an open credit- or debit-note editor and decides whether leaving would lose
 * anything. The fields are filled from a stored note or with new-note defaults, and written as one
 * text whose comparison with a baseline reveals edits. Text edits reach the state through signals,
 * while other values go through setters that end in changed(); both ask for a redraw, and for a
 * debit note also start the delayed preview refresh. The baseline exists only after
 * finishOpening(), and close() ends the listening. The functions at the end derive button states
 * and the title from plain flags.
 */
#include "finance/notes/NoteEditorState.h"

#include "core/runtime/AppErrors.h"
#include "finance/editor/EditorSnapshotWriter.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/notes/NoteEditorActions.h"
#include "finance/notes/OriginalInvoiceLookup.h"

#include <algorithm>

namespace quorvane {

const QString kNoteLegalRemark = QStringLiteral(
    "Съгласно чл. 7 , ал. 1 от Закона за счетоводство, чл. 114 от ЗДДС и чл. 78 от ППЗДДС печат и подпис не са "
    "задължителни реквизити  на фактурата");

namespace {

QString orEmpty(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

// No override gives a blank text, which keeps it apart from an override of 0.
QString optionalDecimal(const std::optional<double>& value)
{
    return value ? noteDecimalText(*value) : QString();
}

// Overwrites the new-note defaults, the legal remark included: a stored note without notes shows
// an empty box. The number is passed in because the two note types name it differently; due date
// and payment type are left to the callers.
template <typename Note>
void fillFromNote(NoteEditorFields& f, const Note& n, const QString& number)
{
    f.number.setText(number);
    f.clientName.setText(n.clientName);
    f.clientEmail.setText(orEmpty(n.clientEmail));
    f.clientAddress.setText(orEmpty(n.clientAddress));
    f.clientVatNumber.setText(orEmpty(n.clientVatNumber));
    f.clientPhoneNumber.setText(orEmpty(n.clientPhoneNumber));
    f.clientMol.setText(orEmpty(n.clientMol));
    f.clientEik.setText(orEmpty(n.clientEik));
    f.iban.setText(orEmpty(n.iban));
    f.originalInvoiceNumber.setText(orEmpty(n.originalInvoiceNumber));
    f.notes.setText(orEmpty(n.notes));
    f.paymentTerms.setText(orEmpty(n.paymentTerms));
    f.taxRate.setText(noteDecimalText(n.taxRate));
    f.taxAmount.setText(optionalDecimal(n.taxAmountOverride));
    f.totalAmount.setText(optionalDecimal(n.totalAmountOverride));
    f.issueDate = n.issueDate;
    f.currency = n.currency.isEmpty() ? QStringLiteral("EUR") : n.currency;
    f.status = n.status;
    f.isCopy = n.isCopy;
    f.exchangeRates = n.exchangeRates;
    f.exchangeRateDate = n.exchangeRateDate;
    f.paymentTermStartDate = n.paymentTermStartDate;
    f.sourceTotalAmount = n.sourceTotalAmount;
    // Kept as optionals beside the visible text, so that an untouched notes box can be told from
    // an edited one when the reason and notes are worked out.
    f.loadedNotes = n.notes;
    f.loadedReason = n.reason;
    f.lineItems.clear();
    for (const InvoiceLineItem& line : n.items)
        f.lineItems.append(lineItemDraftFrom(line));
    // Set directly, since no listener follows the number text yet when the fields are being
    // filled. A number of blanks only counts as automatic.
    f.isNumberAuto = number.trimmed().isEmpty();
}

} // namespace

// The status initializer reads paymentType, which works because paymentType is declared before
// status and already holds its default, debit. Both kinds therefore start as sent.
NoteEditorFields::NoteEditorFields(NoteKind k, const Instant& now)
    : kind(k), notes(kNoteLegalRemark), issueDate(now), dueDate(addLocalCalendarDays(now, 30)),
      status(newNoteStatus(k, paymentType))
{
    // The rate is shown as the stored value would read back, so a new note shows "20.0".
    taxRate.setText(QStringLiteral("20"));
    taxRate.setText(noteDecimalText(20));
}

// Received needs both a credit note and the credit direction; a credit note without a direction
// counts as sent.
DocumentStatus NoteEditorFields::newNoteStatus(NoteKind kind, std::optional<PaymentType> type)
{
    return kind == NoteKind::credit && type == PaymentType::credit ? DocumentStatus::received : DocumentStatus::sent;
}

void NoteEditorFields::setPaymentType(std::optional<PaymentType> type, bool stored)
{
    // The status is compared with the start status of the old type, so this must run before
    // paymentType is overwritten. Example: a new credit note goes from debit to credit; its status
    // is sent, equal to the old start status, and becomes received. Had the user picked another
    // status, it would stay.
    if (!stored && status == newNoteStatus(kind, paymentType))
        status = newNoteStatus(kind, type);
    paymentType = type;
}

std::unique_ptr<NoteEditorFields> NoteEditorFields::fromCreditNote(const std::optional<CreditNote>& note, const Instant& now)
{
    auto f = std::make_unique<NoteEditorFields>(NoteKind::credit, now);
    if (note) {
        fillFromNote(*f, *note, note->creditNoteNumber);
        // Replaces the default of 30 days after today even when the note has no due date, so such
        // a note doesn't gain one by being opened.
        f->dueDate = note->dueDate;
        // Assigned directly and not through setPaymentType(), so the status just loaded isn't
        // recalculated.
        f->paymentType = note->paymentType;
    }
    return f;
}

std::unique_ptr<NoteEditorFields> NoteEditorFields::fromDebitNote(const std::optional<DebitNote>& note, const Instant& now)
{
    auto f = std::make_unique<NoteEditorFields>(NoteKind::debit, now);
    if (note) {
        fillFromNote(*f, *note, note->debitNoteNumber);
        f->dueDate = note->dueDate;
        f->paymentType = note->paymentType;
    }
    return f;
}

// The order is tied to textKeys in snapshot(), where keys and texts are paired by position. A new
// text has to be added to both overloads and to the keys at the same place.
QList<InvoiceEditorText*> NoteEditorFields::texts()
{
    return {&number, &clientName, &clientEmail, &clientAddress, &clientVatNumber, &clientPhoneNumber, &clientMol,
        &clientEik, &iban, &originalInvoiceNumber, &notes, &paymentTerms, &taxRate, &taxAmount, &totalAmount};
}

QList<const InvoiceEditorText*> NoteEditorFields::texts() const
{
    return {&number, &clientName, &clientEmail, &clientAddress, &clientVatNumber, &clientPhoneNumber, &clientMol,
        &clientEik, &iban, &originalInvoiceNumber, &notes, &paymentTerms, &taxRate, &taxAmount, &totalAmount};
}

// The result is compared as a whole string, so the same values must give the same text: keys keep
// a fixed order, and a missing payment type is written as null. A value left out here can change
// without the editor asking before it is left.
QString NoteEditorFields::snapshot() const
{
    static constexpr const char* textKeys[] = {"number", "clientName", "clientEmail", "clientAddress",
        "clientVatNumber", "clientPhoneNumber", "clientMol", "clientEik", "iban", "originalInvoiceNumber", "notes",
        "paymentTerms", "taxRate", "taxAmount", "totalAmount"};
    EditorSnapshotWriter w(1024 + lineItems.size() * 400);
    w.open(u'{');
    w.texts(textKeys, texts());
    w.key(QLatin1String("issueDate"));
    w.instant(issueDate);
    w.key(QLatin1String("dueDate"));
    w.instant(dueDate);
    w.key(QLatin1String("currency"));
    w.text(QStringView(currency));
    w.key(QLatin1String("paymentType"));
    if (paymentType)
        w.text(QStringView(enumName(*paymentType)));
    else
        w.null();
    w.key(QLatin1String("status"));
    w.text(QStringView(enumName(status)));
    w.key(QLatin1String("isCopy"));
    w.flag(isCopy);
    w.key(QLatin1String("isNumberAuto"));
    w.flag(isNumberAuto);
    w.key(QLatin1String("lineItems"));
    writeLineDraftsSnapshot(w, lineItems);
    w.close(u'}');
    return w.take();
}

void NoteEditorFields::updateNumberAuto()
{
    isNumberAuto = number.text().trimmed().isEmpty();
}

// Every client text is overwritten, also with a blank, so nothing of a previously chosen customer
// stays behind.
void NoteEditorFields::fillClientFromCustomer(const std::optional<Customer>& customer)
{
    if (!customer)
        return;
    const Customer& c = *customer;
    clientName.setText(c.name);
    clientEmail.setText(c.email);
    clientAddress.setText(orEmpty(c.address));
    clientVatNumber.setText(orEmpty(c.vatNumber));
    clientPhoneNumber.setText(orEmpty(c.phoneNumber));
    // An empty currentMol counts as missing and falls back to responsiblePerson.
    const bool hasMol = c.currentMol && !c.currentMol->isEmpty();
    clientMol.setText(hasMol ? *c.currentMol : orEmpty(c.responsiblePerson));
    clientEik.setText(orEmpty(c.eik));
    iban.setText(orEmpty(c.iban));
}

// Lines at positions 0, 1 and 4 give 5. Once the line at 4 is removed the result is 2, so only the
// number of a removed last line comes up again.
qint64 NoteEditorFields::nextLinePosition() const
{
    if (lineItems.isEmpty())
        return 0;
    const auto highest = std::max_element(lineItems.begin(), lineItems.end(),
        [](const LineItemDraft& a, const LineItemDraft& b) { return a.position < b.position; });
    return highest->position + 1;
}

void NoteEditorFields::removeLine(qsizetype index)
{
    if (index >= 0 && index < lineItems.size())
        lineItems.removeAt(index);
}

// The index must name an existing line; unlike removeLine(), this doesn't check it.
InvoiceLineItem NoteEditorFields::lineForEditing(qsizetype index) const
{
    // The item type is taken back from the draft, so the direction does not matter here.
    return lineItemFromDraft(lineItems.at(index), PaymentType::debit);
}

void NoteEditorFields::applyEditedLine(qsizetype index, const std::optional<InvoiceLineItem>& returned)
{
    if (!returned || index < 0 || index >= lineItems.size())
        return;
    // Works on a copy of the existing draft, so whatever isn't assigned below survives the edit. A
    // field newly made editable in the dialog must be added here, or its change is dropped.
    LineItemDraft draft = lineItems.at(index);
    draft.description = returned->description;
    draft.quantity = returned->quantity;
    draft.unitPrice = returned->unitPrice;
    draft.netAmountOverride = returned->netAmountOverride;
    draft.taxAmountOverride = returned->taxAmountOverride;
    draft.taxRate = returned->taxRate;
    draft.transactionDate = returned->transactionDate;
    draft.sourceDocumentNumber = returned->sourceDocumentNumber;
    draft.sourceCountry = returned->sourceCountry;
    draft.notes = returned->notes;
    lineItems[index] = std::move(draft);
}

void NoteEditorFields::appendLine(const std::optional<InvoiceLineItem>& returned)
{
    if (!returned)
        return;
    LineItemDraft draft = lineItemDraftFrom(*returned);
    // Replaces whatever position the returned line carried, so the new line sorts after the
    // present ones.
    draft.position = nextLinePosition();
    lineItems.append(std::move(draft));
}

NoteDateRange noteDatePickerRange(const QDate& today, const std::optional<QDate>& noteDate)
{
    QDate first(2020, 1, 1);
    // An invalid QDate sorts before every valid one, so without the isValid() test it would become
    // the start of the range. A note dated 2018-05-03 moves the start to that day; one from 2023
    // leaves it at 2020-01-01.
    if (noteDate && noteDate->isValid() && *noteDate < first)
        first = *noteDate;
    return {first, today.addYears(10)};
}

PreviewRefreshDebouncer::PreviewRefreshDebouncer(Clock& clock, std::function<bool()> isShown, std::function<void()> bumpRevision)
    : m_clock(clock), m_isShown(std::move(isShown)), m_bump(std::move(bumpRevision))
{
}

// Meant to be called once per set of fields, as a second call would connect everything twice. The
// listeners hold this object and the fields by address, so both must live as long as the
// connections do.
void PreviewRefreshDebouncer::attach(NoteEditorFields& fields)
{
    // The number listener comes first, so the auto-number flag is right when the preview reads it.
    m_connections.append(QObject::connect(&fields.number, &InvoiceEditorText::changed, [&fields] { fields.updateNumberAuto(); }));
    for (InvoiceEditorText* text : fields.texts())
        m_connections.append(QObject::connect(text, &InvoiceEditorText::changed, [this] { schedule(); }));
}

void PreviewRefreshDebouncer::schedule()
{
    // The new handle takes the place of the earlier timer: edits at 0, 100 and 250 ms lead to a
    // single step at 550 ms. Whether the editor is shown is asked when the timer fires, because it
    // may have closed meanwhile.
    m_timer = m_clock.startTimer(kDelay, [this] {
        if (m_isShown())
            m_bump();
    });
}

// Only the field listeners and the waiting timer end here; a direct schedule() afterwards still
// starts a timer, whose callback then depends on m_isShown.
void PreviewRefreshDebouncer::cancel()
{
    m_timer.cancel();
    for (const QMetaObject::Connection& c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
}

// The snapshot is taken before the first drawing and held aside; the baseline stays unset until
// finishOpening().
NoteEditorState::NoteEditorState(std::unique_ptr<NoteEditorFields> fields, std::function<void()> redraw)
    : m_fields(std::move(fields)), m_redraw(std::move(redraw))
{
    m_openingSnapshot = m_fields->snapshot();
    for (InvoiceEditorText* text : m_fields->texts()) {
        m_connections.append(QObject::connect(text, &InvoiceEditorText::changed, [this] {
            if (m_shown && m_redraw)
                m_redraw();
        }));
    }
}

NoteEditorState::~NoteEditorState()
{
    for (const QMetaObject::Connection& c : m_connections)
        QObject::disconnect(c);
}

// Does nothing while the editor is opening, since finishOpening() would replace the baseline
// anyway.
void NoteEditorState::markStored()
{
    if (!m_initializing)
        m_baseline = m_fields->snapshot();
}

void NoteEditorState::finishOpening()
{
    if (!m_shown)
        return;
    // Uses the snapshot from construction and not the present values, so an edit made before the
    // first drawing still counts as unsaved.
    m_baseline = m_openingSnapshot;
    m_initializing = false;
    if (m_redraw)
        m_redraw();
}

void NoteEditorState::close()
{
    m_shown = false;
    for (const QMetaObject::Connection& c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
}

// Opening and saving count as unsaved, so leaving is questioned during both. After that the
// editor's own reasons come before the comparison. Since the whole snapshot is compared, typing a
// text and restoring it leaves nothing unsaved.
bool NoteEditorState::hasUnsavedChanges() const
{
    if (m_initializing || isSaving)
        return true;
    if (mustStillBeSaved())
        return true;
    if (!m_baseline)
        return false;
    return m_fields->snapshot() != *m_baseline;
}

// Reached by the setters below, not by text edits, which have their own connections.
void NoteEditorState::changed()
{
    if (m_shown && m_redraw)
        m_redraw();
}

void NoteEditorState::setIsCopy(bool value)
{
    m_fields->isCopy = value;
    changed();
}

void NoteEditorState::setStatus(DocumentStatus status)
{
    m_fields->status = status;
    changed();
}

void NoteEditorState::setCurrency(const QString& code)
{
    m_fields->currency = code;
    changed();
}

void NoteEditorState::setIssueDate(const Instant& date)
{
    m_fields->issueDate = date;
    changed();
}

void NoteEditorState::setDueDate(const Instant& date)
{
    m_fields->dueDate = date;
    changed();
}

void NoteEditorState::fillClientFromCustomer(const std::optional<Customer>& customer)
{
    if (!customer)
        return;
    m_fields->fillClientFromCustomer(customer);
    changed();
}

void NoteEditorState::removeLine(qsizetype index)
{
    m_fields->removeLine(index);
    changed();
}

void NoteEditorState::applyEditedLine(qsizetype index, const std::optional<InvoiceLineItem>& returned)
{
    if (!returned)
        return;
    m_fields->applyEditedLine(index, returned);
    changed();
}

void NoteEditorState::appendLine(const std::optional<InvoiceLineItem>& returned)
{
    if (!returned)
        return;
    m_fields->appendLine(returned);
    changed();
}

// The base class is initialized first and reads opening.note before it is moved into m_stored. Of
// the source PDF only its presence is remembered, not its bytes.
CreditNoteEditorState::CreditNoteEditorState(Opening opening, std::function<void()> redraw)
    : NoteEditorState(NoteEditorFields::fromCreditNote(opening.note, opening.now), std::move(redraw)),
      m_stored(std::move(opening.note)), m_importedAndUnsaved(opening.importedAndUnsaved),
      m_hasSourcePdf(opening.sourcePdf.has_value())
{
}

void CreditNoteEditorState::setPaymentType(std::optional<PaymentType> type)
{
    // Only a note with an id counts as stored; an imported note without one still has its status
    // follow the type.
    fields().setPaymentType(type, m_stored && m_stored->id);
    changed();
}

// An import must be saved until the stored note has an id and, if it came with a source PDF, also
// a file URL that isn't blank. setStoredNote() brings in the note that can end this, so an id
// alone isn't enough when the PDF's URL is missing.
bool CreditNoteEditorState::mustStillBeSaved() const
{
    if (!m_importedAndUnsaved)
        return false;
    if (!m_stored || !m_stored->id)
        return true;
    return m_hasSourcePdf && m_stored->fileUrl.value_or(QString()).trimmed().isEmpty();
}

// The fields are read from the note before it is moved into m_stored. The debouncer can be
// attached in the body because the base class has already built the fields.
DebitNoteEditorState::DebitNoteEditorState(std::optional<DebitNote> note, Clock& clock, const Instant& now, std::function<void()> redraw)
    : NoteEditorState(NoteEditorFields::fromDebitNote(note, now), std::move(redraw)), m_stored(std::move(note)),
      m_debouncer(clock, [this] { return isShown(); }, [this] { bumpPreviewRevision(); })
{
    m_debouncer.attach(fields());
}

// Steps the revision even when no refresh was waiting, unlike flushPreview().
void DebitNoteEditorState::refreshPreviewNow()
{
    m_debouncer.cancelPending();
    if (isShown())
        bumpPreviewRevision();
}

// Sets the type without touching the status, as a new debit note is sent in either direction. An
// unknown name throws before changed(), so neither a redraw nor a refresh follows.
void DebitNoteEditorState::setPaymentType(const QString& memberName)
{
    if (memberName == u"debit")
        fields().paymentType = PaymentType::debit;
    else if (memberName == u"credit")
        fields().paymentType = PaymentType::credit;
    else
        throw ArgumentError(QStringLiteral("Unsupported payment type \"%1\"; supported: debit, credit").arg(memberName));
    changed();
}

void DebitNoteEditorState::changed()
{
    NoteEditorState::changed();
    m_debouncer.schedule();
}

void DebitNoteEditorState::bumpPreviewRevision()
{
    // Raised before the listener runs, so the listener already reads the new revision.
    ++m_revision;
    if (m_revisionListener)
        m_revisionListener();
}

void DebitNoteEditorState::flushPreview()
{
    // Only a waiting refresh is pulled forward: the revision is part of the pane's request, so a
    // step without an edit would render the same note again.
    if (!m_debouncer.isPending())
        return;
    m_debouncer.cancelPending();
    if (isShown())
        bumpPreviewRevision();
}

std::optional<QString> DebitNoteEditorState::previewReason() const
{
    return noteReasonFromEditor(fields());
}

std::optional<QString> DebitNoteEditorState::previewNotes() const
{
    return noteNotesFromEditor(fields());
}

// The listener and the debouncer go first, so no preview step can reach the pane while the base
// class closes the editor.
void DebitNoteEditorState::close()
{
    m_revisionListener = nullptr;
    m_debouncer.cancel();
    NoteEditorState::close();
}

// The credit page disables its buttons while opening or saving. The debit page keeps save and
// close looking enabled during a save and uses the separate runs flags to ignore the press. On
// both pages printing alone blocks only another print.
NoteActionAvailability noteActionAvailability(NoteKind kind, int windowWidth, const NoteEditorFlags& flags)
{
    NoteActionAvailability a;
    a.wide = windowWidth >= kNoteWideWindowWidth;
    if (kind == NoteKind::credit) {
        const bool blocked = flags.isInitializing || flags.isSaving;
        // A width of 600 puts the actions in the app bar, 599 in the action bar; exactly one of
        // the two is set.
        a.actionsInAppBar = a.wide;
        a.showActionBar = !a.wide;
        a.emailEnabled = !blocked;
        a.printEnabled = !blocked && !flags.isPrinting;
        a.saveEnabled = !blocked;
        a.saveRuns = !blocked;
        a.closeEnabled = !blocked;
        a.closeRuns = !blocked;
        a.busy = blocked;
        a.printBusy = flags.isPrinting || flags.isSaving;
        return a;
    }
    // The debit page has its action bar at any width. Its e-mail action disappears during a save,
    // and busy covers opening only, with saving reported through printBusy.
    a.showActionBar = true;
    a.emailShown = !flags.isSaving;
    a.emailEnabled = a.emailShown && !flags.isInitializing;
    a.printEnabled = !flags.isPrinting && !flags.isSaving && !flags.isInitializing;
    a.saveEnabled = !flags.isInitializing;
    a.saveRuns = !flags.isInitializing && !flags.isSaving;
    a.closeEnabled = true;
    a.closeRuns = !flags.isInitializing && !flags.isSaving;
    a.busy = flags.isInitializing;
    a.printBusy = flags.isPrinting || flags.isSaving;
    return a;
}

QString noteEditorTitle(NoteKind kind, bool hasId, Language language)
{
    static constexpr TextPair editCredit{"Edit Credit Note", "Редактирай кредитно известие"};
    static constexpr TextPair createDebit{"Create Debit Note", "Създай дебитно известие"};
    static constexpr TextPair editDebit{"Edit Debit Note", "Редактирай дебитно известие"};
    if (kind == NoteKind::credit)
        return (hasId ? editCredit : financeSharedTexts::createCreditNote).pick(language);
    return (hasId ? editDebit : createDebit).pick(language);
}

} // namespace quorvane

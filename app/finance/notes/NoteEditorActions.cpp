/*
 * Turns the fields of a credit or debit note editor into a note, carries its save through, and
 * builds the HTML of the email that goes with it. A save runs checkAndBuild, then submitNote, then
 * the close callback; the first can stop it before anything is stored. The screen may go away
 * during a wait, so it is asked whether it is shown before redraws, messages and closing. The
 * shared state's isSaving bars a second submit while one runs, and m_handedOver tells saveForGuard
 * whether the note was stored.
 */
#include "finance/notes/NoteEditorActions.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/AppErrors.h"
#include "core/util/NumberText.h"
#include "core/util/TextHelpers.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "settings/api/EmailHtml.h"

#include <exception>

namespace quorvane {

namespace {

// The notes box stands for both the reason and the notes: left as loaded, both stay as stored.
bool notesUnchanged(const NoteEditorFields& f)
{
    // Needs a non-empty loaded reason, so a new note doesn't count as unchanged. With the reason
    // Return and no stored notes, an untouched empty box compares equal, and the note keeps Return
    // and its missing notes instead of getting the fallback reason.
    return f.loadedReason && !f.loadedReason->isEmpty() && f.notes.text() == f.loadedNotes.value_or(QString());
}

QString reasonFromEditor(const NoteEditorFields& f)
{
    if (notesUnchanged(f))
        return *f.loadedReason;
    const QString trimmed = f.notes.text().trimmed();
    // Once the box is edited, its text serves as the reason as well as the notes. The reason is
    // never left blank: a cleared box gives the fixed text.
    return trimmed.isEmpty() ? QStringLiteral("See note details") : trimmed;
}

std::optional<QString> notesFromEditor(const NoteEditorFields& f)
{
    if (notesUnchanged(f))
        return f.loadedNotes;
    return trimToNull(f.notes.text());
}

template <typename Note>
void fillFromEditor(Note& n, const NoteEditorFields& f)
{
    n.issueDate = f.issueDate;
    n.clientName = f.clientName.text();
    n.clientMol = emptyToNull(f.clientMol.text());
    n.clientEik = emptyToNull(f.clientEik.text());
    n.clientEmail = emptyToNull(f.clientEmail.text());
    n.clientAddress = emptyToNull(f.clientAddress.text());
    n.clientVatNumber = emptyToNull(f.clientVatNumber.text());
    n.clientPhoneNumber = emptyToNull(f.clientPhoneNumber.text());
    n.iban = emptyToNull(f.iban.text());
    n.paymentTerms = emptyToNull(f.paymentTerms.text());
    n.originalInvoiceNumber = trimToNull(f.originalInvoiceNumber.text());
    n.reason = reasonFromEditor(f);
    n.notes = notesFromEditor(f);
    // The lines are built with the note's payment direction, so it must be settled in the fields
    // before this runs; debit is the fallback.
    const PaymentType direction = f.paymentType.value_or(PaymentType::debit);
    n.items.clear();
    for (const LineItemDraft& draft : f.lineItems)
        n.items.append(lineItemFromDraft(draft, direction));
    n.paymentTermStartDate = f.paymentTermStartDate;
    n.sourceTotalAmount = f.sourceTotalAmount;
    n.exchangeRates = f.exchangeRates;
    n.exchangeRateDate = f.exchangeRateDate;
    n.currency = f.currency;
    n.status = f.status;
    n.isCopy = f.isCopy;
    // A tax rate that can't be read counts as 0, while an unreadable tax or total amount leaves
    // its override empty.
    n.taxRate = noteDecimalFromText(f.taxRate.text()).value_or(0.0);
    n.taxAmountOverride = noteDecimalFromText(f.taxAmount.text());
    n.totalAmountOverride = noteDecimalFromText(f.totalAmount.text());
    // The creation time is left empty for new and stored notes alike.
    n.createdAt.reset();
}

QString kindText(NoteKind kind)
{
    return kind == NoteKind::credit ? QStringLiteral("credit note") : QStringLiteral("debit note");
}

} // namespace

QString noteReasonFromEditor(const NoteEditorFields& fields)
{
    return reasonFromEditor(fields);
}

std::optional<QString> noteNotesFromEditor(const NoteEditorFields& fields)
{
    return notesFromEditor(fields);
}

std::optional<double> noteDecimalFromText(const QString& text)
{
    return parseDecimalText(text);
}

// Empty stored values give a new note without an id, which storeCreditNoteFromEditor later takes
// as a note to create. The due date and payment type are taken as they are, with no default,
// unlike in the debit note builder.
CreditNote buildCreditNoteFromEditor(const std::optional<QString>& storedFileUrl, const std::optional<QString>& storedId,
    const std::optional<Instant>& storedUpdatedAt, const NoteEditorFields& fields)
{
    CreditNote n;
    fillFromEditor(n, fields);
    n.id = storedId;
    n.creditNoteNumber = fields.number.text().trimmed();
    n.dueDate = fields.dueDate;
    n.paymentType = fields.paymentType;
    n.updatedAt = storedUpdatedAt;
    n.fileUrl = storedFileUrl;
    return n;
}

DebitNote buildDebitNoteFromEditor(const std::optional<DebitNote>& stored, const NoteEditorFields& fields)
{
    DebitNote n;
    fillFromEditor(n, fields);
    if (stored) {
        // Id, update time and file link come from the stored note, not from the fields, so the
        // save addresses the same record.
        n.id = stored->id;
        n.updatedAt = stored->updatedAt;
        n.fileUrl = stored->fileUrl;
    }
    n.debitNoteNumber = fields.number.text().trimmed();
    // A debit note always gets a due date. Without one in the fields it is 30 calendar days after
    // issue: issued on 1 March, due on 31 March.
    n.dueDate = fields.dueDate.value_or(addLocalCalendarDays(fields.issueDate, 30));
    n.paymentType = fields.paymentType.value_or(PaymentType::debit);
    return n;
}

QCoro::Task<std::optional<PaymentType>> resolveNotePaymentType(NoteKind kind, QString originalInvoiceNumber,
    std::optional<PaymentType> paymentType, NoteSaveScreen& screen)
{
    // A note that names an original invoice is settled without asking the user. A credit note
    // without a chosen type becomes credit, and a type already chosen is kept.
    if (!originalInvoiceNumber.trimmed().isEmpty()) {
        if (kind == NoteKind::credit)
            co_return paymentType.value_or(PaymentType::credit);
        co_return paymentType;
    }
    // Only a note without an original invoice is put to the user. An empty result, from a hidden
    // screen or from the question itself, makes checkAndBuild stop the save.
    if (!screen.isShown())
        co_return std::nullopt;
    std::optional<PaymentType> chosen = co_await screen.classifyUnlinkedNote();
    co_return chosen;
}

QCoro::Task<bool> confirmOriginalInvoiceLink(QString originalInvoiceNumber, NoteKind kind, OriginalInvoiceLookup& lookup,
    NoteSaveScreen& screen)
{
    const QString number = originalInvoiceNumber.trimmed();
    if (number.isEmpty())
        co_return true;
    bool exists = false;
    try {
        const InvoiceNumberLookup found = co_await lookup.findByNumber(number);
        // Several invoices with the number count as existing too, so only notFound leads to the
        // question below.
        exists = found.outcome != InvoiceNumberLookup::Outcome::notFound;
    } catch (const std::exception&) {
        // A failed look-up doesn't block the save; it is treated as a missing invoice and the user
        // decides.
        exists = false;
    }
    // With the screen gone there is nobody to ask, so the save goes on with the number as typed.
    if (exists || !screen.isShown())
        co_return true;
    const bool confirmed = co_await screen.confirmSaveUnlinked(number, kindText(kind));
    co_return confirmed;
}

QString noteSaveErrorText(NoteKind kind, Language language, const QString& error)
{
    // Only the lead-in follows the language; the error is appended as it came.
    static constexpr TextPair credit{"Error saving credit note: ", "Грешка при запазване на кредитно известие: "};
    static constexpr TextPair debit{"Error saving debit note: ", "Грешка при запазване на дебитно известие: "};
    return (kind == NoteKind::credit ? credit : debit).pick(language) + error;
}

// The steps run from the cheap local checks to those that wait: form, lines, payment direction,
// then the original invoice. An empty result means that the save stops, and nothing has been sent
// for storing at that point.
template <typename Note>
QCoro::Task<std::optional<Note>> NoteSaveAction<Note>::checkAndBuild()
{
    if (!m_screen.validateForm())
        co_return std::nullopt;
    NoteEditorFields& f = m_state.fields();
    // Refused before a number of the shared sequence is drawn.
    if (f.lineItems.isEmpty()) {
        static constexpr TextPair creditWithoutLines{"A credit note must contain at least one item",
            "Кредитното известие трябва да съдържа поне един артикул"};
        static constexpr TextPair debitWithoutLines{"A debit note must contain at least one item",
            "Дебитното известие трябва да съдържа поне един артикул"};
        if (m_screen.isShown()) {
            m_screen.showSnack(NoteSnackKind::error,
                (f.kind == NoteKind::credit ? creditWithoutLines : debitWithoutLines).pick(m_screen.language()));
        }
        co_return std::nullopt;
    }
    f.updateNumberAuto();
    const std::optional<PaymentType> direction =
        co_await resolveNotePaymentType(f.kind, f.originalInvoiceNumber.text(), f.paymentType, m_screen);
    if (!direction)
        co_return std::nullopt;
    bool stored = false;
    if constexpr (std::is_same_v<Note, CreditNote>) {
        const auto& kept = static_cast<const CreditNoteEditorState&>(m_state).storedNote();
        // A kept note without an id doesn't count as stored.
        stored = kept && kept->id;
    } else {
        const auto& kept = static_cast<const DebitNoteEditorState&>(m_state).storedNote();
        stored = kept && kept->id;
    }
    // Must come before the note is built, because the builders read the payment type from the
    // fields, for the note and for its lines.
    f.setPaymentType(direction, stored);
    Note note;
    if constexpr (std::is_same_v<Note, CreditNote>) {
        const auto& stored = static_cast<const CreditNoteEditorState&>(m_state).storedNote();
        note = buildCreditNoteFromEditor(stored ? stored->fileUrl : std::nullopt, stored ? stored->id : std::nullopt,
            stored ? stored->updatedAt : std::nullopt, f);
    } else {
        note = buildDebitNoteFromEditor(static_cast<const DebitNoteEditorState&>(m_state).storedNote(), f);
    }
    // The built note's original number is used here; an empty one needs no confirmation and passes
    // at once.
    const bool linked = co_await confirmOriginalInvoiceLink(note.originalInvoiceNumber.value_or(QString()), f.kind,
        m_lookup, m_screen);
    if (!linked)
        co_return std::nullopt;
    co_return note;
}

template <typename Note>
QCoro::Task<Note> NoteSaveAction<Note>::submitNote(Note note)
{
    // Thrown before isSaving is touched, so a refused second submit doesn't clear the flag of the
    // save that is still running.
    if (m_state.isSaving) {
        throw StateError(m_state.fields().kind == NoteKind::credit
                ? QStringLiteral("Credit note save is already in progress.")
                : QStringLiteral("Debit note save is already in progress."));
    }
    m_state.isSaving = true;
    if (m_screen.isShown())
        m_screen.redraw();
    std::optional<Note> stored;
    // The exception is kept so that the state can be put back first: leaving is no longer allowed,
    // isSaving is cleared and the screen is redrawn. Then it goes on to the caller.
    std::exception_ptr failure;
    try {
        stored = co_await m_handler(std::move(note));
        co_await m_screen.allowLeaving();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_screen.stopAllowingLeaving();
        m_state.isSaving = false;
        if (m_screen.isShown())
            m_screen.redraw();
        std::rethrow_exception(failure);
    }
    // Set only after the handler and allowLeaving have both succeeded, and whether or not the
    // screen is still shown.
    m_handedOver = true;
    m_state.isSaving = false;
    if (m_screen.isShown())
        m_screen.redraw();
    co_return std::move(*stored);
}

template <typename Note>
QCoro::Task<void> NoteSaveAction<Note>::save()
{
    // An empty result ends the save without another message; checkAndBuild has already dealt with
    // the reason.
    const std::optional<Note> built = co_await checkAndBuild();
    if (!built)
        co_return;
    std::optional<Note> stored;
    QString error;
    try {
        // The built note is copied into the submit. Failures are turned into text here, so a
        // standard exception from the handler ends in a message on the screen and doesn't leave
        // save.
        stored = co_await submitNote(*built);
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    if (!stored) {
        if (m_screen.isShown())
            m_screen.showSnack(NoteSnackKind::error, noteSaveErrorText(m_state.fields().kind, m_screen.language(), error));
        co_return;
    }
    // The note is stored by now; with the screen gone only the closing is skipped.
    if (!m_screen.isShown())
        co_return;
    // The opener gets the note as stored, so a new note comes back with its id and drawn number.
    m_closeWith(std::move(*stored));
}

template <typename Note>
QCoro::Task<bool> NoteSaveAction<Note>::saveForGuard()
{
    // Cleared first, so that an earlier success can't answer for this run. Save itself returns
    // nothing, so the flag is how a stopped or failed save becomes false.
    m_handedOver = false;
    co_await save();
    co_return m_handedOver;
}

// The member templates are defined in this source file, so both note types are instantiated here
// for callers elsewhere to link against.
template class NoteSaveAction<CreditNote>;
template class NoteSaveAction<DebitNote>;

QCoro::Task<CreditNote> storeCreditNoteFromEditor(CreditNotesRepository& repository, CreditNote note,
    qint64 lastUsedNumber, InvoiceNumberingMode mode, std::optional<QByteArray> pdf)
{
    // The id decides: a note that has one is saved under the number it carries, and lastUsedNumber
    // and mode play no part.
    if (note.id) {
        CreditNote saved = co_await repository.saveCreditNote(std::move(note), std::move(pdf));
        co_return saved;
    }
    // A new note has its number prepared before the create call, which also gets the last used
    // number and the numbering mode. The PDF is moved into just one of the two branches.
    CreditNote prepared = co_await prepareCreditNoteNumber(repository, std::move(note));
    CreditNote created = co_await repository.createCreditNote(std::move(prepared), lastUsedNumber, std::move(pdf), mode);
    co_return created;
}

QCoro::Task<DebitNote> storeDebitNoteFromEditor(DebitNotesRepository& repository, DebitNote note,
    qint64 lastUsedNumber, InvoiceNumberingMode mode)
{
    // Same split as for credit notes, but without a PDF.
    if (note.id) {
        DebitNote saved = co_await repository.saveDebitNote(std::move(note));
        co_return saved;
    }
    DebitNote prepared = co_await prepareDebitNoteNumber(repository, std::move(note));
    DebitNote created = co_await repository.createDebitNote(std::move(prepared), lastUsedNumber, mode);
    co_return created;
}

QString noteEmailTotalText(double total)
{
    return formatFixed(total, 2);
}

QString buildNoteEmailHtml(const NoteEmailContent& c)
{
    const QString kind = c.kind == NoteKind::credit ? QStringLiteral("Credit Note") : QStringLiteral("Debit Note");
    const QString heading = kind + u' ' + c.number;
    const QString preheader = heading + u" from "_qs + c.companyName + u". PDF attached."_qs;
    const QString totalWithCurrency = c.totalText + u' ' + c.currency;
    // A due date of blanks counts as missing. This decides both the table row and the payment
    // sentence of a debit note.
    const bool hasDue = c.dueDateText && !c.dueDateText->trimmed().isEmpty();
    // The blank test works on a trimmed copy; a number that is present is shown untrimmed.
    const QString original = c.originalInvoiceNumber.value_or(QString()).trimmed().isEmpty()
        ? QStringLiteral("N/A")
        : *c.originalInvoiceNumber;

    // Due Date and Reason are rows that appear only when they have text, while a missing original
    // invoice still gets its row, with N/A.
    QList<EmailDetailRow> rows{{kind + u" Number"_qs, c.number}, {QStringLiteral("Issue Date"), c.issueDateText}};
    if (hasDue)
        rows.append({QStringLiteral("Due Date"), *c.dueDateText});
    rows.append({QStringLiteral("Customer"), c.clientName});
    rows.append({QStringLiteral("Original Invoice"), original});
    rows.append({QStringLiteral("Total Amount"), totalWithCurrency});
    if (!c.reason.trimmed().isEmpty())
        rows.append({QStringLiteral("Reason"), c.reason});

    // Only a debit note asks for payment. Due on 31 March it reads "Please process payment by 31
    // March. If you need any clarification, please contact us."; without a due date just the
    // second sentence remains.
    QString closingText;
    if (c.kind == NoteKind::credit) {
        closingText = QStringLiteral("If any information needs correction or clarification, please contact us.");
    } else {
        if (hasDue)
            closingText = u"Please process payment by "_qs + *c.dueDateText + u". "_qs;
        closingText += QStringLiteral("If you need any clarification, please contact us.");
    }

    // The order here is the order in the email body: greeting, introduction, amount, details,
    // closing text and signature.
    const QStringList parts{
        emailParagraphHtml(u"Dear "_qs + c.clientName + u','),
        emailParagraphHtml(u"Please find attached your "_qs + kind.toLower()
            + u". Please review the document and update your records accordingly."_qs),
        emailAmountBlockHtml(u"Total amount ("_qs + c.currency + u')', totalWithCurrency),
        emailDetailsTableHtml(kind + u" details"_qs, rows),
        u"<div style=\"margin-top:24px;\">"_qs + emailParagraphHtml(closingText) + u"</div>"_qs,
        emailClosingHtml(QStringLiteral("Kind regards,"), c.companyName),
    };
    // The text is English throughout, whatever the language of the editor, so the document is
    // marked as en.
    return buildEmailHtmlDocument(QStringLiteral("FINANCIAL DOCUMENTS"), c.companyName, parts.join(u'\n'), preheader,
        heading, QStringLiteral("en"));
}

} // namespace quorvane

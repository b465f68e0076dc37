/*
 * Finds the invoice that a note refers to and copies its values into the open editor through
 * NoteLookupTarget. Typing starts a timer; when it fires, the number is compared with the field
 * again and the look-up runs as an owned task, while a direct call to lookUpOriginalInvoice skips
 * the delay. After the await, the shared alive flag and the generation counter decide whether the
 * answer may still be applied. The found invoice is handed to the target before its lines are
 * loaded, because loadLinesFromInvoice reads it back from there.
 */
#include "finance/notes/OriginalInvoiceLookup.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "finance/editor/InvoiceEditorFields.h"

#include <QLocale>

#include <cmath>

namespace quorvane {

namespace {

QString pick(Language language, const QString& en, const QString& bg)
{
    // Both texts are built before the call, whichever is chosen; a language other than English
    // gets the Bulgarian one.
    return language == Language::english ? en : bg;
}

} // namespace

QCoro::Task<InvoiceNumberLookup> OriginalInvoiceLookup::findByNumber(QString number)
{
    // The pointers are null only in an object built by the protected default constructor. Such an
    // object answers with a default result unless its class overrides this method.
    if (!m_invoices || !m_fields)
        co_return InvoiceNumberLookup{};
    co_return co_await findByInvoiceNumber(*m_invoices, *m_fields, std::move(number));
}

QString noteDecimalText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 20 is written "20" and becomes "20.0", while 7.25 stays as it is. Exponent forms such as
    // "1e+20", infinity and NaN are left alone, since a ".0" at their end would not make a number.
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += u".0"_qs;
    return text;
}

LineItemDraft debitLineDraftFromInvoiceLine(const InvoiceLineItem& line)
{
    LineItemDraft d = lineItemDraftFrom(line);
    d.position = 0;
    d.tripId = std::nullopt;
    return d;
}

NoteInvoiceLookupController::NoteInvoiceLookupController(NoteLookupTarget& target, OriginalInvoiceLookup& lookup, Clock& clock)
    : m_target(target), m_lookup(lookup), m_clock(clock)
{
}

NoteInvoiceLookupController::~NoteInvoiceLookupController()
{
    // Runs while the members still exist, so that timer callbacks and suspended look-ups find the
    // flag lowered before the controller is gone.
    close();
}

void NoteInvoiceLookupController::close()
{
    // The flag is changed through the shared pointer, not replaced, so every copy held by a
    // callback or a suspended coroutine sees it. A second close, as from the destructor after an
    // explicit one, is harmless.
    m_timer.cancel();
    *m_alive = false;
    m_guard.advance();
}

void NoteInvoiceLookupController::scheduleInvoiceLookup(const QString& text)
{
    const QString trimmed = text.trimmed();
    // This return leaves an earlier timer running. When that timer fires, runScheduledLookup finds
    // that the field no longer holds its number and drops it.
    if (trimmed.isEmpty() || trimmed == m_target.lastLoadedInvoiceNumber())
        return;
    m_timer.cancel();
    // The callback holds its own copies of the number and the flag, and tests the flag before it
    // uses the controller.
    m_timer = m_clock.startTimer(kLookupDelay, [this, trimmed, alive = m_alive] {
        if (*alive)
            runScheduledLookup(trimmed);
    });
}

void NoteInvoiceLookupController::runScheduledLookup(const QString& scheduledFor)
{
    // The field may have changed without a new timer: a look-up scheduled for "A-1" does nothing
    // once the field reads "A-12" or is empty.
    if (!m_target.isShown() || m_target.fieldText(NoteLookupField::originalInvoiceNumber).trimmed() != scheduledFor)
        return;
    std::shared_ptr<bool> alive = m_alive;
    startOwnedTask(m_guard.ticket(), u"noteInvoiceLookup"_qs, [this, scheduledFor, alive]() -> QCoro::Task<void> {
        // A look-up started by typing loads no lines and leaves client fields that already hold
        // text as they are.
        if (*alive)
            co_await lookUpOriginalInvoice(scheduledFor, false, true);
    });
}

QCoro::Task<void> NoteInvoiceLookupController::lookUpOriginalInvoice(QString number, bool loadLines, bool onlyFillEmpty)
{
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty())
        co_return;
    // This look-up is of the field's number now: the one the typing scheduled would only overtake
    // it (and its answer, filling empty fields only, would stand instead of this one's).
    m_timer.cancel();
    // Raised only after the blank check, so a call with a blank number does not overtake a look-up
    // that is still running.
    const std::uint64_t generation = ++m_generation;
    // A copy in the coroutine's own frame: it can be read after the await even when the controller
    // no longer exists, which m_alive could not.
    std::shared_ptr<bool> alive = m_alive;
    m_target.setLookupInProgress(true);
    std::optional<QString> error;
    try {
        const InvoiceNumberLookup found = co_await m_lookup.findByNumber(trimmed);
        // A look-up overtaken by a newer one, or one that outlived the editor, applies nothing.
        if (!*alive || generation != m_generation)
            co_return;
        const Language language = m_target.language();
        const QString kind = m_target.isCreditNote() ? pick(language, u"Credit Note"_qs, u"Кредитно известие"_qs)
                                                     : pick(language, u"Debit Note"_qs, u"Дебитно известие"_qs);
        // Several matches change nothing in the note, because none of them can be preferred; only
        // the message differs from the case of no match.
        if (found.outcome == InvoiceNumberLookup::Outcome::ambiguous) {
            if (m_target.isShown())
                m_target.showSnack(NoteSnackKind::warning,
                    pick(language, u"Several invoices carry the number "_qs + number + u". Nothing was filled in."_qs,
                        u"Няколко фактури носят номер "_qs + number + u". Нищо не е попълнено."_qs));
        } else if (!found.invoice) {
            if (m_target.isShown())
                m_target.showSnack(NoteSnackKind::warning,
                    pick(language,
                        u"Invoice "_qs + number + u" does not exist in the app yet. This "_qs + kind
                            + u" will be saved as an unlinked document. Revenue/expense dashboard calculations may be "
                              "wrong until the original invoice is imported or linked."_qs,
                        u"Фактура "_qs + number + u" все още не съществува в приложението. Това "_qs + kind
                            + u" ще бъде запазено като несвързан документ. Изчисленията на приходите/разходите в "
                              "таблото може да са неточни, докато оригиналната фактура не бъде импортирана или свързана."_qs));
        } else {
            const Invoice& invoice = *found.invoice;
            // Has to come before the lines are loaded. The invoice is applied even when the editor
            // is not shown; isShown only holds back the message.
            m_target.setFoundInvoice(invoice);
            applyFoundInvoice(invoice, onlyFillEmpty);
            if (m_target.isShown())
                m_target.showSnack(NoteSnackKind::success,
                    pick(language, u"Invoice "_qs + invoice.invoiceNumber + u" found and loaded"_qs,
                        u"Фактура "_qs + invoice.invoiceNumber + u" е намерена и заредена"_qs));
            if (loadLines)
                loadLinesFromInvoice();
            // scheduleInvoiceLookup compares against this value, so a change event that leaves the
            // same number in the field starts no further look-up.
            m_target.setLastLoadedInvoiceNumber(invoice.invoiceNumber.trimmed());
            if (!m_target.isCreditNote())
                m_target.schedulePreviewRefresh();
        }
    } catch (...) {
        error = failureText(std::current_exception());
    }
    // A failure jumps past the check after the await, so it is made again here. An overtaken
    // look-up that fails must neither show its error nor clear the busy flag that now belongs to
    // the newer one.
    if (!*alive || generation != m_generation)
        co_return;
    if (error && m_target.isShown())
        m_target.showSnack(NoteSnackKind::error,
            pick(m_target.language(), u"Error looking up invoice: "_qs, u"Грешка при търсене на фактура: "_qs) + *error);
    m_target.setLookupInProgress(false);
}

void NoteInvoiceLookupController::applyFoundInvoice(const Invoice& invoice, bool onlyFillEmpty)
{
    // A field holding only blanks counts as empty. When everything is to be filled, a value
    // missing from the invoice clears the field.
    const auto fill = [&](NoteLookupField field, const QString& value) {
        if (!onlyFillEmpty || m_target.fieldText(field).trimmed().isEmpty())
            m_target.setFieldText(field, value);
    };
    fill(NoteLookupField::clientName, invoice.clientName);
    fill(NoteLookupField::clientEmail, invoice.clientEmail.value_or(QString()));
    fill(NoteLookupField::clientAddress, invoice.clientAddress.value_or(QString()));
    fill(NoteLookupField::clientVatNumber, invoice.clientVatNumber.value_or(QString()));
    fill(NoteLookupField::clientPhoneNumber, invoice.clientPhoneNumber.value_or(QString()));
    fill(NoteLookupField::clientEik, invoice.clientEik.value_or(QString()));
    fill(NoteLookupField::clientMol, invoice.clientMol.value_or(QString()));
    fill(NoteLookupField::iban, invoice.iban.value_or(QString()));
    // From here on onlyFillEmpty no longer matters: tax rate, payment type, terms, due date and
    // currency follow the invoice even over values already entered.
    m_target.setFieldText(NoteLookupField::taxRate, noteDecimalText(invoice.taxRate));
    m_target.setPaymentType(invoice.paymentType);
    m_target.setFieldText(NoteLookupField::paymentTerms, invoice.paymentTerms.value_or(QString()));
    // Whole days towards zero, as far apart as the invoice's issue and due dates.
    const std::int64_t span = invoice.dueDate.microsSinceEpoch() - invoice.issueDate.microsSinceEpoch();
    // Integer division drops the part of a day: 30 days and 5 hours count as 30, and a due time 12
    // hours before the issue counts as 0.
    const std::int64_t days = span / (86400LL * 1000000);
    // The term is counted from the note's own issue date. An invoice issued on 1 March and due on
    // 31 March gives a note issued on 10 March the due date 9 April.
    m_target.setDueDate(m_target.issueDate().addSecs(days * 86400));
    // The note adjusts the invoice's amounts as they stand: in the invoice's own currency.
    const QString currency = invoice.currency.trimmed().toUpper();
    // " gbp " becomes "GBP"; a blank currency falls back to euro.
    m_target.setCurrency(currency.isEmpty() ? u"EUR"_qs : currency);
}

void NoteInvoiceLookupController::loadLinesFromInvoice()
{
    const std::optional<Invoice> invoice = m_target.foundInvoice();
    if (!invoice)
        return;
    QList<LineItemDraft> drafts;
    drafts.reserve(invoice->items.size());
    for (const InvoiceLineItem& line : invoice->items)
        drafts.append(m_target.isCreditNote() ? lineItemDraftFrom(line) : debitLineDraftFromInvoiceLine(line));
    m_target.replaceLineDrafts(drafts);
    // An invoice without an override clears the field, so that an amount taken from an earlier
    // invoice does not stay beside the new lines.
    m_target.setFieldText(NoteLookupField::taxAmount,
        invoice->taxAmountOverride ? noteDecimalText(*invoice->taxAmountOverride) : QString());
    m_target.setFieldText(NoteLookupField::totalAmount,
        invoice->totalAmountOverride ? noteDecimalText(*invoice->totalAmountOverride) : QString());
    if (!m_target.isCreditNote())
        m_target.schedulePreviewRefresh();
    const Language language = m_target.language();
    m_target.showSnack(NoteSnackKind::info, QString::number(invoice->items.size())
            + pick(language, u" line items loaded from invoice"_qs, u" реда заредени от фактурата"_qs));
}

} // namespace quorvane

// What the note editor page's controls run: leaving it, the line dialog, the date pickers, the
// original invoice's look-up and the e-mail.

#include "finance/ui/notes/NoteEditorPage.h"

#include "finance/ui/notes/NoteEditorPageParts.h"

#include <QPointer>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// Does nothing while the state initializes or saves, or once closeAfterSave has run. Otherwise the
// guard's handleBack decides what leaving does, and this method emits nothing itself.
void NoteEditorPage::requestClose()
{
    if (m_closed || m_state->isInitializing() || m_state->isSaving)
        return;
    // Only the guard is captured, through a QPointer: if it is gone when the body runs, the task
    // ends without a call.
    run("noteLeave", [guard = QPointer<UnsavedChangesGuard>(m_guard)]() -> QCoro::Task<void> {
        if (guard) {
            auto leaving = guard->handleBack();
            co_await std::move(leaving);
        }
    });
}

void NoteEditorPage::closeAfterSave()
{
    // Set before the two close calls and the signal, so that whatever they trigger already finds
    // the page closed: requestClose returns, and a dialog answered late changes nothing.
    m_closed = true;
    m_state->close();
    m_lookupController->close();
    emit left();
}

void NoteEditorPage::addLine()
{
    run("noteAddLine", [this, self = QPointer<NoteEditorPage>(this)]() -> QCoro::Task<void> {
        QCoro::Task<std::optional<InvoiceLineItem>> asking = m_services.host->editLine(this, std::nullopt, fields().currency);
        const std::optional<InvoiceLineItem> line = co_await std::move(asking);
        // The page can be destroyed while the dialog is open. self is tested first because
        // m_closed is itself read through this.
        if (!self || m_closed)
            co_return;
        m_state->appendLine(line);
        refreshLines();
        schedulePreviewRefresh();
    });
}

void NoteEditorPage::editLine(qsizetype index)
{
    if (index < 0 || index >= fields().lineItems.size())
        return;
    run("noteEditLine", [this, index, self = QPointer<NoteEditorPage>(this)]() -> QCoro::Task<void> {
        QCoro::Task<std::optional<InvoiceLineItem>> asking =
            m_services.host->editLine(this, fields().lineForEditing(index), fields().currency);
        const std::optional<InvoiceLineItem> line = co_await std::move(asking);
        // The index is tested again since lines may have been removed while the dialog was open.
        if (!self || m_closed || index >= fields().lineItems.size())
            co_return;
        m_state->applyEditedLine(index, line);
        refreshLines();
        schedulePreviewRefresh();
    });
}

void NoteEditorPage::removeLine(qsizetype index)
{
    if (index < 0 || index >= fields().lineItems.size())
        return;
    m_state->removeLine(index);
    refreshLines();
    schedulePreviewRefresh();
}

void NoteEditorPage::pickIssueDate()
{
    pickDate(true);
}

void NoteEditorPage::pickDueDate()
{
    pickDate(false);
}

// Serves both dates. The issue date has a value at all times, the due date may be unset, so both
// are read as an optional.
void NoteEditorPage::pickDate(bool issue)
{
    run("notePickDate", [this, issue, self = QPointer<NoteEditorPage>(this)]() -> QCoro::Task<void> {
        // This reference is used only up to the dialog; after the wait fields() is called afresh.
        const NoteEditorFields& f = fields();
        const std::optional<Instant> current = issue ? std::optional<Instant>(f.issueDate) : f.dueDate;
        const QDate today = sofiaCalendarDay(m_services.clock->now());
        const std::optional<QDate> own = current ? std::optional<QDate>(sofiaCalendarDay(*current)) : std::nullopt;
        const NoteDateRange range = noteDatePickerRange(today, own);
        // The picker opens on the date's own day, or on today when no due date is set.
        QCoro::Task<std::optional<QDate>> asking = m_services.host->pickDate(this, own.value_or(today), range.first, range.last);
        const std::optional<QDate> day = co_await std::move(asking);
        if (!self || m_closed || !day)
            co_return;
        // A first due date has no instant of its own to build on, so the issue date's is used.
        const Instant base = current.value_or(fields().issueDate);
        if (issue)
            m_state->setIssueDate(onCompanyDay(base, *day));
        else
            m_state->setDueDate(onCompanyDay(base, *day));
        schedulePreviewRefresh();
        // The date boxes take their text when they are built, so the new day needs a new form to
        // show.
        rebuildForm();
    });
}

void NoteEditorPage::lookUpOriginalInvoice()
{
    const QString typed = fields().originalInvoiceNumber.text();
    // A debit note searches for the trimmed number, a credit note for the text as typed: " 12 "
    // becomes "12" only for debit. Blank text ends the look-up for both.
    const QString number = m_kind == NoteKind::debit ? typed.trimmed() : typed;
    if (number.trimmed().isEmpty())
        return;
    // The number is copied into the task, so typing on during the look-up does not alter what is
    // searched.
    run("noteLookUp", [this, number]() -> QCoro::Task<void> {
        auto looking = m_lookupController->lookUpOriginalInvoice(number, false, false);
        co_await std::move(looking);
    });
}

void NoteEditorPage::sendByEmail()
{
    if (m_state->isInitializing() || m_state->isSaving || !m_services.email)
        return;
    run("noteEmail", [this, email = m_services.email]() -> QCoro::Task<void> {
        auto sending = email->sendByEmail(*this);
        co_await std::move(sending);
    });
}

} // namespace quorvane

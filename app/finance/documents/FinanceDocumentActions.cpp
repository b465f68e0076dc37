/*
 * Carries out changes to invoices and notes and tells the screen how they went. The invoice
 * controller shows a new value in the cached lists before the write and puts the old one back on
 * failure; the note controller sends its changes through one run that moves from loading to done
 * or error. Both take a lifetime ticket before their first wait and test it after the write,
 * because the account can end meanwhile and the controller with it. The row functions at the end
 * choose the controller, turn exceptions into a message and answer whether the change succeeded.
 */
#include "finance/documents/FinanceDocumentActions.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/NoteProviders.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/notes/NoteEditorActions.h"
#include "finance/notes/NotesRepository.h"

namespace quorvane {

// Tasks are named before they are awaited throughout: GCC 12 destroys the temporaries of an
// awaited full expression twice.

// --- InvoiceActionsController ---

InvoiceActionsController::InvoiceActionsController(ProviderContainer& container, InvoiceRepository& repository)
    : m_container(container), m_repository(repository)
{
}

// The revision rises before the listener is called, so a listener that reads it sees the new
// number.
void InvoiceActionsController::publish()
{
    ++m_revision;
    if (m_listener)
        m_listener();
}

// Shows the change, awaits the write and refreshes the lists with what was stored. The caller gets
// the saved invoice or the write's exception, also when the account ended meanwhile.
QCoro::Task<Invoice> InvoiceActionsController::applyOptimistically(Invoice original, Invoice changed, bool differs,
    std::function<QCoro::Task<Invoice>()> write)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // The row shows the change at once; the write decides whether it stays.
    const bool optimistic = original.id.has_value();
    // Without an id there is no row to replace, and without a difference nothing to show or put
    // back; the write runs in both cases. Setting "paid" on a paid invoice thus still reaches the
    // repository.
    if (optimistic && differs) {
        upsertInvoiceInList(m_container, changed);
        m_container.invalidate(allFinanceDocumentsProvider);
    }
    std::exception_ptr failure;
    try {
        // Told twice on success, once with the change shown and once when it is stored. Being
        // inside the try, a listener's exception is handled like a failed write.
        publish();
        auto writing = write();
        Invoice saved = co_await std::move(writing);
        // Stored: once the account ended meanwhile there are no lists left to show it.
        if (!alive)
            co_return saved;
        publish();
        auto refreshing = refreshAfterInvoiceChange(m_container, saved);
        co_await std::move(refreshing);
        co_return saved;
    } catch (...) {
        failure = std::current_exception();
    }
    // The lists belong to the ended account, so nothing is put back; the caller still learns of
    // the failure.
    if (!alive)
        std::rethrow_exception(failure);
    if (optimistic && differs) {
        // The untouched original goes back whole, its earlier update time included, and the
        // listeners are told after the list is right again.
        upsertInvoiceInList(m_container, original);
        m_container.invalidate(allFinanceDocumentsProvider);
    }
    publish();
    std::rethrow_exception(failure);
}

// One body for every single-field change: the member pointer says which field is shown anew, the
// repository method stores it. The new update time is set only on the copy for the lists; the
// write receives the invoice as given and the value.
template <typename T>
QCoro::Task<Invoice> InvoiceActionsController::changeOptimistically(Invoice invoice, T Invoice::*field, T value,
    QCoro::Task<Invoice> (InvoiceRepository::*write)(Invoice, T))
{
    Invoice changed = invoice;
    changed.*field = value;
    changed.updatedAt = m_container.clock().now().toUtc();
    InvoiceRepository& repository = m_repository;
    // Captures the repository and copies of the values, not the controller, so the write does not
    // depend on this object.
    const std::function<QCoro::Task<Invoice>()> writing = [&repository, write, invoice, value]() {
        return (repository.*write)(invoice, value);
    };
    // Only the field is compared, since the copy has a new update time even when the value stays
    // the same.
    auto applying = applyOptimistically(invoice, changed, invoice.*field != value, writing);
    co_return co_await std::move(applying);
}

QCoro::Task<Invoice> InvoiceActionsController::setStatus(Invoice invoice, InvoiceStatus status)
{
    auto changing = changeOptimistically(std::move(invoice), &Invoice::status, status, &InvoiceRepository::setStatus);
    co_return co_await std::move(changing);
}

QCoro::Task<Invoice> InvoiceActionsController::setExcludedFromAnalytics(Invoice invoice, bool excluded)
{
    auto changing = changeOptimistically(std::move(invoice), &Invoice::excludeFromAnalytics, excluded,
        &InvoiceRepository::setExcludedFromAnalytics);
    co_return co_await std::move(changing);
}

// Unlike the changes above, failures do not leave as exceptions: the answer is empty on success
// and the error text otherwise. Nothing is removed from the lists in advance, so a failure has
// nothing to put back.
QCoro::Task<std::optional<QString>> InvoiceActionsController::deleteInvoice(QString invoiceId)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    std::exception_ptr failure;
    try {
        publish();
        auto deleting = m_repository.deleteInvoice(invoiceId);
        co_await std::move(deleting);
        // The invoice is deleted, so this is a success even though there are no lists left to
        // refresh.
        if (!alive)
            co_return std::nullopt;
        publish();
        const std::optional<QString> deletedId = invoiceId;
        auto refreshing = refreshAfterInvoiceChange(m_container, std::nullopt, deletedId);
        co_await std::move(refreshing);
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure text is answered in any case; only the notice to the listener needs a living
    // controller.
    if (alive)
        publish();
    co_return failureText(failure);
}

// --- NoteMutationController ---

template <typename Repository>
NoteMutationController<Repository>::NoteMutationController(ProviderContainer& container, Repository& repository,
    std::function<void(ProviderContainer&)> refresh)
    : m_container(container), m_repository(repository), m_refresh(std::move(refresh))
{
}

// The controller keeps a weak reference, so the returned handle owns the listener: dropping it
// ends the subscription, and ignoring it ends it at once.
template <typename Repository>
std::shared_ptr<void> NoteMutationController<Repository>::listen(std::function<void()> listener)
{
    auto held = std::make_shared<std::function<void()>>(std::move(listener));
    m_listeners.push_back(held);
    return held;
}

template <typename Repository>
void NoteMutationController<Repository>::publish()
{
    // A listener may drop its handle or add another while it is told.
    const std::vector<std::weak_ptr<std::function<void()>>> listeners = m_listeners;
    // Cleans the member list only; the copy being walked may still hold expired entries, which the
    // lock below skips.
    std::erase_if(m_listeners, [](const auto& listener) { return listener.expired(); });
    // The lock is tried at each listener's turn, so one dropped by an earlier listener is not
    // called. It also keeps the running function alive if that function drops its own handle.
    for (const auto& listener : listeners)
        if (const auto live = listener.lock(); live && *live)
            (*live)();
}

// The common path of every note change. The previous error and stored note are cleared before
// loading is announced, so listeners do not see old results beside the new state. On failure the
// state and text are set before listeners are told, then the exception goes on to the caller; the
// cache and the views stay as they were.
template <typename Repository>
QCoro::Task<void> NoteMutationController<Repository>::run(std::function<QCoro::Task<void>()> change)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    m_state = NoteMutationState::loading;
    m_error.clear();
    m_stored.reset();
    publish();
    std::exception_ptr failure;
    try {
        auto changing = change();
        co_await std::move(changing);
    } catch (...) {
        failure = std::current_exception();
    }
    // The account ended meanwhile: its state, its caches and its listeners went with it.
    if (!alive && failure)
        std::rethrow_exception(failure);
    if (!alive)
        co_return;
    if (failure) {
        m_state = NoteMutationState::error;
        m_error = failureText(failure);
        publish();
        std::rethrow_exception(failure);
    }
    m_state = NoteMutationState::done;
    // Dropped before the refresh, so that views reading again do not get the notes cached before
    // the change.
    m_repository.invalidateCache();
    m_refresh(m_container);
    publish();
}

// The note travels through a shared holder, because run takes a change without a result. The
// caller's answer comes from that holder and not from m_stored, so it is there even when the
// account ended during the write.
template <typename Repository>
QCoro::Task<typename NoteMutationController<Repository>::Note> NoteMutationController<Repository>::create(Note note,
    qint64 lastUsedNumber, InvoiceNumberingMode mode, std::optional<QByteArray> pdf)
{
    Repository& repository = m_repository;
    auto stored = std::make_shared<std::optional<Note>>();
    const std::function<QCoro::Task<void>()> change = [&repository, stored, note, lastUsedNumber, mode, pdf]() -> QCoro::Task<void> {
        // Decided at compile time, since the two store functions differ in their parameters: the
        // PDF goes along with a credit note only.
        if constexpr (std::is_same_v<Note, CreditNote>) {
            auto storing = storeCreditNoteFromEditor(repository, note, lastUsedNumber, mode, pdf);
            *stored = co_await std::move(storing);
        } else {
            auto storing = storeDebitNoteFromEditor(repository, note, lastUsedNumber, mode);
            *stored = co_await std::move(storing);
        }
    };
    // Known to the listeners told at the end of the run.
    auto running = run([change, stored, this, alive = m_lifetime.ticket()]() -> QCoro::Task<void> {
        auto changing = change();
        co_await std::move(changing);
        // The member is touched only while the controller lives; the holder was filled before this
        // test.
        if (alive)
            m_stored = *stored;
    });
    co_await std::move(running);
    // The run returns normally only after the change went through, so the holder has a note here.
    co_return **stored;
}

// Works like create, with the note saved directly through the repository and no numbering
// involved. The PDF is handed over for both kinds.
template <typename Repository>
QCoro::Task<typename NoteMutationController<Repository>::Note> NoteMutationController<Repository>::update(Note note,
    std::optional<QByteArray> pdf)
{
    Repository& repository = m_repository;
    auto stored = std::make_shared<std::optional<Note>>();
    auto running = run([&repository, stored, note, pdf, this, alive = m_lifetime.ticket()]() -> QCoro::Task<void> {
        if constexpr (std::is_same_v<Note, CreditNote>) {
            auto saving = repository.saveCreditNote(note, pdf);
            *stored = co_await std::move(saving);
        } else {
            auto saving = repository.saveDebitNote(note, pdf);
            *stored = co_await std::move(saving);
        }
        // Set inside the change, so listeners told of "done" already find the note.
        if (alive)
            m_stored = *stored;
    });
    co_await std::move(running);
    co_return **stored;
}

// Yields no note: m_stored, cleared at the start of the run, stays empty afterwards. The same
// holds for deleteNote.
template <typename Repository>
QCoro::Task<void> NoteMutationController<Repository>::setStatus(QString noteId, DocumentStatus status)
{
    Repository& repository = m_repository;
    const std::function<QCoro::Task<void>()> change = [&repository, noteId, status]() {
        return repository.updateStatus(noteId, status);
    };
    auto running = run(change);
    co_await std::move(running);
}

template <typename Repository>
QCoro::Task<void> NoteMutationController<Repository>::deleteNote(QString noteId)
{
    Repository& repository = m_repository;
    const std::function<QCoro::Task<void>()> change = [&repository, noteId]() { return repository.deleteWithLines(noteId); };
    auto running = run(change);
    co_await std::move(running);
}

// The member bodies stand in this source file, so other units can link them only for the two
// repositories instantiated here. A further note kind needs its own line.
template class NoteMutationController<CreditNotesRepository>;
template class NoteMutationController<DebitNotesRepository>;

const Provider<InvoiceActionsController> invoiceActionsProvider{"invoiceActions", ProviderScope::account, [](Ref& ref) {
    return std::make_unique<InvoiceActionsController>(ref.container(), ref.watch(invoiceRepositoryProvider));
}};

// Credit and debit notes share the controller's code; the refresh function given here decides
// which views are renewed after a change.
const Provider<CreditNoteMutationController> creditNoteMutationProvider{"creditNoteMutation", ProviderScope::account,
    [](Ref& ref) {
        return std::make_unique<CreditNoteMutationController>(ref.container(), ref.watch(creditNotesRepositoryProvider),
            [](ProviderContainer& c) { refreshCreditNoteViews(c); });
    }};

const Provider<DebitNoteMutationController> debitNoteMutationProvider{"debitNoteMutation", ProviderScope::account,
    [](Ref& ref) {
        return std::make_unique<DebitNoteMutationController>(ref.container(), ref.watch(debitNotesRepositoryProvider),
            [](ProviderContainer& c) { refreshDebitNoteViews(c); });
    }};

// --- row actions ---

void showFinanceMessage(const FinanceRowActionSurface& surface, const QString& text, FinanceRowActionSurface::Tone tone)
{
    if (surface.mounted() && surface.showMessage)
        surface.showMessage(text, tone);
}

namespace {

using Tone = FinanceRowActionSurface::Tone;

// A row status to the note status of the same position: both enumerations list the same members.
DocumentStatus noteStatusOf(InvoiceStatus status)
{
    // Converts by position, so a member added or moved in one enumeration must be added or moved
    // in the other as well.
    return static_cast<DocumentStatus>(static_cast<int>(status));
}

// A note's row id has a prefix before the first colon: "x:ab12" gives "ab12" and "x:a:b" gives
// "a:b". Without an id, without a colon or with nothing after it the result is empty, which the
// caller must refuse.
QString noteIdOf(const Invoice& row)
{
    const QString id = row.id.value_or(QString());
    const qsizetype colon = id.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : id.mid(colon + 1);
}

// Answers whether the note was deleted, not whether the screen was updated: once the screen is
// gone after the deletion the answer is still true, and neither callback runs. closeDialog may be
// empty, afterDelete must be callable.
template <typename Controller>
QCoro::Task<bool> deleteNoteConfirmed(Controller& controller, FinanceRowActionSurface surface,
    std::optional<QString> id, std::function<void()> closeDialog, std::function<void()> afterDelete)
{
    std::exception_ptr failure;
    try {
        // Thrown inside the try, so a missing id is told to the user in the same way as a failed
        // deletion.
        if (!id || id->isEmpty())
            throw StateError(u"Cannot delete a note without ID"_qs);
        auto deleting = controller.deleteNote(*id);
        co_await std::move(deleting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        showFinanceMessage(surface, financeSharedTexts::failedToDeleteInvoices.pick(surface.language) + failureText(failure), Tone::error);
        co_return false;
    }
    if (!surface.mounted())
        co_return true;
    // The dialog closes first, then the lists are told to load again.
    if (closeDialog)
        closeDialog();
    afterDelete();
    co_return true;
}

} // namespace

// A note is changed by the id taken from its row, an invoice by the whole row, which its
// controller needs to show the change and undo it. Success says nothing here; a failure is shown
// with its error text and answered with false.
QCoro::Task<bool> changeDocumentRowStatus(ProviderContainer& container, FinanceRowActionSurface surface, Invoice row,
    InvoiceStatus status)
{
    std::exception_ptr failure;
    try {
        switch (documentKind(row)) {
        case FinanceDocumentTableType::creditNote: {
            const QString id = noteIdOf(row);
            if (id.isEmpty())
                throw StateError(u"Cannot update credit note status without ID"_qs);
            auto changing = container.read(creditNoteMutationProvider).setStatus(id, noteStatusOf(status));
            co_await std::move(changing);
            break;
        }
        case FinanceDocumentTableType::debitNote: {
            const QString id = noteIdOf(row);
            if (id.isEmpty())
                throw StateError(u"Cannot update debit note status without ID"_qs);
            auto changing = container.read(debitNoteMutationProvider).setStatus(id, noteStatusOf(status));
            co_await std::move(changing);
            break;
        }
        case FinanceDocumentTableType::invoice: {
            auto changing = container.read(invoiceActionsProvider).setStatus(row, status);
            co_await std::move(changing);
            break;
        }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        showFinanceMessage(surface, kFailedToUpdateInvoices.pick(surface.language) + failureText(failure), Tone::error);
        co_return false;
    }
    co_return true;
}

// Goes to the invoice controller without looking at the row's kind, so the row must be an invoice
// and not a note.
QCoro::Task<bool> markInvoicePaid(ProviderContainer& container, FinanceRowActionSurface surface, Invoice row)
{
    std::exception_ptr failure;
    try {
        auto changing = container.read(invoiceActionsProvider).setStatus(row, InvoiceStatus::paid);
        co_await std::move(changing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        showFinanceMessage(surface, kFailedToUpdateInvoices.pick(surface.language) + failureText(failure), Tone::error);
        co_return false;
    }
    const TextPair paid{"Invoice %1 marked as paid", "Фактура %1 е маркирана като платена"};
    // The number is filled in after the language is picked, so both texts need the %1.
    showFinanceMessage(surface, paid.pick(surface.language).arg(row.invoiceNumber), Tone::success);
    co_return true;
}

// The new value is the opposite of what the given row says, so the row should be the one the user
// sees.
QCoro::Task<bool> toggleInvoiceAnalyticsExclusion(ProviderContainer& container, FinanceRowActionSurface surface, Invoice row)
{
    const bool excluded = !row.excludeFromAnalytics;
    std::exception_ptr failure;
    try {
        auto changing = container.read(invoiceActionsProvider).setExcludedFromAnalytics(row, excluded);
        co_await std::move(changing);
        // Inside the try: an exception while the views are invalidated is reported as a failed
        // change too.
        invalidateFinanceViews(container);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const TextPair text{"Could not update the invoice analytics setting",
            "Настройката за анализи на фактурата не можа да бъде обновена"};
        showFinanceMessage(surface, text.pick(surface.language), Tone::error);
        co_return false;
    }
    // Chosen by the new value: a row that was included before the call gets the "excluded" text.
    const TextPair text = excluded ? TextPair{"Invoice excluded from analytics", "Фактурата е изключена от анализите"}
                                   : TextPair{"Invoice included in analytics", "Фактурата е включена в анализите"};
    showFinanceMessage(surface, text.pick(surface.language), Tone::floating);
    co_return true;
}

QCoro::Task<bool> deleteCreditNoteConfirmed(ProviderContainer& container, FinanceRowActionSurface surface,
    CreditNote note, std::function<void()> closeDialog)
{
    // Raising a counter gives a new value at each deletion, where a flag set twice would stay the
    // same. The container is captured by reference and must outlive the deletion.
    const std::function<void()> raise = [&container] {
        container.set(financeDocumentRefreshCounter, container.read(financeDocumentRefreshCounter) + 1);
    };
    auto deleting = deleteNoteConfirmed(container.read(creditNoteMutationProvider), surface, note.id, closeDialog, raise);
    co_return co_await std::move(deleting);
}

// The debit-note twin of the function above: it differs in the controller used and raises the same
// counter.
QCoro::Task<bool> deleteDebitNoteConfirmed(ProviderContainer& container, FinanceRowActionSurface surface,
    DebitNote note, std::function<void()> closeDialog)
{
    const std::function<void()> raise = [&container] {
        container.set(financeDocumentRefreshCounter, container.read(financeDocumentRefreshCounter) + 1);
    };
    auto deleting = deleteNoteConfirmed(container.read(debitNoteMutationProvider), surface, note.id, closeDialog, raise);
    co_return co_await std::move(deleting);
}

} // namespace quorvane

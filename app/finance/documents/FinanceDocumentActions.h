#pragma once

// The one-document changes of the invoicing screen: status, paid, analytics and deletion of an
// invoice with an optimistic change of the loaded lists that is rolled back when the write is
// refused; status and deletion of a note; and the row actions with their messages.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QString>

#include <QByteArray>

#include <functional>
#include <memory>
#include <utility>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CreditNotesRepository;
class DebitNotesRepository;
class InvoiceRepository;

// A state without data: every request raises the revision before and after it, so watchers hear
// of each one.
class InvoiceActionsController {
public:
    InvoiceActionsController(ProviderContainer& container, InvoiceRepository& repository);

    qint64 revision() const { return m_revision; }
    void onChanged(std::function<void()> listener) { m_listener = std::move(listener); }

    QCoro::Task<Invoice> setStatus(Invoice invoice, InvoiceStatus status);
    QCoro::Task<Invoice> setExcludedFromAnalytics(Invoice invoice, bool excluded);
    // None on success, else the error's text; never throws. A failure leaves the lists alone.
    QCoro::Task<std::optional<QString>> deleteInvoice(QString invoiceId);

private:
    QCoro::Task<Invoice> applyOptimistically(Invoice original, Invoice changed, bool differs,
        std::function<QCoro::Task<Invoice>()> write);
    // One field set to `value` and the row stamped as changed now, shown at once; `write` stores it.
    template <typename T>
    QCoro::Task<Invoice> changeOptimistically(Invoice invoice, T Invoice::*field, T value,
        QCoro::Task<Invoice> (InvoiceRepository::*write)(Invoice, T));
    void publish();

    ProviderContainer& m_container;
    InvoiceRepository& m_repository;
    qint64 m_revision = 0;
    std::function<void()> m_listener;
    // Valid while the controller lives; declared last.
    AsyncGuard m_lifetime;
};

enum class NoteMutationState { done, loading, error };

template <typename Repository>
struct NoteOfRepository;
template <>
struct NoteOfRepository<CreditNotesRepository> {
    using type = CreditNote;
};
template <>
struct NoteOfRepository<DebitNotesRepository> {
    using type = DebitNote;
};

// The result of the last change of one note kind; kept until the next one. Every change of the
// state is told to the listeners, so screens follow the saves and deletions made anywhere.
template <typename Repository>
class NoteMutationController {
public:
    using Note = typename NoteOfRepository<Repository>::type;

    NoteMutationController(ProviderContainer& container, Repository& repository, std::function<void(ProviderContainer&)> refresh);

    NoteMutationState state() const { return m_state; }
    const QString& lastError() const { return m_error; }
    // The note the last create or update stored; none after any other change.
    const std::optional<Note>& lastStored() const { return m_stored; }

    // Tells `listener` of each state change until the returned handle is dropped.
    [[nodiscard]] std::shared_ptr<void> listen(std::function<void()> listener);

    QCoro::Task<void> setStatus(QString noteId, DocumentStatus status);
    QCoro::Task<void> deleteNote(QString noteId);
    // A new note: under its trimmed number, else numbered by the backend after `lastUsedNumber` in
    // `mode`; the PDF is stored with a credit note only. Answers the stored note.
    QCoro::Task<Note> create(Note note, qint64 lastUsedNumber = 0, InvoiceNumberingMode mode = InvoiceNumberingMode::monthly,
        std::optional<QByteArray> pdf = std::nullopt);
    // A stored note saved under its revision, with the PDF when given.
    QCoro::Task<Note> update(Note note, std::optional<QByteArray> pdf = std::nullopt);

private:
    QCoro::Task<void> run(std::function<QCoro::Task<void>()> change);
    void publish();

    ProviderContainer& m_container;
    Repository& m_repository;
    std::function<void(ProviderContainer&)> m_refresh;
    NoteMutationState m_state = NoteMutationState::done;
    QString m_error;
    std::optional<Note> m_stored;
    std::vector<std::weak_ptr<std::function<void()>>> m_listeners;
    // Valid while the controller lives; declared last.
    AsyncGuard m_lifetime;
};

using CreditNoteMutationController = NoteMutationController<CreditNotesRepository>;
using DebitNoteMutationController = NoteMutationController<DebitNotesRepository>;

extern const Provider<InvoiceActionsController> invoiceActionsProvider;
extern const Provider<CreditNoteMutationController> creditNoteMutationProvider;
extern const Provider<DebitNoteMutationController> debitNoteMutationProvider;

// What a finance action needs of its screen.
struct FinanceRowActionSurface {
    enum class Tone { floating, success, warning, error };
    std::function<bool()> mounted = [] { return true; };
    std::function<void(QString text, Tone tone)> showMessage;
    // A modal waiting dialog the user cannot dismiss; the answer closes it (once).
    std::function<std::function<void()>(QString text)> showBusy;
    // Hands a local file to the system's default application.
    std::function<void(QString path)> openFile;
    Language language = Language::english;
};

// The busy dialog of one step, shown while the screen is there and closed once whichever way the
// step ends.
class FinanceBusyStep {
public:
    FinanceBusyStep(const FinanceRowActionSurface& surface, const QString& text)
    {
        if (surface.showBusy && surface.mounted())
            m_close = surface.showBusy(text);
    }
    ~FinanceBusyStep() { close(); }
    FinanceBusyStep(const FinanceBusyStep&) = delete;
    FinanceBusyStep& operator=(const FinanceBusyStep&) = delete;
    void close()
    {
        if (m_close)
            std::exchange(m_close, {})();
    }

private:
    std::function<void()> m_close;
};

// Shown only while the screen is there.
void showFinanceMessage(const FinanceRowActionSurface& surface, const QString& text, FinanceRowActionSurface::Tone tone);

inline constexpr TextPair kFailedToUpdateInvoices{"Failed to update invoices: ", "Грешка при обновяване на фактурите: "};

// Each answers whether the change was made; failures are shown, never thrown.
QCoro::Task<bool> changeDocumentRowStatus(ProviderContainer& container, FinanceRowActionSurface surface, Invoice row,
    InvoiceStatus status);
QCoro::Task<bool> markInvoicePaid(ProviderContainer& container, FinanceRowActionSurface surface, Invoice row);
QCoro::Task<bool> toggleInvoiceAnalyticsExclusion(ProviderContainer& container, FinanceRowActionSurface surface, Invoice row);
// The confirmation dialog stays open on failure: `closeDialog` runs only on success.
QCoro::Task<bool> deleteCreditNoteConfirmed(ProviderContainer& container, FinanceRowActionSurface surface,
    CreditNote note, std::function<void()> closeDialog);
QCoro::Task<bool> deleteDebitNoteConfirmed(ProviderContainer& container, FinanceRowActionSurface surface,
    DebitNote note, std::function<void()> closeDialog);

} // namespace quorvane

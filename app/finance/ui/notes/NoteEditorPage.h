#pragma once

// The credit-note and debit-note editor pages: the visual side of their editor state. The page
// decides what is shown where (narrow below 600 px, wide from 600), which actions are offered and
// when they are enabled, the loading cover until the first frame, and how the page is left (the
// unsaved-changes guard). It closes itself after a successful save and hands the stored note to
// whoever opened it. Work that reaches outside (the line dialog, the date picker, print, PDF,
// e-mail, the debit preview) comes in through NoteEditorPageServices; the page tells `left` when it is closed.

// moc cannot read the record macros.

#ifndef Q_MOC_RUN
#include "core/runtime/Clock.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/notes/NoteEditorActions.h"
#include "finance/notes/NoteEditorState.h"
#include "finance/notes/NotePdfActions.h"
#include "finance/notes/OriginalInvoiceLookup.h"
#endif

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class AppRouter;
class LoadingDialogHandle;
class BusyOverlay;
class DocumentNumberField;
class DocumentNumberSuggestions;
class NavigationGuardRegistry;
class NoteEditorActionBar;
class NoteEditorPage;
class NoteLineItemsSection;
class NoteTotalsCard;
class UnsavedChangesGuard;

// What the page asks of the dialog and the account around it.
class NoteEditorPageHost {
public:
    virtual ~NoteEditorPageHost() = default;
    // The line dialog: the line to edit (none for a new line) and the note's currency; none when
    // it was cancelled.
    virtual QCoro::Task<std::optional<InvoiceLineItem>> editLine(QWidget* context, std::optional<InvoiceLineItem> line,
        QString currency) = 0;
    // The date picker within the given days; none when closed without a date.
    virtual QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last) = 0;
    // The wide debit page's right pane, given the editor and the forced refresh; none: empty.
    virtual QWidget* makeDebitPreview(DebitNoteEditorState& state, std::function<void()> refreshNow, QWidget* parent) = 0;
};

// The page's E-mail.
class NoteEmailSender {
public:
    virtual ~NoteEmailSender() = default;
    virtual QCoro::Task<void> sendByEmail(NoteEditorPage& page) = 0;
};

struct NoteEditorPageServices {
    // Required: the debounces and "now" of a new note.
    Clock* clock = nullptr;
    // Required: the original-invoice look-up of the form and of the save checks.
    OriginalInvoiceLookup* lookup = nullptr;
    // Required: the line dialog, the date picker and the debit preview.
    std::shared_ptr<NoteEditorPageHost> host;
    // The next-number hints of a new note; none: no hint.
    DocumentNumberSuggestions* numberSuggestions = nullptr;
    // Save & Generate PDF and Print; none: those actions do nothing.
    std::shared_ptr<NotePdfAccountServices> pdf;
    // The page's E-mail; none: its buttons are there, disabled.
    std::shared_ptr<NoteEmailSender> email;
    NavigationGuardRegistry* registry = nullptr;
    AppRouter* router = nullptr;
    // What the services above point into, kept as long as the page.
    std::shared_ptr<void> keepAlive;
};

class NoteEditorPage : public QWidget, public NoteSaveScreen, public NoteLookupTarget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = kNoteWideWindowWidth;

    ~NoteEditorPage() override;

    NoteKind kind() const { return m_kind; }
    NoteEditorState& state() { return *m_state; }
    NoteEditorFields& fields() { return m_state->fields(); }
    UnsavedChangesGuard* guard() const { return m_guard; }
    bool isWide() const { return m_wide; }
    // The note the page was opened with has an id.
    bool editsStoredNote() const { return m_hasId; }

    // The page's operations, as its controls run them.
    void requestClose();
    virtual QCoro::Task<void> save() = 0;
    virtual QCoro::Task<bool> saveForGuard() = 0;
    void addLine();
    void editLine(qsizetype index);
    void removeLine(qsizetype index);
    void pickIssueDate();
    void pickDueDate();
    void setPaymentType(PaymentType type) override = 0;
    void lookUpOriginalInvoice();
    void print();
    void saveAndGeneratePdf();
    void sendByEmail();
    // The page is closed (after a save or by the guard): nothing more is drawn or told.
    bool isClosed() const { return m_closed; }
    Clock& clock() const { return *m_services.clock; }

    // NoteSaveScreen
    bool isShown() const override { return !m_closed; }
    Language language() const override;
    bool validateForm() override;
    QCoro::Task<std::optional<PaymentType>> classifyUnlinkedNote() override;
    QCoro::Task<bool> confirmSaveUnlinked(QString number, QString kind) override;
    QCoro::Task<void> allowLeaving() override;
    void stopAllowingLeaving() override;
    void showSnack(NoteSnackKind kind, const QString& text) override;
    void redraw() override { refreshState(); }

    // NoteLookupTarget
    bool isCreditNote() const override { return m_kind == NoteKind::credit; }
    QString fieldText(NoteLookupField field) const override;
    void setFieldText(NoteLookupField field, const QString& text) override;
    Instant issueDate() const override;
    void setDueDate(const Instant& due) override;
    void setCurrency(const QString& currency) override;
    void replaceLineDrafts(const QList<LineItemDraft>& drafts) override;
    void setLookupInProgress(bool busy) override;
    void setFoundInvoice(const Invoice& invoice) override;
    std::optional<Invoice> foundInvoice() const override { return m_foundInvoice; }
    QString lastLoadedInvoiceNumber() const override { return m_lastLoadedNumber; }
    void setLastLoadedInvoiceNumber(const QString& number) override { m_lastLoadedNumber = number; }
    void schedulePreviewRefresh() override;

signals:
    // The page was closed: after a save, or when the guard let it go.
    void left();

protected:
    NoteEditorPage(NoteKind kind, std::unique_ptr<NoteEditorState> state, bool hasId, std::optional<QString> fileUrl,
        NoteEditorPageServices services, QWidget* parent);
    // The subclass's constructor has made the state ready: the form is drawn.
    void start();
    // Closes the page after a save: the guard already lets it go.
    void closeAfterSave();
    NoteEditorPageServices& services() { return m_services; }
    virtual QCoro::Task<void> runSaveAndGeneratePdf() = 0;
    virtual QCoro::Task<void> runPrint() = 0;
    // The account's and the screen's part of a Save & Generate PDF run.
    NotePdfActionServices pdfActionServices();

public:
    // The stored PDF opened from the page; a failure is shown, not passed on.
    // `cacheKind` none: the note's own kind ("credit-note", "debit-note").
    QCoro::Task<void> openStoredPdf(QString fileUrl, std::optional<QString> cacheKind = std::nullopt);

protected:

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildForm();
    void scheduleRebuild();
    void refreshState();
    void refreshLines();
    void run(const char* name, std::function<QCoro::Task<void>()> action);
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildForm(QWidget* parent);
    QWidget* buildBasicCard(QWidget* parent);
    QWidget* buildDetailsCard(QWidget* parent);
    QWidget* buildClientCard(QWidget* parent);
    QWidget* buildNotesCard(QWidget* parent);
    QWidget* buildCompanyNotice(QWidget* parent);
    void pickDate(bool issue);
    bool busy() const;

    const NoteKind m_kind;
    std::unique_ptr<NoteEditorState> m_state;
    const bool m_hasId;
    const std::optional<QString> m_fileUrl;
    NoteEditorPageServices m_services;
    std::unique_ptr<NoteInvoiceLookupController> m_lookupController;
    std::optional<Invoice> m_foundInvoice;
    QString m_lastLoadedNumber;
    UnsavedChangesGuard* m_guard = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QWidget* m_body = nullptr;
    BusyOverlay* m_overlay = nullptr;
    QPointer<NoteEditorActionBar> m_actionBar;
    QPointer<NoteLineItemsSection> m_lines;
    QPointer<NoteTotalsCard> m_totals;
    QPointer<DocumentNumberField> m_number;
    QPointer<QLabel> m_numberMessage;
    QPointer<QLabel> m_currencyLabel;
    QPointer<QToolButton> m_lookupButton;
    QPointer<QWidget> m_lookupBusy;
    QPointer<QWidget> m_companyNotice;
    QPointer<QWidget> m_closeButton;
    QList<QPointer<QWidget>> m_appBarActions;
    QPointer<QToolButton> m_appBarPrint;
    QPointer<QWidget> m_appBarPrintBusy;
    QList<QMetaObject::Connection> m_fieldConnections;
    bool m_wide = true;
    bool m_closed = false;
    bool m_started = false;
    bool m_rebuildPending = false;
    std::shared_ptr<LoadingDialogHandle> m_progress;

public:
    // The "Preparing print..." dialog while a print run lasts.
    void setPrinting(bool printing);

private:
    std::shared_ptr<LoadingDialogHandle> m_printProgress;
};

// The save side that the two pages share: the save action over the page and the opener's callback,
// told once (the stored note after a save, nothing when the page goes otherwise).
template <typename Note>
class NotePageSaving {
public:
    NotePageSaving(std::function<void(std::optional<Note>)> done) : m_done(std::move(done)) {}
    NotePageSaving(const NotePageSaving&) = delete;
    NotePageSaving& operator=(const NotePageSaving&) = delete;
    ~NotePageSaving() { tell(std::nullopt); }

    void setUp(NoteEditorState& state, NoteSaveScreen& screen, OriginalInvoiceLookup& lookup,
        NoteSaveHandler<Note> handler, std::function<void(Note)> closeWith)
    {
        m_state = &state;
        m_action = std::make_unique<NoteSaveAction<Note>>(state, screen, lookup, std::move(handler), std::move(closeWith));
    }
    void tell(std::optional<Note> note)
    {
        if (m_done)
            std::exchange(m_done, nullptr)(std::move(note));
    }
    NoteSaveAction<Note>& action() { return *m_action; }
    // A press while the page opens or saves does nothing; the action refuses a second run too.
    QCoro::Task<void> save()
    {
        if (m_state->isInitializing() || m_state->isSaving)
            co_return;
        auto saving = m_action->save();
        co_await std::move(saving);
    }
    QCoro::Task<bool> saveForGuard()
    {
        auto saving = m_action->saveForGuard();
        const bool saved = co_await std::move(saving);
        co_return saved;
    }

private:
    NoteEditorState* m_state = nullptr;
    std::unique_ptr<NoteSaveAction<Note>> m_action;
    std::function<void(std::optional<Note>)> m_done;
};

// Shows `page` as a dialog that fills the window of `context` and finishes when it closed. The
// dialog's own close and Escape go through the page's guard.
QCoro::Task<void> openNoteEditorDialog(QWidget* context, NoteEditorPage* page);

} // namespace quorvane

#include "finance/ui/notes/NoteEditorScreen.h"

#include "core/runtime/FailureText.h"
#include "core/shell/ShellProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/PageContext.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"
#include "documents/api/DocumentProviders.h"
#include "domain/home/HomeDashboardProviders.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/InvoiceService.h"
#include "finance/api/NoteProviders.h"
#include "finance/api/NotePdfRenderer.h"
#include "finance/api/PrintService.h"
#include "finance/documents/FinanceDocumentActions.h"
#include "finance/documents/InvoiceEmailRun.h"
#include "finance/editor/DocumentNumberSuggestions.h"
#include "finance/notes/NoteAdoption.h"
#include "finance/notes/NoteEditorActions.h"
#include "finance/notes/NotesRepository.h"
#include "finance/preview/DebitNotePreview.h"
#include "finance/ui/CompanyDetailsBanner.h"
#include "finance/ui/DocumentEmailDialog.h"
#include "finance/ui/FinanceImportEntry.h"
#include "finance/ui/InvoiceEditorScreen.h"
#include "finance/ui/InvoicePreviewPane.h"
#include "finance/ui/LineItemDialog.h"
#include "finance/ui/notes/NoteTypeChooser.h"

#include <QPointer>

#include <type_traits>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

bool isBlankText(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

struct NoteScreenKeep {
    std::unique_ptr<OriginalInvoiceLookup> lookup;
    std::unique_ptr<PrintService> printer;
};

QCoro::Task<NotePdfPreferences> readNotePdfPreferences(ProviderContainer* account)
{
    const InvoiceServicePreferences& preferences = account->read(invoiceServicePreferencesProvider);
    NotePdfPreferences loaded;
    loaded.language = preferences.invoiceLanguage().value_or(u"en"_s);
    loaded.showAmountInWords = preferences.showAmountInWords().value_or(true);
    loaded.showPaymentTerms = preferences.showPaymentTerms().value_or(true);
    {
        auto reading = preferences.numberingMode();
        loaded.numberingMode = co_await std::move(reading);
    }
    if (loaded.numberingMode == InvoiceNumberingMode::consecutive) {
        auto reading = account->read(invoiceServicePreferencesProvider).lastUsedNumber();
        loaded.lastUsedNumber = (co_await std::move(reading)).value_or(0);
    }
    co_return loaded;
}

// The editor's E-mail: the save checks, the editor's values stored by its own save handler
// (the editor stays open), the stored note sent, and the note stored last taken by the editor
// also after a failure.
template <typename Note, typename Page, typename Adopt>
QCoro::Task<void> emailFromNoteEditor(ProviderContainer& account, Page* page, std::optional<QByteArray> sourcePdf,
    Adopt adopt)
{
    const QPointer<Page> self(page);
    auto checking = page->saveAction().checkAndBuild();
    const std::optional<Note> built = co_await std::move(checking);
    if (!self || !built || page->isClosed())
        co_return;
    if (!isBlankText(built->fileUrl))
        sourcePdf.reset();
    NoteEmailActions<Note> actions(account, documentEmailSurface(QPointer<QWidget>(page), account),
        [self](Note note) -> QCoro::Task<Note> {
            if (!self)
                throw StateError(u"The editor was closed"_s);
            auto submitting = self->saveAction().submitNote(std::move(note));
            Note stored = co_await std::move(submitting);
            // Stored to be sent, not to leave: the guard questions a later close again.
            if (self)
                self->stopAllowingLeaving();
            co_return stored;
        });
    std::optional<QString> error;
    try {
        auto sending = actions.send(*built, true, std::move(sourcePdf));
        co_await std::move(sending);
    } catch (...) {
        error = failureText(std::current_exception(), u"unknown error");
    }
    if (!self)
        co_return;
    if (actions.lastStored()) {
        adopt(actions.lastStored());
        // What was typed is stored: a later close has nothing to ask about.
        page->state().markStored();
    }
    if (error && page->isShown())
        page->showSnack(NoteSnackKind::error, noteSaveErrorText(page->kind(), page->language(), *error));
}

} // namespace

QWidget* makeDebitNotePreviewPane(ProviderContainer& account, DebitNoteEditorState& state, QWidget* parent)
{
    auto* binding = new DebitNotePreview(account, state, parent);
    const QPointer<DebitNotePreview> live(binding);
    // The page is drawn again across the wide/narrow edge and keeps its state, so the state
    // outlives every pane made for it.
    auto* banner = new CompanyDetailsBanner([&account] { return documentEditorCompanyProfile(account); },
        [&state] { return documentCounterparty(buildDebitNoteFromEditor(state.storedNote(), state.fields())); }, parent);
    // Every revision step and the profile load a render waits for end in a change of the pane.
    QObject::connect(&binding->model(), &PreviewPaneModel::changed, banner, &CompanyDetailsBanner::refresh);
    auto* pane = new InvoicePreviewPane(binding->model(), [live] {
        if (live)
            live->refreshNow();
    }, parent, PreviewPaneDocument::debitNote);
    pane->setObjectName(u"debitNoteLivePreviewPane"_s);
    binding->setParent(pane);
    pane->setBanner(banner);
    banner->refresh();
    return pane;
}

// Through the account's mutation controller of the note's kind, so every screen that follows it
// hears of the save: a new note is created (numbered by the company's numbering preferences when
// it has no number), a stored one updated.
template <typename Note>
QCoro::Task<Note> storeNoteThroughMutation(ProviderContainer* account, Note note,
    std::optional<QByteArray> pdf = std::nullopt)
{
    constexpr bool credit = std::is_same_v<Note, CreditNote>;
    using Controller = std::conditional_t<credit, CreditNoteMutationController, DebitNoteMutationController>;
    Controller& controller = [&]() -> Controller& {
        if constexpr (credit)
            return account->read(creditNoteMutationProvider);
        else
            return account->read(debitNoteMutationProvider);
    }();
    if (note.id) {
        auto updating = controller.update(std::move(note), std::move(pdf));
        co_return co_await std::move(updating);
    }
    auto reading = readNotePdfPreferences(account);
    const NotePdfPreferences prefs = co_await std::move(reading);
    auto creating = controller.create(std::move(note), prefs.lastUsedNumber, prefs.numberingMode, std::move(pdf));
    co_return co_await std::move(creating);
}

namespace {

// The line dialog, the date picker and the debit preview over the account.
class AccountNoteEditorHost final : public NoteEditorPageHost {
public:
    explicit AccountNoteEditorHost(ProviderContainer& account) : m_account(account) {}

    QCoro::Task<std::optional<InvoiceLineItem>> editLine(QWidget* at, std::optional<InvoiceLineItem> line, QString) override
    {
        return showLineItemDialog(at, std::move(line));
    }
    QCoro::Task<std::optional<QDate>> pickDate(QWidget* at, QDate initial, QDate first, QDate last) override
    {
        return showSingleDateDialog(at, initial, QString(), m_account.clock(), first, last);
    }
    QWidget* makeDebitPreview(DebitNoteEditorState& state, std::function<void()>, QWidget* parent) override
    {
        return makeDebitNotePreviewPane(m_account, state, parent);
    }

private:
    ProviderContainer& m_account;
};

// The page's E-mail over the account: the stored note mailed, an unsaved one saved first.
class AccountNoteEmail final : public NoteEmailSender {
public:
    explicit AccountNoteEmail(ProviderContainer& account) : m_account(account) {}

    QCoro::Task<void> sendByEmail(NoteEditorPage& page) override { return send(&m_account, &page); }

private:
    static QCoro::Task<void> send(ProviderContainer* container, NoteEditorPage* page)
    {
        if (auto* credit = qobject_cast<CreditNoteEditorPage*>(page)) {
            auto sending = emailFromNoteEditor<CreditNote>(*container, credit, credit->sourcePdf(),
                [credit](const std::optional<CreditNote>& note) {
                    adoptSavedCreditNote(credit->creditState(), note);
                    credit->redraw();
                });
            co_await std::move(sending);
        } else if (auto* debit = qobject_cast<DebitNoteEditorPage*>(page)) {
            auto sending = emailFromNoteEditor<DebitNote>(*container, debit, std::nullopt,
                [debit](const std::optional<DebitNote>& note) {
                    adoptSavedDebitNote(debit->debitState(), note);
                    debit->redraw();
                });
            co_await std::move(sending);
        }
    }

    ProviderContainer& m_account;
};

// Save & Generate PDF and Print over the account; the stored PDF opens with the system's viewer.
class AccountNotePdf final : public NotePdfAccountServices {
public:
    AccountNotePdf(const PageContext& context, QWidget* over, PrintService* printer)
        : m_account(*context.account), m_loadProfile(m_account.read(financeCompanyProfileProvider)),
          m_credits(m_account.read(creditNotesRepositoryProvider)), m_debits(m_account.read(debitNotesRepositoryProvider)),
          m_renderer(m_account.read(notePdfRendererProvider)), m_printer(printer), m_opener(context.opener), m_at(over)
    {
    }

    QCoro::Task<std::optional<CompanyProfile>> loadProfile() override { return m_loadProfile(); }
    QCoro::Task<NotePdfPreferences> preferences() override { return readNotePdfPreferences(&m_account); }
    CreditNotesRepository& credits() override { return m_credits; }
    DebitNotesRepository& debits() override { return m_debits; }
    NotePdfRenderer& renderer() override { return m_renderer; }
    PrintService* printService() override { return m_printer; }
    void refreshViews(NoteKind kind) override
    {
        if (kind == NoteKind::credit)
            refreshCreditNoteViews(m_account);
        else
            refreshDebitNoteViews(m_account);
    }
    QCoro::Task<void> openStoredPdf(QString fileUrl, QString) override { return open(&m_account, m_opener, m_at, std::move(fileUrl)); }
    quint64 sessionGeneration() override { return quint64(m_account.read(documentSessionProvider).generation()); }

private:
    // The document cache checks the copy against its generation and shows its own failures.
    static QCoro::Task<void> open(ProviderContainer* container, SystemOpener* opener, QPointer<QWidget> at, QString fileUrl)
    {
        if (!opener || !at)
            co_return;
        auto opening = openDocumentWithSystem(at, fileUrl, container->read(documentFileSourceProvider), *opener);
        co_await std::move(opening);
    }

    ProviderContainer& m_account;
    const std::function<QCoro::Task<std::optional<CompanyProfile>>()> m_loadProfile;
    CreditNotesRepository& m_credits;
    DebitNotesRepository& m_debits;
    NotePdfRenderer& m_renderer;
    PrintService* m_printer;
    SystemOpener* m_opener;
    QPointer<QWidget> m_at;
};

} // namespace

NoteEditorPageServices noteEditorPageServices(const PageContext& context, QWidget* over)
{
    ProviderContainer& account = *context.account;
    auto keep = std::make_shared<NoteScreenKeep>();
    keep->lookup = std::make_unique<OriginalInvoiceLookup>(account.read(invoiceRepositoryProvider),
        account.read(fieldEncryptionProvider));
    keep->printer = account.read(invoicePrintServiceProvider)(over ? over->window() : nullptr);

    NoteEditorPageServices s;
    s.clock = &account.clock();
    s.lookup = keep->lookup.get();
    s.router = context.router;
    // An app-wide navigation (an opened notification) asks the note editor first.
    s.registry = context.app ? &context.app->read(navigationGuardRegistryProvider) : nullptr;
    s.host = std::make_shared<AccountNoteEditorHost>(account);
    s.email = std::make_shared<AccountNoteEmail>(account);
    s.pdf = std::make_shared<AccountNotePdf>(context, over, keep->printer.get());
    s.numberSuggestions = &account.read(documentNumberSuggestionsProvider);
    s.keepAlive = keep;
    return s;
}

namespace {

// A new note of either kind: numbered and stored on save, then "<kind> <number> created
// successfully" (in English always).
template <typename Note>
QCoro::Task<std::optional<Note>> openNewNoteEditor(PageContext context, QWidget* over, std::optional<Note> initial)
{
    constexpr bool credit = std::is_same_v<Note, CreditNote>;
    if (!context.account)
        co_return std::nullopt;
    ProviderContainer* account = context.account;
    // Told by the page, which may outlive this wait by a turn of the loop.
    auto result = std::make_shared<std::optional<Note>>();
    NoteSaveHandler<Note> handler = [account](Note note) -> QCoro::Task<Note> {
        return storeNoteThroughMutation(account, std::move(note));
    };
    if (initial)
        initial->id.reset();
    auto done = [result](std::optional<Note> note) { *result = std::move(note); };
    NoteEditorPage* page = nullptr;
    {
        // Made before its dialog joins the window: what it shows while it loads is the window's.
        const AppStrings::BuildingIn building(over);
        if constexpr (credit)
            page = new CreditNoteEditorPage({.note = std::move(initial)}, std::move(handler), done,
                noteEditorPageServices(context, over));
        else
            page = new DebitNoteEditorPage(std::move(initial), std::move(handler), done, noteEditorPageServices(context, over));
    }
    const QPointer<QWidget> at(over);
    auto showing = openNoteEditorDialog(over, page);
    co_await std::move(showing);
    if (*result && at) {
        QString number;
        if constexpr (credit)
            number = (*result)->creditNoteNumber;
        else
            number = (*result)->debitNoteNumber;
        showSnackMessage(at, (credit ? u"Credit Note "_s : u"Debit Note "_s) + number + u" created successfully"_s);
    }
    co_return *result;
}

// The note a stored one's editor opens on: as stored now (as handed in when it is new or no longer
// found), and one the dashboard's "Recently opened" lists. None when the window it opens over has
// gone meanwhile.
template <typename Note>
QCoro::Task<std::optional<Note>> noteToOpen(ProviderContainer& account, QPointer<QWidget> at, Note note)
{
    constexpr bool credit = std::is_same_v<Note, CreditNote>;
    if (note.id) {
        NotesRepository<Note>& repository = [&]() -> NotesRepository<Note>& {
            if constexpr (credit)
                return account.read(creditNotesRepositoryProvider);
            else
                return account.read(debitNotesRepositoryProvider);
        }();
        auto reading = repository.getById(*note.id);
        if (std::optional<Note> fresh = co_await std::move(reading))
            note = std::move(*fresh);
    }
    if (!at)
        co_return std::nullopt;
    if (note.id)
        rememberRecentRecord(account, credit ? HomeRecordType::creditNote : HomeRecordType::debitNote, note.id);
    co_return note;
}

// A stored note's editor, or for a credit note one read from a source document, which is stored
// as its PDF unless the note already has one.
template <typename Note>
QCoro::Task<std::optional<Note>> openStoredNoteEditor(PageContext context, QWidget* over, Note note,
    std::optional<QByteArray> sourceDocument)
{
    if (!context.account)
        co_return std::nullopt;
    ProviderContainer* account = context.account;
    const QPointer<QWidget> at(over);
    auto preparing = noteToOpen(*account, at, std::move(note));
    std::optional<Note> opened = co_await std::move(preparing);
    if (!opened)
        co_return std::nullopt;
    note = std::move(*opened);
    // Told by the page, which may outlive this wait by a turn of the loop.
    auto result = std::make_shared<std::optional<Note>>();
    auto done = [result](std::optional<Note> saved) { *result = std::move(saved); };
    NoteEditorPage* page = nullptr;
    if constexpr (std::is_same_v<Note, CreditNote>) {
        const bool imported = sourceDocument.has_value() && !note.id;
        NoteSaveHandler<CreditNote> handler = [account, sourceDocument](CreditNote edited) -> QCoro::Task<CreditNote> {
            // A stored PDF is never replaced by the source document.
            const bool hasPdf = edited.id && !edited.fileUrl.value_or(QString()).trimmed().isEmpty();
            return storeNoteThroughMutation(account, std::move(edited), hasPdf ? std::nullopt : sourceDocument);
        };
        // Made before its dialog joins the window, as a new note's.
        const AppStrings::BuildingIn building(at.data());
        page = new CreditNoteEditorPage(
            {.note = std::move(note), .importedAndUnsaved = imported, .sourcePdf = std::move(sourceDocument)},
            std::move(handler), done, noteEditorPageServices(context, at));
    } else {
        NoteSaveHandler<DebitNote> handler = [account](DebitNote edited) -> QCoro::Task<DebitNote> {
            return storeNoteThroughMutation(account, std::move(edited));
        };
        const AppStrings::BuildingIn building(at.data());
        page = new DebitNoteEditorPage(std::move(note), std::move(handler), done, noteEditorPageServices(context, at));
    }
    auto showing = openNoteEditorDialog(at.data(), page);
    co_await std::move(showing);
    co_return *result;
}

} // namespace

QCoro::Task<std::optional<CreditNote>> openNewCreditNoteEditor(PageContext context, QWidget* over,
    std::optional<CreditNote> initial)
{
    return openNewNoteEditor<CreditNote>(std::move(context), over, std::move(initial));
}

QCoro::Task<std::optional<DebitNote>> openNewDebitNoteEditor(PageContext context, QWidget* over,
    std::optional<DebitNote> initial)
{
    return openNewNoteEditor<DebitNote>(std::move(context), over, std::move(initial));
}

QCoro::Task<std::optional<CreditNote>> openCreditNoteEditor(PageContext context, QWidget* over, CreditNote note,
    std::optional<QByteArray> sourceDocument)
{
    return openStoredNoteEditor<CreditNote>(std::move(context), over, std::move(note), std::move(sourceDocument));
}

QCoro::Task<std::optional<DebitNote>> openDebitNoteEditor(PageContext context, QWidget* over, DebitNote note)
{
    return openStoredNoteEditor<DebitNote>(std::move(context), over, std::move(note), std::nullopt);
}

QCoro::Task<void> openNoteRow(PageContext context, QWidget* over, Invoice row)
{
    // The row's id is the note's id behind its kind's prefix.
    const QString rowId = row.id.value_or(QString());
    const qsizetype colon = rowId.indexOf(u':');
    const QString id = colon >= 0 ? rowId.mid(colon + 1) : rowId;
    if (documentKind(row) == FinanceDocumentTableType::debitNote) {
        DebitNote note;
        note.id = id;
        note.debitNoteNumber = row.invoiceNumber;
        auto opening = openDebitNoteEditor(context, over, std::move(note));
        co_await std::move(opening);
    } else {
        CreditNote note;
        note.id = id;
        note.creditNoteNumber = row.invoiceNumber;
        auto opening = openCreditNoteEditor(context, over, std::move(note));
        co_await std::move(opening);
    }
}

QCoro::Task<void> showNewNoteDialog(PageContext context, QWidget* over)
{
    auto asking = showNoteTypeChooser(over);
    const std::optional<NoteTypeChoice> choice = co_await std::move(asking);
    if (!choice)
        co_return;
    if (choice->type == NoteType::debit) {
        auto opening = openNewDebitNoteEditor(context, over);
        co_await std::move(opening);
    } else if (choice->creation == CreditNoteCreationType::import && context.account
        && financeDocumentImportAvailable(*context.account)) {
        auto importing = importCreditNote(context, over);
        co_await std::move(importing);
    } else {
        auto opening = openNewCreditNoteEditor(context, over);
        co_await std::move(opening);
    }
}

} // namespace quorvane

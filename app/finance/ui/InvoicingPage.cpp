#include "finance/ui/ReportingFileOpener.h"
#include "finance/ui/InvoicingPage.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/TextPair.h"
#include "core/spreadsheet/WorkbookFiles.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/SystemOpener.h"
#include "documents/api/DocumentProviders.h"
#include "documents/api/DocumentSession.h"
#include "finance/documents/BulkInvoiceActions.h"
#include "finance/documents/DocumentPdfActions.h"
#include "finance/documents/FinanceDocumentActions.h"
#include "finance/documents/FinanceDocumentExport.h"
#include "finance/documents/InvoiceEmailRun.h"
#include "finance/ui/BulkEmailDialogs.h"
#include "finance/ui/DocumentEmailDialog.h"
#include "finance/ui/AttachFilesDialog.h"
#include "finance/ui/AttachmentPaymentTermQuestion.h"
#include "finance/ui/BulkInvoiceDialogs.h"
#include "finance/ui/DuplicateInvoicesDialog.h"
#include "finance/ui/FinanceImportEntry.h"
#include "finance/ui/FullServiceReminderFollowUp.h"
#include "finance/ui/InvoiceEditorDialogs.h"
#include "finance/ui/InvoiceRowDialogs.h"
#include "finance/ui/InvoiceRowFlows.h"
#include "finance/notes/OriginalInvoiceLookup.h"
#include "finance/notes/InvoiceNoteSearch.h"
#include "finance/api/InvoiceCountFeed.h"
#include "finance/api/FinanceDocumentPage.h"
#include "core/auth/EncryptionProviders.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "finance/api/FinanceDocumentsExtensions.h"
#include "finance/ui/CompanyDetailsDialog.h"
#include "core/shell/AppStrings.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/NoteProviders.h"
#include "finance/ui/notes/NoteEditorScreen.h"
#include "finance/api/RecurringInvoiceProviders.h"
#include "finance/lists/RelatedDocuments.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/ui/InvoiceTableSettings.h"
#include "finance/ui/InvoiceTypeChooser.h"
#include "core/ui/DateSelection.h"
#include "finance/ui/InvoiceEditorScreen.h"
#include "finance/ui/InvoicingScreen.h"
#include "finance/ui/RecurringInvoicesDialog.h"

#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

using Tone = FinanceRowActionSurface::Tone;

// The page as the document actions see it: messages, waiting dialogs and the opener, and nothing
// once the page is gone.
FinanceRowActionSurface pageSurface(QPointer<QWidget> page, SystemOpener* opener, Language language)
{
    FinanceRowActionSurface surface;
    surface.language = language;
    surface.mounted = [page] { return !page.isNull() && page->isVisible(); };
    surface.showMessage = [page](QString text, Tone tone) {
        if (tone == Tone::error)
            showErrorSnackMessage(page, text);
        else if (tone == Tone::floating)
            showFloatingSnackMessage(page, text);
        else
            showSnackMessage(page, text);
    };
    surface.showBusy = [page](QString text) -> std::function<void()> {
        if (!page)
            return [] {};
        auto handle = std::make_shared<std::shared_ptr<LoadingDialogHandle>>(showLoadingDialog(page, text));
        return [handle] { closeLoadingDialogOf(*handle); };
    };
    // A refusal of the system's opener is said on the page.
    surface.openFile = reportingFileOpener(opener, language, [page](const QString& text) { showErrorSnackMessage(page, text); });
    return surface;
}

// Runs an action of the page's document operations tied to the page; its answer is not needed.
template <typename Make>
void runPageAction(QWidget* page, const QString& name, Make make)
{
    startOwnedTask(page, name, [make = std::move(make)]() -> QCoro::Task<void> {
        auto running = make();
        co_await std::move(running);
    });
}

QCoro::Task<void> finished()
{
    co_return;
}

} // namespace

InvoicingPage::InvoicingPage(const PageContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("invoicingPage"));
    ProviderContainer& account = *context.account;
    InvoicingScreenModel::Dependencies deps;
    deps.list = &account.read(financeDocumentListProvider);
    deps.selection = &account.read(financeDocumentSelectionProvider);
    deps.columns = invoiceTableColumnLabel(AppStrings::of(parent ? static_cast<QObject*>(parent) : this).language());
    deps.loadAllDocuments = [&account] { return readFuture(account, allFinanceDocumentsProvider); };
    deps.dropAllDocuments = [&account] { account.invalidate(allFinanceDocumentsProvider); };
    deps.afterFrame = [self = QPointer<InvoicingPage>(this)](std::function<void()> callback) {
        QTimer::singleShot(0, self, std::move(callback));
    };
    m_model = std::make_unique<InvoicingScreenModel>(std::move(deps));

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    buildScreen();
    followCountsAndSearch();
}

void InvoicingPage::followCountsAndSearch()
{
    ProviderContainer& account = *m_context.account;
    // The live invoice count, and the notes' count read again whenever it is dropped.
    // A feed made anew (another company's scope) is followed in its turn.
    const auto followInvoiceCount = [this, &account] {
        InvoiceCountFeed& invoices = account.read(invoiceCountProvider);
        disconnect(m_invoiceCountConnection);
        m_invoiceCountConnection = connect(&invoices, &InvoiceCountFeed::changed, this,
            [this, &invoices] { m_model->setCounts(invoices.count(), m_noteCount); });
        m_model->setCounts(invoices.count(), m_noteCount);
    };
    m_invoiceCountWatch = account.listen(invoiceCountProvider, [this, followInvoiceCount] {
        QTimer::singleShot(0, this, followInvoiceCount); // read once the new feed can be made
    });
    followInvoiceCount();
    const auto readNoteCount = [this, &account] {
        startOwnedTask(this, u"invoicingNoteCount"_s, [self = QPointer<InvoicingPage>(this), &account]() -> QCoro::Task<void> {
            std::optional<qint64> count;
            try {
                auto reading = readFuture(account, noteCountProvider);
                count = co_await std::move(reading);
            } catch (...) {
                count.reset(); // the loaded notes are counted meanwhile
            }
            if (!self)
                co_return;
            self->m_noteCount = count;
            self->m_model->setCounts(account.read(invoiceCountProvider).count(), count);
        });
    };
    m_noteCountWatch = account.listen(noteCountProvider, readNoteCount);
    readNoteCount();

    // The backend search of the typed text, 300 ms after the last change; an answer for a text no
    // longer typed is dropped.
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(300);
    connect(m_searchTimer, &QTimer::timeout, this, [this, &account] {
        const QString text = m_model->searchText().trimmed();
        if (text.isEmpty()) {
            m_model->setSearchResults({}, {}, {});
            return;
        }
        startOwnedTask(this, u"invoicingSearch"_s, [self = QPointer<InvoicingPage>(this), &account, text]() -> QCoro::Task<void> {
            QList<Invoice> invoices;
            NoteSearchResult notes;
            try {
                auto searching = searchInvoicesRemotely(account.read(invoiceRepositoryProvider),
                    account.read(fieldEncryptionProvider), text);
                invoices = co_await std::move(searching);
                auto findingNotes = readFuture(account, noteSearchProvider(text));
                notes = co_await std::move(findingNotes);
            } catch (...) {
                // The loaded rows are still searched; the backend's matches are added next time.
                co_return;
            }
            if (!self || self->m_model->searchText().trimmed() != text)
                co_return;
            self->m_model->setSearchResults(std::move(invoices), std::move(notes.debitNotes), std::move(notes.creditNotes));
        });
    });
    connect(m_model.get(), &InvoicingScreenModel::changed, this, [this] {
        const QString text = m_model->searchText().trimmed();
        if (text == m_searchedText)
            return;
        m_searchedText = text;
        m_searchTimer->start();
    });
}

void InvoicingPage::buildScreen()
{
    const PageContext& context = m_context;
    ProviderContainer& account = *context.account;
    InvoicingScreen::Dependencies screen;
    screen.model = m_model.get();
    screen.settings = &account.read(invoiceTableSettingsProvider);
    screen.selection = &account.read(financeDocumentSelectionProvider);
    screen.viewMode = &account.read(invoiceViewModeProvider);
    screen.now = [&clock = account.clock()] { return clock.now(); };
    screen.clock = &account.clock();
    screen.loadRelatedNotes = [&account](Invoice invoice) {
        return loadRelatedNotes(account.read(creditNotesRepositoryProvider), account.read(debitNotesRepositoryProvider),
            std::move(invoice));
    };
    // The compact filters live in the account's providers, so the wide and compact forms and a
    // reopened screen share them.
    screen.compactFilters.status = account.read(mobileStatusFilterProvider);
    screen.compactFilters.dateRange = account.read(mobileDateRangeFilterProvider);
    screen.compactFilters.sortField = account.read(mobileSortFieldProvider);
    screen.compactFiltersChanged = [&account](const CompactListFilters& filters) {
        account.set(mobileStatusFilterProvider, filters.status);
        account.set(mobileDateRangeFilterProvider, filters.dateRange);
        account.set(mobileSortFieldProvider, filters.sortField);
    };
    screen.pickDateRange = [self = QPointer<InvoicingPage>(this), &clock = account.clock()](DateTimeRange initial) {
        return showCustomDateRangeDialog(self, initial, clock);
    };
    wireDocumentActions(context, screen);
    screen.loadMore = [this, list = &account.read(financeDocumentListProvider)] {
        startOwnedTask(this, u"invoiceGridNextPage"_s, [list] { return list->loadNextPage(); });
    };
    screen.addActions = {NewFinanceDocumentAction::invoice, NewFinanceDocumentAction::note};
    // Documents can be read in bulk only where an extractor reads them.
    if (financeDocumentImportAvailable(account))
        screen.addActions.append(NewFinanceDocumentAction::bulkInvoiceImport);
    screen.addDocument = [this, context](NewFinanceDocumentAction action) {
        const QPointer<QWidget> page(this);
        if (action == NewFinanceDocumentAction::invoice)
            runPageAction(this, u"addInvoice"_s, [context, page] { return startNewInvoice(context, page); });
        else if (action == NewFinanceDocumentAction::note)
            runPageAction(this, u"addNote"_s, [context, page] { return showNewNoteDialog(context, page); });
        else if (action == NewFinanceDocumentAction::bulkInvoiceImport)
            runPageAction(this, u"bulkInvoiceImport"_s, [context, page] { return bulkImportInvoices(context, page); });
    };
    screen.openRecurringInvoices = [this, &account, context] {
        auto* dialog = new RecurringInvoicesDialog(account, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // A generated invoice opens on the editor's page; the modal dialogs would cover it, so
        // they close first (the documents dialog is a child of this one).
        account.set(recurringOpenInvoiceEditorProvider,
            std::function<QCoro::Task<void>(Invoice)>([context, dialog = QPointer<QDialog>(dialog)](Invoice invoice) {
                if (dialog)
                    dialog->close();
                openInvoiceEditor(context, std::move(invoice));
                return finished();
            }));
        dialog->open();
    };
    m_screen = new InvoicingScreen(std::move(screen), this);
    m_layout->addWidget(m_screen);
    m_screen->setProgressCard(account.read(invoiceProgressOverlayProvider));
    m_progressWatch = account.listen(invoiceProgressOverlayProvider, [this, &account] {
        if (m_screen)
            m_screen->setProgressCard(account.read(invoiceProgressOverlayProvider));
    });
    // A note list that could not be read is told in the compact list; the rows still come from the
    // combined list.
    const auto followNoteLists = [this, &account] {
        if (m_screen)
            m_screen->setNoteListFailures(account.read(debitNoteListProvider).hasError(), account.read(creditNoteListProvider).hasError());
    };
    m_debitNotesWatch = account.listen(debitNoteListProvider, followNoteLists);
    m_creditNotesWatch = account.listen(creditNoteListProvider, followNoteLists);
    followNoteLists();
    // The table settings are made anew when the account's storage scope changes (its company
    // becomes known); they are disposed before the listeners hear of it. The screen holding the
    // old ones goes at once, before anything can reach them, and a new one follows next turn.
    m_settingsWatch = account.listen(invoiceTableSettingsProvider, [this] {
        delete m_screen;
        runOnceNextTurn(this, m_rebuildQueued, [this] { buildScreen(); });
    });
}

void InvoicingPage::wireDocumentActions(const PageContext& context, InvoicingScreen::Dependencies& screen)
{
    ProviderContainer& account = *context.account;
    const Language language = AppStrings::of(parentWidget() ? static_cast<QObject*>(parentWidget()) : this).language();
    const QPointer<QWidget> page(this);
    const FinanceRowActionSurface surface = pageSurface(page, context.opener, language);
    const auto visibleRows = [self = QPointer<InvoicingPage>(this)] {
        return self && self->m_screen ? self->m_screen->tableRows() : QList<Invoice>();
    };

    FinanceDocumentActions& actions = screen.actions;
    actions.changeStatus = [this, &account, surface](const Invoice& row, InvoiceStatus status) {
        runPageAction(this, u"invoiceRowStatus"_s,
            [&account, surface, row, status] { return changeDocumentRowStatus(account, surface, row, status); });
    };
    actions.markPaid = [this, &account, surface](const Invoice& row) {
        runPageAction(this, u"invoiceRowPaid"_s, [&account, surface, row] { return markInvoicePaid(account, surface, row); });
    };
    actions.toggleAnalyticsExclusion = [this, &account, surface](const Invoice& row) {
        runPageAction(this, u"invoiceRowAnalytics"_s,
            [&account, surface, row] { return toggleInvoiceAnalyticsExclusion(account, surface, row); });
    };
    // Stored invoice PDFs only: a row without one is opened in its editor by the action dialog.
    actions.viewPdf = [this, &account, surface](const Invoice& row) {
        if (isNoteRow(row)) {
            runPageAction(this, u"noteRowPdf"_s, [&account, surface, row]() -> QCoro::Task<void> {
                CompanyDocumentStorage& storage = account.read(companyDocumentStorageProvider);
                DocumentCache& cache = account.read(documentCacheProvider);
                if (financeDocumentKindFromId(row.id.value_or(QString())) == FinanceDocumentTableType::creditNote) {
                    CreditNote note;
                    note.creditNoteNumber = row.invoiceNumber;
                    note.fileUrl = row.fileUrl;
                    auto opening = openCreditNotePdf(surface, storage, cache, note);
                    co_await std::move(opening);
                } else {
                    DebitNote note;
                    note.debitNoteNumber = row.invoiceNumber;
                    note.fileUrl = row.fileUrl;
                    auto opening = openDebitNotePdf(surface, storage, cache, note);
                    co_await std::move(opening);
                }
            });
            return;
        }
        runPageAction(this, u"invoiceRowPdf"_s, [&account, surface, row] {
            return openInvoicePdfFromDialog(surface, account.read(companyDocumentStorageProvider),
                account.read(documentCacheProvider), row);
        });
    };
    // Outgoing invoices and stored notes, as the menus offer them.
    actions.email = [this, &account, page, surface](const Invoice& row) {
        if (isNoteRow(row)) {
            runPageAction(this, u"noteRowEmail"_s, [&account, email = documentEmailSurface(page, surface, account), row] {
                return emailNoteRow(account, email, row);
            });
            return;
        }
        if (row.paymentType != PaymentType::debit)
            return;
        runPageAction(this, u"invoiceRowEmail"_s, [&account, email = documentEmailSurface(page, surface, account), row] {
            return emailInvoice(account, email, row);
        });
    };
    // An invoice in its editor, a note in its note's editor.
    actions.edit = [this, context](const Invoice& row) {
        if (!isNoteRow(row)) {
            openInvoiceEditor(context, row);
            return;
        }
        runPageAction(this, u"noteRowEdit"_s,
            [context, page = QPointer<QWidget>(this), row] { return openNoteRow(context, page, row); });
    };
    // The stored document read again, copied without ids and number, in a new editor.
    actions.duplicate = [this, &account, context, surface](const Invoice& row) {
        FinanceDocumentReaders read;
        read.invoice = [&account](QString id) { return account.read(invoiceRepositoryProvider).fetchInvoiceWithLines(id); };
        read.creditNote = [&account](QString id) { return account.read(creditNotesRepositoryProvider).getById(id); };
        read.debitNote = [&account](QString id) { return account.read(debitNotesRepositoryProvider).getById(id); };
        FinanceDocumentEditors open;
        const QPointer<QWidget> page(this);
        open.invoice = [context](Invoice copy) { openInvoiceEditor(context, std::move(copy)); };
        open.creditNote = [this, context, page](CreditNote copy) {
            runPageAction(this, u"duplicateCreditNote"_s, [context, page, copy]() -> QCoro::Task<void> {
                auto opening = openNewCreditNoteEditor(context, page, copy);
                co_await std::move(opening);
            });
        };
        open.debitNote = [this, context, page](DebitNote copy) {
            runPageAction(this, u"duplicateDebitNote"_s, [context, page, copy]() -> QCoro::Task<void> {
                auto opening = openNewDebitNoteEditor(context, page, copy);
                co_await std::move(opening);
            });
        };
        runPageAction(this, u"duplicateRow"_s,
            [surface, read, open, row] { return duplicateFinanceDocument(surface, read, open, row); });
    };
    LinkedWorkOrderNavigation workOrders;
    workOrders.read = [&account](QString id) { return account.read(tripsRepositoryProvider).fetchTrip(id); };
    workOrders.goToWorkOrder = [navigate = context.navigate](QString id) {
        if (navigate)
            navigate(workOrderEditorLocation(id), false);
    };
    actions.openLinkedWorkOrders = [this, surface, workOrders](const Invoice& row) {
        if (isNoteRow(row))
            return;
        runPageAction(this, u"invoiceRowWorkOrders"_s, [surface, page = QPointer<QWidget>(this), workOrders, row] {
            return openLinkedWorkOrders(surface, page, workOrders, row);
        });
    };
    screen.loadLinkedWorkOrders = [read = workOrders.read](Invoice invoice) { return loadLinkedWorkOrders(invoice, read); };
    screen.openWorkOrder = workOrders.goToWorkOrder;
    m_noteLookup = std::make_unique<OriginalInvoiceLookup>(account.read(invoiceRepositoryProvider),
        account.read(fieldEncryptionProvider));
    screen.noteLookup = m_noteLookup.get();
    // A note row opens its note in the note's editor; the list refreshes after a save.
    actions.open = [this, context](const Invoice& row) {
        if (!isNoteRow(row))
            return;
        runPageAction(this, u"noteRowOpen"_s,
            [context, page = QPointer<QWidget>(this), row] { return openNoteRow(context, page, row); });
    };
    // A note row is deleted with its lines once the user confirmed; a refusal keeps the dialog.
    actions.remove = [this, &account, surface](const Invoice& row) {
        if (!isNoteRow(row))
            return;
        runPageAction(this, u"noteRowDelete"_s, [&account, surface, row, page = QPointer<QWidget>(this)]() -> QCoro::Task<void> {
            const QString id = row.id.value_or(QString());
            const bool credit = financeDocumentKindFromId(id) == FinanceDocumentTableType::creditNote;
            const QString noteId = id.mid(credit ? 12 : 11);
            NoteDeletion remove = [&account, surface, credit, noteId](std::function<void()> close) -> QCoro::Task<bool> {
                if (credit) {
                    CreditNote note;
                    note.id = noteId;
                    auto deleting = deleteCreditNoteConfirmed(account, surface, note, close);
                    co_return co_await std::move(deleting);
                }
                DebitNote note;
                note.id = noteId;
                auto deleting = deleteDebitNoteConfirmed(account, surface, note, close);
                co_return co_await std::move(deleting);
            };
            auto asking = confirmDeleteNoteRow(page, row, std::move(remove));
            co_await std::move(asking);
        });
    };
    // The controller answers the refusal; the dialog shows it once.
    screen.deleteInvoice = [&account](Invoice invoice) {
        return account.read(invoiceActionsProvider).deleteInvoice(invoice.id.value_or(QString()));
    };

    BulkActionSurface bulk;
    bulk.screen = surface;
    // Stored supplier invoices restart the serviced trucks' reminders; a failure is only said.
    bulk.resetFullServiceReminders = [&account, page](QList<Invoice> stored) {
        return followStoredInvoicesWithFullServiceReminders(account, page, std::move(stored),
            [page](const QString& error) { showErrorSnackMessage(page, error); });
    };
    bulk.rejectNoteRows = [page, visibleRows](QList<QString> ids, QString operation) {
        const int count = noteRowsConcerned(ids, visibleRows());
        if (count == 0)
            return false;
        showSnackMessage(page, noteRowsGuardText(operation, count));
        return true;
    };
    // Every bulk run stops before its next invoice once Cancel is pressed.
    bulk.showProgress = [page](QString text) { return showCancellableBulkProgress(page, text); };
    bulk.confirmDelete = [page](int count) { return confirmBulkInvoiceDelete(page, count); };
    // Each run's result dialog is titled by what the user chose.
    const auto withResult = [page, language](BulkActionSurface surface, TextPair title) {
        surface.showResult = [page, title = title.pick(language)](BulkActionResult result) {
            showBulkResultDialog(page, title, result.total, result.successful, result.failed, result.errors);
        };
        return surface;
    };

    InvoiceSelectionBar::Actions& bar = screen.bulkActions;
    bar.remove = [this, &account, bulk = withResult(bulk, {"Delete Invoices", "Изтриване на фактури"}), visibleRows] {
        runPageAction(this, u"bulkInvoiceDelete"_s,
            [&account, bulk, visibleRows] { return bulkDeleteInvoices(account, bulk, visibleRows()); });
    };
    bar.updateStatus = [this, &account, bulk = withResult(bulk, {"Update Status", "Обнови статус"}), visibleRows](
                           InvoiceStatus status) {
        runPageAction(this, u"bulkInvoiceStatus"_s, [&account, bulk, visibleRows, status] {
            return bulkUpdateInvoiceStatus(account, bulk, visibleRows(), status);
        });
    };
    BulkActionSurface duplicating = withResult(bulk, {"Duplicate Invoices", "Дублирай фактури"});
    duplicating.chooseDuplicateOptions = [page, &clock = account.clock()](QList<QString> plates, int count)
        -> QCoro::Task<std::optional<DuplicateInvoiceOptions>> {
        if (!page)
            co_return std::nullopt;
        const QDate today = clock.now().toDateTime().toLocalTime().date();
        DatePicker pick = [&clock](QWidget* context, QDate initial, QDate first, QDate last) {
            return showSingleDateDialog(context, initial, QString(), clock, first, last);
        };
        QCoro::Task<std::optional<DuplicateInvoicesRequest>> asking =
            showDuplicateInvoicesDialog(page, count, today, std::move(plates), std::move(pick));
        const std::optional<DuplicateInvoicesRequest> answer = co_await asking;
        if (!answer)
            co_return std::nullopt;
        co_return DuplicateInvoiceOptions{answer->issueDate, answer->dueDate, answer->replacementTruckPlate};
    };
    bar.duplicate = [this, &account, duplicating, visibleRows] {
        runPageAction(this, u"bulkInvoiceDuplicate"_s,
            [&account, duplicating, visibleRows] { return bulkDuplicateInvoices(account, duplicating, visibleRows()); });
    };
    BulkActionSurface attaching = withResult(bulk, {"Bulk Attach Documents", "Групово прикачване на документи"});
    attaching.pickAttachments = [page, chooser = context.chooser, language]() {
        return showAttachFilesDialog(page, chooser,
            TextPair{"e.g., Contract, Receipt, Agreement", "напр. Договор, Касова бележка, Споразумение"}.pick(language),
            TextPair{"selected invoices", "избрани фактури"}.pick(language));
    };
    attaching.choosePaymentTermOverride = [&account, page, language] {
        return askAttachmentPaymentTermStart(account, page, language);
    };
    if (context.chooser) {
        bar.attachFiles = [this, &account, attaching, visibleRows] {
            runPageAction(this, u"bulkInvoiceAttach"_s,
                [&account, attaching, visibleRows] { return bulkAttachFilesToInvoices(account, attaching, visibleRows()); });
        };
    }
    bar.email = [this, &account, page, surface, visibleRows, running = m_bulkEmailRunning] {
        runPageAction(this, u"bulkInvoiceEmail"_s, [&account, bulk = bulkEmailSurface(page, surface, account), visibleRows, running] {
            return sendBulkDocumentEmail(account, bulk, visibleRows(), running);
        });
    };
    InvoiceExportContext exportContext;
    exportContext.loadProfile = [&account] { return account.read(financeCompanyProfileProvider)(); };
    exportContext.companyDetails.mounted = surface.mounted;
    exportContext.companyDetails.sessionGeneration = [&account] {
        return quint64(account.read(documentSessionProvider).generation());
    };
    exportContext.companyDetails.showDialog = [page](QList<IncompleteDocumentDetails> documents) {
        return showCompanyDetailsDialog(page, std::move(documents));
    };
    exportContext.companyDetails.showMessage = [page](QString message) { showErrorSnackMessage(page, message); };
    exportContext.companyDetails.language = language;
    exportContext.folder = QDir::tempPath();
    bar.exportPdf = [this, &account, bulk = withResult(bulk, {"Export PDF", "Експорт PDF"}), visibleRows, exportContext] {
        runPageAction(this, u"bulkInvoicePdf"_s, [&account, bulk, visibleRows, exportContext] {
            InvoiceExportContext context = exportContext;
            context.pdf.renderer = account.read(invoicePdfRendererProvider);
            return bulkExportInvoicePdfs(account, bulk, visibleRows(), context);
        });
    };
    bar.exportExcel = [this, &account, surface, visibleRows, language] {
        WorkbookDestination destination;
        destination.documentsFolder = [] { return standardDocumentsFolder(); };
        destination.clock = &account.clock();
        destination.openFile = surface.openFile;
        runPageAction(this, u"bulkInvoiceExcel"_s, [&account, surface, visibleRows, language, destination] {
            return exportFinanceDocumentsToExcel(
                surface,
                [&account, visibleRows] { return resolveSelectedFinanceDocuments(account, visibleRows(), true); },
                [&account] { account.read(financeDocumentSelectionProvider).clear(); },
                language == Language::english ? u"en"_s : u"bg"_s, destination);
        });
    };
}

InvoicingPage::~InvoicingPage() = default;

} // namespace quorvane

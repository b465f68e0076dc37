/*
 * Connects the invoicing screen's signals to the document operations on the signed-in account. A
 * request arrives in a slot, which copies the row, the context and guarded pointers into a lambda
 * and hands it to runPageAction, where it becomes a task owned by the page. The operations speak
 * to the user through a FinanceRowActionSurface, and bulk runs also through PageBulkDialogs, so
 * they hold no widget of their own. offers() decides which actions the screen shows, and the slots
 * rely on the same conditions. serve() must be called before the table's rows can be read.
 */
#include "finance/api/EurowagImport.h"
#include "finance/ui/InvoicingPageActions.h"

#include "finance/ui/ReportingFileOpener.h"

#include "core/util/PrivateFiles.h"
#include "core/util/SofiaTime.h"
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
#include "finance/ui/InvoiceAttachmentPick.h"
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
#include "work_orders/api/TripsRepositoryReads.h"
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
#include "finance/ui/InvoiceSortDirectionDialog.h"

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
    // The closures below hold the page as a QPointer and nothing of InvoicingPageActions, so a
    // long operation may keep its copy of the surface after both are destroyed.
    FinanceRowActionSurface surface;
    surface.language = language;
    // Hidden counts as gone: isVisible() is also false while a parent widget is hidden, so an
    // operation that asks here sees false although the page still exists.
    surface.mounted = [page] { return !page.isNull() && page->isVisible(); };
    surface.showMessage = [page](QString text, Tone tone) {
        // Error and floating are settled first. The host is looked up only for success on a living
        // page, so a success message without a host falls through to the plain snack message in
        // the last branch, as does every remaining tone.
        if (tone == Tone::error)
            showErrorSnackMessage(page, text);
        else if (tone == Tone::floating)
            showFloatingSnackMessage(page, text);
        else if (MessageHost* host = tone == Tone::success && page ? MessageHost::of(page) : nullptr)
            host->showMessage(text, MessageHost::Tone::success); // green
        else
            showSnackMessage(page, text);
    };
    surface.showBusy = [page](QString text) -> std::function<void()> {
        // The caller gets a closer that does nothing, so it can call the result without first
        // checking whether a dialog was shown.
        if (!page)
            return [] {};
        // std::function copies its target, so the handle sits behind one more shared pointer:
        // every copy of the closer then works on the same handle, and closeLoadingDialogOf gets
        // one it may change.
        auto handle = std::make_shared<std::shared_ptr<LoadingDialogHandle>>(showLoadingDialog(page, text));
        return [handle] { closeLoadingDialogOf(*handle); };
    };
    // A refusal of the system's opener is said on the page.
    surface.openFile = reportingFileOpener(opener, language, [page](const QString& text) { showErrorSnackMessage(page, text); });
    // The language and the page are fixed at this moment. A surface is therefore built anew for
    // each request and not kept as a member.
    return surface;
}

// Runs an action of the page's document operations tied to the page; its answer is not needed.
template <typename Make>
void runPageAction(QWidget* page, const QString& name, Make make)
{
    // With a null page the action is dropped before `make` is called, so not even its first step
    // runs.
    if (!page)
        return;
    // `make` is moved into this lambda and lives in the lambda object, not in the coroutine frame.
    // Callers pass coroutine lambdas that read their own captures after a suspension, so the
    // object must stay alive until the task has ended.
    startOwnedTask(page, name, [make = std::move(make)]() -> QCoro::Task<void> {
        // The task is held in a named local, so it lives in this coroutine's frame while it is
        // awaited. Its result type may be anything; the value is discarded here.
        auto running = make();
        co_await std::move(running);
    });
}

// A task that is already complete, for callbacks that must return a task although their work is
// done synchronously, as in openRecurringInvoices().
QCoro::Task<void> finished()
{
    co_return;
}

// The page's dialogs for a bulk run, the result dialog titled by what the user chose; once the
// page is gone they show nothing and answer no.
class PageBulkDialogs final : public BulkActionDialogs {
public:
    // Takes the shown rows as a function instead of a list, so each question sees the table as it
    // is then. The account is kept by reference and must outlive the run.
    PageBulkDialogs(ProviderContainer& account, QPointer<QWidget> page, AttachmentChooser chooser,
        std::function<QList<Invoice>()> shownRows, Language language, QString title)
        : m_account(account), m_page(std::move(page)), m_chooser(std::move(chooser)), m_shownRows(std::move(shownRows)),
          m_language(language), m_title(std::move(title))
    {
    }

    // True means the run is refused and the user has been told why; false means it may go on, and
    // nothing is shown. With three ids of which one is a note row, the count is 1 and the answer
    // is true.
    bool rejectNoteRows(QList<QString> ids, QString operation) override
    {
        // Counted against the rows on screen now, which may differ from the list the run was
        // started with if the table has been refreshed since.
        const int count = noteRowsConcerned(ids, m_shownRows());
        if (count == 0)
            return false;
        showSnackMessage(m_page, noteRowsGuardText(operation, count));
        return true;
    }
    // Every bulk run stops before its next invoice once Cancel is pressed.
    BulkProgressHandle showProgress(QString text) override { return showCancellableBulkProgress(m_page, text); }
    QCoro::Task<bool> confirmDelete(int count) override { return confirmBulkInvoiceDelete(m_page, count); }
    void showResult(BulkActionResult result) override
    {
        // The title was chosen when the run started and already translated, so the dialog keeps it
        // even if the language changes during the run.
        showBulkResultDialog(m_page, m_title, result.total, result.successful, result.failed, result.errors);
    }
    QCoro::Task<std::optional<DuplicateInvoiceOptions>> chooseDuplicateOptions(QList<QString> plates, int count) override
    {
        // Copied into the coroutine's frame, as is what the date picker needs. After the co_await
        // below only the answer is used, no member, and that should stay so.
        QPointer<QWidget> page = m_page;
        const Clock& clock = m_account.clock();
        if (!page)
            co_return std::nullopt;
        // Today comes from the account's clock through sofiaCalendarDay and not from the machine's
        // local date, so the dates the dialog proposes follow the same clock as the picker.
        const QDate today = sofiaCalendarDay(clock.now());
        // Adapts the dialog's picker signature to showSingleDateDialog, whose clock sits between
        // the title and the limits. The clock is captured by reference because it belongs to the
        // account, not to this call.
        DatePicker pick = [&clock](QWidget* context, QDate initial, QDate first, QDate last) {
            return showSingleDateDialog(context, initial, QString(), clock, first, last);
        };
        QCoro::Task<std::optional<DuplicateInvoicesRequest>> asking =
            showDuplicateInvoicesDialog(page, count, today, std::move(plates), std::move(pick));
        const std::optional<DuplicateInvoicesRequest> answer = co_await asking;
        // Closing the dialog without an answer yields no options, which is different from options
        // with empty fields.
        if (!answer)
            co_return std::nullopt;
        co_return DuplicateInvoiceOptions{answer->issueDate, answer->dueDate, answer->replacementTruckPlate};
    }
    QCoro::Task<std::optional<PickedInvoiceAttachments>> pickAttachments() override
    {
        // Returns the inner task itself and is no coroutine, so nothing of this object is touched
        // after the call has handed over its arguments.
        return pickInvoiceAttachments(m_account, m_page, m_chooser,
            TextPair{"e.g., Contract, Receipt, Agreement", "напр. Договор, Касова бележка, Споразумение"}.pick(m_language),
            TextPair{"selected invoices", "избрани фактури"}.pick(m_language));
    }
    QCoro::Task<std::optional<PaymentTermStartChoice>> choosePaymentTermOverride() override
    {
        return askAttachmentPaymentTermStart(m_account, m_page, m_language);
    }
    // Stored supplier invoices restart the serviced trucks' reminders; a failure is only said.
    QCoro::Task<void> resetFullServiceReminders(QList<Invoice> stored) override
    {
        // The error callback captures a copy of the page pointer and not `this`, so a late failure
        // can still be reported after these dialogs have been released.
        return followStoredInvoicesWithFullServiceReminders(m_account, m_page, std::move(stored),
            [page = m_page](const QString& error) { showErrorSnackMessage(page, error); });
    }

private:
    // Borrowed, not owned: the bulk runs hold this object by shared pointer, so the account has to
    // outlive the last of them.
    ProviderContainer& m_account;
    QPointer<QWidget> m_page;
    AttachmentChooser m_chooser;
    std::function<QList<Invoice>()> m_shownRows;
    Language m_language;
    QString m_title;
};

} // namespace

// m_context is declared before m_noteLookup and so is initialised first. The lookup reads the
// repository and the encryption through m_context because `context` has already been moved from;
// changing the order of the members in the class would break this.
InvoicingPageActions::InvoicingPageActions(PageContext context, QWidget* page)
    : m_context(std::move(context)), m_page(page),
      m_noteLookup(std::make_unique<OriginalInvoiceLookup>(m_context.account->read(invoiceRepositoryProvider),
          m_context.account->read(fieldEncryptionProvider)))
{
}

// Defined here because the header only forward-declares OriginalInvoiceLookup, and its unique_ptr
// needs the complete type to delete it.
InvoicingPageActions::~InvoicingPageActions() = default;

// Asks the parent widget for the strings when there is one and the page itself otherwise. Without
// a page the answer is English, so callers need no check of their own.
Language InvoicingPageActions::pageLanguage() const
{
    if (!m_page)
        return Language::english;
    return AppStrings::of(m_page->parentWidget() ? static_cast<QObject*>(m_page->parentWidget()) : m_page.data()).language();
}

QList<Invoice> InvoicingPageActions::visibleRows() const
{
    // An empty list stands both for a table without rows and for a screen that was never served or
    // is already destroyed.
    return m_screen ? m_screen->tableRows() : QList<Invoice>();
}

std::function<QList<Invoice>()> InvoicingPageActions::shownRows() const
{
    // The guarded pointer lets the function outlive this object: bulk dialogs keep it for a whole
    // run, and after destruction it returns an empty list instead of reading freed memory.
    return [self = QPointer<const InvoicingPageActions>(this)] { return self ? self->visibleRows() : QList<Invoice>(); };
}

InvoicingScreenOffers InvoicingPageActions::offers() const
{
    // The account must be set; it is dereferenced without a check here and in the other methods.
    ProviderContainer& account = *m_context.account;
    InvoicingScreenOffers offers;
    // changeStatus is offered here although runRowAction does nothing for it: the chosen status
    // comes through rowStatusRequested. The bulk action updateStatus works the same way, through
    // bulkStatusRequested. An action added to these lists needs its branch in runRowAction or
    // runBulk.
    offers.rowActions = {FinanceRowAction::open, FinanceRowAction::edit, FinanceRowAction::duplicate,
        FinanceRowAction::viewPdf, FinanceRowAction::exportPdf, FinanceRowAction::email, FinanceRowAction::remove,
        FinanceRowAction::openLinkedWorkOrders, FinanceRowAction::toggleAnalyticsExclusion, FinanceRowAction::markPaid,
        FinanceRowAction::changeStatus};
    offers.invoiceActionDialog = true;
    offers.linkedWorkOrders = true;
    offers.confirmedInvoiceDeletion = true;
    offers.customDateRange = true;
    offers.paging = true;
    offers.recurringInvoices = true;
    offers.bulkActions = {InvoiceBulkAction::updateStatus, InvoiceBulkAction::duplicate, InvoiceBulkAction::exportPdf,
        InvoiceBulkAction::exportExcel, InvoiceBulkAction::email, InvoiceBulkAction::remove};
    // Files are attached only where a chooser picks them.
    if (m_context.chooser)
        offers.bulkActions.insert(InvoiceBulkAction::attachFiles);
    offers.addActions = {NewFinanceDocumentAction::invoice, NewFinanceDocumentAction::note};
    // Documents can be read in bulk only where an extractor reads them.
    if (financeDocumentImportAvailable(account))
        offers.addActions.append(NewFinanceDocumentAction::bulkInvoiceImport);
    // A fuel-card package where a module imports them.
    if (account.read(eurowagPackageImportPoint))
        offers.addActions.append(NewFinanceDocumentAction::eurowagImport);
    return offers;
}

void InvoicingPageActions::serve(InvoicingScreen* screen)
{
    // The last served screen is the one whose rows and compact form are read. Serve each screen
    // once: a second call with the same screen would connect every signal again and run each
    // request twice. A destroyed screen drops its connections and clears the pointer by itself.
    m_screen = screen;
    connect(screen, &InvoicingScreen::rowActionRequested, this, &InvoicingPageActions::runRowAction);
    connect(screen, &InvoicingScreen::rowStatusRequested, this, &InvoicingPageActions::changeRowStatus);
    connect(screen, &InvoicingScreen::workOrderRequested, this, &InvoicingPageActions::openWorkOrder);
    connect(screen, &InvoicingScreen::recurringInvoicesRequested, this, &InvoicingPageActions::openRecurringInvoices);
    connect(screen, &InvoicingScreen::documentAddRequested, this, &InvoicingPageActions::addDocument);
    connect(screen, &InvoicingScreen::compactFiltersChanged, this, &InvoicingPageActions::storeCompactFilters);
    connect(screen, &InvoicingScreen::bulkActionRequested, this, &InvoicingPageActions::runBulk);
    connect(screen, &InvoicingScreen::bulkStatusRequested, this, &InvoicingPageActions::updateStatus);
}

QCoro::Task<std::optional<bool>> InvoicingPageActions::askSortDirection(QPointer<QWidget> screen, InvoiceListSortField field)
{
    // The label follows the language of the screen that asks, not pageLanguage(), since the two
    // widgets may differ. A null screen gives English.
    const Language language = screen ? AppStrings::of(screen).language() : Language::english;
    return askInvoiceSortDirection(screen, invoiceSortColumnLabel(invoiceSortColumnKey(field), language));
}

QCoro::Task<std::optional<DateTimeRange>> InvoicingPageActions::pickDateRange(DateTimeRange initial)
{
    return showCustomDateRangeDialog(m_page, initial, m_context.account->clock());
}

QCoro::Task<RelatedNotes> InvoicingPageActions::relatedNotes(Invoice invoice)
{
    ProviderContainer& account = *m_context.account;
    return loadRelatedNotes(account.read(creditNotesRepositoryProvider), account.read(debitNotesRepositoryProvider),
        std::move(invoice));
}

QCoro::Task<QList<Trip>> InvoicingPageActions::linkedWorkOrders(Invoice invoice)
{
    // Captures the account and not `this`, so the reads don't depend on this object while the
    // orders are being loaded. The trips repository is looked up again for each id.
    return loadLinkedWorkOrders(invoice, [&account = *m_context.account](QString id) {
        return fetchTripFrom(account.read(tripsRepositoryProvider), id);
    });
}

// The controller answers the refusal; the dialog shows it once.
QCoro::Task<std::optional<QString>> InvoicingPageActions::deleteInvoice(Invoice invoice)
{
    // An invoice without an id is passed on as an empty string; it is not stopped here, so the
    // answer is still the controller's.
    return m_context.account->read(invoiceActionsProvider).deleteInvoice(invoice.id.value_or(QString()));
}

void InvoicingPageActions::openWorkOrder(const QString& id)
{
    // Without a navigation function the request is silently ignored.
    if (m_context.navigate)
        m_context.navigate(workOrderEditorLocation(id), false);
}

void InvoicingPageActions::storeCompactFilters(const CompactListFilters& filters)
{
    // The compact filters live in the account's providers, so the wide and compact forms and a
    // reopened screen share them.
    ProviderContainer& account = *m_context.account;
    account.set(mobileStatusFilterProvider, filters.status);
    account.set(mobileDateRangeFilterProvider, filters.dateRange);
    account.set(mobileSortFieldProvider, filters.sortField);
}

void InvoicingPageActions::addDocument(NewFinanceDocumentAction action)
{
    // Copies, because the tasks started below may still be running when this object is gone. Only
    // one branch runs; an action none of them names does nothing.
    const PageContext context = m_context;
    const QPointer<QWidget> page = m_page;
    if (action == NewFinanceDocumentAction::invoice)
        runPageAction(m_page, u"addInvoice"_s, [context, page] { return startNewInvoice(context, page); });
    else if (action == NewFinanceDocumentAction::note)
        runPageAction(m_page, u"addNote"_s, [context, page] { return showNewNoteDialog(context, page); });
    else if (action == NewFinanceDocumentAction::bulkInvoiceImport)
        runPageAction(m_page, u"bulkInvoiceImport"_s, [context, page] { return bulkImportInvoices(context, page); });
    else if (action == NewFinanceDocumentAction::eurowagImport)
        runPageAction(m_page, u"eurowagImport"_s, [context, page] {
            // Read when the user picks the entry. offers() lists it only if this provider yields
            // an import, and that is why the pointer is used without a test.
            const std::shared_ptr<EurowagPackageImport> packages = context.account->read(eurowagPackageImportPoint);
            return packages->importEurowagPackage(context, page, {});
        });
}

void InvoicingPageActions::openRecurringInvoices()
{
    if (!m_page)
        return;
    ProviderContainer& account = *m_context.account;
    auto* dialog = new RecurringInvoicesDialog(account, m_page);
    // The dialog is opened with open(), which returns at once, so it can't live on the stack; it
    // deletes itself on closing and the page is its parent in case the page goes first.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A generated invoice opens on the editor's page; the modal dialogs would cover it, so they
    // close first (the documents dialog is a child of this one).
    account.set(recurringOpenInvoiceEditorProvider,
        std::function<QCoro::Task<void>(Invoice)>([context = m_context, dialog = QPointer<QDialog>(dialog)](Invoice invoice) {
            if (dialog)
                dialog->close();
            openInvoiceEditor(context, std::move(invoice));
            return finished();
        }));
    dialog->open();
}

void InvoicingPageActions::runRowAction(FinanceRowAction action, const Invoice& row)
{
    if (!m_page)
        return;
    ProviderContainer& account = *m_context.account;
    const PageContext context = m_context;
    // The raw pointer is used only within this call to own the tasks; whatever is captured by a
    // task uses the guarded `page` below instead.
    QWidget* const owner = m_page;
    const QPointer<QWidget> page = m_page;
    // Built once for whichever action follows. `row` is a reference from the signal, so each task
    // captures a copy of it.
    const FinanceRowActionSurface surface = pageSurface(page, context.opener, pageLanguage());
    switch (action) {
    case FinanceRowAction::markPaid:
        runPageAction(owner, u"invoiceRowPaid"_s, [&account, surface, row] { return markInvoicePaid(account, surface, row); });
        return;
    case FinanceRowAction::toggleAnalyticsExclusion:
        runPageAction(owner, u"invoiceRowAnalytics"_s,
            [&account, surface, row] { return toggleInvoiceAnalyticsExclusion(account, surface, row); });
        return;
    case FinanceRowAction::viewPdf:
        viewRowPdf(surface, row);
        return;
    case FinanceRowAction::exportPdf:
        exportRowPdf(surface, row);
        return;
    // Outgoing invoices and stored notes, as the menus offer them.
    case FinanceRowAction::email:
        // Notes of both kinds can be mailed, but invoices only with the payment type debit; for
        // any other invoice the request ends without a message. The e-mail surface is made in the
        // capture, so it exists before the task starts.
        if (isNoteRow(row)) {
            runPageAction(owner, u"noteRowEmail"_s, [&account, email = documentEmailSurface(page, surface, account), row] {
                return emailNoteRow(account, email, row);
            });
        } else if (row.paymentType == PaymentType::debit) {
            runPageAction(owner, u"invoiceRowEmail"_s, [&account, email = documentEmailSurface(page, surface, account), row] {
                return emailInvoice(account, email, row);
            });
        }
        return;
    // An invoice in its editor, a note in its note's editor.
    case FinanceRowAction::edit:
        if (!isNoteRow(row))
            openInvoiceEditor(context, row);
        else
            runPageAction(owner, u"noteRowEdit"_s, [context, page, row] { return openNoteRow(context, page, row); });
        return;
    case FinanceRowAction::duplicate:
        duplicateRow(surface, row);
        return;
    case FinanceRowAction::openLinkedWorkOrders:
        openRowWorkOrders(surface, row);
        return;
    // A note row opens its note in the note's editor; the list refreshes after a save. An invoice
    // row opens in the screen's own dialog.
    case FinanceRowAction::open:
        if (isNoteRow(row))
            runPageAction(owner, u"noteRowOpen"_s, [context, page, row] { return openNoteRow(context, page, row); });
        return;
    // The screen deletes invoice rows itself, after its question.
    case FinanceRowAction::remove:
        if (isNoteRow(row))
            removeNoteRow(surface, row);
        return;
    // Nothing to do without a target status; changeRowStatus() receives the row together with the
    // status.
    case FinanceRowAction::changeStatus:
        return;
    }
}

void InvoicingPageActions::changeRowStatus(const Invoice& row, InvoiceStatus status)
{
    if (!m_page)
        return;
    ProviderContainer& account = *m_context.account;
    // Built for this one change, from the page that is alive now; the task keeps its own copy
    // along with the row and the status.
    const FinanceRowActionSurface surface = pageSurface(m_page, m_context.opener, pageLanguage());
    runPageAction(m_page, u"invoiceRowStatus"_s,
        [&account, surface, row, status] { return changeDocumentRowStatus(account, surface, row, status); });
}

// Stored invoice PDFs only: a row without one is opened in its editor by the action dialog.
void InvoicingPageActions::viewRowPdf(const FinanceRowActionSurface& surface, const Invoice& row)
{
    ProviderContainer& account = *m_context.account;
    if (isNoteRow(row)) {
        runPageAction(m_page, u"noteRowPdf"_s, [&account, surface, row]() -> QCoro::Task<void> {
            CompanyDocumentStorage& storage = account.read(companyDocumentStorageProvider);
            DocumentCache& cache = account.read(documentCacheProvider);
            // The kind is read from the row's id, since a note is shown as an Invoice row.
            // Whatever is not a credit note is treated as a debit note, so this test relies on
            // isNoteRow() having been true.
            if (financeDocumentKindFromId(row.id.value_or(QString())) == FinanceDocumentTableType::creditNote) {
                // Only the number and the file address are carried over from the row; the note's
                // other fields keep their defaults and must not be relied on further down.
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
    runPageAction(m_page, u"invoiceRowPdf"_s, [&account, surface, row] {
        return openInvoicePdfFromDialog(surface, account.read(companyDocumentStorageProvider),
            account.read(documentCacheProvider), row);
    });
}

InvoiceExportContext InvoicingPageActions::invoiceExportContext(const FinanceRowActionSurface& surface) const
{
    ProviderContainer& account = *m_context.account;
    InvoiceExportContext exportContext;
    // A function, so the company profile is read when the export asks for it and not when the
    // context is built.
    exportContext.loadProfile = [&account] { return account.read(financeCompanyProfileProvider)(); };
    // The check gets the session's generation as a function too, so each call returns the current
    // number and not the one from the start of the export.
    exportContext.companyDetails = std::make_shared<ScreenCompanyDetailsCheck>(m_page, surface.mounted,
        [&account] { return quint64(account.read(documentSessionProvider).generation()); }, pageLanguage());
    exportContext.folder = privateTemporaryFolderOrEmpty(QStringLiteral("quorvane-exports"));
    // As every invoice PDF: the document language, payment method and the two show preferences.
    exportContext.pdf = accountInvoicePdfService(account);
    return exportContext;
}

// An invoice row is rendered and written as "Invoice_<number>.pdf" (with or without a stored
// PDF), told as the shown form tells it; a note row opens its stored PDF.
void InvoicingPageActions::exportRowPdf(const FinanceRowActionSurface& surface, const Invoice& row)
{
    ProviderContainer& account = *m_context.account;
    // Taken before the task starts, because the screen may be rebuilt or gone by the time the file
    // is written. No screen counts as the wide form.
    const bool compact = m_screen && m_screen->isCompact();
    // Looked up by row id in the export. For an invoice row both stay empty; for a credit note row
    // creditNotes holds one entry under that id and debitNotes none, and the reverse for a debit
    // note.
    QHash<QString, DebitNote> debitNotes;
    QHash<QString, CreditNote> creditNotes;
    const QString id = row.id.value_or(QString());
    if (isNoteRow(row)) {
        if (financeDocumentKindFromId(id) == FinanceDocumentTableType::creditNote) {
            CreditNote note;
            note.creditNoteNumber = row.invoiceNumber;
            note.fileUrl = row.fileUrl;
            creditNotes.insert(id, note);
        } else {
            DebitNote note;
            note.debitNoteNumber = row.invoiceNumber;
            note.fileUrl = row.fileUrl;
            debitNotes.insert(id, note);
        }
    }
    runPageAction(m_page, u"invoiceRowExport"_s,
        [&account, surface, row, debitNotes, creditNotes, compact, exportContext = invoiceExportContext(surface)] {
            return exportDocumentRowPdf(surface, exportContext, account.read(companyDocumentStorageProvider),
                account.read(documentCacheProvider), row, debitNotes, creditNotes, compact);
        });
}

// The stored document read again, copied without ids and number, in a new editor.
void InvoicingPageActions::duplicateRow(const FinanceRowActionSurface& surface, const Invoice& row)
{
    ProviderContainer& account = *m_context.account;
    const PageContext context = m_context;
    const QPointer<QWidget> page = m_page;
    // The operation gets one reader and one editor per document kind and chooses between them by
    // the row. The readers fetch by id, so the copy is made from the stored document and not from
    // the table row.
    FinanceDocumentReaders read;
    read.invoice = [&account](QString id) { return account.read(invoiceRepositoryProvider).fetchInvoiceWithLines(id); };
    read.creditNote = [&account](QString id) { return account.read(creditNotesRepositoryProvider).getById(id); };
    read.debitNote = [&account](QString id) { return account.read(debitNotesRepositoryProvider).getById(id); };
    FinanceDocumentEditors open;
    // The invoice editor opens synchronously, so it needs no task. The two note editors return
    // tasks and are therefore wrapped below.
    open.invoice = [context](Invoice copy) { openInvoiceEditor(context, std::move(copy)); };
    open.creditNote = [context, page](CreditNote copy) {
        // Starts a page task of its own, so the duplication can finish while the editor is still
        // open. If the page has gone during the read, runPageAction gets a null pointer and no
        // editor opens.
        runPageAction(page, u"duplicateCreditNote"_s, [context, page, copy]() -> QCoro::Task<void> {
            auto opening = openNewCreditNoteEditor(context, page, copy);
            co_await std::move(opening);
        });
    };
    open.debitNote = [context, page](DebitNote copy) {
        runPageAction(page, u"duplicateDebitNote"_s, [context, page, copy]() -> QCoro::Task<void> {
            auto opening = openNewDebitNoteEditor(context, page, copy);
            co_await std::move(opening);
        });
    };
    runPageAction(m_page, u"duplicateRow"_s,
        [surface, read, open, row] { return duplicateFinanceDocument(surface, read, open, row); });
}

void InvoicingPageActions::openRowWorkOrders(const FinanceRowActionSurface& surface, const Invoice& row)
{
    // Note rows end here without a message; only invoices are looked up for linked orders.
    if (isNoteRow(row))
        return;
    ProviderContainer& account = *m_context.account;
    const QPointer<QWidget> page = m_page;
    LinkedWorkOrderNavigation workOrders;
    workOrders.read = [&account](QString id) { return fetchTripFrom(account.read(tripsRepositoryProvider), id); };
    // Captures the navigation function alone, not `this`, and tests it when called, as
    // openWorkOrder() does.
    workOrders.goToWorkOrder = [navigate = m_context.navigate](QString id) {
        if (navigate)
            navigate(workOrderEditorLocation(id), false);
    };
    runPageAction(m_page, u"invoiceRowWorkOrders"_s,
        [surface, page, workOrders, row] { return openLinkedWorkOrders(surface, page, workOrders, row); });
}

// A note row is deleted with its lines once the user confirmed; a refusal keeps the dialog.
void InvoicingPageActions::removeNoteRow(const FinanceRowActionSurface& surface, const Invoice& row)
{
    ProviderContainer& account = *m_context.account;
    const QPointer<QWidget> page = m_page;
    runPageAction(m_page, u"noteRowDelete"_s, [&account, surface, row, page]() -> QCoro::Task<void> {
        const QString id = row.id.value_or(QString());
        const bool credit = financeDocumentKindFromId(id) == FinanceDocumentTableType::creditNote;
        // The row id is the note's id behind a prefix that depends on the kind: 12 characters are
        // cut for a credit note, 11 for a debit note. A 15-character credit note id leaves its
        // last 3. The repositories want the bare id, so these lengths must change together with
        // the form of the row ids.
        const QString noteId = id.mid(credit ? 12 : 11);
        // Nothing is deleted here: the function is handed to the question dialog, which supplies
        // `close` and reads the bool. It captures by value, so it does not depend on the locals of
        // the coroutine that created it.
        NoteDeletion remove = [&account, surface, credit, noteId](std::function<void()> close) -> QCoro::Task<bool> {
            if (credit) {
                CreditNote note;
                // Only the id is filled in, so the deletion can work from nothing but the id.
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
}

void InvoicingPageActions::updateStatus(InvoiceStatus status)
{
    ProviderContainer& account = *m_context.account;
    const Language language = pageLanguage();
    const FinanceRowActionSurface surface = pageSurface(m_page, m_context.opener, language);
    // A snapshot for the run to work on, while shownRows() below gives the dialogs the live table.
    // The two can differ once the list refreshes.
    const QList<Invoice> rows = visibleRows();
    const BulkActionSurface bulk{surface, std::make_shared<PageBulkDialogs>(account, m_page, m_context.chooser, shownRows(),
        language, TextPair{"Update Status", "Обнови статус"}.pick(language))};
    runPageAction(m_page, u"bulkInvoiceStatus"_s,
        [&account, bulk, rows, status] { return bulkUpdateInvoiceStatus(account, bulk, rows, status); });
}

void InvoicingPageActions::runBulk(InvoiceBulkAction action)
{
    ProviderContainer& account = *m_context.account;
    const Language language = pageLanguage();
    const QPointer<QWidget> page = m_page;
    const FinanceRowActionSurface surface = pageSurface(page, m_context.opener, language);
    // The rows shown when the user pressed the button: the runs fall back to them.
    const QList<Invoice> rows = visibleRows();
    // Captures this method's locals by reference, so it may be called only while runBulk() is
    // running and must not be captured by a task. Its result holds copies and can be.
    const auto bulk = [&](TextPair title) {
        return BulkActionSurface{surface, std::make_shared<PageBulkDialogs>(account, page, m_context.chooser, shownRows(),
            language, title.pick(language))};
    };
    switch (action) {
    case InvoiceBulkAction::updateStatus:
        return; // told with its status
    case InvoiceBulkAction::remove:
        runPageAction(m_page, u"bulkInvoiceDelete"_s,
            [&account, surface = bulk({"Delete Invoices", "Изтриване на фактури"}), rows] {
                return bulkDeleteInvoices(account, surface, rows);
            });
        return;
    case InvoiceBulkAction::duplicate: {
        const BulkActionSurface duplicating = bulk({"Duplicate Invoices", "Дублирай фактури"});
        runPageAction(m_page, u"bulkInvoiceDuplicate"_s,
            [&account, duplicating, rows] { return bulkDuplicateInvoices(account, duplicating, rows); });
        return;
    }
    case InvoiceBulkAction::attachFiles: {
        // The same condition under which offers() lists the action.
        if (!m_context.chooser)
            return;
        const BulkActionSurface attaching = bulk({"Bulk Attach Documents", "Групово прикачване на документи"});
        runPageAction(m_page, u"bulkInvoiceAttach"_s,
            [&account, attaching, rows] { return bulkAttachFilesToInvoices(account, attaching, rows); });
        return;
    }
    case InvoiceBulkAction::email:
        runPageAction(m_page, u"bulkInvoiceEmail"_s,
            [&account, email = bulkEmailSurface(page, surface, account), rows, running = m_bulkEmailRunning] {
                return sendBulkDocumentEmail(account, email, rows, running);
            });
        return;
    case InvoiceBulkAction::exportPdf: {
        // Built before the task starts, while the page and its language can still be read
        // directly.
        const InvoiceExportContext exportContext = invoiceExportContext(surface);
        runPageAction(m_page, u"bulkInvoicePdf"_s,
            [&account, surface = bulk({"Export PDF", "Експорт PDF"}), rows, exportContext] {
                return bulkExportInvoicePdfs(account, surface, rows, exportContext);
            });
        return;
    }
    case InvoiceBulkAction::exportExcel: {
        WorkbookDestination destination;
        // A function, so the folder is determined when the export asks for it. The clock next to
        // it is a plain pointer into the account, which must outlive the export.
        destination.documentsFolder = [] { return standardDocumentsFolder(); };
        destination.clock = &account.clock();
        destination.openFile = surface.openFile;
        runPageAction(m_page, u"bulkInvoiceExcel"_s, [&account, surface, rows, language, destination] {
            // The export gets its steps as functions: one resolves the documents, with the rows
            // shown at the click to fall back on, the other clears the account's selection. When
            // each one runs is up to the export, so neither may rely on this method's locals.
            return exportFinanceDocumentsToExcel(
                surface, [&account, rows] { return resolveSelectedFinanceDocuments(account, rows, true); },
                [&account] { account.read(financeDocumentSelectionProvider).clear(); },
                language == Language::english ? u"en"_s : u"bg"_s, destination);
        });
        return;
    }
    }
}

} // namespace quorvane

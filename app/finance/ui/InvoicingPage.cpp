#include "finance/ui/InvoicingPage.h"
#include "finance/ui/InvoicingPageActions.h"
#include "finance/ui/AccountCurrencyConverter.h"
#include "finance/api/FinanceDocumentSearch.h"
#include "finance/api/FinanceSearchTokenBackfill.h"
#include "core/ui/SearchTokenFillNote.h"

#include "domain/home/HomeDashboardProviders.h"
#include "finance/lists/InvoiceListDisplay.h"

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
#include "finance/api/InvoiceListEntries.h"
#include "finance/api/FinanceDocumentPage.h"
#include "core/auth/EncryptionProviders.h"
#include "work_orders/api/TripsRepositoryTypes.h"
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

// The matches of each kind the backend's search answers with.
constexpr int kServerSearchPage = 50;
// The values a column filter offers at most; the popup says when a column holds more.
constexpr int kColumnValuesCap = 1000;

// The account's full document set for the screen's state, and the frames of the page.
class InvoicingPage::Documents final : public InvoicingDocumentSource {
public:
    Documents(ProviderContainer& account, QObject* page) : m_account(account), m_page(page) {}

    QCoro::Task<QList<Invoice>> loadAllDocuments() override { return readFuture(m_account, allFinanceDocumentsProvider); }
    void dropAllDocuments() override { m_account.invalidate(allFinanceDocumentsProvider); }
    // The note count and the note search read again (the invoice count is live), and the finance
    // views; the list's refresh drops the note caches itself.
    void invalidateSources() override
    {
        m_account.invalidate(noteCountProvider);
        // A search typed again reads the notes anew, not its answer of the last minute.
        m_account.invalidate(static_cast<const ProviderFamily<AsyncValue<NoteSearchResult>, QString>&>(noteSearchProvider));
        invalidateFinanceViews(m_account);
        // The live note lists are read again, past their repositories' caches.
        for (const auto* source : {&debitNoteSourceProvider, &creditNoteSourceProvider})
            if (const std::shared_ptr<FinanceNoteSource>& notes = m_account.read(*source))
                notes->invalidateCache();
        if (m_account.exists(debitNoteListProvider))
            m_account.invalidate(debitNoteListProvider);
        if (m_account.exists(creditNoteListProvider))
            m_account.invalidate(creditNoteListProvider);
    }
    void afterFrame(std::function<void()> callback) override { QTimer::singleShot(0, m_page, std::move(callback)); }
    QCoro::Task<FinanceSearchResult> searchNextPage(QString text, FinanceSearchCursors from) override
    {
        return searchFinanceDocumentPages(m_account.read(invoiceRepositoryProvider), m_account.read(fieldEncryptionProvider),
            m_account.read(debitNoteSourceProvider).get(), m_account.read(creditNoteSourceProvider).get(), std::move(text),
            kServerSearchPage, from);
    }
    bool filtersOnServer() const override { return true; }
    QCoro::Task<FinanceSearchResult> filterPage(Json filters, FinanceSearchCursors from) override
    {
        return filterFinanceDocumentPages(m_account.read(invoiceRepositoryProvider), m_account.read(fieldEncryptionProvider),
            m_account.read(debitNoteSourceProvider).get(),
            m_account.read(creditNoteSourceProvider).get(), std::move(filters), kServerSearchPage, from);
    }
    std::function<QCoro::Task<FinanceColumnValues>()> columnValuesLoader(const QString& columnId) override
    {
        if (!financeColumnValuesOnBackend(columnId))
            return {};
        ProviderContainer* account = &m_account;
        return [account, columnId] {
            return readFinanceColumnValues(account->read(invoiceRepositoryProvider), account->read(fieldEncryptionProvider),
                account->read(debitNoteSourceProvider).get(), account->read(creditNoteSourceProvider).get(), columnId,
                kColumnValuesCap);
        };
    }

private:
    ProviderContainer& m_account;
    QPointer<QObject> m_page;
};

InvoicingPage::InvoicingPage(const PageContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("invoicingPage"));
    ProviderContainer& account = *context.account;
    InvoicingScreenModel::Dependencies deps;
    deps.list = &account.read(financeDocumentListProvider);
    deps.selection = &account.read(financeDocumentSelectionProvider);
    deps.columns = invoiceTableColumnLabel(AppStrings::of(parent ? static_cast<QObject*>(parent) : this).language());
    m_documents = std::make_unique<Documents>(account, this);
    deps.source = m_documents.get();
    m_model = std::make_unique<InvoicingScreenModel>(std::move(deps));
    // The search text is the account's: the list opened again starts with the last one.
    m_model->setSearchText(account.read(invoiceSearchQueryProvider));
    connect(m_model.get(), &InvoicingScreenModel::changed, this, [this, &account] {
        if (account.read(invoiceSearchQueryProvider) != m_model->searchText())
            account.set(invoiceSearchQueryProvider, m_model->searchText());
    });

    m_actions = std::make_unique<InvoicingPageActions>(context, this);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The documents without search tokens get theirs while the page is open; until then the search
    // reads each of them, and the line over the list says how far the fill-in has come.
    FinanceSearchTokenBackfill& backfill = account.read(financeSearchTokenBackfillProvider);
    auto* tokenFill = new SearchTokenFillNote(backfill.runs(), &financeSearchTokenFillText, u"financeTokenFill"_s, this);
    tokenFill->setContentsMargins(16, 8, 16, 0); // in line with the screen's own margins
    m_layout->addWidget(tokenFill);
    buildScreen();
    followCountsAndSearch();
    // A search answered while documents had no tokens is answered again over every one.
    connect(&backfill, &FinanceSearchTokenBackfill::filled, this, [this] {
        if (!m_model->searchText().trimmed().isEmpty())
            m_searchTimer->start();
    });
    startOwnedTask(account.lifetimeTicket(), u"financeSearchTokenBackfill"_s, [&backfill] { return backfill.runInBackground(); });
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
            // The read fails too when the account ends, which can be before the page goes.
            const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
            try {
                auto reading = readFuture(account, noteCountProvider);
                count = co_await std::move(reading);
            } catch (...) {
                count.reset(); // the loaded notes are counted meanwhile
            }
            if (!self || !accountAlive)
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
            // The backend's search through the documents' tokens answers the whole search, a page at a
            // time; without it (an older backend, no key) the numbers are searched there and the loaded
            // rows here, more of them as the user scrolls.
            std::optional<FinanceSearchResult> served;
            try {
                auto serving = searchFinanceDocumentPages(account.read(invoiceRepositoryProvider),
                    account.read(fieldEncryptionProvider), account.read(debitNoteSourceProvider).get(),
                    account.read(creditNoteSourceProvider).get(), text, kServerSearchPage);
                served = co_await std::move(serving);
                // The invoices a matching note was issued against come with it.
                auto originals = searchInvoicesRemotely(account.read(invoiceRepositoryProvider),
                    account.read(fieldEncryptionProvider), text);
                const QList<Invoice> named = co_await std::move(originals);
                served->invoices = mergeInvoiceSearchResults(served->invoices, named);
            } catch (...) {
                served.reset();
            }
            if (!self || self->m_model->searchText().trimmed() != text)
                co_return;
            if (served) {
                self->m_model->setServerSearchResults(text, std::move(*served));
                co_return;
            }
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
    ProviderContainer& account = *m_context.account;
    InvoicingScreen::Dependencies screen;
    screen.model = m_model.get();
    screen.settings = &account.read(invoiceTableSettingsProvider);
    screen.selection = &account.read(financeDocumentSelectionProvider);
    screen.viewMode = &account.read(invoiceViewModeProvider);
    screen.clock = &account.clock();
    screen.services = m_actions.get();
    screen.offers = m_actions->offers();
    screen.noteLookup = m_actions->noteLookup();
    screen.compactFilters.status = account.read(mobileStatusFilterProvider);
    screen.compactFilters.dateRange = account.read(mobileDateRangeFilterProvider);
    screen.compactFilters.sortField = account.read(mobileSortFieldProvider);
    screen.conversions = &account.read(invoiceAmountConversionProvider);
    screen.converter = accountCurrencyConverter(account);
    screen.router = m_context.router;
    screen.navigation = m_context.navigation;
    if (const std::shared_ptr<InvoiceListEntries> entries = account.read(invoiceListEntriesPoint))
        screen.leadingEntries = [entries, &account](bool compact, QWidget* page) {
            return entries->makeEntries(account, compact, page);
        };
    m_screen = new InvoicingScreen(std::move(screen), this);
    // The totals sum in the company's reporting currency once it is read.
    const auto followCurrency = [this, &account] {
        const AsyncValue<QString>& currency = account.read(companyCurrencyProvider);
        if (m_screen && currency.hasValue())
            m_screen->setDisplayCurrency(invoiceDisplayCurrency(currency.value(), std::nullopt));
    };
    m_currencyWatch = account.listen(companyCurrencyProvider, followCurrency);
    followCurrency();
    m_ratesWatch = followAccountCurrencyConverter(account, [this](DisplayCurrencyConverter converter) {
        if (m_screen)
            m_screen->setConverter(std::move(converter));
    });
    m_actions->serve(m_screen);
    // The next rows near the end of the cards (or of a searched table): the list's, or the search's.
    connect(m_screen, &InvoicingScreen::moreRowsWanted, this, [this] {
        startOwnedTask(this, u"invoiceNextRows"_s, [model = m_model.get()] { return model->loadMoreRows(); });
    });
    m_layout->addWidget(m_screen);
    m_screen->setProgressCard(account.read(invoiceProgressOverlayProvider));
    m_progressWatch = account.listen(invoiceProgressOverlayProvider, [this, &account] {
        if (m_screen)
            m_screen->setProgressCard(account.read(invoiceProgressOverlayProvider));
    });
    // A note list that could not be read is told in the compact list; the rows still come from the
    // combined list.
    const auto followNoteLists = [this, &account] {
        const AsyncValue<QList<DebitNote>>& debitNotes = account.read(debitNoteListProvider);
        const AsyncValue<QList<CreditNote>>& creditNotes = account.read(creditNoteListProvider);
        m_model->setLiveNotes(debitNotes.hasValue() ? debitNotes.value() : QList<DebitNote>(),
            creditNotes.hasValue() ? creditNotes.value() : QList<CreditNote>());
        if (m_screen)
            m_screen->setNoteListFailures(debitNotes.hasError(), creditNotes.hasError());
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

InvoicingPage::~InvoicingPage() = default;

} // namespace quorvane

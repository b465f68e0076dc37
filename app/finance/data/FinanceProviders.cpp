/*
 * Defines the finance providers and the functions that bring them up to date after an invoice
 * changes. Most are account-scoped: repositories and note sources sit at the bottom, and services,
 * feeds, counts and lists are built from them through ref.watch. Changes reach the combined list
 * by two paths: Realtime signals and the refresh counter go through a debounced reloader, while a
 * local save or delete goes through refreshAfterInvoiceChange. That function clears the repository
 * cache first, patches the lists already built, and then invalidates what was derived from the old
 * rows. Note sources and the PDF renderer default to null, so their users must accept null.
 */
#include "finance/api/FinanceProviders.h"
#include "finance/api/FinanceAmountsVisible.h"
#include "finance/api/FinanceScreenChoices.h"
#include "core/runtime/EnvironmentSettings.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "documents/api/DocumentProviders.h"
#include "finance/api/FinanceExtensions.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <QList>

#include <chrono>

namespace quorvane {

namespace {

using namespace std::chrono_literals;

constexpr auto kOverduePeriod = std::chrono::hours(6);
constexpr auto kListDebounce = 150ms;

// Passes the family without a key, as the callers do not know which search texts or trip keys are
// in use. The cast selects the base type that invalidate is called with.
template <typename T, typename P>
void invalidateFamily(ProviderContainer& container, const FutureProviderFamily<T, P>& family)
{
    container.invalidate(static_cast<const ProviderFamily<AsyncValue<T>, P>&>(family));
}

// Runs the overdue maintenance, then again every 6 hours while the repository lives.
void scheduleOverdue(Ref ref, InvoiceRepository* repository, Clock::Duration delay, QString source)
{
    // The timer owns copies of ref and source but only a raw repository pointer, so isCurrent()
    // has to be checked before the pointer is used. Once ref is no longer current, the callback
    // returns without setting another timer and the chain ends.
    ref.startTimer(delay, [ref, repository, source]() mutable {
        if (!ref.isCurrent())
            return;
        startOwnedTask(ref.ticket(), u"invoiceOverdueMaintenance"_qs,
            [repository, source] { return repository->markOverdueInvoices(source); });
        // Set when a run starts, not when it finishes, so a slow or failed run does not hold up
        // the next. A repository built at 08:00 runs its maintenance at about 08:00, 14:00 and
        // 20:00.
        scheduleOverdue(ref, repository, std::chrono::duration_cast<Clock::Duration>(kOverduePeriod), u"periodic_6h"_qs);
    });
}

// Reloads the combined list 150 ms after the last of a burst of note changes, on the container's
// clock.
class FinanceListReloader : public QObject {
public:
    FinanceListReloader(ProviderContainer& container, Clock& clock, FinanceDocumentListController& list)
        : m_container(container), m_clock(clock), m_list(list)
    {
    }
    void poke()
    {
        // Each poke replaces the handle of the one before. Pokes at 0, 100 and 200 ms therefore
        // lead to one reload, at 350 ms.
        m_timer = m_clock.startTimer(std::chrono::duration_cast<Clock::Duration>(kListDebounce), [this] {
            // Checked first so that a count nobody has asked for is left alone.
            if (m_container.exists(noteCountProvider))
                m_container.invalidate(noteCountProvider);
            m_container.invalidate(allFinanceDocumentsProvider);
            invalidateFamily(m_container, noteSearchProvider);
            // The ticket is taken from the list controller, because the task works through a raw
            // pointer to it.
            startOwnedTask(AsyncGuard::ticketFor(&m_list), u"financeListRefresh"_qs,
                [list = &m_list] { return list->refresh(true); });
        });
    }

private:
    ProviderContainer& m_container;
    Clock& m_clock;
    FinanceDocumentListController& m_list;
    TimerHandle m_timer;
};

} // namespace

const Provider<ExchangeRateSettings> exchangeRateSettingsProvider{"exchangeRateSettings", [](Ref&) {
    ExchangeRateSettings settings{QUrl(u"https://v6.exchangerate-api.com"_qs), std::nullopt, 15s};
    // Each environment value replaces its default only when it is present, so the host and the
    // root can be set independently.
    if (std::optional<QUrl> host = environmentUrl("QUORVANE_EXCHANGE_RATE_HOST"))
        settings.host = *host;
    // An unreadable root trusts nothing: the rates then come from their fallbacks.
    if (std::optional<QByteArray> root = environmentPem("QUORVANE_EXCHANGE_RATE_ROOT_PEM"))
        settings.trustRootPem = *root;
    return settings;
}};

const Provider<ExchangeRateService> exchangeRateServiceProvider{"exchangeRateService", ProviderScope::account,
    [](Ref& ref) {
        const std::optional<UserProfile>& profile = ref.watch(currentProfileProvider);
        // Falls back to EUR both when there is no profile and when the profile names no default
        // currency.
        const QString currency = profile && profile->defaultCurrency ? *profile->defaultCurrency : u"EUR"_qs;
        return std::make_unique<ExchangeRateService>(ref.watch(exchangeRateSettingsProvider), ref.clock(), currency);
    }};

// Null stands for "no such notes". Code that uses this source or the credit one either tests it or
// hands on a null pointer, as the list, the count and the search below do.
const Provider<std::shared_ptr<FinanceNoteSource>> debitNoteSourceProvider{"debitNoteSource", ProviderScope::account,
    [](Ref&) { return std::shared_ptr<FinanceNoteSource>(); }};
const Provider<std::shared_ptr<FinanceNoteSource>> creditNoteSourceProvider{"creditNoteSource", ProviderScope::account,
    [](Ref&) { return std::shared_ptr<FinanceNoteSource>(); }};

const Provider<InvoiceRepository> invoiceRepositoryProvider{"invoiceRepository", ProviderScope::account, [](Ref& ref) {
    auto repository = std::make_unique<InvoiceRepository>(ref.watch(backendClientProvider), ref.watch(fieldEncryptionProvider),
        &ref.watch(companyDocumentStorageProvider), &ref.watch(tripsRepositoryProvider));
    // Stays valid after the return, since moving a unique_ptr does not move the object it owns.
    // The timer and both hooks below rely on this.
    InvoiceRepository* raw = repository.get();
    // The storage's own cache: it checks the same session the upload ran in.
    if (DocumentCache* cache = ref.watch(companyDocumentStorageProvider).cache())
        raw->setDocumentCacheWriter(financeDocumentCacheWriter(*cache));
    // A zero delay still goes through the timer, so the first run uses the same currency check and
    // task ownership as the later ones.
    scheduleOverdue(ref, raw, Clock::Duration(0), u"initial"_qs);
    ref.onRefresh([raw] { raw->invalidateCache(); });
    ref.onDispose([raw] { raw->invalidateCache(); });
    return repository;
}};

const Provider<InvoicePaymentRepository> invoicePaymentRepositoryProvider{"invoicePaymentRepository",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<InvoicePaymentRepository>(ref.watch(backendClientProvider), ref.watch(fieldEncryptionProvider));
    }};

// Null unless overridden. The invoice service receives the bare pointer, so the shared_ptr held by
// this provider is what keeps a renderer alive.
const Provider<std::shared_ptr<InvoicePdfRenderer>> invoicePdfRendererProvider{"invoicePdfRenderer",
    ProviderScope::account, [](Ref&) { return std::shared_ptr<InvoicePdfRenderer>(); }};

// Has no builder here, unlike its neighbours, so a value must be supplied before
// invoiceServiceProvider is built.
const RequiredPoint<InvoiceServicePreferences> invoiceServicePreferencesProvider{"invoiceServicePreferences",
    ProviderScope::account};

const Provider<InvoiceService> invoiceServiceProvider{"invoiceService", ProviderScope::account, [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    // The exchange rate service is passed as a function that reads the container on every call.
    // The invoice service thus neither creates it up front nor keeps a reference that could
    // outlast a rebuild.
    return std::make_unique<InvoiceService>(ref.watch(invoiceRepositoryProvider), ref.watch(financeCompanyProfileProvider),
        std::function<ExchangeRateService&()>(
            [container]() -> ExchangeRateService& { return container->read(exchangeRateServiceProvider); }),
        ref.watch(invoiceServicePreferencesProvider), ref.watch(invoicePdfRendererProvider).get());
}};

const Provider<WorkOrderAttachmentFinanceService> workOrderAttachmentFinanceServiceProvider{
    "workOrderAttachmentFinanceService", ProviderScope::account, [](Ref& ref) {
        return std::make_unique<WorkOrderAttachmentFinanceService>(ref.container(), ref.watch(invoiceRepositoryProvider),
            ref.watch(debitNoteSourceProvider), ref.watch(creditNoteSourceProvider));
    }};

// The number itself carries no data: the list provider listens for a change and ignores the value.
const Provider<qint64> financeDocumentRefreshCounter{"financeDocumentRefreshCounter", ProviderScope::account,
    [](Ref&) { return qint64(0); }};

namespace {
const Provider<FinancePageChanges> invoicePagesChangesProvider{"invoicePagesChanges", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<FinancePageChanges>(ref.watch(backendClientProvider), u"invoices"_qs); },
    Retention::disposeImmediately()};
} // namespace

const Provider<FinanceDocumentListController> financeDocumentListProvider{"financeDocumentList", ProviderScope::account,
    [](Ref& ref) {
        // Debit notes come first and credit notes second here, while the count and search helpers
        // take credits first. Both are pointers of the same type, so the compiler will not notice
        // a swap.
        auto list = std::make_unique<FinanceDocumentListController>(FinanceListSources::of(ref.watch(invoiceRepositoryProvider),
            ref.watch(debitNoteSourceProvider).get(), ref.watch(creditNoteSourceProvider).get()));
        auto* reloader = new FinanceListReloader(ref.container(), ref.clock(), *list);
        // Makes the controller the owner of the reloader. The reloader, its pending timer and its
        // signal connections then end with the list it refers to.
        reloader->setParent(list.get());
        ref.listen(financeDocumentRefreshCounter, [reloader] { reloader->poke(); });
        ref.onRefresh([reloader] { reloader->poke(); });
        // Invoices saved elsewhere (another member, another window) come in as the notes do: the
        // list is loaded at sign-in, before the screen that shows it opens.
        QObject::connect(&ref.watch(invoicePagesChangesProvider), &FinancePageChanges::changed, reloader,
            &FinanceListReloader::poke);
        // A change channel is opened only for a kind of note that has a source. The provider used
        // here is defined further down, which works because this builder runs on demand and not
        // during static initialisation.
        if (ref.watch(debitNoteSourceProvider))
            QObject::connect(&ref.watch(debitNotePagesChangesProvider), &FinancePageChanges::changed, reloader,
                &FinanceListReloader::poke);
        if (ref.watch(creditNoteSourceProvider))
            QObject::connect(&ref.watch(creditNotePagesChangesProvider), &FinancePageChanges::changed, reloader,
                &FinanceListReloader::poke);
        FinanceDocumentListController* raw = list.get();
        // Skips the load if the controller is already loading, so the first page is not requested
        // twice.
        if (!raw->state().isLoading)
            startOwnedTask(AsyncGuard::ticketFor(raw), u"financeListFirstPage"_qs, [raw] { return raw->loadFirstPage(); });
        return list;
    }};

// Starts empty and is filled from outside through container.set, as upsertInvoiceInList and
// removeInvoiceFromLists do.
const Provider<QList<Invoice>> loadedInvoicesProvider{"loadedInvoices", ProviderScope::account,
    [](Ref&) { return QList<Invoice>(); }};

const Provider<InvoiceListFeed> invoiceListProvider{"invoiceList", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<InvoiceListFeed>(ref.watch(invoiceRepositoryProvider)); },
    Retention::disposeImmediately()};

const Provider<FinancePageChanges> debitNotePagesChangesProvider{"debitNotePagesChanges", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<FinancePageChanges>(ref.watch(backendClientProvider), u"debit_notes"_qs); },
    Retention::disposeImmediately()};
const Provider<FinancePageChanges> creditNotePagesChangesProvider{"creditNotePagesChanges", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<FinancePageChanges>(ref.watch(backendClientProvider), u"credit_notes"_qs); },
    Retention::disposeImmediately()};

const FutureProvider<QList<Invoice>> allFinanceDocumentsProvider{"allFinanceDocuments", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<Invoice>> {
        // The value is not used; watching it ties these rows to the storage scope, so they are not
        // carried over when the key changes.
        ref.watch(storageScopeKeyProvider);
        InvoiceRepository& invoices = ref.watch(invoiceRepositoryProvider);
        // Copied into the coroutine so that the sources stay alive across the awaits below.
        std::shared_ptr<FinanceNoteSource> debits = ref.watch(debitNoteSourceProvider);
        std::shared_ptr<FinanceNoteSource> credits = ref.watch(creditNoteSourceProvider);
        // Kept 300 s after it was made, even without listeners.
        KeepAliveLink hold = ref.keepAlive();
        // The timer starts before the fetch, so the time spent loading counts towards the 300 s.
        ref.startTimer(std::chrono::duration_cast<Clock::Duration>(300s), [hold]() mutable { hold.close(); });
        QList<Invoice> rows = co_await invoices.fetchInvoiceSummaries();
        // Sources are fetched one after another and their rows appended unsorted: invoices, then
        // debit notes, then credit notes. With 3 invoices, 2 debit notes and no credit source the
        // result has 5 rows.
        for (const std::shared_ptr<FinanceNoteSource>& notes : {debits, credits}) {
            if (!notes)
                continue;
            for (const FinanceDocument& note : co_await notes->fetchSummaries())
                rows.append(financeDocumentRow(note));
        }
        co_return rows;
    }};

const Provider<InvoiceCountFeed> invoiceCountProvider{"invoiceCount", ProviderScope::account, [](Ref& ref) {
    return std::make_unique<InvoiceCountFeed>(ref.watch(invoiceRepositoryProvider), ref.watch(accountUserIdProvider));
}};

const FutureProviderFamily<QList<TripInvoiceLink>, TripInvoiceLinksKey> tripInvoiceLinksProvider{"tripInvoiceLinks",
    ProviderScope::account, [](Ref ref, const TripInvoiceLinksKey& key) -> QCoro::Task<QList<TripInvoiceLink>> {
        InvoiceRepository& repository = ref.watch(invoiceRepositoryProvider);
        co_return co_await repository.fetchTripInvoiceLinks(key.excludedInvoiceId, key.tripIds);
    }};

const FutureProvider<QHash<QString, QString>> invoiceNumbersByTripProvider{"invoiceNumbersByTrip", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QHash<QString, QString>> {
        InvoiceRepository& repository = ref.watch(invoiceRepositoryProvider);
        co_return co_await repository.fetchInvoiceNumbersByTrip();
    }};

const FutureProvider<qint64> noteCountProvider{"noteCount", ProviderScope::account, [](Ref ref) -> QCoro::Task<qint64> {
    // The local shared_ptrs keep the sources alive while the awaited helper works with bare
    // pointers.
    std::shared_ptr<FinanceNoteSource> credits = ref.watch(creditNoteSourceProvider);
    std::shared_ptr<FinanceNoteSource> debits = ref.watch(debitNoteSourceProvider);
    co_return co_await countCreditAndDebitNotes(credits.get(), debits.get());
}};

const FutureProviderFamily<NoteSearchResult, QString> noteSearchProvider{"noteSearch", ProviderScope::account,
    [](Ref ref, const QString& text) -> QCoro::Task<NoteSearchResult> {
        std::shared_ptr<FinanceNoteSource> credits = ref.watch(creditNoteSourceProvider);
        std::shared_ptr<FinanceNoteSource> debits = ref.watch(debitNoteSourceProvider);
        co_return co_await findNotesForSearchText(credits.get(), debits.get(), text);
    }};

// Patches only lists that already exist, so saving an invoice does not build them. In
// loadedInvoices a known id is replaced where it stands and a new one goes to the front: saving B
// into A, B, C keeps the order, saving D gives D, A, B, C.
void upsertInvoiceInList(ProviderContainer& container, const Invoice& invoice)
{
    if (container.exists(financeDocumentListProvider))
        container.read(financeDocumentListProvider).upsertInvoice(invoice);
    if (container.exists(loadedInvoicesProvider)) {
        QList<Invoice> loaded = container.read(loadedInvoicesProvider);
        bool replaced = false;
        for (Invoice& shown : loaded) {
            // Without the first test, an unsaved invoice with no id would equal every other row
            // that has none and overwrite it. As it stands, such an invoice is prepended.
            if (invoice.id && shown.id == invoice.id) {
                shown = invoice;
                replaced = true;
            }
        }
        if (!replaced)
            loaded.prepend(invoice);
        // Writes back only on a real difference, so saving an identical invoice does not set the
        // provider again.
        if (loaded != container.read(loadedInvoicesProvider))
            container.set(loadedInvoicesProvider, std::move(loaded));
    }
}

void removeInvoiceFromLists(ProviderContainer& container, const QString& invoiceId)
{
    if (container.exists(financeDocumentListProvider))
        container.read(financeDocumentListProvider).removeInvoice(invoiceId);
    if (container.exists(loadedInvoicesProvider)) {
        QList<Invoice> loaded = container.read(loadedInvoicesProvider);
        // Rows without an id never equal invoiceId and stay. An unknown id leaves the list as it
        // was, and nothing is set.
        loaded.removeIf([&](const Invoice& shown) { return shown.id == invoiceId; });
        if (loaded != container.read(loadedInvoicesProvider))
            container.set(loadedInvoicesProvider, std::move(loaded));
    }
}

void refreshWorkOrderInvoiceLinks(ProviderContainer& container)
{
    container.invalidate(invoiceNumbersByTripProvider);
    invalidateFamily(container, tripInvoiceLinksProvider);
    // A trips repository that was never built has no page caches to clear, so it is not created
    // for this.
    if (container.exists(tripsRepositoryProvider))
        container.read(tripsRepositoryProvider).clearPageCaches();
}

// The invoice and the id are taken by value because the coroutine may outlive the caller's
// objects. The container is a reference, hence the lifetime check after the await.
QCoro::Task<void> refreshAfterInvoiceChange(ProviderContainer& container, std::optional<Invoice> saved,
    std::optional<QString> deletedId, bool reloadList)
{
    // Has to come before the reloads below, which could otherwise be answered with rows cached
    // before the change.
    if (container.exists(invoiceRepositoryProvider))
        container.read(invoiceRepositoryProvider).invalidateCache();
    // Patching the lists before the awaited reload lets the change show without waiting for the
    // backend.
    if (saved)
        upsertInvoiceInList(container, *saved);
    if (deletedId)
        removeInvoiceFromLists(container, *deletedId);
    if (reloadList && container.exists(financeDocumentListProvider)) {
        // The container is the account's: a sign-out while the list reloads ends it.
        const AsyncGuard::Ticket alive = container.lifetimeTicket();
        FinanceDocumentListController& list = container.read(financeDocumentListProvider);
        co_await list.refresh(false);
        // Past this point the container is used again, so a coroutine resumed after its end must
        // stop here.
        if (!alive)
            co_return;
    }
    container.invalidate(allFinanceDocumentsProvider);
    if (container.exists(invoiceListProvider))
        container.invalidate(invoiceListProvider);
    if (container.exists(invoiceCountProvider))
        container.invalidate(invoiceCountProvider);
    refreshWorkOrderInvoiceLinks(container);
    invalidateFinanceViews(container);
}

void invalidateFinanceViews(ProviderContainer& container)
{
    // The point may hold null, in which case there are no dependent views to invalidate. The
    // shared_ptr copy keeps the object alive during the call.
    if (const std::shared_ptr<FinanceDependentViews> views = container.read(financeDependentViewsPoint))
        views->invalidate(container);
}

void invalidateFinanceViews(Ref& ref)
{
    invalidateFinanceViews(ref.container());
}

const Provider<bool> financeAmountsVisibleProvider{"financeAmountsVisible", ProviderScope::account, [](Ref&) { return true; }};

// An empty optional means that no truck has been chosen; the report period below starts unset in
// the same way.
const Provider<std::optional<QString>> financeTruckFilterProvider{"financeTruckFilter", ProviderScope::account,
    [](Ref&) { return std::optional<QString>(); }};

const Provider<std::optional<FinanceReportPeriod>> financeReportPeriodProvider{"financeReportPeriod",
    ProviderScope::account, [](Ref&) { return std::optional<FinanceReportPeriod>(); }};

} // namespace quorvane

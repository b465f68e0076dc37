/*
 * Wires notes into the account's providers: repositories that mark overdue notes on a timer, live
 * lists, the finance index and analytics built on them, and the services that restart payment
 * terms. Repositories come first; the lists, analytics and note sources all watch them. A list
 * provider returns a loading state and later replaces its own value as reads finish, while
 * realtime changes empty the repository's cache and schedule the next read. Timers and callbacks
 * outlive the build function, so they check that their ref is still current before they act on it.
 */
#include "finance/api/NoteProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/util/ProviderHelpers.h"
#include "documents/api/DocumentProviders.h"
#include "domain/common/DomainRevisions.h"
#include "domain/fleet/LiveListFeed.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/NotePdfRenderer.h"
#include "finance/api/FinanceAnalyticsRepository.h"
#include "finance/notes/InvoiceNoteSearch.h"
#include "finance/notes/NotesRepository.h"

#include <QPointer>

namespace quorvane {

namespace {

// Each timer fires once and arms its successor, which makes the sweep periodic. The chain ends at
// the first firing after the ref has stopped being current.
template <typename Repository>
void armOverdueSweep(Ref ref, Repository* repository)
{
    ref.startTimer(kNoteOverdueSweep, [ref, repository]() mutable {
        // Tested before the plain repository pointer is touched, because the provider owns the
        // repository and the pointer does not keep it alive.
        if (!ref.isCurrent())
            return;
        startOwnedTask(ref.ticket(), u"noteOverdueSweep"_qs, [repository] { return repository->markOverdue(u"periodic_6h"_qs); });
        // The next timer is armed without waiting for the sweep just started, so a failed sweep
        // does not stop later ones.
        armOverdueSweep(ref, repository);
    });
}

template <typename Repository>
std::unique_ptr<Repository> makeNoteRepository(Ref& ref)
{
    CompanyDocumentStorage* storage = nullptr;
    try {
        // Only a StateError is taken as a missing folder; any other exception leaves this function
        // and no repository is made.
        storage = &ref.watch(companyDocumentStorageProvider);
    } catch (const StateError&) {
        // Without a company folder no PDF can be stored; the notes are still read and written.
    }
    auto repository = std::make_unique<Repository>(ref.watch(backendClientProvider), ref.watch(fieldEncryptionProvider), storage);
    // The storage's own cache: it checks the same session the upload ran in.
    if (storage && storage->cache())
        repository->setDocumentCacheWriter(financeDocumentCacheWriter(*storage->cache()));
    // The address stays the same when ownership passes to the caller, so the sweeps can keep using
    // this pointer after the return.
    Repository* sweeping = repository.get();
    // One sweep starts at once; the timer adds the later ones, the first of them a full interval
    // from now.
    startOwnedTask(ref.ticket(), u"noteOverdueSweep"_qs, [sweeping] { return sweeping->markOverdue(u"initial"_qs); });
    armOverdueSweep(ref, sweeping);
    return repository;
}

// The list's reads: one right away, then one per settled burst of realtime changes of the table
// (and one per subscription error), each after the repository's cache was emptied.
template <typename Note, typename Repository>
AsyncValue<QList<Note>> startNoteList(Ref& ref, const Provider<Repository>& repositoryProvider)
{
    Repository& repository = ref.watch(repositoryProvider);
    // The callbacks below run after this function has returned, so they hold a copy of the ref and
    // not the reference parameter.
    Ref self = ref;
    auto feed = std::make_shared<LiveListFeed<Note>>(QLatin1String(NoteTraits<Note>::table) + u"List"_qs,
        typename LiveListFeed<Note>::Feed([&repository](LiveListSink<Note> sink) { return repository.loadListSafely(std::move(sink)); }),
        [self](AsyncValue<QList<Note>> value) mutable {
            // A read that finishes after the provider was disposed or rebuilt is dropped here and
            // does not overwrite the newer state.
            if (self.isCurrent())
                self.setSelf(std::move(value));
        },
        ref.ticket());
    feed->reload();
    // Shared by the change handler and its timer: true from the first change of a burst until the
    // timer fires.
    auto settling = std::make_shared<bool>(false);
    // Handler and timer hold the feed weakly, so the dispose callback has the last lasting hold
    // and a late timer finds nothing to reload.
    const std::weak_ptr<LiveListFeed<Note>> weakFeed = feed;
    auto changed = std::make_shared<std::function<void()>>([self, settling, weakFeed, &repository]() mutable {
        // Done before the settling test, so each change empties the cache, even one that starts no
        // timer. A read that began early in the burst therefore cannot leave its older result to
        // serve the reload.
        repository.invalidateCache();
        // Later changes do not extend the wait. Three changes within one interval empty the cache
        // three times but give one reload, an interval after the first of them.
        if (*settling || !self.isCurrent())
            return;
        *settling = true;
        // The flag is cleared before the reload, so a change arriving while that read runs starts
        // a new interval and is not lost.
        self.startTimer(kNoteListSettle, [settling, weakFeed] {
            *settling = false;
            if (const auto live = weakFeed.lock())
                live->reload();
        });
    });
    RealtimeClient& realtime = repository.client().realtime();
    // The feed's address is part of the channel name, so two lists of the same table that are
    // alive together get different channels.
    QPointer<RealtimeChannel> channel = realtime.channel(QLatin1String(NoteTraits<Note>::table) + u"-list-"_qs
        + QString::number(reinterpret_cast<quintptr>(feed.get())));
    channel->onPostgresChanges(u"*"_qs, QLatin1String(NoteTraits<Note>::table), [changed](const Json&) { (*changed)(); })
        .subscribe([changed](RealtimeSubscribeStatus status, const QString&) {
            // Changes may have gone unseen while the subscription was failing, so both error
            // states count as a change; the other states are ignored.
            if (status == RealtimeSubscribeStatus::channelError || status == RealtimeSubscribeStatus::timedOut)
                (*changed)();
        });
    // A refresh reads the list again as a change of the table would.
    ref.onRefresh([changed] { (*changed)(); });
    // The client or channel may be destroyed before this provider is; a QPointer then turns null
    // and the removal is skipped.
    QPointer<RealtimeClient> client = &realtime;
    ref.onDispose([feed, client, channel]() mutable {
        if (client && channel)
            client->removeChannel(channel);
        // Released after the channel is removed.
        feed.reset();
    });
    // Only a placeholder: the list arrives through setSelf when the first read is done.
    return AsyncValue<QList<Note>>::loading();
}


} // namespace

const Provider<CreditNotesRepository> creditNotesRepositoryProvider{"creditNotesRepository", ProviderScope::account,
    [](Ref& ref) { return makeNoteRepository<CreditNotesRepository>(ref); }};

const Provider<DebitNotesRepository> debitNotesRepositoryProvider{"debitNotesRepository", ProviderScope::account,
    [](Ref& ref) { return makeNoteRepository<DebitNotesRepository>(ref); }};

const Provider<AsyncValue<QList<CreditNote>>> creditNoteListProvider{"creditNoteList", ProviderScope::account,
    [](Ref& ref) { return startNoteList<CreditNote>(ref, creditNotesRepositoryProvider); }};

const Provider<AsyncValue<QList<DebitNote>>> debitNoteListProvider{"debitNoteList", ProviderScope::account,
    [](Ref& ref) { return startNoteList<DebitNote>(ref, debitNotesRepositoryProvider); }};

// Reads debit and credit notes through the same repository instances as the lists, so they share
// those caches.
const Provider<FinanceAnalyticsRepository> financeAnalyticsRepositoryProvider{"financeAnalyticsRepository",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<FinanceAnalyticsRepository>(ref.watch(invoiceRepositoryProvider),
            ref.watch(debitNotesRepositoryProvider), ref.watch(creditNotesRepositoryProvider), ref.watch(fieldEncryptionProvider));
    }};

const FutureProvider<FinanceDocumentIndex> financeDocumentIndexProvider{"financeDocumentIndex", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<FinanceDocumentIndex> {
        keepAliveWithPeriodicRefresh(ref);
        // The values of this watch and the next are not used; they tie the index to the storage
        // scope and the trips revision, so that it is read again when either changes.
        ref.watch(storageScopeKeyProvider);
        ref.watch(tripsRevisionProvider);
        BackendClient& client = ref.watch(backendClientProvider);
        QCoro::Task<FinanceDocumentIndex> reading = readFinanceDocumentIndex(client);
        co_return co_await std::move(reading);
    },
    Retention::keepFor(kKeepAliveAfterLastListener)};

const Provider<FinanceDocumentIndexLoad> financeDocumentIndexLoadProvider{"financeDocumentIndexLoad", ProviderScope::account,
    [](Ref& ref) {
        // Wraps the index in a function that reads it from the container when called, so building
        // this provider does not load the index.
        ProviderContainer* account = &ref.container();
        return std::make_unique<FinanceDocumentIndexLoad>(
            [account]() { return readFuture(*account, financeDocumentIndexProvider); });
    }};

const FutureProvider<QList<FinanceAnalyticsDocument>> dueSoonFinanceDocumentsProvider{"dueSoonFinanceDocuments",
    ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<FinanceAnalyticsDocument>> {
        keepAliveWithPeriodicRefresh(ref);
        FinanceAnalyticsRepository& analytics = ref.watch(financeAnalyticsRepositoryProvider);
        const FinanceDocumentIndexLoad indexLoad = ref.watch(financeDocumentIndexLoadProvider);
        // The filter is fixed to the time of this build; a refresh computes it anew, so documents
        // move into the due range as time passes.
        const FinanceRowFilter filter = dueSoonFilter(ref.clock().now());
        co_return co_await analytics.loadDocuments(std::nullopt, indexLoad, filter);
    },
    Retention::keepFor(kKeepAliveAfterLastListener)};

std::vector<ProviderOverride> noteSourceOverrides()
{
    // Aliasing pointers: the repositories stay owned by their providers.
    return {
        debitNoteSourceProvider.overrideWith([](Ref& ref) {
            // With an empty owner the pointer neither deletes the repository nor keeps it alive,
            // so it must not be held beyond the repository's life. A weak_ptr made from it would
            // count as expired at once.
            return std::shared_ptr<FinanceNoteSource>(std::shared_ptr<void>(), &ref.watch(debitNotesRepositoryProvider));
        }),
        creditNoteSourceProvider.overrideWith([](Ref& ref) {
            return std::shared_ptr<FinanceNoteSource>(std::shared_ptr<void>(), &ref.watch(creditNotesRepositoryProvider));
        }),
    };
}

namespace {

// The account's repositories, the invoice steps of the attachment flow, its PDF renderer, company
// profile and invoice PDF preferences.
class AccountTripPaymentTermServices final : public TripPaymentTermServices {
public:
    // Keeps a reference, so the container must outlive this object. The overrides read their
    // provider on each call and hold no repository of their own.
    explicit AccountTripPaymentTermServices(ProviderContainer& account)
        : m_account(account)
    {
    }

    InvoiceRepository& invoices() override { return m_account.read(invoiceRepositoryProvider); }
    DebitNotesRepository& debitNotes() override { return m_account.read(debitNotesRepositoryProvider); }
    CreditNotesRepository& creditNotes() override { return m_account.read(creditNotesRepositoryProvider); }

    // The last parameter is unnamed because it is not used; the call below passes a fixed false in
    // front of the progress callback.
    QCoro::Task<std::optional<Invoice>> markReceivedAndRefresh(Invoice invoice, std::optional<QDate> start,
        std::function<void()> progress, bool) override
    {
        WorkOrderAttachmentFinanceService& finance = m_account.read(workOrderAttachmentFinanceServiceProvider);
        // Its own PDF step makes the invoice's PDF again when it has one.
        co_return co_await finance.markReceivedAndRefresh(std::move(invoice), start, false, std::move(progress));
    }

    QCoro::Task<NotePdfPreferences> loadPdfPreferences() override
    {
        const InvoiceServicePreferences& preferences = m_account.read(invoiceServicePreferencesProvider);
        NotePdfPreferences loaded;
        // Any language other than "bg" leaves the default of NotePdfPreferences in place.
        if (preferences.invoiceLanguage() == u"bg"_qs)
            loaded.language = u"bg"_qs;
        // Both switches count as on when never set; a stored false is kept.
        loaded.showAmountInWords = preferences.showAmountInWords().value_or(true);
        loaded.showPaymentTerms = preferences.showPaymentTerms().value_or(true);
        co_return loaded;
    }

    QCoro::Task<CompanyProfile> loadCompanyProfile() override
    {
        // Throws a StateError when there is no profile, so a caller never gets an empty one.
        co_return co_await loadCompanyProfileForPdfRefresh(m_account.read(financeCompanyProfileProvider));
    }

    NotePdfRenderer& renderer() override { return m_account.read(notePdfRendererProvider); }

    // Called after debit notes were changed: drops the list so that it is read again, then the
    // finance views drawn from it. Unlike refreshDebitNoteViews it leaves the document refresh
    // counter alone.
    void debitNotesChanged() override
    {
        m_account.invalidate(debitNoteListProvider);
        invalidateFinanceViews(m_account);
    }

    void creditNotesChanged() override
    {
        m_account.invalidate(creditNoteListProvider);
        invalidateFinanceViews(m_account);
    }

private:
    ProviderContainer& m_account;
};

} // namespace

const Provider<TripPaymentTermServices> tripPaymentTermServicesProvider{"tripPaymentTermServices", ProviderScope::account,
    [](Ref& ref) -> std::unique_ptr<TripPaymentTermServices> {
        return std::make_unique<AccountTripPaymentTermServices>(ref.container());
    }};

// Has three outcomes: none when all went well, a message when it failed but the result lists some
// documents, and an exception when it lists none. A failure with one invoice listed thus returns
// the message, while the same failure with three empty lists throws.
QCoro::Task<std::optional<QString>> markWorkOrderDocumentsReceived(ProviderContainer& account, QString tripId,
    std::optional<QDate> start)
{
    const TripPaymentTermRestart restart = co_await restartTripDocumentPaymentTerms(account.read(tripPaymentTermServicesProvider),
        std::move(tripId), start);
    if (restart.succeeded())
        co_return std::nullopt;
    if (restart.invoices.isEmpty() && restart.debitNotes.isEmpty() && restart.creditNotes.isEmpty())
        std::rethrow_exception(restart.failure);
    co_return restart.failureMessage;
}

// Account-wide: the layout it stands for prints the account's bank accounts.
const Provider<NotePdfRenderer> notePdfRendererProvider{"notePdfRenderer", ProviderScope::account,
    [](Ref&) -> std::unique_ptr<NotePdfRenderer> { return std::make_unique<UnavailableNotePdfRenderer>(); }};

void refreshCreditNoteViews(ProviderContainer& container)
{
    container.invalidate(creditNoteListProvider);
    invalidateFinanceViews(container);
    // Raising the counter, say from 4 to 5, gives its watchers a new value each time, so repeated
    // refreshes are all noticed.
    container.set(financeDocumentRefreshCounter, container.read(financeDocumentRefreshCounter) + 1);
}

void refreshDebitNoteViews(ProviderContainer& container)
{
    container.invalidate(debitNoteListProvider);
    invalidateFinanceViews(container);
    container.set(financeDocumentRefreshCounter, container.read(financeDocumentRefreshCounter) + 1);
}

} // namespace quorvane

/*
 * Supplies the address list, its search text and the customer usages of an address as
 * account-scoped providers, along with the repository and the objects built on it. The list
 * provider returns a loading value and leaves the work to an AddressListFeed, which loads again on
 * a new search text, a change in the addresses table or a refresh, and publishes through setSelf.
 * Each list load carries a ticket, and a result whose ticket is out of date is dropped. The usages
 * are loaded per address id and, unlike the list, publish a failure.
 */
#include "partners/api/AddressProviders.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"

#include <QPointer>

namespace quorvane {

namespace {

// The loads of the list and its subscription, alive as long as the provider's instance.
class AddressListFeed {
public:
    // m_clock is taken from m_self, as the parameter has been moved from by then. m_self must
    // therefore stay declared before m_clock: members are initialized in declaration order.
    AddressListFeed(AddressRepository& repository, Ref self, QString text)
        : m_repository(repository), m_self(std::move(self)), m_clock(m_self.clock()), m_text(std::move(text))
    {
    }
    ~AddressListFeed()
    {
        // The channel's callbacks hold a bare this, so the channel has to go with the feed. The
        // client or the channel may have been destroyed earlier, which leaves its QPointer null.
        if (m_realtime && m_channel)
            m_realtime->removeChannel(m_channel);
    }
    AddressListFeed(const AddressListFeed&) = delete;
    AddressListFeed& operator=(const AddressListFeed&) = delete;

    // The entries holding the search text (the most used ones without a text), read again a short
    // while after the text last changed.
    void search(const QString& text)
    {
        if (text == m_text)
            return;
        // Stored at once and not when the timer fires, so a reload caused by a table change in
        // between already uses the new text.
        m_text = text;
        m_debounce = m_clock.startTimer(kSearchDebounce, [this] { reload(); });
    }

    void reload()
    {
        // Advancing makes earlier tickets stale, so a slow answer for "so" cannot overwrite the
        // later one for "sofia". Joining the provider's own ticket lets the load lapse with the
        // provider too.
        m_loads.advance();
        const AsyncGuard::Ticket current = m_loads.ticket() & m_self.ticket();
        // The task copies what it needs instead of capturing this, as the feed may be gone when
        // the answer arrives.
        startOwnedTask(current, QStringLiteral("addressListLoad"),
                       [current, repository = &m_repository, self = m_self, text = m_text]() mutable -> QCoro::Task<void> {
                           QList<Address> list;
                           try {
                               list = co_await repository->searchAddressBook(text);
                           } catch (...) {
                               // An empty book, never an error: the next change loads again.
                               list.clear();
                           }
                           if (current && self.isCurrent())
                               self.setSelf(AsyncValue<QList<Address>>::data(std::move(list)));
                       });
    }

    void follow(RealtimeClient& realtime)
    {
        m_realtime = &realtime;
        // The object's address keeps the channel names apart when several feeds exist at once.
        m_channel = realtime.channel(QStringLiteral("address-list-") + QString::number(reinterpret_cast<quintptr>(this)));
        m_channel->onPostgresChanges(QStringLiteral("*"), QStringLiteral("addresses"), [this](const Json&) { reload(); })
            .subscribe([this](RealtimeSubscribeStatus status, const QString&) {
                // Changes may have been missed while the channel was failing, so the list is read
                // again.
                if (status == RealtimeSubscribeStatus::channelError || status == RealtimeSubscribeStatus::timedOut)
                    reload();
            });
    }

private:
    static constexpr Clock::Duration kSearchDebounce{250};

    AddressRepository& m_repository;
    Ref m_self;
    Clock& m_clock;
    QString m_text;
    TimerHandle m_debounce;
    AsyncGuard m_loads;
    QPointer<RealtimeClient> m_realtime;
    QPointer<RealtimeChannel> m_channel;
};

} // namespace

AsyncValue<QList<Address>> startAddressList(Ref& ref)
{
    AddressRepository& repository = ref.watch(addressRepositoryProvider);
    // The search text is read, not watched: a new text should reach the running feed through the
    // listener below, where it is delayed, and not rebuild the provider with its channel.
    auto feed = std::make_shared<AddressListFeed>(repository, ref, ref.read(addressSearchQueryProvider));
    feed->reload();
    // The listener holds the feed weakly; the refresh and dispose handlers are its owners, and
    // when both let go the destructor removes the channel.
    ref.listen(addressSearchQueryProvider, [weak = std::weak_ptr<AddressListFeed>(feed), container = &ref.container()] {
        if (const std::shared_ptr<AddressListFeed> shown = weak.lock())
            shown->search(container->read(addressSearchQueryProvider));
    });
    feed->follow(repository.client().realtime());
    ref.onRefresh([feed] { feed->reload(); });
    ref.onDispose([feed]() mutable { feed.reset(); });
    return AsyncValue<QList<Address>>::loading();
}

AsyncValue<QList<AddressCustomerUsage>> startAddressCustomerUsages(Ref& ref, const QString& addressId)
{
    AddressRepository& repository = ref.watch(addressRepositoryProvider);
    // The id is copied into the closure, as the reference parameter need not outlast this call.
    startOwnedTask(ref.ticket(), QStringLiteral("addressCustomerUsages"),
                   [self = ref, &repository, addressId]() mutable -> QCoro::Task<void> {
                       using Value = AsyncValue<QList<AddressCustomerUsage>>;
                       std::optional<Value> outcome;
                       try {
                           outcome.emplace(Value::data(co_await repository.fetchCustomerUsages(addressId)));
                       } catch (...) {
                           outcome.emplace(Value::failure(std::current_exception()));
                       }
                       if (self.isCurrent())
                           self.setSelf(std::move(*outcome));
                   });
    return AsyncValue<QList<AddressCustomerUsage>>::loading();
}

} // namespace quorvane

namespace quorvane {

const Provider<AddressRepository> addressRepositoryProvider{"addressRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<AddressRepository>(ref.watch(backendClientProvider), ref.clock()); }};

const Provider<AddressUsageRecorder> addressUsageRecorderProvider{"addressUsageRecorder",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<AddressUsageRecorder>(ref.watch(addressRepositoryProvider)); }};

const Provider<AddressBookController> addressBookControllerProvider{"addressBookController",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<AddressBookController>(ref.watch(addressRepositoryProvider)); }};

// With immediate disposal the feed and its realtime channel do not linger once the list is out of
// use.
const Provider<AsyncValue<QList<Address>>> addressListProvider{"addressList", ProviderScope::account,
    startAddressList, Retention::disposeImmediately()};

const Provider<QString> addressSearchQueryProvider{"addressSearchQuery", ProviderScope::account,
    [](Ref&) { return QString(); }};

const ProviderFamily<AsyncValue<QList<AddressCustomerUsage>>, QString> addressCustomerUsagesProvider{
    "addressCustomerUsages", ProviderScope::account, startAddressCustomerUsages};

} // namespace quorvane

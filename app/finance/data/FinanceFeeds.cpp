/*
 * Keeps finance data current by listening to Realtime table changes. The invoice feed holds the
 * last list and the last error in a shared state; a row change clears the repository cache and
 * schedules a read, whose result is stored before changed() is emitted. The page watcher holds no
 * data and only passes changes on as a signal. Callbacks hold weak references, so one that arrives
 * after its feed has gone does nothing.
 */
#include "finance/api/FinanceFeeds.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/util/CoalescingRefresher.h"
#include "finance/api/InvoiceRepository.h"

#include <QPointer>

namespace quorvane {

// Owned by the feed alone through a shared_ptr; reads and channel callbacks hold a weak_ptr and
// lock it just while they work. The repository is a plain reference and must outlive the feed,
// whose destructor still uses it.
struct InvoiceListFeed::State {
    InvoiceRepository& repository;
    CoalescingRefresher refresher;
    QList<QPointer<RealtimeChannel>> channels;
    std::optional<QList<Invoice>> invoices;
    std::optional<QString> error;
    int subscribed = 0;
    bool disposed = false;
    QPointer<InvoiceListFeed> owner;

    explicit State(InvoiceRepository& r) : repository(r), refresher(r.client().clock()) {}
    void tell()
    {
        if (owner)
            emit owner->changed();
    }
};

struct InvoiceListFeedRun {
    // Takes the weak pointer by value so that it lives in the coroutine frame, independent of the
    // lambda that started the read.
    static QCoro::Task<void> read(std::weak_ptr<InvoiceListFeed::State> weak)
    {
        auto state = weak.lock();
        if (!state || state->disposed)
            co_return;
        InvoiceRepository& repository = state->repository;
        // Drops the strong reference before suspending, so a slow fetch does not keep the state of
        // a destroyed feed alive.
        state.reset();
        std::optional<QList<Invoice>> list;
        QString failure;
        try {
            list = co_await repository.getInvoices();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        // The feed may have gone during the fetch, so the state is locked again. Holding it also
        // covers tell(), whose receivers might delete the feed.
        auto alive = weak.lock();
        if (!alive || alive->disposed)
            co_return;
        if (list) {
            alive->invoices = std::move(list);
            alive->error.reset();
            alive->tell();
            co_return;
        }
        // The error, then the last list again (it is kept), and another read 2 s later.
        alive->error = failure;
        alive->tell();
        alive->refresher.schedule([weak] { return read(weak); }, true);
    }
};

InvoiceListFeed::InvoiceListFeed(InvoiceRepository& repository, QObject* parent)
    : QObject(parent), m_state(std::make_shared<State>(repository))
{
    m_state->owner = this;
    std::weak_ptr<State> weak = m_state;
    m_state->refresher.schedule([weak] { return InvoiceListFeedRun::read(weak); }, false);
    for (const QString& table : {u"invoices"_qs, u"invoice_line_items"_qs}) {
        RealtimeChannel* channel = repository.client().realtime().channel(
            table + u"-rows-"_qs + QString::number(reinterpret_cast<quintptr>(this)));
        channel->onPostgresChanges(u"*"_qs, table, [weak](const Json&) {
            auto state = weak.lock();
            if (!state || state->disposed)
                return;
            // Cleared before the read is scheduled, so that the read does not get rows cached
            // before this change.
            state->repository.invalidateCache();
            state->refresher.schedule([weak] { return InvoiceListFeedRun::read(weak); }, false);
        });
        channel->subscribe([weak](RealtimeSubscribeStatus status, const QString& message) {
            auto state = weak.lock();
            if (!state || state->disposed || status == RealtimeSubscribeStatus::closed)
                return;
            if (status == RealtimeSubscribeStatus::subscribed) {
                ++state->subscribed;
                state->tell();
                return;
            }
            state->error = message.isEmpty() ? u"Invoice list Realtime channel failed"_qs : message;
            state->tell();
            state->refresher.schedule([weak] { return InvoiceListFeedRun::read(weak); }, true);
        });
        m_state->channels.append(channel);
    }
}

InvoiceListFeed::~InvoiceListFeed()
{
    // Set first, so a callback that runs while the channels are being removed returns at once.
    m_state->disposed = true;
    m_state->refresher.dispose();
    for (const QPointer<RealtimeChannel>& channel : std::as_const(m_state->channels)) {
        if (channel)
            m_state->repository.client().realtime().removeChannel(channel);
    }
}

const std::optional<QList<Invoice>>& InvoiceListFeed::invoices() const
{
    return m_state->invoices;
}

const std::optional<QString>& InvoiceListFeed::error() const
{
    return m_state->error;
}

bool InvoiceListFeed::isSubscribed() const
{
    return m_state->subscribed == 2;
}

FinancePageChanges::FinancePageChanges(BackendClient& client, const QString& table, QObject* parent)
    : QObject(parent), m_client(client)
{
    const qint64 micros = client.clock().now().microsSinceEpoch();
    m_channel = client.realtime().channel(table + u"-pages-"_qs + QString::number(micros));
    QPointer<FinancePageChanges> self(this);
    m_channel->onPostgresChanges(u"*"_qs, table, [self](const Json&) {
        if (self)
            emit self->changed();
    });
    m_channel->subscribe();
}

FinancePageChanges::~FinancePageChanges()
{
    m_client.realtime().removeChannel(m_channel);
}

} // namespace quorvane

/*
 * Keeps a live number of invoices for its listeners. The constructor asks for a first count and
 * opens a Realtime channel on the invoices table; a change there, or a failure of the channel,
 * schedules another count through the same refresher. Results and errors land in a shared State
 * that the callbacks reach only through weak pointers, so a count that ends after the feed is gone
 * is dropped.
 */
#include "finance/api/InvoiceCountFeed.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/util/CoalescingRefresher.h"
#include "finance/api/InvoiceRepository.h"

#include <QPointer>

namespace quorvane {

struct InvoiceCountFeed::State {
    InvoiceRepository& repository;
    CoalescingRefresher refresher;
    QPointer<RealtimeChannel> channel;
    // Empty until the first count succeeds.
    std::optional<qint64> count;
    std::optional<QString> error;
    bool subscribed = false;
    bool disposed = false;
    QPointer<InvoiceCountFeed> owner;

    State(InvoiceRepository& r) : repository(r), refresher(r.client().clock()) {}
};

// One count; a failure keeps the last count and tells the listeners why.
struct InvoiceCountFeedRun {
    static QCoro::Task<void> count(std::weak_ptr<InvoiceCountFeed::State> weak)
    {
        auto state = weak.lock();
        if (!state || state->disposed)
            co_return;
        InvoiceRepository& repository = state->repository;
        // The strong pointer is given up before the wait, so a slow count does not keep State
        // alive after the feed is destroyed. Only the repository reference is used across the
        // wait.
        state.reset();
        std::optional<qint64> counted;
        QString failure;
        try {
            counted = co_await repository.countInvoices();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        // Locked anew, as the feed may have been destroyed or disposed during the wait.
        auto alive = weak.lock();
        if (!alive || alive->disposed)
            co_return;
        if (counted) {
            alive->count = counted;
            alive->error.reset();
        } else {
            alive->error = failure;
        }
        if (alive->owner)
            emit alive->owner->changed();
    }
};

InvoiceCountFeed::InvoiceCountFeed(InvoiceRepository& repository, std::optional<QString> userId, QObject* parent)
    : QObject(parent), m_state(std::make_shared<State>(repository))
{
    m_state->owner = this;
    std::weak_ptr<State> weak = m_state;
    const auto refresh = [weak] {
        if (auto state = weak.lock(); state && !state->disposed)
            state->refresher.schedule([weak] { return InvoiceCountFeedRun::count(weak); }, false);
    };
    refresh();
    // Every instance has a channel of its own.
    const QString name = u"invoice-count:"_qs + userId.value_or(u"anonymous"_qs) + u':'
        + QString::number(reinterpret_cast<quintptr>(this));
    m_state->channel = repository.client().realtime().channel(name);
    m_state->channel->onPostgresChanges(u"*"_qs, u"invoices"_qs, [refresh](const Json&) { refresh(); });
    m_state->channel->subscribe([weak](RealtimeSubscribeStatus status, const QString& message) {
        auto state = weak.lock();
        if (!state || state->disposed || status == RealtimeSubscribeStatus::closed)
            return;
        if (status == RealtimeSubscribeStatus::subscribed) {
            state->subscribed = true;
            if (state->owner)
                emit state->owner->changed();
            return;
        }
        // This error stands until a later count succeeds and resets it.
        state->error = message.isEmpty() ? u"Invoice count Realtime channel failed: "_qs
                + (status == RealtimeSubscribeStatus::timedOut ? u"timedOut"_qs : u"channelError"_qs)
                                         : message;
        if (state->owner)
            emit state->owner->changed();
        // The last count stays; it is asked for again 2 s later.
        state->refresher.schedule([weak] { return InvoiceCountFeedRun::count(weak); }, true);
    });
}

InvoiceCountFeed::~InvoiceCountFeed()
{
    // Set first: a callback that runs while the refresher and the channel are taken down then
    // returns early and does not emit from a half-destroyed feed.
    m_state->disposed = true;
    m_state->refresher.dispose();
    if (m_state->channel)
        m_state->repository.client().realtime().removeChannel(m_state->channel);
}

const std::optional<qint64>& InvoiceCountFeed::count() const
{
    return m_state->count;
}

const std::optional<QString>& InvoiceCountFeed::error() const
{
    return m_state->error;
}

// Empty once the channel object no longer exists.
QString InvoiceCountFeed::channelName() const
{
    return m_state->channel ? m_state->channel->topic() : QString();
}

bool InvoiceCountFeed::isSubscribed() const
{
    return m_state->subscribed;
}

} // namespace quorvane

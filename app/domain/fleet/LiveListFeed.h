#pragma once

#include "core/backend/RealtimeClient.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/AsyncValue.h"
#include "core/runtime/BackgroundTask.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// What a live list shows when its very first read fails: an empty list (vehicle lists never
// carry an error) or the error itself.
enum class FirstFailure { emptyList, error };

namespace detail {
// What the runs of one live list share: the newest run whose list was shown.
struct LiveListRuns {
    quint64 started = 0;
    quint64 published = 0;
};
} // namespace detail

// One run's way into a live list. Whatever a feeder adds is shown unless the list was closed
// meanwhile or a run started later has already shown its list, so an older read that ends late
// never replaces a newer list. Only the first value may stand for a failure: once a list was
// shown, a failed re-read keeps it.
template<typename T>
class LiveListSink {
public:
    using Publish = std::function<void(AsyncValue<QList<T>>)>;

    // A sink of its own, for a single run: open while `open` holds.
    LiveListSink(AsyncGuard::Ticket open, Publish publish)
        : LiveListSink(std::move(open), std::make_shared<detail::LiveListRuns>(), 1, std::move(publish))
    {
    }
    LiveListSink(AsyncGuard::Ticket open, std::shared_ptr<detail::LiveListRuns> runs, quint64 sequence, Publish publish)
        : m_open(std::move(open)), m_runs(std::move(runs)), m_sequence(sequence), m_publish(std::move(publish))
    {
    }

    // The list's listener has gone, or its owner: nothing added now is shown.
    bool isClosed() const { return !m_open; }

    // A read's list.
    void add(QList<T> list)
    {
        if (isClosed() || m_sequence <= m_runs->published)
            return;
        m_runs->published = m_sequence;
        m_publish(AsyncValue<QList<T>>::data(std::move(list)));
    }
    // What a failed read shows: `standIn` while no list was shown yet, nothing after that.
    void addInPlaceOfFailure(QList<T> standIn)
    {
        if (m_runs->published == 0)
            add(std::move(standIn));
    }
    // A failed read as the list's error, while no list was shown yet.
    void addError(std::exception_ptr failure)
    {
        if (isClosed() || m_runs->published != 0)
            return;
        m_runs->published = m_sequence;
        m_publish(AsyncValue<QList<T>>::failure(std::move(failure)));
    }

private:
    AsyncGuard::Ticket m_open;
    std::shared_ptr<detail::LiveListRuns> m_runs;
    quint64 m_sequence;
    Publish m_publish;
};

// A feeder for lists read by one call: the list, or on failure the policy's stand-in.
template<typename T>
QCoro::Task<void> feedLiveList(std::function<QCoro::Task<QList<T>>()> load, FirstFailure firstFailure, LiveListSink<T> sink)
{
    if (sink.isClosed())
        co_return;
    std::optional<QList<T>> list;
    std::exception_ptr failure;
    try {
        auto task = load();
        list = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (list)
        sink.add(std::move(*list));
    else if (firstFailure == FirstFailure::emptyList)
        sink.addInPlaceOfFailure({});
    else
        sink.addError(failure);
}

// A list that reads its table once and again on every realtime change of it (and on every error
// of that subscription). Each read is one run of the list's feeder into a sink of its own; runs may
// overlap (see LiveListSink for what each may show). Nothing is shown once the owner's ticket has
// expired.
template<typename T>
class LiveListFeed {
public:
    using Load = std::function<QCoro::Task<QList<T>>()>;
    using Feed = std::function<QCoro::Task<void>(LiveListSink<T>)>;
    using Publish = typename LiveListSink<T>::Publish;

    LiveListFeed(QString name, Feed feed, Publish publish, AsyncGuard::Ticket owner)
        : m_runs(std::make_shared<detail::LiveListRuns>()), m_name(std::move(name)), m_feed(std::move(feed)),
          m_publish(std::move(publish)), m_owner(std::move(owner))
    {
    }
    LiveListFeed(QString name, Load load, Publish publish, AsyncGuard::Ticket owner, FirstFailure firstFailure)
        : LiveListFeed(std::move(name),
              Feed([load = std::move(load), firstFailure](LiveListSink<T> sink) {
                  return feedLiveList<T>(load, firstFailure, std::move(sink));
              }),
              std::move(publish), std::move(owner))
    {
    }
    // Ends the realtime subscription; reads in flight publish nothing.
    ~LiveListFeed()
    {
        m_alive.advance();
        if (m_realtime && m_channel)
            m_realtime->removeChannel(m_channel);
    }
    LiveListFeed(const LiveListFeed&) = delete;
    LiveListFeed& operator=(const LiveListFeed&) = delete;

    void reload()
    {
        const AsyncGuard::Ticket current = m_alive.ticket() & m_owner;
        LiveListSink<T> sink(current, m_runs, ++m_runs->started, m_publish);
        startOwnedTask(current, m_name, [feed = m_feed, sink = std::move(sink)]() mutable { return feed(std::move(sink)); });
    }

    // Reloads on every change of `table` (rows matching `filter`, "column=eq.value", when given).
    void follow(RealtimeClient& realtime, const QString& table, const QString& filter = {})
    {
        m_realtime = &realtime;
        m_channel = realtime.channel(m_name + u'-' + QString::number(reinterpret_cast<quintptr>(this)));
        m_channel
            ->onPostgresChanges(QStringLiteral("*"), table, [this](const Json&) { reload(); }, filter)
            .subscribe([this](RealtimeSubscribeStatus status, const QString&) {
                if (status == RealtimeSubscribeStatus::channelError || status == RealtimeSubscribeStatus::timedOut)
                    reload();
            });
    }

private:
    std::shared_ptr<detail::LiveListRuns> m_runs;
    QString m_name;
    Feed m_feed;
    Publish m_publish;
    AsyncGuard::Ticket m_owner;
    AsyncGuard m_alive;
    QPointer<RealtimeClient> m_realtime;
    QPointer<RealtimeChannel> m_channel;
};

} // namespace quorvane

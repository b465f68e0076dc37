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

#include <qcoro/qcorotask.h>

namespace quorvane {

// What a live list shows when its very first read fails: an empty list (vehicle lists never
// carry an error) or the error itself.
enum class FirstFailure { emptyList, error };

// A list that reads its table once and again on every realtime change of it (and on every error
// of that subscription). Reads may overlap; a list is published only when it was started after
// the one published last, so an older read that ends late never replaces a newer list. A failed
// re-read keeps the last list. Nothing is published once the owner's ticket has expired.
template<typename T>
class LiveListFeed {
public:
    using Load = std::function<QCoro::Task<QList<T>>()>;
    using Publish = std::function<void(AsyncValue<QList<T>>)>;

    LiveListFeed(QString name, Load load, Publish publish, AsyncGuard::Ticket owner, FirstFailure firstFailure)
        : m_state(std::make_shared<State>()), m_name(std::move(name)), m_load(std::move(load)),
          m_publish(std::move(publish)), m_owner(std::move(owner)), m_firstFailure(firstFailure)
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
        const quint64 sequence = ++m_state->started;
        const AsyncGuard::Ticket current = m_alive.ticket() & m_owner;
        startOwnedTask(current, m_name, [current, sequence, state = m_state, load = m_load, publish = m_publish,
                                            firstFailure = m_firstFailure]() -> QCoro::Task<void> {
            std::optional<QList<T>> list;
            std::exception_ptr failure;
            try {
                list = co_await load();
            } catch (...) {
                failure = std::current_exception();
            }
            if (!current || sequence <= state->published)
                co_return;
            if (list) {
                state->published = sequence;
                publish(AsyncValue<QList<T>>::data(std::move(*list)));
            } else if (state->published == 0) {
                // Only the first list may be a failure's stand-in; later failures keep the list.
                state->published = sequence;
                publish(firstFailure == FirstFailure::emptyList ? AsyncValue<QList<T>>::data({})
                                                               : AsyncValue<QList<T>>::failure(failure));
            }
        });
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
    struct State {
        quint64 started = 0;
        quint64 published = 0;
    };
    std::shared_ptr<State> m_state;
    QString m_name;
    Load m_load;
    Publish m_publish;
    AsyncGuard::Ticket m_owner;
    AsyncGuard m_alive;
    FirstFailure m_firstFailure;
    QPointer<RealtimeClient> m_realtime;
    QPointer<RealtimeChannel> m_channel;
};

} // namespace quorvane

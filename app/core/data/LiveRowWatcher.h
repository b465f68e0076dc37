#pragma once

// Follows one backend row while the application runs: the realtime row stream carries changes
// within seconds, and an HTTP re-read is the safety net. The watcher reads the row once, then
// subscribes; when the subscription fails it re-reads at once and every refresh interval from
// then on, and when the stream ends it also subscribes again after the resubscribe delay. A live
// value that arrives while an HTTP read runs wins: the read's answer (or failure) is dropped, so an
// older HTTP answer never replaces a newer live one. Timers run on the given clock.

#include "core/runtime/Clock.h"
#include "core/runtime/Json.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace quorvane {

enum class RealtimeSubscribeStatus;

// The realtime subscription itself failed (joining timed out or the channel errored): the stream
// carries nothing, which is no failure of the row.
class RealtimeSubscriptionError : public std::runtime_error {
public:
    explicit RealtimeSubscriptionError(RealtimeSubscribeStatus status);
    RealtimeSubscribeStatus status() const { return m_status; }
    // "timedOut", "channelError", ...
    QString statusText() const;

private:
    RealtimeSubscribeStatus m_status;
};

// A stream of row lists: each event is every row the stream holds.
class LiveRowStream {
public:
    struct Handlers {
        std::function<void(const Json& rows)> data;
        std::function<void(std::exception_ptr error)> error;
        // The stream ended; nothing more comes.
        std::function<void()> done;
        // The stream carries changes from now on (may be called again after a rejoin).
        std::function<void()> joined;
    };
    virtual ~LiveRowStream() = default;
    // May throw when the stream cannot start.
    virtual void open(Handlers handlers) = 0;
    // Stops the stream; no handler runs afterwards.
    virtual void cancel() = 0;
};

class LiveRowWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr Clock::Duration kRefreshInterval{30000};
    static constexpr Clock::Duration kResubscribeDelay{5000};

    struct Config {
        // Reads the value once over HTTP.
        std::function<QCoro::Task<Json>()> fetch;
        // A new stream of the row; none means the watcher only reads over HTTP.
        std::function<std::unique_ptr<LiveRowStream>()> live;
        // The value of one live event (its rows); throws for an event that holds no usable value.
        std::function<Json(const Json& rows)> readLive;
        // Refuses a value that is not the watched row's (throws); runs before every delivery.
        std::function<void(const Json& value)> accept;
        // Where the values and failures go.
        std::function<void(const Json& value)> onValue;
        std::function<void(std::exception_ptr error)> onError;
        // The subscription failed; the watcher falls back to HTTP.
        std::function<void(const RealtimeSubscriptionError& error)> onLiveUnavailable;
        // Whether the live stream carries changes now.
        std::function<void(bool live)> onLiveState;
        // Whether start() reads before it subscribes (false: the owner has just read the row).
        bool readFirst = true;
        Clock::Duration refreshInterval = kRefreshInterval;
        Clock::Duration resubscribeDelay = kResubscribeDelay;
    };

    LiveRowWatcher(Clock& clock, Config config, QObject* parent = nullptr);
    ~LiveRowWatcher() override;

    // One refresh, then the subscription. Does nothing once closed.
    void start();
    // Stops the timers and the subscription; nothing is delivered afterwards.
    void close();
    // One HTTP re-read, unless one runs.
    QCoro::Task<void> refresh();

    bool isClosed() const { return m_closed; }
    bool isPolling() const { return m_polling; }
    bool isSubscribed() const { return m_stream != nullptr; }
    bool isRefreshing() const { return m_refreshing; }
    int liveEventCount() const { return m_liveEvents; }

private:
    QCoro::Task<void> run();
    void subscribe();
    void deliver(const Json& value);
    void liveData(const Json& rows);
    void liveError(std::exception_ptr error);
    void liveDone();
    void ensurePolling();
    void scheduleSubscribe();
    void startRefresh();

    Clock& m_clock;
    Config m_config;
    bool m_closed = false;
    bool m_started = false;
    bool m_refreshing = false;
    bool m_polling = false;
    int m_liveEvents = 0;
    std::unique_ptr<LiveRowStream> m_stream;
    TimerHandle m_pollTimer;
    std::shared_ptr<std::function<void()>> m_pollTick;
    TimerHandle m_resubscribeTimer;
};

} // namespace quorvane

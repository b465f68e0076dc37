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

// The row a watcher follows: how it is read, its live stream, and which values are its.
class LiveRowSource {
public:
    virtual ~LiveRowSource() = default;
    // Reads the value once over HTTP.
    virtual QCoro::Task<Json> fetch() = 0;
    // A new stream of the row; null: the watcher only reads over HTTP.
    virtual std::unique_ptr<LiveRowStream> live() = 0;
    // The value of one live event (its rows); throws for an event that holds no usable value.
    virtual Json readLive(const Json& rows) = 0;
    // Refuses a value that is not the watched row's (throws); runs before every delivery.
    virtual void accept(const Json& value) = 0;
};

// The values and failures go out as signals; connect them before start().
class LiveRowWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr Clock::Duration kRefreshInterval{30000};
    static constexpr Clock::Duration kResubscribeDelay{5000};

    struct Config {
        std::unique_ptr<LiveRowSource> source;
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

signals:
    void valueArrived(const quorvane::Json& value);
    void failed(std::exception_ptr error);
    // The subscription failed; the watcher falls back to HTTP.
    void liveUnavailable(const quorvane::RealtimeSubscriptionError& error);
    // Whether the live stream carries changes now.
    void liveStateChanged(bool live);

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

/*
 * Keeps one row current from two sources, a live stream and HTTP reads, which both deliver through
 * the same check before a value is emitted. Starting runs the optional first read and then
 * subscribes. A stream error or end switches on polling and an immediate re-read, and an end also
 * schedules a new subscription. Closing is final: the closed flag is tested on entry to the steps
 * and again after each wait.
 */
#include "core/data/LiveRowWatcher.h"

#include "core/backend/RealtimeClient.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"

#include <QPointer>

namespace quorvane {



RealtimeSubscriptionError::RealtimeSubscriptionError(RealtimeSubscribeStatus status)
    : std::runtime_error(("Realtime subscription failed: " + realtimeSubscribeStatusName(status)).toStdString())
    , m_status(status)
{
}

QString RealtimeSubscriptionError::statusText() const
{
    return realtimeSubscribeStatusName(m_status);
}

LiveRowWatcher::LiveRowWatcher(Clock& clock, Config config, QObject* parent)
    : QObject(parent), m_clock(clock), m_config(std::move(config))
{
}

LiveRowWatcher::~LiveRowWatcher()
{
    close();
}

void LiveRowWatcher::start()
{
    if (m_closed || m_started)
        return;
    m_started = true;
    startOwnedTask(this, QStringLiteral("liveRowWatcherStart"), [this] { return run(); });
}

QCoro::Task<void> LiveRowWatcher::run()
{
    // The watcher may be destroyed while the read is awaited, so the ticket is tested before any
    // member is touched.
    const AsyncGuard::Ticket ticket = AsyncGuard::ticketFor(this);
    if (m_config.readFirst)
        co_await refresh();
    if (!ticket || m_closed)
        co_return;
    subscribe();
}

void LiveRowWatcher::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_pollTimer.cancel();
    m_resubscribeTimer.cancel();
    // The stream is moved out first, so the watcher already counts as unsubscribed while cancel()
    // runs.
    if (auto stream = std::move(m_stream))
        stream->cancel();
}

QCoro::Task<void> LiveRowWatcher::refresh()
{
    // A call made while a read runs returns at once; it does not wait for that read.
    if (m_closed || m_refreshing)
        co_return;
    const AsyncGuard::Ticket ticket = AsyncGuard::ticketFor(this);
    m_refreshing = true;
    // If the count is 4 here and a live value is accepted during the read, it becomes 5 and the
    // read's outcome is dropped below.
    const int liveEventsBefore = m_liveEvents;
    std::exception_ptr failure;
    std::optional<Json> value;
    try {
        auto read = m_config.source->fetch();
        value = co_await std::move(read);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!ticket)
        co_return;
    // Cleared before anything is emitted, so a slot can start the next read.
    m_refreshing = false;
    // A live value accepted meanwhile is newer than whatever this read saw.
    if (m_closed || m_liveEvents != liveEventsBefore)
        co_return;
    if (!failure) {
        // A value the source refuses is reported through failed(), just like a read that threw.
        try {
            deliver(*value);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure)
        emit failed(failure);
}

void LiveRowWatcher::deliver(const Json& value)
{
    if (m_closed)
        return;
    m_config.source->accept(value);
    emit valueArrived(value);
}

void LiveRowWatcher::subscribe()
{
    if (m_closed || m_stream)
        return;
    QPointer<LiveRowWatcher> self(this);
    try {
        std::unique_ptr<LiveRowStream> stream = m_config.source->live();
        if (!stream)
            return;
        LiveRowStream* raw = stream.get();
        // Held before open(), so a handler that runs during open() already finds the stream in
        // place.
        m_stream = std::move(stream);
        raw->open(LiveRowStream::Handlers{
            .data = [self](const Json& rows) { if (self) self->liveData(rows); },
            .error = [self](std::exception_ptr error) { if (self) self->liveError(error); },
            .done = [self] { if (self) self->liveDone(); },
            .joined = [self] { if (self && !self->m_closed) emit self->liveStateChanged(true); },
        });
    } catch (...) {
        // A stream left here would make the scheduled subscribe() return without doing anything.
        if (m_stream)
            m_stream.reset();
        liveError(std::current_exception());
        scheduleSubscribe();
    }
}

void LiveRowWatcher::liveData(const Json& rows)
{
    if (m_closed)
        return;
    try {
        deliver(m_config.source->readLive(rows));
    } catch (...) {
        liveError(std::current_exception());
        return;
    }
    // Counted only after delivery succeeded, so an unusable or refused event does not discard a
    // running read.
    ++m_liveEvents;
}

// The stream is kept, because an error does not end it; only liveDone() lets it go.
void LiveRowWatcher::liveError(std::exception_ptr error)
{
    if (m_closed)
        return;
    emit liveStateChanged(false);
    try {
        std::rethrow_exception(error);
    } catch (const RealtimeSubscriptionError& unavailable) {
        emit liveUnavailable(unavailable);
    } catch (...) {
        emit failed(error);
    }
    ensurePolling();
    startRefresh();
}

void LiveRowWatcher::liveDone()
{
    if (m_closed)
        return;
    emit liveStateChanged(false);
    if (auto stream = std::move(m_stream))
        stream->cancel();
    ensurePolling();
    startRefresh();
    scheduleSubscribe();
}

// Once started, polling goes on until close(), even if the stream joins again.
void LiveRowWatcher::ensurePolling()
{
    if (m_closed || m_polling)
        return;
    m_polling = true;
    // Re-armed after every tick: the clock's timers fire once.
    std::shared_ptr<std::function<void()>> tick = std::make_shared<std::function<void()>>();
    // The function refers to itself weakly, since a strong reference would keep it alive forever.
    QPointer<LiveRowWatcher> self(this);
    *tick = [self, weak = std::weak_ptr<std::function<void()>>(tick)] {
        if (!self || self->m_closed)
            return;
        self->startRefresh();
        if (auto again = weak.lock())
            self->m_pollTimer = self->m_clock.startTimer(self->m_config.refreshInterval, *again);
    };
    // This is the lasting owner of the function; without it weak.lock() would give null and
    // polling would stop after one tick.
    m_pollTick = tick;
    m_pollTimer = m_clock.startTimer(m_config.refreshInterval, *tick);
}

void LiveRowWatcher::scheduleSubscribe()
{
    if (m_closed)
        return;
    QPointer<LiveRowWatcher> self(this);
    m_resubscribeTimer = m_clock.startTimer(m_config.resubscribeDelay, [self] {
        if (self)
            self->subscribe();
    });
}

void LiveRowWatcher::startRefresh()
{
    startOwnedTask(this, QStringLiteral("liveRowWatcherRefresh"), [this] { return refresh(); });
}

} // namespace quorvane

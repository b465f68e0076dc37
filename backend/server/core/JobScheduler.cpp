#include "core/JobScheduler.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <exception>
#include <future>

namespace quorvane::backend {

using SteadyClock = std::chrono::steady_clock;

JobInterval JobInterval::until(Wait wait)
{
    JobInterval interval(std::chrono::milliseconds(0));
    interval.m_wait = std::move(wait);
    return interval;
}

std::chrono::milliseconds JobInterval::nextWait() const
{
    return m_wait ? std::max(m_wait(), std::chrono::milliseconds(0)) : m_fixed;
}

struct JobScheduler::Entry
{
    QString name;
    JobInterval interval;
    Work work;
    JobOptions options;
    // Guarded by the scheduler's mutex.
    SteadyClock::time_point due;
    std::unique_ptr<QThread> thread;
};

JobScheduler::JobScheduler() = default;

JobScheduler::~JobScheduler()
{
    stop();
}

void JobScheduler::every(const QString &name, JobInterval interval, Work work, JobOptions options)
{
    auto entry = std::make_shared<Entry>(Entry{name, std::move(interval), std::move(work), std::move(options), {}, {}});
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
    if (m_started && !m_stopping)
        launch(entry);
}

void JobScheduler::start()
{
    std::lock_guard lock(m_mutex);
    if (m_started)
        return;
    m_started = true;
    for (const auto &entry : m_entries)
        launch(entry);
}

// Called with the mutex held.
void JobScheduler::launch(const std::shared_ptr<Entry> &entry)
{
    if (!entry->interval.scheduled())
        return;
    const auto now = SteadyClock::now();
    entry->due = entry->options.runAtStart ? now : now + entry->interval.nextWait();
    Entry *raw = entry.get();
    // A thread makes its event dispatcher (a descriptor of its own) as it starts, and Qt aborts the
    // process if that fails. Left to the OS scheduler, a job's thread may first run only after a
    // flood of connections has used up every descriptor: wait until it runs, so that the jobs the
    // server starts with are all running before it accepts a connection. The loop takes the mutex
    // held here only after the wait is over.
    std::promise<void> running;
    std::future<void> ran = running.get_future();
    entry->thread.reset(QThread::create([this, raw, running = std::move(running)]() mutable {
        running.set_value();
        loop(*raw);
    }));
    entry->thread->setObjectName(QStringLiteral("job ") + entry->name);
    entry->thread->start();
    ran.wait();
}

void JobScheduler::loop(Entry &entry)
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_wake.wait_until(lock, entry.due, [this] { return m_stopping; }))
            break;
        lock.unlock();
        try {
            entry.work();
        } catch (const std::exception &error) {
            qWarning().noquote() << QStringLiteral("job %1: the run failed:").arg(entry.name) << error.what();
        } catch (...) {
            qWarning().noquote() << QStringLiteral("job %1: the run failed").arg(entry.name);
        }
        lock.lock();
        const auto now = SteadyClock::now();
        if (entry.interval.fixed()) {
            // The turns that passed while the job ran are skipped, not made up for.
            const auto step = entry.interval.fixedLength();
            while (entry.due <= now)
                entry.due += step;
        } else {
            entry.due = now + entry.interval.nextWait();
        }
    }
}

void JobScheduler::stop()
{
    std::vector<std::shared_ptr<Entry>> entries;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_stopping = true;
        entries = m_entries;
    }
    m_wake.notify_all();
    // Every running job is asked to end before the first is waited for, so they end side by side.
    for (const auto &entry : entries)
        if (entry->options.stop)
            entry->options.stop();
    for (const auto &entry : entries)
        if (entry->thread)
            entry->thread->wait();
}

std::optional<std::chrono::milliseconds> JobScheduler::untilNextRun(const QString &name) const
{
    std::lock_guard lock(m_mutex);
    if (!m_started || m_stopping)
        return std::nullopt;
    for (const auto &entry : m_entries) {
        if (entry->name != name || !entry->thread)
            continue;
        const auto now = SteadyClock::now();
        auto due = entry->due;
        if (entry->interval.fixed())
            while (due <= now)
                due += entry->interval.fixedLength();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::max(due - now, SteadyClock::duration(0)));
    }
    return std::nullopt;
}

} // namespace quorvane::backend

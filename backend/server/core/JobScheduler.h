#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorvane::backend {

// How often a scheduled job runs: a fixed interval, or a wait worked out afresh after each run
// (a time of day). An interval of zero or less never runs the job on its own.
class JobInterval
{
public:
    using Wait = std::function<std::chrono::milliseconds()>;

    JobInterval(std::chrono::milliseconds fixed)
        : m_fixed(fixed)
    {
    }
    template <typename Rep, typename Period>
    JobInterval(std::chrono::duration<Rep, Period> fixed)
        : m_fixed(std::chrono::duration_cast<std::chrono::milliseconds>(fixed))
    {
    }
    // The wait until the next run, asked when the scheduler starts and after each run.
    static JobInterval until(Wait wait);

    bool scheduled() const { return bool(m_wait) || m_fixed.count() > 0; }
    bool fixed() const { return !m_wait; }
    std::chrono::milliseconds fixedLength() const { return m_fixed; }
    std::chrono::milliseconds nextWait() const;

private:
    std::chrono::milliseconds m_fixed{0};
    Wait m_wait;
};

struct JobOptions
{
    // Runs once as soon as the scheduler starts, then at the interval.
    bool runAtStart = false;
    // Asks a running job to end soon (a flag its loops read); called on shutdown before the
    // scheduler waits for the job, whether the job is scheduled or not.
    std::function<void()> stop;
};

// Runs work at intervals, each job on a thread of its own, so a slow one holds neither the main
// loop nor the others. A job never runs over itself: the turns that come while it runs are
// skipped, as a fixed-rate timer's would be. A job that throws is logged with its name and runs
// again at its next turn. stop() ends every job in the order they were added, waiting for the one
// that runs. Thread-safe.
class JobScheduler
{
public:
    using Work = std::function<void()>;

    JobScheduler();
    ~JobScheduler();
    JobScheduler(const JobScheduler &) = delete;
    JobScheduler &operator=(const JobScheduler &) = delete;

    // A job added after start() starts at once.
    void every(const QString &name, JobInterval interval, Work work, JobOptions options = {});
    void start();
    void stop();
    // How long until the job's next turn; nothing while it is not scheduled (or stopped).
    std::optional<std::chrono::milliseconds> untilNextRun(const QString &name) const;

private:
    struct Entry;

    void launch(const std::shared_ptr<Entry> &entry);
    void loop(Entry &entry);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_started = false;
    bool m_stopping = false;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace quorvane::backend

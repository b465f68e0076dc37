#include "core/runtime/SerializedBackground.h"

#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace quorvane {

namespace {

// The one thread of the chain: it takes the jobs from the front of its queue until it is told to
// end, and the process's exit waits for the job that is running.
class SerialJobThread final : public QThread {
public:
    SerialJobThread()
    {
        setObjectName(QStringLiteral("serialized-background"));
        start();
    }

    ~SerialJobThread() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_one();
        wait();
    }

    void enqueue(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

protected:
    void run() override
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_ending || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Each job catches its own failures and hands them to its caller.
            job();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_ending = false;
};

} // namespace

void detail::enqueueSerializedJob(std::function<void()> job)
{
    static SerialJobThread thread;
    thread.enqueue(std::move(job));
}

} // namespace quorvane

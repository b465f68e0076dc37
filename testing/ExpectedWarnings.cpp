/*
 * Keeps one list of expected message starts behind a mutex: a scope adds its entry when made and
 * removes it when destroyed, and messages arriving in between are matched and counted there.
 */
#include "testing/ExpectedWarnings.h"

#include <QMutex>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quorvane::testing {

namespace {
struct Expectation {
    const ExpectedWarning* owner;
    QString start;
    int count = 0;
};

// Messages come from any thread; the scopes live on the test's.
QMutex expectationsLock;
std::vector<Expectation>& expectations()
{
    static std::vector<Expectation> live;
    return live;
}
} // namespace

ExpectedWarning::ExpectedWarning(QString start, bool required)
    : m_start(std::move(start)), m_required(required)
{
    QMutexLocker locker(&expectationsLock);
    expectations().push_back({this, m_start});
}

ExpectedWarning::~ExpectedWarning()
{
    // The count outlives the lock, so the failure is raised unlocked; a message logged during it
    // could otherwise block on this non-recursive mutex.
    int seen = 0;
    {
        QMutexLocker locker(&expectationsLock);
        std::vector<Expectation>& live = expectations();
        for (auto it = live.begin(); it != live.end(); ++it)
            if (it->owner == this) {
                seen = it->count;
                live.erase(it);
                break;
            }
    }
    if (m_required && seen == 0)
        ADD_FAILURE() << "the expected warning did not come: " << m_start.toStdString();
}

bool takeExpectedWarning(const QString& message)
{
    QMutexLocker locker(&expectationsLock);
    // The earliest registered match takes the message: with "a" registered before "ab", "abc"
    // counts for "a" alone.
    for (Expectation& expectation : expectations())
        if (message.startsWith(expectation.start)) {
            ++expectation.count;
            return true;
        }
    return false;
}

} // namespace quorvane::testing

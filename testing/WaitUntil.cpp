#include "testing/WaitUntil.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>

namespace quorvane::testing {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    // The sanitized build's tests run several times slower and stretch the limit by the factor
    // it sets for them.
    static const int factor = std::max(1, qEnvironmentVariableIntValue("QUORVANE_TEST_TIME_FACTOR"));
    limit *= factor;
    QElapsedTimer elapsed;
    elapsed.start();
    // Wakes the blocking wait below now and then, so that it never outlasts the limit.
    QTimer wake;
    wake.start(20);
    while (!condition()) {
        if (elapsed.hasExpired(limit.count()))
            return false;
        QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace quorvane::testing

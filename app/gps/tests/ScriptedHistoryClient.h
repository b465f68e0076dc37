#pragma once

// A provider client whose history stream sends the events a test scripts, one second apart on the
// manual clock, and then fails when told to.

#include "gps/tests/QuietGpsProviderClient.h"
#include "testing/ManualClock.h"

#include <stdexcept>

namespace quorvane::testing {

using namespace std::chrono_literals;

class ScriptedHistoryClient final : public QuietGpsProviderClient {
public:
    explicit ScriptedHistoryClient(ManualClock& clock) : m_clock(clock) {}
    QList<GpsHistoryProgress> events;
    std::optional<QString> failure;
    int streams = 0;

    QCoro::Task<GpsHistoryProgress> streamHistory(GpsHistoryQuery, GpsHistoryListening listening) override
    {
        ++streams;
        const QList<GpsHistoryProgress> script = events;
        const std::optional<QString> fail = failure;
        GpsHistoryProgress last;
        for (const GpsHistoryProgress& event : script) {
            co_await m_clock.sleep(1s);
            listening.deliver(event);
            last = event;
        }
        if (fail) {
            co_await m_clock.sleep(1s);
            throw std::runtime_error(fail->toStdString());
        }
        co_return last;
    }

private:
    ManualClock& m_clock;
};

} // namespace quorvane::testing

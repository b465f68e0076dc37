#pragma once

// A provider client whose history stream sends the events a test scripts, one second apart on the
// manual clock, and then fails when told to, or ends as its request aborted by the client.

#include "core/backend/BackendErrors.h"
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
    bool aborted = false;
    int streams = 0;

    QCoro::Task<GpsHistoryProgress> streamHistory(GpsHistoryQuery, GpsHistoryListening listening) override
    {
        ++streams;
        const QList<GpsHistoryProgress> script = events;
        const std::optional<QString> fail = failure;
        const bool abort = aborted;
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
        if (abort) {
            co_await m_clock.sleep(1s);
            throw HttpClientException(HttpClientException::Kind::Aborted, QStringLiteral("Request aborted"), QUrl());
        }
        co_return last;
    }

private:
    ManualClock& m_clock;
};

} // namespace quorvane::testing

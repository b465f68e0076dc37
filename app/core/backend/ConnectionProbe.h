#pragma once

// The active reachability check of the backend: GET /rest/v1/profiles?select=id&limit=1 with the
// anonymous key, outside the client chain (no client-build header, no retries, no outcome
// reports), at most 2 attempts of 5 s each, 250 ms apart.

#include "core/backend/BackendHttp.h"
#include "core/runtime/AsyncGuard.h"
// moc cannot expand the enumeration macros; it needs no more than the names here.
#ifndef Q_MOC_RUN
#include "core/enums/StartupEnums.h"
#endif
#include "core/runtime/Clock.h"

#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

namespace quorvane {

class ConnectionProbe {
public:
    using ClientFactory = std::function<std::shared_ptr<BackendHttpClient>()>;

    static constexpr std::chrono::milliseconds kAttemptLimit{5000};
    static constexpr std::chrono::milliseconds kPause{250};
    static constexpr int kAttempts = 2;

    // `clientFactory` makes the fresh base client of each attempt; none: a NetworkHttpClient.
    ConnectionProbe(QUrl backendUrl, QString anonKey, Clock& clock, ClientFactory clientFactory = {});
    virtual ~ConnectionProbe() = default;

    // Never fails: every error is a result.
    virtual QCoro::Task<ConnectionProbeResult> check();


protected:
    // For test doubles of the monitor's probe.
    ConnectionProbe(Clock& clock) : m_clock(clock) {}

private:
    struct Attempt {
        ConnectionProbeResult result;
        std::shared_ptr<BackendHttpClient> client;
    };
    QCoro::Task<Attempt> probeOnce();

    QUrl m_probeUrl;
    QString m_anonKey;
    Clock& m_clock;
    ClientFactory m_clientFactory;
    std::shared_ptr<BackendHttpClient> m_finishedClient;
    AsyncGuard m_guard;
};

} // namespace quorvane

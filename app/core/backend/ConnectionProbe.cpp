#include "core/backend/ConnectionProbe.h"

#include "core/backend/BackendHttpChain.h"
#include "core/backend/NetworkHttpClient.h"

#include <QCoreApplication>

namespace quorvane {

ConnectionProbe::ConnectionProbe(QUrl backendUrl, QString anonKey, Clock& clock, ClientFactory clientFactory)
    : m_anonKey(std::move(anonKey))
    , m_clock(clock)
    , m_clientFactory(std::move(clientFactory))
{
    QByteArray text = backendUrl.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (text.endsWith('/'))
        text.chop(1);
    m_probeUrl = QUrl::fromEncoded(text + "/rest/v1/profiles?select=id&limit=1", QUrl::StrictMode);
}

QCoro::Task<ConnectionProbeResult> ConnectionProbe::check()
{
    // The monitor that asked may be gone by the time an answer arrives.
    const auto ticket = m_guard.ticket();
    bool serverUnavailable = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0) {
            auto pause = m_clock.sleep(kPause);
            co_await std::move(pause);
        }
        Attempt finished = co_await probeOnce();
        const ConnectionProbeResult result = finished.result;
        if (!ticket) {
            // Its network thread's end waits for that thread: from the event loop, not here.
            if (QCoreApplication* application = QCoreApplication::instance())
                QMetaObject::invokeMethod(application, [client = std::move(finished.client)] {}, Qt::QueuedConnection);
            co_return ConnectionProbeResult::noConnection;
        }
        // The attempt's client stays until the next attempt ends, or the probe goes: ending its
        // network thread waits for that thread, and the start-up's next step waits for this answer.
        m_finishedClient = std::move(finished.client);
        if (result == ConnectionProbeResult::connected)
            co_return result;
        serverUnavailable = serverUnavailable || result == ConnectionProbeResult::serverUnavailable;
    }
    co_return serverUnavailable ? ConnectionProbeResult::serverUnavailable
                                : ConnectionProbeResult::noConnection;
}

QCoro::Task<ConnectionProbe::Attempt> ConnectionProbe::probeOnce()
{
    // A fresh client per attempt: a broken pooled connection must not decide the answer.
    Attempt attempt{ConnectionProbeResult::noConnection,
                    m_clientFactory ? m_clientFactory() : std::make_shared<NetworkHttpClient>()};
    BackendRequest request;
    request.method = "GET";
    request.url = m_probeUrl;
    request.setHeader("apikey", m_anonKey.toUtf8());
    request.setHeader("Authorization", "Bearer " + m_anonKey.toUtf8());
    try {
        const BackendResponse response =
            co_await withBackendDeadline(*attempt.client, std::move(request), kAttemptLimit, m_clock);
        attempt.result = isRetryableHttpStatus(response.statusCode) ? ConnectionProbeResult::serverUnavailable
                                                                    : ConnectionProbeResult::connected;
    } catch (...) {
    }
    co_return attempt;
}

} // namespace quorvane

#pragma once

// The one chain of client layers that every backend HTTP request passes through. Outermost
// first: client-build header, outcome monitor, routing, retry (idempotent requests only),
// deadline, base client.

#include "core/backend/BackendHttp.h"
#include "core/runtime/Clock.h"

#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace quorvane {

// Told the final outcome of every request that passes through the chain.
class ConnectionReporter {
public:
    virtual ~ConnectionReporter() = default;
    // A response with a status outside the retryable set arrived (401, 404, 409 included).
    virtual void recordResponse(int statusCode) = 0;
    // A request ended with a retryable status or with an error.
    virtual void recordTransportFailure() = 0;
};

inline constexpr char kDefaultClientBuildTag[] = "2026-09-17-connection-hardening-v2";
inline constexpr char kClientBuildHeader[] = "x-quorvane-client-build";
inline constexpr char kDeadlineExceededMessage[] = "Supabase request exceeded its deadline";

// Sends the request with the whole exchange (connect, head, body) bounded by `deadline`. A
// request that runs out of time ends with TimeoutException; one cancelled by its own abort
// trigger with the aborted form of HttpClientException. The deadline runs on `clock`.
QCoro::Task<BackendResponse> withBackendDeadline(BackendHttpClient& client, BackendRequest request,
    std::chrono::milliseconds deadline, Clock& clock);

class ClientBuildHeaderClient final : public BackendHttpClient {
public:
    ClientBuildHeaderClient(std::shared_ptr<BackendHttpClient> next, QByteArray tag);
    QCoro::Task<BackendResponse> send(BackendRequest request) override;

private:
    std::shared_ptr<BackendHttpClient> m_next;
    QByteArray m_tag;
};

class BackendRequestMonitor final : public BackendHttpClient {
public:
    // The reporter must outlive the chain.
    BackendRequestMonitor(std::shared_ptr<BackendHttpClient> next, ConnectionReporter* reporter);
    QCoro::Task<BackendResponse> send(BackendRequest request) override;

private:
    std::shared_ptr<BackendHttpClient> m_next;
    ConnectionReporter* m_reporter;
};

class RetryRoutingClient final : public BackendHttpClient {
public:
    RetryRoutingClient(std::shared_ptr<BackendHttpClient> deadlineLayer,
        std::shared_ptr<BackendHttpClient> retryLayer);
    QCoro::Task<BackendResponse> send(BackendRequest request) override;

private:
    std::shared_ptr<BackendHttpClient> m_deadlineLayer;
    std::shared_ptr<BackendHttpClient> m_retryLayer;
};

class BackendRetryClient final : public BackendHttpClient {
public:
    // One retry per entry of `delays`, each after its pause on `clock`.
    BackendRetryClient(std::shared_ptr<BackendHttpClient> deadlineLayer,
        QList<std::chrono::milliseconds> delays, Clock& clock);
    QCoro::Task<BackendResponse> send(BackendRequest request) override;

    static bool shouldRetryResponse(const BackendRequest& request, const BackendResponse& response);

private:
    std::shared_ptr<BackendHttpClient> m_next;
    QList<std::chrono::milliseconds> m_delays;
    Clock& m_clock;
};

class BackendDeadlineClient final : public BackendHttpClient {
public:
    BackendDeadlineClient(std::shared_ptr<BackendHttpClient> base,
        std::chrono::milliseconds readDeadline, std::chrono::milliseconds refreshDeadline,
        Clock& clock);
    QCoro::Task<BackendResponse> send(BackendRequest request) override;

private:
    std::shared_ptr<BackendHttpClient> m_base;
    std::chrono::milliseconds m_readDeadline;
    std::chrono::milliseconds m_refreshDeadline;
    Clock& m_clock;
};

struct BackendChainOptions {
    QByteArray clientBuildTag = kDefaultClientBuildTag;
    std::chrono::milliseconds readDeadline{10000};
    std::chrono::milliseconds refreshDeadline{5000};
    QList<std::chrono::milliseconds> retryDelays{std::chrono::milliseconds(500),
        std::chrono::milliseconds(1000), std::chrono::milliseconds(2000)};
    std::shared_ptr<BackendHttpClient> baseClient; // none: a new NetworkHttpClient
};

// Builds the chain over a new base client and returns its outermost layer; its deadlines and retry
// pauses run on `clock`. The application builds it once per process with its connection monitor
// as reporter.
std::shared_ptr<BackendHttpClient> buildBackendHttpClient(
    ConnectionReporter* reporter, Clock& clock, BackendChainOptions options = {});

} // namespace quorvane

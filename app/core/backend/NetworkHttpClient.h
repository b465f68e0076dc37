#pragma once

#include "core/backend/BackendHttp.h"

#include <memory>

class QNetworkAccessManager;

namespace quorvane {

// The base of the chain: sends a request with QNetworkAccessManager and reads the whole answer.
// Transport failures become HttpClientException (socket form for connection failures, aborted
// form when the request's abort trigger fired) or TlsException.
class NetworkHttpClient final : public BackendHttpClient {
public:
    NetworkHttpClient();
    ~NetworkHttpClient() override;

    QCoro::Task<BackendResponse> send(BackendRequest request) override;

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace quorvane

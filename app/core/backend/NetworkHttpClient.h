#pragma once

#include "core/backend/BackendHttp.h"

#include <QList>
#include <QSslCertificate>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace quorvane {

// The base of the chain: sends a request with QNetworkAccessManager and reads the whole answer.
// Transport failures become HttpClientException (socket form for connection failures, aborted
// form when the request's abort trigger fired) or TlsException.
struct NetworkHttpClientOptions {
    // When set, a TLS peer must chain to one of these roots; the system's roots are not used.
    std::optional<QList<QSslCertificate>> trustedRoots;
    // When false, a redirect comes back as the response it is and is never followed.
    bool followRedirects = true;
    // When true, requests go through the sending thread's shared network manager for these roots
    // (see ThreadNetworkManager.h) and may reuse the connections of other clients; when false, the
    // client has a manager of its own, whose connections no other client reuses.
    bool threadManager = false;
};

class NetworkHttpClient final : public BackendHttpClient {
public:
    explicit NetworkHttpClient(NetworkHttpClientOptions options = {});
    ~NetworkHttpClient() override;

    QCoro::Task<BackendResponse> send(BackendRequest request) override;

private:
    NetworkHttpClientOptions m_options;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace quorvane

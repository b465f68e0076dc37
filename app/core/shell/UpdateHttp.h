#pragma once

// The self-update's own plain HTTP client: GET requests to the release host only, redirects
// followed by hand, response heads and body chunks awaited with time limits on the Clock and an
// abort signal that ends everything in flight. It streams (an installer is not held in memory),
// so it reads replies itself instead of through the outside-service base, over the same shared
// network manager of its thread.

#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/shell/UpdateCancelToken.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QNetworkReply;

namespace quorvane {

class ReleaseHost;

using UpdateHeaders = QList<QPair<QByteArray, QByteArray>>;

// A transport failure: no connection, a broken body, or the request was aborted.
class UpdateTransportError : public AppError {
public:
    explicit UpdateTransportError(const QString& message) : AppError(message) {}
};

class UpdateHttpClient {
public:
    UpdateHttpClient();
    ~UpdateHttpClient();
    UpdateHttpClient(const UpdateHttpClient&) = delete;
    UpdateHttpClient& operator=(const UpdateHttpClient&) = delete;

    // A GET without automatic redirects, caches or content decoding (lengths and digests are
    // those of the bytes on the wire).
    QNetworkReply* get(const QUrl& url, const UpdateHeaders& headers);
    // Aborts what is still in flight; the client sends nothing more.
    void close();

private:
    // This client's replies on the shared manager: close() ends these and no other client's.
    QList<QPointer<QNetworkReply>> m_replies;
    bool m_closed = false;
};

// One response whose head has arrived; its body is read chunk by chunk.
class UpdateResponse {
public:
    UpdateResponse(QNetworkReply* reply, std::shared_ptr<UpdateCancelToken> abort, Clock& clock);
    ~UpdateResponse();
    UpdateResponse(const UpdateResponse&) = delete;
    UpdateResponse& operator=(const UpdateResponse&) = delete;

    int status() const { return m_status; }
    std::optional<qint64> contentLength() const { return m_contentLength; }
    QByteArray header(const QByteArray& name) const;
    QUrl url() const { return m_url; }

    // The next chunk of the body (at most 64 KiB), or none at its end. Throws TimeoutError when
    // `gapLimit` passes without data, UpdateTransportError when the connection fails or the abort
    // signal fires.
    QCoro::Task<std::optional<QByteArray>> nextChunk(Clock::Duration gapLimit);
    // Stops the transfer without reading the rest.
    void discard();

private:
    QPointer<QNetworkReply> m_reply;
    std::shared_ptr<UpdateCancelToken> m_abort;
    Clock& m_clock;
    int m_status = 0;
    std::optional<qint64> m_contentLength;
    QUrl m_url;
};

// GETs `url`, following at most three redirects by hand (301, 302, 303, 307, 308), each address
// checked against the release host first. Throws FormatError "Untrusted update address." for an
// address outside the release host, FormatError "Invalid update redirect." for a redirect without
// a location or a fourth redirect, TimeoutError when a head does not arrive within `headLimit`,
// and UpdateTransportError for failed connections and aborts.
QCoro::Task<std::unique_ptr<UpdateResponse>> fetchFollowingUpdateRedirects(
    UpdateHttpClient& client, const ReleaseHost& host, QUrl url, std::shared_ptr<UpdateCancelToken> abort,
    UpdateHeaders headers, Clock& clock, Clock::Duration headLimit);

} // namespace quorvane

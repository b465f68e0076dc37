#pragma once

// The request and response values that travel through the backend HTTP client chain, the
// interface every layer of the chain implements, and the shared tests on statuses and methods.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The message of the aborted form of the HTTP client error.
inline constexpr char kRequestAbortedMessage[] = "Request aborted by `abortTrigger`";

// A one-shot cancel signal for a request in flight. Firing it twice is harmless.
class AbortTrigger : public QObject {
    Q_OBJECT
public:
    bool isFired() const { return m_fired; }
    void fire();

signals:
    void fired();

private:
    bool m_fired = false;
};

// The requests in flight on behalf of one owner. Each request joins with its own trigger (if any)
// and is cancelled by either; abortAll() cancels every request that joined so far, so their
// callers resume with the aborted error now, while the owner still exists, instead of later into
// freed objects. After close() every request that joins starts out cancelled.
class AbortGroup {
public:
    AbortGroup() = default;
    AbortGroup(const AbortGroup&) = delete;
    AbortGroup& operator=(const AbortGroup&) = delete;

    // A trigger that fires with `own` or with this group.
    std::shared_ptr<AbortTrigger> join(std::shared_ptr<AbortTrigger> own);
    void abortAll();
    void close();
    bool isClosed() const { return m_closed; }

private:
    std::vector<std::weak_ptr<AbortTrigger>> m_members;
    bool m_closed = false;
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Header helpers; names compare without regard to case.
QByteArray headerValue(const HttpHeaders& headers, QByteArrayView name);
bool hasHeader(const HttpHeaders& headers, QByteArrayView name);
// Replaces every value of the header with this one.
void setHeader(HttpHeaders& headers, const QByteArray& name, const QByteArray& value);
void removeHeader(HttpHeaders& headers, QByteArrayView name);

struct BackendRequest {
    QByteArray method;
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // The caller's own cancel signal, if any. Firing it ends the request with the aborted form of
    // the HTTP client error.
    std::shared_ptr<AbortTrigger> abortTrigger;
    // An answer whose body would pass this many bytes is cut off and the exchange fails; none: no
    // limit. Only the network client reads it: the backend's own chains have limits of their own.
    std::optional<qint64> maxBodyBytes;

    QByteArray header(QByteArrayView name) const { return headerValue(headers, name); }
    void setHeader(const QByteArray& name, const QByteArray& value)
    {
        quorvane::setHeader(headers, name, value);
    }
};

// A response with its whole body in memory.
struct BackendResponse {
    int statusCode = 0;
    QByteArray reasonPhrase;
    HttpHeaders headers;
    QByteArray body;
    // The address of the request that produced the response.
    QUrl url;
    // Set by the deadline layer on a retryable answer of the REST interface whose body names a
    // resource-exhaustion code; such an answer is never repeated.
    bool resourceExhausted = false;

    QByteArray header(QByteArrayView name) const { return headerValue(headers, name); }
};

// One layer of the chain: takes a request and returns its response, or fails with one of the
// transport errors (HttpClientException, TlsException, TimeoutException). HTTP error statuses are
// responses, not failures: turning them into errors is the backend client's business.
class BackendHttpClient {
public:
    virtual ~BackendHttpClient() = default;
    virtual QCoro::Task<BackendResponse> send(BackendRequest request) = 0;
};

// 408, 425, 429, 500, 502, 503, 504 and 520 to 530.
bool isRetryableHttpStatus(int status);
// GET, HEAD or OPTIONS, in any case.
bool isIdempotentHttpMethod(QByteArrayView method);
// A POST to one of the five read-only list procedures that get the read deadline.
bool isBoundedReadProcedureCall(const BackendRequest& request);
// A POST to ".../auth/v1/token?grant_type=refresh_token".
bool isTokenRefreshRequest(const BackendRequest& request);
// "57014", "53200", "53300", "53400".
bool isResourceExhaustionCode(const QString& code);
// True when the body is a JSON object whose `code` is a resource-exhaustion code.
bool bodyHasResourceExhaustionCode(const QByteArray& body);

} // namespace quorvane

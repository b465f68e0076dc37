/*
 * Copies the caller's headers into a request and hands it to relayExchange with an empty body, the
 * time limit and answer size travelling in one settings object.
 */
#include "eta/EtaHttp.h"

#include <QNetworkRequest>

namespace quorvane::backend::eta {

RelayHttpResult httpGet(const QUrl &url, const QList<std::pair<QByteArray, QByteArray>> &headers,
                        std::chrono::milliseconds timeout)
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    EurowagSettings settings;
    settings.timeout = timeout;
    settings.maxAnswerBytes = 16 * 1024 * 1024;
    return relayExchange("GET", request, {}, settings);
}

} // namespace quorvane::backend::eta

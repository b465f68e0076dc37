#pragma once

// The anchor of the mail benchmarks: the same bytes base64-encoded, as a raw message carries
// them, and posted to the fake server one after the other, with nothing of a mail around them.

#include "core/runtime/Json.h"
#include "testing/BenchTiming.h"
#include "testing/FakeHttpServer.h"
#include "testing/WaitUntil.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace quorvane::testing {

// The wall time in milliseconds of posting each of `payloads`, base64-encoded, to `server`'s
// /bare, each answered (within `timeoutMs`) before the next is sent.
inline double barePostsMs(FakeHttpServer& server, const QList<QByteArray>& payloads, int timeoutMs)
{
    QNetworkAccessManager network;
    const QUrl bare = server.url(QStringLiteral("/bare"));
    server.on("POST", QStringLiteral("/bare"), HttpAnswer::json(Json::object()));
    return ms([&] {
        for (const QByteArray& payload : payloads) {
            QNetworkRequest request(bare);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("message/rfc822"));
            QNetworkReply* reply = network.post(request, payload.toBase64());
            waitUntil([&] { return reply->isFinished(); }, timeoutMs);
            reply->deleteLater();
        }
    });
}

} // namespace quorvane::testing

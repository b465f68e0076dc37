#pragma once

#include "testing/FakeHttpServer.h"

#include <QByteArray>
#include <QColor>
#include <QUrl>

#include <chrono>

namespace quorvane::testing {

// The pictures of company profiles (logos, signatures, stamps) and the font downloads that
// documents fall back on, under /assets/:
//   images/logo.png, images/signature.jpg, images/stamp.png  real pictures
//   images/missing.png 404, images/not-image.png text bytes, images/empty.png no body,
//   images/huge.png more bytes than a picture may have, images/stalled.png no answer in time
//   fonts/regular.ttf a real TrueType font, fonts/damaged.ttf bytes that are no font, fonts/missing.ttf 404
// Every request is counted in the server's requests.
class DocumentAssetsFake {
public:
    static constexpr char kPrefix[] = "/assets/";

    explicit DocumentAssetsFake(FakeHttpServer& server, std::chrono::milliseconds stallDelay = std::chrono::seconds(30),
        qint64 hugeBytes = 9 * 1024 * 1024);

    QUrl url(const QString& relative) const;
    static QByteArray png(QColor colour = Qt::darkBlue);
    static QByteArray jpeg();

private:
    FakeHttpServer& m_server;
};

} // namespace quorvane::testing

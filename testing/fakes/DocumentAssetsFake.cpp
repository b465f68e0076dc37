#include "testing/fakes/DocumentAssetsFake.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace quorvane::testing {

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray systemFont()
{
    for (const char* path : {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return QByteArray();
}

} // namespace

QByteArray DocumentAssetsFake::png(QColor colour)
{
    QImage image(120, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(4, 4, 112, 32), colour);
    painter.end();
    return encoded(image, "PNG");
}

QByteArray DocumentAssetsFake::jpeg()
{
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    return encoded(image, "JPEG");
}

DocumentAssetsFake::DocumentAssetsFake(FakeHttpServer& server, std::chrono::milliseconds stallDelay, qint64 hugeBytes)
    : m_server(server)
{
    const QString images = QString::fromLatin1(kPrefix) + u"images/"_qs;
    const QString fonts = QString::fromLatin1(kPrefix) + u"fonts/"_qs;
    server.on("GET", images + u"logo.png"_qs, HttpAnswer::bytes(png(), "image/png"));
    server.on("GET", images + u"signature.jpg"_qs, HttpAnswer::bytes(jpeg(), "image/jpeg"));
    server.on("GET", images + u"stamp.png"_qs, HttpAnswer::bytes(png(Qt::darkGreen), "image/png"));
    server.on("GET", images + u"missing.png"_qs, HttpAnswer::text("not found", 404));
    server.on("GET", images + u"not-image.png"_qs, HttpAnswer::bytes("<html>no picture</html>", "image/png"));
    server.on("GET", images + u"empty.png"_qs, HttpAnswer::bytes(QByteArray(), "image/png"));
    server.on("GET", images + u"huge.png"_qs, HttpAnswer::bytes(png() + QByteArray(hugeBytes, '\0'), "image/png"));
    HttpAnswer stalled = HttpAnswer::bytes(png(), "image/png");
    stalled.delay = stallDelay;
    server.on("GET", images + u"stalled.png"_qs, stalled);
    server.on("GET", fonts + u"regular.ttf"_qs, HttpAnswer::bytes(systemFont(), "font/ttf"));
    server.on("GET", fonts + u"damaged.ttf"_qs, HttpAnswer::bytes(QByteArray(64, 'x'), "font/ttf"));
    server.on("GET", fonts + u"missing.ttf"_qs, HttpAnswer::text("not found", 404));
}

QUrl DocumentAssetsFake::url(const QString& relative) const
{
    return m_server.url(QString::fromLatin1(kPrefix) + relative);
}

} // namespace quorvane::testing

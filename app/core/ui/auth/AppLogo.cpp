#include "core/ui/auth/AppLogo.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <future>

namespace quorvane {

namespace {
// The logo is a PNG in the resources: read by Qt's own PNG reader, without asking every image
// format plugin whether it knows the data (which loads all of them, and their libraries). It is
// given the premultiplied form a pixmap keeps on the reading thread, so that the window's thread
// makes the logo's pixmap without converting it (waiting for the image conversion's helper threads).
QImage readBundledLogo()
{
    QImageReader reader(QStringLiteral(":/logos/logo_full.png"), QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The read started by `startReadingAppLogo`, taken by the first logo made.
std::future<QImage>& logoBeingRead()
{
    static std::future<QImage> reading;
    return reading;
}

QPixmap bundledLogo()
{
    std::future<QImage>& reading = logoBeingRead();
    if (reading.valid())
        return QPixmap::fromImage(reading.get());
    return QPixmap::fromImage(readBundledLogo());
}
} // namespace

void startReadingAppLogo()
{
    std::future<QImage>& reading = logoBeingRead();
    if (!reading.valid())
        reading = std::async(std::launch::async, readBundledLogo);
}

AppLogo::AppLogo(QWidget* parent) : QWidget(parent), m_logo(bundledLogo())
{
    setObjectName(QStringLiteral("appLogo"));
    setFixedHeight(80);
}

QSize AppLogo::sizeHint() const
{
    if (m_logo.isNull())
        return QSize(240, 80);
    return QSize(m_logo.width() * 80 / std::max(1, m_logo.height()), 80);
}

void AppLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_logo.isNull())
        return;
    const QSize size = m_logo.size().scaled(this->size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), m_logo);
}

} // namespace quorvane

/*
 * Draws a country's flag in a fixed 28 by 21 box, or its initials when no picture can be had. The
 * constructor settles which: it resolves the name and code to an embedded file, loads it, and
 * keeps m_file only if that worked. From then on an empty m_file stands for the initials, which a
 * child badge draws while the flag's own paint does nothing.
 */
#include "routing/ui/TrafficBanFlag.h"

#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "routing/traffic_bans/TrafficBanViews.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace quorvane {

QString trafficBanFlagFile(const QString& code)
{
    const QString path = QStringLiteral(":/") + trafficBanFlagAsset(code);
    return QFileInfo::exists(path) ? path : QString();
}

QImage loadTrafficBanFlag(const QString& file, QSize size)
{
    if (file.isEmpty() || size.isEmpty() || !QFileInfo::exists(file))
        return {};
    QImageReader reader(file, "svg");
    if (reader.size().isEmpty())
        return {};
    // The SVG is rasterised straight to this size, so it stays sharp, and it is stretched to fit
    // rather than keeping its proportions. A failed read gives a null image, like the early
    // returns.
    reader.setScaledSize(size);
    return reader.read();
}

namespace {

QPainterPath flagBox(const QWidget* widget)
{
    // Inset by half a pixel so that the 1-pixel border falls on whole pixels: in the 28 by 21 box
    // the path runs from 0.5 to 27.5 across, and its stroke covers 0 to 28.
    QPainterPath path;
    path.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    return path;
}

} // namespace

TrafficBanFlagFallback::TrafficBanFlagFallback(const QString& initials, QWidget* parent)
    : QWidget(parent), m_initials(initials)
{
    setObjectName(QStringLiteral("traffic-ban-country-fallback-badge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TrafficBanFlagFallback::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = flagBox(this);
    const AppPalette& p = AppPalette::of(this);
    painter.fillPath(path, p.neutral100);
    painter.setPen(p.neutral700);
    QFont font = this->font();
    font.setPixelSize(10);
    font.setWeight(QFont::Black);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, m_initials);
    painter.setPen(QPen(p.neutral300, 1));
    painter.drawPath(path);
}

TrafficBanFlag::TrafficBanFlag(const QString& name, const std::optional<QString>& code, QWidget* parent,
    const QString& prefix, const QString& fallbackText)
    : QWidget(parent)
{
    // Set before anything else because pictureSize() and the badge's geometry both read the
    // widget's size.
    setFixedSize(28, 21);
    const std::optional<QString> resolved = resolveCountryCode(name, code.value_or(QString()));
    m_initials = fallbackText.isEmpty() ? countryInitials(name) : fallbackText;
    // Assets only: the calendar's own flag addresses are never fetched.
    if (resolved) {
        m_file = trafficBanFlagFile(*resolved);
        m_picture = loadTrafficBanFlag(m_file, pictureSize());
        // Otherwise an unreadable file would leave showsPicture() true, with neither a picture nor
        // a badge to see.
        if (m_picture.isNull())
            m_file.clear();
    }
    if (!m_file.isEmpty()) {
        setObjectName(prefix + resolved->toLower());
    } else {
        setObjectName(QStringLiteral("trafficBanFlagFallback"));
        auto* badge = new TrafficBanFlagFallback(m_initials, this);
        badge->setGeometry(rect());
    }
    // The name as the screen writes it, in the reader's language.
    setToolTip(trafficBanCountryName(name, code, AppStrings::of(parent).language()));
}

QSize TrafficBanFlag::pictureSize() const
{
    // Rounded to whole device pixels: at a ratio of 1.5 the box is 42 by 31.5 and gives 42 by 32.
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void TrafficBanFlag::paintEvent(QPaintEvent*)
{
    if (m_file.isEmpty())
        return;
    // Drawn again for the screen's pixel ratio when the flag first shows on a denser screen.
    if (m_picture.size() != pictureSize())
        m_picture = loadTrafficBanFlag(m_file, pictureSize());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath path = flagBox(this);
    painter.setClipPath(path);
    painter.drawImage(QRectF(rect()), m_picture);
    // The clip ends before the border is drawn, or the outer half of the stroke would be cut away.
    painter.setClipping(false);
    painter.setPen(QPen(AppPalette::of(this).neutral300, 1));
    painter.drawPath(path);
}

} // namespace quorvane

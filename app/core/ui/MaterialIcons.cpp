#include "core/ui/MaterialIcons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace quorvane {

QString materialIconFamily()
{
    return QStringLiteral("Quorvane Icons");
}

QFont materialIconFont(int pixelSize)
{
    QFont font(materialIconFamily());
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

static void drawGlyph(QPainter& painter, const QRect& rect, char16_t glyph, const QColor& color, int pixelSize)
{
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(materialIconFont(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, QString(QChar(glyph)));
}

QIcon materialIconOf(char16_t glyph, const QColor& color, int pixelSize)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(pixelSize, pixelSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawGlyph(painter, QRect(0, 0, pixelSize, pixelSize), glyph, color, pixelSize);
    painter.end();
    QIcon icon(pixmap);
    QPixmap disabled = pixmap;
    disabled.fill(Qt::transparent);
    QPainter dim(&disabled);
    QColor faded = color;
    faded.setAlphaF(0.38);
    drawGlyph(dim, QRect(0, 0, pixelSize, pixelSize), glyph, faded, pixelSize);
    dim.end();
    icon.addPixmap(disabled, QIcon::Disabled);
    return icon;
}

MaterialIconLabel::MaterialIconLabel(char16_t glyph, int pixelSize, QWidget* parent)
    : QWidget(parent), m_glyph(glyph), m_size(pixelSize)
{
    setFixedSize(pixelSize, pixelSize);
    setAttribute(Qt::WA_TranslucentBackground);
}

void MaterialIconLabel::setGlyph(char16_t glyph)
{
    if (glyph != m_glyph) {
        m_glyph = glyph;
        update();
    }
}

void MaterialIconLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void MaterialIconLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = m_color.isValid() ? m_color : palette().color(QPalette::WindowText);
    if (!isEnabled())
        color.setAlphaF(0.38);
    drawGlyph(painter, rect(), m_glyph, color, m_size);
}

} // namespace quorvane

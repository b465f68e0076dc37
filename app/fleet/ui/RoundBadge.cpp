/*
 * Paints a tinted circle on a transparent pixmap and lets the caller draw the content over it.
 */
#include "fleet/ui/RoundBadge.h"

#include <QPainter>
#include <QPixmap>

namespace quorvane {

QIcon roundBadge(int size, const QColor& color, const std::function<void(QPainter& painter, const QRect& area)>& content)
{
    QPixmap badge(size, size);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = color;
    tint.setAlphaF(0.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(badge.rect());
    // The circle was drawn without a pen; the content gets one in the full colour.
    painter.setPen(color);
    content(painter, badge.rect());
    return QIcon(badge);
}

} // namespace quorvane

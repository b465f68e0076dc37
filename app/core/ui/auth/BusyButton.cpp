#include "core/ui/auth/BusyButton.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QSignalBlocker>
#include <QTimer>

namespace quorvane {

BusyButton::BusyButton(QWidget* parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    m_spin = new QTimer(this);
    m_spin->setInterval(16);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void BusyButton::setBusy(bool busy, const QString& label)
{
    // The style would draw the icon under the circle, in the enabled colour it was made in: while
    // busy the circle and its label stand alone. Only a change of state moves the icon, since
    // screens call this again with every refresh.
    if (busy && !m_busy) {
        m_idleIcon = icon();
        setIcon(QIcon());
    } else if (!busy && m_busy) {
        setIcon(m_idleIcon);
        m_idleIcon = QIcon();
    }
    m_busy = busy;
    m_busyLabel = label;
    setEnabled(!busy);
    if (busy)
        m_spin->start();
    else
        m_spin->stop();
    update();
}

void BusyButton::paintEvent(QPaintEvent* event)
{
    if (!m_busy) {
        QPushButton::paintEvent(event);
        return;
    }
    // The frame of the disabled button without its text, then the circle and the label.
    const QString saved = text();
    {
        const QSignalBlocker blocker(this);
        setText(QString());
    }
    QPushButton::paintEvent(event);
    {
        const QSignalBlocker blocker(this);
        setText(saved);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(m_busyLabel);
    const int total = 18 + 8 + textWidth;
    const int x = (width() - total) / 2;
    const int y = (height() - 18) / 2;
    const QColor color = palette().color(QPalette::Disabled, QPalette::ButtonText);
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawArc(QRectF(x + 1, y + 1, 16, 16), -m_angle * 16, 270 * 16);
    painter.drawText(QRect(x + 26, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, m_busyLabel);
}

} // namespace quorvane

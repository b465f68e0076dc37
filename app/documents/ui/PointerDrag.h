#pragma once

// A drag with the left button, followed from event to event in screen pixels, so that the
// movement stays right while the dragged widget itself moves or is scaled.

#include <QMouseEvent>
#include <QPointF>

#include <optional>

namespace quorvane {

class PointerDrag {
public:
    // Starts with a press of the left button; other buttons start nothing.
    bool press(const QMouseEvent* event)
    {
        if (event->button() != Qt::LeftButton)
            return false;
        m_held = true;
        m_last = event->globalPosition();
        return true;
    }

    // The movement since the last event while held.
    std::optional<QPointF> move(const QMouseEvent* event)
    {
        if (!m_held)
            return std::nullopt;
        const QPointF now = event->globalPosition();
        const QPointF delta = now - m_last;
        m_last = now;
        return delta;
    }

    void release() { m_held = false; }

private:
    QPointF m_last;
    bool m_held = false;
};

} // namespace quorvane

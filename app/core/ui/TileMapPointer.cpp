// What the pointer and the keyboard do on the map: pan, zoom, clicks, long presses, drags of markers
// and lines, hovering and tooltips.

#include "core/ui/TileMapWidget.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace quorvane {

namespace {
using webMercator::GeoPoint;
constexpr double kKeyboardPanPixels = 80;
} // namespace

// A left press only records what might follow: a click, a long press or a drag. While m_pressPos
// is set a press is under way, and the move and release handlers depend on it.
void TileMapWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit mapRightClicked(toGeo(event->position()));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    emit userInteractionStarted();
    m_pressPos = event->position();
    m_lastDragPos = event->position();
    m_dragging = false;
    m_longPressed = false;
    const int index = markerIndexAt(event->position());
    // A marker that cannot be dragged leaves -1 here, so moving from it pans the map.
    m_dragMarker = index >= 0 && m_markers[index].draggable ? index : -1;
    m_dragMarkerAt.reset();
    // A line is looked for only where no marker is hit, so a marker, draggable or not, shields the
    // line beneath it, and a press cannot hold both a marker and a line.
    m_dragLine = index < 0 ? draggablePolylineAt(event->position()) : QString();
    m_dragLineAt.reset();
    m_longPress->start();
    event->accept();
}

void TileMapWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The button came up where the map did not see it: the drag ends here, without a drop.
    if (m_pressPos && !(event->buttons() & Qt::LeftButton)) {
        cancelPointer();
        return;
    }
    if (m_pressPos && (event->buttons() & Qt::LeftButton)) {
        // A press on a draggable line returns from here even below the drag distance, so the map
        // does not pan under it.
        if (!m_dragLine.isEmpty()) {
            const QPointF moved = event->position() - *m_pressPos;
            if (!m_dragging && std::hypot(moved.x(), moved.y()) >= kLineDragPixels) {
                m_dragging = true;
                m_longPress->stop();
                setCursor(Qt::ClosedHandCursor);
            }
            if (m_dragging) {
                m_dragLineAt = toGeo(event->position());
                update();
            }
            return;
        }
        // The distance is the sum of both axes, so a move of (6, 5) counts as 11. Until it is
        // reached, the press can still become a click or a long press.
        if (!m_dragging && (event->position() - *m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            m_longPress->stop();
            setCursor(Qt::ClosedHandCursor);
        }
        if (m_dragging && m_dragMarker >= 0) {
            m_dragMarkerAt = toGeo(event->position());
            update();
        } else if (m_dragging) {
            // Each move pans by the step since the previous one. The first step is measured from
            // the press itself, so the map catches up with the distance spent reaching the
            // threshold.
            panBy(event->position() - m_lastDragPos);
            m_lastDragPos = event->position();
        }
        return;
    }
    const int dot = dotIndexAt(event->position());
    if (dot != m_hoveredDot) {
        m_hoveredDot = dot;
        emit dotHovered(dot);
    }
    const int marker = markerIndexAt(event->position());
    // The hovered marker is remembered by id, so a changed order of the list does not report a new
    // hover.
    const QString hovered = marker >= 0 ? m_markers[marker].id : QString();
    if (hovered != m_hoveredMarker) {
        m_hoveredMarker = hovered;
        emit markerHovered(hovered);
    }
    setCursor(marker >= 0 || dot >= 0 ? Qt::PointingHandCursor : Qt::OpenHandCursor);
}

void TileMapWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressPos)
        return QWidget::mouseReleaseEvent(event);
    // All drag state is taken out before any signal is sent. A slot that replaces the lines or
    // markers then finds the map idle and cannot cancel a drag that is just being delivered.
    const bool wasDrag = std::exchange(m_dragging, false);
    const int dragMarker = std::exchange(m_dragMarker, -1);
    const std::optional<GeoPoint> droppedAt = std::exchange(m_dragMarkerAt, std::nullopt);
    const QString dragLine = std::exchange(m_dragLine, QString());
    const std::optional<GeoPoint> lineDroppedAt = std::exchange(m_dragLineAt, std::nullopt);
    const QPointF pressedAt = *m_pressPos;
    m_longPress->stop();
    m_pressPos.reset();
    setCursor(Qt::OpenHandCursor);
    if (wasDrag && !dragLine.isEmpty() && lineDroppedAt) {
        update();
        emit polylineDragged(dragLine, toGeo(pressedAt), *lineDroppedAt);
        return;
    }
    // The list may have become shorter during the drag, so the index is checked again. The stored
    // position is not changed here; the listener learns the new one from the signal.
    if (wasDrag && dragMarker >= 0 && droppedAt && dragMarker < m_markers.size()) {
        update();
        emit markerDragged(m_markers[dragMarker].id, *droppedAt);
        return;
    }
    // Neither a drag nor a long press ends in a click. If the drag ends the test early, the long
    // press flag is reset by the next press.
    if (wasDrag || std::exchange(m_longPressed, false))
        return;
    const int index = markerIndexAt(event->position());
    // A click is offered in turn to markers, the clickable layers, lines and at last the bare map.
    if (index < 0 && clickLayers(event->position()))
        return;
    if (index < 0) {
        const QString line = polylineAt(event->position());
        if (!line.isEmpty())
            emit polylineClicked(line, toGeo(event->position()));
        else
            emit mapClicked(toGeo(event->position()));
        return;
    }
    // The id is copied first, since the selection and the signal may lead to a change of
    // m_markers.
    const QString id = m_markers[index].id;
    setSelectedMarkerId(id);
    emit markerClicked(id);
}

// Qt sends the second press of a double click here instead of to mousePressEvent. m_pressPos stays
// empty, so the second release does not report another click.
void TileMapWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && markerIndexAt(event->position()) < 0)
        zoomBy(1, event->position());
}

void TileMapWidget::wheelEvent(QWheelEvent* event)
{
    // One notch of a common wheel is 120, one zoom level; finer devices send parts, so 30 zooms by
    // a quarter.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
        emit userInteractionStarted();
        zoomBy(steps, event->position());
    }
    event->accept();
}

void TileMapWidget::cancelLineDrag()
{
    if (!m_dragLine.isEmpty())
        cancelPointer();
}

// Ends any press without a signal, so nothing is dropped. A release that still arrives finds
// m_pressPos empty and goes to the base class.
void TileMapWidget::cancelPointer()
{
    // With nothing under way the cursor is left alone and no repaint is asked for.
    if (!m_pressPos && m_dragLine.isEmpty() && m_dragMarker < 0)
        return;
    m_dragLine.clear();
    m_dragLineAt.reset();
    m_dragMarker = -1;
    m_dragMarkerAt.reset();
    m_dragging = false;
    m_pressPos.reset();
    m_longPress->stop();
    setCursor(Qt::OpenHandCursor);
    update();
}

void TileMapWidget::leaveEvent(QEvent* event)
{
    // A pan goes on outside the map (the press holds the mouse); a drag of a line ends.
    cancelLineDrag();
    // The old value is taken and reset in one step, so the end of a hover is reported once, and
    // not at all if nothing was hovered.
    if (std::exchange(m_hoveredDot, -1) >= 0)
        emit dotHovered(-1);
    if (!std::exchange(m_hoveredMarker, QString()).isEmpty())
        emit markerHovered(QString());
    QWidget::leaveEvent(event);
}

void TileMapWidget::focusOutEvent(QFocusEvent* event)
{
    // A release the map never sees (another window took the focus) would leave it dragging.
    cancelPointer();
    QWidget::focusOutEvent(event);
}

void TileMapWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !m_dragLine.isEmpty()) {
        cancelLineDrag();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(1);
        break;
    case Qt::Key_Minus:
        zoomBy(-1);
        break;
    // The offset moves the map's content, so the left key shifts it to the right and shows what
    // lies to the left.
    case Qt::Key_Left:
        panBy(QPointF(kKeyboardPanPixels, 0));
        break;
    case Qt::Key_Right:
        panBy(QPointF(-kKeyboardPanPixels, 0));
        break;
    case Qt::Key_Up:
        panBy(QPointF(0, kKeyboardPanPixels));
        break;
    case Qt::Key_Down:
        panBy(QPointF(0, -kKeyboardPanPixels));
        break;
    // Other keys return before the signal, so they do not count as interaction with the map.
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    emit userInteractionStarted();
    event->accept();
}

bool TileMapWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = markerIndexAt(help->pos());
        if (index >= 0 && !m_markers[index].tooltip.isEmpty())
            QToolTip::showText(help->globalPos(), m_markers[index].tooltip, this);
        else
            QToolTip::hideText();
        // The event counts as handled even when no marker has a tooltip, so the base class does
        // not show one of its own.
        return true;
    }
    return QWidget::event(event);
}

} // namespace quorvane

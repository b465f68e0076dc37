#include "core/util/TableZoomGesture.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace quorvane {

double clampTableZoom(double zoom)
{
    return std::round(std::clamp(zoom, tableZoomMin, tableZoomMax) * 100.0) / 100.0;
}

int tableZoomPercent(double zoom)
{
    return static_cast<int>(std::lround(zoom * 100.0));
}

TableZoomGestureTracker::TableZoomGestureTracker(std::function<double()> currentZoom, std::function<void(double)> onPreview,
                                                 std::function<void(double)> onCommit)
    : m_currentZoom(std::move(currentZoom)), m_onPreview(std::move(onPreview)), m_onCommit(std::move(onCommit))
{
}

void TableZoomGestureTracker::propose(double zoom)
{
    const double z = clampTableZoom(zoom);
    if (m_lastPreviewed && std::abs(z - *m_lastPreviewed) < 0.001)
        return;
    m_lastPreviewed = z;
    m_onPreview(z);
}

void TableZoomGestureTracker::commit()
{
    if (const auto last = std::exchange(m_lastPreviewed, std::nullopt))
        m_onCommit(*last);
}

std::optional<double> TableZoomGestureTracker::pinchDistance() const
{
    if (m_pinchPointers.size() != 2 || !m_touchPoints.contains(m_pinchPointers[0])
        || !m_touchPoints.contains(m_pinchPointers[1]))
        return std::nullopt;
    return QLineF(m_touchPoints.value(m_pinchPointers[0]), m_touchPoints.value(m_pinchPointers[1])).length();
}

void TableZoomGestureTracker::pointerDown(int id, PointerKind kind, QPointF position)
{
    if (kind != PointerKind::touch)
        return;
    if (!m_touchPoints.contains(id))
        m_touchOrder << id;
    m_touchPoints.insert(id, position);
    if (!m_pinchStartDistance && m_touchOrder.size() >= 2) {
        m_pinchPointers = {m_touchOrder[0], m_touchOrder[1]};
        m_pinchStartDistance = pinchDistance();
        m_pinchStartZoom = m_currentZoom();
        m_lastPreviewed.reset();
    }
}

void TableZoomGestureTracker::pointerMove(int id, PointerKind kind, QPointF position)
{
    if (kind != PointerKind::touch || !m_touchPoints.contains(id))
        return;
    m_touchPoints.insert(id, position);
    if (!m_pinchStartDistance || *m_pinchStartDistance <= 0 || !m_pinchStartZoom)
        return;
    if (const auto distance = pinchDistance())
        propose(*m_pinchStartZoom * *distance / *m_pinchStartDistance);
}

void TableZoomGestureTracker::pointerUp(int id)
{
    m_touchPoints.remove(id);
    m_touchOrder.removeAll(id);
    if (m_pinchPointers.contains(id)) {
        commit();
        m_pinchPointers.clear();
        m_pinchStartDistance.reset();
        m_pinchStartZoom.reset();
    }
}

void TableZoomGestureTracker::panZoomStart()
{
    m_trackpadStartZoom = m_currentZoom();
    m_lastPreviewed.reset();
}

void TableZoomGestureTracker::panZoomUpdate(double scale)
{
    if (!m_trackpadStartZoom)
        return;
    if (!m_lastPreviewed && std::abs(scale - 1.0) < 0.001)
        return;
    propose(*m_trackpadStartZoom * scale);
}

void TableZoomGestureTracker::panZoomEnd()
{
    commit();
    m_trackpadStartZoom.reset();
}

} // namespace quorvane

#pragma once

#include <QHash>
#include <QList>
#include <QPointF>

#include <functional>
#include <optional>

namespace quorvane {

// Table zoom limits shared by the zoom bar and the gestures: 60 % to 120 %.
inline constexpr double tableZoomMin = 0.6;
inline constexpr double tableZoomMax = 1.2;

// `zoom` limited to 0.6 ... 1.2 and rounded to two decimals.
double clampTableZoom(double zoom);
// The zoom as a whole percentage (0.95 -> 95).
int tableZoomPercent(double zoom);

// The zoom arithmetic of a two-finger touch pinch and of a trackpad pinch over a data table: each
// new candidate zoom is previewed (the table redraws, nothing is stored) and the last preview is
// committed once when the gesture ends. Fed with plain pointer and pan-zoom events, so the widget
// that receives Qt's events only translates them.
class TableZoomGestureTracker {
public:
    enum class PointerKind { touch, mouse, pen, trackpad };

    TableZoomGestureTracker(std::function<double()> currentZoom, std::function<void(double)> onPreview,
                            std::function<void(double)> onCommit);

    void pointerDown(int id, PointerKind kind, QPointF position);
    void pointerMove(int id, PointerKind kind, QPointF position);
    // Up or cancel, of any kind.
    void pointerUp(int id);

    void panZoomStart();
    // `scale`: the gesture's cumulative scale since its start.
    void panZoomUpdate(double scale);
    void panZoomEnd();

    bool isPinching() const { return m_pinchStartDistance.has_value(); }

private:
    void propose(double zoom);
    void commit();
    std::optional<double> pinchDistance() const;

    std::function<double()> m_currentZoom;
    std::function<void(double)> m_onPreview;
    std::function<void(double)> m_onCommit;
    QList<int> m_touchOrder; // recorded touch pointers, first down first
    QHash<int, QPointF> m_touchPoints;
    QList<int> m_pinchPointers;
    std::optional<double> m_pinchStartDistance;
    std::optional<double> m_pinchStartZoom;
    std::optional<double> m_trackpadStartZoom;
    std::optional<double> m_lastPreviewed;
};

} // namespace quorvane

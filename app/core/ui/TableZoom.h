#pragma once

#include "core/util/TableZoomGesture.h"

#include <QFrame>
#include <QWidget>

#include <functional>

class QPushButton;
class QSlider;
class QToolButton;

namespace quorvane {

// The bar above a data table: zoom out, a slider on bars at least 280 px wide, zoom in, and the
// percentage, which resets to 100 %. The zoom itself belongs to the table's owner: the bar asks
// for a zoom (zoomRequested) and shows the one its owner sets.
class TableZoomControl : public QFrame {
    Q_OBJECT
public:
    TableZoomControl(double zoom, QWidget* parent = nullptr);
    void setZoom(double zoom);
    bool isWide() const;

signals:
    // The slider's value, 10 % under or over the shown zoom, or 100 % from the percentage.
    void zoomRequested(double zoom);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    double m_zoom;
    QToolButton* m_zoomOut;
    QToolButton* m_zoomIn;
    QSlider* m_slider;
    QPushButton* m_percentage;
    bool m_updating = false;
};

// Wraps a table so that a two-finger pinch on a touch screen or a trackpad pinch previews zoom
// values as the fingers move and commits the last one when the gesture ends. Events still reach
// the table.
class TableZoomGestureRegion : public QWidget {
    Q_OBJECT
public:
    TableZoomGestureRegion(QWidget* child, std::function<double()> currentZoom, std::function<void(double)> onPreview,
                           std::function<void(double)> onCommit, QWidget* parent = nullptr);
    TableZoomGestureTracker& tracker() { return m_tracker; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool handle(QEvent* event);
    TableZoomGestureTracker m_tracker;
    double m_scale = 1.0;
};

} // namespace quorvane

#pragma once

// The corner editor of a scanned page: the page's preview with its crop outline and four numbered
// handles, one per corner, dragged with the pointer or moved with the arrow keys, in a view that
// zooms from 1 to 5 times.

#include "documents/scan/DocumentQuad.h"
#include "documents/ui/PointerDrag.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QWidget>

#include <array>
#include <functional>

class QScrollArea;
class QToolButton;

namespace quorvane {

// Where the page goes in a canvas space of `space`: the image fitted into the space less 48 px
// across and 104 px down (margins and the zoom bar's strip), the canvas 48 px larger each way.
struct CornerCanvasLayout {
    QSize image;
    QSize canvas;
};
CornerCanvasLayout cornerCanvasLayout(int pageWidth, int pageHeight, QSize space);

class ScanCornerHandle;
class ScanCornerSurface;

class ScanCornerCanvas : public QWidget {
    Q_OBJECT
public:
    ScanCornerCanvas(const QByteArray& previewPng, int pageWidth, int pageHeight, QWidget* parent);

    void setQuad(const DocumentQuad& quad);
    void setInteractive(bool enabled);
    const DocumentQuad& quad() const { return m_quad; }
    double scale() const { return m_scale; }
    void zoomBy(double factor);
    void zoomToFit();
    // Where the zoomed view is scrolled to (48 each way when centred at scale 1: it pans 48 px past
    // the canvas's edges), and a pan by a pointer movement in screen pixels.
    QPoint panOffset() const;
    void panBy(QPointF delta);
    // The handle of corner `index` (0 top-left … 3 bottom-left).
    ScanCornerHandle* handle(int index) const;

    // Every move of a corner: the quad with that corner moved.
    std::function<void(const DocumentQuad&)> quadChanged;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class ScanCornerHandle;
    friend class ScanCornerSurface;
    void relayout();
    void centreView();
    void placeHandles();
    void moveCorner(int index, double dxCanvas, double dyCanvas);
    void restyle();

    QImage m_image;
    int m_pageWidth;
    int m_pageHeight;
    DocumentQuad m_quad;
    double m_scale = 1;
    QPointF m_panRemainder;
    // Where the canvas's top-left lies on the panned surface.
    QPointF m_origin;
    bool m_centred = false;
    bool m_enabled = true;
    CornerCanvasLayout m_layout;
    QScrollArea* m_view = nullptr;
    ScanCornerSurface* m_surface = nullptr;
    std::array<ScanCornerHandle*, 4> m_handles{};
    QToolButton* m_zoomOut = nullptr;
    QToolButton* m_zoomReset = nullptr;
    QToolButton* m_zoomIn = nullptr;
    QWidget* m_zoomBar = nullptr;
};

class ScanCornerHandle : public QWidget {
    Q_OBJECT
public:
    ScanCornerHandle(ScanCornerCanvas* canvas, int index, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ScanCornerCanvas* m_canvas;
    int m_index;
    PointerDrag m_drag;
};

} // namespace quorvane

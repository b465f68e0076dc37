/*
 * Keeps three sets of coordinates in step: corners as fractions of the page, canvas pixels at
 * scale 1, and pixels on the scrolled surface. relayout() derives the fitted sizes, the origin and
 * the scroll ranges from the widget's size and m_scale, then calls placeHandles(). The surface
 * paints from the same m_origin, m_scale and m_layout, so outline and handles meet at any zoom. A
 * drag or arrow key on a handle goes back through moveCorner(), which changes m_quad and reports
 * it by quadChanged. setQuad() does not report, so an owner may hand the reported quad straight
 * back without a loop.
 */
#include "documents/ui/ScanCornerCanvas.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "documents/ui/PointerDrag.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr TextPair kCanvasCorner{"Document corner %1", "Ъгъл на документа %1"};
constexpr int kCanvasMargin = 24;
// Half a handle equals kCanvasMargin, so at scale 1 a handle centred on a corner of the page just
// reaches the canvas's edge.
constexpr int kCanvasHandle = 48;
constexpr int kCanvasZoomStrip = 56;
// How far the view pans past the canvas's edges.
constexpr int kCanvasBoundary = 48;
// Scale 1 is the fitted page, so the view does not zoom out beyond the fit.
constexpr double kCanvasMinScale = 1;
constexpr double kCanvasMaxScale = 5;
} // namespace

// Fits by width first and falls back to the height. A page of 1000 × 2000 in a space of 800 × 600
// has 752 × 496 to fill: by width it would be 1504 high, so it becomes 248 × 496 on a canvas of
// 296 × 544.
CornerCanvasLayout cornerCanvasLayout(int pageWidth, int pageHeight, QSize space)
{
    // A page without a size counts as square, which also keeps the division from meeting a zero.
    const double aspect = (pageWidth < 1 || pageHeight < 1) ? 1.0 : double(pageWidth) / pageHeight;
    // At least 1 each way, so that a space smaller than the margins gives no negative size.
    const double w = std::max(1, space.width() - 2 * kCanvasMargin);
    const double h = std::max(1, space.height() - 2 * kCanvasMargin - kCanvasZoomStrip);
    double imageWidth = w;
    double imageHeight = w / aspect;
    if (imageHeight > h) {
        imageHeight = h;
        imageWidth = aspect * h;
    }
    const QSize image(int(std::lround(imageWidth)), int(std::lround(imageHeight)));
    return {image, image + QSize(2 * kCanvasMargin, 2 * kCanvasMargin)};
}

// The page drawn into its area with the outline and the shade outside it. A drag on it (not on a
// handle, which takes its own presses) pans the zoomed view.
class ScanCornerSurface : public QWidget {
public:
    // Made without a parent because QScrollArea::setWidget() takes the surface over; it is then
    // deleted with the canvas it points to.
    explicit ScanCornerSurface(ScanCornerCanvas* canvas) : QWidget(nullptr), m_canvas(canvas)
    {
        setObjectName(u"scanCornerSurface"_s);
        setCursor(Qt::OpenHandCursor);
    }

protected:
    // A touch-pad pinch zooms the view, as the zoom buttons do within 1 to 5.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::NativeGesture) {
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            if (gesture->gestureType() == Qt::ZoomNativeGesture) {
                // The gesture's value is a change, not a factor: 0.1 zooms by 1.1.
                m_canvas->zoomBy(1.0 + gesture->value());
                event->accept();
                return true;
            }
        }
        return QWidget::event(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (!m_drag.press(event)) {
            QWidget::mousePressEvent(event);
            return;
        }
        setCursor(Qt::ClosedHandCursor);
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Empty unless a left press started the drag here.
        const std::optional<QPointF> delta = m_drag.move(event);
        if (!delta) {
            QWidget::mouseMoveEvent(event);
            return;
        }
        m_canvas->panBy(*delta);
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        m_drag.release();
        setCursor(Qt::OpenHandCursor);
        QWidget::mouseReleaseEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double s = m_canvas->m_scale;
        const QPointF origin = m_canvas->m_origin;
        // The margin is zoomed with the page. With the origin at (48, 48), scale 2 and an image of
        // 248 × 496, the area starts at (96, 96) and measures 496 × 992.
        const QRectF area(origin.x() + kCanvasMargin * s, origin.y() + kCanvasMargin * s, m_canvas->m_layout.image.width() * s,
            m_canvas->m_layout.image.height() * s);
        QPainterPath rounded;
        rounded.addRoundedRect(area, 6, 6);
        painter.save();
        painter.setClipPath(rounded);
        painter.drawImage(area, m_canvas->m_image);
        const DocumentQuad& quad = m_canvas->m_quad;
        QPainterPath outline;
        const auto at = [&area](NormalizedPoint p) { return QPointF(area.x() + p.x * area.width(), area.y() + p.y * area.height()); };
        outline.moveTo(at(quad.topLeft));
        outline.lineTo(at(quad.topRight));
        outline.lineTo(at(quad.bottomRight));
        outline.lineTo(at(quad.bottomLeft));
        outline.closeSubpath();
        QPainterPath shade;
        // Inside the outline a point lies in both shapes and stays unfilled under the odd-even
        // rule, so the shade covers just the part that is cropped away.
        shade.setFillRule(Qt::OddEvenFill);
        shade.addRect(area);
        shade.addPath(outline);
        painter.fillPath(shade, QColor(0, 0, 0, int(0.48 * 255)));
        // The painter itself is not scaled, so the line stays 2 pixels wide at any zoom.
        painter.setPen(QPen(isUsableQuad(quad) ? QColor(Qt::white) : QColor(0xFF, 0x52, 0x52), 2));
        painter.drawPath(outline);
        painter.restore();
    }

private:
    ScanCornerCanvas* m_canvas;
    PointerDrag m_drag;
};

// The layout works from the page's size, not the preview's: the preview is only stretched into the
// area, so it may have fewer pixels than the page.
ScanCornerCanvas::ScanCornerCanvas(const QByteArray& previewPng, int pageWidth, int pageHeight, QWidget* parent)
    : QWidget(parent), m_image(QImage::fromData(previewPng)), m_pageWidth(pageWidth), m_pageHeight(pageHeight)
{
    setObjectName(u"scanCornerCanvas"_s);
    m_view = new QScrollArea(this);
    m_view->setObjectName(u"scanCornerView"_s);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setAlignment(Qt::AlignCenter);
    // relayout() sizes the surface; a resizable widget would be fitted to the view and leave
    // nothing to pan.
    m_view->setWidgetResizable(false);
    // Panned by dragging the page; the wheel still scrolls.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_surface = new ScanCornerSurface(this);
    m_view->setWidget(m_surface);
    // As children of the surface the handles scroll with it and get their presses before it does.
    for (int i = 0; i < 4; ++i)
        m_handles[std::size_t(i)] = new ScanCornerHandle(this, i, m_surface);

    // A child of the canvas and not of the scrolled surface, so it stays in its corner while the
    // page is panned.
    m_zoomBar = new QWidget(this);
    m_zoomBar->setObjectName(u"scanZoomBar"_s);
    auto* bar = new QHBoxLayout(m_zoomBar);
    bar->setContentsMargins(4, 4, 4, 4);
    const AppStrings& strings = AppStrings::of(parent);
    const QColor ink = themeOf(parent).scheme.onSurface;
    m_zoomOut = iconToolButton(u"scanZoomOut"_s, materialIcon::zoomOut, ink, strings(commonTexts::zoomOut), m_zoomBar);
    m_zoomReset = iconToolButton(u"scanZoomReset"_s, materialIcon::fullscreen, ink, strings(commonTexts::reset), m_zoomBar);
    m_zoomIn = iconToolButton(u"scanZoomIn"_s, materialIcon::zoomIn, ink, strings(commonTexts::zoomIn), m_zoomBar);
    for (QToolButton* button : {m_zoomOut, m_zoomReset, m_zoomIn})
        bar->addWidget(button);
    // 0.8 and 1.25 undo each other, so a step out and a step in give the old scale again unless a
    // limit cut one of them.
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { zoomBy(0.8); });
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { zoomBy(1.25); });
    connect(m_zoomReset, &QToolButton::clicked, this, [this] { zoomToFit(); });
    restyle();
}

ScanCornerHandle* ScanCornerCanvas::handle(int index) const
{
    return m_handles.at(std::size_t(index));
}

// Returning on an equal quad makes it cheap for the owner to pass back the quad that moveCorner()
// has just reported.
void ScanCornerCanvas::setQuad(const DocumentQuad& quad)
{
    if (quad == m_quad)
        return;
    m_quad = quad;
    placeHandles();
}

// Holds back corner moves by pointer and by key, even in a drag already begun; panning and zooming
// go on.
void ScanCornerCanvas::setInteractive(bool enabled)
{
    m_enabled = enabled;
}

void ScanCornerCanvas::zoomBy(double factor)
{
    // At 4.5 a step of 1.25 would give 5.625 and is cut to 5.
    m_scale = std::clamp(m_scale * factor, kCanvasMinScale, kCanvasMaxScale);
    relayout();
}

QPoint ScanCornerCanvas::panOffset() const
{
    return {m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value()};
}

void ScanCornerCanvas::panBy(QPointF delta)
{
    // The content follows the pointer: dragging to the right shows what lies further left.
    m_panRemainder += delta;
    // Scroll bars take whole pixels, so the rest is carried over: three moves of 0.4 scroll by 0,
    // 1 and 0 and leave 0.2, where rounding each move alone would lose them all.
    const QPoint whole = m_panRemainder.toPoint();
    m_panRemainder -= whole;
    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->value() - whole.x());
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value() - whole.y());
}

void ScanCornerCanvas::zoomToFit()
{
    m_scale = 1;
    relayout();
    centreView();
}

// At scale 1 the canvas fits the view, so the surface is larger by the boundary on both sides and
// the bars run from 0 to 96, with 48 in the middle.
void ScanCornerCanvas::centreView()
{
    m_view->horizontalScrollBar()->setValue(kCanvasBoundary);
    m_view->verticalScrollBar()->setValue(kCanvasBoundary);
}

void ScanCornerCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ScanCornerCanvas::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void ScanCornerCanvas::restyle()
{
    const AppTheme& theme = themeOf(this);
    m_zoomBar->setStyleSheet(u"#scanZoomBar { background: %1; border-radius: 12px; }"_s.arg(cssColor(withAlpha(theme.scheme.surface, 0.94))));
}

void ScanCornerCanvas::relayout()
{
    // The strip above the view is left to the zoom bar; cornerCanvasLayout() takes the same strip
    // off the height.
    m_view->setGeometry(0, kCanvasZoomStrip, width(), std::max(0, height() - kCanvasZoomStrip));
    m_layout = cornerCanvasLayout(m_pageWidth, m_pageHeight, size());
    // The zoomed canvas, centred where it is smaller than the view, with the pan boundary around it.
    const QSize content(int(std::lround(m_layout.canvas.width() * m_scale)), int(std::lround(m_layout.canvas.height() * m_scale)));
    // A canvas of 296 × 544 in a view of 800 × 544 leaves 504 × 0 to spare, which puts the origin
    // at (300, 48). Once the zoomed canvas outgrows the view, the spare is 0 and not negative.
    const QSize spare = (m_view->size() - content).expandedTo(QSize(0, 0));
    m_origin = QPointF(kCanvasBoundary + spare.width() / 2.0, kCanvasBoundary + spare.height() / 2.0);
    m_surface->resize(content + spare + QSize(2 * kCanvasBoundary, 2 * kCanvasBoundary));
    // The scroll area takes the new ranges only when the resize reaches it, which waits for a
    // hidden view to be shown: set them now so that the position set next is not cut to the old.
    m_view->horizontalScrollBar()->setRange(0, std::max(0, m_surface->width() - m_view->width()));
    m_view->verticalScrollBar()->setRange(0, std::max(0, m_surface->height() - m_view->height()));
    // Centred at the first layout only, so that later resizes and zoom steps do not throw away
    // where the user has panned to.
    if (!m_centred) {
        centreView();
        m_centred = true;
    }
    // The bar needs its final width first, as its position is counted from the right edge.
    m_zoomBar->adjustSize();
    m_zoomBar->move(width() - m_zoomBar->width() - 8, 8);
    m_zoomBar->raise();
    placeHandles();
}

void ScanCornerCanvas::placeHandles()
{
    const auto corners = quadCorners(m_quad);
    const double s = m_scale;
    const bool usable = isUsableQuad(m_quad);
    for (std::size_t i = 0; i < 4; ++i) {
        // With the origin at (300, 48), scale 1 and an image 248 wide, the top-right corner of the
        // page lies at (572, 72). The zoom moves the centre, while the handle keeps its size and
        // stays easy to hit.
        const QPointF centre = m_origin
            + QPointF((kCanvasMargin + corners[i].x * m_layout.image.width()) * s, (kCanvasMargin + corners[i].y * m_layout.image.height()) * s);
        m_handles[i]->setGeometry(int(std::lround(centre.x() - kCanvasHandle / 2.0)), int(std::lround(centre.y() - kCanvasHandle / 2.0)), kCanvasHandle, kCanvasHandle);
        // The handle's paintEvent() reads this property for its colour; setting it does not
        // repaint by itself, hence the update().
        m_handles[i]->setProperty("usable", usable);
        m_handles[i]->update();
    }
    m_surface->update();
}

void ScanCornerCanvas::moveCorner(int index, double dxCanvas, double dyCanvas)
{
    // Before the first layout, or when a very narrow page is rounded to no width in a tiny space,
    // there is no size to divide by.
    if (!m_enabled || m_layout.image.width() <= 0 || m_layout.image.height() <= 0)
        return;
    const NormalizedPoint from = quadCorners(m_quad)[std::size_t(index)];
    // The movement is in canvas pixels at scale 1: 12.4 pixels on an image 248 wide move the
    // corner by 0.05 of the page.
    const NormalizedPoint to = NormalizedPoint{from.x + dxCanvas / m_layout.image.width(), from.y + dyCanvas / m_layout.image.height()}.clamped();
    // A quad that fails isUsableQuad() is kept and reported too and shows in the error colour, so
    // a corner can pass through such a shape on its way.
    m_quad = m_quad.withCorner(index, to);
    placeHandles();
    if (quadChanged)
        quadChanged(m_quad);
}

// The index counts from 0 as in quadCorners(); the object name, the accessible name and the
// painted number count from 1.
ScanCornerHandle::ScanCornerHandle(ScanCornerCanvas* canvas, int index, QWidget* parent)
    : QWidget(parent), m_canvas(canvas), m_index(index)
{
    setObjectName(u"scanCornerHandle%1"_s.arg(index + 1));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(AppStrings::of(canvas->parentWidget())(kCanvasCorner).arg(index + 1));
    resize(kCanvasHandle, kCanvasHandle);
    setCursor(Qt::SizeAllCursor);
}

void ScanCornerHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = themeOf(this);
    // The 6 pixels around the circle leave room for its shadow, 2 pixels lower, and for the focus
    // ring near the edge.
    const QRectF circle = QRectF(rect()).adjusted(6, 6, -6, -6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(0.38 * 255)));
    painter.drawEllipse(circle.translated(0, 2));
    painter.setBrush(property("usable").toBool() ? theme.scheme.primary : theme.scheme.error);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(circle);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.scheme.onSurface, 1, Qt::DotLine));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, QString::number(m_index + 1));
}

void ScanCornerHandle::mousePressEvent(QMouseEvent* event)
{
    // The base class ignores the press, so it passes on to the surface, which starts a pan
    // instead.
    if (!m_canvas->m_enabled || !m_drag.press(event)) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The arrow keys then go on with the corner that was just dragged.
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void ScanCornerHandle::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<QPointF> delta = m_drag.move(event);
    if (!delta) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Screen pixels with the zoom taken out: the corner stays under the pointer at any zoom.
    m_canvas->moveCorner(m_index, delta->x() / m_canvas->m_scale, delta->y() / m_canvas->m_scale);
    event->accept();
}

void ScanCornerHandle::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release();
    QWidget::mouseReleaseEvent(event);
}

void ScanCornerHandle::keyPressEvent(QKeyEvent* event)
{
    if (!m_canvas->m_enabled) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A step is 2 canvas pixels, so it moves the corner by the same part of the page at any zoom:
    // 2 pixels on the screen at scale 1, 10 at scale 5. Other keys return before accept() and are
    // left to the base class.
    switch (event->key()) {
    case Qt::Key_Left: m_canvas->moveCorner(m_index, -2, 0); break;
    case Qt::Key_Right: m_canvas->moveCorner(m_index, 2, 0); break;
    case Qt::Key_Up: m_canvas->moveCorner(m_index, 0, -2); break;
    case Qt::Key_Down: m_canvas->moveCorner(m_index, 0, 2); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

} // namespace quorvane

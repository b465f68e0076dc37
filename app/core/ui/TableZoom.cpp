/*
 * Provides a zoom bar and a wrapper that turns pinches over a table into zoom changes. The bar
 * does not change its own zoom on a click or slider move: it emits zoomRequested, and the shown
 * value moves when setZoom() is called, which redraws everything through refresh(). The wrapper
 * feeds touch points and native gestures to a tracker, which was given the callbacks for reading,
 * previewing and committing the zoom.
 */
#include "core/ui/TableZoom.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QNativeGestureEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QTouchEvent>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {

namespace {

QToolButton* iconButton(const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    return b;
}

} // namespace

TableZoomControl::TableZoomControl(double zoom, QWidget* parent)
    : QFrame(parent), m_zoom(zoom)
{
    setObjectName(QStringLiteral("tableZoomControl"));
    setProperty("card", true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    // The stretch takes the spare width, which pushes the controls to the trailing end.
    layout->addStretch(1);
    m_zoomOut = iconButton(QStringLiteral("table_zoom_out_button"), this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("table_zoom_slider"));
    m_slider->setRange(6, 12); // tenths: 6 divisions of 10 %
    m_slider->setPageStep(1);
    m_slider->setFixedWidth(120);
    m_zoomIn = iconButton(QStringLiteral("table_zoom_in_button"), this);
    m_percentage = new QPushButton(this);
    m_percentage->setObjectName(QStringLiteral("table_zoom_percentage_button"));
    m_percentage->setProperty("variant", "text");
    QFont digits = m_percentage->font();
    digits.setStyleHint(QFont::Monospace);
    m_percentage->setFont(digits);
    for (QWidget* w : std::initializer_list<QWidget*>{m_zoomOut, m_slider, m_zoomIn, m_percentage})
        layout->addWidget(w);
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { emit zoomRequested(m_zoom - 0.1); });
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { emit zoomRequested(m_zoom + 0.1); });
    connect(m_percentage, &QPushButton::clicked, this, [this] { emit zoomRequested(1.0); });
    // Ignores the slider moves that refresh() makes itself. Without the flag, showing 0.87 would
    // put the slider on 9 and at once request 0.9, changing the zoom just because it was
    // displayed.
    connect(m_slider, &QSlider::valueChanged, this, [this](int tenths) {
        if (!m_updating)
            emit zoomRequested(tenths / 10.0);
    });
    refresh();
}

void TableZoomControl::setZoom(double zoom)
{
    m_zoom = zoom;
    refresh();
}

bool TableZoomControl::isWide() const
{
    return width() >= 280;
}

// Below 280 px the slider alone gives way; both buttons and the percentage stay.
void TableZoomControl::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_slider->setVisible(isWide());
}

void TableZoomControl::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // A bar made in a form that is shown later gets its width, and so its slider, just before it
    // is shown; the layout request that showing the slider raises is dropped while the bar is
    // hidden, which would leave the slider at the bar's corner and the row laid out without it.
    layout()->invalidate();
    // activate() does nothing on a layout that counts as up to date, so it has to follow
    // invalidate().
    layout()->activate();
}

void TableZoomControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QFrame::changeEvent(event);
}

// Brings texts, icons, enabled states and slider in line with m_zoom. It uses all four controls,
// so the constructor calls it last.
void TableZoomControl::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QString percent = QString::number(tableZoomPercent(m_zoom)) + u'%';
    setToolTip(strings(commonTexts::zoom) + percent);
    m_zoomOut->setToolTip(strings(commonTexts::zoomOut));
    m_zoomIn->setToolTip(strings(commonTexts::zoomIn));
    m_percentage->setToolTip(strings(commonTexts::reset));
    m_zoomOut->setIcon(materialIconOf(materialIcon::remove, theme.scheme.onSurface, 18));
    m_zoomIn->setIcon(materialIconOf(materialIcon::add, theme.scheme.onSurface, 18));
    // Steps of 0.1 are not exact in binary, so a zoom within 1e-9 of a limit counts as being at
    // it; otherwise a button could stay enabled with nothing left to do. The reset button treats
    // 1.0 the same way.
    m_zoomOut->setEnabled(m_zoom > tableZoomMin + 1e-9);
    m_zoomIn->setEnabled(m_zoom < tableZoomMax - 1e-9);
    m_percentage->setEnabled(std::abs(m_zoom - 1.0) > 1e-9);
    m_percentage->setText(percent);
    m_updating = true;
    m_slider->setValue(static_cast<int>(std::lround(m_zoom * 10.0))); // snaps to its ten-percent stops
    m_slider->setToolTip(percent);
    m_updating = false;
    m_slider->setVisible(isWide());
}

// The child may be null, which leaves an empty region. Otherwise the layout takes the child in,
// and the filter lets the region see its events before the child does.
TableZoomGestureRegion::TableZoomGestureRegion(QWidget* child, std::function<double()> currentZoom,
                                               std::function<void(double)> onPreview,
                                               std::function<void(double)> onCommit, QWidget* parent)
    : QWidget(parent), m_tracker(std::move(currentZoom), std::move(onPreview), std::move(onCommit))
{
    setObjectName(QStringLiteral("table_zoom_gesture_region"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) {
        layout->addWidget(child);
        child->setAttribute(Qt::WA_AcceptTouchEvents);
        child->installEventFilter(this);
    }
}

// What handle() returns is dropped here, while event() uses it to stop events that reach the
// region itself.
bool TableZoomGestureRegion::eventFilter(QObject* watched, QEvent* event)
{
    handle(event);
    return QWidget::eventFilter(watched, event); // never consumed: the table gets every event
}

bool TableZoomGestureRegion::event(QEvent* event)
{
    if (handle(event))
        return true;
    return QWidget::event(event);
}

bool TableZoomGestureRegion::handle(QEvent* event)
{
    using Kind = TableZoomGestureTracker::PointerKind;
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* touch = static_cast<QTouchEvent*>(event);
        const bool screen = touch->deviceType() == QInputDevice::DeviceType::TouchScreen;
        // A touch event can come from a touch pad as well as from a screen, so the tracker is told
        // which kind of pointer each point is.
        const Kind kind = screen ? Kind::touch : Kind::trackpad;
        for (const QEventPoint& point : touch->points()) {
            const int id = point.id();
            // A cancelled sequence lifts every point whatever its state, so that no finger stays
            // down in the tracker and spoils the next pinch.
            if (event->type() == QEvent::TouchCancel || point.state() == QEventPoint::Released)
                m_tracker.pointerUp(id);
            else if (point.state() == QEventPoint::Pressed)
                m_tracker.pointerDown(id, kind, point.position());
            else if (point.state() == QEventPoint::Updated) // a stationary point keeps its place
                m_tracker.pointerMove(id, kind, point.position());
        }
        // Qt sends the updates and the end of a touch only to a widget that accepted its
        // beginning.
        event->accept();
        return true;
    }
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            // The running total restarts with the gesture; a scale left from the last pinch would
            // make the new one jump.
            m_tracker.panZoomStart();
            m_scale = 1.0;
            return true;
        case Qt::ZoomNativeGesture:
            // Qt reports each step's scale change; the tracker wants the total since the start.
            m_scale *= 1.0 + gesture->value();
            // The steps multiply: two steps of 0.1 give 1.1 and then 1.21, and a step of -0.5
            // halves the total.
            m_tracker.panZoomUpdate(m_scale);
            return true;
        case Qt::EndNativeGesture:
            m_tracker.panZoomEnd();
            return true;
        // Other native gestures, such as rotation, are reported as not handled, so event() passes
        // them on to QWidget.
        default:
            return false;
        }
    }
    default:
        return false;
    }
}

} // namespace quorvane

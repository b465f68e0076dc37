/*
 * Lays a sheet over the bottom of its parent, with a height that is a fraction of the parent's. A
 * tap on the handle animates between the smallest and largest fraction, and a drag follows the
 * pointer and then snaps to the nearest of the fixed sizes. Both routes go through setFraction(),
 * which limits the value, updates the handle's arrow and hint, and has place() set the geometry.
 * The mouse events reach the sheet through an event filter on the handle, which lets a plain tap
 * pass on to the button and keeps a drag for itself.
 */
#include "gps/ui/history/GpsHistoryViews.h"

#include "gps/ui/history/GpsHistoryViewParts.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/SupportedLocales.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/MessageHost.h"
#include "core/util/NumberText.h"
#include "core/util/SofiaTime.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/maps/ui/GpsHistoryMap.h"
#include "gps/ui/GpsUiTexts.h"
#include "gps/ui/SheetToggleHandle.h"

#include <QEasingCurve>
#include <QEvent>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kSheetLabel{"Drag to review trip totals, movement ranges, and toll tools.",
    "Плъзнете, за да прегледате обобщенията, периодите на движение и пътните такси."};

} // namespace

// ---------------------------------------------------------------------------------------------
// Details sheet

GpsHistoryDetailsSheet::GpsHistoryDetailsSheet(QWidget* content, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"gps-history-mobile-details-sheet"_s);
    auto* surface = new QFrame(this);
    surface->setObjectName(u"gps-history-mobile-sheet-surface"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(surface);
    auto* column = new QVBoxLayout(surface);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_handle = new SheetToggleHandle(u"gps-history-sheet-toggle"_s, kSheetSwipeUpHint, kSheetSwipeDownHint, surface);
    column->addWidget(m_handle);
    column->addWidget(content, 1);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(260);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1.0, 1.0));
    m_animation->setEasingCurve(curve);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setFraction(value.toDouble()); });
    // The interpolation may miss the end by a rounding step; the sheet ends exactly on it.
    connect(m_animation, &QVariantAnimation::finished, this, [this] { setFraction(m_animation->endValue().toDouble()); });
    connect(m_handle, &QAbstractButton::clicked, this, &GpsHistoryDetailsSheet::toggle);
    // The filter sees the handle's events before the button does, which is what lets eventFilter()
    // withhold the release of a drag.
    m_handle->installEventFilter(this);
    // The null event asks for the first styling and accessible name, without waiting for a real
    // change.
    changeEvent(nullptr);
}

void GpsHistoryDetailsSheet::setFraction(double fraction)
{
    m_fraction = std::clamp(fraction, kMinimum, kMaximum);
    m_handle->setExpanded(m_fraction >= kExpandedFrom);
    place();
}

// Does nothing while the sheet is hidden or its parent has no height. The animation starts from
// the present fraction, so a tap during a running one turns the sheet round from where it is,
// without a jump.
void GpsHistoryDetailsSheet::toggle()
{
    if (!isVisible() || !parentWidget() || parentWidget()->height() <= 0)
        return;
    m_animation->stop();
    m_animation->setStartValue(m_fraction);
    m_animation->setEndValue(isSheetExpanded() ? kMinimum : kMaximum);
    m_animation->start();
}

bool GpsHistoryDetailsSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle || !parentWidget())
        return QFrame::eventFilter(watched, event);
    // Null for events that aren't mouse events; it is only used in the mouse cases below.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    // Divides the drag distance below, so it must not be zero.
    const int area = std::max(1, parentWidget()->height());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press is only noted and still goes to the button, because it may turn out to be a
        // tap.
        if (mouse->button() == Qt::LeftButton) {
            m_dragStartY = m_handle->mapTo(parentWidget(), mouse->position()).y();
            m_dragStartFraction = m_fraction;
            m_dragging = false;
        }
        break;
    case QEvent::MouseMove:
        if (m_dragStartY && (mouse->buttons() & Qt::LeftButton)) {
            // In the workspace's coordinates: the strip moves with the sheet while it is dragged.
            const double dy = m_handle->mapTo(parentWidget(), mouse->position()).y() - *m_dragStartY;
            if (!m_dragging && std::abs(dy) >= 6) {
                m_dragging = true;
                // A running animation would keep overwriting the dragged fraction. Stopping it
                // midway doesn't emit `finished`, so the sheet doesn't jump to its end value.
                m_animation->stop();
            }
            if (m_dragging) {
                // Moving up is a negative dy and enlarges the sheet: 40 px up in a parent 800 px
                // high turns 0.50 into 0.55, if that is within the limits.
                setFraction(m_dragStartFraction - dy / area);
                // The start moves along with each step and takes the limited fraction. After the
                // pointer has run past a limit, turning back therefore moves the sheet at once
                // rather than after making up the excess.
                m_dragStartFraction = m_fraction;
                *m_dragStartY += dy;
                return true;
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            m_dragStartY.reset();
            // The comparison is strict, so at equal distance the size listed first wins.
            double nearest = kSnapSizes[0];
            for (double size : kSnapSizes)
                if (std::abs(size - m_fraction) < std::abs(nearest - m_fraction))
                    nearest = size;
            m_animation->stop();
            m_animation->setStartValue(m_fraction);
            m_animation->setEndValue(nearest);
            m_animation->start();
            // The press ends here: no tap.
            m_handle->setDown(false);
            // Withholding the release keeps the button from emitting `clicked`, which would run
            // toggle() and replace the snap just started.
            return true;
        }
        // No drag took place, so the release goes on to the button and becomes the tap that calls
        // toggle().
        m_dragStartY.reset();
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void GpsHistoryDetailsSheet::place()
{
    if (!parentWidget())
        return;
    // The parent's size is read afresh on each call. The height is cut to whole pixels and the top
    // is worked out from it, so the lower edge stays on the parent's: 801 px at 0.5 gives a height
    // of 400 and a top of 401.
    const QRect area = parentWidget()->rect();
    const int h = int(area.height() * m_fraction);
    setGeometry(0, area.height() - h, area.width(), h);
    raise();
}

void GpsHistoryDetailsSheet::changeEvent(QEvent* event)
{
    if (event)
        QFrame::changeEvent(event);
    // Other change events stop here, among them the style change that setting the style sheet
    // below sends to this same method.
    if (event && event->type() != QEvent::PaletteChange && event->type() != QEvent::LanguageChange)
        return;
    const AppTheme& theme = themeOf(this);
    setStyleSheetIfChanged(this, u"QFrame#gps-history-mobile-sheet-surface { background: %1; border-top-left-radius: 18px; "
                                 "border-top-right-radius: 18px; border: 1px solid %2; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(QColor(0, 0, 0, 0x42))));
    setAccessibleName(AppStrings::of(this)(kSheetLabel));
}

} // namespace quorvane

/*
 * Shows one vehicle's panel, embedded or floating with border and shadow, and arranges its
 * sections by the width available. New input, another planner view, a language or palette change,
 * or a resize across a layout limit leads to rebuild, which replaces the content but keeps the
 * scroll position, the planner view and the focus of a field being typed in. applyFrame styles the
 * outer frame separately, and the animation calls it at each step. m_building drops nested
 * rebuilds, and m_framing hides palette changes raised by the panel's own styling.
 */
#include "gps/ui/vehicle/GpsVehicleInspector.h"

#include "gps/ui/vehicle/GpsVehicleInspectorSections.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/ThemeAccess.h"
#include "gps/eta/ui/EtaPredictionBlock.h"
#include "gps/ui/vehicle/GpsTachoViews.h"

#include <QApplication>
#include <QEvent>
#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace gpsTiles;

// Two columns need both the bottom dock and 720 px. At 800 px a docked panel gets two columns and
// any other the table; 502 px is still a table and 501 px is stacked.
GpsInspectorBodyLayout gpsInspectorBodyLayout(int width, bool dockedBottom)
{
    if (dockedBottom && width >= 720)
        return GpsInspectorBodyLayout::twoColumns;
    return width >= 502 ? GpsInspectorBodyLayout::table : GpsInspectorBodyLayout::stacked;
}

GpsVehicleInspector::GpsVehicleInspector(QWidget* parent) : QFrame(parent)
{
    setObjectName(u"gpsVehicleInspector"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"gpsVehicleInspectorScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);
    // Floating over the map the card casts a soft shadow: black at 18 %, 14 px down, blur 24.
    m_shadow = new QGraphicsDropShadowEffect(this);
    m_shadow->setOffset(0, 14);
    m_shadow->setBlurRadius(24);
    // The shadow starts transparent and disabled. applyFrame sets its real strength from
    // m_floating, so these values last only until the first rebuild.
    m_shadow->setColor(QColor(0, 0, 0, 0));
    m_shadow->setEnabled(false);
    setGraphicsEffect(m_shadow);
    m_frameAnimation = new QVariantAnimation(this);
    m_frameAnimation->setDuration(kFrameAnimationMs);
    m_frameAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    // m_floating runs from 0 for embedded to 1 for floating, and the animation is what moves it
    // between the two.
    connect(m_frameAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_floating = value.toDouble();
        applyFrame();
    });
}

void GpsVehicleInspector::setInput(GpsVehicleInspectorInput input)
{
    // Input is not compared with the old one, so every call rebuilds the content, even when
    // nothing has changed.
    m_input = std::move(input);
    rebuild();
}

void GpsVehicleInspector::setRoutePlannerView(QWidget* view)
{
    m_plannerView = view;
    rebuild();
}

int GpsVehicleInspector::bodyWidth() const
{
    // The margin is twice the side margin that rebuild gives the content, 16 embedded and 10
    // floating, and the two must change together. A viewport of 360 px leaves 328 or 340.
    const int margin = m_input.embedded ? 32 : 20;
    return std::max(0, m_scroll->viewport()->width() - margin);
}

void GpsVehicleInspector::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const int width = bodyWidth();
    // Compares with the layout and width class of the last rebuild, so dragging the edge rebuilds
    // only when a limit is crossed and not at every pixel.
    if (gpsInspectorBodyLayout(width, m_input.dockedBottom) != m_layout || (width >= 460) != m_wide)
        rebuild();
}

void GpsVehicleInspector::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Setting the style sheet in applyFrame can itself raise a palette change. Without the
    // m_framing test that would start a rebuild, which calls applyFrame again.
    if (event->type() == QEvent::LanguageChange || (event->type() == QEvent::PaletteChange && !m_framing))
        rebuild();
}

void GpsVehicleInspector::applyFrame()
{
    const double target = m_input.embedded ? 0 : 1;
    // A negative value means that no frame has been shown yet, so the first one takes its target
    // at once, without animation.
    if (m_floating < 0) {
        m_floating = target;
    } else if (m_frameAnimation->state() == QAbstractAnimation::Running ? m_frameAnimation->endValue().toDouble() != target
                                                                        : m_floating != target) {
        // A running animation is judged by where it is heading, so it isn't restarted at each
        // rebuild. If the target turns from 1 to 0 while m_floating is 0.4, the way back starts at
        // 0.4 and doesn't jump.
        m_frameAnimation->stop();
        m_frameAnimation->setStartValue(m_floating);
        m_frameAnimation->setEndValue(target);
        m_frameAnimation->start();
    }
    const AppTheme& theme = themeOf(this);
    const QColor fill = withAlpha(theme.scheme.surface, 0.96);
    // Border and rounding fade in and out with the shadow.
    const QColor border = withAlpha(theme.scheme.outlineVariant, 0.7 * m_floating);
    m_framing = true;
    if (m_floating <= 0)
        setStyleSheetIfChanged(this, u"QFrame#gpsVehicleInspector { background: %1; border: none; }"_s.arg(cssColor(fill)));
    else
        setStyleSheetIfChanged(this, u"QFrame#gpsVehicleInspector { background: %1; border: 1px solid %2; border-radius: %3px; }"_s.arg(
            cssColor(fill), cssColor(border), QString::number(qRound(6 * m_floating))));
    m_framing = false;
    // Halfway, at 0.5, the shadow has alpha 23, an offset of 7 px and a corner radius of 3 px
    // beside it. At 0 the effect is switched off altogether.
    m_shadow->setColor(QColor(0, 0, 0, qRound(255 * 0.18 * m_floating)));
    m_shadow->setOffset(0, 14 * m_floating);
    m_shadow->setEnabled(m_floating > 0);
}

void GpsVehicleInspector::rebuild()
{
    // Building can resize the panel and so ask for another rebuild. Such a request is dropped, not
    // queued.
    if (m_building)
        return;
    m_building = true;
    applyFrame();
    // Read before the old content is taken out, since the bar's range goes with it.
    const int scrollValue = m_scroll->verticalScrollBar()->value();
    // A field of the planner being typed in keeps its focus across the rebuild (a live update
    // rebuilds the panel every few seconds): taking the planner out would hand it on.
    QPointer<QWidget> typing;
    if (QWidget* focused = QApplication::focusWidget(); m_plannerView && focused && m_plannerView->isAncestorOf(focused))
        typing = focused;
    // The host's planner view outlives the content it is shown in: kept hidden in the panel
    // meanwhile, where it still reads the window's language and theme.
    if (m_plannerView && m_content && m_content->isAncestorOf(m_plannerView)) {
        m_plannerView->hide();
        m_plannerView->setParent(this);
    }
    // The planner must be out of the old content by now, because deleting a widget deletes its
    // children. deleteLater lets a handler of one of those children finish if it led here.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_content = nullptr;
    const int width = bodyWidth();
    m_layout = gpsInspectorBodyLayout(width, m_input.dockedBottom);
    m_wide = width >= 460;
    m_content = new QWidget(m_scroll);
    m_content->setObjectName(u"gpsVehicleInspectorContent"_s);
    m_content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(m_content);
    const int side = m_input.embedded ? 16 : 10;
    column->setContentsMargins(side, 10, side, 10);
    column->setSpacing(8);
    // Minimised counts only for a floating panel. An embedded one ignores the flag and always gets
    // its full content.
    if (!m_input.embedded && m_input.minimized) {
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(gpsInspectorSections::buildMinimizedBar(this, m_input, m_content));
    } else {
        column->addWidget(gpsInspectorSections::buildHeader(this, m_input, m_content));
        column->addWidget(gpsInspectorSections::buildOverview(this, m_input, width, m_content));
        // With the planner closed, the view stays hidden under the panel and keeps its state for
        // the next time it is opened.
        if (m_input.routePlannerOpen && m_plannerView) {
            m_plannerView->setParent(m_content);
            column->addWidget(m_plannerView);
            m_plannerView->show();
        }
        // Returns null when no ETA is wanted, so each layout below tests the result before adding
        // it. While there is no prediction a placeholder takes its place.
        const auto eta = [&]() -> QWidget* {
            if (!m_input.showEta)
                return nullptr;
            if (!m_input.etaPrediction)
                return EtaPredictionBlock::placeholder(m_input.etaLoading, m_content);
            return new EtaPredictionBlock(*m_input.etaPrediction, resolveEtaTargetTimeZone(*m_input.etaPrediction, m_input.activeOrder),
                m_input.now, m_content);
        };
        if (m_layout == GpsInspectorBodyLayout::twoColumns) {
            auto* body = new QWidget(m_content);
            body->setObjectName(u"gps-inspector-two-column-body"_s);
            auto* row = new QHBoxLayout(body);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            auto* left = new QVBoxLayout();
            left->setSpacing(8);
            // The order section gets no address in this layout, whereas the two narrower ones pass
            // the vehicle's.
            left->addWidget(gpsInspectorSections::buildActiveOrder(this, m_input, false, std::nullopt, body));
            if (QWidget* block = eta())
                left->addWidget(block);
            left->addStretch(1);
            row->addLayout(left, 1);
            auto* right = new QVBoxLayout();
            right->addWidget(gpsInspectorSections::buildDriverSection(m_input, false, body));
            right->addStretch(1);
            row->addLayout(right, 1);
            column->addWidget(body);
        } else if (m_layout == GpsInspectorBodyLayout::table) {
            column->addWidget(gpsInspectorSections::buildActiveOrder(this, m_input, true, m_input.vehicle.address, m_content));
            auto* table = new QWidget(m_content);
            table->setObjectName(u"gps-driver-telemetry-table"_s);
            auto* row = new QHBoxLayout(table);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(4);
            // The stretch factors share the width 115 to 85, so of 400 px the driver section gets
            // about 230 and the telemetry 170, as far as their minimum sizes allow.
            row->addWidget(gpsInspectorSections::buildDriverSection(m_input, true, table), 115);
            row->addWidget(gpsInspectorSections::buildTelemetrySection(m_input, true, table), 85);
            column->addWidget(table);
            if (QWidget* block = eta())
                column->addWidget(block);
        } else {
            column->addWidget(gpsInspectorSections::buildActiveOrder(this, m_input, false, m_input.vehicle.address, m_content));
            if (QWidget* block = eta())
                column->addWidget(block);
            column->addWidget(gpsInspectorSections::buildDriverSection(m_input, false, m_content));
            column->addWidget(gpsInspectorSections::buildTelemetrySection(m_input, false, m_content));
        }
        column->addStretch(1);
    }
    m_scroll->setWidget(m_content);
    // The bar limits the value to its current range, so content that has become shorter ends up at
    // its bottom.
    m_scroll->verticalScrollBar()->setValue(scrollValue);
    // The field may have gone with a closed planner, or been deleted, which clears the guarded
    // pointer. Focus returns only to a field that can be seen.
    if (typing && typing->isVisible())
        typing->setFocus(Qt::OtherFocusReason);
    m_building = false;
}

} // namespace quorvane

/*
 * Draws a tile with an icon, a title, a route summary and, when there is one, a toll line.
 * Construction, a changed estimate and a language change lead to rebuild, which turns the stored
 * estimate, the optional m_fromStop and the current language into texts and lays out a fresh body.
 * m_fromStop also picks the look: surface color and truck icon with a value, primary tint and
 * directions icon without.
 */
#include "work_orders/ui/RouteEstimateTile.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/FreshContent.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/ui/PlannedRouteViews.h"
#include "work_orders/ui/PlannedRouteViewsParts.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

RouteEstimateTile::RouteEstimateTile(Estimate estimate, std::optional<int> fromStop, QWidget* parent)
    : QFrame(parent)
    , m_estimate(estimate)
    , m_fromStop(fromStop)
{
    setObjectName(u"routeEstimateTile"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    rebuild();
}

void RouteEstimateTile::setEstimate(Estimate estimate)
{
    // An equal estimate leaves the labels standing instead of tearing down and rebuilding the
    // body.
    if (estimate == m_estimate)
        return;
    m_estimate = estimate;
    rebuild();
}

void RouteEstimateTile::rebuild()
{
    // Has to come before the labels, which take m_body as parent and go into fresh.column().
    const FreshContent fresh(layout(), m_body, this);
    const AppTheme& theme = themeOf(this);
    const RouteEstimateTexts texts = routeEstimateTexts(m_estimate.distanceMeters, m_estimate.drivingSeconds, m_estimate.tollEuro,
        m_fromStop, AppStrings::of(this).language());
    const QColor primary = theme.scheme.primary;
    if (m_fromStop) {
        setStyleSheet(u"#routeEstimateTile { border-radius: 8px; background: %1; border: 1px solid %2; }"_s.arg(
            cssColor(theme.scheme.surfaceVariant), cssColor(theme.scheme.outlineVariant)));
    } else {
        // One arg fills both places of its marker. Alpha runs from 0 to 255 here, so 20 is about
        // 8% for the fill and 71 about 28% for the border.
        setStyleSheet(u"#routeEstimateTile { border-radius: 8px; background: rgba(%1, %2, %3, 20); border: 1px solid rgba(%1, %2, %3, 71); }"_s
                          .arg(primary.red())
                          .arg(primary.green())
                          .arg(primary.blue()));
    }
    QVBoxLayout* column = fresh.column();
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* icon = plainTextLabel(m_body);
    icon->setPixmap(materialIconOf(m_fromStop ? materialIcon::localShipping : materialIcon::directions, primary, 15).pixmap(15, 15));
    head->addWidget(icon);
    auto* title = new QLabel(texts.title, m_body);
    title->setObjectName(u"routeEstimateTitle"_s);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(u"color: %1;"_s.arg(cssColor(primary)));
    head->addWidget(title, 1);
    column->addLayout(head);
    // An empty summary counts as unknown and brings in the fallback text and a muted color. The
    // toll line below depends on its own text, not on this flag.
    const bool known = !texts.summary.isEmpty();
    auto* summary = new QLabel(known ? texts.summary : AppStrings::of(this)(TextPair{"Route estimate unavailable", "Няма прогнозни данни за маршрута"}), m_body);
    summary->setObjectName(u"routeEstimateSummary"_s);
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    summary->setProperty("known", known);
    if (!known)
        summary->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
    column->addWidget(summary);
    if (!texts.toll.isEmpty()) {
        auto* toll = new QLabel(texts.toll, m_body);
        toll->setObjectName(u"routeEstimateToll"_s);
        toll->setTextFormat(Qt::PlainText);
        toll->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
        column->addWidget(toll);
    }
}

void RouteEstimateTile::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Waits for the event loop, so the labels are not replaced while the change is still being
    // delivered. With this as context, the call is dropped if the tile is gone by then.
    if (event->type() == QEvent::LanguageChange)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

} // namespace quorvane

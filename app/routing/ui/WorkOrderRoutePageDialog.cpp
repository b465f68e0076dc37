/*
 * Shows one work order's route in a dialog, with a planned view and, for a completed order, a
 * variance view beside it. The order and its GPS result are kept as given at construction, and
 * nothing here reads them again. Every switch goes through setShowVariance(), which asks planned()
 * or variance() for its widget; each builds its view on first use and returns the same one
 * afterwards. The segment buttons exist only for a completed order, and their presence is what
 * allows the variance to be shown at all.
 */
#include "routing/ui/WorkOrderRoutePageDialog.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "routing/planning/RouteComparisonProviders.h"
#include "routing/ui/RouteComparisonCard.h"
#include "routing/ui/SavedRouteMapView.h"
#include "routing/ui/WorkOrderRouteMapPanel.h"
#include "work_orders/api/TripRevenue.h"
#include "core/ui/FontSizes.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {


// Checkable but not exclusive on its own; the button group in the constructor sees to that. The
// expanding width lets the two segments share the row.
QToolButton* segment(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

WorkOrderRoutePageDialog::WorkOrderRoutePageDialog(const PageContext& context, Trip workOrder,
    std::optional<TripActualDistanceResult> gps, bool openOnVariance, QWidget* parent)
    : QDialog(parent), m_context(context), m_trip(std::move(workOrder)), m_gps(std::move(gps))
{
    setObjectName(u"workOrderRoutePage"_s);
    const bool completed = parseTripStatus(m_trip.status) == TripStatusEnum::completed;
    // Asking for the variance of an order that is not completed falls back to the planned route
    // without complaint.
    m_showVariance = openOnVariance && completed;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    auto* close = new QToolButton(this);
    close->setObjectName(u"workOrderRouteClose"_s);
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    m_close = close;
    bar->addWidget(close);
    m_title = plainTextLabel(QString(), u"workOrderRouteTitle"_s, this);
    QFont font = m_title->font();
    font = enlargedBy(font, 3);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    bar->addWidget(m_title, 1);
    column->addLayout(bar);
    if (completed) {
        // Exactly one of the two is chosen at any time.
        auto* segments = new QHBoxLayout;
        segments->setContentsMargins(12, 0, 12, 8);
        segments->setSpacing(0);
        m_plannedSegment = segment(u"workOrderRoutePlanned"_s, this);
        m_varianceSegment = segment(u"workOrderRouteVariance"_s, this);
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        group->addButton(m_plannedSegment);
        group->addButton(m_varianceSegment);
        connect(m_plannedSegment, &QToolButton::clicked, this, [this] { setShowVariance(false); });
        connect(m_varianceSegment, &QToolButton::clicked, this, [this] { setShowVariance(true); });
        segments->addWidget(m_plannedSegment);
        segments->addWidget(m_varianceSegment);
        column->addLayout(segments);
    }
    m_body = new QStackedLayout;
    column->addLayout(m_body, 1);
    // Texts and icons come before the first view is chosen. setShowVariance() then builds just the
    // view the page opens on, so the other one costs nothing until it is picked.
    retranslate();
    applyIcons();
    setShowVariance(m_showVariance);
    // Without a parent there is no window to match, and the dialog keeps its default size.
    if (parent)
        resize(parent->window()->size());
}

void WorkOrderRoutePageDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    if (event->type() == QEvent::PaletteChange)
        applyIcons();
}

// Drawn in the button text colour in force: drawn once, the close cross kept the light theme's
// dark blue on the dark page.
void WorkOrderRoutePageDialog::applyIcons()
{
    // Taken from the palette at each call, so changeEvent() only has to call this again after a
    // theme switch.
    const QColor ink = palette().color(QPalette::ButtonText);
    m_close->setIcon(materialIconOf(materialIcon::close, ink, 22));
    // The two segments are created together, so testing one stands for both here and in the
    // methods below.
    if (m_plannedSegment) {
        m_plannedSegment->setIcon(materialIconOf(materialIcon::route, ink, 18));
        m_varianceSegment->setIcon(materialIconOf(materialIcon::altRoute, ink, 18));
    }
}

void WorkOrderRoutePageDialog::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    // An order numbered 1042 gives "Work Order 1042" in English; the number itself is not
    // translated. The same text serves as window title and heading.
    const QString title = strings(commonTexts::workOrder) + u' ' + m_trip.tripNumber;
    setWindowTitle(title);
    m_title->setText(title);
    if (m_plannedSegment) {
        m_plannedSegment->setText(strings(commonTexts::plannedRoute));
        m_varianceSegment->setText(strings(commonTexts::variance));
    }
}

QWidget* WorkOrderRoutePageDialog::planned()
{
    if (!m_planned) {
        // The context's account is dereferenced here, so it must not be null and must outlive the
        // dialog. The view has to be added to the stack before setShowVariance() can make it
        // current.
        m_planned = new SavedRouteMapView(m_trip, routeMapDependencies(*m_context.account, m_context.opener), this);
        m_planned->setObjectName(u"workOrderRoutePlannedView"_s);
        m_body->addWidget(m_planned);
    }
    return m_planned;
}

QWidget* WorkOrderRoutePageDialog::variance()
{
    if (!m_variance) {
        RouteComparisonCard::Dependencies deps;
        deps.map = routeMapDependencies(*m_context.account, m_context.opener);
        // The fetch policy is given the GPS result as it came, whatever its status, while the card
        // further down gets it only when available.
        deps.compare = routeComparisonLoader(*m_context.account, varianceComparisonFetchPolicy(m_trip, m_gps));
        auto* card = new RouteComparisonCard(std::move(deps), this);
        card->setObjectName(u"workOrderRouteVarianceView"_s);
        // The GPS result counts only once it is available.
        std::optional<TripActualDistanceResult> gps;
        if (m_gps && m_gps->status == TripActualDistanceStatus::available)
            gps = m_gps;
        card->setInputs(m_trip, gps);
        m_variance = card;
        m_body->addWidget(m_variance);
    }
    return m_variance;
}

void WorkOrderRoutePageDialog::setShowVariance(bool variance)
{
    // The missing segment button forces false for an order that is not completed, so a caller may
    // ask for the variance of any order.
    m_showVariance = variance && m_varianceSegment;
    // The parameter hides the method of the same name, hence the explicit this.
    m_body->setCurrentWidget(m_showVariance ? this->variance() : planned());
    if (m_plannedSegment) {
        // Needed when the switch comes from code and not from a click. setChecked() does not emit
        // clicked, so this does not call back into the method.
        m_plannedSegment->setChecked(!m_showVariance);
        m_varianceSegment->setChecked(m_showVariance);
    }
}

} // namespace quorvane

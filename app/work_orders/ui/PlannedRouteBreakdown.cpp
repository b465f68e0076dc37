/*
 * Turns a route draft into a panel of totals with two buttons, one opening a card for the whole
 * trip and one a list of its legs. The panel keeps only the computed breakdown and throws its
 * widgets away and builds them again when the draft, language or palette changes. Pop-ups are
 * closed first in that case, since they show the old data and hang from buttons about to be
 * replaced. A resize is cheaper: it rearranges just the three totals, and only when the width
 * crosses the limit between side by side and stacked.
 */
#include "work_orders/ui/PlannedRouteBreakdown.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/ui/PlannedRouteViews.h"
#include "work_orders/ui/PlannedRouteViewsParts.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

using plannedRouteViewsParts::clearColumn;
using plannedRouteViewsParts::divider;
using plannedRouteViewsParts::icon;
using plannedRouteViewsParts::retire;
using plannedRouteViewsParts::setTextColour;
using plannedRouteViewsParts::textLabel;
using plannedRouteViewsParts::valueRow;

// A frameless pop-up under `anchor`, `width` wide, closed by a click outside. Where the screen has
// no room for it below the anchor, it opens above, where that has more room, or else moves up
// until it ends at the screen's bottom; it never starts past the screen's edges.
QWidget* popupUnder(QWidget* anchor, QWidget* content, int width)
{
    // The pop-up belongs to the anchor's window, not to the anchor, so replacing the button does
    // not delete it; the panel has to close it. Closing deletes it together with the content moved
    // into it.
    auto* popup = new QFrame(anchor->window(), Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    popup->setObjectName(content->objectName() + u"Popup"_s);
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(0, 0, 0, 0);
    content->setParent(popup);
    column->addWidget(content);
    popup->setFixedWidth(std::max(0, width));
    // The width is fixed before the size is adjusted, because wrapped text needs more height in a
    // narrow pop-up, and the placement below relies on the final height.
    popup->adjustSize();
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const QScreen* screen = anchor->screen()) {
        const QRect free = screen->availableGeometry();
        const int top = anchor->mapToGlobal(QPoint(0, 0)).y();
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge. On
        // a screen 1080 high with the anchor from 870 to 900, there are 180 px below and 870 px
        // above.
        const int roomBelow = free.bottom() + 1 - at.y();
        const int roomAbove = top - free.top();
        // In that example a pop-up 300 high does not fit below and opens at 870 - 300 = 570. With
        // the anchor from 400 to 430 and a pop-up 900 high, neither side fits and below has more
        // room (650 against 400), so it is moved up to 1080 - 900 = 180.
        if (popup->height() > roomBelow)
            at.setY(roomAbove >= popup->height() || roomAbove > roomBelow ? top - popup->height() : free.bottom() + 1 - popup->height());
        // Opening above can still give a negative offset when the pop-up is taller than the room
        // there; the top edge then wins and the lower part overlaps the anchor.
        at.setY(std::max(at.y(), free.top()));
        // The inner max keeps the upper bound from falling under the lower one when the pop-up is
        // wider than the screen, which std::clamp does not allow. Such a pop-up starts at the left
        // edge.
        at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() + 1 - popup->width())));
    }
    popup->move(at);
    popup->show();
    return popup;
}

} // namespace

// Language, colours and figures are read once here, from the parent if there is one. The card does
// not follow later changes; the panel closes the pop-up that holds it when it rebuilds.
WholeTripBreakdownCard::WholeTripBreakdownCard(const PlannedRouteBreakdown& breakdown, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"wholeTripBreakdownCard"_s);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const Language language = strings.language();
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    QLabel* title = textLabel(strings(routeTexts::wholeTrip), this, u"wholeTripTitle"_s, 700);
    column->addWidget(title);
    column->addSpacing(8);
    column->addWidget(valueRow(strings(commonTexts::totalDistance), formatLegDistance(breakdown.totalDistanceMeters, language),
        u"wholeTripDistance"_s, this));
    column->addWidget(valueRow(strings(commonTexts::drivingTime), formatLegDuration(breakdown.totalDrivingSeconds, language),
        u"wholeTripDuration"_s, this));
    column->addWidget(valueRow(strings(commonTexts::totalTolls), formatEuro(breakdown.totalTollEuro, language),
        u"wholeTripTolls"_s, this));
    column->addSpacing(10);
    column->addWidget(divider(this, 1, theme.scheme.outlineVariant));
    column->addSpacing(9);
    column->addWidget(textLabel(strings(routeTexts::tollsByCountry), this, u"wholeTripCountriesTitle"_s, 600));
    // An amount that is not finite is shown as a dash, so the country stays listed although its
    // toll has no usable figure.
    for (auto it = breakdown.countryTotals.cbegin(); it != breakdown.countryTotals.cend(); ++it) {
        column->addWidget(valueRow(tollCountryLabel(it.key(), language),
            std::isfinite(it.value()) ? formatEuro(it.value(), language) : u"—"_s, u"wholeTripCountry_"_s + it.key(), this));
    }
    // Incompleteness takes precedence: with no country totals and the incomplete flag set, the
    // note says that the breakdown is incomplete, not that there are no tolls.
    if (breakdown.breakdownIncomplete || breakdown.countryTotals.isEmpty()) {
        column->addSpacing(4);
        QLabel* note = textLabel(strings(breakdown.breakdownIncomplete ? routeTexts::incomplete : routeTexts::noTolls), this,
            u"wholeTripNote"_s);
        note->setWordWrap(true);
        setTextColour(note, theme.scheme.onSurfaceVariant);
        column->addWidget(note);
    }
}

// The first rebuild works on an empty breakdown, so the panel has its full structure before any
// draft arrives, with both buttons disabled for lack of legs.
PlannedRouteBreakdownPanel::PlannedRouteBreakdownPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(u"plannedRouteBreakdownPanel"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 12, 16, 4);
    m_column->setSpacing(0);
    rebuild();
}

void PlannedRouteBreakdownPanel::setDraft(const RouteDraftState& draft)
{
    m_breakdown = buildPlannedRouteBreakdown(draft);
    rebuild();
}

// Texts and colours are fixed into the widgets when they are built, so either change needs a full
// rebuild, which also closes open pop-ups.
void PlannedRouteBreakdownPanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

void PlannedRouteBreakdownPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Below 440 px at the user's text size the totals stand one under the other.
    const double scale = std::max(1.0, QApplication::font().pointSizeF() / 10.0);
    // The 32 px are the column's left and right margins. At 10 pt the limit is 440 px, so contents
    // 460 px wide leave 428 and are stacked; at 15 pt the limit grows to 660. A font sized in
    // pixels reports -1 points, and the max above then holds the scale at 1.
    const bool stacked = contentsRect().width() - 32 < 440 * scale;
    // Resize events come in quick succession, so the totals are built anew only when the
    // arrangement really changes.
    if (stacked != m_stacked) {
        m_stacked = stacked;
        arrangeTotals();
    }
}

// The QPointer tells whether a pop-up exists: it is set on opening and clears itself when the
// closed pop-up is deleted, however it was closed. Without legs nothing opens, which also covers
// calls that do not come through the disabled button.
void PlannedRouteBreakdownPanel::toggleWholeTrip()
{
    if (m_wholeTrip) {
        m_wholeTrip->close();
        return;
    }
    if (m_breakdown.legs.isEmpty() || !m_wholeTripButton)
        return;
    const QScreen* screen = this->screen();
    const int screenWidth = screen ? screen->availableGeometry().width() : window()->width();
    // The card is at most 400 px wide and leaves 48 px of the screen free: a screen 360 px wide
    // gives 312.
    m_wholeTrip = popupUnder(m_wholeTripButton, new WholeTripBreakdownCard(m_breakdown, this),
        std::clamp(screenWidth - 48, 0, 400));
}

void PlannedRouteBreakdownPanel::toggleLegs()
{
    if (m_legs) {
        m_legs->close();
        return;
    }
    if (m_breakdown.legs.isEmpty() || !m_legsButton)
        return;
    auto* list = new QWidget(this);
    list->setObjectName(u"routeLegList"_s);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const AppTheme& theme = themeOf(this);
    for (qsizetype i = 0; i < m_breakdown.legs.size(); ++i) {
        if (i > 0)
            column->addWidget(divider(list, 1, theme.scheme.outlineVariant));
        column->addWidget(new RouteLegTile(m_breakdown.legs.at(i), list));
    }
    // The list is as wide as the panel's contents up to 640 px, so a panel of 900 px still gets
    // 640.
    m_legs = popupUnder(m_legsButton, list, std::clamp(contentsRect().width(), 0, 640));
}

// Builds the three totals in the arrangement m_stacked asks for. Called from rebuild() with a
// fresh, empty widget and from resizeEvent() with one already filled, so it first removes whatever
// is there.
void PlannedRouteBreakdownPanel::arrangeTotals()
{
    if (!m_totals)
        return;
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    // A widget takes only one layout, so the old one must go before a new one is set. Deleting a
    // layout leaves its widgets alive, which is why the direct children are retired separately.
    delete m_totals->layout();
    for (QWidget* child : m_totals->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        retire(child);
    const std::array<std::pair<QString, QString>, 3> totals{{
        {strings(commonTexts::totalDistance), formatLegDistance(m_breakdown.totalDistanceMeters, language)},
        {strings(commonTexts::drivingTime), formatLegDuration(m_breakdown.totalDrivingSeconds, language)},
        {strings(commonTexts::totalTolls), formatEuro(m_breakdown.totalTollEuro, language)},
    }};
    // Both arrangements give the same object names to the rows or cells, so a lookup by name works
    // in either.
    const std::array<QString, 3> names{u"plannedRouteDistance"_s, u"plannedRouteDuration"_s, u"plannedRouteTolls"_s};
    if (m_stacked) {
        auto* column = new QVBoxLayout(m_totals);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (std::size_t i = 0; i < totals.size(); ++i) {
            QWidget* row = valueRow(totals[i].first, totals[i].second, names[i], m_totals, 600);
            row->layout()->setContentsMargins(0, 2, 0, 2);
            column->addWidget(row);
        }
    } else {
        auto* grid = new QGridLayout(m_totals);
        grid->setContentsMargins(0, 0, 0, 0);
        for (std::size_t i = 0; i < totals.size(); ++i) {
            auto* cell = new QWidget(m_totals);
            cell->setObjectName(names[i]);
            auto* cellColumn = new QVBoxLayout(cell);
            cellColumn->setContentsMargins(0, 0, 0, 0);
            cellColumn->setSpacing(2);
            cellColumn->addWidget(textLabel(totals[i].first, cell, names[i] + u"Label"_s));
            cellColumn->addWidget(textLabel(totals[i].second, cell, names[i] + u"Value"_s, 600));
            grid->addWidget(cell, 0, static_cast<int>(i));
            // Equal stretch shares the spare width evenly among the three columns.
            grid->setColumnStretch(static_cast<int>(i), 1);
        }
    }
}

// Replaces all the panel's widgets from m_breakdown. The order matters: pop-ups are closed while
// their anchors still stand, then the column is cleared, and m_totals is reset so that it never
// points at a discarded widget.
void PlannedRouteBreakdownPanel::rebuild()
{
    if (m_wholeTrip)
        m_wholeTrip->close();
    if (m_legs)
        m_legs->close();
    clearColumn(m_column);
    m_totals = nullptr;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // The selector names the panel itself, so the border does not spread to the frames and labels
    // inside it; QLabel is a QFrame too.
    setStyleSheet(u"QFrame#plannedRouteBreakdownPanel { border: 1px solid %1; border-radius: 12px; }"_s.arg(
        cssColor(theme.scheme.outlineVariant)));
    const bool hasLegs = !m_breakdown.legs.isEmpty();

    auto* header = new QWidget(this);
    auto* headerFlow = new FlowLayout(header, 16);
    headerFlow->setContentsMargins(0, 0, 0, 0);
    QLabel* title = textLabel(strings(commonTexts::plannedRoute), header, u"plannedRouteTitle"_s, 700);
    headerFlow->addWidget(title);
    m_wholeTripButton = new QPushButton(materialIconOf(materialIcon::summarize, theme.scheme.primary, 18),
        strings(routeTexts::wholeTrip), header);
    m_wholeTripButton->setObjectName(u"plannedRouteWholeTripButton"_s);
    m_wholeTripButton->setFlat(true);
    m_wholeTripButton->setEnabled(hasLegs);
    connect(m_wholeTripButton, &QPushButton::clicked, this, &PlannedRouteBreakdownPanel::toggleWholeTrip);
    headerFlow->addWidget(m_wholeTripButton);
    m_column->addWidget(header);
    m_column->addSpacing(12);

    m_totals = new QWidget(this);
    m_totals->setObjectName(u"plannedRouteTotals"_s);
    m_column->addWidget(m_totals);
    // Needs m_totals set, otherwise it returns without doing anything. It uses the current
    // m_stacked, so a rebuild keeps the arrangement of the last resize.
    arrangeTotals();
    m_column->addSpacing(12);
    m_column->addWidget(divider(this, 1, theme.scheme.outlineVariant));

    // Without warnings the button shows the route mark and an arrow for opening. With 3 warnings
    // it shows the warning mark in the error colour, and a badge "3" takes the arrow's place.
    const int warnings = m_breakdown.accessWarningCount;
    m_legsButton = new QPushButton(this);
    m_legsButton->setObjectName(u"plannedRouteLegsButton"_s);
    m_legsButton->setFlat(true);
    m_legsButton->setEnabled(hasLegs);
    auto* legsLine = new QHBoxLayout(m_legsButton);
    legsLine->setContentsMargins(0, 6, 0, 6);
    legsLine->addWidget(icon(warnings == 0 ? materialIcon::route : materialIcon::warning, 18,
        warnings == 0 ? theme.scheme.primary : theme.scheme.error, m_legsButton));
    legsLine->addWidget(textLabel(strings(routeTexts::legBreakdown), m_legsButton, u"plannedRouteLegsTitle"_s), 1);
    if (warnings == 0) {
        legsLine->addWidget(icon(materialIcon::expandMore, 20, theme.scheme.onSurfaceVariant, m_legsButton));
    } else {
        const QString count = QString::number(warnings);
        QLabel* badge = textLabel(count, m_legsButton, u"plannedRouteWarningCount"_s, 600);
        setTextColour(badge, theme.scheme.error);
        badge->setToolTip(count + strings(routeTexts::accessWarnings));
        badge->setAccessibleName(count + strings(routeTexts::accessWarnings));
        legsLine->addWidget(badge);
    }
    // A QPushButton works out its size from its own text and icon, both unset here, and ignores a
    // layout placed in it. The height is therefore taken from the layout, or the line would be cut
    // off.
    m_legsButton->setMinimumHeight(legsLine->sizeHint().height());
    connect(m_legsButton, &QPushButton::clicked, this, &PlannedRouteBreakdownPanel::toggleLegs);
    m_column->addWidget(m_legsButton);
}

} // namespace quorvane

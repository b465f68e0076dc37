/*
 * Shows a planned route and the driven path on one map, with a legend and a message below.
 * setComparison() is the way in: it notes which lines have points, keeps or replaces the map view,
 * feeds it through inputsOf() and places the caller's two extra widgets. retranslate() then fills
 * the texts from the stored message and flags, which lets it run again by itself when the language
 * or palette changes. Without any points there is no map view, and a label takes its place.
 */
#include "routing/ui/RouteComparisonMap.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MapBaseTileChoice.h"
#include "core/ui/MapLayerTiles.h"
#include "core/ui/MapPopup.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "routing/planning/RoutingSharedTexts.h"
#include "routing/ui/RouteMapView.h"
#include "routing/ui/RouteMapViewParts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

using routeMapViewParts::line;
using routeMapViewParts::scaledFont;

// A pill with a line sample (one bar, or three dashes) and a label; faded while inactive.
class RouteComparisonLegendItem : public QWidget {
public:
    RouteComparisonLegendItem(QColor color, bool dashed, QWidget* parent) : QWidget(parent), m_color(color), m_dashed(dashed)
    {
        auto* row = new QHBoxLayout(this);
        // The left margin of 40 keeps the label clear of the line sample, which paintEvent() draws
        // between 10 and 34.
        row->setContentsMargins(40, 4, 10, 4);
        m_label = plainTextLabel(this);
        m_label->setObjectName(u"routeComparisonLegendLabel"_s);
        QFont bold = m_label->font();
        bold.setWeight(QFont::DemiBold);
        m_label->setFont(bold);
        row->addWidget(m_label);
    }
    void set(const QString& text, bool active)
    {
        m_active = active;
        m_label->setText(text);
        QPalette palette = m_label->palette();
        // The active colour is read from the item and not from the label, whose own palette may
        // still hold the faded colour from an earlier call.
        palette.setColor(QPalette::WindowText, active ? this->palette().color(QPalette::WindowText) : themeOf(this).scheme.outline);
        m_label->setPalette(palette);
        setProperty("active", active);
        // The row around it places its items by their widths: a new text is a new width.
        updateGeometry();
        // The sample's strength depends on m_active as well, so the item is painted again even if
        // its text is the same.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = m_color;
        tint.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        // A radius of half the height rounds the ends fully, whatever height the font gives the
        // item.
        painter.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        QColor sample = m_color;
        sample.setAlphaF(m_active ? 1.0 : 0.35);
        painter.setBrush(sample);
        // Centres the sample, which is 4 high: in an item of height 28 it runs from 12 to 16.
        const double y = height() / 2.0 - 2;
        if (m_dashed) {
            // The dashes start at 10, 19 and 28 and are 6 wide, so the last one ends at 34, just
            // where the solid bar ends.
            for (int i = 0; i < 3; ++i)
                painter.drawRect(QRectF(10 + i * 9, y, 6, 4));
        } else {
            painter.drawRect(QRectF(10, y, 24, 4));
        }
    }

private:
    QColor m_color;
    bool m_dashed;
    bool m_active = false;
    QLabel* m_label;
};

// Keeps the order of the points, on which inputsOf() relies when it takes the first and last as
// the ends of the route.
QList<LatLng> latLngs(const QList<TrackPoint>& points)
{
    QList<LatLng> list;
    list.reserve(points.size());
    for (const TrackPoint& p : points)
        list.append(LatLng{p.latitude, p.longitude});
    return list;
}

} // namespace

// Sets up what stays for good: the empty label, the legend and the message. The map view is left
// out until setComparison() has points to draw, and then goes in above them.
RouteComparisonMap::RouteComparisonMap(RouteMapView::Dependencies deps, QWidget* parent) : QWidget(parent), m_deps(std::move(deps))
{
    setObjectName(u"routeComparisonMap"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_empty = new QLabel(this);
    m_empty->setObjectName(u"routeComparisonEmpty"_s);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(12, 12, 12, 12);
    m_column->addWidget(m_empty);
    m_legendRow = new QWidget(this);
    m_legendRow->setObjectName(u"routeComparisonLegend"_s);
    auto* legend = new FlowLayout(m_legendRow, 16);
    legend->setContentsMargins(0, 8, 0, 0);
    // retranslate() finds the two items by their object names and casts them without a check, so
    // these names must stay on widgets of this class.
    auto* plannedItem = new RouteComparisonLegendItem(routeMapColors::plannedComparison, false, m_legendRow);
    plannedItem->setObjectName(u"routeComparisonLegendPlanned"_s);
    auto* actualItem = new RouteComparisonLegendItem(routeMapColors::actualPath, true, m_legendRow);
    actualItem->setObjectName(u"routeComparisonLegendActual"_s);
    legend->addWidget(plannedItem);
    legend->addWidget(actualItem);
    m_column->addWidget(m_legendRow);
    m_messageBox = new QLabel(this);
    m_messageBox->setObjectName(u"routeComparisonMessage"_s);
    m_messageBox->setTextFormat(Qt::PlainText);
    m_messageBox->setWordWrap(true);
    m_messageBox->setContentsMargins(10, 8, 10, 8);
    m_column->addSpacing(8);
    m_column->addWidget(m_messageBox);
}

// Needs no widget and changes nothing, so the translation into map inputs can be used by itself. A
// part without points is left at its default.
RouteMapInputs RouteComparisonMap::inputsOf(const RouteComparison& comparison)
{
    RouteMapInputs inputs;
    inputs.comparisonMode = true;
    const QList<LatLng> planned = latLngs(comparison.plannedPoints);
    if (!planned.isEmpty()) {
        inputs.routes = {planned};
        inputs.markers.append(RouteMapMarker{planned.front()});
        // A route of one point gets one marker and not two on the same spot; a route of three gets
        // them at the first and third point.
        if (planned.size() >= 2)
            inputs.markers.append(RouteMapMarker{planned.back()});
    }
    if (!comparison.actualPoints.isEmpty())
        inputs.actualPath = latLngs(comparison.actualPoints);
    // Takes the sections in list order, the order in which the card's dialog numbers them. mid()
    // returns the whole list when it has fewer than five.
    inputs.offRouteMarkers = comparison.offRouteSections.mid(0, 5);
    return inputs;
}

// Can be called again at any time. The trailing and bottom widgets are adopted only when there is
// something to draw; with no points they keep the parent they came with.
void RouteComparisonMap::setComparison(const RouteComparison& comparison, const QString& message, QWidget* trailing, QWidget* bottom)
{
    m_message = message;
    m_hasPlanned = !comparison.plannedPoints.isEmpty();
    m_hasActual = !comparison.actualPoints.isEmpty();
    const bool any = m_hasPlanned || m_hasActual;
    // The view goes when there is nothing left to draw or the trip changes. For the same trip it
    // stays, so a driven path that arrives later is added to the map already on screen.
    if (m_view && (!any || comparison.tripId != m_tripId)) {
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
    }
    m_tripId = comparison.tripId;
    if (any && !m_view) {
        m_view = new RouteMapView(m_deps, this);
        m_view->setObjectName(u"routeComparisonRouteMap"_s);
        m_view->setMinimumHeight(160);
        // Index 0 puts the map above everything else, and the stretch of 1 gives it the spare
        // height.
        m_column->insertWidget(0, m_view, 1);
    }
    if (m_view)
        m_view->setInputs(inputsOf(comparison));
    // Earlier extras are hidden but not deleted, as that is left to whoever made them. The guarded
    // pointers turn null if that has already happened.
    for (QPointer<QWidget>* held : {&m_trailing, &m_bottom}) {
        if (*held)
            (*held)->hide();
    }
    m_trailing = trailing;
    m_bottom = bottom;
    if (trailing && any) {
        trailing->setParent(m_legendRow);
        m_legendRow->layout()->addWidget(trailing);
        // Changing a widget's parent hides it, so it has to be shown again.
        trailing->show();
    }
    if (bottom && any) {
        bottom->setParent(this);
        // The place is worked out from the legend's index, because the map view shifts it by one
        // when present. The widget ends up right below the legend and above the message.
        m_column->insertWidget(m_column->indexOf(m_legendRow) + 1, bottom);
        bottom->show();
    }
    m_empty->setVisible(!any);
    m_legendRow->setVisible(any);
    // A message of nothing but spaces counts as none. Without points the box stays hidden too, as
    // the message then goes into the empty label.
    m_messageBox->setVisible(any && !message.trimmed().isEmpty());
    // Comes last because it reads the message and the two flags set above.
    retranslate();
}

void RouteComparisonMap::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // The caller's message takes precedence here; the standard text only fills in when it is
    // blank.
    m_empty->setText(m_message.trimmed().isEmpty() ? s(routingSharedTexts::noRouteGeometryAvailable) : m_message);
    // The scheme's own pair, so the text stays readable in the dark theme as in the light one.
    m_empty->setStyleSheet(u"background: %1; color: %2; border-radius: 8px;"_s.arg(theme.scheme.surfaceVariant.name(),
        theme.scheme.onSurfaceVariant.name()));
    m_messageBox->setText(m_message);
    m_messageBox->setFont(scaledFont(font(), 0.9));
    // A pale box of the outline's tone in the light theme; lightened the same way, the dark
    // theme's outline gave a near-white band under the dark map.
    const QColor noteGround = theme.isDark() ? theme.scheme.surfaceVariant : theme.scheme.outline.lighter(175);
    const QColor noteText = theme.isDark() ? theme.scheme.onSurfaceVariant : theme.scheme.outline.darker(160);
    m_messageBox->setStyleSheet(u"background: %1; border-radius: 6px; color: %2;"_s.arg(noteGround.name(), noteText.name()));
    if (auto* planned = m_legendRow->findChild<QWidget*>(u"routeComparisonLegendPlanned"_s))
        static_cast<RouteComparisonLegendItem*>(planned)->set(s(commonTexts::plannedRoute), m_hasPlanned);
    if (auto* actual = m_legendRow->findChild<QWidget*>(u"routeComparisonLegendActual"_s))
        static_cast<RouteComparisonLegendItem*>(actual)->set(s(texts::actual), m_hasActual);
    // New texts change the widths of the items, so the row's layout is told to work out its places
    // again.
    m_legendRow->layout()->invalidate();
}

// Only texts and colours are renewed. The map view and the caller's widgets are left as they are.
void RouteComparisonMap::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
}

} // namespace quorvane

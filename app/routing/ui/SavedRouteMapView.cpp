/*
 * Shows the route of one saved trip as a map area and a side panel. Both widgets derive their
 * summary from the trip once, in the constructor, so a changed trip needs a new view. The view has
 * no layout of its own: arrange() sets the geometry by hand on each resize and tab change, either
 * side by side or as two tabbed pages. On a language or palette change the side panel rebuilds its
 * rows, while the view only renews its own texts and divider colour.
 */
#include "routing/ui/SavedRouteMapView.h"

#include "core/enums/EnumSupport.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/FontSizes.h"
#include "routing/planning/RoutingSharedTexts.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace savedRouteTexts {
constexpr TextPair noLine{"No route line was saved for this order.", "За тази заявка няма запазена линия на маршрута."};
constexpr TextPair stops{"Stops", "Престои"};
} // namespace savedRouteTexts

// Wraps long text and lets the user select it with the mouse, so addresses and figures can be
// copied.
QLabel* selectable(const QString& text, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The scale is relative to the label's inherited font, so headings grow with the application's
// font size.
QLabel* heading(const QString& text, qreal scale, QWidget* parent)
{
    QLabel* label = selectable(text, parent);
    QFont font = label->font();
    font = scaledBy(font, scale);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// The stop's number in a filled circle.
class StopNumberBadge : public QLabel {
public:
    // Takes the number as shown, counted from one. The radius of 13 is half of the fixed 26 pixel
    // side, which makes the square a circle; the two have to change together.
    StopNumberBadge(int number, const QColor& colour, const QColor& text, QWidget* parent)
        : QLabel(QString::number(number), parent)
    {
        setAlignment(Qt::AlignCenter);
        setFixedSize(26, 26);
        setStyleSheet(u"QLabel { background: %1; color: %2; border-radius: 13px; font-weight: 600; }"_s.arg(colour.name(), text.name()));
    }
};

} // namespace

// --- SavedRouteSidePanel ---

SavedRouteSidePanel::SavedRouteSidePanel(Trip trip, QWidget* parent)
    : QWidget(parent)
    , m_trip(std::move(trip))
    , m_summary(savedRouteSummary(m_trip))
{
    setObjectName(u"savedRouteSidePanel"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"savedRouteSideScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    // rebuild() finds the content widget through this layout, so the layout must be installed on
    // it before the first rebuild.
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(8);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    rebuild();
}

void SavedRouteSidePanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts and colours are written into the rows when they are built, so a new language or theme
    // needs new rows.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

void SavedRouteSidePanel::rebuild()
{
    // Every entry is a widget of its own; the old ones leave the screen at once.
    clearLayoutLater(m_column);
    // Only the layout's entries are cleared; the content widget itself stays in the scroll area
    // and becomes the parent of the new rows.
    QWidget* content = m_column->parentWidget();
    const AppStrings& s = AppStrings::of(this);
    const Language language = s.language();
    const AppTheme& theme = themeOf(this);

    m_column->addWidget(heading(s(commonTexts::plannedRoute), 1.2, content));
    // Adds one line of caption and value. The caption takes the spare width, which keeps the
    // values in line at the right edge.
    const auto figure = [&](const TextPair& label, const QString& value, const char* name) {
        auto* line = new QWidget(content);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        QLabel* caption = selectable(s(label), line);
        QPalette muted = caption->palette();
        muted.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
        caption->setPalette(muted);
        row->addWidget(caption, 1);
        QLabel* shown = selectable(value, line);
        shown->setObjectName(QString::fromLatin1(name));
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(shown);
        m_column->addWidget(line);
    };
    figure(commonTexts::totalDistance, formatLegDistance(m_summary.distanceMeters, language), "savedRouteDistance");
    figure(commonTexts::drivingTime, formatLegDuration(m_summary.durationSeconds, language), "savedRouteDuration");
    figure(commonTexts::totalTolls, formatEuro(m_summary.tollEuro, language), "savedRouteTolls");

    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.outlineVariant.name()));
    m_column->addWidget(divider);
    m_column->addWidget(heading(s(savedRouteTexts::stops), 1.05, content));
    // Without stops the loop below adds nothing, so this note is all that follows the heading.
    if (m_trip.activities.isEmpty()) {
        QLabel* none = selectable(s(commonTexts::noRouteStops), content);
        none->setObjectName(u"savedRouteNoStops"_s);
        m_column->addWidget(none);
    }
    // Object names count from zero and badges from one. Three stops give badges 1, 2 and 3, with
    // leg 1 after the first stop and leg 2 after the second.
    for (int i = 0; i < m_trip.activities.size(); ++i) {
        const TripActivity& stop = m_trip.activities[i];
        auto* row = new QWidget(content);
        row->setObjectName(u"savedRouteStop-%1"_s.arg(i));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        rowLayout->setSpacing(10);
        rowLayout->addWidget(new StopNumberBadge(i + 1, theme.scheme.primary, theme.scheme.onPrimary, row), 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        QLabel* type = selectable(enumLabel(stop.type, language), row);
        type->setObjectName(u"savedRouteStopType"_s);
        QPalette primary = type->palette();
        primary.setColor(QPalette::WindowText, theme.scheme.primary);
        type->setPalette(primary);
        QFont bold = type->font();
        bold.setWeight(QFont::DemiBold);
        type->setFont(bold);
        text->addWidget(type);
        // A missing name and one made only of spaces are treated alike: the row goes straight from
        // the type to the address.
        if (stop.companyName && !stop.companyName->trimmed().isEmpty()) {
            QLabel* company = selectable(*stop.companyName, row);
            company->setObjectName(u"savedRouteStopCompany"_s);
            text->addWidget(company);
        }
        QLabel* address = selectable(stop.address, row);
        address->setObjectName(u"savedRouteStopAddress"_s);
        text->addWidget(address);
        QLabel* schedule = selectable(stopScheduleText(stop, language), row);
        schedule->setObjectName(u"savedRouteStopSchedule"_s);
        QFont small = schedule->font();
        small = scaledBy(small, 0.85);
        schedule->setFont(small);
        text->addWidget(schedule);
        rowLayout->addLayout(text, 1);
        m_column->addWidget(row);
        // The last stop has no leg after it. The leg is read by index without a range check, so
        // the summary must hold an entry for each pair of neighbouring stops.
        if (i + 1 < m_trip.activities.size()) {
            const RouteLegSummary& leg = m_summary.legs[i];
            const QString figures = legSummaryText(leg, language);
            // A leg without figures still gets its line, ending in "1 · —" for the first leg, so
            // the numbering stays complete.
            QLabel* line = selectable(s(routingSharedTexts::leg) + QString::number(i + 1) + u" · "_s + (figures.isEmpty() ? u"—"_s : figures), content);
            line->setObjectName(u"savedRouteLeg-%1"_s.arg(i));
            // The indent is the badge width plus the row spacing, 26 + 10 = 36, so the leg lines
            // up with the stop's text.
            line->setContentsMargins(36, 0, 0, 0);
            QPalette muted = line->palette();
            muted.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
            line->setPalette(muted);
            m_column->addWidget(line);
        }
    }
    // Takes up the spare height, so that a short list stays at the top.
    m_column->addStretch(1);
}

// --- SavedRouteMapView ---

SavedRouteMapView::SavedRouteMapView(Trip trip, RouteMapView::Dependencies deps, QWidget* parent)
    : QWidget(parent)
    , m_summary(savedRouteSummary(trip))
{
    setObjectName(u"savedRouteMapView"_s);
    m_mapArea = new QWidget(this);
    m_mapArea->setObjectName(u"savedRouteMapArea"_s);
    auto* area = new QVBoxLayout(m_mapArea);
    area->setContentsMargins(0, 0, 0, 0);
    m_noLine = plainTextLabel(QString(), m_mapArea);
    m_noLine->setObjectName(u"savedRouteNoLine"_s);
    m_noLine->setAlignment(Qt::AlignCenter);
    m_noLine->setWordWrap(true);
    m_noLine->setContentsMargins(12, 10, 12, 10);
    const bool hasMarkers = !m_summary.markers.isEmpty();
    m_noLine->setVisible(!m_summary.hasRoute());
    // With neither line nor markers, this stretch and the one below centre the notice. With
    // markers only, the notice stands above the map; with a line it is hidden and the map fills
    // the area.
    if (!m_summary.hasRoute() && !hasMarkers)
        area->addStretch(1);
    area->addWidget(m_noLine);
    if (m_summary.hasRoute() || hasMarkers) {
        m_map = new RouteMapView(std::move(deps), m_mapArea);
        RouteMapInputs inputs;
        inputs.markers = m_summary.markers;
        if (m_summary.hasRoute())
            inputs.routes = {m_summary.routeLine};
        m_map->setInputs(std::move(inputs));
        area->addWidget(m_map, 1);
    } else {
        area->addStretch(1);
    }
    m_divider = new QWidget(this);
    m_divider->setObjectName(u"savedRouteDivider"_s);
    m_divider->setAutoFillBackground(true);
    // The trip is moved only here, after the summary has been made from it; nothing below may read
    // it.
    m_side = new SavedRouteSidePanel(std::move(trip), this);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(u"savedRouteTabs"_s);
    m_tabs->addTab(QString());
    m_tabs->addTab(QString());
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(true);
    // Without a saved line the narrow layout opens on the stops, even if there are markers to show
    // on the map.
    m_tabs->setCurrentIndex(m_summary.hasRoute() ? 0 : 1);
    // Connected after the tabs are filled and the first page is chosen, so that setup does not
    // trigger arrange(). The first arrangement comes with the first resize event.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { arrange(); });
    retranslate();
}

void SavedRouteMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void SavedRouteMapView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
}

void SavedRouteMapView::retranslate()
{
    // The tabs are added with empty texts and get their names here, so this must also run once
    // from the constructor. Index 0 is the map and index 1 the stops, as arrange() assumes.
    const AppStrings& s = AppStrings::of(this);
    m_noLine->setText(s(savedRouteTexts::noLine));
    m_tabs->setTabText(0, s(commonTexts::map));
    m_tabs->setTabText(1, s(savedRouteTexts::stops));
    QPalette palette = m_divider->palette();
    palette.setColor(QPalette::Window, themeOf(this).scheme.outlineVariant);
    m_divider->setPalette(palette);
}

void SavedRouteMapView::arrange()
{
    // At width 1000 the panel takes 360, the map 639 from the left, the divider the pixel at 639
    // and the panel starts at 640. At width 800 the panel is 310 and the map 489.
    m_sideBySide = width() >= kSideBySideFrom;
    if (m_sideBySide) {
        const int panel = width() >= kWidePanelFrom ? 360 : 310;
        m_tabs->hide();
        m_mapArea->setGeometry(0, 0, width() - panel - 1, height());
        m_divider->setGeometry(width() - panel - 1, 0, 1, height());
        m_side->setGeometry(width() - panel, 0, panel, height());
        m_mapArea->show();
        m_divider->show();
        m_side->show();
        return;
    }
    const int bar = m_tabs->sizeHint().height();
    m_tabs->setGeometry(0, 0, width(), bar);
    m_tabs->show();
    m_divider->hide();
    // The page height is held at zero when the window is lower than the tab bar. Both pages get
    // the same rectangle and the current tab decides which one is visible; its index is kept while
    // the wide layout hides the bar.
    const QRect page(0, bar, width(), std::max(0, height() - bar));
    const bool mapPage = m_tabs->currentIndex() == 0;
    m_mapArea->setGeometry(page);
    m_side->setGeometry(page);
    m_mapArea->setVisible(mapPage);
    m_side->setVisible(!mapPage);
}

} // namespace quorvane

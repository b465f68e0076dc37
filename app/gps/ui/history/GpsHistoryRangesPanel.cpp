/*
 * Shows a vehicle's GPS history as one scrolling column: a summary box, then either driving ranges
 * grouped by day or the list of stops. setInputs and setStops keep the new data and call rebuild
 * only when something differs; rebuild fills a fresh column through fillColumn and swaps it in
 * whole. Ranges first enter the column as empty places of a set height, and buildRowsInView turns
 * those near the visible area into real rows after layout, on show, resize and scroll. A label
 * pinned over the viewport repeats the current day's header, placed by updatePinnedHeader from
 * measured header positions. Both steps need a finished layout, so they wait for the next event
 * loop turn or force one through layOutContent.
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
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ScreenState.h"
#include "core/util/NumberText.h"
#include "core/util/SofiaTime.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/maps/ui/GpsHistoryMap.h"
#include "gps/ui/GpsUiTexts.h"
#include "gps/ui/SheetToggleHandle.h"

#include <QScrollBar>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kDetails{"History Details", "Детайли за историята"};
constexpr TextPair kMovement{"Movement", "Движение"};
constexpr TextPair kNoRanges{"No ranges detected", "Не са открити периоди"};
constexpr TextPair kNoRangesText{"No movement detected with ignition on", "Не е открито движение със запалено запалване"};
constexpr TextPair kNoPointsText{"Select a vehicle and date range", "Изберете превозно средство и период"};
// The trailing space and dash belong to the text, because fillColumn appends the day key directly
// to it.
constexpr TextPair kDetailedRanges{"Detailed Ranges - ", "Детайлни периоди - "};

// The history point at an instant (the points are in time order), or none.
const GpsHistoryPoint* historyPointAt(const QList<GpsHistoryPoint>& points, Instant at)
{
    // Binary search for the first point not earlier than the instant, so an unsorted list would
    // give wrong answers. Only an exact match counts, and of several points at the same instant
    // the first one wins. The result points into the caller's list and must not outlive a change
    // to it.
    const auto found = std::lower_bound(
        points.cbegin(), points.cend(), at, [](const GpsHistoryPoint& p, Instant t) { return p.happens < t; });
    return found != points.cend() && found->happens == at ? &*found : nullptr;
}

// Whole milliseconds rounded down, also before 1970, where integer division alone would round
// towards zero. For -1500 microseconds the quotient is -1 and the remainder -500, so the result is
// -2; for 1500 it is 1.
std::int64_t floorMillis(Instant t)
{
    const std::int64_t micros = t.toUtc().microsSinceEpoch();
    return micros / 1000 - (micros % 1000 < 0 ? 1 : 0);
}

// Zero takes the plural, as in "0 ranges". The Bulgarian plural is the form used after a number,
// which is why it differs from the one in kNoRanges.
QString rangesWord(int n, const AppStrings& s)
{
    return n == 1 ? s({"range", "период"}) : s({"ranges", "периода"});
}

// One line from the first to the last point: times, then duration and distance.
QWidget* compactSummary(const GpsRangeFigures& f, bool withDate, bool stacked, Language language, const AppTheme& theme,
    QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(u"gps-history-summary-compact"_s);
    // Beside the map the panel has half the window: the figures follow the times on their line
    // while both fit, and go under them when not, rather than widening the panel past its place.
    QLayout* layout = stacked ? static_cast<QLayout*>(new QVBoxLayout(box)) : new FlowLayout(box, 16, 4);
    layout->setContentsMargins(0, 4, 0, 0);
    // Only the stacked form needs its spacing set here; the flow layout got its gaps in its
    // constructor.
    if (stacked)
        layout->setSpacing(8);
    const QString muted = cssColor(theme.scheme.onSurfaceVariant);
    QLabel* times = historyViews::plainLabel(u"gps-history-summary-times"_s, box);
    times->setTextFormat(Qt::RichText);
    // With wrapping off the label keeps its full width, so a narrow panel moves the whole figures
    // label to the next line instead of breaking inside the times.
    times->setWordWrap(false);
    // The label is rich text, so the formatted times are escaped before they go between the tags.
    times->setText(u"<b>%1</b>&nbsp;&nbsp;<span style='color:%2'>-&gt;</span>&nbsp;&nbsp;<b>%3</b>"_s.arg(
        formatGpsPointTime(f.startTime, withDate, language).toHtmlEscaped(), muted,
        formatGpsPointTime(f.endTime, withDate, language).toHtmlEscaped()));
    QLabel* stats = historyViews::plainLabel(u"gps-history-summary-stats"_s, box);
    stats->setTextFormat(Qt::RichText);
    stats->setWordWrap(false);
    // The placeholders are numbered by argument, not by place in the text: %4 and %5 are the two
    // captions, %2 and %3 their values, and %1, the muted colour, is used twice.
    stats->setText(u"<span style='color:%1'>%4 </span>%2&nbsp;&nbsp;&nbsp;&nbsp;<span style='color:%1'>%5 </span><b>%3</b>"_s.arg(
        muted, formatGpsDuration(f.durationSeconds), formatGpsKm(f.distanceKm, language),
        TextPair{"Duration:", "Продължителност:"}.pick(language), TextPair{"Distance:", "Разстояние:"}.pick(language)));
    layout->addWidget(times);
    layout->addWidget(stats);
    return box;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Ranges panel

GpsHistoryRangesPanel::GpsHistoryRangesPanel(std::function<void(std::optional<GpsDrivingRange>)> selectRange,
    GpsHistoryWorkspaceActions* tollActions, QWidget* parent)
    : QWidget(parent), m_selectRange(std::move(selectRange))
{
    setObjectName(u"gps-history-ranges-panel"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setObjectName(u"gps-history-details-scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(u"gpsHistoryPanelBody"_s);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(12, 8, 12, 12);
    bodyColumn->setSpacing(6);
    // The header and the toll panel sit beside the rebuilt column, not in it, so a rebuild only
    // updates or hides them and the toll panel keeps its widgets.
    m_header = historyViews::plainLabel(u"gps-history-details-header"_s, body);
    m_header->hide();
    m_tolls = new GpsHistoryTollPanel(tollActions, body);
    m_tolls->hide();
    auto* rest = new QWidget(body);
    // This first column exists so that rebuild has something to replace; fillColumn works on
    // whatever m_column points to.
    m_column = new QVBoxLayout(rest);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    bodyColumn->addWidget(m_header);
    bodyColumn->addWidget(m_tolls);
    bodyColumn->addWidget(rest, 1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    // The pinned day header lies over the list's viewport and lets every press through.
    m_pinned = historyViews::plainLabel(u"gps-history-pinned-date-header"_s, scroll->viewport());
    // Without this the label would swallow taps and wheel turns meant for the rows beneath it.
    m_pinned->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pinned->setFixedHeight(kDayHeaderHeight);
    m_pinned->hide();
    // Rows are built before the header is placed, because a real row may differ in height from the
    // place it replaces and so move the day headers below it.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        buildRowsInView();
        updatePinnedHeader();
    });
    // With no points yet this shows the empty state until setInputs brings a track.
    rebuild();
}

void GpsHistoryRangesPanel::setInputs(const QList<GpsHistoryPoint>& points,
    const std::optional<GpsDrivingRange>& viewingRange, bool stacked, std::optional<Instant> selectedPointTime)
{
    // Another vehicle's track of the same span and count is another list: compared by content.
    const bool samePoints = !m_pointsSync.takePoints(points, false);
    // The last condition still allows a rebuild for an empty track when the column holds nothing
    // at all, so the empty state gets drawn even though no input changed.
    if (samePoints && viewingRange == m_viewing && stacked == m_stacked && selectedPointTime == m_selectedPointTime
        && !(points.isEmpty() && m_column->count() == 0))
        return;
    m_stacked = stacked;
    // In the bottom sheet the whole column is the one scroll view of the sheet.
    m_scroll->setObjectName(stacked ? u"gps-history-mobile-details-scroll"_s : u"gps-history-details-scroll"_s);
    m_selectedPointTime = selectedPointTime;
    // The ranges depend on the points alone, so a change of viewed range, layout or selected point
    // reuses them and only redraws.
    if (!samePoints) {
        m_points = points;
        m_ranges = gpsDrivingRanges(points);
    }
    m_viewing = viewingRange;
    rebuild();
}

GpsHistoryRangesPanel::~GpsHistoryRangesPanel() = default;

void GpsHistoryRangesPanel::setStopActions(
    std::function<void(const HistoryStop&)> selectStop, GpsHistoryPlaceNames::Lookup placeLookup)
{
    m_selectStop = std::move(selectStop);
    m_placeNames = std::make_unique<GpsHistoryPlaceNames>(std::move(placeLookup));
}

// Takes the stops found and the selected one. The selection is compared by key, so sending the
// same stop again with an equal scan does nothing.
void GpsHistoryRangesPanel::setStops(
    const HistoryStopScan& analysis, const std::optional<HistoryStop>& selected, bool longRange)
{
    const QString before = m_selectedStop ? m_selectedStop->key() : QString();
    const QString after = selected ? selected->key() : QString();
    if (analysis == m_stops && before == after && longRange == m_longRange)
        return;
    // Only a newly selected stop brings the stops tab forward. A repeated selection or a cleared
    // one leaves the tab the user chose, so later scans do not pull them away from the movement
    // list.
    if (selected && after != before)
        m_showStops = true;
    m_stops = analysis;
    m_selectedStop = selected;
    m_longRange = longRange;
    rebuild();
}

void GpsHistoryRangesPanel::setTolls(const HistoryTollPanelState& state, bool canCalculate)
{
    m_tolls->setInputs(state, canCalculate);
}

void GpsHistoryRangesPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts and colours are written into labels and style sheets when the widgets are built, so a
    // new language or palette reaches them only through a rebuild.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

void GpsHistoryRangesPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize keeps the existing rows. A taller panel may uncover places still waiting, and a new
    // width changes the header's geometry, so both are worked out again.
    schedulePinnedHeaderUpdate();
    scheduleRowBuild();
}

void GpsHistoryRangesPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // buildRowsInView does nothing while the panel is hidden, so rows put off during that time are
    // asked for again here.
    scheduleRowBuild();
}

void GpsHistoryRangesPanel::schedulePinnedHeaderUpdate()
{
    // After the rebuilt list is laid out.
    runOnceNextTurn(this, m_pinnedUpdateScheduled, [this] { updatePinnedHeader(); });
}

// Collects where the day headers stand relative to the viewport, lets pinnedDayHeader choose the
// day, and copies that header's text and width onto the pinned label. No label is shown in the
// stops tab or before a header is reached.
void GpsHistoryRangesPanel::updatePinnedHeader()
{
    // Headers are measured where they stand now, rows built since included.
    if (isVisible())
        layOutContent();
    QWidget* viewport = m_scroll->viewport();
    QList<QString> keys;
    QList<std::pair<QString, int>> tops;
    const QLabel* widthFrom = nullptr;
    for (const auto& [key, header] : std::as_const(m_dayHeaders)) {
        keys.append(key);
        if (header && header->isVisibleTo(this)) {
            // The position is in viewport coordinates: a header 300 pixels down the content,
            // scrolled by 340, has a top of -40.
            tops.append({key, header->mapTo(viewport, QPoint(0, 0)).y()});
            // Any visible header will do for the left edge and width, since they all fill the same
            // column.
            widthFrom = header;
        }
    }
    const std::optional<PinnedDayHeader> pinned = m_showStops ? std::nullopt : pinnedDayHeader(keys, tops);
    if (!pinned || !pinned->reached || !widthFrom) {
        m_pinnedState.reset();
        m_pinned->hide();
        return;
    }
    const QRect at(widthFrom->mapTo(viewport, QPoint(0, 0)).x(), pinned->offset, widthFrom->width(), kDayHeaderHeight);
    if (pinned == m_pinnedState && m_pinned->geometry() == at && m_pinned->isVisibleTo(viewport))
        return;
    m_pinnedState = pinned;
    m_pinned->setText(m_dayHeaderTexts.value(pinned->dayKey));
    m_pinned->setProperty("dayKey", pinned->dayKey);
    m_pinned->setGeometry(at);
    m_pinned->show();
    // The scrolled content is a child of the same viewport, so the label has to be on top of it to
    // be seen.
    m_pinned->raise();
}

// Replaces the whole column with one made from the current state. A call that arrives while
// fillColumn is running is dropped, not queued, so state must be set before rebuild is called.
void GpsHistoryRangesPanel::rebuild()
{
    if (m_rebuilding || !m_column)
        return;
    // These refer to widgets of the old column and must be emptied before fillColumn adds the new
    // ones.
    m_dayHeaders.clear();
    m_dayHeaderTexts.clear();
    m_pendingRows.clear();
    schedulePinnedHeaderUpdate();
    // The column is built anew in a container not shown yet and shown once whole: a widget added
    // to a shown list is shown on its own later, each such show laying out the whole list again.
    QWidget* oldColumn = m_column->parentWidget();
    auto* column = new QWidget(oldColumn->parentWidget());
    column->hide();
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    fillColumn();
    // replaceWidget puts the new column into the old one's slot and returns the old layout item,
    // which now belongs to the caller and is deleted here.
    if (QLayout* outer = m_scroll->widget()->layout())
        delete outer->replaceWidget(oldColumn, column);
    // A rebuild can start from a tap on a tab or card inside this very column, whose handler is
    // still running, so a plain delete here would destroy the sender in the middle of its own
    // signal.
    historyViews::retire(oldColumn);
    column->show();
    // When visible, the rows are built at once so the new column does not first appear as empty
    // places.
    if (isVisible())
        buildRowsInView();
    else
        scheduleRowBuild();
}

// Fills m_column from top to bottom for the current state. m_rebuilding is set for the whole run,
// and each way out has to clear it, or all later rebuilds and row builds would be refused.
void GpsHistoryRangesPanel::fillColumn()
{
    m_rebuilding = true;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const Language language = s.language();
    QWidget* body = m_column->parentWidget();

    m_tolls->setVisible(!m_points.isEmpty());
    m_header->setVisible(!m_points.isEmpty());
    if (m_points.isEmpty()) {
        m_column->addWidget(historyViews::statusView(u"gps-history-panel-empty"_s, materialIcon::history, 48, theme.scheme.onSurfaceVariant,
            s(historyViews::kEmptyTitle), s(kNoPointsText), body));
        m_rebuilding = false;
        return;
    }
    const int n = int(m_ranges.size());
    m_header->setText(s(kDetails) + u" · "_s + QString::number(n) + u' ' + rangesWord(n, s));
    m_header->setFont(theme.font(TextStyleRole::titleMedium));

    // The summary runs from the start of the first range to the end of the last, whichever range
    // is being viewed.
    if (!m_ranges.isEmpty()) {
        const GpsHistoryPoint* first = historyPointAt(m_points, m_ranges.constFirst().startTime);
        const GpsHistoryPoint* last = historyPointAt(m_points, m_ranges.constLast().endTime);
        auto* summary = new QFrame(body);
        summary->setObjectName(u"gps-history-summary"_s);
        summary->setStyleSheet(u"QFrame#gps-history-summary { border: 1px solid %1; border-radius: 8px; }"_s.arg(
            cssColor(theme.scheme.outlineVariant)));
        auto* summaryColumn = new QVBoxLayout(summary);
        summaryColumn->setContentsMargins(10, 6, 10, 10);
        auto* head = new historyViews::TapCard(
            [this] {
                // Tapping the summary while a single range is viewed also drops that selection, by
                // passing no range, before the card opens or closes.
                if (m_viewing && m_selectRange)
                    m_selectRange(std::nullopt);
                m_summaryExpanded = !m_summaryExpanded;
                rebuild();
            },
            summary);
        head->setObjectName(u"gps-history-total-summary"_s);
        auto* headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(0, 0, 0, 0);
        auto* calendar = new MaterialIconLabel(materialIcon::dateRange, 18, head);
        calendar->setColor(theme.scheme.primary);
        headRow->addWidget(calendar);
        QLabel* title = historyViews::plainLabel(u"gps-history-summary-title"_s, head);
        title->setText(s({"Total Range Summary", "Обобщение на периода"}));
        title->setStyleSheet(u"font-weight: 600;"_s);
        headRow->addWidget(title, 1);
        if (m_viewing) {
            auto* filterIcon = new MaterialIconLabel(materialIcon::filterAlt, 18, head);
            filterIcon->setColor(theme.scheme.primary);
            headRow->addWidget(filterIcon);
        }
        auto* expandIcon =
            new MaterialIconLabel(m_summaryExpanded ? materialIcon::expandLess : materialIcon::expandMore, 20, head);
        expandIcon->setColor(theme.scheme.onSurfaceVariant);
        headRow->addWidget(expandIcon);
        summaryColumn->addWidget(head);
        // Without a point at exactly both instants there are no figures, and the box shows its
        // title row alone.
        if (first && last) {
            const GpsRangeFigures figures = gpsHistorySummaryFigures(*first, *last);
            const bool withDate = spansTwoDays(figures.startTime, figures.endTime);
            // The two keys are fixed, so an address opened in the summary stays open across
            // rebuilds.
            summaryColumn->addWidget(m_summaryExpanded
                    ? rangeCard(figures, withDate, u"day_summary_first"_s, u"day_summary_last"_s, summary)
                    : compactSummary(figures, withDate, m_stacked, language, theme, summary));
        }
        m_column->addWidget(summary);
    }

    auto* tabs = new QWidget(body);
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    QPushButton* movement =
        variantButton(u"gps-history-movement-tab"_s, s(kMovement), m_showStops ? "outlined" : "filled", tabs);
    QPushButton* stopsTab = variantButton(u"gps-history-stops-tab"_s,
        s({"Stops (", "Престои ("}) + QString::number(m_stops.stops.size()) + u')', m_showStops ? "filled" : "outlined", tabs);
    connect(movement, &QPushButton::clicked, this, [this] {
        // exchange returns the previous value, so pressing the tab that is already active does not
        // rebuild.
        if (std::exchange(m_showStops, false))
            rebuild();
    });
    connect(stopsTab, &QPushButton::clicked, this, [this] {
        if (!std::exchange(m_showStops, true))
            rebuild();
    });
    tabRow->addWidget(movement);
    tabRow->addWidget(stopsTab);
    tabRow->addStretch();
    m_column->addWidget(tabs);

    if (m_showStops) {
        addStops(body);
        m_rebuilding = false;
        return;
    }
    if (m_ranges.isEmpty()) {
        m_column->addWidget(historyViews::statusView(u"gps-history-no-ranges"_s, materialIcon::route, 40, theme.scheme.onSurfaceVariant,
            s(kNoRanges), s(kNoRangesText), body));
        m_column->addStretch();
        m_rebuilding = false;
        return;
    }
    for (const GpsDrivingDay& day : groupDrivingRangesByDay(m_ranges)) {
        QLabel* dayHeader = historyViews::plainLabel(u"gps-history-date-header-"_s + day.dayKey, body);
        const int count = int(day.ranges.size());
        // For a day with two ranges the text is "Detailed Ranges - ", the day key and " (2
        // ranges)".
        dayHeader->setText(s(kDetailedRanges) + day.dayKey + u" ("_s + QString::number(count) + u' ' + rangesWord(count, s)
            + u')');
        dayHeader->setMinimumHeight(kDayHeaderHeight);
        dayHeader->setStyleSheet(u"QLabel { font-weight: 600; border-bottom: 1px solid %1; background: %2; }"_s.arg(
            cssColor(theme.scheme.outlineVariant), cssColor(withAlpha(theme.scheme.surface, 0.5))));
        m_column->addWidget(dayHeader);
        m_dayHeaders.append({day.dayKey, dayHeader});
        m_dayHeaderTexts.insert(day.dayKey, dayHeader->text());
        // Styled once per fill, at the first day, so the pinned label picks up the colours of a
        // changed theme as well.
        if (m_dayHeaders.size() == 1) {
            // The pinned copy has an opaque background.
            m_pinned->setStyleSheet(u"QLabel { font-weight: 600; border-bottom: 1px solid %1; background: %2; }"_s.arg(
                cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surface)));
        }
        for (const GpsDrivingRange& range : day.ranges) {
            // A long history holds a thousand ranges: a row is built when it comes into view.
            auto* place = new QWidget(body);
            place->setObjectName(u"gps-history-range-place"_s);
            // Until a real row has been measured, three header heights serve as the guess. The
            // places give the scroll bar a length close to the final one.
            place->setFixedHeight(m_rowHeight > 0 ? m_rowHeight : kDayHeaderHeight * 3);
            m_column->addWidget(place);
            m_pendingRows.append({place, range});
        }
    }
    m_column->addStretch();
    m_rebuilding = false;
}

// Asks for a row build on the next turn, or not at all when no place is waiting.
void GpsHistoryRangesPanel::scheduleRowBuild()
{
    if (m_pendingRows.isEmpty())
        return;
    // After the list is laid out, where the places are known.
    runOnceNextTurn(this, m_rowBuildScheduled, [this] { buildRowsInView(); });
}

// Builds the tappable row for one range, marked if it is the viewed range or holds the point
// selected on the map. The range is captured by value, since m_ranges may be replaced while the
// row still exists.
QWidget* GpsHistoryRangesPanel::rangeRow(const GpsDrivingRange& range, QWidget* parent)
{
    const AppTheme& theme = themeOf(this);
    auto* row = new historyViews::TapCard(
        [this, range] {
            if (m_selectRange)
                m_selectRange(range);
        },
        parent);
    const std::int64_t startMs = floorMillis(range.startTime);
    row->setObjectName(u"gps-history-range-"_s + QString::number(startMs));
    const bool selected = m_viewing && *m_viewing == range;
    // Both ends count as inside, so a point exactly at the start or the end marks the row.
    const bool holdsPoint = m_selectedPointTime && !(*m_selectedPointTime < range.startTime)
        && !(range.endTime < *m_selectedPointTime);
    row->setProperty("selectedRange", selected);
    row->setProperty("holdsMapPoint", holdsPoint);
    // The selector uses the object name, which must therefore be set before this line; it keeps
    // the border off the frames inside the row. A row that is both selected and holds the point
    // gets the selected look, while the two properties still report each fact.
    row->setStyleSheet(u"QFrame#%1 { border: none; border-bottom: 1px solid %2; %3 }"_s.arg(row->objectName(),
        cssColor(withAlpha(theme.scheme.outline, 0.5)),
        selected ? u"background: %1; border-left: 3px solid %2;"_s.arg(cssColor(withAlpha(theme.scheme.primary, 0.2)),
                       cssColor(theme.scheme.primary))
                 : holdsPoint ? u"background: %1;"_s.arg(cssColor(withAlpha(theme.scheme.primary, 0.1)))
                              : QString()));
    auto* rowColumn = new QVBoxLayout(row);
    rowColumn->setContentsMargins(8, 8, 8, 8);
    // An end without a point at its exact instant is passed as null.
    const GpsRangeFigures figures =
        gpsDrivingRangeFigures(range, historyPointAt(m_points, range.startTime), historyPointAt(m_points, range.endTime));
    // The date is left out because the day header above the rows already gives it.
    rowColumn->addWidget(rangeCard(figures, false, u"start_"_s + QString::number(startMs),
        u"end_"_s + QString::number(floorMillis(range.endTime)), row));
    return row;
}

// Sizes and lays out the content now instead of waiting for Qt's posted layout request, so
// positions read right after it are current. The height is the larger of viewport and content:
// content of 2400 in a viewport of 600 gives 2400, content of 200 gives 600.
void GpsHistoryRangesPanel::layOutContent()
{
    // The column at its full height, as the scroll view sizes it, with its entries placed.
    QWidget* content = m_scroll->widget();
    const int width = m_scroll->viewport()->width();
    const int height = std::max(m_scroll->viewport()->height(),
        content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height());
    if (content->size() != QSize(width, height))
        content->resize(width, height);
    if (content->layout())
        content->layout()->activate();
}

// Swaps waiting places for real rows within one view height above and below the visible area.
// Places further away stay in m_pendingRows for a later scroll, resize or show.
void GpsHistoryRangesPanel::buildRowsInView()
{
    if (m_pendingRows.isEmpty() || m_rebuilding || !isVisible())
        return;
    QWidget* body = m_column->parentWidget();
    layOutContent();
    QWidget* viewport = m_scroll->viewport();
    // The floor of 400 keeps a useful window when the viewport is very small or not yet sized.
    // With a height of 600 the window runs from -600 to 1200; with 100 it runs from -400 to 800.
    const int viewHeight = std::max(viewport->height(), 400);
    const int top = -viewHeight;
    const int bottom = 2 * viewHeight;
    bool built = false;
    // The index moves on only past places left waiting; removing an entry brings the next one to
    // the same index.
    for (qsizetype i = 0; i < m_pendingRows.size();) {
        QWidget* place = m_pendingRows[i].place;
        if (!place) {
            m_pendingRows.removeAt(i);
            continue;
        }
        const int y = place->mapTo(viewport, QPoint(0, 0)).y();
        // With the window from -600 to 1200, a place at -700 that is 120 high ends at -580 and is
        // built, while one at 1250 waits.
        if (y + place->height() < top || y > bottom) {
            ++i;
            continue;
        }
        QWidget* row = rangeRow(m_pendingRows[i].range, body);
        // The row goes in at the index of its place, which keeps it in time order under its own
        // day header.
        const int index = m_column->indexOf(place);
        m_column->insertWidget(index, row);
        historyViews::retire(place);
        m_pendingRows.removeAt(i);
        if (m_rowHeight <= 0) {
            // The rows share one shape: the first tells the height of the places still waiting.
            m_rowHeight = row->sizeHint().height();
            // The entry just built is already out of the list, so only places still waiting are
            // resized.
            for (const PendingRow& pending : std::as_const(m_pendingRows))
                if (pending.place)
                    pending.place->setFixedHeight(m_rowHeight);
        }
        built = true;
    }
    if (built)
        schedulePinnedHeaderUpdate();
}

// Adds the list of stops in place of the ranges. The stop action is looked up at the tap, so one
// set after the list was built still applies.
void GpsHistoryRangesPanel::addStops(QWidget* body)
{
    auto* list = new GpsStopsByDayList(m_stops, m_selectedStop, m_longRange,
        [this](const HistoryStop& stop) {
            if (m_selectStop)
                m_selectStop(stop);
        },
        m_placeNames.get(), body);
    m_column->addWidget(list);
    m_column->addStretch();
    // Called after the list is in the column, since scrolling to a stop needs the list inside the
    // scroll area.
    list->revealSelected(m_scroll);
}

// Opens or closes the address block with this key. remove reports whether the key was there, so
// one lookup decides between closing and opening. The state lives in the key set because the
// rebuild replaces the widgets.
void GpsHistoryRangesPanel::toggleExpanded(const QString& key)
{
    if (!m_expandedKeys.remove(key))
        m_expandedKeys.insert(key);
    rebuild();
}

// Builds the full card: both ends with time and place, the odometer readings and the figures. The
// two keys must be unique in the column, as ends sharing a key would open and close together.
QWidget* GpsHistoryRangesPanel::rangeCard(
    const GpsRangeFigures& f, bool withDate, const QString& firstKey, const QString& lastKey, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const Language language = s.language();
    const QString muted = cssColor(theme.scheme.onSurfaceVariant);
    auto* card = new QWidget(parent);
    card->setObjectName(u"gps-history-range-card"_s);

    auto* ends = new QWidget(card);
    auto* endsColumn = new QVBoxLayout(ends);
    endsColumn->setContentsMargins(0, 0, 0, 0);
    endsColumn->setSpacing(8);
    const auto end = [&](const QString& key, Instant time, LatLng position, const std::optional<QString>& address) {
        auto* block = new QWidget(ends);
        block->setObjectName(u"gps-history-end-"_s + key);
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        QLabel* when = historyViews::plainLabel(u"gps-history-end-time"_s, block);
        when->setText(formatGpsPointTime(time, withDate, language));
        when->setStyleSheet(u"font-weight: 700;"_s);
        column->addWidget(when);
        // The tap handler copies the key, because it runs long after this function and its
        // references are gone.
        column->addWidget(new GpsLocationLines(position, address, m_placeNames.get(), m_expandedKeys.contains(key),
            [this, key] { toggleExpanded(key); }, block));
        endsColumn->addWidget(block);
    };
    end(firstKey, f.startTime, f.startPosition, f.startAddress);
    end(lastKey, f.endTime, f.endPosition, f.endAddress);

    // Adds a muted caption with its value below it; owner must be the widget that carries the
    // column's layout.
    const auto figure = [&](QVBoxLayout* column, QWidget* owner, const QString& key, const QString& label,
                            const QString& value, bool bold) {
        QLabel* name = historyViews::plainLabel(key + u"-label"_s, owner);
        name->setText(label);
        name->setStyleSheet(u"color: %1;"_s.arg(muted));
        QLabel* text = historyViews::plainLabel(key, owner);
        text->setText(value);
        text->setWordWrap(false);
        if (bold)
            text->setStyleSheet(u"font-weight: 700;"_s);
        column->addWidget(name);
        column->addWidget(text);
        column->addSpacing(8);
    };
    auto* odometer = new QWidget(card);
    auto* odometerColumn = new QVBoxLayout(odometer);
    odometerColumn->setContentsMargins(0, 0, 0, 0);
    odometerColumn->setSpacing(0);
    // A missing odometer reading keeps its caption with an empty value, so this block has the same
    // shape in each card.
    figure(odometerColumn, odometer, u"gps-history-odometer-start"_s, s({"Beginning odometer:", "Начален километраж:"}),
        f.startOdometerKm ? formatGpsKm(*f.startOdometerKm, language) : QString(), false);
    figure(odometerColumn, odometer, u"gps-history-odometer-end"_s, s({"Ending odometer:", "Краен километраж:"}),
        f.endOdometerKm ? formatGpsKm(*f.endOdometerKm, language) : QString(), false);
    odometerColumn->addStretch();
    auto* stats = new QWidget(card);
    auto* statsColumn = new QVBoxLayout(stats);
    statsColumn->setContentsMargins(0, 0, 0, 0);
    statsColumn->setSpacing(0);
    figure(statsColumn, stats, u"gps-history-duration"_s, s({"Duration:", "Продължителност:"}), formatGpsDuration(f.durationSeconds), false);
    figure(statsColumn, stats, u"gps-history-distance"_s, s({"Distance:", "Разстояние:"}), formatGpsKm(f.distanceKm, language), true);
    // Unlike the odometer, fuel and average consumption are left out entirely when unknown. Fuel
    // is shown with two decimals and the average with one: 7.456 becomes 7.46, and 6.27 becomes
    // 6.3.
    if (f.fuelUsedLiters)
        figure(statsColumn, stats, u"gps-history-fuel-used"_s, s({"Fuel used:", "Изразходвано гориво:"}),
            QString::number(*f.fuelUsedLiters, 'f', 2) + s(sharedTexts::litres), false);
    if (f.averageLitersPer100Km)
        figure(statsColumn, stats, u"gps-history-average"_s, s({"Avg consumption:", "Среден разход:"}),
            QString::number(*f.averageLitersPer100Km, 'f', 1) + s(sharedTexts::litresPer100Km), false);
    // The stretch holds the figures at the top when the neighbouring block is taller.
    statsColumn->addStretch();

    // Stacked, the two ends come first and the odometer and figures share the width below them
    // equally. Otherwise all three stand side by side, and only the ends take up spare width.
    if (m_stacked) {
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(ends);
        column->addSpacing(12);
        auto* figures = new QHBoxLayout;
        figures->setSpacing(16);
        figures->addWidget(odometer, 1);
        figures->addWidget(stats, 1);
        column->addLayout(figures);
    } else {
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        row->addWidget(ends, 1);
        row->addWidget(odometer);
        row->addWidget(stats);
    }
    return card;
}

} // namespace quorvane

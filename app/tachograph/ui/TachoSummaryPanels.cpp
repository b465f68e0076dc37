/*
 * Builds the tiles and framed panels that show a day's and a period's tachograph totals, and the
 * widget that places the two panels together. Data flows one way: a record or a set of totals
 * becomes a list of metrics, each metric a tile, and the tiles go into one wrapping widget inside
 * a titled frame. Values are read once while building and nothing here updates a finished panel,
 * so new figures need new panels. Widgets are first created under the caller's parent, which also
 * supplies palette and texts, and are then moved into the panel that owns them.
 */
#include "tachograph/ui/TachoSummaryPanels.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "tachograph/data/TachographSharedTexts.h"
#include "tachograph/ui/DayActivityStrip.h"
#include "tachograph/ui/TachoDayViewParts.h"

#include "core/format/DateTimeFormat.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// The summary tiles name availability and driving their own way.
QString metricLabel(const AppStrings& s, TachoActivityType type)
{
    using namespace tachoDayTexts;
    // The unknown type leaves the switch and shares the fallback text below with values outside
    // the enumeration.
    switch (type) {
    case TachoActivityType::rest: return s(tachographSharedTexts::rest);
    case TachoActivityType::availability: return s(commonTexts::availability);
    case TachoActivityType::work: return s(tachographSharedTexts::work);
    case TachoActivityType::driving: return s(tachographSharedTexts::driving);
    case TachoActivityType::unknown: break;
    }
    return s(commonTexts::unknown);
}

} // namespace

// Each optional field of the metric wins over what its type would give, so a tile can borrow a
// type and still show another label, text, icon or colour.
QWidget* makeSummaryMetricTile(const SummaryMetric& metric, QWidget* parent)
{
    using namespace tachoDayTexts;
    const AppPalette& p = AppPalette::of(parent);
    const AppStrings& s = AppStrings::of(parent);
    const QColor color = metric.color.value_or(tachoActivityColor(metric.type, p));
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("tachoMetricTile"));
    // The style sheet below does not select on this property; the border is picked from the metric
    // at build time, so changing the property later does not restyle the tile.
    tile->setProperty("overLimit", metric.overLimit);
    tile->setMinimumWidth(132);
    tile->setMaximumWidth(190);
    // The selector names the tile itself, which keeps its border and background off the labels
    // inside it. Over the limit the border is 2 px in the overdue colour, otherwise 1 px in
    // neutral grey.
    tile->setStyleSheet(QStringLiteral("QFrame#tachoMetricTile { background: %1; border: %2px solid %3; border-radius: 8px; }")
                            .arg(cssColor(themeOf(parent).scheme.surface))
                            .arg(metric.overLimit ? 2 : 1)
                            .arg(cssColor(metric.overLimit ? p.statusOverdue : p.neutral200)));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->addWidget(tachoDayParts::iconTile(metric.icon.value_or(tachoDayParts::activityGlyph(metric.type)), color, p.neutral100, 36, 20, 6, tile));
    // The stretch pushes the limit badge, when there is one, to the right edge opposite the icon.
    top->addStretch(1);
    if (metric.overLimit) {
        auto* badge = new QFrame(tile);
        badge->setObjectName(QStringLiteral("tachoLimitBadge"));
        badge->setToolTip(s(limitTip));
        badge->setStyleSheet(QStringLiteral("QFrame#tachoLimitBadge { background: %1; border-radius: 4px; }")
                                 .arg(cssColor(withAlpha(p.statusOverdue, 0.1))));
        auto* row = new QHBoxLayout(badge);
        row->setContentsMargins(8, 4, 8, 4);
        row->setSpacing(4);
        row->addWidget(tachoDayParts::iconLabel(materialIcon::warning, p.statusOverdue, 14, badge));
        row->addWidget(tachoDayParts::styledText(s(limit), QStringLiteral("tachoLimitText"), badge, QFont::DemiBold, p.statusOverdue));
        top->addWidget(badge);
    }
    column->addLayout(top);
    column->addSpacing(12);
    QLabel* label = tachoDayParts::styledText(metric.label.value_or(metricLabel(s, metric.type)), QStringLiteral("tachoMetricLabel"), tile, QFont::Medium);
    column->addWidget(label);
    // A given text replaces the minutes altogether, which is how a distance fits into a tile made
    // for durations.
    column->addSpacing(4);
    QLabel* value = tachoDayParts::styledText(metric.valueText.value_or(formatTachoMinutes(metric.minutes, s.language())), QStringLiteral("tachoMetricValue"), tile,
                               QFont::Bold, color, 1.15);
    // The letter spacing is changed on a copy of the label's font, so it takes effect only once
    // the copy is set back.
    QFont font = value->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    value->setFont(font);
    column->addWidget(value);
    return tile;
}

// The children appear from top to bottom in list order and become the panel's own, so the caller
// must neither delete them nor reuse them elsewhere.
QWidget* makeTachoSummaryPanel(const QString& key, const QString& title, const QString& subtitle, char16_t icon,
                               const QList<QWidget*>& children, QWidget* parent)
{
    const AppPalette& p = AppPalette::of(parent);
    auto* panel = new QFrame(parent);
    outlineFrame(panel, key, p.neutral200, 10);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(tachoDayParts::iconTile(icon, p.accentDark, p.neutral100, 36, 20, 6, panel));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(tachoDayParts::styledText(title, QStringLiteral("tachoSummaryTitle"), panel, QFont::DemiBold));
    // With an empty subtitle no label is added, so the title is not followed by a blank line.
    if (!subtitle.isEmpty())
        texts->addWidget(tachoDayParts::styledText(subtitle, QStringLiteral("tachoSummarySubtitle"), panel, QFont::Normal, p.neutral500, 0.9));
    head->addLayout(texts, 1);
    column->addLayout(head);
    column->addSpacing(12);
    for (QWidget* child : children) {
        child->setParent(panel);
        column->addWidget(child);
    }
    return panel;
}

namespace {

// Gathers the tiles under one widget that a panel can take as a single child; the tiles belong to
// it and move along when it gets a new parent.
QWidget* metricWrap(const QList<SummaryMetric>& metrics, QWidget* parent)
{
    auto* wrap = new QWidget(parent);
    auto* flow = new FlowLayout(wrap, 8);
    for (const SummaryMetric& metric : metrics)
        flow->addWidget(makeSummaryMetricTile(metric, wrap));
    return wrap;
}

} // namespace

// Without a record the four activity tiles still appear with zero minutes, while the distance, the
// vehicles and the subtitle's date are left out.
QWidget* makeDailySummaryPanel(const std::optional<TachoDailyRecord>& record, QWidget* parent)
{
    using namespace tachoDayTexts;
    const AppStrings& s = AppStrings::of(parent);
    QList<SummaryMetric> metrics;
    const qint64 drivingMinutes = record ? record->totalDrivingMinutes : 0;
    // The comparison is strict: 600 minutes of driving is still within the limit, 601 gets the
    // badge and the thicker border.
    metrics.append(SummaryMetric{.type = TachoActivityType::driving, .minutes = drivingMinutes, .overLimit = drivingMinutes > 600});
    metrics.append(SummaryMetric{.type = TachoActivityType::rest, .minutes = record ? record->totalRestMinutes : 0});
    metrics.append(SummaryMetric{.type = TachoActivityType::work, .minutes = record ? record->totalWorkMinutes : 0});
    metrics.append(SummaryMetric{.type = TachoActivityType::availability, .minutes = record ? record->totalAvailabilityMinutes : 0});
    // Distance has no activity type of its own, so it borrows driving, whose colour it keeps here.
    // The test is for presence, so a recorded distance of 0 still gets a tile.
    if (record && record->distanceKm)
        metrics.append(SummaryMetric{.type = TachoActivityType::driving, .label = s(commonTexts::distance), .valueText = formatDistanceKm(*record->distanceKm, s.language()),
                                     .icon = materialIcon::route});
    auto* wrap = metricWrap(metrics, parent);
    QList<QWidget*> children{wrap};
    if (record && !record->vehicleRegistrations.isEmpty()) {
        QLabel* vehicles = plainTextLabel(s(dayVehicles).arg(record->vehicleRegistrations.join(QStringLiteral(", "))),
            QStringLiteral("tachoDayVehicles"), parent);
        vehicles->setWordWrap(true);
        vehicles->setContentsMargins(0, 8, 0, 0);
        children.append(vehicles);
    }
    return makeTachoSummaryPanel(QStringLiteral("tacho-daily-summary-panel"), s(dailySummary),
                                 record ? formatTachoDay(tachoRecordDay(record->date), s.language()) : QString(), materialIcon::calendarToday, children, parent);
}

QWidget* makePeriodSummaryPanel(const TachoActivityTotals& totals, const std::optional<TachoDayRange>& range, const QString& title,
                                const std::optional<QString>& emptyMessage, char16_t icon, QWidget* parent)
{
    using namespace tachoDayTexts;
    const AppStrings& s = AppStrings::of(parent);
    const AppPalette& p = AppPalette::of(parent);
    QList<QWidget*> children;
    // A distance that is present counts as content even at 0, so four zero totals with a distance
    // of 0 are not empty.
    const bool empty = totals.drivingMinutes == 0 && totals.restMinutes == 0 && totals.workMinutes == 0 && totals.availabilityMinutes == 0
                       && !totals.distanceKm;
    // The message is placed above the tiles and does not replace them; an empty period still shows
    // its four zeros.
    if (emptyMessage && empty) {
        QLabel* message = tachoDayParts::styledText(*emptyMessage, QStringLiteral("tachoPeriodEmpty"), parent, QFont::Normal, p.neutral500, 0.9);
        message->setWordWrap(true);
        message->setContentsMargins(0, 0, 0, 8);
        children.append(message);
    }
    // These tiles carry fixed colours, so unlike the daily ones they do not follow the palette.
    // None sets the limit flag, since the 600-minute limit is applied to a single day only.
    QList<SummaryMetric> metrics{
        SummaryMetric{.type = TachoActivityType::driving, .minutes = totals.drivingMinutes, .label = s(tachographSharedTexts::driving), .icon = materialIcon::localShipping, .color = QColor(0x3E7DDC)},
        SummaryMetric{.type = TachoActivityType::rest, .minutes = totals.restMinutes, .label = s(tachographSharedTexts::rest), .icon = materialIcon::hotel, .color = QColor(0x2FA56A)},
        SummaryMetric{.type = TachoActivityType::work, .minutes = totals.workMinutes, .label = s(tachographSharedTexts::work), .icon = materialIcon::work, .color = QColor(0xD8940F)},
        SummaryMetric{.type = TachoActivityType::availability, .minutes = totals.availabilityMinutes, .label = s(commonTexts::availability), .icon = materialIcon::schedule,
         .color = QColor(0x64748B)},
    };
    if (totals.distanceKm)
        metrics.append(SummaryMetric{.type = TachoActivityType::driving, .label = s(commonTexts::distance), .valueText = formatDistanceKm(*totals.distanceKm, s.language()),
                                     .icon = materialIcon::route, .color = QColor(0x475569)});
    children.append(metricWrap(metrics, parent));
    // Without a range the subtitle stays empty and the panel shows its title alone.
    const QString subtitle = range ? formatTachoDay(range->start, s.language()) + QStringLiteral(" – ") + formatTachoDay(range->end, s.language()) : QString();
    return makeTachoSummaryPanel(QStringLiteral("tacho-period-summary-panel"), title.isEmpty() ? s(periodSummary) : title, subtitle, icon,
                                 children, parent);
}

// The panels are built under the outer parent when there is one, else under this widget, and are
// then taken over here. The stacked form is the starting point; the first resize to a wide enough
// size switches it.
SummaryPanels::SummaryPanels(std::optional<TachoDailyRecord> record, TachoActivityTotals totals, std::optional<TachoDayRange> range,
                             QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tachoSummaryPanels"));
    m_daily = makeDailySummaryPanel(record, parent ? parent : this);
    m_period = makePeriodSummaryPanel(totals, range, QString(), std::nullopt, materialIcon::dateRange, parent ? parent : this);
    m_daily->setParent(this);
    m_period->setParent(this);
    arrange(false);
}

void SummaryPanels::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The limit is inclusive: 1199 px stays stacked, 1200 px goes side by side. Rearranging only
    // on a change spares a new layout for every resize step.
    const bool side = event->size().width() >= 1200;
    if (side != m_sideBySide)
        arrange(side);
}

void SummaryPanels::arrange(bool sideBySide)
{
    // The sideways flag starts as false, so without the second flag the constructor's stacked call
    // would return here and leave the panels without a layout.
    if (m_arranged && sideBySide == m_sideBySide)
        return;
    m_sideBySide = sideBySide;
    m_arranged = true;
    // A widget holds one layout at a time, so the old one must go before the new one is installed.
    // Deleting a layout leaves its widgets alive as children of this widget, so the same two
    // panels are placed again. On the first call there is none, and deleting null does nothing.
    delete layout();
    // The cast gives both branches a common type; pointers to the two box layouts do not convert
    // to each other.
    QBoxLayout* box = sideBySide ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(16);
    if (sideBySide) {
        // Equal stretch shares the width, about 592 px each at 1200 px after the 16 px gap, and
        // the top alignment keeps the shorter panel from being stretched to the height of the
        // taller.
        box->addWidget(m_daily, 1, Qt::AlignTop);
        box->addWidget(m_period, 1, Qt::AlignTop);
    } else {
        box->addWidget(m_period);
        box->addWidget(m_daily);
    }
}

} // namespace quorvane

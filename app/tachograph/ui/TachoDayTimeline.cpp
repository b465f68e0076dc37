/*
 * Draws one day as a 24-hour strip: an hour ruler, a bar of activities and a colour legend,
 * stacked in one box. makeTachoDayTimeline assembles them and hands the activities to the bar; the
 * ruler works only from its own width. Bar and ruler each turn hours into pixels by themselves
 * when painted, so they agree only while both have the same left edge and width. The bar keeps its
 * own list of activities, and an empty one gives a message instead of a strip.
 */
#include "tachograph/ui/TachoDayTimeline.h"

#include "core/ui/MaterialIcons.h"
#include "tachograph/import/TachoDayRange.h"
#include "tachograph/ui/DayActivityStrip.h"
#include "tachograph/ui/TachoDayViewParts.h"

#include "core/format/DateTimeFormat.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/FontSizes.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

constexpr double kMinutesPerDay = 1440.0;

} // namespace

TimelineDayBar::TimelineDayBar(QList<TachoActivity> activities, QWidget* parent) : QFrame(parent), m_activities(std::move(activities))
{
    setObjectName(QStringLiteral("tachoTimelineBar"));
    setFixedHeight(80);
    setMinimumWidth(120);
    const AppPalette& p = AppPalette::of(parent);
    setStyleSheet(QStringLiteral("QFrame#tachoTimelineBar { background: %1; border: 1px solid %2; border-radius: 6px; }")
                      .arg(cssColor(p.neutral100), cssColor(p.neutral200)));
    // The message is made of child widgets laid out once here, so paintEvent has nothing to add
    // for an empty list and stops after the frame.
    if (m_activities.isEmpty()) {
        auto* layout = new QHBoxLayout(this);
        layout->addStretch(1);
        layout->addWidget(tachoDayParts::iconLabel(materialIcon::timeline, p.neutral500, 20, this));
        layout->addWidget(tachoDayParts::styledText(AppStrings::of(parent)(tachoDayTexts::noActivityData), QStringLiteral("tachoTimelineEmpty"), this,
                                     QFont::Normal, p.neutral500));
        layout->addStretch(1);
    }
}

void TimelineDayBar::paintEvent(QPaintEvent* event)
{
    // The base class paints the style sheet's background and border first; the activities then go
    // on top of them.
    QFrame::paintEvent(event);
    if (m_activities.isEmpty())
        return;
    QPainter painter(this);
    // The 6 px radius repeats the style sheet's border radius, so coloured segments at midnight do
    // not stick out of the rounded corners.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    const QSizeF canvas(width(), height());
    DayActivityStripPainter(m_activities, canvas.width() / kMinutesPerDay).paint(painter, canvas, AppPalette::of(this));
}

TimelineHourRuler::TimelineHourRuler(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tachoTimelineRuler"));
    setFixedHeight(24);
}

// Hours between the ends start 10 px left of their tick, a fixed shift that does not follow the
// font. At width 480 with a last label of 14 px the starts are 0, 70, 150, 230, 310, 390 and 466.
QList<double> TimelineHourRuler::labelLefts(double width, double lastLabelWidth)
{
    QList<double> lefts;
    for (int hour = 0; hour <= 24; hour += 4) {
        if (hour == 0)
            lefts.append(0);
        else if (hour == 24)
            lefts.append(width - lastLabelWidth);
        else
            lefts.append(hour / 24.0 * width - 10);
    }
    return lefts;
}

void TimelineHourRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont font = this->font();
    font = scaledBy(font, 0.85);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(AppPalette::of(this).neutral500);
    const QFontMetricsF metrics(font);
    const double lastWidth = metrics.horizontalAdvance(QStringLiteral("24"));
    const QList<double> lefts = labelLefts(width(), lastWidth);
    for (int i = 0; i < lefts.size(); ++i) {
        // The index times 4 must match the 4-hour step in labelLefts: index 1 reads "04", index 6
        // "24".
        const QString text = QStringLiteral("%1").arg(i * 4, 2, 10, QLatin1Char('0'));
        // drawText takes the baseline, not the top. With height 24, ascent 12 and descent 4 it
        // lies at 16, so the text fills 4 to 20 and is centred.
        painter.drawText(QPointF(lefts[i], (height() + metrics.ascent() - metrics.descent()) / 2), text);
    }
}

QWidget* makeTachoDayTimeline(const QList<TachoActivity>& activities, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("tachoDayTimeline"));
    auto* layout = new QVBoxLayout(box);
    // No margins here, so that ruler and bar share their left edge and width and the labels stand
    // over the right hours.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TimelineHourRuler(box));
    layout->addSpacing(8);
    layout->addWidget(new TimelineDayBar(activities, box));
    layout->addSpacing(16);
    auto* legend = new QWidget(box);
    legend->setObjectName(QStringLiteral("tachoActivityLegend"));
    auto* flow = new FlowLayout(legend, 16);
    const AppPalette& p = AppPalette::of(parent);
    const AppStrings& s = AppStrings::of(parent);
    for (TachoActivityType type : {TachoActivityType::rest, TachoActivityType::availability, TachoActivityType::work, TachoActivityType::driving}) {
        auto* item = new QWidget(legend);
        auto* row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* swatch = new QFrame(item);
        swatch->setFixedSize(14, 14);
        swatch->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(cssColor(tachoActivityColor(type, p))));
        row->addWidget(swatch);
        row->addWidget(tachoDayParts::styledText(s(tachoDayParts::activityLabel(type)), QStringLiteral("tachoLegendItem"), item, QFont::Medium, p.neutral700, 0.9));
        flow->addWidget(item);
    }
    layout->addWidget(legend);
    return box;
}

} // namespace quorvane

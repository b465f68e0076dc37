/*
 * Builds a history panel that groups detected stops by day, under a header with the total stopped
 * time and notes on how far the data can be relied on. The constructor does the work in one pass:
 * it sorts the scanned stops into days, sums their seconds, then makes one collapsible section per
 * day and one tappable card per stop. A tap goes out through the selectStop callback, and nothing
 * here changes the selection itself. The card of the selected stop is remembered while building,
 * and revealSelected later uses it to scroll that card into view.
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

#include <QScrollBar>
#include <QTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kObservedTotal{"Observed stopped time: ", "Наблюдавано време в престой: "};
// The 15 and 10 minute limits here are only words: no stop is filtered in this code, so the texts,
// kNoStops included, must be kept in step with the scan that produces the stops.
constexpr TextPair kStopRule{"GPS-based stops of 15 minutes or more. Gaps over 10 minutes are excluded.",
    "Престои по GPS от поне 15 минути. Липси на данни над 10 минути не се включват."};
constexpr TextPair kStopZone{"Times: Europe/Sofia", "Часове: Europe/Sofia"};
// Starts with a semicolon because it is appended to gapCountText: two gaps read "2 GPS gaps
// excluded; stopped time may be incomplete."
constexpr TextPair kMayBeIncomplete{"; stopped time may be incomplete.", "; времето в престой може да е непълно."};
constexpr TextPair kInvalidPoints{
    "Some route points lack measured timing or speed. They cannot establish stop durations.",
    "Някои точки от маршрута нямат измерен час или скорост. По тях не може да се определи продължителност на престой."};
constexpr TextPair kNoStops{"No stops of 15 minutes or more could be detected from the available GPS data.",
    "По наличните GPS данни не са открити престои от поне 15 минути."};

// Only exactly one takes the singular; zero takes the plural form, as in "0 stops".
QString stopCountText(qsizetype n, Language language)
{
    if (language == Language::english)
        return n == 1 ? u"1 stop"_s : u"%1 stops"_s.arg(n);
    return n == 1 ? u"1 престой"_s : u"%1 престоя"_s.arg(n);
}

QString gapCountText(int n, Language language)
{
    if (language == Language::english)
        return n == 1 ? u"1 GPS gap excluded"_s : u"%1 GPS gaps excluded"_s.arg(n);
    return n == 1 ? u"1 липса на GPS данни не е включена"_s : u"%1 липси на GPS данни не са включени"_s.arg(n);
}

} // namespace

GpsStopsByDayList::GpsStopsByDayList(const HistoryStopScan& analysis, const std::optional<HistoryStop>& selected,
    bool longRange, std::function<void(const HistoryStop&)> selectStop, GpsHistoryPlaceNames* placeNames, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"gps-stops-by-day"_s);
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    const Language language = s.language();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);

    // One calendar day of the list, with the summed duration of its stops in seconds.
    struct Day {
        QString key;
        QList<HistoryStop> stops;
        std::int64_t seconds = 0;
    };
    QList<Day> days;
    std::int64_t total = 0;
    // A stop belongs wholly to the day it starts on: one from 23:50 to 00:20 adds all its 30
    // minutes to the first day and none to the next. Days keep the order in which their first stop
    // appears, so the order of analysis.stops decides the order on screen.
    for (const HistoryStop& stop : analysis.stops) {
        const QString key = formatDayKey(stop.start);
        auto day = std::find_if(days.begin(), days.end(), [&](const Day& d) { return d.key == key; });
        if (day == days.end()) {
            days.append(Day{key, {}, 0});
            // Appending may reallocate the list, so the iterator from the search is no longer
            // valid and is taken again.
            day = days.end() - 1;
        }
        day->stops.append(stop);
        day->seconds += stop.durationSeconds();
        total += stop.durationSeconds();
    }

    // Stays empty when nothing is selected.
    const QString selectedKey = selected ? selected->key() : QString();
    auto* header = new QFrame(this);
    header->setObjectName(u"gps-stops-header"_s);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    // Adds one line to the header and returns its label for further styling. Without a valid
    // colour no style sheet is set. A caller's setStyleSheet replaces the whole sheet, so a line
    // that needs both a colour and a weight must get them in one sheet.
    const auto note = [&](const QString& key, const QString& text, const QColor& color = QColor()) {
        QLabel* label = historyViews::plainLabel(key, header);
        label->setText(text);
        if (color.isValid())
            label->setStyleSheet(u"color: %1;"_s.arg(cssColor(color)));
        headerColumn->addWidget(label);
        return label;
    };
    note(u"gps-stops-total"_s, s(kObservedTotal) + formatDurationHoursMinutes(total, language))
        ->setStyleSheet(u"font-weight: 600;"_s);
    note(u"gps-stops-rule"_s, s(kStopRule), theme.scheme.onSurfaceVariant);
    note(u"gps-stops-zone"_s, s(kStopZone), theme.scheme.onSurfaceVariant);
    if (analysis.dataBreaks >= 1)
        note(u"gps-stops-gaps"_s, gapCountText(analysis.dataBreaks, language) + s(kMayBeIncomplete), theme.scheme.error);
    if (analysis.speedDataMissing)
        note(u"gps-stops-invalid-points"_s, s(kInvalidPoints), theme.scheme.onSurfaceVariant);
    // With no days the header still shows a total of zero and the rules, and the loop below adds
    // no section.
    if (days.isEmpty()) {
        headerColumn->addSpacing(16);
        note(u"gps-stops-none"_s, s(kNoStops));
    }
    column->addWidget(header);

    for (const Day& day : days) {
        const bool anySelected = std::any_of(day.stops.cbegin(), day.stops.cend(),
            [&](const HistoryStop& stop) { return !selectedKey.isEmpty() && stop.key() == selectedKey; });
        // A short range opens every day. A long range opens only the day holding the selected
        // stop, so with no selection all its days start closed.
        const bool expanded = !longRange || anySelected;
        auto* section = new QFrame(this);
        section->setObjectName(u"gps-stops-day-%1-%2"_s.arg(day.key, anySelected ? u"true"_s : u"false"_s));
        // The rule names the section by its object name, so the background and rounded corners do
        // not spread to frames nested inside it.
        section->setStyleSheet(u"QFrame#%1 { background: %2; border-radius: 8px; }"_s.arg(section->objectName(),
            cssColor(theme.scheme.surface)));
        auto* sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(8, 4, 8, 8);
        auto* title = new QToolButton(section);
        title->setObjectName(u"gps-stops-day-title-"_s + day.key);
        title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        title->setAutoRaise(true);
        title->setCheckable(true);
        title->setChecked(expanded);
        title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        title->setText(day.key + u"\n"_s + stopCountText(day.stops.size(), language) + u" · "_s
            + formatDurationHoursMinutes(day.seconds, language));
        title->setIcon(materialIconOf(expanded ? materialIcon::expandLess : materialIcon::expandMore,
            theme.scheme.onSurfaceVariant, 18));
        sectionColumn->addWidget(title);
        auto* content = new QWidget(section);
        content->setObjectName(u"gps-stops-day-content-"_s + day.key);
        auto* contentColumn = new QVBoxLayout(content);
        contentColumn->setContentsMargins(0, 0, 0, 0);
        contentColumn->setSpacing(6);
        content->setVisible(expanded);
        // Connected after the initial setChecked, so the starting visibility and icon are set by
        // hand above. The colour is captured by value because the theme reference is local to the
        // constructor.
        connect(title, &QToolButton::toggled, content, [content, title, color = theme.scheme.onSurfaceVariant](bool on) {
            content->setVisible(on);
            title->setIcon(materialIconOf(on ? materialIcon::expandLess : materialIcon::expandMore, color, 18));
        });
        for (const HistoryStop& stop : day.stops) {
            const bool isSelected = stop.key() == selectedKey;
            // The card keeps its own copies of the stop and the callback, since the grouped days
            // are gone once the constructor returns. An empty callback makes a tap do nothing.
            auto* card = new historyViews::TapCard([selectStop, stop] { if (selectStop) selectStop(stop); }, content);
            card->setObjectName(u"gps-history-stop-"_s + stop.key());
            card->setProperty("selectedStop", isSelected);
            const QColor background = isSelected ? theme.scheme.primaryContainer : theme.scheme.surface;
            const QColor text = isSelected ? theme.scheme.onPrimaryContainer : theme.scheme.onSurface;
            // The selector asks only whether the property exists, so it matches selected and
            // unselected cards alike; the difference lies in the colours filled in.
            card->setStyleSheet(u"QFrame[selectedStop] { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                u" QLabel { color: %3; background: transparent; border: none; }"_s.arg(cssColor(background),
                                    cssColor(theme.scheme.outlineVariant), cssColor(text)));
            auto* cardColumn = new QVBoxLayout(card);
            cardColumn->setContentsMargins(10, 8, 10, 8);
            cardColumn->setSpacing(2);
            auto* first = new QHBoxLayout;
            auto* pause = new MaterialIconLabel(materialIcon::pause, 18, card);
            pause->setColor(text);
            first->addWidget(pause);
            QLabel* duration = historyViews::plainLabel(u"gps-history-stop-duration"_s, card);
            duration->setText(formatDurationHoursMinutes(stop.durationSeconds(), language));
            duration->setStyleSheet(u"font-weight: 600;"_s);
            first->addWidget(duration, 1);
            if (isSelected) {
                auto* pin = new MaterialIconLabel(materialIcon::locationOn, 18, card);
                pin->setColor(theme.scheme.primary);
                first->addWidget(pin);
            }
            cardColumn->addLayout(first);
            QLabel* times = historyViews::plainLabel(u"gps-history-stop-times"_s, card);
            times->setText(s(kStopObservedArrival) + u": "_s + formatSofiaDayMonthYearTime(stop.start) + u"\n"_s + s(kStopObservedDeparture) + u": "_s
                + formatSofiaDayMonthYearTime(stop.end));
            cardColumn->addWidget(times);
            // One note covers an uncertain start, an uncertain end or both.
            if (stop.startUncertain || stop.endUncertain) {
                QLabel* partial = historyViews::plainLabel(u"gps-history-stop-partial"_s, card);
                partial->setText(s(kStopPartialDuration));
                cardColumn->addWidget(partial);
            }
            if (isSelected) {
                cardColumn->addWidget(new GpsLocationLines(stop.position, stop.address, placeNames, true, {}, card));
                // Kept for revealSelected; left untouched when no stop matches the selection.
                m_selectedCard = card;
            } else {
                QLabel* place = historyViews::plainLabel(u"gps-history-stop-place"_s, card);
                // A missing address and one of blanks only both end up empty here, and the card
                // then shows the coordinates.
                const QString address = stop.address.value_or(QString()).trimmed();
                place->setText(address.isEmpty() ? historyViews::formatLatLng(stop.position) : address);
                cardColumn->addWidget(place);
            }
            contentColumn->addWidget(card);
        }
        sectionColumn->addWidget(content);
        column->addWidget(section);
    }
}

// Scrolls the area so that the selected card sits a fifth of the way down. The list must lie
// inside the scroll area's widget, because the position is mapped up to that ancestor. Without a
// selected card or an area it does nothing.
void GpsStopsByDayList::revealSelected(QScrollArea* scroll)
{
    if (!m_selectedCard || !scroll)
        return;
    QPointer<QScrollArea> area(scroll);
    // Waits for the event loop, as freshly built cards may not have their final positions yet. The
    // list is the timer's context, so its destruction cancels the call; the area can go
    // separately, hence the guarded pointer and the second check.
    QTimer::singleShot(0, this, [this, area] {
        if (!area || !m_selectedCard || !isVisible() || !area->widget())
            return;
        const int top = m_selectedCard->mapTo(area->widget(), QPoint(0, 0)).y();
        // The top is measured in the content, so the current scroll offset does not matter. With a
        // viewport 600 high and a card at 1000 the bar goes to 880; a card at 50 gives -70, which
        // the bar clamps to its minimum.
        area->verticalScrollBar()->setValue(top - int(area->viewport()->height() * 0.2));
    });
}

} // namespace quorvane

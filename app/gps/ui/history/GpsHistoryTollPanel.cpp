/*
 * Presents the toll estimate, progress and result of the history, with buttons to calculate, clear
 * and expand. The header widgets are made once and updated in place, while the body below is
 * emptied and filled again on each rebuild(). State comes in through setInputs(), and clicks go
 * out through the actions object, so pressing a button does not change the figures until new
 * inputs arrive. The expanded flag is the one piece of state the panel changes by itself.
 */
#include "gps/ui/history/GpsHistoryViews.h"

#include "core/ui/FilledButtonIcon.h"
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
#include "core/util/NumberText.h"
#include "core/util/SofiaTime.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/maps/ui/GpsHistoryMap.h"
#include "gps/ui/GpsUiTexts.h"
#include "gps/ui/SheetToggleHandle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// ---------------------------------------------------------------------------------------------
// Toll panel

namespace {

// Shown for a failed estimate as well as a failed calculation; the error held in the state decides
// whether the line appears, but its content is not displayed.
constexpr TextPair kTollFailed{"Toll calculation could not be completed. Please try again.",
    "Изчисляването на пътните такси не може да бъде завършено. Опитайте отново."};

// Always two decimals with a decimal point, in both languages: 12.5 becomes "12.50 EUR".
QString euros(double amount)
{
    return QString::number(amount, 'f', 2) + u" EUR"_s;
}

// Wrapping is off inside a pill, so the flow layout moves it to the next line as a whole instead
// of breaking its text. Each pill gets its own key as the name.
QLabel* pill(const QString& key, const QString& text, const AppTheme& theme, QWidget* parent)
{
    QLabel* label = historyViews::plainLabel(key, parent);
    label->setWordWrap(false);
    label->setText(text);
    label->setStyleSheet(u"QLabel { border: 1px solid %1; border-radius: 6px; padding: 2px 6px; }"_s.arg(
        cssColor(theme.scheme.outlineVariant)));
    return label;
}

} // namespace

// The actions pointer may be null; the click handlers check it, and the panel then only displays.
GpsHistoryTollPanel::GpsHistoryTollPanel(GpsHistoryWorkspaceActions* actions, QWidget* parent) : QFrame(parent), m_actions(actions)
{
    setObjectName(u"gps-history-toll-panel"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    auto* header = new QHBoxLayout;
    auto* tollIcon = new MaterialIconLabel(materialIcon::directionsCar, 20, this);
    tollIcon->setObjectName(u"gpsHistoryTollIcon"_s);
    header->addWidget(tollIcon);
    m_summary = historyViews::plainLabel(u"gps-history-toll-summary"_s, this);
    // Caps the height of the summary, so a long text in a narrow panel cannot push the header row
    // far apart.
    m_summary->setMaximumHeight(40);
    header->addWidget(m_summary, 1);
    m_details = iconToolButton(u"gps-history-toll-details"_s, materialIcon::expandMore, QColor(), {}, this);
    header->addWidget(m_details);
    m_clear = variantButton(u"gps-history-toll-clear"_s, {}, "text", this);
    header->addWidget(m_clear);
    m_calculate = variantButton(u"gps-history-toll-calculate"_s, {}, "filled", this);
    header->addWidget(m_calculate);
    column->addLayout(header);
    // Holds everything that rebuild() throws away, apart from the header, so the buttons survive a
    // rebuild started by their own click.
    m_body = new QWidget(this);
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);
    // Expanding needs no new inputs: the lines are made from the state stored last.
    connect(m_details, &QToolButton::clicked, this, [this] {
        m_detailsExpanded = !m_detailsExpanded;
        rebuild();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_actions)
            m_actions->clearTolls();
    });
    connect(m_calculate, &QPushButton::clicked, this, [this] {
        // Repeats the conditions that enable the button, so that the action depends on the current
        // state and not on how the button looks.
        if (m_canCalculate && !m_state.calculating && m_actions)
            m_actions->calculateTolls();
    });
    rebuild();
}

// The state is stored here because toggling the details or switching the language redraws from it
// later, without another call from outside.
void GpsHistoryTollPanel::setInputs(const HistoryTollPanelState& state, bool canCalculate)
{
    m_state = state;
    m_canCalculate = canCalculate;
    rebuild();
}

void GpsHistoryTollPanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

void GpsHistoryTollPanel::rebuild()
{
    // Returns when called from inside itself, as style changes below can raise change events, and
    // when an event arrives before the constructor has made the body.
    if (m_rebuilding || !m_body)
        return;
    m_rebuilding = true;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const HistoryTollPanelState& st = m_state;
    setStyleSheetIfChanged(this, u"QFrame#gps-history-toll-panel { border: 1px solid %1; border-radius: 8px; }"_s.arg(
        cssColor(theme.scheme.outlineVariant)));
    if (auto* tollIcon = findChild<MaterialIconLabel*>(u"gpsHistoryTollIcon"_s))
        tollIcon->setColor(theme.scheme.primary);
    // Counts as 0 until an estimate exists, so the summary line keeps the same shape from the
    // start.
    const QString calls = QString::number(st.preview ? st.preview->estimatedApiCalls : 0);
    m_summary->setText((st.result ? s({"Total toll: ", "Общо такси: "}) + euros(st.result->totalToll) : s({"Total toll: --", "Общо такси: --"}))
        + u" • "_s + s({"Estimated API calls: ", "Прогнозни API заявки: "}) + calls + u" / 250"_s);
    m_details->setIcon(materialIconOf(m_detailsExpanded ? materialIcon::expandLess : materialIcon::expandMore,
        theme.scheme.onSurface, 20));
    m_details->setToolTip(m_detailsExpanded ? s({"Hide details", "Скрий детайли"}) : s({"Show details", "Покажи детайли"}));
    // An estimate or an error alone is enough to offer the clear button; a finished result is not
    // required.
    const bool hasSomething = st.result || st.error || st.preview || st.previewError;
    m_clear->setVisible(hasSomething);
    m_clear->setText(s({"Clear", "Изчисти"}));
    // While a calculation runs, the label gains an ellipsis, the icon goes and the button is
    // disabled, so a second run cannot be started from here.
    m_calculate->setText(s({"Calculate Tolls", "Изчисли такси"}) + (st.calculating ? u" …"_s : QString()));
    m_calculate->setIcon(st.calculating ? QIcon() : filledButtonIconOf(materialIcon::calculate, theme.scheme, 18));
    m_calculate->setEnabled(m_canCalculate && !st.calculating);

    // takeAt() hands the layout item to the caller, who has to delete it. Deleting the item does
    // not delete its widget, which is therefore retired separately. This also runs when the panel
    // is collapsed, so no outdated lines wait in the hidden body.
    while (QLayoutItem* item = m_bodyColumn->takeAt(0)) {
        historyViews::retire(item->widget());
        delete item;
    }
    m_body->setVisible(m_detailsExpanded);
    // Adds one text line at the end of the body, so the order of the calls below is the order on
    // screen. An invalid colour, the default, leaves the label in its normal text colour.
    auto line = [&](const QString& key, const QString& text, const QColor& color = QColor(), bool bold = false) {
        QLabel* label = historyViews::plainLabel(key, m_body);
        label->setText(text);
        QString style;
        if (color.isValid())
            style += u"color: %1;"_s.arg(cssColor(color));
        if (bold)
            style += u"font-weight: 600;"_s;
        label->setStyleSheet(style);
        m_bodyColumn->addWidget(label);
    };
    const QColor amber(0xff, 0x8f, 0x00);
    if (m_detailsExpanded) {
        // A running estimate takes the place of the previous one, so outdated numbers are not
        // shown next to the waiting text. With neither, this part stays empty.
        if (st.previewing) {
            line(u"gps-history-toll-estimating"_s, s({"Estimating API calls...", "Изчисляване на прогноза за API заявки..."}));
        } else if (st.preview) {
            line(u"gps-history-toll-estimate"_s, s({"Estimated API calls: ", "Прогнозни API заявки: "}) + calls + u" / 250"_s);
            // One whole sentence per language, because the word order differs. Both must use the
            // placeholders in the same order: with 12 ranges, 5 cached and 1 cached fallback, %1
            // becomes 12, %2 becomes 5 and %3 becomes 1.
            line(u"gps-history-toll-estimate-ranges"_s,
                (s.isEnglish() ? u"Estimated movement ranges: %1, estimated cache hits: %2, estimated fallback ranges: %3"_s
                               : u"Прогнозни диапазони на движение: %1, прогнозни кеш попадения: %2, прогнозни резервни диапазони: %3"_s)
                    .arg(st.preview->ranges)
                    .arg(st.preview->cachedRanges)
                    .arg(st.preview->cachedFallbackRanges));
            // A warning only: it does not disable the calculate button, which depends on
            // m_canCalculate and a running calculation.
            if (st.preview->overBudget)
                line(u"gps-history-toll-over-budget"_s,
                    s({"Selection is too large to price accurately. Narrow the date range or calculate a single movement range.",
                        "Изборът е твърде голям за точно изчисляване. Ограничете периода или изчислете един диапазон на движение."}),
                    amber, true);
        }
        // An error from the last attempt is held back while a new estimate is running.
        if (!st.previewing && st.previewError)
            line(u"gps-history-toll-estimate-error"_s, s(kTollFailed), theme.scheme.error);
        // Waits until the total is known, so that "0/0" never appears. With 3 of 8 ranges done the
        // line ends in "3/8".
        if (st.calculating && st.rangesTotal > 0)
            line(u"gps-history-toll-progress"_s, (s.isEnglish() ? u"Processed movement ranges: %1/%2"_s
                                                                : u"Обработени диапазони на движение: %1/%2"_s)
                                                      .arg(st.rangesDone)
                                                      .arg(st.rangesTotal));
        // Independent of the result below: if the state holds both, the error stands above the
        // figures.
        if (st.error)
            line(u"gps-history-toll-error"_s, s(kTollFailed), theme.scheme.error);
        if (st.result) {
            auto* chips = new QWidget(m_body);
            chips->setObjectName(u"gps-history-toll-result"_s);
            // The pills wrap onto more lines in the panel's width instead of widening it (and with
            // it every period card below).
            auto* row = new FlowLayout(chips, 6);
            row->setContentsMargins(0, 0, 0, 0);
            // Refers into m_state, which does not change during a rebuild, so the result is not
            // copied.
            const HistoryTollResult& r = *st.result;
            row->addWidget(pill(u"gps-history-toll-total"_s, s({"Total toll", "Общо такси"}) + u": "_s + euros(r.totalToll), theme, chips));
            row->addWidget(pill(u"gps-history-toll-calls"_s, s({"API calls", "API заявки"}) + u": "_s + QString::number(r.apiRequests), theme, chips));
            row->addWidget(pill(u"gps-history-toll-ptv"_s, s({"PTV transactions", "PTV транзакции"}) + u": "_s
                    + QString::number(r.billableTransactions), theme, chips));
            row->addWidget(pill(u"gps-history-toll-cache"_s, s({"Cache hits", "Кеш попадения"}) + u": "_s + QString::number(r.cachedRanges), theme, chips));
            row->addWidget(pill(u"gps-history-toll-ranges"_s, s({"Ranges", "Диапазони"}) + u": "_s + QString::number(r.ranges), theme, chips));
            // Left out at zero, unlike the other counts, which are shown even when they are 0.
            if (r.fallbackRanges > 0)
                row->addWidget(pill(u"gps-history-toll-fallback"_s, s({"Fallback ranges", "Резервни диапазони"}) + u": "_s
                        + QString::number(r.fallbackRanges), theme, chips));
            m_bodyColumn->addWidget(chips);
            // Depends on its own flag and not on the count in the pill above, so either can appear
            // without the other.
            if (r.anyFallback)
                line(u"gps-history-toll-approximated"_s, s({"Some movement ranges were approximated via waypoint fallback.",
                                                              "Някои диапазони на движение са изчислени приблизително чрез резервен маршрут по точки."}),
                    amber, true);
            // Without a breakdown no container is added, which would otherwise leave an empty gap
            // in the column.
            if (!r.tollsByCountry.isEmpty()) {
                auto* countries = new QWidget(m_body);
                countries->setObjectName(u"gps-history-toll-countries"_s);
                auto* countryRow = new FlowLayout(countries, 6);
                countryRow->setContentsMargins(0, 0, 0, 0);
                // The country key serves both as the label and as the end of the object name,
                // which gives each pill a name of its own. The order is that of the container.
                for (auto it = r.tollsByCountry.cbegin(); it != r.tollsByCountry.cend(); ++it)
                    countryRow->addWidget(pill(u"gps-history-toll-country-"_s + it.key(), it.key() + u": "_s + euros(it.value()), theme, countries));
                m_bodyColumn->addWidget(countries);
            }
        }
    }
    // Reached on every path once the flag is set; a return added above without resetting it would
    // freeze the panel in its current content.
    m_rebuilding = false;
}

} // namespace quorvane

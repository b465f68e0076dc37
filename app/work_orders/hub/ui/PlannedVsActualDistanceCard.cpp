/*
 * Draws the planned and actual kilometres of a period as one total line and up to three truck
 * lines, all made by the same row class. Each rebuild clears the card and runs the build, which
 * stops early for a failure or a first load and otherwise sums the snapshot's rows and groups them
 * by truck. New settings rebuild at once, while a change of look or a width that crosses the
 * compact limit goes through helpers that share one queued flag. Taps on a truck line or on the
 * link hand a truck summary to the explorer callback.
 */
#include "work_orders/hub/ui/PlannedVsActualDistanceCard.h"

#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"
#include "work_orders/hub/DistanceInsights.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

// A difference of zero also counts as not over plan here, so callers that want it uncoloured have
// to leave it out themselves.
QColor varianceColour(const QWidget* widget, bool overPlan)
{
    const AppPalette& palette = AppPalette::of(widget);
    return overPlan ? palette.warning : palette.success;
}

namespace {

namespace distanceTexts {
constexpr TextPair title{"Planned vs actual distance", "Планирано и изминато разстояние"};
constexpr TextPair description{"Distances are compared for completed orders with recorded mileage.",
    "Сравнението включва завършените заявки с отчетен пробег."};
constexpr TextPair failed{"Distance insights could not be loaded. Please try again.",
    "Данните за разстоянията не можаха да се заредят. Опитайте отново."};
constexpr TextPair periodTotal{"Period total", "Общо за периода"};
constexpr TextPair largestByTruck{"Largest variance by truck", "Най-голямо отклонение по камион"};
constexpr TextPair difference{"Difference (km)", "Разлика (км)"};
} // namespace distanceTexts


void setWeight(QLabel* label, QFont::Weight weight)
{
    QFont font = label->font();
    font.setWeight(weight);
    label->setFont(font);
}

// One line of the card: a label over its compared count, and planned, actual and difference.
class DistanceSummaryRow : public QFrame {
public:
    // The kilometres are shown just when `comparedCount` is above zero; `rowCount` serves only as
    // the second number of the count, as in "7/10".
    struct Values {
        QString label;
        int rowCount = 0;
        int comparedCount = 0;
        double plannedKm = 0;
        double actualKm = 0;
    };

    // An empty `onTap` makes the plain total line: filled background, bold values, no hand cursor
    // and no chevron. With a callback the values are medium weight and the row reacts to a click.
    DistanceSummaryRow(const Values& values, bool compact, std::function<void()> onTap, const QString& name, QWidget* parent)
        : QFrame(parent), m_onTap(std::move(onTap))
    {
        // The style sheet below selects the frame by this name, which keeps the background and its
        // rounded corners off the labels inside.
        setObjectName(name);
        const AppStrings& strings = AppStrings::of(parent);
        const AppTheme& theme = themeOf(parent);
        const Language language = strings.language();
        const bool tappable = bool(m_onTap);
        if (tappable)
            setCursor(Qt::PointingHandCursor);
        else
            setStyleSheet(u"QFrame#%1 { background: %2; border-radius: 6px; }"_s.arg(name, cssColor(theme.scheme.surfaceVariant)));
        // With nothing compared the values are dashes, because "0" would read as a measured
        // distance.
        const bool compared = values.comparedCount > 0;
        // Cut before it is tested, so that colour, sign and text agree: 100.004 km against 100 km
        // leaves 0.004, which becomes 0 and is shown as "0" without a colour.
        const double diff = truncateDecimals(values.actualKm - values.plannedKm, 2);
        const QString dash = u"—"_s;
        const QString planned = compared ? formatCardKilometres(values.plannedKm, language) : dash;
        const QString actual = compared ? formatCardKilometres(values.actualKm, language) : dash;
        const QString differenceText = compared ? formatCardKilometres(diff, language, true) : dash;
        const QString countPair = u"%1/%2"_s.arg(values.comparedCount).arg(values.rowCount);
        const QFont::Weight valueWeight = tappable ? QFont::Medium : QFont::Bold;

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(4);
        auto* line = new QHBoxLayout;
        auto* labelColumn = new QVBoxLayout;
        QLabel* title = plainTextLabel(values.label, name + u"Label"_s, this);
        setWeight(title, QFont::Bold);
        labelColumn->addWidget(title);
        const auto valueLabel = [&](const QString& text, const QString& suffix) {
            QLabel* label = plainTextLabel(text, name + suffix, this);
            setWeight(label, suffix == u"Difference"_s ? QFont::Bold : valueWeight);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return label;
        };
        // Made before the form is chosen, since both forms place the same three labels and differ
        // just in where they go.
        QLabel* plannedLabel = valueLabel(planned, u"Planned"_s);
        QLabel* actualLabel = valueLabel(actual, u"Actual"_s);
        QLabel* differenceLabel = valueLabel(differenceText, u"Difference"_s);
        // A dash or a zero difference keeps the normal text colour; above zero takes the over-plan
        // colour and below zero the other.
        if (compared && diff != 0)
            differenceLabel->setStyleSheet(u"color: %1;"_s.arg(cssColor(varianceColour(this, diff > 0))));
        // The 4:3:3:3 shares repeat those of the card's headings, which are a separate layout;
        // change one without the other and the columns no longer line up.
        if (!compact) {
            labelColumn->addWidget(plainTextLabel(countPair, name + u"Compared"_s, this));
            line->addLayout(labelColumn, 4);
            line->addWidget(plannedLabel, 3);
            line->addWidget(actualLabel, 3);
            line->addWidget(differenceLabel, 3);
        } else {
            labelColumn->addWidget(plainTextLabel(strings(workOrderSharedTexts::ordersCompared) + u"  "_s + countPair, name + u"Compared"_s, this));
            line->addLayout(labelColumn, 1);
        }
        // Added to the total line as well, where it stays empty, so that its value columns end
        // where those of the truck lines do.
        auto* chevronSlot = plainTextLabel(this);
        chevronSlot->setFixedWidth(20);
        if (tappable)
            chevronSlot->setPixmap(materialIconOf(materialIcon::chevronRight, theme.scheme.onSurfaceVariant, 16).pixmap(16));
        line->addWidget(chevronSlot);
        column->addLayout(line);
        if (compact) {
            auto* blocks = new QHBoxLayout;
            blocks->setSpacing(12);
            const auto block = [&](const TextPair& caption, QLabel* value) {
                auto* pair = new QVBoxLayout;
                QLabel* heading = plainTextLabel(strings(caption), QString(), this);
                heading->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
                pair->addWidget(heading);
                // Replaces the right alignment given above, as the value now stands under its own
                // caption.
                value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                pair->addWidget(value);
                blocks->addLayout(pair);
            };
            block(commonTexts::plannedKm, plannedLabel);
            block(workOrderSharedTexts::actualKm, actualLabel);
            block(distanceTexts::difference, differenceLabel);
            // Takes up the spare width, which keeps the three blocks together on the left.
            blocks->addStretch(1);
            column->addLayout(blocks);
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QFrame::mouseReleaseEvent(event);
        // Acts on release and only inside the row, so pressing and then dragging off the row
        // cancels the tap.
        if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

// 12.5 gives "12.5" in English and "12,5" in Bulgarian; with `signedValue` a gain is written
// "+12.5". A negative value carries its minus either way.
QString formatCardKilometres(double km, Language language, bool signedValue)
{
    const QLocale locale(language == Language::bulgarian ? QLocale::Bulgarian : QLocale::English);
    // The cut comes first because formatting to two digits would round: 12.349 has to read 12.34,
    // not 12.35.
    const double cut = truncateDecimals(km, 2);
    // At most two fraction digits: the trailing zeros and a bare decimal point go.
    QString text = trimFractionZeros(locale.toString(cut, 'f', 2), locale.decimalPoint());
    // A small shortfall such as -0.004 is cut to a negative zero, which can print as "-0".
    if (text == u"-0"_s)
        text = u"0"_s;
    // The plus depends on the cut value, not on `km`, so 0.004 reads "0" and not "+0".
    return (signedValue && cut > 0 ? u"+"_s : QString()) + text;
}

PlannedVsActualDistanceCard::PlannedVsActualDistanceCard(Settings settings, QWidget* parent)
    : QFrame(parent), m_settings(std::move(settings))
{
    setObjectName(u"distanceCard"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(12);
    // The card has no width from a layout yet, so the form chosen here is provisional; resizeEvent
    // corrects it.
    rebuild();
}

void PlannedVsActualDistanceCard::setSettings(Settings settings)
{
    // Handlers read `m_settings` when they are clicked, so they use the callbacks of the latest
    // settings.
    m_settings = std::move(settings);
    rebuild();
}

void PlannedVsActualDistanceCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Later, not here: whoever sends the change may still hold the children that a rebuild drops.
    rebuildOnLookChange(this, event, m_rebuildQueued, [this] { rebuild(); });
}

void PlannedVsActualDistanceCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Within one form the stretches adapt to the width by themselves; new widgets are needed only
    // when the width passes `compactBelow`, judged against the form last built.
    rebuildOnWidthCrossing(this, compactBelow, m_compactBuilt, m_rebuildQueued, [this] { rebuild(); });
}

void PlannedVsActualDistanceCard::rebuild()
{
    clearBuiltContent(this, m_layout);
    build();
    // Every state, the loading and failed ones too, is shown when the card is.
    if (isVisible())
        showBuiltChildren(this);
}

void PlannedVsActualDistanceCard::build()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // Limited to the card's own class, so the frames of the rows and dividers inside get no border
    // from it. An equal sheet is not set again, which spares a style change during the rebuild.
    setStyleSheetIfChanged(this, u"quorvane--PlannedVsActualDistanceCard { border: 1px solid %1; border-radius: 8px; }"_s
                                     .arg(cssColor(theme.scheme.outlineVariant)));
    const std::optional<TransportDashboardSnapshot>& snapshot = m_settings.snapshot;

    auto* titleRow = new QHBoxLayout;
    auto* titleColumn = new QVBoxLayout;
    QLabel* title = plainTextLabel(strings(distanceTexts::title), u"distanceCardTitle"_s, this);
    setWeight(title, QFont::Bold);
    titleColumn->addWidget(title);
    QLabel* description = plainTextLabel(strings(distanceTexts::description), u"distanceCardDescription"_s, this);
    description->setWordWrap(true);
    description->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
    titleColumn->addWidget(description);
    titleRow->addLayout(titleColumn, 1);
    // Also shown during a refresh, beside the figures of the snapshot that is still there.
    if (m_settings.loading) {
        QProgressBar* progress = busySpinner(u"distanceCardProgress"_s, 18, this);
        titleRow->addWidget(progress, 0, Qt::AlignTop);
    }
    m_layout->addLayout(titleRow);

    // An error hides nothing that is already known: with a snapshot the build goes on to its
    // figures and the error text is left out.
    if (m_settings.error && !snapshot) {
        auto* errorRow = new QHBoxLayout;
        QLabel* message = plainTextLabel(strings(distanceTexts::failed), u"distanceCardError"_s, this);
        message->setWordWrap(true);
        errorRow->addWidget(message, 1);
        auto* retry = new QPushButton(strings(commonTexts::retry), this);
        retry->setObjectName(u"distanceCardRetry"_s);
        retry->setFlat(true);
        connect(retry, &QPushButton::clicked, this, [this] {
            if (m_settings.onRetry)
                m_settings.onRetry();
        });
        errorRow->addWidget(retry);
        m_layout->addLayout(errorRow);
        return;
    }
    // A first load shows just the title, the description and the spinner; dashes and zero counts
    // would look like a result.
    if (!snapshot && m_settings.loading)
        return;

    // Without a snapshot, an error or a load in progress the list is empty, which leads to a total
    // line of dashes and the empty text at the end.
    const QList<TripDistanceVariance> rows = snapshot ? snapshot->distanceRows : QList<TripDistanceVariance>{};
    const bool compact = width() < compactBelow;
    // Remembered for resizeEvent, which compares the next widths with it.
    m_compactBuilt = compact;
    // The compact rows carry their own captions, so a heading line would say everything twice.
    if (!compact) {
        auto* headings = new QHBoxLayout;
        headings->setContentsMargins(8, 4, 8, 4);
        const auto heading = [&](const TextPair& text, int stretch, bool right) {
            QLabel* label = plainTextLabel(strings(text), QString(), this);
            label->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
            if (right)
                label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            headings->addWidget(label, stretch);
        };
        heading(workOrderSharedTexts::ordersCompared, 4, false);
        heading(commonTexts::plannedKm, 3, true);
        heading(workOrderSharedTexts::actualKm, 3, true);
        heading(distanceTexts::difference, 3, true);
        // Stands for the 20 px chevron slot at the end of each row, which the headings do not
        // have.
        headings->addSpacing(20);
        m_layout->addLayout(headings);
    }
    const DistancePeriodTotals totals = summarizeDistancePeriod(rows);
    // The braces fill Values in the order of its fields: label, row count, compared count,
    // planned, actual. Both counts and both distances share a type, so a swapped pair would still
    // compile.
    m_layout->addWidget(new DistanceSummaryRow({strings(distanceTexts::periodTotal), totals.rowCount, totals.comparableCount,
                                                   totals.comparablePlannedKm, totals.comparableActualKm},
        compact, {}, u"distanceCardPeriodTotal"_s, this));

    // The groups are shown in the order they come back, so the heading's "largest" rests on that
    // order.
    const QList<TruckDistanceVarianceSummary> trucks = groupDistanceVarianceByTruck(rows);
    if (!trucks.isEmpty()) {
        auto* headingRow = new QHBoxLayout;
        QLabel* heading = plainTextLabel(strings(distanceTexts::largestByTruck), u"distanceCardTrucksHeading"_s, this);
        setWeight(heading, QFont::DemiBold);
        headingRow->addWidget(heading, 1);
        auto* viewAll = new QPushButton(strings(workOrderSharedTexts::viewAllTrucks), this);
        viewAll->setObjectName(u"distanceCardViewAll"_s);
        viewAll->setFlat(true);
        // Copied into the handler, because `trucks` ends with this build and the click comes
        // later. The link opens the explorer on the first group.
        const TruckDistanceVarianceSummary first = trucks.first();
        connect(viewAll, &QPushButton::clicked, this, [this, first] {
            if (m_settings.onOpenExplorer)
                m_settings.onOpenExplorer(first);
        });
        headingRow->addWidget(viewAll);
        m_layout->addLayout(headingRow);
        // Seven trucks give three lines, named distanceCardTruck0 to distanceCardTruck2; a single
        // truck gives one.
        for (qsizetype i = 0; i < std::min<qsizetype>(3, trucks.size()); ++i) {
            auto* divider = new QFrame(this);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.outlineVariant)));
            m_layout->addWidget(divider);
            // Each line's callback keeps its own copy, so a tap opens the truck that the line
            // shows even after the list is gone.
            const TruckDistanceVarianceSummary truck = trucks[i];
            m_layout->addWidget(new DistanceSummaryRow({truck.label, int(truck.rows.size()), truck.comparableCount,
                                                           truck.comparablePlannedKm, truck.comparableActualKm},
                compact,
                [this, truck] {
                    if (m_settings.onOpenExplorer)
                        m_settings.onOpenExplorer(truck);
                },
                u"distanceCardTruck%1"_s.arg(i), this));
        }
    } else if (!m_settings.loading) {
        // Held back while a refresh is running, since the new rows may still bring trucks.
        m_layout->addWidget(plainTextLabel(strings(workOrderSharedTexts::empty), u"distanceCardEmpty"_s, this));
    }
}

} // namespace quorvane

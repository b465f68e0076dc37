/*
 * Lays out the saved imports block once, from the inputs given to the constructor: a header row,
 * the range as text, two count cards and two period panels. The header row takes one of three
 * forms: a busy bar until allTime is present, a no-range box when allTime is present but
 * effectiveRange is not, or the range chip with the export button. A newly chosen range leaves
 * through the rangeChanged callback and redraws nothing here. The range text, cards and panels are
 * drawn in all three cases.
 */
#include "tachograph/ui/SavedImportsOverview.h"

#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateRangeControls.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "tachograph/data/TachographSharedTexts.h"
#include "tachograph/ui/TachoSummaryPanels.h"
#include "core/ui/FontSizes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace savedImportsOverviewTexts {
// Each pair holds the English text first and the Bulgarian second. The choice is made while the
// labels are built, so a finished label keeps the language it was built in.
constexpr TextPair title{"Saved imports overview", "Преглед на запазените импорти"};
constexpr TextPair noRange{"No date range available", "Няма наличен период"};
constexpr TextPair noActivity{"No dated activity available yet", "Все още няма дейност с дата"};
constexpr TextPair savedImports{"Saved imports", "Запазени импорти"};
constexpr TextPair driverRange{"Driver-card range", "Период на картите на шофьорите"};
constexpr TextPair truckRange{"Truck / VU range", "Период на камионите / VU"};
constexpr TextPair noDriverActivity{"No driver-card activity in this range.", "Няма дейност от карта на шофьор за този период."};
constexpr TextPair noTruckActivity{"No truck activity in this range.", "Няма дейност от камион за този период."};
} // namespace savedImportsOverviewTexts

QWidget* makeTachoStatCard(const QString& objectName, const QString& title, const QString& value, const QString& subtitle, char16_t icon,
                           const QColor& color, bool compact, QWidget* parent)
{
    // Colours come from the parent's palette and are written into the style sheets as fixed
    // values, so the card does not follow a later change of palette by itself.
    const AppPalette& p = AppPalette::of(parent);
    auto* card = new QFrame(parent);
    outlineFrame(card, objectName, p.neutral200, 10);
    auto* column = new QVBoxLayout(card);
    const int pad = compact ? 12 : 16;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(compact ? 4 : 8);
    auto* top = new QHBoxLayout;
    QLabel* titleLabel = plainTextLabel(title, QStringLiteral("tachoStatTitle"), card);
    titleLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: 500;").arg(cssColor(p.neutral600)));
    top->addWidget(titleLabel, 1);
    const int circle = compact ? 28 : 36;
    // The circle behind the icon is the icon's own colour at 15% opacity, so a caller passes one
    // colour for both.
    QColor tint = color;
    tint.setAlphaF(0.15);
    QLabel* iconLabel = plainTextLabel(QString(QChar(icon)), card);
    iconLabel->setFont(materialIconFont(compact ? 16 : 20));
    iconLabel->setAlignment(Qt::AlignCenter);
    iconLabel->setFixedSize(circle, circle);
    // A radius of half the fixed side turns the square label into a circle: 36 gives 18, and the
    // compact 28 gives 14.
    iconLabel->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: %3px;").arg(cssColor(color), cssColor(tint)).arg(circle / 2));
    top->addWidget(iconLabel);
    column->addLayout(top);
    QLabel* valueLabel = plainTextLabel(value, QStringLiteral("tachoStatValue"), card);
    QFont font = valueLabel->font();
    font.setWeight(QFont::DemiBold);
    // The scaling is relative to the label's own font, so the value grows with the font the label
    // starts from: 1.8 times it, or 1.4 times when compact.
    font = scaledBy(font, (compact ? 1.4 : 1.8));
    valueLabel->setFont(font);
    column->addWidget(valueLabel);
    QLabel* subtitleLabel = plainTextLabel(subtitle, QStringLiteral("tachoStatSubtitle"), card);
    subtitleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(p.neutral500)));
    column->addWidget(subtitleLabel);
    return card;
}

SavedImportsOverview::SavedImportsOverview(Inputs in, Actions actions, const Clock& clock, QWidget* parent) : QFrame(parent)
{
    using namespace savedImportsOverviewTexts;
    setObjectName(QStringLiteral("savedImportsOverview"));
    const AppPalette& p = AppPalette::of(parent);
    const AppStrings& s = AppStrings::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);

    // A missing summary is replaced by a default-built one, so the export test and both panels
    // below read one object without asking whether it is there.
    const TachoRangeSummary summary = in.rangeSummary.value_or(TachoRangeSummary{});
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    // Wraps: beside the range and the export button the Bulgarian title is wider than a narrow page.
    QLabel* titleLabel = wrappedTextLabel(s(title), QStringLiteral("savedImportsOverviewTitle"), header);
    QFont bold = titleLabel->font();
    bold.setWeight(QFont::DemiBold);
    bold = scaledBy(bold, (in.compact ? 1.1 : 1.25));
    titleLabel->setFont(bold);
    // The title has the row's only stretch, so it takes the spare width and pushes the busy bar,
    // box or chip to the far edge.
    headerRow->addWidget(titleLabel, 1);
    if (!in.allTime) {
        QProgressBar* busy = busyBar(QStringLiteral("savedImportsOverviewLoading"), header);
        busy->setFixedWidth(80);
        headerRow->addWidget(busy);
    } else if (!in.effectiveRange) {
        auto* box = new QFrame(header);
        box->setObjectName(QStringLiteral("savedImportsNoRange"));
        // The selector names the object because QLabel is itself a QFrame: a bare QFrame rule
        // would draw the border and background around the icon and the text inside as well.
        box->setStyleSheet(QStringLiteral("QFrame#savedImportsNoRange { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(cssColor(p.neutral100), cssColor(p.neutral200)));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(10, 6, 10, 6);
        QLabel* icon = plainTextLabel(QString(QChar(materialIcon::info)), box);
        icon->setFont(materialIconFont(16));
        icon->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(p.neutral600)));
        row->addWidget(icon);
        row->addWidget(plainTextLabel(s(noRange), QStringLiteral("savedImportsNoRangeText"), box));
        headerRow->addWidget(box);
    } else {
        // The inputs name whole days while the chip takes moments. The end is 86399 seconds after
        // midnight, one second short of 24 hours, so a range ending on 31 May ends at 31 May
        // 23:59:59 and keeps that day inside.
        const DateTimeRange shown{.start = localMidnight(in.effectiveRange->start), .end = localMidnight(in.effectiveRange->end).addSecs(86399)};
        auto* chip = new DateRangePresetChip(shown, in.preset, clock, header);
        chip->setObjectName(QStringLiteral("savedImportsRangeChip"));
        // The callback is copied into the connection because actions ends with the constructor. An
        // empty callback is allowed and makes the change do nothing.
        connect(chip, &DateRangePresetChip::changed, this, [changed = actions.rangeChanged](DateTimeRange range, DateRangePreset preset) {
            if (changed)
                changed(range, preset);
        });
        headerRow->addWidget(chip);
        auto* exportButton = new QPushButton(materialIconOf(materialIcon::download, themeOf(parent).scheme.primary, 18), s(tachographSharedTexts::exportExcel), header);
        exportButton->setObjectName(QStringLiteral("savedImportsExport"));
        // Days of either kind are enough to export: 0 driver-card days and 3 vehicle-unit days
        // enable the button, 0 and 0 disable it.
        exportButton->setEnabled(summary.driverCard.dailyRecordCount > 0 || summary.vehicleUnit.dailyRecordCount > 0);
        connect(exportButton, &QPushButton::clicked, this, [run = actions.exportRange] {
            if (run)
                run();
        });
        headerRow->addWidget(exportButton);
    }
    column->addWidget(header);

    const QLocale locale(s.localeName());
    // This line depends on effectiveRange alone, not on allTime, so it can show a period while the
    // header still shows the busy bar. Month names follow the app's language through the locale.
    const QString rangeText = in.effectiveRange ? locale.toString(in.effectiveRange->start, QStringLiteral("dd MMM yyyy")) + QStringLiteral(" - ")
                                                      + locale.toString(in.effectiveRange->end, QStringLiteral("dd MMM yyyy"))
                                                : s(noActivity);
    QLabel* rangeLine = plainTextLabel(rangeText, QStringLiteral("savedImportsRangeLine"), this);
    rangeLine->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(p.neutral500)));
    column->addWidget(rangeLine);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    // Both count cards have stretch 1 and so share the width evenly. They stay side by side in the
    // compact form too, unlike the panels below.
    cards->addWidget(makeTachoStatCard(QStringLiteral("savedImportsDrivers"), s(commonTexts::drivers), QString::number(in.driverImports), s(savedImports),
                                       materialIcon::person, QColor(0x3E7DDC), in.compact, this), 1);
    cards->addWidget(makeTachoStatCard(QStringLiteral("savedImportsTrucks"), s(commonTexts::trucks), QString::number(in.truckImports), s(savedImports),
                                       materialIcon::localShipping, QColor(0x7ACFD6), in.compact, this), 1);
    column->addLayout(cards);

    // The no-activity text is handed over only when the driver-card summary has no daily records;
    // otherwise the panel gets none. The truck panel follows the same rule with its own count, so
    // one can be empty while the other has totals.
    QWidget* driverPanel = makePeriodSummaryPanel(summary.driverCard.totals, in.effectiveRange, s(driverRange),
        summary.driverCard.dailyRecordCount == 0 ? std::optional<QString>(s(noDriverActivity)) : std::nullopt, materialIcon::dateRange, this);
    QWidget* truckPanel = makePeriodSummaryPanel(summary.vehicleUnit.totals, in.effectiveRange, s(truckRange),
        summary.vehicleUnit.dailyRecordCount == 0 ? std::optional<QString>(s(noTruckActivity)) : std::nullopt, materialIcon::localShipping, this);
    // The two layout classes are different pointer types, so one arm is cast to their common base
    // for the conditional to compile. Compact stacks the panels, otherwise they stand in one row.
    QBoxLayout* panels = in.compact ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
    panels->setSpacing(12);
    panels->addWidget(driverPanel, 1);
    panels->addWidget(truckPanel, 1);
    column->addLayout(panels);
}

} // namespace quorvane

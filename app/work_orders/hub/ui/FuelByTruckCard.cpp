#include "work_orders/hub/ui/FuelByTruckCard.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/hub/ui/PlannedVsActualDistanceCard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace fuelTexts {
constexpr TextPair title{"Fuel expenditure by truck", "Разход за гориво по камиони"};
constexpr TextPair failed{"Fuel expenditure could not be loaded.", "Разходът за гориво не можа да се зареди."};
constexpr TextPair retry{"Retry", "Опитай отново"};
constexpr TextPair empty{"No fuel purchases in the selected period.", "Няма покупки на гориво за избрания период."};
constexpr TextPair truck{"Truck", "Камион"};
constexpr TextPair litres{"Litres", "Литри"};
constexpr TextPair spend{"Spend", "Разход"};
constexpr TextPair fleet{"Open fleet", "Към автопарка"};
} // namespace fuelTexts

} // namespace

FuelByTruckCard::FuelByTruckCard(Settings settings, QWidget* parent) : QFrame(parent), m_settings(std::move(settings))
{
    setObjectName(u"fuelByTruckCard"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(8);
    rebuild();
}

void FuelByTruckCard::setSettings(Settings settings)
{
    m_settings = std::move(settings);
    rebuild();
}

void FuelByTruckCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    rebuildOnLookChange(this, event, m_rebuildQueued, [this] { rebuild(); });
}

void FuelByTruckCard::rebuild()
{
    clearBuiltContent(this, m_layout);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QLocale locale(strings.language() == Language::bulgarian ? QLocale::Bulgarian : QLocale::English);
    setStyleSheetIfChanged(this, u"quorvane--FuelByTruckCard { border: 1px solid %1; border-radius: 8px; }"_s
                                     .arg(cssColor(theme.scheme.outlineVariant)));
    const AsyncValue<QList<TruckFuelExpenditure>>& fuel = m_settings.fuel;

    auto* titleRow = new QHBoxLayout;
    QLabel* title = plainTextLabel(strings(fuelTexts::title), u"fuelByTruckTitle"_s, this);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    titleRow->addWidget(title, 1);
    if (fuel.isLoading()) {
        QProgressBar* progress = busyBar(u"fuelByTruckProgress"_s, this);
        progress->setFixedSize(18, 18);
        titleRow->addWidget(progress);
    }
    auto* fleetLink = new QPushButton(strings(fuelTexts::fleet), this);
    fleetLink->setObjectName(u"fuelByTruckFleet"_s);
    fleetLink->setFlat(true);
    connect(fleetLink, &QPushButton::clicked, this, [this] {
        if (m_settings.onOpenFleet)
            m_settings.onOpenFleet();
    });
    titleRow->addWidget(fleetLink);
    m_layout->addLayout(titleRow);

    if (fuel.hasError() && !fuel.hasValue()) {
        auto* errorRow = new QHBoxLayout;
        QLabel* message = plainTextLabel(strings(fuelTexts::failed), u"fuelByTruckError"_s, this);
        message->setWordWrap(true);
        errorRow->addWidget(message, 1);
        auto* retry = new QPushButton(strings(fuelTexts::retry), this);
        retry->setObjectName(u"fuelByTruckRetry"_s);
        retry->setFlat(true);
        connect(retry, &QPushButton::clicked, this, [this] {
            if (m_settings.onRetry)
                m_settings.onRetry();
        });
        errorRow->addWidget(retry);
        m_layout->addLayout(errorRow);
    } else if (fuel.hasValue()) {
        const QList<TruckFuelExpenditure>& rows = fuel.value();
        if (rows.isEmpty()) {
            m_layout->addWidget(plainTextLabel(strings(fuelTexts::empty), u"fuelByTruckEmpty"_s, this));
        } else {
            auto* grid = new QGridLayout;
            const auto heading = [&](const TextPair& text, int column) {
                QLabel* label = plainTextLabel(strings(text), QString(), this);
                label->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
                if (column > 0)
                    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grid->addWidget(label, 0, column);
            };
            heading(fuelTexts::truck, 0);
            heading(fuelTexts::litres, 1);
            heading(fuelTexts::spend, 2);
            for (qsizetype i = 0; i < std::min<qsizetype>(rowsShown, rows.size()); ++i) {
                const TruckFuelExpenditure& row = rows[i];
                grid->addWidget(plainTextLabel(row.truckKey, u"fuelByTruckRow%1"_s.arg(i), this), int(i) + 1, 0);
                QLabel* litres = plainTextLabel(formatCardKilometres(row.litres, strings.language()) + u" L"_s,
                    u"fuelByTruckLitres%1"_s.arg(i), this);
                litres->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grid->addWidget(litres, int(i) + 1, 1);
                QLabel* spend = plainTextLabel(locale.toString(row.spend, 'f', 2) + u" "_s + m_settings.currency,
                    u"fuelByTruckSpend%1"_s.arg(i), this);
                spend->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grid->addWidget(spend, int(i) + 1, 2);
            }
            m_layout->addLayout(grid);
        }
    }
    if (isVisible())
        showBuiltChildren(this);
}

} // namespace quorvane

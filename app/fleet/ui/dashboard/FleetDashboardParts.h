#pragma once

// What the fleet dashboard's files share: the scrolling body of a view, the work-order and money
// texts of the cost analysis, and the cost views' texts and small builders.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "fleet/api/FleetCostProjection.h"
#endif
#include "core/runtime/TextPair.h"
#include "core/ui/TextLabels.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quorvane {

// The scrolling body of a dashboard view inside a page that refreshes on a pull and on F5; the
// view's sections go into the returned layout.
QVBoxLayout* dashboardScrollBody(QWidget* view, const QString& scrollName, std::function<QCoro::Task<>()> refresh);

// "Planned distance" of a work order: its total distance, else the sum of its legs; "—" when not
// above 0.
QString plannedDistanceText(const Trip& trip);
// "Work-order value": its client price, else its pricing's, in the pricing's currency (EUR without
// one); "—" with neither.
QString workOrderValueText(const Trip& trip);
// The money text of the cost analysis: two decimals, thousands grouped, then the currency.
QString fleetCostMoney(double amount, const QString& currency);

namespace costTexts {
inline constexpr TextPair kSeparate{"Cost groups stay separate because their amounts may overlap.",
    "Групите разходи се показват отделно, защото сумите им може да се припокриват."};
inline constexpr TextPair kByVehicle{"Costs by vehicle", "Разходи по МПС"};
inline constexpr TextPair kHistory{"Cost categories and monthly history", "Категории разходи и месечна история"};
inline constexpr TextPair kUnassigned{"Unassigned expenses", "Неразпределени разходи"};
inline constexpr TextPair kUnassignedNote{"Company expenses without a matching fleet vehicle. Excluded from vehicle totals.",
    "Фирмени разходи без съответстващо МПС от автопарка. Изключени от сумите по МПС."};
inline constexpr TextPair kHow{"How these figures are calculated", "Как се изчисляват тези стойности"};
inline constexpr TextPair kHow1{"Recorded costs use document issue dates and manual maintenance service dates. Estimates use the work order’s operational start; cancelled orders are excluded, but unfinished orders are included. Fixed costs follow their effective dates. Invoice amounts exclude VAT; manual maintenance uses saved costs and parts.",
    "Отчетените разходи използват датата на документа и датата на ръчно въведеното обслужване. Прогнозите използват оперативното начало на поръчката; отменените поръчки са изключени, но незавършените са включени. Постоянните разходи следват периода си на действие. Сумите от фактури са без ДДС; ръчното обслужване използва запазените разходи и части."};
inline constexpr TextPair kHow2{"These are saved work-order fuel amounts and route-leg tolls, not new calculations or remaining-cost forecasts. Missing amounts are unavailable; saved zero amounts remain zero. Historical consumption rates, fuel prices and calculation timestamps were not saved with these values and cannot be reconstructed here. Fuel purchases do not measure fuel consumed.",
    "Това са запазени суми за гориво и пътни такси по отсечки, а не нови изчисления или прогнози за оставащи разходи. Липсващите суми са отбелязани без данни; запазените нули остават нули. Историческият разход на гориво, цените и моментът на изчисление не са запазени с тези стойности и не могат да бъдат възстановени тук. Покупките на гориво не измерват изразходваното гориво."};
inline constexpr TextPair kHow3{"Fixed costs use annual amount ÷ 365 for each applicable calendar day, in the company reporting currency. They remain separate because an invoice may already record the same expense. Invoice-linked maintenance is excluded from manual maintenance costs.",
    "Постоянните разходи използват годишната сума ÷ 365 за всеки приложим календарен ден във валутата на фирмените отчети. Показват се отделно, защото фактура може вече да отчита същия разход. Обслужването, свързано с фактура, е изключено от ръчните разходи за обслужване."};
inline constexpr TextPair kCoverage{"Estimate coverage", "Покритие на прогнозите"};
inline constexpr TextPair kTripCount{"Trip count", "Брой курсове"};
inline constexpr TextPair kPlanned{"Planned distance", "Планирано разстояние"};
inline constexpr TextPair kOrderValue{"Work-order value", "Стойност на транспортната поръчка"};
inline constexpr TextPair kSourceRecords{"Source records", "Изходни записи"};
inline constexpr TextPair kStripTitle{"Validated GPS distance", "Проверено GPS разстояние"};
inline constexpr TextPair kCostPerKm{"Recorded cost per km", "Записан разход на km"};
inline constexpr TextPair kDowntime{"Downtime (hours)", "Престой (часове)"};
inline constexpr TextPair kStripNote{"Recorded costs divided by validated GPS distance for completed orders in this period. A value is shown only when every completed order has valid distance. Fixed and saved trip estimates stay separate.",
    "Записаните разходи са разделени на проверено GPS разстояние за завършените поръчки в периода. Стойност се показва само при валидно разстояние за всяка завършена поръчка. Постоянните и прогнозните разходи остават отделни."};
} // namespace costTexts

namespace fleetCostParts {

inline constexpr std::array kGroups{FleetCostGroup::recorded, FleetCostGroup::fixed, FleetCostGroup::estimate};

// No available and at least one missing saved estimate: the estimate is unknown, not zero.
inline bool estimateUnavailable(const FleetCostAnalysis& analysis, const std::optional<QString>& vehicleId)
{
    return analysis.availableEstimateCount(vehicleId) == 0 && analysis.missingEstimateCount(vehicleId) > 0;
}

inline QLabel* mutedText(const QString& text, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setWordWrap(true);
    label->setEnabled(false);
    return label;
}

inline QLabel* heading(const QString& text, const QString& name, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, name, parent);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

} // namespace fleetCostParts

} // namespace quorvane

#pragma once

// Work orders, stops, goods and their lists.

#include "core/enums/EnumSupport.h"
#include "core/runtime/TextPair.h"

#include <array>

namespace quorvane {

// The work order's status. Stored texts are snake case; reading is lenient (see the reader).
QUORVANE_ENUM_TABLE(TripStatusEnum,
    (draft, label("Draft", "Чернова")),
    (active, label("Active", "Активна")),
    (inProgress, stored("in_progress"), label("In Progress", "В ход")),
    (completed, label("Completed", "Завършена")),
    (cancelled, label("Cancelled", "Отменена")));

// Letter case is ignored, blanks and "-" count as "_", "inprogress" and "canceled" are accepted;
// anything else, the empty text included, reads as active.
template <>
struct EnumReader<TripStatusEnum> {
    static TripStatusEnum read(QStringView text);
};

// The display status of a work order, with the labels of TripStatusEnum.
QUORVANE_ENUM_TABLE(TripStatus,
    (draft, label("Draft", "Чернова")),
    (active, label("Active", "Активна")),
    (inProgress, label("In Progress", "В ход")),
    (completed, label("Completed", "Завършена")),
    (cancelled, label("Cancelled", "Отменена")));

// Only letter case is ignored; "in_progress", "inprogress" and "in progress" give inProgress,
// "cancelled" and "canceled" give cancelled; any other text reads as active.
template <>
struct EnumReader<TripStatus> {
    static TripStatus read(QStringView text);
};

QUORVANE_ENUM_TABLE(TripActivityType,
    (loading, label("Loading", "Товарене")),
    (unloading, label("Unloading", "Разтоварване")),
    (midpoint, label("Midpoint", "Междинна точка")),
    (custom, label("Custom", "Персонализирано")));

// The editor's stop kinds: the labels of TripActivityType, except the prompt for custom.
QUORVANE_ENUM_TABLE(ActivityType,
    (loading, label("Loading", "Товарене")),
    (unloading, label("Unloading", "Разтоварване")),
    (midpoint, label("Midpoint", "Междинна точка")),
    (custom, label("Select Activity Type", "Изберете тип дейност")));

QUORVANE_ENUM(TimeType, fixed, slot, none, deadline);

// Each also has a hint (activityTimeTypeHint).
QUORVANE_ENUM_TABLE(ActivityTimeType,
    (fixed, label("Fixed", "Фиксиран час")),
    (slot, label("Interval", "Интервал")),
    (none, label("No Time", "Без час")),
    (deadline, label("Deadline", "Краен срок")));

QUORVANE_ENUM(ActivityAddressResolutionState, legacy, unresolved, resolving, resolved,
              reviewRequired);
QUORVANE_ENUM(TripActivityTimeZoneSource, automatic, manual);
QUORVANE_ENUM(TripArrivalConfirmationSource, geofence, history, manual);
QUORVANE_ENUM(DriverDocumentRequirement, none, cmr, pod);

QUORVANE_ENUM_TABLE(TripAttachmentSource,
    (erp),
    (driverApp, stored("driver_app")),
    (legacy));

QUORVANE_ENUM(TripAttachmentType, workOrder, driverBriefBg, driverBriefEn, custom);

QUORVANE_ENUM_TABLE(GoodsType,
    (palletized),
    (looseCargo, stored("loose_cargo")),
    (bigBags, stored("big_bags")),
    (dangerousGoods, stored("dangerous_goods")),
    (other));

QUORVANE_ENUM_TABLE(GoodsSubType,
    (euroPallet, stored("euro_pallet")),
    (industrialPallet, stored("industrial_pallet")),
    (halfPallet, stored("half_pallet")),
    (blockPallet, stored("block_pallet")),
    (customPallet, stored("custom_pallet")),
    (boxesCrates, stored("boxes_crates")),
    (barrels),
    (machinery),
    (furniture),
    (standardBigBag, stored("standard_big_bag")),
    (bulkBigBag, stored("bulk_big_bag")),
    (explosives),
    (gases),
    (flammableLiquids, stored("flammable_liquids")),
    (corrosives),
    (otherGoods, stored("other")));

QUORVANE_ENUM(WeightUnit, kg, t);

// Stored by name.
QUORVANE_ENUM(PricingType, rateBased, kilometerBased);

// Stored by name.
QUORVANE_ENUM_TABLE(TemplateCategory,
    (general, label("General", "Общи")),
    (dangerousGoods, label("Dangerous goods", "Опасни товари")),
    (temperatureControlled, label("Temperature controlled", "Температурен режим")),
    (oversized, label("Oversized / heavy cargo", "Извънгабаритен / тежък товар")),
    (fragile, label("Fragile goods", "Чуплив товар")),
    (urgent, label("Urgent delivery", "Спешна доставка")),
    (customs, label("Customs requirements", "Митнически изисквания")),
    (specialInstructions, label("Special instructions", "Специални инструкции")));

// The list comparator switches on the member index, so the order is part of the contract.
QUORVANE_ENUM(TripSortOption, newestFirst, oldestFirst, modifiedNewestFirst, modifiedOldestFirst,
              issueDateNewestFirst, issueDateOldestFirst, dueDateNewestFirst, dueDateOldestFirst,
              highestRevenue, lowestRevenue, longestDistance, shortestDistance, longestDuration,
              shortestDuration, tripNumberAsc, tripNumberDesc, statusPriority);

// The work-order search filters by status only through `all` for now.
QUORVANE_ENUM(TripStatusFilter, all);
QUORVANE_ENUM(TripInvoiceFilter, all, invoiced, uninvoiced);
QUORVANE_ENUM(TripListSelectionMode, explicitIds, matchingQuery);
QUORVANE_ENUM(TripViewMode, table);
QUORVANE_ENUM(TripOcrConfidence, high, low, medium);
QUORVANE_ENUM(TripOcrOrderMode, carrier, forwarder, unknown);
QUORVANE_ENUM(TripDetailPanelSection, overview);

QUORVANE_ENUM_TABLE(TripActualDistanceStatus,
    (available),
    (unlinked),
    (missingGpsData, label("No GPS data", "Няма GPS данни")),
    (notStarted, label("Not started", "Не е започнала")));

QUORVANE_ENUM(TripInvoiceTarget, standard, supplier);
QUORVANE_ENUM(TripInvoiceSelectionIssue, alreadyInvoiced, empty, missingBillingCustomer,
              mixedBillingCustomers, mixedCurrencies);

QUORVANE_ENUM_TABLE(TransportReportType,
    (truckWorkOrderLedger,
     label("Truck Work Order Income & Cost Ledger", "Дневник за приходи и разходи по работни поръчки")),
    (fleetDistanceActivity,
     label("Fleet Distance & Work Order Activity", "Дистанция и активност на автопарка")),
    (driverWorkOrderActivity,
     label("Driver Work Order Activity", "Активност на шофьорите по работни поръчки")),
    (workOrderProfitability,
     label("Work Order Profitability", "Рентабилност на работните поръчки")),
    (workOrderRegister, label("Work Order Register", "Регистър на работните поръчки")));

QUORVANE_ENUM(TransportRevenueSort, revenue, workOrders, averageRevenue);
QUORVANE_ENUM(WorkOrderQuickEditSection, vehicle, carrier, appointment, price, distance,
              priceAndDistance);
QUORVANE_ENUM(WorkOrderRoutingEngine, ptv, tomTom, hybrid);
QUORVANE_ENUM(DispatchBoardGroupMode, truck, driver);
QUORVANE_ENUM(OcrAddressCandidateSource, customerSavedAddress, globalAddress);
QUORVANE_ENUM(SafeAddressResolutionStatus, resolved, unresolved, ambiguous, conflict);
QUORVANE_ENUM(CompanyMatchSource, customer);
QUORVANE_ENUM(RouteComparisonFetchPolicy, allowBackfill, cachedOnly);
QUORVANE_ENUM(RouteComparisonLayoutMode, desktopExpanded);
QUORVANE_ENUM(PlannedRouteGeometrySource, dispatched, reconstructed, saved, unavailable);
QUORVANE_ENUM(CounterpartyRole, carrier, supplier);

// Whose earlier price the work-order editor looks up (one suggestion provider per member).
QUORVANE_ENUM(RoutePriceSuggestionKind, standardSupplier, forwarderSupplier, forwarderCarrier);

namespace enum_detail {
inline constexpr auto activityTimeTypeHints = enumRows<ActivityTimeType, TextPair>({
    {ActivityTimeType::fixed, {"(e.g., 14:30)", "(напр. 14:30)"}},
    {ActivityTimeType::slot, {"(e.g., 12:00-15:00)", "(напр. 12:00–15:00)"}},
    {ActivityTimeType::none, {"Date only, no specific time", "Само дата, без конкретен час"}},
    {ActivityTimeType::deadline, {"(e.g., by 15:00)", "(напр. до 15:00)"}},
});
} // namespace enum_detail

// The hint shown next to the time type ("(e.g., 14:30)" / "(напр. 14:30)").
constexpr TextPair activityTimeTypeHint(ActivityTimeType type)
{
    return enum_detail::activityTimeTypeHints[enumIndex(type)];
}

// The label of a stored work-order status ("in_progress" -> "In Progress"); any other value unchanged.
QString workOrderStatusLabel(const QString& status, Language language);

} // namespace quorvane

#pragma once

// Workers, payroll and advances.

#include "core/enums/EnumSupport.h"

#include <array>

namespace quorvane {

// Fixed order: sorting and the picker follow it.
QUORVANE_ENUM_TABLE(WorkerDocumentType,
    (drivingLicense, label("Driving License", "Шофьорска книжка")),
    (idDocument, label("ID Document", "Лична карта")),
    (medicalCertificate, label("Medical Certificate", "Медицинско удостоверение")),
    (workPermit, label("Work Permit", "Разрешение за работа")),
    (custom, label("Custom", "Друг")));

// Fixed order: the approval chain.
QUORVANE_ENUM(PayrollStatus, draft, approved, paid);

// Each has an English label and marks the delivery-time bonuses (isDeliveryTimeBonus).
QUORVANE_ENUM_TABLE(BonusType,
    (onTimeDelivery, stored("on_time_delivery")),
    (earlyDelivery, stored("early_delivery")),
    (extraTrip, stored("extra_trip")),
    (performance),
    (manual),
    (holiday),
    (weekend));

QUORVANE_ENUM(KilometerSource, tachograph, gpsTotal);
QUORVANE_ENUM(PayrollKilometerSource, tachograph, gpsOdometer);
QUORVANE_ENUM(PayrollDistanceCoverage, complete, partial, missing);
QUORVANE_ENUM(AdvanceHistoryKind, payout, deduction, deductionReversal, advanceVoid);

namespace enum_detail {
struct BonusTypeFields {
    std::string_view englishLabel;
    bool deliveryTime;
};

inline constexpr auto bonusTypeFields = enumRows<BonusType, BonusTypeFields>({
    {BonusType::onTimeDelivery, {"On-Time Delivery", true}},
    {BonusType::earlyDelivery, {"Early Delivery", true}},
    {BonusType::extraTrip, {"Extra Trip", false}},
    {BonusType::performance, {"Performance", false}},
    {BonusType::manual, {"Manual Bonus", false}},
    {BonusType::holiday, {"Holiday Pay", false}},
    {BonusType::weekend, {"Weekend Pay", false}},
});
} // namespace enum_detail

// True only for the on-time and early delivery bonuses.
constexpr bool isDeliveryTimeBonus(BonusType type)
{
    return enum_detail::bonusTypeFields[enumIndex(type)].deliveryTime;
}

} // namespace quorvane

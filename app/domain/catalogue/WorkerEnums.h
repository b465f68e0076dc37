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

// The kind of a payslip bonus; the delivery-time kinds keep snake-case stored values.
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

} // namespace quorvane

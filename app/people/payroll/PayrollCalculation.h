#pragma once

// What a payroll calculation proposes for one worker's pay period, and the figures the payslip
// prints. Money is euros to the cent (core/util/ExactMoney.h).

#include "core/runtime/Json.h"
#include "domain/catalogue/PayrollRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvane {

struct PayrollCalculation {
    QString workerId;
    qint64 totalTrips = 0;
    double totalDistance = 0;
    qint64 totalDropoffs = 0;
    qint64 totalDays = 0;
    double dayEarnings = 0;
    double baseEarnings = 0;
    double bonusEarnings = 0;
    double totalEarnings = 0;
    QString currency = QStringLiteral("EUR");
    QStringList tripIds;
    QList<TripBonus> bonuses;
    QStringList sourceLabels;
    bool hasDistanceEvidence = false;
    bool hasCompleteCoverage = false;
    qint64 coveredDays = 0;
    qint64 expectedDays = 0;
    // The trips' own distances summed, to compare with the evidence.
    double comparisonDistance = 0;
    Json snapshot = Json::object();
};

// The payslip's earnings table and pay rates.
struct PayslipBreakdown {
    double days = 0;
    double dayRate = 0;
    double dayAmount = 0;
    double kilometers = 0;
    double kilometerRate = 0;
    double kilometerAmount = 0;
    qint64 dropoffs = 0;
    double dropoffRate = 0;
    double dropoffAmount = 0;
};

} // namespace quorvane

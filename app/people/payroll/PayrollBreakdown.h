#pragma once

// The six quantity and rate inputs of a payroll period's earnings breakdown as the operator
// edits them over a calculation, their total, whether they differ from the calculation (then a
// reason is required), and the figures saved and printed from them.

#include "domain/catalogue/PayrollRecords.h"
#include "domain/workers/Worker.h"
#include "people/payroll/PayrollCalculation.h"

#include <QDate>
#include <QString>

#include <optional>

namespace quorvane {

struct PayrollBreakdownInputs {
    QString dayQuantity;
    QString dayRate;
    QString kmQuantity;
    QString kmRate;
    QString dropoffQuantity;
    QString dropoffRate;
    double bonusTotal = 0;
    double totalEarnings = 0;
    std::optional<QString> reviewedTruckId;
    QString adjustmentReason;
    std::optional<qint64> vehicleMovementDays;
};

// "," as ".", surrounding blanks allowed, decimal or exponent notation; the spellings of
// not-a-number and infinity read as such; anything else 0.
double parseBreakdownNumber(const QString& text);
// Rounded to the nearest integer, halves away from zero.
double parseBreakdownWholeNumber(const QString& text);

// The inputs from a calculation and the worker's rates (kilometres empty without evidence).
void fillBreakdownFromCalculation(PayrollBreakdownInputs& inputs, const PayrollCalculation& calculation, const Worker& worker);
// The four amounts summed to the cent; 0 while any input is not finite.
void recomputeBreakdownTotal(PayrollBreakdownInputs& inputs);
// Every input a finite non-negative number, the days and drop-offs whole.
bool breakdownInputsValid(const PayrollBreakdownInputs& inputs);
// A confirmed truck, typed kilometres without evidence, or any figure or rate other than the
// calculation's.
bool breakdownAdjusted(const PayrollBreakdownInputs& inputs, const PayrollCalculation& calculation, const Worker& worker);

// The calculation as the entered figures make it, its snapshot rebuilt (version 2).
PayrollCalculation buildConfirmedCalculation(const PayrollBreakdownInputs& inputs, const PayrollCalculation& calculation,
                                             const Worker& worker);
// The draft the payslip prints and the save takes its dates from.
PayrollPeriod buildPayslipPreviewPeriod(const PayrollCalculation& confirmed, const Worker& worker, const QDate& periodStart, const QDate& periodEnd);
Worker workerWithEnteredRates(const PayrollBreakdownInputs& inputs, const Worker& worker);
PayslipBreakdown buildPayslipBreakdown(const PayrollBreakdownInputs& inputs, const PayrollCalculation& confirmed);

} // namespace quorvane

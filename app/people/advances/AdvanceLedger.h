#pragma once

// What the advances screens derive from one loaded workspace, never asking the backend: an
// advance's balance and status, what a driver repays in a salary month (unpaid instalments of
// past months carried into the open one), the history with a running balance per driver, and the
// arithmetic of the editors (even plans, oldest-first allocation, typed euro amounts). Money in
// whole cents; the workspace is only read.

#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkerEnums.h"
#include "domain/workers/AdvanceWorkspace.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The open salary month of a day: its own month from the 6th on, the previous one on days 1-5
// (salary is paid by the 5th of the next month).
QDate currentSalaryMonth(const QDate& day);
// Day 5 of the month after the salary month.
QDate salaryPaymentDeadline(const QDate& salaryMonth);
// "A-" and the first 8 characters of the id, upper-cased.
QString advanceReference(const DriverAdvance& advance);

// Cents of the live (not reversed) deductions allocated to the instalment.
qint64 installmentDeductedCents(const AdvanceWorkspace& workspace, const QString& installmentId);
// Over all the advance's instalments, retired ones included.
qint64 advanceDeductedCents(const AdvanceWorkspace& workspace, const QString& advanceId);
// 0 for a voided advance, else its amount less what was deducted (not clamped).
qint64 advanceBalanceCents(const AdvanceWorkspace& workspace, const DriverAdvance& advance);
// advanceBalanceCents of every advance at once (the lists show thousands), by advance id.
QHash<QString, qint64> advanceBalancesCents(const AdvanceWorkspace& workspace);
// "Voided", "Outstanding" or "Repaid".
TextPair advanceStatusLabel(const AdvanceWorkspace& workspace, const DriverAdvance& advance);
// Months from the first to the last entry, both included, gaps counted; 0 for none.
int plannedDurationMonths(const QList<ScheduleEntry>& schedule);

// What is left of the advance's plan, to plan again: each instalment's remainder (retired and fully
// deducted ones left out), one of a month before the open salary month of the workspace's day put
// into that month, one entry per month, by month.
QList<ScheduleEntry> remainingSchedule(const AdvanceWorkspace& workspace, const DriverAdvance& advance);

struct DueInstallment {
    DriverAdvance advance;
    AdvanceInstallment installment;
    qint64 remainingCents = 0;
    QDate dueMonth;
    bool carriedForward() const { return installment.salaryMonth < dueMonth; }
};

// What is due in the salary month (of one worker when given): open instalments of that month,
// and in the workspace's open salary month also every remainder of an earlier month. Sorted by
// the instalment's month, the advance's payout day and creation, then the instalment id.
QList<DueInstallment> dueInstallments(const AdvanceWorkspace& workspace, const QDate& salaryMonth,
                                      const std::optional<QString>& workerId = std::nullopt);

struct AdvanceHistoryRow {
    DriverAdvance advance;
    QDate date;
    qint64 paidOutCents = 0;
    qint64 deductedCents = 0;
    qint64 balanceAfterCents = 0;
    std::optional<AdvanceDeduction> deduction;
    AdvanceHistoryKind kind = AdvanceHistoryKind::payout;
};

// Payouts, deductions (one row per advance a deduction touched), reversals and voids, with the
// driver's total outstanding after each; newest first. Voids and reversals fall on their Sofia day.
QList<AdvanceHistoryRow> buildAdvanceHistory(const AdvanceWorkspace& workspace,
                                             const std::optional<QString>& workerId = std::nullopt);
// Crossed out: a payout or deduction of a voided advance, or a reversed deduction.
bool isStruckHistoryRow(const AdvanceHistoryRow& row);

// Typed euros as whole cents: blanks and no-break spaces removed, "," as ".", up to two decimals,
// below 10,000,000,000 euros; nothing otherwise.
std::optional<qint64> parseEuroCents(const QString& text);
// The total over `months` salary months from the first, the remainder cents in the last month;
// ArgumentError "Invalid installment plan" for a total below 1, months outside 1-120 or fewer
// cents than months.
QList<ScheduleEntry> buildEvenInstallmentPlan(qint64 totalCents, const QDate& firstMonth, int months);
// The amount over the open instalments in their order, each given at most its remainder;
// ArgumentError "Deduction exceeds the available amount" below 1 cent or above what they hold.
QList<std::pair<QString, qint64>> allocateOldestFirst(const QList<DueInstallment>& open, qint64 amountCents);

} // namespace quorvane

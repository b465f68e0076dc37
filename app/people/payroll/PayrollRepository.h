#pragma once

// The payroll periods and bonuses on the backend. Periods are created, reviewed and moved through
// their statuses only by the payroll procedures; the backend decides who may do what and refuses
// overlapping periods. Backend failures pass through unchanged.

#include "domain/catalogue/PayrollRecords.h"
#include "people/payroll/PayrollCalculation.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// The row a payroll procedure answers: an object, or a list whose first element is one;
// FormatError "Unexpected payroll RPC response: " and the reply's JSON otherwise.
PayrollPeriod requirePayrollRow(const Json& reply);

class PayrollRepository {
public:
    explicit PayrollRepository(BackendClient& client) : m_client(client) {}

    // Every period (of one worker when given), newest start first, then id descending; read in
    // pages of 500 continued after the last row's start and id. Any failure fails the whole load.
    QCoro::Task<QList<PayrollPeriod>> loadPayrollPeriods(std::optional<QString> workerId);

    // The worker's bonuses created within the period's local days and attached to no period,
    // newest first. The day bounds go as UTC instants ("Z"), so the server's zone never moves them.
    QCoro::Task<QList<TripBonus>> loadTripBonuses(QString workerId, QDate periodStart, QDate periodEnd);

    // Creates the draft period of a confirmed calculation with its stored payslip; the
    // calculation's bonuses are attached to it. `generatedAt` goes as UTC with "Z".
    QCoro::Task<PayrollPeriod> createPayrollPeriodWithEvidence(PayrollCalculation calculation, QString fileName,
        Instant generatedAt, QString storagePath, QDate periodEnd, QDate periodStart, QString workerId);

    // ArgumentError "Cannot transition payroll back to draft" for draft.
    QCoro::Task<PayrollPeriod> transitionPayrollStatus(QString periodId, PayrollStatus status);
    // ArgumentError "A payroll review reason is required" for a blank reason; sends it trimmed.
    QCoro::Task<PayrollPeriod> reviewPayrollCalculation(QString periodId, QString reason);

private:
    BackendClient& m_client;
};

} // namespace quorvane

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

// Which periods the payroll list shows: of one worker or of every worker, of one status or of any.
struct PayrollPeriodFilter {
    std::optional<QString> workerId;
    std::optional<PayrollStatus> status;
    friend bool operator==(const PayrollPeriodFilter&, const PayrollPeriodFilter&) = default;
};
size_t qHash(const PayrollPeriodFilter& filter, size_t seed = 0);

// Where the next page of the list begins: after this start day ("yyyy-MM-dd") and id.
struct PayrollPageCursor {
    QString periodStart;
    QString id;
    friend bool operator==(const PayrollPageCursor&, const PayrollPageCursor&) = default;
};

struct PayrollPeriodPage {
    QList<PayrollPeriod> periods;
    // None when no period follows the page.
    std::optional<PayrollPageCursor> next;
};

// The list's tiles, counted and summed by the backend over every period of a filter.
struct PayrollPeriodTotals {
    // Of the filter's worker (or of all), whatever the status filter.
    int drafts = 0;
    int approved = 0;
    int paid = 0;
    // The periods of the whole filter.
    int shown = 0;
    // Their net pay per currency, the currency of the newest period first.
    QList<std::pair<QString, double>> netByCurrency;
};

// What the payroll list shows first: its first page and its tiles.
struct PayrollPeriodList {
    PayrollPeriodPage firstPage;
    PayrollPeriodTotals totals;
};

// The row a payroll procedure answers: an object, or a list whose first element is one;
// FormatError "Unexpected payroll RPC response: " and the reply's JSON otherwise.
PayrollPeriod requirePayrollRow(const Json& reply);

class PayrollRepository {
public:
    explicit PayrollRepository(BackendClient& client) : m_client(client) {}

    static constexpr int kPageRows = 50;

    // Up to `limit` (1 to 500) periods of the filter after `after` (from the newest when none),
    // newest start first, then id descending, and where the next page begins.
    QCoro::Task<PayrollPeriodPage> loadPayrollPeriodPage(PayrollPeriodFilter filter,
        std::optional<PayrollPageCursor> after = std::nullopt, int limit = kPageRows);
    // The counts and net sums of the filter's periods (payroll_period_totals).
    QCoro::Task<PayrollPeriodTotals> loadPayrollPeriodTotals(PayrollPeriodFilter filter);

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

/*
 * Turns payroll reads and changes into backend requests, and the JSON replies into records.
 * Periods and bonuses are read directly from tables, while the totals and the changes to a period
 * go through remote procedures with JSON arguments. Out-of-range arguments raise ArgumentError
 * before a request is sent. Creating, moving and reviewing a period share requirePayrollRow, which
 * reads the changed period out of the reply. The repository keeps nothing between calls except the
 * client reference, so a caller pages by passing the returned cursor back.
 */
#include "people/payroll/PayrollRepository.h"

#include "core/backend/BackendClient.h"
#include "core/enums/EnumSupport.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"
#include "core/util/SofiaTime.h"
#include "domain/workers/AdvanceWorkspace.h"

#include <QDateTime>
#include <QHashFunctions>

#include <algorithm>

namespace quorvane {
namespace {

// The error text in loadPayrollPeriodPage spells this bound out, so the two have to change
// together. A full page of 500 requests 501 rows.
constexpr int kMaxPageRows = 500;

QString periodsTable()
{
    return QStringLiteral("payroll_periods");
}

} // namespace

// Equal filters must give equal hashes wherever a filter is a hash key. The has_value flag keeps
// "no worker" apart from an empty worker id, which value_or alone would merge. The status is
// shifted by one so that an enumerator with value 0 differs from "no status", which contributes 0.
size_t qHash(const PayrollPeriodFilter& filter, size_t seed)
{
    return qHashMulti(seed, filter.workerId.value_or(QString()), filter.workerId.has_value(),
        filter.status ? int(*filter.status) + 1 : 0);
}

// An object is taken as it is; from a list only the first element is read and later ones are
// ignored. An empty list, null or a list that starts with a non-object throws, with the reply's
// JSON in the message.
PayrollPeriod requirePayrollRow(const Json& reply)
{
    if (reply.is_object())
        return records::fromJson<PayrollPeriod>(reply);
    if (reply.is_array() && !reply.empty() && reply.front().is_object())
        return records::fromJson<PayrollPeriod>(reply.front());
    throw FormatError(QStringLiteral("Unexpected payroll RPC response: ") + QString::fromStdString(reply.dump()));
}

QCoro::Task<PayrollPeriodPage> PayrollRepository::loadPayrollPeriodPage(PayrollPeriodFilter filter,
    std::optional<PayrollPageCursor> after, int limit)
{
    // This is a coroutine, so the caller receives the ArgumentError when it awaits the task. A
    // limit of at least 1 also guarantees that the cursor code below has a last row to read.
    if (limit < 1 || limit > kMaxPageRows)
        throw ArgumentError(QStringLiteral("A payroll page holds 1 to 500 periods"));
    RestQuery query = m_client.from(periodsTable()).select();
    if (filter.workerId)
        query.eq(QStringLiteral("worker_id"), *filter.workerId);
    if (filter.status)
        query.eq(QStringLiteral("status"), storedValue(*filter.status));
    if (after) {
        // Continues strictly after the cursor in the order used below. With the cursor 2025-03-01
        // and id "b", it takes periods that start before 2025-03-01, plus those of that same day
        // whose id is below "b". Several periods can share a start day, so without the id
        // condition the rest of that day would be skipped. The conditions and the sort order must
        // change together.
        query.anyOf({RestCondition::lt(QStringLiteral("period_start"), after->periodStart),
            RestCondition::all({RestCondition::eq(QStringLiteral("period_start"), after->periodStart),
                RestCondition::lt(QStringLiteral("id"), after->id)})});
    }
    // One row past the page tells whether another follows. Neither column is ever null: the order
    // is the indexes' own (a nulls-last order would sort every period of the company first).
    query.order(QStringLiteral("period_start"), RestOrder::desc())
        .order(QStringLiteral("id"), RestOrder::desc())
        .limit(limit + 1);
    const Json rows = co_await query.execute();
    if (!rows.is_array())
        throw FormatError(QStringLiteral("Unexpected payroll RPC response: ") + QString::fromStdString(rows.dump()));
    PayrollPeriodPage page;
    // With a limit of 50, a reply of 51 rows keeps 50 and sets a cursor; a reply of 50 or fewer
    // keeps them all and sets none.
    const std::size_t kept = std::min(rows.size(), std::size_t(limit));
    for (std::size_t i = 0; i < kept; ++i)
        page.periods.append(records::fromJson<PayrollPeriod>(rows[i]));
    if (rows.size() > kept) {
        // The cursor names the last row kept, not the extra one: the next query asks for rows
        // strictly after it, so naming the extra row would lose that row. The values come from the
        // raw JSON, so the start day goes back exactly as the backend wrote it.
        const Json& last = rows[kept - 1];
        page.next = PayrollPageCursor{QString::fromStdString(last.value("period_start", std::string())),
            QString::fromStdString(last.value("id", std::string()))};
    }
    co_return page;
}

QCoro::Task<PayrollPeriodTotals> PayrollRepository::loadPayrollPeriodTotals(PayrollPeriodFilter filter)
{
    Json arguments = Json::object();
    // Both arguments are sent in every call; JSON null stands for "no restriction".
    arguments["p_worker_id"] = filter.workerId ? Json(filter.workerId->toStdString()) : Json(nullptr);
    arguments["p_status"] = filter.status ? Json(storedValue(*filter.status).toStdString()) : Json(nullptr);
    const Json reply = co_await m_client.rpc(QStringLiteral("payroll_period_totals"), std::move(arguments)).execute();
    // A count that yields no integer becomes 0, whereas a reply without a "net" list fails the
    // whole call.
    const auto count = [answer = JsonReader(reply)](const char* key) { return int(answer.integer(key).value_or(0)); };
    if (!reply.is_object() || !reply.contains("net") || !reply["net"].is_array())
        throw FormatError(QStringLiteral("Unexpected payroll RPC response: ") + QString::fromStdString(reply.dump()));
    PayrollPeriodTotals totals;
    totals.drafts = count("draft");
    totals.approved = count("approved");
    totals.paid = count("paid");
    totals.shown = count("shown");
    // The reply's order is kept, because payrollTotalsText prints the currencies in the order it
    // is given. An amount that is missing or not a number becomes 0.0, and its currency is still
    // listed.
    for (const Json& each : reply["net"]) {
        const auto amount = each.find("amount");
        totals.netByCurrency.append({QString::fromStdString(each.value("currency", std::string())),
            amount != each.end() && amount->is_number() ? amount->get<double>() : 0.0});
    }
    co_return totals;
}

QCoro::Task<QList<TripBonus>> PayrollRepository::loadTripBonuses(QString workerId, QDate periodStart, QDate periodEnd)
{
    if (periodEnd < periodStart)
        throw ArgumentError(QStringLiteral("Period end must be on or after period start"));
    // The range is half open, so the whole last day is included down to any fraction of a second.
    // For 1 to 31 March 2025 it runs from 2025-02-28 22:00 UTC up to, but not including,
    // 2025-03-31 21:00 UTC. Taking the start of the following calendar day, rather than adding 24
    // hours, stays right when summer time begins or ends inside the period.
    const Json rows = co_await m_client.from(QStringLiteral("trip_bonuses"))
                          .select()
                          .eq(QStringLiteral("worker_id"), workerId)
                          .gte(QStringLiteral("created_at"), sofiaDayStartUtc(periodStart).toIsoUtc())
                          .lt(QStringLiteral("created_at"), sofiaDayStartUtc(periodEnd.addDays(1)).toIsoUtc())
                          .order(QStringLiteral("created_at"), RestOrder::desc())
                          .execute();
    QList<TripBonus> bonuses;
    for (const Json& row : rows) {
        TripBonus bonus = records::fromJson<TripBonus>(row);
        // The query also returns bonuses that already belong to a period; they are dropped here,
        // so that one bonus is not offered for a second payslip.
        if (!bonus.payrollPeriodId)
            bonuses.append(std::move(bonus));
    }
    co_return bonuses;
}

// The end day comes before the start day in the parameter list. Both are QDate, so a swapped call
// compiles; the check below rejects it unless the two days are equal.
QCoro::Task<PayrollPeriod> PayrollRepository::createPayrollPeriodWithEvidence(PayrollCalculation calculation,
    QString fileName, Instant generatedAt, QString storagePath, QDate periodEnd, QDate periodStart, QString workerId)
{
    if (periodEnd < periodStart)
        throw ArgumentError(QStringLiteral("Period end must be on or after period start"));
    Json bonusIds = Json::array();
    // The procedure receives bonuses by id only, so an entry with an empty id is left out of the
    // list.
    for (const TripBonus& bonus : calculation.bonuses) {
        if (!bonus.id.isEmpty())
            bonusIds.push_back(bonus.id.toStdString());
    }
    Json arguments = Json::object();
    arguments["p_calculation_snapshot"] = calculation.snapshot;
    arguments["p_worker_id"] = workerId.toStdString();
    arguments["p_period_start"] = formatIsoDate(periodStart).toStdString();
    arguments["p_period_end"] = formatIsoDate(periodEnd).toStdString();
    arguments["p_total_trips"] = calculation.totalTrips;
    arguments["p_total_distance"] = calculation.totalDistance;
    arguments["p_total_dropoffs"] = calculation.totalDropoffs;
    arguments["p_total_days"] = calculation.totalDays;
    arguments["p_day_earnings"] = calculation.dayEarnings;
    arguments["p_base_earnings"] = calculation.baseEarnings;
    arguments["p_bonus_earnings"] = calculation.bonusEarnings;
    // A new period is created with no deductions and in EUR; the earnings above and below are
    // passed on as the calculation holds them.
    arguments["p_deductions"] = 0;
    arguments["p_total_earnings"] = calculation.totalEarnings;
    arguments["p_currency"] = "EUR";
    arguments["p_pdf_url"] = nullptr;
    arguments["p_pdf_storage_path"] = storagePath.toStdString();
    arguments["p_pdf_file_name"] = fileName.toStdString();
    arguments["p_pdf_generated_at"] = generatedAt.toIsoUtc().toStdString();
    arguments["p_bonus_ids"] = std::move(bonusIds);
    arguments["p_notes"] = nullptr;
    const Json reply = co_await m_client.rpc(QStringLiteral("create_payroll_period_with_evidence"), std::move(arguments)).execute();
    co_return requirePayrollRow(reply);
}

QCoro::Task<PayrollPeriod> PayrollRepository::transitionPayrollStatus(QString periodId, PayrollStatus status)
{
    if (status == PayrollStatus::draft)
        throw ArgumentError(QStringLiteral("Cannot transition payroll back to draft"));
    Json arguments = Json::object();
    arguments["p_payroll_period_id"] = periodId.toStdString();
    // Draft has been refused above, so whatever is not approved is sent as "paid". This holds only
    // while the enum has just these three statuses.
    arguments["p_new_status"] = status == PayrollStatus::approved ? "approved" : "paid";
    const Json reply = co_await m_client.rpc(QStringLiteral("transition_payroll_period_status"), std::move(arguments)).execute();
    co_return requirePayrollRow(reply);
}

QCoro::Task<PayrollPeriod> PayrollRepository::reviewPayrollCalculation(QString periodId, QString reason)
{
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        throw ArgumentError(QStringLiteral("A payroll review reason is required"));
    Json arguments = Json::object();
    arguments["p_payroll_period_id"] = periodId.toStdString();
    arguments["p_reason"] = trimmed.toStdString();
    const Json reply = co_await m_client.rpc(QStringLiteral("review_payroll_calculation"), std::move(arguments)).execute();
    co_return requirePayrollRow(reply);
}

} // namespace quorvane

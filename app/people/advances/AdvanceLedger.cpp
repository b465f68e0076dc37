/*
 * Derives balances, due instalments, plans and history from one loaded AdvanceWorkspace, without
 * storing any total. Money is traced along one chain: an allocation names a deduction and an
 * instalment, and the instalment names its advance. For balances and remainders an allocation
 * counts only while its deduction is not voided, whereas the history shows the deduction and its
 * reversal as separate rows. Functions for a single advance or instalment scan the workspace on
 * each call; those for whole lists build hash tables first. The editor helpers at the end work on
 * plain amounts and reject input that would break the sums.
 */
#include "people/advances/AdvanceLedger.h"

#include "core/runtime/AppErrors.h"
#include "core/util/SofiaTime.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace quorvane {
namespace {

// Salary months are compared and used as map keys as whole dates, so they must all stand on day 1
// to match.
QDate firstOfMonth(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

// Lookups test for presence in this set, so an allocation whose deduction is not in the workspace
// counts as not live, just like a voided one.
QSet<QString> liveDeductionIds(const AdvanceWorkspace& workspace)
{
    QSet<QString> live;
    live.reserve(workspace.deductions.size());
    for (const AdvanceDeduction& deduction : workspace.deductions) {
        if (!deduction.voidedAt)
            live.insert(deduction.id);
    }
    return live;
}

// Live allocated cents per instalment, in one pass.
QHash<QString, qint64> deductedPerInstallment(const AdvanceWorkspace& workspace)
{
    const QSet<QString> live = liveDeductionIds(workspace);
    QHash<QString, qint64> deducted;
    deducted.reserve(workspace.installments.size());
    for (const DeductionAllocation& allocation : workspace.allocations) {
        if (live.contains(allocation.deductionId))
            deducted[allocation.installmentId] += allocation.amountCents;
    }
    return deducted;
}

// The two kinds that undo an earlier row. They sort last within their day and are not crossed out
// themselves.
bool isReversalOrVoid(const AdvanceHistoryRow& row)
{
    return row.kind == AdvanceHistoryKind::deductionReversal || row.kind == AdvanceHistoryKind::advanceVoid;
}

// The moment that orders rows within a day: for an undoing row the time of the voiding, else the
// creation time. Rows of the two deduction kinds must carry their deduction, as it is dereferenced
// unchecked; buildAdvanceHistory fills it in.
Instant historyRowTimestamp(const AdvanceHistoryRow& row)
{
    switch (row.kind) {
    case AdvanceHistoryKind::advanceVoid:
        return row.advance.voidedAt.value_or(row.advance.createdAt);
    case AdvanceHistoryKind::deductionReversal:
        return row.deduction->voidedAt.value_or(row.deduction->createdAt);
    case AdvanceHistoryKind::payout:
        return row.advance.createdAt;
    case AdvanceHistoryKind::deduction:
        return row.deduction->createdAt;
    }
    return row.advance.createdAt;
}

// Ascending history order.
bool historyRowBefore(const AdvanceHistoryRow& a, const AdvanceHistoryRow& b)
{
    if (a.date != b.date)
        return a.date < b.date;
    const bool aLate = isReversalOrVoid(a);
    const bool bLate = isReversalOrVoid(b);
    // On one day a payout comes before a deduction whatever their times, so the running balance
    // doesn't dip below zero merely because the payout was entered later.
    if (!aLate && !bLate && a.deduction.has_value() != b.deduction.has_value())
        return !a.deduction.has_value();
    // An undoing row follows the payouts and deductions of its day, so what it cancels is already
    // in the balance.
    if (aLate != bLate)
        return bLate;
    const Instant ta = historyRowTimestamp(a);
    const Instant tb = historyRowTimestamp(b);
    if (ta != tb)
        return ta < tb;
    // Rows of the same advance that tie up to here compare as equal, which a strict ordering
    // needs.
    return a.advance.id < b.advance.id;
}

} // namespace

QDate currentSalaryMonth(const QDate& day)
{
    const QDate first = firstOfMonth(day);
    // 5 March still belongs to February, 6 March to March. In early January the step back lands in
    // December of the year before.
    return day.day() >= 6 ? first : first.addMonths(-1);
}

// Counterpart of currentSalaryMonth: the deadline is the last day on which that function still
// returns this month. December's falls on 5 January of the next year.
QDate salaryPaymentDeadline(const QDate& salaryMonth)
{
    const QDate next = firstOfMonth(salaryMonth).addMonths(1);
    return QDate(next.year(), next.month(), 5);
}

// For display only: two ids with the same first 8 characters get the same reference, so it can't
// serve as a key.
QString advanceReference(const DriverAdvance& advance)
{
    return QStringLiteral("A-") + advance.id.left(8).toUpper();
}

// Builds the set of live deductions again on every call. That suits a single instalment; for many,
// deductedPerInstallment gives the same sums in one pass.
qint64 installmentDeductedCents(const AdvanceWorkspace& workspace, const QString& installmentId)
{
    const QSet<QString> live = liveDeductionIds(workspace);
    qint64 cents = 0;
    for (const DeductionAllocation& allocation : workspace.allocations) {
        if (allocation.installmentId == installmentId && live.contains(allocation.deductionId))
            cents += allocation.amountCents;
    }
    return cents;
}

qint64 advanceDeductedCents(const AdvanceWorkspace& workspace, const QString& advanceId)
{
    // Allocations name instalments, not advances, so the advance's instalment ids are gathered
    // first. Retired ones stay in because money already deducted against them still lowers the
    // debt.
    QSet<QString> installments;
    for (const AdvanceInstallment& installment : workspace.installments) {
        if (installment.advanceId == advanceId)
            installments.insert(installment.id);
    }
    const QSet<QString> live = liveDeductionIds(workspace);
    qint64 cents = 0;
    for (const DeductionAllocation& allocation : workspace.allocations) {
        if (installments.contains(allocation.installmentId) && live.contains(allocation.deductionId))
            cents += allocation.amountCents;
    }
    return cents;
}

qint64 advanceBalanceCents(const AdvanceWorkspace& workspace, const DriverAdvance& advance)
{
    // A voided advance owes nothing, whatever was deducted from it. Otherwise 50000 paid out and
    // 20000 deducted leave 30000.
    if (advance.voidedAt)
        return 0;
    return advance.amountCents - advanceDeductedCents(workspace, advance.id);
}

// Sums in two steps, from allocations to instalments and from instalments to advances, so the cost
// grows with the size of the workspace and not with advances times allocations. It must keep
// giving the same result as advanceBalanceCents.
QHash<QString, qint64> advanceBalancesCents(const AdvanceWorkspace& workspace)
{
    const QHash<QString, qint64> deducted = deductedPerInstallment(workspace);
    QHash<QString, qint64> perAdvance;
    perAdvance.reserve(workspace.advances.size());
    for (const AdvanceInstallment& installment : workspace.installments)
        perAdvance[installment.advanceId] += deducted.value(installment.id);
    QHash<QString, qint64> balances;
    balances.reserve(workspace.advances.size());
    // An advance without instalments has no entry in perAdvance; value() then gives 0 and the full
    // amount stays open.
    for (const DriverAdvance& advance : workspace.advances)
        balances.insert(advance.id, advance.voidedAt ? 0 : advance.amountCents - perAdvance.value(advance.id));
    return balances;
}

TextPair advanceStatusLabel(const AdvanceWorkspace& workspace, const DriverAdvance& advance)
{
    // Checked first: a voided advance has balance 0 and would otherwise be labelled as repaid.
    if (advance.voidedAt)
        return {"Voided", "Анулиран"};
    // Any balance other than zero counts as outstanding, a negative one included.
    if (advanceBalanceCents(workspace, advance) != 0)
        return {"Outstanding", "Непогасени"};
    return {"Repaid", "Погасен"};
}

int plannedDurationMonths(const QList<ScheduleEntry>& schedule)
{
    // minmax_element returns end iterators for an empty list, and those may not be dereferenced.
    if (schedule.isEmpty())
        return 0;
    const auto [first, last] = std::minmax_element(schedule.begin(), schedule.end(),
        [](const ScheduleEntry& a, const ScheduleEntry& b) { return a.salaryMonth < b.salaryMonth; });
    const QDate a = first->salaryMonth;
    const QDate b = last->salaryMonth;
    // November to February of the next year: 12 + 2 - 11 + 1 = 4 months.
    return (b.year() - a.year()) * 12 + b.month() - a.month() + 1;
}

QList<ScheduleEntry> remainingSchedule(const AdvanceWorkspace& workspace, const DriverAdvance& advance)
{
    const QDate open = currentSalaryMonth(workspace.today);
    // QMap keeps its keys sorted, which gives the month order of the result and merges instalments
    // that land in the same month.
    QMap<QDate, qint64> byMonth;
    for (const AdvanceInstallment& installment : workspace.installments) {
        if (installment.advanceId != advance.id || installment.isRetired)
            continue;
        const qint64 left = installment.amountCents - installmentDeductedCents(workspace, installment.id);
        // With March open, 5000 left from January and 7000 from March become one March entry of
        // 12000. Later months keep their own date.
        if (left >= 1)
            byMonth[std::max(installment.salaryMonth, open)] += left;
    }
    QList<ScheduleEntry> schedule;
    for (auto it = byMonth.cbegin(); it != byMonth.cend(); ++it) {
        ScheduleEntry entry;
        entry.salaryMonth = it.key();
        entry.amountCents = it.value();
        schedule.append(entry);
    }
    return schedule;
}

QList<DueInstallment> dueInstallments(const AdvanceWorkspace& workspace, const QDate& salaryMonth,
                                      const std::optional<QString>& workerId)
{
    const QDate month = firstOfMonth(salaryMonth);
    const QDate current = currentSalaryMonth(workspace.today);
    QHash<QString, const DriverAdvance*> advances;
    advances.reserve(workspace.advances.size());
    // The table points into the workspace's own list, which stays unchanged during the call, so
    // the advances aren't copied for the lookup.
    for (const DriverAdvance& advance : workspace.advances)
        advances.insert(advance.id, &advance);
    const QHash<QString, qint64> deducted = deductedPerInstallment(workspace);

    QList<DueInstallment> due;
    for (const AdvanceInstallment& installment : workspace.installments) {
        const DriverAdvance* advance = advances.value(installment.advanceId);
        // value() gives a null pointer for an unknown advance, so the null test must come first.
        // Voided advances and retired instalments collect nothing more.
        if (!advance || advance->voidedAt || installment.isRetired || (workerId && advance->workerId != *workerId))
            continue;
        const qint64 remaining = installment.amountCents - deducted.value(installment.id);
        if (remaining <= 0)
            continue;
        // With March open, a January remainder is due in March: asking for March returns it,
        // asking for January does not. So an overdue instalment appears in exactly one month.
        const QDate dueMonth = installment.salaryMonth < current ? current : installment.salaryMonth;
        if (dueMonth == month)
            due.append(DueInstallment{*advance, installment, remaining, dueMonth});
    }
    // allocateOldestFirst pays in list order, so this order decides which debt is settled first.
    // The id at the end makes the order the same on every call.
    std::sort(due.begin(), due.end(), [](const DueInstallment& a, const DueInstallment& b) {
        if (a.installment.salaryMonth != b.installment.salaryMonth)
            return a.installment.salaryMonth < b.installment.salaryMonth;
        if (a.advance.issuedOn != b.advance.issuedOn)
            return a.advance.issuedOn < b.advance.issuedOn;
        if (a.advance.createdAt != b.advance.createdAt)
            return a.advance.createdAt < b.advance.createdAt;
        return a.installment.id < b.installment.id;
    });
    return due;
}

QList<AdvanceHistoryRow> buildAdvanceHistory(const AdvanceWorkspace& workspace, const std::optional<QString>& workerId)
{
    // Allocations per deduction and the advance of every instalment, once.
    QHash<QString, QString> advanceOfInstallment;
    advanceOfInstallment.reserve(workspace.installments.size());
    for (const AdvanceInstallment& installment : workspace.installments)
        advanceOfInstallment.insert(installment.id, installment.advanceId);
    QHash<QString, const AdvanceDeduction*> deductions;
    deductions.reserve(workspace.deductions.size());
    for (const AdvanceDeduction& deduction : workspace.deductions)
        deductions.insert(deduction.id, &deduction);
    // advance id → (deduction id → allocated cents), in the workspace's deduction order below.
    QHash<QString, QHash<QString, qint64>> allocatedPerAdvance;
    // Sums the shares of one deduction per advance, as it can cover several instalments of the
    // same one. Voided deductions are kept on purpose here: their rows and reversals both belong
    // in the history. Allocations to an unknown instalment are left out.
    for (const DeductionAllocation& allocation : workspace.allocations) {
        const auto advance = advanceOfInstallment.constFind(allocation.installmentId);
        if (advance != advanceOfInstallment.constEnd())
            allocatedPerAdvance[*advance][allocation.deductionId] += allocation.amountCents;
    }

    QList<AdvanceHistoryRow> rows;
    for (const DriverAdvance& advance : workspace.advances) {
        if (workerId && advance.workerId != *workerId)
            continue;
        rows.append(AdvanceHistoryRow{advance, advance.issuedOn, advance.amountCents, 0, 0, std::nullopt, AdvanceHistoryKind::payout});
        if (advance.voidedAt) {
            // The payout row stays and this one carries the negative amount, so together they add
            // 0 to the running balance.
            rows.append(AdvanceHistoryRow{advance, sofiaCalendarDay(*advance.voidedAt), -advance.amountCents, 0, 0, std::nullopt,
                AdvanceHistoryKind::advanceVoid});
        }
        const auto allocated = allocatedPerAdvance.constFind(advance.id);
        if (allocated == allocatedPerAdvance.constEnd())
            continue;
        // The hash yields deductions in no fixed order; the rows get theirs from the sort below.
        for (auto it = allocated->constBegin(); it != allocated->constEnd(); ++it) {
            const AdvanceDeduction* deduction = deductions.value(it.key());
            if (!deduction || it.value() <= 0)
                continue;
            rows.append(AdvanceHistoryRow{advance, deduction->deductedOn, 0, it.value(), 0, *deduction, AdvanceHistoryKind::deduction});
            if (deduction->voidedAt) {
                // A negative deduction raises the balance again by exactly what the row above took
                // off.
                rows.append(AdvanceHistoryRow{advance, sofiaCalendarDay(*deduction->voidedAt), 0, -it.value(), 0, *deduction,
                    AdvanceHistoryKind::deductionReversal});
            }
        }
    }
    // The running balance needs the rows oldest first; they are turned to newest first only once
    // every balance is written.
    std::stable_sort(rows.begin(), rows.end(), historyRowBefore);
    QHash<QString, qint64> balances;
    for (AdvanceHistoryRow& row : rows) {
        // One balance per worker, so a history of several drivers keeps their totals apart. A
        // payout of 50000, a deduction of 20000 and its reversal leave 50000, 30000 and 50000.
        qint64& balance = balances[row.advance.workerId];
        balance += row.paidOutCents - row.deductedCents;
        row.balanceAfterCents = balance;
    }
    std::reverse(rows.begin(), rows.end());
    return rows;
}

bool isStruckHistoryRow(const AdvanceHistoryRow& row)
{
    // Has to come first: the row of a void holds a voided advance and would be crossed out by the
    // next test.
    if (isReversalOrVoid(row))
        return false;
    if (row.advance.voidedAt)
        return true;
    return row.kind == AdvanceHistoryKind::deduction && row.deduction && row.deduction->voidedAt.has_value();
}

std::optional<qint64> parseEuroCents(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d+)(?:\\.(\\d{1,2}))?$"));
    QString cleaned = text.trimmed();
    cleaned.remove(u' ');
    cleaned.remove(QChar(0x00A0));
    // After this, "1 234,5" reads as "1234.5", while "1.234,50" has two points and fails the
    // pattern. Signs fail as well, so no negative amount gets through.
    cleaned.replace(u',', u'.');
    const QRegularExpressionMatch match = shape.match(cleaned);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 euros = match.captured(1).toLongLong(&ok);
    // The limit is checked before the multiplication, so the cents fit into 64 bits. The length
    // test also turns away long runs of leading zeros.
    if (!ok || euros >= 10000000000LL || match.captured(1).size() > 11)
        return std::nullopt;
    // Pads on the right, so ",5" means 50 cents and not 5; a missing fraction becomes "00".
    const QString fraction = match.captured(2).leftJustified(2, u'0');
    return euros * 100 + fraction.toLongLong();
}

QList<ScheduleEntry> buildEvenInstallmentPlan(qint64 totalCents, const QDate& firstMonth, int months)
{
    // A total of at least one cent per month keeps the base share from being 0, so no month gets
    // an empty instalment.
    if (totalCents < 1 || months < 1 || months > 120 || totalCents < months)
        throw ArgumentError(QStringLiteral("Invalid installment plan"));
    const qint64 base = totalCents / months;
    const QDate first = firstOfMonth(firstMonth);
    QList<ScheduleEntry> plan;
    plan.reserve(months);
    for (int i = 0; i < months; ++i) {
        // 10000 over 3 months: the base is 3333, and the last month takes 10000 - 6666 = 3334. The
        // entries thus add up to the total exactly.
        const qint64 cents = i == months - 1 ? totalCents - qint64(months - 1) * base : base;
        plan.append(ScheduleEntry{first.addMonths(i), cents});
    }
    return plan;
}

QList<std::pair<QString, qint64>> allocateOldestFirst(const QList<DueInstallment>& open, qint64 amountCents)
{
    qint64 available = 0;
    // The sum is taken before anything is shared out, so an amount that is too large fails as a
    // whole and is never partly allocated.
    for (const DueInstallment& due : open)
        available += due.remainingCents;
    if (amountCents < 1 || amountCents > available)
        throw ArgumentError(QStringLiteral("Deduction exceeds the available amount"));
    QList<std::pair<QString, qint64>> shares;
    qint64 left = amountCents;
    for (const DueInstallment& due : open) {
        // Remainders of 5000 and 7000 with an amount of 6000 give shares of 5000 and 1000. The
        // check above guarantees that the shares add up to the amount.
        const qint64 share = std::min(due.remainingCents, left);
        shares.append({due.installment.id, share});
        left -= share;
    }
    return shares;
}

} // namespace quorvane

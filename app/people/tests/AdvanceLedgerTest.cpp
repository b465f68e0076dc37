// The advances derived from one workspace: salary months and deadlines, balances and status
// across reversals, voids and retired instalments, what is due with carried-forward remainders,
// the history's order and running balance, and the editors' arithmetic.

#include "people/advances/AdvanceLedger.h"

#include "core/runtime/AppErrors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvane {
namespace {

// The parse result is dereferenced unchecked, so a caller must pass a literal that parses. The
// tests write these instants in UTC, with a trailing Z.
Instant at(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// Leaving out the last argument makes a live advance. The issued day and the creation instant are
// given separately, so a test can set the business day and the recording time apart.
DriverAdvance advance(const char* id, const char* worker, QDate issued, qint64 cents, const char* created,
                      std::optional<Instant> voided = std::nullopt)
{
    return DriverAdvance{QString::fromLatin1(id), QString::fromLatin1(worker), issued, cents, at(created), 1, std::nullopt, voided};
}

// The month is stored as given, so pass the first day of a month as the fixtures do. A retired
// instalment keeps the deductions already allocated to it but is no longer planned.
AdvanceInstallment installment(const char* id, const char* advanceId, QDate month, qint64 cents, bool retired = false)
{
    return AdvanceInstallment{QString::fromLatin1(id), QString::fromLatin1(advanceId), month, cents, retired};
}

// The salary month is derived from the deduction's day by going back to the 1st: 2026-02-05 gives
// 2026-02-01. The creation instant is independent of that day.
AdvanceDeduction deduction(const char* id, const char* worker, QDate on, qint64 cents, const char* created,
                           std::optional<Instant> voided = std::nullopt)
{
    return AdvanceDeduction{QString::fromLatin1(id), QString::fromLatin1(worker), QDate(on.year(), on.month(), 1), on, cents,
        at(created), voided};
}

// Ties a deduction to an instalment by id. Nothing here checks that the ids exist or that the
// shares add up to the deduction's amount.
DeductionAllocation allocation(const char* deductionId, const char* installmentId, qint64 cents)
{
    return DeductionAllocation{QString::fromLatin1(deductionId), QString::fromLatin1(installmentId), cents};
}

// Returns the message of an ArgumentError, or an empty string when the call succeeds, so comparing
// with a message also proves that something was thrown. Another exception type passes through and
// fails the test.
QString failureOf(auto&& run)
{
    try {
        run();
    } catch (const ArgumentError& error) {
        return error.message();
    }
    return {};
}

TEST(AdvanceLedger, SalaryMonthsTurnOnTheSixth)
{
    // The 5th still belongs to the month before and the 6th opens the new one. 3 January therefore
    // falls in December of the previous year, and December's deadline is 5 January of the next.
    const struct {
        QDate today;
        QDate month;
        QDate deadline;
    } cases[] = {
        {QDate(2026, 3, 5), QDate(2026, 2, 1), QDate(2026, 3, 5)},
        {QDate(2026, 3, 6), QDate(2026, 3, 1), QDate(2026, 4, 5)},
        {QDate(2026, 1, 3), QDate(2025, 12, 1), QDate(2026, 1, 5)},
        {QDate(2025, 12, 31), QDate(2025, 12, 1), QDate(2026, 1, 5)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(currentSalaryMonth(c.today), c.month) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(salaryPaymentDeadline(c.month), c.deadline) << c.month.toString(Qt::ISODate).toStdString();
    }
    // The reference is "A-" and the id's first eight characters in upper case; the rest of the id
    // is dropped.
    EXPECT_EQ(advanceReference(advance("3fa85f64-5717-4562-b3fc-2c963f66afa6", "w", QDate(2026, 1, 1), 1, "2026-01-01T08:00:00Z")),
        u"A-3FA85F64"_qs);
    EXPECT_EQ(plannedDurationMonths({}), 0);
    // The duration spans the earliest to the latest month, both included, whatever the order of
    // the entries: May and March give 3 although April has no entry.
    EXPECT_EQ(plannedDurationMonths({{QDate(2026, 5, 1), 1}, {QDate(2026, 3, 1), 1}}), 3);
    EXPECT_EQ(plannedDurationMonths({{QDate(2025, 11, 1), 1}, {QDate(2026, 2, 1), 1}}), 4);
}

// One driver: advance a1 (Jan-Feb plan, part repaid, one reversed deduction, one allocation to a
// retired instalment), advance a2 voided; another driver's advance b1.
AdvanceWorkspace workspace()
{
    // The ledger functions take this by value or reference without a backend, so a test may copy
    // it and change single records to set up its own case.
    AdvanceWorkspace w;
    w.today = QDate(2026, 3, 10);  // open salary month: March 2026
    w.advances = {advance("a1", "ana", QDate(2025, 12, 20), 20000, "2025-12-20T09:00:00Z"),
        advance("a2", "ana", QDate(2026, 1, 15), 5000, "2026-01-15T09:00:00Z", at("2026-02-01T22:30:00Z")),
        advance("b1", "boris", QDate(2026, 2, 10), 3000, "2026-02-10T09:00:00Z")};
    // The live plan of a1 is 10000 + 8000; with the 2000 already deducted through the retired i0
    // it makes up the 20000 paid out.
    w.installments = {installment("i0", "a1", QDate(2025, 12, 1), 2000, true), installment("i1", "a1", QDate(2026, 1, 1), 10000),
        installment("i2", "a1", QDate(2026, 3, 1), 8000), installment("i3", "a2", QDate(2026, 2, 1), 5000),
        installment("j1", "b1", QDate(2026, 4, 1), 3000)};
    // d0 is the oldest deduction but stands last, so the expected history order cannot come from
    // the order of this list. It also shares its day with the payout of a1.
    w.deductions = {deduction("d1", "ana", QDate(2026, 2, 5), 3000, "2026-02-05T10:00:00Z"),
        deduction("d2", "ana", QDate(2026, 2, 5), 1000, "2026-02-05T11:00:00Z", at("2026-02-20T10:00:00Z")),
        deduction("d0", "ana", QDate(2025, 12, 20), 2000, "2025-12-20T12:00:00Z")};
    w.allocations = {allocation("d1", "i1", 3000), allocation("d2", "i1", 1000), allocation("d0", "i0", 2000)};
    return w;
}

TEST(AdvanceLedger, BalancesCountLiveDeductionsOnly)
{
    const AdvanceWorkspace w = workspace();
    EXPECT_EQ(installmentDeductedCents(w, u"i1"_qs), 3000) << "the reversed 1000 no longer counts";
    EXPECT_EQ(installmentDeductedCents(w, u"i0"_qs), 2000);
    EXPECT_EQ(advanceDeductedCents(w, u"a1"_qs), 5000) << "the retired instalment's deduction counts";
    // 20000 less 3000 through i1 and 2000 through the retired i0 leaves 15000.
    EXPECT_EQ(advanceBalanceCents(w, w.advances[0]), 15000);
    EXPECT_EQ(advanceBalanceCents(w, w.advances[1]), 0) << "voided";
    // The balances computed together must agree with those computed one by one, the voided
    // advance's zero included.
    const QHash<QString, qint64> balances = advanceBalancesCents(w);
    for (const DriverAdvance& a : w.advances)
        EXPECT_EQ(balances.value(a.id), advanceBalanceCents(w, a)) << a.id.toStdString();
    EXPECT_EQ(advanceStatusLabel(w, w.advances[0]).english(), u"Outstanding"_qs);
    EXPECT_EQ(advanceStatusLabel(w, w.advances[1]).bulgarian(), u"Анулиран"_qs);
    AdvanceWorkspace repaid = w;
    repaid.allocations.append(allocation("d1", "i2", 8000));
    // The allocations now give 10000 + 8000 + 2000 = 20000. The amount of d1 itself stays 3000, so
    // the balance must be summed from allocations and not from deduction records.
    repaid.allocations[0].amountCents = 10000;
    EXPECT_EQ(advanceBalanceCents(repaid, repaid.advances[0]), 0);
    EXPECT_EQ(advanceStatusLabel(repaid, repaid.advances[0]).english(), u"Repaid"_qs);
}

TEST(AdvanceLedger, UnpaidInstalmentsCarryIntoTheOpenMonth)
{
    const AdvanceWorkspace w = workspace();
    // In March i1 still lacks 10000 - 3000 = 7000 and is carried in from January, ahead of i2,
    // which is March's own. April lists just its own instalment and does not repeat March's
    // remainders.
    const struct {
        QDate month;
        std::optional<QString> worker;
        QStringList rows;  // instalment:remaining:carried
    } cases[] = {
        {QDate(2026, 3, 1), std::nullopt, {u"i1:7000:carried"_qs, u"i2:8000:own"_qs}},
        {QDate(2026, 3, 17), u"ana"_qs, {u"i1:7000:carried"_qs, u"i2:8000:own"_qs}},  // any day of the month
        {QDate(2026, 1, 1), std::nullopt, {}},  // before the open month: nothing
        {QDate(2026, 2, 1), std::nullopt, {}},  // the voided advance's February is never due
        {QDate(2026, 4, 1), std::nullopt, {u"j1:3000:own"_qs}},
        {QDate(2026, 4, 1), u"ana"_qs, {}},
    };
    for (const auto& c : cases) {
        QStringList rows;
        for (const DueInstallment& due : dueInstallments(w, c.month, c.worker))
            rows << due.installment.id + u':' + QString::number(due.remainingCents) + (due.carriedForward() ? u":carried"_qs : u":own"_qs);
        EXPECT_EQ(rows, c.rows) << c.month.toString(Qt::ISODate).toStdString() << " " << c.worker.value_or(u"all"_qs).toStdString();
    }
    // The due month is the month asked for, also for i1, whose own salary month is January.
    for (const DueInstallment& due : dueInstallments(w, QDate(2026, 3, 1)))
        EXPECT_EQ(due.dueMonth, QDate(2026, 3, 1));
}

TEST(AdvanceLedger, TheRemainingPlanStartsInTheOpenMonth)
{
    const struct {
        QDate today;
        const char* advanceId;
        QStringList entries;  // month:cents
    } cases[] = {
        // January's unpaid 7000 joins March's 8000; the retired December is left out.
        {QDate(2026, 3, 10), "a1", {u"2026-03-01:15000"_qs}},
        // Still January's salary until it is paid on the 5th of February: each in its own month.
        {QDate(2026, 2, 5), "a1", {u"2026-01-01:7000"_qs, u"2026-03-01:8000"_qs}},
        {QDate(2026, 2, 6), "a1", {u"2026-02-01:7000"_qs, u"2026-03-01:8000"_qs}},
        {QDate(2026, 3, 10), "b1", {u"2026-04-01:3000"_qs}},  // ahead of the open month, as planned
    };
    // One workspace serves all cases; just its day is moved, which decides the open month that
    // overdue remainders are gathered into.
    AdvanceWorkspace w = workspace();
    for (const auto& c : cases) {
        w.today = c.today;
        const auto advance = std::find_if(w.advances.cbegin(), w.advances.cend(), [&](const DriverAdvance& a) { return a.id == QLatin1StringView(c.advanceId); });
        // Stops before the iterator is dereferenced, should a case name an advance the workspace
        // lacks.
        ASSERT_NE(advance, w.advances.cend());
        QStringList entries;
        for (const ScheduleEntry& entry : remainingSchedule(w, *advance))
            entries << entry.salaryMonth.toString(Qt::ISODate) + u':' + QString::number(entry.amountCents);
        EXPECT_EQ(entries, c.entries) << c.advanceId << " on " << c.today.toString(Qt::ISODate).toStdString();
    }
    // Fully deducted: nothing is left to plan.
    w.today = QDate(2026, 3, 10);
    // With 8000 on i2 and 10000 on i1, both live instalments are covered in full.
    w.allocations.append(allocation("d1", "i2", 8000));
    w.allocations[0].amountCents = 10000;
    EXPECT_TRUE(remainingSchedule(w, w.advances[0]).isEmpty());
}

TEST(AdvanceLedger, HistoryRunsTheDriversBalanceNewestFirst)
{
    const QList<AdvanceHistoryRow> rows = buildAdvanceHistory(workspace(), u"ana"_qs);
    QStringList seen;
    // The rows come newest first; walking them backwards lets each expected balance be read as the
    // one above it plus the row's own movement.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        // The movement is signed: a payout adds, a deduction subtracts, and a void or reversal
        // shows the opposite sign of the entry it undoes.
        seen << it->date.toString(Qt::ISODate) + u' ' + enumName(it->kind) + u' ' + it->advance.id + u' '
                    + QString::number(it->paidOutCents - it->deductedCents) + u" = "_qs + QString::number(it->balanceAfterCents)
                    + (isStruckHistoryRow(*it) ? u" struck"_qs : QString());
    }
    // Struck rows still move the balance, and the later void or reversal row moves it back: 18000
    // + 5000 - 5000 = 18000. The last balance, 15000, equals the balance of a1, since a2 is
    // voided.
    EXPECT_EQ(seen, (QStringList{
                        // The payout comes before the deduction of its own day.
                        u"2025-12-20 payout a1 20000 = 20000"_qs,
                        u"2025-12-20 deduction a1 -2000 = 18000"_qs,
                        u"2026-01-15 payout a2 5000 = 23000 struck"_qs,
                        // Voided at 22:30 UTC on 1 February: 2 February in Sofia.
                        u"2026-02-02 advanceVoid a2 -5000 = 18000"_qs,
                        u"2026-02-05 deduction a1 -3000 = 15000"_qs,
                        u"2026-02-05 deduction a1 -1000 = 14000 struck"_qs,
                        u"2026-02-20 deductionReversal a1 1000 = 15000"_qs,
                    }));
    // Each driver's balance runs on its own.
    const QList<AdvanceHistoryRow> all = buildAdvanceHistory(workspace());
    // Seven rows of ana and the single payout of boris.
    ASSERT_EQ(all.size(), 8);
    EXPECT_EQ(all.front().advance.id, u"a1"_qs);
    const auto boris = std::find_if(all.begin(), all.end(), [](const AdvanceHistoryRow& r) { return r.advance.workerId == u"boris"; });
    ASSERT_NE(boris, all.end());
    // Counted from zero for boris, without the 18000 ana owed at that time.
    EXPECT_EQ(boris->balanceAfterCents, 3000);
}

TEST(AdvanceLedger, AReversalOnTheDayOfAnotherDeductionSortsAfterIt)
{
    AdvanceWorkspace w;
    w.today = QDate(2026, 3, 10);
    w.advances = {advance("a1", "ana", QDate(2026, 1, 2), 9000, "2026-01-02T08:00:00Z")};
    w.installments = {installment("i1", "a1", QDate(2026, 1, 1), 9000)};
    // d1 is reversed at 06:00 and d2 is recorded at 18:00 of the same day. Sorting by instant
    // alone would put the reversal before d2; the expected order puts it after.
    w.deductions = {deduction("d1", "ana", QDate(2026, 2, 10), 1000, "2026-02-01T08:00:00Z", at("2026-02-10T06:00:00Z")),
        deduction("d2", "ana", QDate(2026, 2, 10), 2000, "2026-02-10T18:00:00Z")};
    w.allocations = {allocation("d1", "i1", 1000), allocation("d2", "i1", 2000)};
    const QList<AdvanceHistoryRow> rows = buildAdvanceHistory(w);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].kind, AdvanceHistoryKind::deductionReversal) << "newest: the reversal after the later deduction";
    EXPECT_EQ(rows[1].deduction->id, u"d2"_qs);
    // 9000 - 1000 - 2000 + 1000 = 7000.
    EXPECT_EQ(rows[0].balanceAfterCents, 7000);
}

TEST(AdvanceLedger, EditorsSplitEvenlyAllocateOldestFirstAndReadEuros)
{
    // 100000 over 3 is 33333 with 1 left over, and the last instalment takes that cent. The start
    // day, the 20th, is reduced to the 1st of its month.
    const QList<ScheduleEntry> plan = buildEvenInstallmentPlan(100000, QDate(2025, 11, 20), 3);
    EXPECT_EQ(plan, (QList<ScheduleEntry>{{QDate(2025, 11, 1), 33333}, {QDate(2025, 12, 1), 33333}, {QDate(2026, 1, 1), 33334}}));
    // Refused are a zero total, zero months, more than 120 months, and 2 cents over 3 months,
    // which cannot give each month a cent.
    for (auto [total, months] : {std::pair<qint64, int>{0, 1}, {5, 0}, {500, 121}, {2, 3}})
        EXPECT_EQ(failureOf([&] { buildEvenInstallmentPlan(total, QDate(2025, 1, 1), months); }), u"Invalid installment plan"_qs)
            << total << " over " << months;
    // Both limits at once: the longest plan, with exactly one cent for each month.
    EXPECT_EQ(buildEvenInstallmentPlan(120, QDate(2025, 1, 1), 120).size(), 120);

    const QList<DueInstallment> open = dueInstallments(workspace(), QDate(2026, 3, 1));  // 7000 then 8000
    // An instalment that gets nothing is still listed, with 0. For 9000 the older i1 is filled
    // with 7000 and i2 takes the remaining 2000.
    const struct {
        qint64 amount;
        QList<std::pair<QString, qint64>> shares;
    } cases[] = {
        {5000, {{u"i1"_qs, 5000}, {u"i2"_qs, 0}}},
        {7000, {{u"i1"_qs, 7000}, {u"i2"_qs, 0}}},
        {9000, {{u"i1"_qs, 7000}, {u"i2"_qs, 2000}}},
        {15000, {{u"i1"_qs, 7000}, {u"i2"_qs, 8000}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(allocateOldestFirst(open, c.amount), c.shares) << c.amount;
    // The open amounts total 15000, so 15001 is one cent too many; zero is refused with the same
    // message.
    for (qint64 bad : {0, 15001})
        EXPECT_EQ(failureOf([&] { allocateOldestFirst(open, bad); }), u"Deduction exceeds the available amount"_qs) << bad;

    // Spaces, also non-breaking ones, are ignored and a comma works as the decimal point. Ten
    // whole digits pass and eleven do not. A third decimal, a sign, an exponent or a missing whole
    // part gives no value.
    const struct {
        const char16_t* text;
        std::optional<qint64> cents;
    } euros[] = {
        {u"5.5", 550}, {u"12", 1200}, {u" 1 234,56 ", 123456}, {u"1\u00a0000", 100000}, {u"0.01", 1}, {u"0", 0},
        {u"9999999999.99", 999999999999}, {u"10000000000", std::nullopt}, {u"1.234", std::nullopt}, {u"-5", std::nullopt},
        {u"", std::nullopt}, {u"1e3", std::nullopt}, {u"NaN", std::nullopt}, {u".5", std::nullopt},
    };
    for (const auto& c : euros)
        EXPECT_EQ(parseEuroCents(QString::fromUtf16(c.text)), c.cents) << QString::fromUtf16(c.text).toStdString();
}

} // namespace
} // namespace quorvane

// The drill-down of a Finance tab figure without a window: its location read back, the month a
// tapped point narrows the period to, and the documents and figure it finds.

#include "core/util/DateRangePresets.h"
#include "domain/common/RouteArguments.h"
#include "finance/api/FinanceDrilldown.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Both ends are local midnights, so the second is the start of the last day, not its end. The
// strings must be ISO dates such as 2025-03-01; anything else parses to a null QDate.
DateTimeRange days(const char* first, const char* last)
{
    return {localMidnight(QDate::fromString(QString::fromLatin1(first), Qt::ISODate)),
        localMidnight(QDate::fromString(QString::fromLatin1(last), Qt::ISODate))};
}

// Net and gross are the same amount, so a case's expected figure doesn't depend on which of the
// two is summed. Without `due` the due date keeps its default, and `number` repeats the id.
FinanceAnalyticsDocument document(const char* id, FinancialDocumentType kind, PaymentType direction, double total,
    const char* status = "sent", const char* client = "Acme", const char* due = nullptr)
{
    FinanceAnalyticsDocument d;
    d.id = QString::fromLatin1(id);
    d.number = d.id;
    d.kind = kind;
    d.paymentType = direction;
    d.total = total;
    d.subtotal = total;
    d.currency = u"EUR"_qs;
    d.status = QString::fromLatin1(status);
    d.clientName = QString::fromUtf8(client);
    d.issueDate = localMidnight(QDate(2025, 3, 5));
    if (due)
        d.dueDate = localMidnight(QDate::fromString(QString::fromLatin1(due), Qt::ISODate));
    // The held document has to agree with `kind`. Both alternatives are left blank, since the id,
    // total and dates the cases rely on are set on `d` itself.
    if (kind == FinancialDocumentType::creditNote)
        d.document = CreditNote{};
    else
        d.document = Invoice{};
    return d;
}

TEST(FinanceDrilldown, TheLocationIsReadBackAndAMonthNarrowsThePeriod)
{
    FinanceDashboardDrilldown drilldown;
    drilldown.range = days("2025-03-01", "2025-03-31");
    drilldown.direction = PaymentType::credit;
    // The name holds characters with a meaning in a query: a bare & would start a new parameter, =
    // would split a name from its value and # would end the query. The quotes, spaces and Ü need
    // escaping too.
    drilldown.entity = u"Fuel & Oil = \"Ltd\" + #1 Ünal"_qs;
    drilldown.truck = u"t-1"_qs;
    drilldown.plate = u"CB 1234 AB"_qs;
    const QString location = buildFinanceDrilldownLocation(drilldown);
    EXPECT_TRUE(location.startsWith(u"/finance/invoicing?source=dashboard&from="_qs)) << location.toStdString();
    EXPECT_FALSE(location.contains(u' '));
    const RouteLocation parsed = RouteLocation::parse(location);
    EXPECT_EQ(parsed.path, u"/finance/invoicing"_qs);
    EXPECT_EQ(parseFinanceDrilldown(parsed.query), drilldown);
    // Upcoming with its limit; all directions.
    FinanceDashboardDrilldown upcoming;
    upcoming.range = drilldown.range;
    upcoming.kind = FinanceDashboardDrilldownKind::upcoming;
    upcoming.incoming = false;
    // The limit has a time of day, so writing it as a bare date would lose the 14:00 on the way
    // back.
    upcoming.dueBefore = *Instant::parseIso(u"2025-04-09T14:00:00Z"_qs);
    EXPECT_EQ(parseFinanceDrilldown(RouteLocation::parse(buildFinanceDrilldownLocation(upcoming)).query), upcoming);
    // A hand-written query that is not the tab's gives no drill-down.
    EXPECT_FALSE(parseFinanceDrilldown(RouteLocation::parse(u"/finance/invoicing?source=dashboard&from=x&to=y&direction=all"_qs).query));

    // Starting on 10 February makes the first month partial: it is cut to 10-29 February (a leap
    // year), while December fits whole.
    const DateTimeRange year = days("2024-02-10", "2024-12-31");
    EXPECT_EQ(monthRangeWithin(u"2024-02"_qs, year), days("2024-02-10", "2024-02-29"));
    EXPECT_EQ(monthRangeWithin(u"2024-12"_qs, year), days("2024-12-01", "2024-12-31"));
    // In turn: no such month, a short year, a one-digit month, a month after the period, one
    // before it, and no text.
    for (const char* outside : {"2024-13", "24-02", "2024-2", "2025-01", "2024-01", ""})
        EXPECT_FALSE(monthRangeWithin(QString::fromLatin1(outside), year)) << outside;
}

TEST(FinanceDrilldown, TheDocumentsAndFigureOfEachKind)
{
    const FinanceAnalyticsDocument income = document("i-1", FinancialDocumentType::invoice, PaymentType::debit, 500, "sent",
        "Acme", "2025-03-20");
    // The credit note has the same direction and a positive total like the invoice it reduces; its
    // kind is what makes it subtract, 500 - 100 = 400.
    const FinanceAnalyticsDocument credit = document("c-1", FinancialDocumentType::creditNote, PaymentType::debit, 100, "paid");
    const FinanceAnalyticsDocument expense = document("e-1", FinancialDocumentType::invoice, PaymentType::credit, 200, "overdue",
        " ", "2025-03-12");
    // Its 900 would stand out in the revenue case, giving 1,300 instead of 400.
    FinanceAnalyticsDocument cancelled = document("x-1", FinancialDocumentType::invoice, PaymentType::debit, 900, "cancelled");
    FinanceAnalyticsDocument earlier = document("o-1", FinancialDocumentType::invoice, PaymentType::debit, 50);
    // One day before the period's first day; counted by mistake, its 50 would make the revenue
    // 450.
    earlier.issueDate = localMidnight(QDate(2025, 2, 28));
    const QList<FinanceAnalyticsDocument> all{income, credit, expense, cancelled, earlier};

    FinanceDashboardDrilldown request;
    request.range = days("2025-03-01", "2025-03-31");
    // `set` changes a copy of the shared request, `ids` are the expected documents in order, and
    // `total` is the expected figure, which for a status is a number of documents rather than
    // money.
    struct Case {
        const char* name;
        std::function<void(FinanceDashboardDrilldown&)> set;
        QStringList ids;
        double total;
    };
    // Net profit takes both directions: 500 - 100 - 200 = 200. Money to pay comes out negative,
    // hence -200 for the expense in the upcoming cases.
    const Case cases[] = {
        {"revenue: the invoice less its credit note", [](auto& r) { r.direction = PaymentType::debit; },
            {u"i-1"_qs, u"c-1"_qs}, 400},
        {"net profit", [](auto& r) { r.kind = FinanceDashboardDrilldownKind::netProfit; },
            {u"i-1"_qs, u"c-1"_qs, u"e-1"_qs}, 200},
        {"a status counts", [](auto& r) { r.kind = FinanceDashboardDrilldownKind::status; r.status = u"sent"_qs; },
            {u"i-1"_qs}, 1},
        {"a blank supplier is Unknown", [](auto& r) { r.direction = PaymentType::credit; r.entity = u"Unknown"_qs; },
            {u"e-1"_qs}, 200},
        {"one document", [](auto& r) { r.document = u"invoice:i-1"_qs; }, {u"i-1"_qs}, 500},
        {"money to pay within the limit",
            [](auto& r) {
                r.kind = FinanceDashboardDrilldownKind::upcoming;
                r.incoming = false;
                r.dueBefore = localMidnight(QDate(2025, 3, 31));
            },
            {u"e-1"_qs}, -200},
        {"money due before the limit only",
            [](auto& r) {
                r.kind = FinanceDashboardDrilldownKind::upcoming;
                // The limit falls between the two due dates, 12 March for e-1 and 20 March for
                // i-1.
                r.dueBefore = localMidnight(QDate(2025, 3, 15));
            },
            {u"e-1"_qs}, -200},
        {"money to receive on the Sofia day the limit reaches, half past midnight there",
            [](auto& r) {
                r.kind = FinanceDashboardDrilldownKind::upcoming;
                r.incoming = true;
                // Sofia is two hours ahead of UTC on this date, so the limit is 00:30 on 20 March
                // there, the day i-1 is due. Taking the day in UTC would give the 19th and leave
                // the invoice out.
                r.dueBefore = *Instant::parseIso(u"2025-03-19T22:30:00Z"_qs);
            },
            {u"i-1"_qs}, 500},
    };
    for (const Case& c : cases) {
        FinanceDashboardDrilldown r = request;
        c.set(r);
        // No truck rows are given here, so documents count at their full totals.
        const FinanceDrilldownResult result = collectDrilldownDocuments(all, r, std::nullopt, u"EUR"_qs);
        QStringList ids;
        for (const FinanceAnalyticsDocument& d : result.documents)
            ids << d.id;
        // The lists are compared in order, so a change of sorting fails here as well as a missing
        // document.
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_DOUBLE_EQ(result.total, c.total) << c.name;
        EXPECT_EQ(result.currency, u"EUR"_qs);
    }

    // Kept to a truck: only its shares count, at their share.
    FinanceDashboardDrilldown scoped = request;
    scoped.direction = PaymentType::debit;
    scoped.truck = u"t-1"_qs;
    VehicleReportRow share;
    share.document = income;
    // The truck's part is 125 of the invoice's 500. The credit note has no row, so it drops out
    // and the total is 125, not the 400 of the unscoped revenue.
    share.gross = 125;
    share.documentGross = 500;
    const FinanceDrilldownResult truck = collectDrilldownDocuments(all, scoped, QList<VehicleReportRow>{share}, u"EUR"_qs);
    // This has to stop the test on a mismatch, because `first()` below needs a non-empty list.
    ASSERT_EQ(truck.documents.size(), 1);
    EXPECT_EQ(truck.documents.first().id, u"i-1"_qs);
    EXPECT_DOUBLE_EQ(truck.total, 125);
}

} // namespace
} // namespace quorvane

// The rows of a vehicle-scoped finance report over a stand-in of the analytics' allocation: the
// period's days with both ends included, documents with nothing for the vehicle left out whatever
// their own total, newest first, the whole document's total converted beside the vehicle's part.

#include "finance/api/VehicleReportRows.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

// Answers from the tables the test fills and records what it is asked, so a test can check the
// calls as well as the rows. A document id without an entry in amounts gets a default-constructed
// VehicleScopedAmounts.
class StandInSource final : public VehicleReportSource {
public:
    QHash<QString, VehicleScopedAmounts> amounts;
    QList<QString> lookedUp;
    QList<std::pair<QString, std::optional<QString>>> scopes;

    QCoro::Task<QString> reportingCurrency() override { co_return u"EUR"_s; }
    QCoro::Task<TripLookup> tripLookup(QList<FinanceAnalyticsDocument> documents) override
    {
        for (const FinanceAnalyticsDocument& document : documents)
            lookedUp.append(document.id);
        // The number behind the pointer is never read here; amountsInScope only checks that the
        // lookup is not null.
        co_return std::make_shared<int>(1);
    }
    QCoro::Task<VehicleScopedAmounts> amountsInScope(QString currency, FinanceAnalyticsDocument document, TripLookup lookup,
        QString truckId, std::optional<QString> plate) override
    {
        EXPECT_EQ(currency, u"EUR"_s);
        EXPECT_TRUE(lookup) << "the one lookup of the report";
        scopes.append({truckId, plate});
        co_return amounts.value(document.id);
    }
    double convertDocumentAmount(const FinanceAnalyticsDocument& document, double amount, const QString&) override
    {
        // Two BGN to one EUR keeps the converted amounts exact in a double, so the test can
        // compare them with EXPECT_EQ.
        return document.currency == u"BGN"_s ? amount / 2 : amount;
    }
};

FinanceAnalyticsDocument documentOn(const QString& id, const char* day, double total, const QString& currency = u"EUR"_s)
{
    FinanceAnalyticsDocument document;
    document.id = id;
    // The result is dereferenced at once, so day has to be a string that parseIso accepts.
    document.issueDate = *Instant::parseIso(QString::fromLatin1(day));
    document.total = total;
    document.currency = currency;
    return document;
}

TEST(VehicleReportRows, KeepThePeriodsDocumentsWithAnAmountForTheVehicleNewestFirst)
{
    StandInSource source;
    source.amounts[u"early"_s] = {100, 20, 120, {{u"Fuel"_s, 120}}};
    source.amounts[u"last-day"_s] = {50, 10, 60, {}};
    source.amounts[u"zero"_s] = {0, 0, 0, {}};
    source.amounts[u"next-day"_s] = {10, 2, 12, {}};
    // A negative part is still a part: amounts of 0 are dropped, amounts below 0 are not.
    source.amounts[u"credit"_s] = {-30, -6, -36, {}};
    const QList<FinanceAnalyticsDocument> documents{documentOn(u"early"_s, "2026-03-02T09:00:00", 500),
        documentOn(u"zero"_s, "2026-03-10T09:00:00", 900), documentOn(u"last-day"_s, "2026-03-31T23:30:00", 200, u"BGN"_s),
        documentOn(u"next-day"_s, "2026-04-01T00:10:00", 80), documentOn(u"before"_s, "2026-02-28T12:00:00", 80),
        documentOn(u"credit"_s, "2026-03-15T08:00:00", -36)};
    // The range starts at noon and ends at 08:00, yet last-day at 23:30 on the 31st is in and
    // next-day at 00:10 on the 1st is out: the hours of the bounds play no part.
    const QList<VehicleReportRow> rows = testing::runTask(buildVehicleReportRows(source, documents,
        *Instant::parseIso(u"2026-03-01T12:00:00"_s), *Instant::parseIso(u"2026-03-31T08:00:00"_s), u"truck-1"_s,
        u"CB 1234 AB"_s));
    QStringList ids;
    for (const VehicleReportRow& row : rows)
        ids.append(row.document.id);
    EXPECT_EQ(ids, (QStringList{u"last-day"_s, u"credit"_s, u"early"_s}))
        << "the range's last day counts whatever the hour; nothing for the truck, nothing shown";
    // The zero document is looked up too, since its part is known only after the allocation. The
    // documents before and next-day fall out by their dates, ahead of the lookup.
    EXPECT_EQ(source.lookedUp, (QList<QString>{u"early"_s, u"zero"_s, u"last-day"_s, u"credit"_s}))
        << "the work orders of the kept documents only";
    EXPECT_EQ(source.scopes.value(0), (std::pair<QString, std::optional<QString>>{u"truck-1"_s, u"CB 1234 AB"_s}));
    // The 200 BGN become 100 EUR, while gross keeps the 60 that amountsInScope gave, which is in
    // the reporting currency already.
    EXPECT_EQ(rows[0].documentGross, 100) << "the document's own total in the reporting currency";
    EXPECT_EQ(rows[0].gross, 60);
    EXPECT_EQ(rows[0].currency, u"EUR"_s);
    EXPECT_EQ(rows[2].byCategory.value(u"Fuel"_s), 120);

    StandInSource untouched;
    // All the documents are issued in 2026, so this range of January 2025 selects none of them.
    EXPECT_TRUE(testing::runTask(buildVehicleReportRows(untouched, documents, *Instant::parseIso(u"2025-01-01"_s),
                                     *Instant::parseIso(u"2025-01-31"_s), u"truck-1"_s, std::nullopt))
                    .isEmpty());
    EXPECT_TRUE(untouched.lookedUp.isEmpty()) << "an empty period reads nothing";
}

} // namespace
} // namespace quorvane

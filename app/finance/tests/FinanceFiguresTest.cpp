// The finance figures of a period on the real local backend: the company's summary, upcoming
// payments, expenses per supplier, one truck's share, the ledger and operating expense records, and
// the order of rows with equal amounts; a driver of the company and a member of another company
// read none of it.

#include "core/auth/EncryptionProviders.h"
#include "core/encryption/FieldEncryption.h"
#include "core/shell/CommonTexts.h"
#include "finance/api/FinanceFigures.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/NoteProviders.h"
#include "finance/tests/FinanceTestMember.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"

#include <QCoreApplication>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Both ends are in local time and belong to the period: the last second of 31 March is still in
// it. The tests put rows on and just beyond these edges.
DateTimeRange march2025()
{
    return DateTimeRange{Instant::fromDateTime(QDateTime(QDate(2025, 3, 1), QTime(0, 0))),
        Instant::fromDateTime(QDateTime(QDate(2025, 3, 31), QTime(23, 59, 59)))};
}

// Each test gets a new company with three documents and two operating expenses, of which F-1, S-1
// and the parking fall in March. The expected figures of all tests build on these rows, so a
// change in SetUp moves sums and counts throughout the file.
class FinanceFiguresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The company has to exist before its owner is made, and the documents are saved through
        // the owner's own account, as a member would save them.
        companyId = seed.createCompany(u"Figures Freight"_qs);
        owner = std::make_unique<testing::FinanceTestMember>(seed, companyId, u"owner"_qs, clock);
        InvoiceRepository& invoices = owner->account->read(invoiceRepositoryProvider);
        // Revenue: 1,200 sent and due on 20 March; expense: 120 paid to Fuel Ltd; and one of May.
        runTask(invoices.createInvoice(testing::sampleInvoice(u"F-1"_qs, 1, 1000, u"2025-03-20"_qs)));
        Invoice fuel = testing::sampleInvoice(u"S-1"_qs, 1, 100);
        // Credit puts the document on the expense side. Its 100 net becomes the 120 gross the
        // tests expect.
        fuel.paymentType = PaymentType::credit;
        fuel.clientName = u"Fuel Ltd"_qs;
        // A paid document is neither outstanding nor an upcoming payment, so only F-1 shows in
        // those figures.
        fuel.status = InvoiceStatus::paid;
        fuel.issueDate = *Instant::parseIso(u"2025-03-15"_qs);
        runTask(invoices.createInvoice(fuel));
        Invoice later = testing::sampleInvoice(u"F-2"_qs, 1, 500, u"2025-06-01"_qs);
        // Issued after March, so its amounts must appear in none of the March figures. It is there
        // to show that the period is applied.
        later.issueDate = *Instant::parseIso(u"2025-05-02"_qs);
        runTask(invoices.createInvoice(later));
        // Operating expenses, the supplier's name sealed as the application seals it.
        const Json sealed = runTask(owner->account->read(fieldEncryptionProvider)
                                        .encryptRecordFields(Json{{"vendor_name", "Shell"}}, {"vendor_name"}, {}, owner->client.get()));
        // The parking lies inside March and in dollars, so the ledger has to convert it. The tolls
        // lie one day past the period and have neither a currency nor a vendor.
        seed.exec(u"insert into public.expenses (company_id, description, amount, currency, expense_date, vendor_name) values "
                  "($1, 'Parking', 110, 'USD', '2025-03-10', $2), ($1, 'Tolls', 40, null, '2025-04-01', null)"_qs,
            nlohmann::json::array({companyId.toStdString(), sealed.at("vendor_name").get<std::string>()}));
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // owner's account goes before the clock and the seed it was made with.
    testing::AccountSeed seed;
    // The tests move time only by advancing this clock. At its start F-1, due on 20 March, is
    // still ahead, which makes it an upcoming payment.
    testing::ManualClock clock{*Instant::parseIso(u"2025-03-10T14:00:00Z"_qs)};
    QString companyId;
    std::unique_ptr<testing::FinanceTestMember> owner;
};

TEST_F(FinanceFiguresTest, TheCompanysFiguresOfThePeriod)
{
    ProviderContainer& account = *owner->account;
    // With neither a truck nor a plate the scope is the whole company.
    const FinanceScope scope{march2025(), std::nullopt, std::nullopt};
    const FinanceSummary summary = runTask(readFuture(account, financeSummaryProvider(scope)));
    EXPECT_DOUBLE_EQ(summary.totalRevenue, 1200);
    EXPECT_DOUBLE_EQ(summary.totalRevenueWithoutVat, 1000);
    // Only S-1 counts here. The parking is an operating expense and not a document, so it shows in
    // the ledger but not in this sum, and the net profit is 1,200 - 120 = 1,080.
    EXPECT_DOUBLE_EQ(summary.totalExpenses, 120);
    EXPECT_DOUBLE_EQ(summary.netProfit, 1080);
    EXPECT_DOUBLE_EQ(summary.outstandingAmount, 1200);
    EXPECT_DOUBLE_EQ(summary.totalVat, 200 - 20) << "the VAT owed: the sales' less the purchases'";
    ASSERT_EQ(summary.monthlyData.size(), 1);
    EXPECT_EQ(summary.monthlyData[0].month, u"2025-03"_qs);
    ASSERT_EQ(summary.upcomingPayments.size(), 1);
    EXPECT_EQ(summary.upcomingPayments[0].invoiceNumber, std::optional<QString>(u"F-1"_qs));
    EXPECT_DOUBLE_EQ(summary.upcomingPayments[0].amount, 1200);

    const QList<UpcomingPayment> upcoming = runTask(readFuture(account, upcomingPaymentsProvider(scope)));
    // The provider of the payments alone has to give the same rows as the summary, in the same
    // order.
    EXPECT_EQ(upcoming, summary.upcomingPayments);

    const QList<CounterpartyTotal> suppliers = runTask(readFuture(account, expensesBySupplierProvider(march2025())));
    // Name, gross amount and number of documents. Shell is missing because it stands on an
    // operating expense, not on a document.
    const QList<CounterpartyTotal> expected{{u"Fuel Ltd"_qs, 120, 1}};
    EXPECT_EQ(suppliers, expected);

    // The ledger: both documents, the expense in euros (110 USD at 1.1) and the work order loaded
    // in March, which no income document names.
    const Json stops = Json::array({Json{{"stop_id", "s1"}, {"type", "loading"}, {"dateTime", "2025-03-12T08:00:00.000"},
        {"timeType", "fixed"}, {"address", "Sofia"}}});
    // The work order has a plate but no truck record. Its price of 250 comes without a currency
    // and counts as 250 euros below.
    const QString order = *seed.value(u"insert into public.trips (company_id, trip_number, truck_plate_number, client_price, "
                                      "activities) values ($1, 'WO-L', 'CB 3000 CC', 250, $2::jsonb) returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString(), stops.dump()}));
    const FinanceLedger ledger =
        runTask(readFuture(account, financeLedgerProvider(FinanceLedgerKey{scope, commonTexts::allTrucks.english()})));
    QHash<QString, FinanceLedgerEntry> byKey;
    // Work orders are looked up by their number alone, the other entries by reference and party. A
    // missing entry would come back from value() as a default one and fail the checks on its
    // amounts.
    for (const FinanceLedgerEntry& e : ledger.entries)
        byKey.insert(e.kind == TruckFinanceEntryType::orderRevenue ? e.reference : e.reference + u'|' + e.party, e);
    // F-1, S-1, the parking and WO-L. F-2 of May and the tolls of April stay out.
    ASSERT_EQ(ledger.entries.size(), 4);
    EXPECT_NEAR(byKey.value(u"F-1|Acme"_qs).gross, 1200, 1e-9);
    EXPECT_EQ(byKey.value(u"S-1|Fuel Ltd"_qs).kind, TruckFinanceEntryType::financeExpense);
    EXPECT_NEAR(byKey.value(u"Parking|Shell"_qs).gross, 100, 1e-9);
    // The entry's key is built from the database id of the work order, while its reference is the
    // number people read.
    EXPECT_EQ(byKey.value(u"WO-L"_qs).key, u"order-"_qs + order);
    EXPECT_NEAR(byKey.value(u"WO-L"_qs).gross, 250, 1e-9);
    EXPECT_EQ(byKey.value(u"WO-L"_qs).invoiceStatus, std::optional<QString>(u"Uninvoiced"_qs));
    EXPECT_DOUBLE_EQ(ledger.workOrderRevenue, 250);
    // The same work order in the invoicing coverage: not invoiced, loaded the day after tomorrow.
    EXPECT_EQ(runTask(readFuture(account, tripInvoicingSummaryProvider(scope))), (TripInvoicingSummary{0, 1, 0, 250}));
    const UninvoicedTripAging aging = runTask(readFuture(account, uninvoicedTripAgingProvider(scope)));
    ASSERT_EQ(aging.trips.size(), 1);
    EXPECT_EQ(aging.trips[0].tripNumber, u"WO-L"_qs);
    // The loading on 12 March at 08:00 is less than two full days after the clock's 10 March at
    // 14:00 UTC, so one whole day is counted, negative because it lies ahead. Such a work order
    // falls into the first bucket.
    EXPECT_EQ(aging.trips[0].ageDays, -1);
    EXPECT_EQ(aging.buckets[0].count, 1);

    const QList<Expense> expenses = runTask(readFuture(account, financeExpenseRecordsProvider(march2025())));
    ASSERT_EQ(expenses.size(), 1);
    EXPECT_EQ(expenses[0].description, u"Parking"_qs);
    // The records keep the amount and currency as entered, 110 USD, where the ledger above shows
    // the same expense as 100 euros.
    EXPECT_DOUBLE_EQ(expenses[0].amount, 110);
    EXPECT_EQ(expenses[0].currency, u"USD"_qs);
    EXPECT_EQ(expenses[0].vendorName, std::optional<QString>(u"Shell"_qs));
}

// A period holding more expenses than the backend sends in one read (12,000 on three days of
// March, many on one day) reads every one of them once, newest day first, its edges kept.
TEST_F(FinanceFiguresTest, AYearOfABusyCompanysExpensesIsReadWhole)
{
    // The remainder of i spreads the rows over 1, 16 and 31 March, 4,000 on each day, so both
    // edges of the period are covered. A page that ends in the middle of such a day cannot be
    // continued by its date alone.
    seed.exec(u"insert into public.expenses (company_id, description, amount, currency, expense_date) "
              "select $1, 'Toll ' || i, 1, 'EUR', date '2025-03-01' + (i % 3) * 15 from generate_series(1, 12000) as i"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    const QList<Expense> expenses = runTask(readFuture(*owner->account, financeExpenseRecordsProvider(march2025())));
    ASSERT_EQ(expenses.size(), 12001) << "with the parking of 10 March; the tolls of April left out";
    // The count alone would still be right if one row came twice and another not at all; the
    // distinct ids rule that out.
    QSet<QString> ids;
    for (qsizetype i = 0; i < expenses.size(); ++i) {
        ids.insert(expenses[i].id.value_or(QString()));
        if (i > 0) {
            // Stops at the first pair out of order instead of reporting thousands of them. Equal
            // days are allowed, as each holds many rows.
            ASSERT_LE(expenses[i].expenseDate, expenses[i - 1].expenseDate) << i;
        }
    }
    EXPECT_EQ(ids.size(), expenses.size());
    EXPECT_EQ(expenses.first().expenseDate.toDateTime().date(), QDate(2025, 3, 31));
    EXPECT_EQ(expenses.last().expenseDate.toDateTime().date(), QDate(2025, 3, 1));
}

// The work orders' operating expenses of a period come summed by the backend per work order and
// currency, as the period's records sum: only the period's days, only expenses on a work order,
// never another company's, a page of work orders after another; a driver is refused.
TEST_F(FinanceFiguresTest, TheWorkOrdersExpensesAreSummedByTheBackendAsTheirRecordsSum)
{
    // Takes the company as an argument because one of the work orders has to belong to another
    // company.
    const auto insertTrip = [&](const QString& company, const char* number) {
        return *seed.value(u"insert into public.trips (company_id, trip_number) values ($1, $2) returning id::text"_qs,
            nlohmann::json::array({company.toStdString(), number}));
    };
    const QString first = insertTrip(companyId, "WO-A");
    const QString second = insertTrip(companyId, "WO-B");
    const QString otherCompany = seed.createCompany(u"Other Figures"_qs);
    const QString foreign = insertTrip(otherCompany, "WO-X");
    // Each row stands for one rule. The first two lie on the edges of the period and give 110.10 +
    // 20.20 = 130.30 USD; the next two, without a currency and with an empty one, give 12 euros.
    // The 99 and 98 lie one day outside. The 1000 has no work order and the 500 belongs to the
    // other company, so none of these four may appear in a total.
    const struct {
        QString company;
        std::optional<QString> trip;
        // Amounts travel as text and are cast to numeric in the statement, so 110.10 is stored
        // exactly and not as the nearest binary fraction.
        const char* amount;
        const char* currency;
        const char* day;
    } rows[] = {
        {companyId, first, "110.10", "USD", "2025-03-01"},
        {companyId, first, "20.20", "USD", "2025-03-31"},
        {companyId, first, "5", nullptr, "2025-03-15"},
        {companyId, first, "7", "", "2025-03-16"},
        {companyId, first, "99", "EUR", "2025-04-01"},
        {companyId, first, "98", "EUR", "2025-02-28"},
        {companyId, second, "12.5", "BGN", "2025-03-20"},
        {companyId, std::nullopt, "1000", "EUR", "2025-03-20"},
        {otherCompany, foreign, "500", "EUR", "2025-03-20"},
    };
    for (const auto& row : rows) {
        // A null pointer becomes an SQL null and an empty string stays an empty string, so the two
        // ways of having no currency are really stored as different values.
        seed.exec(u"insert into public.expenses (company_id, description, amount, currency, expense_date, trip_id) "
                  "values ($1, 'Linked', $2::numeric, $3, $4::date, $5::uuid)"_qs,
            nlohmann::json::array({row.company.toStdString(), row.amount,
                row.currency ? nlohmann::json(row.currency) : nlohmann::json(), row.day,
                row.trip ? nlohmann::json(row.trip->toStdString()) : nlohmann::json()}));
    }
    const QList<WorkOrderExpenseTotal> totals =
        runTask(fetchWorkOrderExpenseTotals(*owner->client, companyId, QDate(2025, 3, 1), QDate(2025, 3, 31)));

    // The period's records, summed by work order and currency as the report summed them.
    QMap<std::pair<QString, QString>, double> fromRecords;
    for (const Expense& e : runTask(readFuture(*owner->account, financeExpenseRecordsProvider(march2025())))) {
        // The records of the period also hold expenses without a work order, such as the parking
        // from SetUp and the 1000 above; the totals leave those out.
        if (e.tripId)
            fromRecords[{*e.tripId, e.currency}] += e.amount;
    }
    // Added up and not assigned, so the comparison holds even if one work order and currency came
    // in more than one row.
    QMap<std::pair<QString, QString>, double> summed;
    for (const WorkOrderExpenseTotal& t : totals)
        summed[{t.tripId, t.currency}] += t.amount;
    // Both maps are sorted by key, so their key lists can be compared directly. This has to come
    // before the loop: a key missing from the records would read as 0 there, and one missing from
    // the totals would not be visited at all.
    ASSERT_EQ(summed.keys(), fromRecords.keys());
    for (auto it = summed.cbegin(); it != summed.cend(); ++it)
        EXPECT_NEAR(it.value(), fromRecords.value(it.key()), 1e-9) << it.key().first.toStdString() << it.key().second.toStdString();
    EXPECT_NEAR(summed.value({first, u"USD"_qs}), 130.3, 1e-9);
    EXPECT_NEAR(summed.value({first, u"EUR"_qs}), 12, 1e-9) << "no currency and an empty one are the euro";
    EXPECT_NEAR(summed.value({second, u"BGN"_qs}), 12.5, 1e-9);

    // One work order a page: each page after the last, together the same rows.
    nlohmann::json paged = nlohmann::json::array();
    // Null on the first call, which starts from the first work order.
    nlohmann::json after;
    // Two work orders need two pages and a third, empty one that ends the loop. The bound of five
    // keeps the test from running forever should the position not move on.
    for (int page = 0; page < 5; ++page) {
        const nlohmann::json rowsOfPage = runTask(owner->client->rpc(u"get_work_order_expense_totals"_qs,
            {{"p_company_id", companyId.toStdString()}, {"p_first", "2025-03-01"}, {"p_last", "2025-03-31"},
                {"p_after", after}, {"p_limit", 1}}).execute());
        if (rowsOfPage.empty())
            break;
        for (const nlohmann::json& row : rowsOfPage)
            paged.push_back(row);
        // The next page starts after this work order. The limit counts work orders and not rows,
        // so the USD and EUR rows of WO-A come together and none is skipped when the position
        // passes it.
        after = rowsOfPage.back().at("trip_id");
    }
    // A row repeated or lost between pages would change this count.
    EXPECT_EQ(paged.size(), std::size_t(totals.size()));

    // The driver is a member of the right company with the wrong role; the owner below has the
    // right role in the wrong company. Both calls have to fail with an error and not with an empty
    // list, which would look like a period without expenses.
    testing::FinanceTestMember driver(seed, companyId, u"driver"_qs, clock);
    EXPECT_THROW(runTask(fetchWorkOrderExpenseTotals(*driver.client, companyId, QDate(2025, 3, 1), QDate(2025, 3, 31))),
        std::exception);
    EXPECT_THROW(runTask(fetchWorkOrderExpenseTotals(*owner->client, otherCompany, QDate(2025, 3, 1), QDate(2025, 3, 31))),
        std::exception);
}

TEST_F(FinanceFiguresTest, OneTrucksShareFollowsTheWorkOrdersOfTheLines)
{
    const auto insertTruck = [&](const char* plate) {
        return *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, $2) returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), plate}));
    };
    // The id of the first truck goes into the scope below; the second truck only takes the rest of
    // the document.
    const QString mine = insertTruck("CB 1000 AA");
    const QString other = insertTruck("PB 2000 BB");
    const auto insertTrip = [&](const char* number, const QString& truck, const char* plate) {
        return *seed.value(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number) "
                           "values ($1, $2, $3, $4) returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), number, truck.toStdString(), plate}));
    };
    const QString onMine = insertTrip("WO-1", mine, "CB 1000 AA");
    const QString onOther = insertTrip("WO-2", other, "PB 2000 BB");
    // 600 of the 1,000 net is carried by the truck's work order.
    Invoice shared = testing::sampleInvoice(u"F-T"_qs, 1, 600, u"2025-03-25"_qs);
    shared.items[0].tripId = onMine;
    // A copy of the first line, work order included, so both the price and the work order have to
    // be replaced before it is appended.
    InvoiceLineItem second = shared.items[0];
    second.unitPrice = 400;
    second.tripId = onOther;
    shared.items.append(second);
    runTask(owner->account->read(invoiceRepositoryProvider).createInvoice(shared));

    ProviderContainer& account = *owner->account;
    // The plate is given without spaces although the truck and its work order are stored as CB
    // 1000 AA.
    const FinanceScope scope{march2025(), mine, u"CB1000AA"_qs};
    const QList<VehicleReportRow> rows = runTask(readFuture(account, allocatedFinanceDocumentsProvider(scope)));
    ASSERT_EQ(rows.size(), 1) << "only the document on the truck's work order";
    EXPECT_EQ(rows[0].document.number, u"F-T"_qs);
    // The truck's part is 600 net and, with 20 % VAT, 720 gross; documentGross keeps the 1,200 of
    // the whole document beside it.
    EXPECT_NEAR(rows[0].net, 600, 1e-9);
    EXPECT_NEAR(rows[0].gross, 720, 1e-9);
    EXPECT_NEAR(rows[0].documentGross, 1200, 1e-9);

    // With a truck in the scope the summary counts its share of each document, 720 and not 1,200.
    // F-1 and S-1 name no work order of the truck and add nothing, so the expenses are zero.
    const FinanceSummary summary = runTask(readFuture(account, financeSummaryProvider(scope)));
    EXPECT_NEAR(summary.totalRevenue, 720, 1e-9);
    EXPECT_NEAR(summary.totalExpenses, 0, 1e-9);
    const QList<UpcomingPayment> upcoming = runTask(readFuture(account, upcomingPaymentsProvider(scope)));
    ASSERT_EQ(upcoming.size(), 1);
    EXPECT_NEAR(upcoming[0].amount, 720, 1e-9);

    // The truck's shares stay a minute after their last reader, for the next card that asks.
    QCoreApplication::processEvents(); // the summary read above lets go of them
    // One second short of the minute the shares must still be there; the next step brings it to 61
    // seconds, when they must be gone. Advancing the clock stands in for waiting.
    clock.advance(std::chrono::seconds(59));
    EXPECT_TRUE(account.exists(allocatedFinanceDocumentsProvider(scope)));
    clock.advance(std::chrono::seconds(2));
    EXPECT_FALSE(account.exists(allocatedFinanceDocumentsProvider(scope)));

    // The company's index knows both work orders as invoiced.
    const FinanceDocumentIndex index = runTask(readFuture(account, financeDocumentIndexProvider));
    EXPECT_TRUE(index.invoicedTripIds.contains(onMine));
    EXPECT_TRUE(index.invoicedTripIds.contains(onOther));
    // Document numbers are keyed in lower case: F-T is found as f-t.
    EXPECT_EQ(index.paymentTypesByNumber.value(u"f-t"_qs), QSet<PaymentType>{PaymentType::debit});

    // Without a truck the scope has no shares.
    EXPECT_TRUE(runTask(readFuture(account, allocatedFinanceDocumentsProvider(FinanceScope{march2025(), std::nullopt, std::nullopt})))
                    .isEmpty());
}

// Rows of equal amounts are listed by name, capitals or not, whatever order their documents were
// saved in: the customers, the suppliers, each side's line types, the trucks, the payments due on
// one day and the work orders loaded on one day.
TEST_F(FinanceFiguresTest, EqualAmountsAreListedByName)
{
    const auto insertTruck = [&](const char* plate) {
        return *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, $2) returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), plate}));
    };
    const auto insertTrip = [&](const char* number, const QString& truck, const char* plate) {
        return *seed.value(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number) "
                           "values ($1, $2, $3, $4) returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), number, truck.toStdString(), plate}));
    };
    const QString cb = insertTruck("CB 1000 AA");
    // The two trucks will each carry 1,200 of revenue, from F-3 and F-4, so that only their plates
    // can decide their order.
    const QString onPb = insertTrip("WO-1", insertTruck("PB 2000 BB"), "PB 2000 BB");
    const QString onCb = insertTrip("WO-2", cb, "CB 1000 AA");
    // Two work orders of the fleet no document names, loaded the same morning.
    const Json stops = Json::array({Json{{"stop_id", "s1"}, {"type", "loading"}, {"dateTime", "2025-03-12T08:00:00.000"},
        {"timeType", "fixed"}, {"address", "Sofia"}}});
    // WO-D is saved before WO-C, the reverse of the expected order, so a list in the order of
    // saving would fail.
    for (const char* number : {"WO-D", "WO-C"})
        seed.exec(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number, client_price, activities) "
                  "values ($1, $2, $3, 'CB 1000 AA', 250, $4::jsonb)"_qs,
            nlohmann::json::array({companyId.toStdString(), number, cb.toStdString(), stops.dump()}));
    InvoiceRepository& invoices = owner->account->read(invoiceRepositoryProvider);
    // Each as much as Acme's F-1 (1,200, due on 20 March) or Fuel Ltd's S-1 (120).
    struct Saved {
        const char* number;
        const char* party;
        PaymentType direction;
        double price;
        const char* type;
        QString trip;
    };
    // Saved against the expected order as well: Zeta before beta, Tyre before axle. The lower-case
    // names matter too, since a plain comparison of characters puts every capital first and would
    // list Zeta Haulage before beta Foods.
    for (const Saved& saved : {Saved{"F-3", "Zeta Haulage", PaymentType::debit, 1000, "Tolls", onPb},
             Saved{"F-4", "beta Foods", PaymentType::debit, 1000, "Demurrage", onCb},
             Saved{"S-3", "Tyre Co", PaymentType::credit, 100, "Tyres", {}},
             Saved{"S-4", "axle Parts", PaymentType::credit, 100, "Parts", {}}}) {
        Invoice document = testing::sampleInvoice(QString::fromLatin1(saved.number), 1, saved.price, u"2025-03-20"_qs);
        document.clientName = QString::fromLatin1(saved.party);
        document.paymentType = saved.direction;
        document.items[0].itemType = QString::fromLatin1(saved.type);
        // The two expense documents have no work order, so they add nothing to either truck and
        // the trucks stay equal.
        if (!saved.trip.isEmpty())
            document.items[0].tripId = saved.trip;
        // Brings these in line with S-1: paid, so they are not listed among the upcoming payments,
        // and issued on the same day in March.
        if (saved.direction == PaymentType::credit) {
            document.status = InvoiceStatus::paid;
            document.issueDate = *Instant::parseIso(u"2025-03-15"_qs);
        }
        runTask(invoices.createInvoice(document));
    }

    ProviderContainer& account = *owner->account;
    const FinanceScope scope{march2025(), std::nullopt, std::nullopt};
    // Reduces rows of any type to the one text column given as a member pointer, so the order of
    // each list can be compared in a single line.
    const auto names = [](const auto& rows, auto field) {
        QStringList out;
        for (const auto& row : rows)
            out.append(row.*field);
        return out;
    };
    EXPECT_EQ(names(runTask(readFuture(account, revenueByCustomerProvider(scope))), &CounterpartyTotal::name),
        (QStringList{u"Acme"_qs, u"beta Foods"_qs, u"Zeta Haulage"_qs}));
    EXPECT_EQ(names(runTask(readFuture(account, vendorExpensesProvider(scope))), &CounterpartyTotal::name),
        (QStringList{u"axle Parts"_qs, u"Fuel Ltd"_qs, u"Tyre Co"_qs}));
    const FinanceSummary summary = runTask(readFuture(account, financeSummaryProvider(scope)));
    EXPECT_EQ(names(summary.topCustomers, &CustomerRevenue::customerName),
        (QStringList{u"Acme"_qs, u"beta Foods"_qs, u"Zeta Haulage"_qs}));
    EXPECT_EQ(names(runTask(readFuture(account, upcomingPaymentsProvider(scope))), &UpcomingPayment::customerName),
        (QStringList{u"Acme"_qs, u"beta Foods"_qs, u"Zeta Haulage"_qs}));
    const FinanceTypeBreakdown types = runTask(readFuture(account, financeTypeBreakdownProvider(scope)));
    // F-1 keeps the line type of the sample invoice, which is listed as Income and takes its place
    // in the alphabet between the two named types; S-1 does the same as Expense below.
    EXPECT_EQ(names(types.incomeTypes, &FinanceTypeTotal::label), (QStringList{u"Demurrage"_qs, u"Income"_qs, u"Tolls"_qs}));
    EXPECT_EQ(names(types.expenseTypes, &FinanceTypeTotal::label), (QStringList{u"Expense"_qs, u"Parts"_qs, u"Tyres"_qs}));
    const QList<TruckFinance> trucks = runTask(readFuture(account, truckFinanceProvider(scope)));
    // Checked first because the next lines index both rows.
    ASSERT_EQ(trucks.size(), 2);
    EXPECT_LT(trucks[0].vehicleKey, trucks[1].vehicleKey);
    // Shows that the amounts really are equal, so the order above comes from the key. It also
    // shows that the 250 of WO-C and WO-D, both on the first truck and not invoiced, are not part
    // of its revenue.
    EXPECT_DOUBLE_EQ(trucks[0].revenue - trucks[0].expenses, trucks[1].revenue - trucks[1].expenses);
    const UninvoicedTripAging aging = runTask(readFuture(account, uninvoicedTripAgingProvider(scope)));
    // WO-1 and WO-2 are named by F-3 and F-4 and so are not in this list. The two left were loaded
    // at the same moment and have the same age.
    EXPECT_EQ(names(aging.trips, &UninvoicedTrip::tripNumber), (QStringList{u"WO-C"_qs, u"WO-D"_qs}));
}

// The document index is read again every 300 s while it is read, and stays 120 s after its last
// reader: a number stored meanwhile shows once the index is read again, not before.
TEST_F(FinanceFiguresTest, TheIndexIsReadAgainEveryFiveMinutesAndKeptTwoAfterItsLastReader)
{
    ProviderContainer& account = *owner->account;
    InvoiceRepository& invoices = account.read(invoiceRepositoryProvider);
    // False while the index is loading or has no value, so it can be polled until a read has
    // finished. The number is lowered because the index keys it that way.
    const auto knows = [&](const char* number) {
        const auto& value = account.read(financeDocumentIndexProvider);
        return !value.isLoading() && value.valueOrNull() != nullptr
            && value.value().paymentTypesByNumber.contains(QString::fromLatin1(number).toLower());
    };
    {
        // Holds the index open until the end of this block; leaving the block removes the last
        // reader and starts the two minutes.
        auto listening = account.listen(financeDocumentIndexProvider);
        // The first read has to be finished before LATE-1 is saved, otherwise it could already
        // contain it and the check at 299 seconds would fail.
        ASSERT_TRUE(testing::waitUntil([&] { return knows("F-1"); }));
        runTask(invoices.createInvoice(testing::sampleInvoice(u"LATE-1"_qs)));
        clock.advance(std::chrono::seconds(299));
        EXPECT_FALSE(knows("LATE-1")) << "not read again before five minutes";
        // The 300th second starts the new read, which still needs time to arrive, hence the wait
        // and not an immediate check.
        clock.advance(std::chrono::seconds(1));
        ASSERT_TRUE(testing::waitUntil([&] { return knows("LATE-1"); }));
    }
    // Saved after the listener is gone, so the index still kept in memory cannot know it.
    runTask(invoices.createInvoice(testing::sampleInvoice(u"LATE-2"_qs)));
    clock.advance(std::chrono::seconds(119));
    EXPECT_TRUE(account.exists(financeDocumentIndexProvider)) << "kept two minutes after its last reader";
    // The old content shows that the kept index answered and nothing was read again. This read is
    // itself a reader, so the two minutes start over from here.
    EXPECT_FALSE(runTask(readFuture(account, financeDocumentIndexProvider)).paymentTypesByNumber.contains(u"late-2"_qs));
    // Its last reader gone again, it ends after two minutes; the next reader reads afresh.
    clock.advance(std::chrono::seconds(125));
    EXPECT_TRUE(runTask(readFuture(account, financeDocumentIndexProvider)).paymentTypesByNumber.contains(u"late-2"_qs));
}

TEST_F(FinanceFiguresTest, ADriverAndAnotherCompanyReadNone)
{
    // Two different reasons to see nothing: the driver belongs to the company but lacks the role,
    // while the stranger is an owner, but of a company that has no documents.
    testing::FinanceTestMember driver(seed, companyId, u"driver"_qs, clock);
    const QString elsewhere = seed.createCompany(u"Elsewhere Haulage"_qs);
    testing::FinanceTestMember stranger(seed, elsewhere, u"owner"_qs, clock);
    const FinanceScope scope{march2025(), std::nullopt, std::nullopt};
    for (testing::FinanceTestMember* member : {&driver, &stranger}) {
        ProviderContainer& account = *member->account;
        // The providers answer with empty figures here and do not fail, unlike the direct call for
        // the work orders' totals, which throws for a driver.
        const FinanceSummary summary = runTask(readFuture(account, financeSummaryProvider(scope)));
        EXPECT_EQ(summary.totalRevenue, 0);
        EXPECT_EQ(summary.totalExpenses, 0);
        EXPECT_TRUE(summary.invoiceStatusCounts.isEmpty());
        EXPECT_TRUE(summary.upcomingPayments.isEmpty());
        EXPECT_TRUE(runTask(readFuture(account, expensesBySupplierProvider(march2025()))).isEmpty());
        EXPECT_TRUE(runTask(readFuture(account, financeExpenseRecordsProvider(march2025()))).isEmpty());
        EXPECT_TRUE(runTask(readFuture(account, financeLedgerProvider(FinanceLedgerKey{scope, commonTexts::allTrucks.english()})))
                        .entries.isEmpty());
    }
    // As the service role, past the row-level security, the rows are there.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.expenses where company_id = $1"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        std::optional<QString>(u"2"_qs));
}

} // namespace
} // namespace quorvane

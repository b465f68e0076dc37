// What the invoices, the customer register and the editor's helpers build on the work-order
// repository, against the real local backend: an invoice's linked work orders, the count of active
// customers, the route price history of own and forwarded orders and the default comment template.

#include "core/backend/AuthClient.h"
#include "domain/catalogue/DomainErrors.h"
#include "testing/TestSupport.h"
#include "work_orders/comments/CommentTemplateRepository.h"
#include "work_orders/editor/RoutePriceHistoryService.h"
#include "work_orders/lists/LinkedWorkOrders.h"
#include "work_orders/api/ActiveCustomers.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/tests/TripsRepositoryFixture.h"

namespace quorvane {
namespace {

using testing::TripsRepositoryTest;
using testing::filledValues;
using testing::runTask;

// An invoice's linked work orders come in the order it links them, read by id unless the editor
// was handed them; one that is gone fails the whole load, adds no lines and says so; an editor
// closed meanwhile is left alone.
TEST_F(TripsRepositoryTest, AnInvoicesLinkedWorkOrdersLoadCompletelyOrNotAtAll)
{
    // Both work orders are saved from the same values, so the checks below tell them apart by id
    // alone.
    const Trip a = runTask(repository->createTripWithUniqueNumber(filledValues()));
    const Trip b = runTask(repository->createTripWithUniqueNumber(filledValues()));
    Invoice invoice;
    invoice.id = u"inv-1"_qs;
    invoice.tripIds = {b.id};
    InvoiceLineItem line;
    line.tripId = a.id;
    InvoiceLineItem blank;
    blank.tripId = u" "_qs;
    // The invoice names b directly and a only through its lines. The list gives the invoice's own
    // ids first, then those of the lines; the blank id is dropped and the repeated a counts once,
    // so b, a, blank, a becomes b, a.
    invoice.items = {line, blank, line};
    EXPECT_EQ(invoiceLinkedTripIds(invoice), (QList<QString>{b.id, a.id}));

    QObject screen;
    QStringList steps;
    QStringList reads;
    QList<Trip> added;
    // Builds an editor whose callbacks write into steps and added. They hold references to these
    // locals of the test, so the returned editor may be used only while the test body runs. Each
    // call reports to the same two lists, which is why they are cleared between loads.
    const auto editorFor = [&](std::optional<Invoice> edited, QList<Trip> known) {
        InvoiceLinkedWorkOrdersEditor editor;
        editor.invoice = std::move(edited);
        editor.knownWorkOrders = std::move(known);
        editor.editor = &screen;
        editor.setLoadingLinkedWorkOrders = [&](bool loading) { steps.append(loading ? u"loading"_qs : u"loaded"_qs); };
        editor.addLinesFromWorkOrders = [&](const QList<Trip>& trips, bool isNew) {
            steps.append(isNew ? u"lines:new"_qs : u"lines"_qs);
            added = trips;
        };
        return editor;
    };
    // Notes the id before reading, so reads also shows a lookup that fails. The lambda is a
    // coroutine and reaches its captures through the closure object, so it has to stay a named
    // local that outlives the running task.
    const WorkOrderLookup lookup = [&](QString id) -> QCoro::Task<std::optional<Trip>> {
        reads.append(id);
        auto read = repository->fetchTrip(id);
        co_return co_await std::move(read);
    };
    // Only a is handed over, so b is the single id read. The lines still follow the link order b,
    // a, not the order in which the work orders became available.
    runTask(loadInvoiceLinkedWorkOrders(editorFor(invoice, {a}), lookup));
    EXPECT_EQ(steps, (QStringList{u"loading"_qs, u"lines"_qs, u"loaded"_qs}));
    EXPECT_EQ(reads, QStringList{b.id});
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0].id, b.id);
    EXPECT_EQ(added[1].id, a.id);

    steps.clear();
    // With no invoice, or one without links, not even the loading mark is set.
    runTask(loadInvoiceLinkedWorkOrders(editorFor(std::nullopt, {}), lookup));
    Invoice unlinked;
    runTask(loadInvoiceLinkedWorkOrders(editorFor(unlinked, {}), lookup));
    EXPECT_TRUE(steps.isEmpty());

    // From here b is a link to a missing work order while a can still be read. The next load is
    // handed no known work orders, so finding a must not be enough to add lines.
    runTask(repository->deleteTrip(b.id));
    added.clear();
    Invoice fresh = invoice;
    fresh.id = std::nullopt;
    std::exception_ptr failure;
    // The exception is kept as a pointer because the error text is built from one. Asserting on it
    // after the block also fails the test when nothing is thrown.
    try {
        runTask(loadInvoiceLinkedWorkOrders(editorFor(fresh, {}), lookup));
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    // The loading mark is taken back on failure too, and no lines step stands between the two.
    EXPECT_EQ(steps, (QStringList{u"loading"_qs, u"loaded"_qs}));
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(describeLinkedWorkOrdersError(failure, Language::english),
        u"Unable to load all linked work orders. The original links are preserved. Retry before editing or saving."_qs);
    // An error of another kind gets the general text, here in Bulgarian.
    EXPECT_EQ(describeLinkedWorkOrdersError(std::make_exception_ptr(std::runtime_error("offline")), Language::bulgarian),
        u"Фактурата не може да бъде подготвена. Оригиналните данни са запазени. Опитайте отново преди редактиране или запазване."_qs);

    // The editor closes while the work orders are read: nothing is marked or added after.
    steps.clear();
    // Held on the heap so that the lookup can destroy it in the middle of a load.
    auto closing = std::make_unique<QObject>();
    InvoiceLinkedWorkOrdersEditor gone = editorFor(fresh, {});
    // Only a is linked now, and it still exists. The read succeeds, so the missing steps can come
    // only from the closed editor and not from the deleted b.
    gone.invoice->tripIds = {a.id};
    gone.invoice->items = {};
    gone.editor = closing.get();
    const WorkOrderLookup closingLookup = [&](QString id) -> QCoro::Task<std::optional<Trip>> {
        // Runs after loading was reported and before the work order arrives, so the load finds its
        // editor gone when it resumes.
        closing.reset();
        auto read = repository->fetchTrip(id);
        co_return co_await std::move(read);
    };
    runTask(loadInvoiceLinkedWorkOrders(gone, closingLookup));
    EXPECT_EQ(steps, QStringList{u"loading"_qs});
    EXPECT_TRUE(added.isEmpty());
}

// Customers not marked deleted, of the signed-in user's company only.
TEST_F(TripsRepositoryTest, ActiveCustomersAreCountedForTheCompany)
{
    const QString otherCompany = seed.createCompany(u"Counted Elsewhere"_qs);
    // Of the four rows, Gone Ltd drops out as deleted and Other by its company, which leaves Acme
    // and Balkan: 2.
    for (const auto& [company, name, deleted] : {std::tuple{companyId, "Acme", false}, std::tuple{companyId, "Balkan", false},
             std::tuple{companyId, "Gone Ltd", true}, std::tuple{otherCompany, "Other", false}}) {
        seed.exec(u"insert into public.customers (company_id, name, is_deleted) values ($1, $2, $3)"_qs,
            nlohmann::json::array({company.toStdString(), name, deleted}));
    }
    CustomersRepository customers(*client, encryption.fields, testing::systemClock());
    EXPECT_EQ(runTask(countActiveCustomers(customers)), 2);
}

TEST_F(TripsRepositoryTest, RoutePricesAreRecordedOncePerRouteAndSuggestedForASimilarOne)
{
    const Json customer = runTask(client->from(u"customers"_qs).insert(Json{{"name", "Acme"}}).select(u"id"_qs).single().execute());
    TripSaveValues own = filledValues();
    // The flag sits both on the order and on its pricing, and both are set so that they agree on
    // an own order.
    own.isForwarder = false;
    own.customerId = QString::fromStdString(customer["id"].get<std::string>());
    own.pricingConfiguration->isForwarder = false;
    own.pricingConfiguration->calculatedTotal = 950;
    const Trip saved = runTask(repository->createTripWithUniqueNumber(own));
    RoutePriceHistoryService service(*client, testing::systemClock());
    runTask(recordRoutePriceHistoryAfterSave(service, saved));
    // Recording the same saved order again must leave the single row in place.
    runTask(recordRoutePriceHistoryAfterSave(service, saved));
    EXPECT_EQ(seed.value(u"select count(*)::text from public.route_price_history where company_id = $1"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"1"_qs);
    // An own order's price is found under the supplier role. The places match despite capitals and
    // the full stop: "VARNA." finds Varna.
    const auto suggestion = runTask(service.findSuggestion(u"supplier"_qs, *own.customerId, u"VARNA."_qs, u"sofia"_qs,
        {u"Sofia"_qs, u"varna"_qs}));
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->price, 950.0);
    // The customer and both end places are the same, but the extra stop in Plovdiv makes it
    // another route, so no price is suggested.
    EXPECT_FALSE(runTask(service.findSuggestion(u"supplier"_qs, *own.customerId, u"Varna"_qs, u"Sofia"_qs,
        {u"Sofia"_qs, u"Plovdiv"_qs, u"Varna"_qs})));
}

TEST_F(TripsRepositoryTest, ForwardedRoutePricesRecordEachSideAboveZeroAndNeedASignedInUser)
{
    const auto party = [&](const char* name) {
        const Json row = runTask(client->from(u"customers"_qs).insert(Json{{"name", name}}).select(u"id"_qs).single().execute());
        return QString::fromStdString(row["id"].get<std::string>());
    };
    const QString carrier = party("Carrier Kft");
    const QString orderer = party("Ordering Ltd");
    RoutePriceHistoryService service(*client, testing::systemClock());
    const QList<QString> route{u"Sofia"_qs, u"Varna"_qs};
    // Sums up the company's rows as one string sorted by role, such as "carrier:720,supplier:900".
    // string_agg gives null over no rows, which coalesce turns into an empty string.
    const auto roles = [&] {
        return seed.value(u"select coalesce(string_agg(counterparty_role || ':' || price::text, ',' order by counterparty_role), '') "
                          "from public.route_price_history where company_id = $1"_qs,
            nlohmann::json::array({companyId.toStdString()}));
    };

    // A supplier price of 0, or no supplier: only the carrier side.
    runTask(service.recordForwarderPrices(carrier, u"EUR"_qs, u"Varna"_qs, u"Sofia"_qs, route, 700, 0.0, orderer));
    EXPECT_EQ(roles(), u"carrier:700"_qs);
    // The new carrier price replaces 700 instead of adding a row, and the 900 is not recorded
    // because no supplier is named.
    runTask(service.recordForwarderPrices(carrier, u"EUR"_qs, u"Varna"_qs, u"Sofia"_qs, route, 720, 900.0, std::nullopt));
    EXPECT_EQ(roles(), u"carrier:720"_qs);
    runTask(service.recordForwarderPrices(carrier, u"EUR"_qs, u"Varna"_qs, u"Sofia"_qs, route, 720, 900.0, orderer));
    EXPECT_EQ(roles(), u"carrier:720,supplier:900"_qs);
    const auto carrierPrice = runTask(service.findSuggestion(u"carrier"_qs, carrier, u"Varna"_qs, u"Sofia"_qs, route));
    ASSERT_TRUE(carrierPrice);
    EXPECT_EQ(carrierPrice->pricingType, u"rateBased"_qs);
    EXPECT_EQ(carrierPrice->currency, u"EUR"_qs);

    // Comes last because the calls above need the session.
    runTask(client->auth().signOut());
    try {
        runTask(service.findSuggestion(u"carrier"_qs, carrier, u"Varna"_qs, u"Sofia"_qs, route));
        FAIL() << "a lookup without a signed-in user went through";
    } catch (const RoutePriceHistoryError& e) {
        EXPECT_EQ(e.toString(), u"RoutePriceHistoryError: Cannot access route price history without an authenticated user."_qs);
    }
}

TEST_F(TripsRepositoryTest, TheDefaultCommentTemplateIsTheOneChangedLastAndUsesAreCounted)
{
    CommentTemplateRepository templates(*client);
    // With no templates stored the result is empty, not an error.
    EXPECT_FALSE(runTask(templates.fetchDefaultCommentTemplate()));
    const auto add = [&](const char* name, bool isDefault) {
        return runTask(client->from(u"comment_templates"_qs)
                           .insert(Json{{"name", name}, {"content", "<p>Terms</p>"}, {"is_default", isDefault},
                               {"company_id", companyId.toStdString()}})
                           .select(u"*"_qs)
                           .single()
                           .execute());
    };
    // The order of the inserts matters: two templates are marked default and the later one must
    // win, while the last one added is not a default and must not be picked.
    add("Older default", true);
    const Json newer = add("Newer default", true);
    add("Not default", false);
    const std::optional<CommentTemplate> chosen = runTask(templates.fetchDefaultCommentTemplate());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, u"Newer default"_qs);
    EXPECT_EQ(chosen->usageCount, 0);
    EXPECT_EQ(templates.companyColumnSupported(), true);

    runTask(templates.incrementUsage(chosen->id));
    // Hides the database function so that the next count has to take the other path.
    seed.hooks().service().post("/_standin/schema/hide", {{"function", "increment_template_usage"}});
    runTask(templates.incrementUsage(chosen->id)); // through the read-and-write fallback
    seed.hooks().service().post("/_standin/schema/hide", {{"function", "increment_template_usage"}, {"hidden", false}});
    const QList<CommentTemplate> all = runTask(templates.fetchTemplates());
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.first().name, u"Newer default"_qs) << "the most used first";
    // One use through each path: the fallback has to start from the stored 1 to reach 2, as chosen
    // still holds the 0 read earlier.
    EXPECT_EQ(all.first().usageCount, 2);
    EXPECT_EQ(QString::fromStdString(newer["id"].get<std::string>()), all.first().id);
}

} // namespace
} // namespace quorvane

// The route price suggestion: the route key of the editor's rows as a table, and the three
// suggestion providers against the local backend with a manual clock: no lookup without a
// counterparty or a key, one lookup after a burst of edits, the roles of the three targets, and
// a failure reported as a warning.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/backend/NetworkHttpClient.h"
#include "core/models/RecordJson.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "domain/catalogue/DomainErrors.h"
#include "domain/tests/catalogue/TripStops.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"
#include "work_orders/editor/RoutePriceSuggestion.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/tests/DispatcherSignIn.h"
#include "work_orders/tests/EditorHostFake.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;
using testing::waitUntil;
using Target = RoutePriceSuggestionKind;

ActivityFormRow row(std::optional<ActivityType> activity, const char* address)
{
    ActivityFormRow r;
    r.activity = activity;
    r.address = QString::fromUtf8(address);
    return r;
}

TEST(RoutePriceRouteKey, NeedsALoadingAndAnUnloadingStopWithAddresses)
{
    using A = ActivityType;
    struct Case {
        const char* name;
        QList<ActivityFormRow> rows;
        std::optional<const char*> key;
    };
    const Case cases[] = {
        {"loading to unloading", {row(A::loading, "Sofia, ul. Vitosha 1"), row(A::unloading, "VARNA - Port")},
         R"({"origin":"sofia ul vitosha 1","destination":"varna port","addresses":["sofia ul vitosha 1","varna port"]})"},
        {"first loading, last unloading, blanks left out",
         {row(A::midpoint, "Pernik"), row(A::loading, "Sofia"), row(A::loading, "Plovdiv"), row(A::unloading, "  "),
          row(A::unloading, "Burgas"), row(A::custom, "Varna")},
         R"({"origin":"sofia","destination":"burgas","addresses":["pernik","sofia","plovdiv","burgas","varna"]})"},
        {"only loading stops", {row(A::loading, "Sofia"), row(A::loading, "Varna")}, std::nullopt},
        {"one stop", {row(A::loading, "Sofia")}, std::nullopt},
        {"blank origin", {row(A::loading, " "), row(A::midpoint, "Ruse"), row(A::unloading, "Varna")}, std::nullopt},
        {"one address only", {row(A::loading, "Sofia"), row(A::unloading, "")}, std::nullopt},
        {"no kind chosen", {row(std::nullopt, "Sofia"), row(A::unloading, "Varna")}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QString> key = routePriceRouteKey(c.rows);
        EXPECT_EQ(key, c.key ? std::optional<QString>(QString::fromUtf8(*c.key)) : std::nullopt) << c.name;
    }
    // Punctuation, case and dashes do not make another route.
    EXPECT_EQ(routePriceRouteKey({row(A::loading, "Sofia-Center"), row(A::unloading, "Varna.")}),
              routePriceRouteKey({row(A::loading, "sofia center"), row(A::unloading, "VARNA")}));

    const RoutePriceRoute route = decodeRoutePriceRouteKey(*routePriceRouteKey(cases[1].rows));
    EXPECT_EQ(route.origin, u"sofia"_qs);
    EXPECT_EQ(route.destination, u"burgas"_qs);
    EXPECT_EQ(route.addresses.size(), 5);
    for (const char* bad : {"", "[]", R"({"origin":"a","destination":"b"})", R"({"origin":1,"destination":"b","addresses":[]})",
                            R"({"origin":"a","destination":"b","addresses":[1]})"})
        EXPECT_THROW(decodeRoutePriceRouteKey(QString::fromUtf8(bad)), records::RecordJsonException) << bad;
}

class RoutePriceSuggestionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        companyId = seed.createCompany(u"Route Prices"_qs);
        testing::signInDispatcher(seed, *client, companyId, u"prices"_qs);
        supplierId = customer("Acme");
        carrierId = customer("Carrier OOD");
        history(supplierId, "supplier", 950);
        history(carrierId, "carrier", 700);
        app = std::make_unique<ProviderContainer>(
            std::vector<ProviderOverride>{overrideBackendClient(*client),
                                          appErrorReporterProvider.overrideWithValue(
                                              std::shared_ptr<AppErrorReporter>(&reporter, [](AppErrorReporter*) {}))},
            clock);
        account = std::make_unique<ProviderContainer>(
            *app, ProviderScope::account, std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(QString())});
        // The editor holds its form values while it is open.
        for (auto* value : {&editorCustomerProvider, &editorSupplierProvider})
            form.push_back(account->listen(*value, [] {}));
        form.push_back(account->listen(routePriceRouteKeyProvider, [] {}));
    }

    // The pricing section reads its instance again whenever it hears of a change.
    void follow(Target target)
    {
        sections.push_back(account->listen(routePriceSuggestionProvider(target),
                                           [this, target] { account->read(routePriceSuggestionProvider(target)); }));
        account->read(routePriceSuggestionProvider(target));
    }

    QString customer(const char* name)
    {
        return *seed.value(u"insert into public.customers (company_id, name) values ($1, $2) returning id::text"_qs,
                           nlohmann::json::array({companyId.toStdString(), name}));
    }

    void history(const QString& counterparty, const char* role, double price)
    {
        seed.exec(u"insert into public.route_price_history (company_id, customer_id, counterparty_role, origin_address, "
                  "destination_address, route_addresses, price, currency) "
                  "values ($1, $2, $3, 'Sofia', 'Varna', '{Sofia,Varna}', $4, 'EUR')"_qs,
                  nlohmann::json::array({companyId.toStdString(), counterparty.toStdString(), role, price}));
    }

    static Customer party(const QString& id)
    {
        Customer c;
        c.id = id;
        return c;
    }

    int historyReads() const { return counting->counts.value("GET /rest/v1/route_price_history"); }

    // Waits until the target's instance has its value.
    const AsyncValue<std::optional<RoutePriceHistoryEntry>>& settled(Target target)
    {
        EXPECT_TRUE(waitUntil([&] { return !account->read(routePriceSuggestionProvider(target)).isLoading(); }));
        return account->read(routePriceSuggestionProvider(target));
    }

    testing::AccountSeed seed;
    std::shared_ptr<testing::CountingHttpClient> counting =
        std::make_shared<testing::CountingHttpClient>(std::make_shared<NetworkHttpClient>());
    std::unique_ptr<BackendClient> client = testing::newBackendClient(counting);
    testing::ManualClock clock{*Instant::parseIso(u"2026-12-17T10:00:00Z")};
    AppErrorReporter reporter{clock};
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    std::vector<std::unique_ptr<ProviderSubscription>> form;
    std::vector<std::unique_ptr<ProviderSubscription>> sections;
    QString companyId;
    QString supplierId;
    QString carrierId;
};

TEST_F(RoutePriceSuggestionTest, WaitsOutABurstOfEditsThenSuggestsTheRolesPrice)
{
    follow(Target::standardSupplier);
    // No counterparty, no key: nothing and no lookup.
    EXPECT_FALSE(settled(Target::standardSupplier).value().has_value());
    account->set(editorCustomerProvider, std::optional<Customer>(party(supplierId)));
    EXPECT_FALSE(settled(Target::standardSupplier).value().has_value());
    EXPECT_EQ(historyReads(), 0);

    // Three edits of a stop within 450 ms: one lookup, for the last text. The key follows the
    // editor's route draft.
    RouteDraftController& draft = account->read(routeDraftProvider);
    draft.editStopAddressText(0, u"Sofia"_qs);
    for (const char* destination : {"Var", "Varn", "Varna"}) {
        draft.editStopAddressText(1, QString::fromUtf8(destination));
        clock.advance(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(account->read(routePriceSuggestionProvider(Target::standardSupplier)).isLoading());
    EXPECT_EQ(historyReads(), 0) << "a disposed wait looked the history up";
    clock.advance(std::chrono::milliseconds(250));
    const auto& value = settled(Target::standardSupplier);
    ASSERT_TRUE(value.hasValue() && value.value().has_value());
    EXPECT_EQ(value.value()->price, 950.0);
    EXPECT_EQ(value.value()->customerId, supplierId);
    EXPECT_EQ(historyReads(), 1);

    // A forwarded order: the supplier's price from its own instance; the carrier's only once a
    // carrier (the customer) is chosen, in the carrier role.
    follow(Target::forwarderSupplier);
    follow(Target::forwarderCarrier);
    account->set(editorSupplierProvider, std::optional<Customer>(party(supplierId)));
    account->set(editorCustomerProvider, std::optional<Customer>());
    EXPECT_FALSE(settled(Target::forwarderCarrier).value().has_value());
    clock.advance(kRoutePriceSuggestionDelay);
    ASSERT_TRUE(settled(Target::forwarderSupplier).value().has_value());
    EXPECT_EQ(account->read(routePriceSuggestionProvider(Target::forwarderSupplier)).value()->price, 950.0);
    account->set(editorCustomerProvider, std::optional<Customer>(party(carrierId)));
    clock.advance(kRoutePriceSuggestionDelay);
    const auto& carrier = settled(Target::forwarderCarrier);
    ASSERT_TRUE(carrier.hasValue() && carrier.value().has_value());
    EXPECT_EQ(carrier.value()->price, 700.0);
    // The carrier has no price as a supplier.
    clock.advance(kRoutePriceSuggestionDelay);
    EXPECT_FALSE(settled(Target::standardSupplier).value().has_value());
}

TEST_F(RoutePriceSuggestionTest, ThePricingSectionFollowsTheKindOfOrderAndTheRoute)
{
    int changes = 0;
    RoutePriceSuggestionFollower section(*account, [&] { ++changes; });
    using Target = RoutePriceSuggestionKind;
    EXPECT_EQ(section.followed(), QList<Target>{Target::standardSupplier});
    account->set(editorCustomerProvider, std::optional<Customer>(party(supplierId)));
    RouteDraftController& draft = account->read(routeDraftProvider);
    draft.editStopAddressText(0, u"Sofia"_qs);
    draft.editStopAddressText(1, u"Varna"_qs);
    clock.advance(kRoutePriceSuggestionDelay);
    ASSERT_TRUE(waitUntil([&] { return section.suggestion(Target::standardSupplier).has_value(); }));
    EXPECT_EQ(section.suggestion(Target::standardSupplier)->price, 950.0);
    EXPECT_GT(changes, 0);

    // A stop's note or an address differing only in case and punctuation is the same route: the
    // suggestion stays and nothing is looked up again.
    ActivityFormRow noted = draft.rows()[1];
    noted.comment = u"Gate 4"_qs;
    draft.setRow(1, noted);
    draft.editStopAddressText(0, u"SOFIA."_qs);
    EXPECT_TRUE(section.suggestion(Target::standardSupplier).has_value());
    clock.advance(kRoutePriceSuggestionDelay);
    EXPECT_EQ(historyReads(), 1);

    // Forwarded: the supplier's and the carrier's instances, the own order's is not shown.
    account->set(editorIsForwarderProvider, true);
    EXPECT_EQ(section.followed(), (QList<Target>{Target::forwarderSupplier, Target::forwarderCarrier}));
    EXPECT_FALSE(section.suggestion(Target::standardSupplier).has_value());
    account->set(editorSupplierProvider, std::optional<Customer>(party(supplierId)));
    account->set(editorCustomerProvider, std::optional<Customer>(party(carrierId)));
    clock.advance(kRoutePriceSuggestionDelay);
    ASSERT_TRUE(waitUntil([&] {
        return section.suggestion(Target::forwarderSupplier).has_value() && section.suggestion(Target::forwarderCarrier).has_value();
    }));
    EXPECT_EQ(section.suggestion(Target::forwarderSupplier)->price, 950.0);
    EXPECT_EQ(section.suggestion(Target::forwarderCarrier)->price, 700.0);

    // After a save stored new prices every instance looks again.
    seed.exec(u"update public.route_price_history set price = 990 where counterparty_role = 'carrier'"_qs, nlohmann::json::array());
    clock.advance(std::chrono::seconds(61)); // past the history's 60 s cache
    refreshRoutePriceSuggestions(*account);
    EXPECT_FALSE(section.suggestion(Target::forwarderCarrier).has_value()) << "it loads again";
    clock.advance(kRoutePriceSuggestionDelay);
    ASSERT_TRUE(waitUntil([&] {
        const auto carrier = section.suggestion(Target::forwarderCarrier);
        return carrier && carrier->price == 990.0;
    }));
}

TEST_F(RoutePriceSuggestionTest, AFailedLookupIsReportedAsAWarningAndFails)
{
    follow(Target::standardSupplier);
    account->set(editorCustomerProvider, std::optional<Customer>(party(supplierId)));
    account->set(routePriceRouteKeyProvider, std::optional<QString>(u"not json"_qs));
    clock.advance(kRoutePriceSuggestionDelay);
    const auto& value = settled(Target::standardSupplier);
    EXPECT_TRUE(value.hasError());
    ASSERT_TRUE(waitUntil([&] { return !reporter.recentEvents().isEmpty(); }));
    const Json& event = reporter.recentEvents().first();
    EXPECT_EQ(event.value("feature", ""), "transport_route_price_history");
    EXPECT_EQ(event.value("operation", ""), "load_route_price_suggestion");
    EXPECT_EQ(event.value("severity", ""), "warning");
    EXPECT_EQ(historyReads(), 0);
}

// Lookups asked for while the same read runs share it, the identity's read and the rows' read
// alike; the two sides of a forwarded order are read and stored side by side.
TEST_F(RoutePriceSuggestionTest, IdenticalLookupsShareOneReadAndForwarderSidesRunTogether)
{
    RoutePriceHistoryService service(*client, clock);
    const QList<QString> route{u"Sofia"_qs, u"Varna"_qs};
    auto first = service.findSuggestion(u"carrier"_qs, carrierId, u"Varna"_qs, u"Sofia"_qs, route);
    auto second = service.findSuggestion(u"carrier"_qs, carrierId, u"Varna"_qs, u"Sofia"_qs, route);
    const std::optional<RoutePriceHistoryEntry> a = runTask(std::move(first));
    const std::optional<RoutePriceHistoryEntry> b = runTask(std::move(second));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->price, 700.0);
    EXPECT_EQ(b->id, a->id);
    EXPECT_EQ(counting->counts.value("GET /rest/v1/profiles"), 1);
    EXPECT_EQ(historyReads(), 1);

    // The identity is known now: each side asks for its rows before either answer is back.
    clock.advance(std::chrono::seconds(61));
    const QString orderer = customer("Ordering Ltd");
    auto recording = service.recordForwarderPrices(carrierId, u"EUR"_qs, u"Varna"_qs, u"Sofia"_qs, route, 720, 900.0, orderer);
    EXPECT_EQ(counting->inFlight.value("GET /rest/v1/route_price_history"), 2);
    runTask(std::move(recording));
    EXPECT_EQ(seed.value(u"select string_agg(counterparty_role || ':' || price::text, ',' order by counterparty_role) "
                         "from public.route_price_history where company_id = $1 and customer_id in ($2, $3)"_qs,
                  nlohmann::json::array({companyId.toStdString(), carrierId.toStdString(), orderer.toStdString()})),
        u"carrier:720,supplier:900"_qs);
}

// The account's container may delete the service while lookups share its reads: the read that
// wakes afterwards ends every waiting lookup with an error and touches nothing of the service.
TEST_F(RoutePriceSuggestionTest, AServiceDeletedDuringASharedReadEndsItsLookupsWithAnError)
{
    auto service = std::make_unique<RoutePriceHistoryService>(*client, clock);
    const QList<QString> route{u"Sofia"_qs, u"Varna"_qs};
    auto first = service->findSuggestion(u"carrier"_qs, carrierId, u"Varna"_qs, u"Sofia"_qs, route);
    auto second = service->findSuggestion(u"carrier"_qs, carrierId, u"Varna"_qs, u"Sofia"_qs, route);
    auto third = service->findSuggestion(u"supplier"_qs, supplierId, u"Varna"_qs, u"Sofia"_qs, route);
    EXPECT_EQ(counting->inFlight.value("GET /rest/v1/profiles"), 1);
    service.reset();
    EXPECT_THROW(runTask(std::move(first)), RoutePriceHistoryError);
    EXPECT_THROW(runTask(std::move(second)), RoutePriceHistoryError);
    EXPECT_THROW(runTask(std::move(third)), RoutePriceHistoryError);
    EXPECT_EQ(historyReads(), 0);

    // Deleted while the rows are read: the identity is known, the read of the rows is shared.
    service = std::make_unique<RoutePriceHistoryService>(*client, clock);
    ASSERT_TRUE(runTask(service->findSuggestion(u"carrier"_qs, carrierId, u"Varna"_qs, u"Sofia"_qs, route)));
    clock.advance(std::chrono::seconds(61));
    auto fourth = service->findSuggestion(u"carrier"_qs, carrierId, u"Varna"_qs, u"Sofia"_qs, route);
    auto fifth = service->findSuggestion(u"carrier"_qs, carrierId, u"Varna"_qs, u"Sofia"_qs, route);
    EXPECT_EQ(counting->inFlight.value("GET /rest/v1/route_price_history"), 1);
    service.reset();
    EXPECT_THROW(runTask(std::move(fourth)), RoutePriceHistoryError);
    EXPECT_THROW(runTask(std::move(fifth)), RoutePriceHistoryError);
    EXPECT_EQ(historyReads(), 2);
}

// After an editor's save the route price is recorded for the party the editor picked when the
// saved work order names none; a failure never passes on: it is reported as a warning and shown
// while the editor is there.
TEST_F(RoutePriceSuggestionTest, AfterASaveThePriceIsRecordedForTheEditorsPartyAndAFailureOnlyWarns)
{
    TripEditorState editor(*account, std::nullopt, std::make_shared<testing::EditorHostFake>());
    account->set(editorCustomerProvider, std::optional<Customer>(party(supplierId)));
    Trip saved;
    saved.id = u"t1"_qs;
    saved.activities = {testing::tripStop(TripActivityType::loading, u" Sofia "_qs), testing::tripStop(TripActivityType::unloading, u"Varna"_qs)};
    PricingConfiguration pricing;
    pricing.pricingType = PricingType::rateBased;
    pricing.ratePrice = 1100;
    pricing.calculatedTotal = 1100;
    pricing.currency = u"EUR"_qs;
    saved.pricingConfiguration = pricing;
    QStringList messages;
    const auto show = [&](const QString& text, bool error) { messages.append((error ? u"error: "_qs : QString()) + text); };

    runTask(recordRoutePriceHistoryAfterSave(editor, saved, show, Language::english));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(seed.value(u"select string_agg(price::text, ',') from public.route_price_history "
                         "where customer_id = $1 and counterparty_role = 'supplier'"_qs,
                  nlohmann::json::array({supplierId.toStdString()})),
        u"1100"_qs)
        << "the route's row updated for the picked customer";

    seed.hooks().service().post("/_standin/schema/hide", {{"relation", "route_price_history"}});
    saved.customerId = carrierId;
    runTask(recordRoutePriceHistoryAfterSave(editor, saved, show, Language::bulgarian));
    editor.unmount();
    runTask(recordRoutePriceHistoryAfterSave(editor, saved, show, Language::english));
    seed.hooks().service().post("/_standin/schema/hide", {{"relation", "route_price_history"}, {"hidden", false}});
    EXPECT_EQ(messages, QStringList{u"error: Заявката е запазена, но историята на цените по маршрута не може да бъде обновена."_qs});
    ASSERT_TRUE(waitUntil([&] { return !reporter.recentEvents().isEmpty(); }));
    const Json& event = reporter.recentEvents().first();
    EXPECT_EQ(event.value("feature", ""), "transport_route_price_history");
    EXPECT_EQ(event.value("operation", ""), "save_route_price_history");
    EXPECT_EQ(event.value("severity", ""), "warning");
}

} // namespace
} // namespace quorvane

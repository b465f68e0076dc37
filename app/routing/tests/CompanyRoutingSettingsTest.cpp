// The company routing setting against the real local backend: the first read, an owner's switch
// arriving live, another company's change never arriving, and the fall-back to HTTP re-reads every
// 30 s (on the manual clock) when the realtime join fails. The reading of the row is a table.

#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyRepository.h"
#include "core/backend/AuthClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/data/LiveRowWatcher.h"
#include "core/runtime/AppErrors.h"
#include "core/shell/AppModules.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "routing/RoutingModule.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "work_orders/api/RouteDraft.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::runTask;
using testing::waitUntil;

// Needs no backend: each row is parsed from literal JSON, and the whole record is compared where
// defaults matter.
TEST(CompanyRoutingSettingsRow, Reading)
{
    const auto settings = [](const char* row) { return records::fromJson<CompanyRoutingSettings>(Json::parse(row)); };
    EXPECT_EQ(settings(R"({"company_id": "c1", "routing_provider": "tomtom", "updated_at": "2026-12-19T10:00:00+00:00"})"),
        (CompanyRoutingSettings{.companyId = u"c1"_s, .provider = RoutingProvider::tomtom, .updatedAt = u"2026-12-19T10:00:00+00:00"_s}));
    // The expected record leaves updatedAt unset, so a null stamp must read as no value and not as
    // empty text, while a null provider falls back to ptv.
    EXPECT_EQ(settings(R"({"company_id": "c1", "routing_provider": null, "updated_at": null})"),
        (CompanyRoutingSettings{.companyId = u"c1"_s, .provider = RoutingProvider::ptv}));
    EXPECT_EQ(settings(R"({"company_id": "c1"})").provider, RoutingProvider::ptv);
    EXPECT_EQ(settings(R"({"company_id": "c1", "routing_provider": "hybrid"})").provider, RoutingProvider::hybrid);
    EXPECT_EQ(settings(R"({"company_id": "c1", "updated_at": 5})").updatedAt, u"5"_s) << "the stamp as its text";
    // An object stamp is kept as its compact JSON, so a stamp of an unexpected type still compares
    // as changed or unchanged instead of failing the row.
    EXPECT_EQ(settings(R"({"company_id": "c1", "updated_at": {"t": 1}})").updatedAt, uR"({"t":1})"_s);
    const struct {
        const char* row;
        QString message;
    } bad[] = {
        {R"({"company_id": "c1", "routing_provider": "PTV"})", u"Unsupported company routing provider: PTV"_s},
        {R"({"company_id": "c1", "routing_provider": "here"})", u"Unsupported company routing provider: here"_s},
        {R"({"company_id": "c1", "routing_provider": 1})", u"Unsupported company routing provider: 1"_s},
        {R"({"routing_provider": "ptv"})", u"Company routing settings row has no company id."_s},
        {R"({"company_id": null})", u"Company routing settings row has no company id."_s},
        {R"({"company_id": 5, "routing_provider": "ptv"})", u"Company routing settings row has no company id."_s},
        {R"(["c1"])", u"Company routing settings row is not an object."_s},
    };
    // Only a missing or null provider gets the default; a present one must match exactly, so "PTV"
    // is refused. The company id is stricter than the stamp: the number 5 counts as no id, though
    // as a stamp it becomes "5".
    for (const auto& c : bad) {
        try {
            settings(c.row);
            ADD_FAILURE() << c.row;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // A new stamp is a new setting, even with the same provider.
    const auto a = settings(R"({"company_id": "c1", "routing_provider": "ptv", "updated_at": "1"})");
    const auto b = settings(R"({"company_id": "c1", "routing_provider": "ptv", "updated_at": "2"})");
    EXPECT_NE(a, b);
}

// Gives each test a fresh company with one signed-in member on its own client; a test then makes
// its watch as a local, so the watch is destroyed before the members it refers to.
class CompanyRoutingSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fault set by an earlier test is not removed when that test ends, so it is cleared here
        // before anything connects.
        seed.clearFaults();
        companyId = seed.createCompany(u"Routing Transport"_qs);
        client = testing::newBackendClient();
        seed.signInMember(*client, companyId, u"routing"_qs);
        keeper.start(*client);
        memberships = std::make_unique<CompanyMembershipRepository>(*client);
    }

    // Returns a watch that is already started. Callers declare the clock first, so that it
    // outlives the watch using it.
    std::unique_ptr<CompanyRoutingSettingsWatch> watch(Clock& clock)
    {
        auto w = std::make_unique<CompanyRoutingSettingsWatch>(*client, *memberships, clock);
        w->start();
        return w;
    }

    // One joined channel of any topic is enough, so a test that opens further channels on this
    // client would need a narrower check.
    bool joined() const
    {
        const QList<RealtimeChannel*> channels = client->realtime().channels();
        return std::any_of(channels.begin(), channels.end(),
            [](RealtimeChannel* c) { return c->state() == RealtimeChannel::State::joined; });
    }

    testing::AccountSeed seed;
    QString companyId;
    // Declared before the keeper and the repository, which both work on it, so that it is
    // destroyed after them.
    std::unique_ptr<BackendClient> client;
    RealtimeTokenKeeper keeper;
    std::unique_ptr<CompanyMembershipRepository> memberships;
};

TEST_F(CompanyRoutingSettingsTest, AnOwnersSwitchArrivesLiveAndAnotherCompanysNever)
{
    testing::ManualClock clock; // no re-read runs unless this test moves it
    auto w = watch(clock);
    const CompanyRoutingSettings first = runTask(w->read());
    EXPECT_EQ(first.companyId, companyId);
    EXPECT_EQ(first.provider, RoutingProvider::ptv);
    EXPECT_TRUE(first.updatedAt);
    EXPECT_EQ(runTask(w->read()), first) << "a read leaves the current row whole";
    // The changes below must come after the join, since a change made earlier might not be
    // delivered as a live event.
    ASSERT_TRUE(waitUntil([&] { return joined(); }, 10000));

    // Another company's switch is filtered out by the stream; the next change of ours is the
    // barrier that shows nothing came before it.
    const QString other = seed.createCompany(u"Elsewhere"_qs);
    seed.exec(u"update public.company_settings set routing_provider = 'hybrid' where company_id = $1"_qs,
        Json::array({other.toStdString()}));
    // Created after the first value is in, so that the count below covers only what follows it.
    QSignalSpy changes(w.get(), &CompanyRoutingSettingsWatch::changed);
    runTask(memberships->setCompanyRoutingProvider(companyId, u"tomtom"_s));
    ASSERT_TRUE(waitUntil([&] { return w->current() && w->current()->provider == RoutingProvider::tomtom; }, 10000));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_NE(w->current()->updatedAt, first.updatedAt);
    // The spy starts after the other company's update and could miss an early signal; the
    // watcher's own count shows that only one event came through.
    EXPECT_EQ(w->watcher()->liveEventCount(), 1);
    EXPECT_FALSE(w->watcher()->isPolling());
    EXPECT_EQ(runTask(w->read()).provider, RoutingProvider::tomtom);
}

TEST_F(CompanyRoutingSettingsTest, TheEditorsEngineFollowsAnOwnersSwitchOnly)
{
    testing::ManualClock clock;
    AppModules modules;
    registerRoutingModule(modules);
    // The module's own overrides come first, then the test's client is added, so the app container
    // works against the signed-in member's connection.
    std::vector<ProviderOverride> overrides = modules.appOverrides();
    overrides.push_back(overrideBackendClient(*client));
    ProviderContainer app{overrides, clock};
    // The account container is declared after the app container it builds on, so it is destroyed
    // first. The watch takes its clock from the container, which here is the manual one, so no
    // timed re-read can stand in for a live event.
    ProviderContainer account{app, ProviderScope::account,
        {companyRoutingSettingsProvider.overrideWith(
            [this](Ref& ref) { return std::make_unique<CompanyRoutingSettingsWatch>(*client, *memberships, ref.clock()); })}};
    int switches = 0;
    // The subscription lasts as long as this pointer, so it has to stay in scope for the switches
    // to be counted to the end.
    const std::unique_ptr<ProviderSubscription> held = account.listen(workOrderRoutingEngineProvider, [&] { ++switches; });
    // Nothing has waited for a row yet, so this is the engine used while the setting is still
    // unknown.
    EXPECT_EQ(account.read(workOrderRoutingEngineProvider), WorkOrderRoutingEngine::ptv);
    CompanyRoutingSettingsWatch& w = account.read(companyRoutingSettingsProvider);
    ASSERT_TRUE(waitUntil([&] { return w.current() && joined(); }, 10000));
    EXPECT_EQ(switches, 0) << "the first value names the engine it already had";

    runTask(memberships->setCompanyRoutingProvider(companyId, u"hybrid"_s));
    ASSERT_TRUE(waitUntil([&] { return account.read(workOrderRoutingEngineProvider) == WorkOrderRoutingEngine::hybrid; }, 10000));
    EXPECT_EQ(switches, 1);
    // Saved again with the same provider: a new row, the same engine.
    const std::optional<QString> stamp = w.current()->updatedAt;
    runTask(memberships->setCompanyRoutingProvider(companyId, u"hybrid"_s));
    // The provider stays hybrid, so the new stamp is the only sign that the second save has
    // arrived; without this wait the unchanged count would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return w.current()->updatedAt != stamp; }, 10000));
    EXPECT_EQ(switches, 1);
}

TEST_F(CompanyRoutingSettingsTest, AFailedJoinFallsBackToReadsEveryThirtySeconds)
{
    // Set before the watch is made, so that its very first join already fails.
    seed.fault({{"kind", "realtime_join_error"}, {"topic", "realtime:rows-company_settings"}, {"times", -1}});
    testing::ManualClock clock;
    auto w = watch(clock);
    EXPECT_EQ(runTask(w->read()).provider, RoutingProvider::ptv);
    ASSERT_TRUE(waitUntil([&] { return w->watcher()->isPolling(); }, 10000));
    EXPECT_FALSE(w->failure()) << "a failed join is no failure of the setting";
    // A re-read still under way could pick up the switch made next, and the check that the old
    // value is still held would then fail by chance.
    ASSERT_TRUE(waitUntil([&] { return !w->watcher()->isRefreshing(); }));

    runTask(memberships->setCompanyRoutingProvider(companyId, u"hybrid"_s));
    ASSERT_TRUE(waitUntil([&] { return !w->watcher()->isRefreshing(); }));
    // The save is done but the clock has not moved and no live event can come, so the watch still
    // holds ptv.
    EXPECT_EQ(w->current()->provider, RoutingProvider::ptv);
    // Moving the clock by one whole interval makes the next re-read due without waiting 30 real
    // seconds.
    clock.advance(LiveRowWatcher::kRefreshInterval);
    ASSERT_TRUE(waitUntil([&] { return w->current()->provider == RoutingProvider::hybrid; }, 10000));
    // Zero live events shows that hybrid came from the re-read and not from a late join.
    EXPECT_EQ(w->watcher()->liveEventCount(), 0);
}

// A read still waiting for the first value ends with its error when the watch goes first (its
// account ended), instead of waiting for ever.
TEST_F(CompanyRoutingSettingsTest, AReadWaitingWhenTheWatchGoesEndsWithItsError)
{
    testing::ManualClock clock;
    auto w = watch(clock);
    // No event loop has run since the start, so no row can have arrived and the read below really
    // has to wait.
    ASSERT_EQ(w->current(), nullptr);
    // A QCoro task runs at once up to its first suspension, so the read is already waiting inside
    // the watch when the watch is destroyed.
    QCoro::Task<CompanyRoutingSettings> reading = w->read();
    w.reset();
    // The time limit turns a read that never ends into a failed test instead of a hanging one.
    EXPECT_THROW(runTask(std::move(reading), std::chrono::seconds(5)), StateError);
}

TEST_F(CompanyRoutingSettingsTest, NoMembershipNoSetting)
{
    // A second client, because the fixture's own is signed in as a member of a company.
    auto outsider = testing::newBackendClient();
    seed.signInUser(*outsider, QString(), u"nomember"_qs);
    CompanyMembershipRepository none(*outsider);
    // Unlike the watches from the fixture's helper, this one is never started; the read alone must
    // report the missing membership.
    CompanyRoutingSettingsWatch w(*outsider, none, testing::systemClock());
    try {
        runTask(w.read());
        ADD_FAILURE() << "a setting without a company";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), u"Company membership is required for routing."_s);
    }
}

} // namespace
} // namespace quorvane

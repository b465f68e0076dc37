// The audit trail viewer's state against the real local backend: paging with selection and detail,
// answers dropped after an account switch or a newer load, the search debounce on a manual clock,
// the filters with a record scope, and a detail whose event vanished.

#include "core/backend/AuthClient.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "settings/audit/AuditTrailViewState.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;

class AuditTrailStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seed.clearFaults();
        companyId = seed.createCompany(u"Trail Haulage"_qs);
        userId = seed.signInUser(*client, companyId, u"trailstate"_qs, u"admin"_qs);
        seed.exec(u"delete from public.audit_events where company_id = $1"_qs, Json::array({companyId.toStdString()}));
        key = userId + u'/' + companyId + u"/admin"_qs;
    }

    // `count` events of distinct records, one a second back from now - 1 hour, newest "label-1".
    void seedEvents(int count, const QString& entityType = u"invoice"_qs)
    {
        seed.exec(u"insert into public.audit_events (company_id, occurred_at, entity_type, entity_id, action, "
                  "table_name, target_label, source, feature) "
                  "select $1::uuid, now() - interval '1 hour' - n * interval '1 second', $3, 'rec-' || n, 'update', "
                  "'invoices', 'label-' || n, 'db_trigger', 'finance' from generate_series(1, $2) n"_qs,
            Json::array({companyId.toStdString(), count, entityType.toStdString()}));
    }

    std::unique_ptr<AuditTrailViewState> makeState(std::optional<QString> entityType = std::nullopt,
        std::optional<QString> entityId = std::nullopt)
    {
        auto state = std::make_unique<AuditTrailViewState>(repository, clock, [this] { return currentKey; },
            std::move(entityType), std::move(entityId));
        state->isNarrow = false;
        currentKey = key;
        state->adoptScope(key);
        return state;
    }

    testing::AccountSeed seed;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    AuditRepository repository{*client};
    testing::ManualClock clock{testing::systemClock().now()};
    QString companyId;
    QString userId;
    QString key;
    std::optional<QString> currentKey;
};

TEST_F(AuditTrailStateTest, PagesSelectTheNewestAndReloadItsDetail)
{
    seedEvents(205);
    auto state = makeState();
    runTask(state->loadTimeline());
    ASSERT_EQ(state->timelineEvents.size(), 200);
    EXPECT_TRUE(state->hasMoreOlder);
    EXPECT_FALSE(state->timelineLoading);
    // A wide layout selects the newest event and loads its full record.
    EXPECT_EQ(state->selectedEventId, state->timelineEvents.first().id);
    ASSERT_EQ(state->detailEvents.size(), 1);
    EXPECT_EQ(state->detailEvents.first().targetLabel, u"label-1"_qs);
    EXPECT_TRUE(state->seenAreas.contains(u"finance"_qs));

    runTask(state->loadOlder());
    EXPECT_EQ(state->timelineEvents.size(), 205);
    EXPECT_FALSE(state->hasMoreOlder);
    EXPECT_FALSE(state->loadingOlder);
    EXPECT_EQ(state->selectedEventId, state->timelineEvents.first().id);

    // On a narrow layout a selection opens the detail view; a new first page without the selected
    // event clears the selection and closes it.
    state->isNarrow = true;
    const QString last = state->timelineEvents.last().id;
    runTask(state->selectEvent(last));
    EXPECT_TRUE(state->detailOpen);
    EXPECT_EQ(state->detailEvents.first().id, last);
    state->searchText = u"label-1"_qs;
    runTask(state->searchSubmitted());
    EXPECT_FALSE(state->timelineEvents.isEmpty());
    EXPECT_FALSE(state->selectedEventId);
    EXPECT_FALSE(state->detailOpen);
    EXPECT_TRUE(state->detailEvents.isEmpty());
}

TEST_F(AuditTrailStateTest, LateAnswersAreDroppedAfterASwitchOrANewerLoad)
{
    seedEvents(3);
    auto state = makeState();
    // The account switches while the first page is on its way.
    auto pending = state->loadTimeline();
    const QString otherCompany = seed.createCompany(u"Other Haulage"_qs);
    currentKey = userId + u'/' + otherCompany + u"/admin"_qs;
    EXPECT_TRUE(state->adoptScope(currentKey));
    runTask(std::move(pending));
    EXPECT_TRUE(state->timelineEvents.isEmpty());
    EXPECT_TRUE(state->timelineLoading); // reset, waiting for the new account's load

    // A newer load outdates an older page in flight.
    currentKey = key;
    state->adoptScope(key);
    state->isNarrow = true;
    runTask(state->loadTimeline());
    ASSERT_EQ(state->timelineEvents.size(), 3);
    state->hasMoreOlder = true;
    state->nextCursor = AuditTimelineCursor{state->timelineEvents.last().occurredAt, state->timelineEvents.last().id};
    auto older = state->loadOlder();
    EXPECT_TRUE(state->loadingOlder);
    auto newer = state->loadTimeline();
    runTask(std::move(older));
    runTask(std::move(newer));
    EXPECT_EQ(state->timelineEvents.size(), 3);
    EXPECT_FALSE(state->loadingOlder);
    EXPECT_FALSE(state->hasMoreOlder);

    // No scope (a driver, no membership): nothing loads.
    currentKey.reset();
    state->adoptScope(std::nullopt);
    const int generation = state->timelineGeneration;
    runTask(state->loadTimeline());
    EXPECT_EQ(state->timelineGeneration, generation);
    EXPECT_TRUE(state->timelineEvents.isEmpty());
}

TEST_F(AuditTrailStateTest, SearchStartsOneLoadAfterTypingStops)
{
    seedEvents(3);
    seed.exec(u"update public.audit_events set target_label = 'Lavender Cargo' where company_id = $1 and entity_id = 'rec-2'"_qs,
        Json::array({companyId.toStdString()}));
    auto state = makeState();
    runTask(state->loadTimeline());
    const int generation = state->timelineGeneration;
    for (const char* text : {"l", "la", "lav"}) {
        state->searchChanged(QString::fromLatin1(text));
        clock.advance(std::chrono::milliseconds(300));
    }
    EXPECT_EQ(state->timelineGeneration, generation);
    clock.advance(std::chrono::milliseconds(50));
    EXPECT_EQ(state->timelineGeneration, generation + 1);
    ASSERT_TRUE(testing::waitUntil([&] { return !state->timelineLoading; }));
    EXPECT_EQ(state->appliedSearch, u"lav"_qs);
    ASSERT_EQ(state->timelineEvents.size(), 1);
    EXPECT_EQ(state->timelineEvents.first().targetLabel, u"Lavender Cargo"_qs);

    // Submitting loads at once and cancels the pending debounce.
    state->searchChanged(u"zzz"_qs);
    EXPECT_TRUE(state->searchPending());
    runTask(state->clearSearch());
    EXPECT_FALSE(state->searchPending());
    EXPECT_EQ(state->timelineEvents.size(), 3);
}

TEST_F(AuditTrailStateTest, FiltersCountAndResetToTheRecordScope)
{
    seedEvents(2, u"customer"_qs);
    seedEvents(1, u"invoice"_qs);
    auto state = makeState(u"customer"_qs, u"rec-1"_qs);
    runTask(state->loadTimeline());
    ASSERT_EQ(state->timelineEvents.size(), 1);
    EXPECT_EQ(state->activeFilterCount(), 0);

    AuditFilterChoice choice = state->filterChoice();
    EXPECT_EQ(choice.entityType, u"customer"_qs);
    choice.area = u"tacho"_qs;
    choice.privateOnly = true;
    runTask(state->applyFilterChoice(choice, state->scopeKey));
    EXPECT_EQ(state->activeFilterCount(), 2);
    EXPECT_TRUE(state->timelineEvents.isEmpty());

    // "Reset" in the dialog also restores the time window and the search.
    state->periodDays = 90;
    state->searchText = u"rec"_qs;
    AuditFilterChoice reset;
    reset.entityType = u"customer"_qs;
    reset.resetPeriodAndSearch = true;
    runTask(state->applyFilterChoice(reset, state->scopeKey));
    EXPECT_EQ(state->periodDays, 30);
    EXPECT_TRUE(state->searchText.isEmpty());
    EXPECT_EQ(state->activeFilterCount(), 0);
    EXPECT_EQ(state->timelineEvents.size(), 1);

    // A choice made for an account that is gone changes nothing.
    choice.area = u"gps"_qs;
    runTask(state->applyFilterChoice(choice, u"someone-else"_qs));
    EXPECT_FALSE(state->areaFilter);

    state->actionFilter = u"delete"_qs;
    runTask(state->resetFilters());
    EXPECT_FALSE(state->actionFilter);
    EXPECT_EQ(state->entityTypeFilter, u"customer"_qs);
}

TEST_F(AuditTrailStateTest, ADetailWhoseEventVanishedFailsAndKeepsTheTimeline)
{
    seedEvents(2);
    auto state = makeState();
    state->isNarrow = true;
    runTask(state->loadTimeline());
    const QString id = state->timelineEvents.last().id;
    seed.exec(u"delete from public.audit_events where id = $1"_qs, Json::array({id.toStdString()}));
    runTask(state->selectEvent(id));
    EXPECT_FALSE(state->detailLoading);
    EXPECT_EQ(state->detailError, u"Some audit entries could not be loaded."_qs);
    EXPECT_EQ(state->timelineEvents.size(), 2);
}

} // namespace
} // namespace quorvane

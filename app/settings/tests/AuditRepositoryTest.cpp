// The audit trail's reads against the real local backend: 201-row keyset paging across events
// that share one instant, the record scope with its children, the search condition with
// commas, parentheses, quotes and backslashes, the company limit, events by id, and reads whose
// repository ends with the account while they wait.

#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "settings/audit/AuditRepository.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <QSet>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;

// Runs the audit repository's reads against rows written straight into the database and compares
// what comes back with what was put there. Each test gets a new company and a signed-in owner, and
// the trail that this setup leaves is deleted, so the numbers asserted are exactly the rows the
// test inserts. Rows go in through `seed` and come back through `client`, whose session belongs to
// the owner. Reads are coroutines that `runTask` drives to their end. The last test instead lets a
// read stop halfway and destroys its repository before the answer is delivered.
class AuditRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Request faults live in the backend, not in this object, so one left behind by an earlier
        // test could answer these reads with an error.
        seed.clearFaults();
        companyId = seed.createCompany(u"Trail Transport"_qs);
        email = testing::uniqueEmail(u"trail"_qs);
        const QString userId = seed.createUser(email, kTestPassword);
        seed.addMember(companyId, userId, u"owner"_qs);
        runTask(client->auth().signInWithPassword(email, kTestPassword));
        // The trail of setting the company up is not what these tests count.
        seed.exec(u"delete from public.audit_events where company_id = $1"_qs, Json::array({companyId.toStdString()}));
    }

    // `count` events of this company, `sameInstant` of them at one instant, labelled "label-N".
    void seedEvents(int count, int sameInstant, const QString& company)
    {
        // The first `sameInstant` rows share 10:00:00 and each later row n lies n seconds before
        // it. With 401 and 250, label-1 to label-250 tie, label-251 is at 09:55:49 and label-401,
        // the oldest, at 09:53:19. With 0 no row meets n <= 0, so every event has an instant of
        // its own.
        seed.exec(u"insert into public.audit_events (company_id, occurred_at, entity_type, entity_id, action, "
                  "table_name, target_label, source) "
                  "select $1::uuid, case when n <= $3 then timestamptz '2026-12-01 10:00:00+00' "
                  "else timestamptz '2026-12-01 10:00:00+00' - n * interval '1 second' end, "
                  "'invoice', 'inv-' || n, 'update', 'invoices', 'label-' || n, 'db_trigger' "
                  "from generate_series(1, $2) n"_qs,
            Json::array({company.toStdString(), count, sameInstant}));
    }

    AuditTimelineQuery query() const
    {
        AuditTimelineQuery q;
        // The upper bound lies after every instant seeded in this file, the latest being
        // 2026-12-30, so it cuts nothing off whatever the day of the run.
        q.until = *Instant::parseIso(u"2026-12-31T00:00:00Z"_qs);
        return q;
    }

    testing::AccountSeed seed;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    QString companyId;
    QString email;
};

TEST_F(AuditRepositoryTest, PagesOf200WithoutGapsOrRepeatsAcrossOneInstant)
{
    // The tie of 250 is longer than a page, so the first page ends inside it and a cursor of time
    // alone would skip or repeat rows. Page one holds 200 tied events, page two the remaining 50
    // and label-251 to label-400, page three label-401.
    seedEvents(401, 250, companyId);
    const QString other = seed.createCompany(u"Other"_qs);
    // Five events of another company: if they leaked in, the company check and the total of 401
    // would both fail.
    seedEvents(5, 0, other);
    AuditRepository repository(*client);
    QSet<QString> seen;
    AuditTimelineQuery q = query();
    QList<int> pageSizes;
    while (true) {
        const AuditTimelinePage page = runTask(repository.fetchTimelinePage(q));
        pageSizes.append(int(page.events.size()));
        for (const AuditEvent& e : page.events) {
            EXPECT_EQ(e.companyId, companyId);
            EXPECT_FALSE(seen.contains(e.id)) << "repeated " << e.id.toStdString();
            seen.insert(e.id);
        }
        // Starts at 1 because each event is compared with the one before it; an empty page or a
        // page of one has no pair to check.
        for (qsizetype i = 1; i < page.events.size(); ++i)
            EXPECT_TRUE(compareAuditEventsNewestFirst(page.events[i - 1], page.events[i]));
        if (!page.hasMore) {
            EXPECT_FALSE(page.nextCursor);
            break;
        }
        // This has to be fatal. An empty cursor would be dereferenced on the next line, and
        // handing it on would read the first page again without end.
        ASSERT_TRUE(page.nextCursor);
        EXPECT_EQ(page.nextCursor->id, page.events.last().id);
        q.cursor = page.nextCursor;
    }
    EXPECT_EQ(pageSizes, (QList<int>{200, 200, 1}));
    EXPECT_EQ(seen.size(), 401);
}

TEST_F(AuditRepositoryTest, ExactlyTwoHundredIsOnePage)
{
    // The boundary case: a full page with no 201st row behind it. Taking a full page as the sign
    // of more would offer a cursor to an empty second page.
    seedEvents(200, 0, companyId);
    const AuditTimelinePage page = runTask(AuditRepository(*client).fetchTimelinePage(query()));
    EXPECT_EQ(page.events.size(), 200);
    EXPECT_FALSE(page.hasMore);
    EXPECT_FALSE(page.nextCursor);
}

TEST_F(AuditRepositoryTest, SearchWithGrammarCharactersAndRecordScopeTogether)
{
    // The first label has all the awkward characters and is the one to find. The second shares
    // only its first word, and the third has a comma and parentheses but other words, so a filter
    // broken up at those characters would give a different result.
    const char* const labels[] = {R"(Cargo, "Ltd" (BG) \ 1)", "Cargo plain", R"(Other, (x))"};
    for (const char* label : labels)
        seed.exec(u"insert into public.audit_events (company_id, occurred_at, entity_type, entity_id, action, table_name, "
                  "target_label, source) values ($1, timestamptz '2026-12-30T00:00:00Z', 'customer', 'cust-1', 'update', 'customers', $2, 'db_trigger')"_qs,
            Json::array({companyId.toStdString(), label}));
    // The child event points at cust-1 through its parent columns and has the searched text in its
    // summary, not in a label. It is a day older than the other three, so it comes second in the
    // results.
    seed.exec(u"insert into public.audit_events (company_id, occurred_at, entity_type, entity_id, parent_entity_type, "
              "parent_entity_id, action, table_name, summary, source) values ($1, timestamptz '2026-12-29T00:00:00Z', 'customer_contractor', "
              "'cc-1', 'customer', 'cust-1', 'create', 'customer_contractors', 'Cargo, \"Ltd\" (BG) \\ 1 contact', 'db_trigger')"_qs,
        Json::array({companyId.toStdString()}));
    AuditRepository repository(*client);

    AuditTimelineQuery q = query();
    q.search = QString::fromUtf8(R"(  cargo,   "ltd" (bg) \ 1 )");
    AuditTimelinePage page = runTask(repository.fetchTimelinePage(q));
    ASSERT_EQ(page.events.size(), 2);
    EXPECT_EQ(page.events[0].targetLabel, QString::fromUtf8(labels[0]));
    EXPECT_EQ(page.events[1].entityId, u"cc-1"_qs);

    // Record scope (own events and its children's), search and cursor in one filter.
    q.entityType = u"customer"_qs;
    q.entityId = u"cust-1"_qs;
    // The cursor stands on the first hit, so only older rows qualify. `q` still has its search
    // text, which leaves the child event as the single row that meets all three conditions.
    q.cursor = AuditTimelineCursor{page.events[0].occurredAt, page.events[0].id};
    page = runTask(repository.fetchTimelinePage(q));
    ASSERT_EQ(page.events.size(), 1);
    EXPECT_EQ(page.events[0].entityId, u"cc-1"_qs);

    // Only the type: a plain filter on the column, children not included.
    AuditTimelineQuery typeOnly = query();
    typeOnly.entityType = u"customer"_qs;
    EXPECT_EQ(runTask(repository.fetchTimelinePage(typeOnly)).events.size(), 3);

    AuditTimelineQuery patterns = query();
    // A search made of nothing but pattern characters narrows nothing: the three customer events
    // and the child all come back.
    patterns.search = u"%%__**"_qs;
    EXPECT_EQ(runTask(repository.fetchTimelinePage(patterns)).events.size(), 4);
}

TEST_F(AuditRepositoryTest, EventsByIdsInChunksWithTheirChanges)
{
    seedEvents(250, 0, companyId);
    // Selecting from the events gives each of them exactly one change row, which is what the size
    // check on `changes` relies on.
    seed.exec(u"insert into public.audit_event_changes (event_id, company_id, sort_order, field_path, new_value) "
              "select id, company_id, 1, 'notes', '\"x\"'::jsonb from public.audit_events where company_id = $1"_qs,
        Json::array({companyId.toStdString()}));
    const Json ids = seed.rows(u"select id::text as id from public.audit_events where company_id = $1"_qs,
        Json::array({companyId.toStdString()}));
    QList<QString> wanted;
    for (const Json& row : ids)
        wanted.append(QString::fromStdString(row["id"].get<std::string>()));
    // The list now has 251 entries for 250 distinct ids, and the answer must still be 250 events.
    wanted.append(wanted.first()); // fetched once
    AuditRepository repository(*client);
    const QList<AuditEvent> events = runTask(repository.fetchEventsByIds(wanted));
    ASSERT_EQ(events.size(), 250);
    EXPECT_EQ(events[0].changes.size(), 1);
    EXPECT_TRUE(runTask(repository.fetchEventsByIds({})).isEmpty());

    // One id exists and the other does not. A partial answer is not allowed: the read throws
    // instead of returning the one event it found.
    try {
        runTask(repository.fetchEventsByIds({wanted.first(), u"00000000-0000-4000-8000-000000000000"_qs}));
        FAIL();
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Some audit entries could not be loaded."_qs);
    }

    // For a user outside the company the two reads differ: a timeline with nothing to show is a
    // valid empty page, while an id that cannot be seen counts as an entry that failed to load.
    auto loner = testing::newBackendClient();
    seed.signInUser(*loner, QString(), u"loner"_qs);
    EXPECT_TRUE(runTask(AuditRepository(*loner).fetchTimelinePage(query())).events.isEmpty());
    EXPECT_THROW(runTask(AuditRepository(*loner).fetchEventsByIds({wanted.first()})), StateError);
}

// The repository ends (a sign-out) while a read waits for the user's company; then the company's
// answer comes: the read goes on through the client alone and answers what a live repository
// answers.
TEST_F(AuditRepositoryTest, AReadWhoseRepositoryEndsWhileTheCompanyIsLookedUpStillAnswers)
{
    seedEvents(3, 0, companyId);
    const Json rows = seed.rows(u"select id::text as id from public.audit_events where company_id = $1 order by id"_qs,
        Json::array({companyId.toStdString()}));
    QList<QString> ids;
    for (const Json& row : rows)
        ids.append(QString::fromStdString(row["id"].get<std::string>()));
    const auto idsOf = [](const QList<AuditEvent>& events) {
        QStringList out;
        for (const AuditEvent& event : events)
            out.append(event.id);
        return out;
    };
    AuditRepository live(*client);
    // The reference answer comes from a repository that stays alive, read before any request is
    // held.
    QStringList expectedPage = idsOf(runTask(live.fetchTimelinePage(query())).events);
    ASSERT_EQ(expectedPage.size(), 3);
    struct Read {
        const char* what;
        // These lambdas are coroutines, and their captures live in the function object, not in the
        // coroutine's frame. `reads` therefore has to outlive every task started from it.
        std::function<QCoro::Task<QStringList>(AuditRepository&)> start;
        QStringList expected;
    };
    QStringList byId(ids.begin(), ids.end());
    // Both reads are compared in id order. The timeline answers newest first and is sorted here,
    // `byId` is already ordered by its query, and `got` is sorted below.
    expectedPage.sort();
    const QList<Read> reads{
        {"timeline page",
            [&](AuditRepository& repository) -> QCoro::Task<QStringList> {
                co_return idsOf((co_await repository.fetchTimelinePage(query())).events);
            },
            expectedPage},
        {"events by id",
            [&](AuditRepository& repository) -> QCoro::Task<QStringList> {
                co_return idsOf(co_await repository.fetchEventsByIds(ids));
            },
            byId},
    };
    for (const Read& read : reads) {
        SCOPED_TRACE(read.what);
        // Only the company lookup matches the predicate. The sign-in has to pass through, or the
        // `runTask` below would never finish.
        auto held = std::make_shared<testing::HeldHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()),
            [](const BackendRequest& request) { return request.url.path() == u"/rest/v1/company_members"_qs; });
        // A new client and repository for each read, so the company has to be looked up again and
        // there is a request to hold.
        const std::unique_ptr<BackendClient> own = testing::newBackendClient(held);
        runTask(own->auth().signInWithPassword(email, kTestPassword));
        auto repository = std::make_unique<AuditRepository>(*own);
        // A QCoro task starts running when it is called, so the lookup is already under way before
        // anyone awaits `reading`.
        QCoro::Task<QStringList> reading = read.start(*repository);
        // Waits until the backend has answered request 0 while the answer is still held back.
        // Destroying the repository at this point puts its end exactly between the lookup and the
        // rest of the read.
        ASSERT_TRUE(testing::waitUntil([&] { return held->answered.contains(0); }));
        repository.reset();
        held->releaseBelow(1);
        // `own` was declared before the task and lives to the end of the iteration, so the client
        // is still there when the read resumes.
        QStringList got = runTask(std::move(reading));
        got.sort();
        EXPECT_EQ(got, read.expected);
        EXPECT_EQ(held->sent, 1) << "the company is looked up once";
    }
}

} // namespace
} // namespace quorvane

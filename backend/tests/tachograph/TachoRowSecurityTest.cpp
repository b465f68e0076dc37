// Who reads and writes the tachograph tables through the data API on the real backend: the
// company's owners, admins and members read their company's rows only; a driver, a member of
// another company and a signed-in user of no company read none of them; nobody writes through the
// tables (saving and deleting go through the procedures).

#include "harness/BackendClient.h"
#include "harness/BackendHarness.h"
#include "db/PgConnection.h"
#include "db/PgResult.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace quorvane::backend::testing;
using Json = nlohmann::json;

// Starts one backend for the whole suite, fills it as superuser with two companies and one row per
// tachograph table for each, and then calls the data API as six different users. The fixed ids
// below tie the seed rows, the user tokens and the request filters together. The read test
// compares the owners of the rows a caller gets with the company that caller belongs to. The write
// test compares a summary of the tables before and after a series of refused writes. Nothing is
// reset between the tests, which works because neither of them changes a row.
const QByteArray companyA = "a7700000-0000-4000-8000-000000000001";
const QByteArray companyB = "b7700000-0000-4000-8000-000000000002";
const QByteArray subjectA = "a7700000-0000-4000-8000-000000000051";
const QByteArray subjectB = "b7700000-0000-4000-8000-000000000052";
const QByteArray importA = "a7700000-0000-4000-8000-000000000061";
const QByteArray importB = "b7700000-0000-4000-8000-000000000062";
const QString ownerA = QStringLiteral("a7700000-0000-4000-8000-0000000000a1");
const QString adminA = QStringLiteral("a7700000-0000-4000-8000-0000000000a2");
const QString memberA = QStringLiteral("a7700000-0000-4000-8000-0000000000a3");
const QString driverA = QStringLiteral("a7700000-0000-4000-8000-0000000000d1");
const QString memberB = QStringLiteral("b7700000-0000-4000-8000-0000000000b3");
// This user gets an auth.users row but no company_members row, so it can sign in and belongs
// nowhere.
const QString nobody = QStringLiteral("c7700000-0000-4000-8000-000000000000");

// One row of each table for a company; a vehicle usage belongs to the company through its import.
QByteArray seedOf(const QByteArray &company, const QByteArray &subject, const QByteArray &import, char hash)
{
    const QByteArray c = "'" + company + "'";
    const QByteArray s = "'" + subject + "'";
    const QByteArray i = "'" + import + "'";
    // The order matters: the subject comes first, then the import that carries its id, then the
    // rows that carry one or both. The hash character is repeated 64 times, the length of a
    // SHA-256 in hex, and differs between the companies.
    return "insert into public.tacho_subjects (id, company_id, subject_type, display_name, driver_card_number) values ("
           + s + ", " + c + ", 'driver', 'Ivan', 'CARD');"
           "insert into public.tacho_imports (id, company_id, subject_id, file_name, driver_card_number, imported_at, "
           "storage_path, content_sha256, byte_size, parser_version, parse_status) values ("
           + i + ", " + c + ", " + s + ", 'card.ddd', 'CARD', now(), 'x/card.ddd', repeat('" + QByteArray(1, hash)
           + "', 64), 1, '1', 'parsed');"
           "insert into public.tacho_daily_records (company_id, subject_id, import_id, record_date, source_type, source_priority) values ("
           + c + ", " + s + ", " + i + ", '2026-03-02', 'ddd', 1);"
           "insert into public.tacho_vehicle_usages (import_id, vehicle_registration) values (" + i + ", 'CA1234AB');"
           "insert into public.tacho_source_bindings (company_id, subject_id, provider, provider_account_id, external_id) values ("
           + c + ", " + s + ", 'range_gps', gen_random_uuid(), 'ext-1');"
           "insert into public.tacho_sync_runs (company_id, status) values (" + c + ", 'success');"
           "insert into public.tacho_live_snapshots (company_id, subject_id, provider, captured_at) values ("
           + c + ", " + s + ", 'range_gps', now());"
           "insert into public.tacho_snapshot_history (company_id, subject_id, provider, snapshot_date, captured_at) values ("
           + c + ", " + s + ", 'range_gps', '2026-03-02', now());"
           "insert into public.tacho_compliance_findings (company_id, subject_id, rule_code, severity, title, period_start, period_end) values ("
           + c + ", " + s + ", 'DAILY_DRIVING', 'warning', 'Long day', now(), now());"
           "insert into public.tacho_exception_evidence (company_id, subject_id, exception_type, valid_from, valid_to, note) values ("
           + c + ", " + s + ", 'other', now(), now(), 'Ferry');";
}

// The helpers and the backend are static because GoogleTest makes a new fixture object for each
// test, while the backend has to last for the whole suite.
class TachoRowSecurity : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // release() hands the harness over to the plain static pointer, so from here
        // TearDownTestSuite has to delete it.
        backend = BackendHarness::start({}).release();
        QByteArray users;
        for (const QString &user : {ownerA, adminA, memberA, driverA, memberB, nobody})
            users += QByteArray(users.isEmpty() ? "" : ", ") + "('" + user.toLatin1() + "', '" + user.left(8).toLatin1()
                     + user.right(2).toLatin1() + "@tacho.test')";
        sql("insert into auth.users (id, email) values " + users);
        sql("insert into public.companies (id, name) values ('" + companyA + "', 'Alpha Freight'), ('" + companyB + "', 'Beta Haulage')");
        // Comes after the users and the companies, whose ids these rows carry.
        sql("insert into public.company_members (company_id, user_id, role) values ('" + companyA + "', '" + ownerA.toLatin1()
            + "', 'owner'), ('" + companyA + "', '" + adminA.toLatin1() + "', 'admin'), ('" + companyA + "', '" + memberA.toLatin1()
            + "', 'member'), ('" + companyA + "', '" + driverA.toLatin1() + "', 'driver'), ('" + companyB + "', '"
            + memberB.toLatin1() + "', 'member')");
        sql(seedOf(companyA, subjectA, importA, 'a'));
        sql(seedOf(companyB, subjectB, importB, 'b'));
    }
    static void TearDownTestSuite() { delete backend; }

    // A PostgreSQL superuser is not bound by row security, so the seed goes in whatever the
    // policies say.
    static void sql(const QByteArray &statement) { backend->superuser()->execScript(statement); }

    static std::unique_ptr<BackendClient> as(const QString &user)
    {
        auto client = std::make_unique<BackendClient>(*backend);
        client->setBearer(backend->userToken(user));
        return client;
    }

    // What the write attempts would change: the rows of each table and the columns they set.
    static QByteArray kept()
    {
        // Sorting by t puts the parts in a fixed order, so two results can be compared as text. As
        // it runs as superuser, the counts cover both companies.
        return backend->superuser()->exec(
            "select string_agg(t, ',' order by t) from (select 'subjects:' || count(*) as t from public.tacho_subjects union all "
            "select 'imports:' || count(*) from public.tacho_imports union all "
            "select 'days:' || count(*) || ':' || sum(total_driving_minutes) from public.tacho_daily_records union all "
            "select 'usages:' || count(*) from public.tacho_vehicle_usages union all "
            "select 'runs:' || count(*) || ':' || string_agg(status, '') from public.tacho_sync_runs union all "
            "select 'findings:' || count(*) || ':' || string_agg(status, '') from public.tacho_compliance_findings) kept")
            .text(0, 0).toUtf8();
    }

    static BackendHarness *backend;
};

BackendHarness *TachoRowSecurity::backend = nullptr;

// Each table, and the column naming whose row it is (the company, or for a usage its import).
struct Table {
    const char *name;
    const char *owner;
};
// The owner column is both selected in the request and looked up in the returned rows, so it has
// to be a real column of that table.
const Table tables[] = {
    {"tacho_subjects", "company_id"},        {"tacho_imports", "company_id"},
    {"tacho_daily_records", "company_id"},   {"tacho_vehicle_usages", "import_id"},
    {"tacho_source_bindings", "company_id"}, {"tacho_sync_runs", "company_id"},
    {"tacho_live_snapshots", "company_id"},  {"tacho_snapshot_history", "company_id"},
    {"tacho_compliance_findings", "company_id"}, {"tacho_exception_evidence", "company_id"},
};

// CompanyA and CompanyB mean rows of that company and no other; Nothing means an empty answer, not
// an error.
enum class Sees { CompanyA, CompanyB, Nothing };
struct Caller {
    const char *name;
    QString user;
    Sees sees;
};
// Copies the QString constants above at program start. Within one file such objects are
// initialised from top to bottom, so this table must stay below them.
const Caller callers[] = {
    {"owner", ownerA, Sees::CompanyA},
    {"admin", adminA, Sees::CompanyA},
    {"member", memberA, Sees::CompanyA},
    {"driver", driverA, Sees::Nothing},
    {"another company's member", memberB, Sees::CompanyB},
    {"a user of no company", nobody, Sees::Nothing},
};

std::string ownerValue(const Table &table, Sees sees)
{
    // Goes through std::string because == on two char pointers would compare addresses and not
    // text.
    const bool usage = std::string(table.owner) == "import_id";
    if (sees == Sees::CompanyA)
        return (usage ? importA : companyA).toStdString();
    // Sees::Nothing would end up here too and get company B's value, so a caller has to deal with
    // it first, as the read test does.
    return (usage ? importB : companyB).toStdString();
}

TEST_F(TachoRowSecurity, eachRoleReadsWhatItMay)
{
    for (const Caller &caller : callers) {
        auto client = as(caller.user);
        for (const Table &table : tables) {
            SCOPED_TRACE(std::string(caller.name) + " reading " + table.name);
            // The request carries no company filter, so any narrowing of the rows has to come from
            // the backend.
            const TestResponse answer = client->get("/rest/v1/" + QByteArray(table.name) + "?select=" + table.owner);
            ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
            // A set folds repeated owners, so the test checks whose rows are visible and not how
            // many there are.
            std::set<std::string> owners;
            for (const Json &row : answer.json())
                owners.insert(row.at(table.owner).get<std::string>());
            const std::set<std::string> expected = caller.sees == Sees::Nothing
                                                       ? std::set<std::string>{}
                                                       : std::set<std::string>{ownerValue(table, caller.sees)};
            // Equality catches both mistakes: a row of the other company adds an id, and a member
            // who sees nothing leaves the set empty.
            EXPECT_EQ(owners, expected);
        }
    }
}

TEST_F(TachoRowSecurity, nobodyWritesThroughTheTables)
{
    const QByteArray before = kept();
    for (const Caller &caller : callers) {
        auto client = as(caller.user);
        SCOPED_TRACE(caller.name);
        // All six callers aim at company A, so its own owner and admin are refused just like
        // strangers.
        EXPECT_EQ(client->post("/rest/v1/tacho_sync_runs", Json{{"company_id", companyA.toStdString()}, {"status", "failed"}}).status, 403);
        // A change would show in kept(): 600 would alter the sum of driving minutes, as "failed"
        // or "reviewed" would alter the joined statuses and a delete the counts.
        EXPECT_EQ(client->patch("/rest/v1/tacho_daily_records?company_id=eq." + companyA, Json{{"total_driving_minutes", 600}}).status, 403);
        EXPECT_EQ(client->patch("/rest/v1/tacho_compliance_findings?company_id=eq." + companyA, Json{{"status", "reviewed"}}).status, 403);
        EXPECT_EQ(client->del("/rest/v1/tacho_imports?company_id=eq." + companyA).status, 403);
        EXPECT_EQ(client->del("/rest/v1/tacho_subjects?id=eq." + subjectA).status, 403);
    }
    // Taken after the last caller, so one comparison covers all the attempts, including a write
    // that took effect although the answer was 403.
    const QByteArray after = kept();
    EXPECT_EQ(after, before);
}

} // namespace

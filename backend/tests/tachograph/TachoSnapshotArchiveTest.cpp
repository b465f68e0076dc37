// The daily archive of the live tachograph snapshots: its 04:00 Europe/Sofia schedule across the
// clock changes, and the job keeping one history row per subject and Sofia day.

#include "harness/BackendClient.h"
#include "harness/BackendHarness.h"
#include "db/PgConnection.h"
#include "db/PgResult.h"
#include "tachograph/TachoSnapshotArchive.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using namespace quorvane::backend::testing;
using quorvane::backend::untilNextArchive;
using Json = nlohmann::json;

// Checks the archive's timing as a plain calculation, then its job against a running backend. The
// timing cases turn fixed UTC instants into expected waits. The job case seeds a live snapshot
// through a superuser connection, runs the job over HTTP, changes the snapshot, runs it again and
// reads the history table back.
QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

TEST(TachoSnapshotArchive, runsAtFourInTheMorningInSofia)
{
    struct Case {
        const char* now;
        qint64 minutes;
    };
    // In October the hour from 03:00 repeats but 04:00 comes once, so 15:00 to 04:00 lasts 14 real
    // hours, not the 13 the clock shows.
    const Case cases[] = {
        {"2026-12-20T01:00:00Z", 60},            // 03:00 in winter (UTC+2): one hour
        {"2026-12-20T02:00:00Z", 24 * 60},       // exactly 04:00: the next day's
        {"2026-07-01T00:30:00Z", 30},            // 03:30 in summer (UTC+3)
        {"2026-03-28T12:00:00Z", 13 * 60},  // 14:00; the clocks go forward at 03:00: 01:00 UTC, not 02:00
        {"2026-10-24T12:00:00Z", 14 * 60},  // 15:00; the clocks go back at 04:00: 02:00 UTC, not 01:00
    };
    // The wait is counted in milliseconds: 60 minutes must come back as 3600000.
    for (const Case& c : cases)
        EXPECT_EQ(untilNextArchive(utc(c.now)).count(), c.minutes * 60000) << c.now;
}

class TachoSnapshotArchiveJob : public ::testing::Test {
protected:
    // One backend serves the whole suite; release() hands its ownership to the raw pointer, which
    // TearDownTestSuite deletes.
    static void SetUpTestSuite() { backend = BackendHarness::start({}).release(); }
    static void TearDownTestSuite() { delete backend; }

    // The service key goes in both as API key and as bearer token. A status other than 200 records
    // a failure but does not stop the case.
    Json runJob()
    {
        BackendClient service(*backend);
        service.setApiKey(backend->serviceKey());
        service.setBearer(backend->serviceKey());
        const TestResponse answer = service.post("/_standin/jobs/tacho-snapshot-archive", Json::object());
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json()["result"];
    }

    static BackendHarness* backend;
};

BackendHarness* TachoSnapshotArchiveJob::backend = nullptr;

TEST_F(TachoSnapshotArchiveJob, keepsOneRowPerSubjectAndDay)
{
    const std::unique_ptr<quorvane::backend::PgConnection> db = backend->superuser();
    db->execScript("insert into public.companies (id, name) values ('00000000-0000-4000-8000-000000000091', 'Archive Transport')");
    db->execScript("insert into public.tacho_subjects (id, company_id, subject_type, display_name, driver_card_number) values "
            "('00000000-0000-4000-8000-000000000092', '00000000-0000-4000-8000-000000000091', 'driver', 'Ivan', 'C1')");
    db->execScript("insert into public.tacho_live_snapshots (company_id, subject_id, provider, captured_at, counters) values "
            "('00000000-0000-4000-8000-000000000091', '00000000-0000-4000-8000-000000000092', 'range_gps', now(), "
            "'{\"drivingTodayMinutes\": 120}')");
    const Json first = runJob();
    EXPECT_EQ(first["archived"], 1);
    // Without a where clause this changes every live snapshot.
    db->execScript("update public.tacho_live_snapshots set counters = '{\"drivingTodayMinutes\": 180}'");
    const Json again = runJob();
    // One row is expected only because both runs fall on the same Sofia day.
    EXPECT_EQ(again["day"], first["day"]);
    // The count exposes an added second row, the value a stale first one: 120 instead of 180.
    const quorvane::backend::PgResult rows = db->exec("select count(*), max(counters ->> 'drivingTodayMinutes') from public.tacho_snapshot_history "
                                  "where subject_id = '00000000-0000-4000-8000-000000000092'");
    EXPECT_EQ(rows.text(0, 0), QStringLiteral("1"));
    EXPECT_EQ(rows.text(0, 1), QStringLiteral("180")) << "the day's later run replaces its row";
}

} // namespace

// The data health of a company's tachograph identities and its archived provider counters,
// read from the real local backend: each status from its sources, the card-absent time of a
// vehicle, the sync errors of the bound accounts, the period of whole Bulgarian days, the page
// of 100 and the company's rows only.

#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "tachograph/data/TachoRepository.h"
#include "tachograph/data/TachoSnapshots.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using quorvane::testing::runTask;

// Writes a company's tachograph rows directly through the seed and reads them back as a signed-in
// member through TachoRepository, so what a test sees has passed the backend's own access rules.
// subject() returns the id that day() and download() hang their rows on, and must come before
// them. The identity's state is never written: it follows from the rows when the repository is
// asked for it.
class TachoDataHealthTest : public ::testing::Test {
protected:
    // Each field is built from the ones above it. Fields are destroyed in reverse, so the
    // repository and the storage are gone before the session and the client they were built with;
    // keep this order when adding one.
    struct Member {
        std::unique_ptr<BackendClient> client;
        DocumentSession session;
        std::unique_ptr<CompanyDocumentStorage> storage;
        std::unique_ptr<TachoRepository> repository;
    };

    // Signing in comes first, as it gives the user id that the session and the storage are opened
    // with. The Member lives on the heap, so its session keeps one address when the pointer is
    // handed to the test.
    std::unique_ptr<Member> member(const QString& company, const QString& role)
    {
        auto m = std::make_unique<Member>();
        m->client = quorvane::testing::newBackendClient();
        const QString user = seed.signInMember(*m->client, company, u"health"_qs, u"Office"_qs, role);
        m->session.begin(user, company);
        m->storage = std::make_unique<CompanyDocumentStorage>(*m->client, m->session, user, company);
        m->repository = std::make_unique<TachoRepository>(*m->client, *m->storage);
        return m;
    }

    // For statements that return one text value, which is why the callers end in RETURNING
    // id::text. No value becomes an empty string here and does not fail the test by itself.
    QString insert(const QString& sql, nlohmann::json params) { return seed.value(sql, std::move(params)).value_or(QString()); }

    // A vehicle gets its name as registration and no card; a driver gets "C" and the name as card
    // number and no registration. Names must therefore differ within a company if the numbers are
    // to differ.
    QString subject(const QString& company, const char* type, const char* name, const QString& worker = {}, const QString& truck = {},
                    bool active = true)
    {
        const bool vehicle = QLatin1StringView(type) == u"vehicle";
        // An empty worker or truck id stands for an unlinked identity: nullif turns it into NULL
        // before the cast, as an empty text is no valid uuid.
        return insert(u"INSERT INTO public.tacho_subjects (company_id, subject_type, display_name, driver_card_number, vehicle_registration, "
                      "worker_id, truck_id, is_active) VALUES ($1::uuid, $2, $3, $4, $5, nullif($6, '')::uuid, nullif($7, '')::uuid, $8) "
                      "RETURNING id::text"_qs,
            {company.toStdString(), type, name, vehicle ? nullptr : nlohmann::json(std::string("C") + name),
                vehicle ? nlohmann::json(name) : nullptr, worker.toStdString(), truck.toStdString(), active});
    }

    // daysAgo counts back from the database's UTC date, so 0 is today and -1 is tomorrow. The
    // priority is always 100; a day that should lose to another source has to be inserted by hand.
    void day(const QString& company, const QString& subjectId, int daysAgo, const char* source = "ddd", nlohmann::json odometer = nullptr,
             const char* activities = "[]")
    {
        seed.exec(u"INSERT INTO public.tacho_daily_records (company_id, subject_id, record_date, source_type, source_priority, end_odometer, "
                  "activities) VALUES ($1::uuid, $2::uuid, (now() AT TIME ZONE 'UTC')::date - $3::int, $4, 100, $5::bigint, $6::jsonb)"_qs,
            {company.toStdString(), subjectId.toStdString(), daysAgo, source, odometer, activities});
    }

    // hashDigit is one character, repeated to the 64 of a content hash; different digits keep two
    // downloads' contents apart. No coverage is given, so such a download adds an archive date but
    // no covered days.
    void download(const QString& company, const QString& subjectId, const char* status, const char* importedAt, const char* hashDigit)
    {
        seed.exec(u"INSERT INTO public.tacho_imports (company_id, subject_id, file_name, driver_card_number, imported_at, storage_path, "
                  "content_sha256, byte_size, parser_version, parse_status) VALUES ($1::uuid, $2::uuid, 'card.ddd', 'C1', $3::timestamptz, "
                  "'x/card.ddd', repeat($4, 64), 10, '1', $5)"_qs,
            {company.toStdString(), subjectId.toStdString(), importedAt, hashDigit, status});
    }

    // googletest builds the fixture anew for each test, so each one starts with its own seed and
    // creates its own companies.
    quorvane::testing::AccountSeed seed;
};

TEST_F(TachoDataHealthTest, eachIdentityGetsItsStateFromItsTimelineDownloadsAndSyncs)
{
    const QString company = seed.createCompany(u"Health Transport"_qs);
    const std::string c = company.toStdString();
    const QString worker = insert(u"INSERT INTO public.workers (company_id, name) VALUES ($1::uuid, 'Ivan Linked') RETURNING id::text"_qs, {c});
    const QString truck = insert(u"INSERT INTO public.trucks (company_id, plate_number) VALUES ($1::uuid, 'CB1234AB') RETURNING id::text"_qs, {c});
    auto office = member(company, u"member"_qs);
    EXPECT_TRUE(runTask(office->repository->fetchDataHealth(company)).isEmpty()) << "no identity yet";

    // Names sort the list (descending): each name says what its identity holds.
    const QString linked = subject(company, "driver", "s9 worker linked", worker);
    // The two days pull apart what is easily mixed up: the nearer one gives the coverage date, the
    // one written later gives the source, and the larger odometer wins wherever it stands.
    // Expected are yesterday, RangeGPS and 1900.
    day(company, linked, 1, "ddd", 1700);
    day(company, linked, 3, "range_gps", 1900);  // written last of its recent days: its source is the newest update
    // Neither a day before the recent ones nor a day's lower source counts, though written later.
    day(company, linked, kTachoHealthRecordDays + 10, "ddd", 9000);
    // Same date as the range_gps day above but priority 10 against its 100, so neither its source
    // nor its 5000 may show up: the odometer stays 1900. Written by hand because day() fixes the
    // priority.
    seed.exec(u"INSERT INTO public.tacho_daily_records (company_id, subject_id, record_date, source_type, source_priority, end_odometer) "
              "VALUES ($1::uuid, $2::uuid, (now() AT TIME ZONE 'UTC')::date - 3, 'eurowag', 10, 5000)"_qs,
        {c, linked.toStdString()});
    download(company, linked, "parsed", "2024-05-03T10:00:00Z", "a");
    // The partial download is the later one, so picking by time alone would give June instead of
    // the May date expected below.
    download(company, linked, "partial", "2024-06-03T10:00:00Z", "b");
    // This identity has no days at all, the next has one today. Of two names with the same start
    // the longer sorts higher, so in descending order "s8 unlinked today 2" comes first.
    subject(company, "driver", "s8 unlinked today");
    day(company, subject(company, "driver", "s8 unlinked today 2"), 0);
    // With the first identity's one day, two and five days behind give the three grades healthy,
    // attention and stale. The limit between the last two lies somewhere from two to five and is
    // not pinned down here.
    const QString twoDays = subject(company, "driver", "s7 linked two days", worker);
    day(company, twoDays, 2);
    const QString fiveDays = subject(company, "driver", "s6 linked five days", worker);
    day(company, fiveDays, 5);
    // A day ahead of today must count as current, not as a distance in either direction.
    const QString future = subject(company, "driver", "s5 linked tomorrow", worker);
    day(company, future, -1);
    const QString vehicle = subject(company, "vehicle", "s4 CB1234AB", {}, truck);
    // Only an explicit cardInserted false counts: 30 + 45 = 75 minutes. The 60 have a card and the
    // 20 say nothing about it.
    day(company, vehicle, 0, "ddd", nullptr,
        R"([{"durationMinutes": 30, "cardInserted": false}, {"durationMinutes": 45, "cardInserted": false},
            {"durationMinutes": 60, "cardInserted": true}, {"durationMinutes": 20}])");
    // Lies before the activity window; if it were counted the sum would be 575 instead of 75.
    day(company, vehicle, kTachoHealthActivityDays + 6, "ddd", nullptr, R"([{"durationMinutes": 500, "cardInserted": false}])");
    // Linked and covered up to today, so nothing but the failed sync can keep this identity from
    // being healthy.
    const QString failed = subject(company, "driver", "s3 bound failing", worker);
    day(company, failed, 0);
    // This identity and the next get no days, so their source can only come from their binding:
    // RangeGPS and AdvanceGPS below. The failing one is bound to eurowag yet shows the DDD file of
    // its day.
    const QString recovered = subject(company, "driver", "s2 bound recovered");
    const QString blank = subject(company, "driver", "s1 bound blank error");
    subject(company, "driver", "s0 inactive", {}, {}, false);
    const auto bind = [&](const QString& subjectId, const char* provider, const char* account) {
        seed.exec(u"INSERT INTO public.tacho_source_bindings (company_id, subject_id, provider, provider_account_id, external_id) "
                  "VALUES ($1::uuid, $2::uuid, $3, $4::uuid, $2)"_qs, {c, subjectId.toStdString(), provider, account});
    };
    // Every run is written as range_gps, even for the account bound as eurowag. That identity
    // still gets its error, so runs are matched to bindings by the account id and not by the
    // provider.
    const auto run = [&](const char* account, const char* status, nlohmann::json error, int hoursAgo) {
        seed.exec(u"INSERT INTO public.tacho_sync_runs (company_id, provider_account_id, provider, status, started_at, finished_at, error_message) "
                  "VALUES ($1::uuid, $2::uuid, 'range_gps', $3, now() - make_interval(hours => $5::int), now() - make_interval(hours => $5::int), $4)"_qs,
            {c, account, status, error, hoursAgo});
    };
    constexpr const char* failing = "00000000-0000-4000-8000-00000000000a";
    constexpr const char* healed = "00000000-0000-4000-8000-00000000000b";
    constexpr const char* spaces = "00000000-0000-4000-8000-00000000000c";
    bind(failed, "eurowag", failing);
    bind(recovered, "range_gps", healed);
    bind(blank, "advance_gps", spaces);
    // The two accounts hold the same pair of outcomes in opposite order. Only the newest run may
    // decide: the failure one hour ago counts, the one five hours ago was made good by a later
    // success.
    run(failing, "success", nullptr, 5);
    run(failing, "failed", "Provider refused the login", 1);
    run(healed, "failed", "Provider timed out", 5);
    run(healed, "success", nullptr, 1);
    // The error is nothing but spaces. It must leave no lastError and must not turn the status to
    // failed.
    run(spaces, "failed", "   ", 1);

    const QList<TachoSubjectHealth> health = runTask(office->repository->fetchDataHealth(company));
    struct Expected {
        const char* name;
        TachoDataHealthStatus status;
        const char* message;
        const char* source;
    };
    // The rows follow the identities' own names in descending order, though a linked driver is
    // shown under the worker's name; that is why "Ivan Linked" stands in five places. The cases
    // also fix which reason wins: no timeline comes before a missing link (third row), and a
    // failed sync comes before current coverage (eighth row).
    const Expected expected[] = {
        {"Ivan Linked", TachoDataHealthStatus::healthy, "Coverage is current", "RangeGPS API"},
        {"s8 unlinked today 2", TachoDataHealthStatus::attention, "Link this identity to an ERP record", "DDD file"},
        {"s8 unlinked today", TachoDataHealthStatus::noData, "No tachograph timeline has been collected", "No source"},
        {"Ivan Linked", TachoDataHealthStatus::attention, "Coverage is not current", "DDD file"},
        {"Ivan Linked", TachoDataHealthStatus::stale, "Coverage is 5 days behind", "DDD file"},
        {"Ivan Linked", TachoDataHealthStatus::healthy, "Coverage is current", "DDD file"},
        {"s4 CB1234AB", TachoDataHealthStatus::healthy, "Coverage is current", "DDD file"},
        {"Ivan Linked", TachoDataHealthStatus::failed, "The latest provider sync needs attention", "DDD file"},
        {"s2 bound recovered", TachoDataHealthStatus::noData, "No tachograph timeline has been collected", "RangeGPS API"},
        {"s1 bound blank error", TachoDataHealthStatus::noData, "No tachograph timeline has been collected", "AdvanceGPS API"},
    };
    // Stops the test on a wrong count, since the loop and the checks after it index into the list.
    ASSERT_EQ(health.size(), qsizetype(std::size(expected))) << "the inactive identity is left out";
    for (qsizetype i = 0; i < health.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(health[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(health[i].status, expected[i].status);
        EXPECT_EQ(health[i].coverageMessage, QString::fromUtf8(expected[i].message));
        EXPECT_EQ(health[i].effectiveSource, QString::fromUtf8(expected[i].source));
    }
    // The card shows each note in the reader's language.
    EXPECT_EQ(tachoCoverageMessage(health[4], Language::bulgarian), u"Покритието изостава с 5 дни"_qs);
    EXPECT_EQ(tachoCoverageMessage(health[1], Language::bulgarian), u"Свържете тази самоличност със запис в системата"_qs);
    EXPECT_EQ(tachoCoverageMessage(health[7], Language::bulgarian), u"Последната синхронизация с доставчика изисква внимание"_qs);
    EXPECT_EQ(health[0].latestOdometer, 1900) << "the largest odometer of the recent days";
    // Taken in UTC because day() counts back from the database's UTC date.
    EXPECT_EQ(health[0].coverageDate, QDateTime::currentDateTimeUtc().date().addDays(-1)) << "the newest day, not the newest update";
    ASSERT_TRUE(health[0].rawArchiveDate) << "only a parsed download counts as archived";
    EXPECT_EQ(health[0].rawArchiveDate->toIsoUtc(), u"2024-05-03T10:00:00.000000Z"_qs);
    EXPECT_FALSE(health[4].rawArchiveDate);
    EXPECT_EQ(health[6].cardAbsentMinutes, 75) << "a missing flag is not a card left out, nor is an older day's";
    EXPECT_TRUE(health[6].isVehicle());
    EXPECT_EQ(health[7].lastError, u"Provider refused the login"_qs);
    EXPECT_FALSE(health[8].lastError) << "the account's last run succeeded";
    EXPECT_FALSE(health[9].lastError) << "a blank error is none";

    // Another company's member reads none of it.
    const QString other = seed.createCompany(u"Other Health"_qs);
    // The stranger asks with the first company's id, so the empty answer comes from the backend's
    // row rules and not from a filter on the caller's own company.
    auto stranger = member(other, u"owner"_qs);
    EXPECT_TRUE(runTask(stranger->repository->fetchDataHealth(company)).isEmpty());
    // The driver belongs to the right company; the role alone keeps the rows away.
    auto driver = member(company, u"driver"_qs);
    EXPECT_TRUE(runTask(driver->repository->fetchDataHealth(company)).isEmpty()) << "drivers read no tachograph data";
    // Nor do the figures' own procedure answer them anything.
    for (Member* reader : {stranger.get(), driver.get()}) {
        Json arguments = Json::object();
        // A start in 2000 takes in every seeded day, so an empty answer cannot be put down to the
        // dates. The call must succeed with an empty array, not fail.
        arguments["p_record_from"] = "2000-01-01";
        arguments["p_activity_from"] = "2000-01-01";
        const Json rows = runTask(reader->client->rpc(u"tacho_subject_health_marks"_qs, std::move(arguments)).execute());
        EXPECT_TRUE(rows.is_array() && rows.empty()) << rows.dump();
    }
}

TEST_F(TachoDataHealthTest, snapshotsOfAPeriodAreWholeBulgarianDaysNewestFirstAtMostAHundred)
{
    const QString company = seed.createCompany(u"Snapshot Transport"_qs);
    const std::string c = company.toStdString();
    const QString worker = insert(u"INSERT INTO public.workers (company_id, name) VALUES ($1::uuid, 'Petar Snap') RETURNING id::text"_qs, {c});
    // The two identities test the title: one has a linked worker, whose name replaces "Card Name",
    // the other has only a provider's placeholder, API_4711, which is shown as an unknown driver.
    const QString named = subject(company, "driver", "Card Name", worker);
    const QString placeholder = subject(company, "driver", "API_4711");
    const auto snap = [&](const QString& subjectId, const char* day, const char* at, const char* counters) {
        seed.exec(u"INSERT INTO public.tacho_snapshot_history (company_id, subject_id, provider, snapshot_date, captured_at, counters) "
                  "VALUES ($1::uuid, $2::uuid, 'range_gps', $3::date, $4::timestamptz, $5::jsonb)"_qs,
            {c, subjectId.toStdString(), day, at, counters});
    };
    // 10 July in Sofia (summer time): from 9 July 21:00 UTC to 10 July 21:00 UTC.
    snap(named, "2024-07-09", "2024-07-09T20:59:59Z", "{}");
    // The four times sit on the edges of the period: one second before the start is out, the start
    // itself is in, a minute before the end is in and the end itself is out. Two rows remain.
    snap(named, "2024-07-10", "2024-07-09T21:00:00Z", R"({"current_activity": "driving", "daily_driving_minutes": 125})");
    snap(placeholder, "2024-07-10", "2024-07-10T20:59:00Z", R"({"provider_counters": {"TACHO.RTNB.DR1": "00:45"}})");
    snap(named, "2024-07-11", "2024-07-10T21:00:00Z", "{}");
    auto office = member(company, u"member"_qs);
    // One day as both first and last is the shortest period and covers that whole day, so the end
    // is the start of the next one.
    const auto [start, end] = tachoSnapshotPeriod(QDate(2024, 7, 10), QDate(2024, 7, 10));
    EXPECT_EQ(start.toIsoUtc(), u"2024-07-09T21:00:00.000000Z"_qs);
    const Json rows = runTask(office->repository->fetchSnapshotHistory(company, start, end));
    ASSERT_EQ(rows.size(), 2u);
    // Newest first: the snapshot of 20:59 UTC leads and the one from the start of the day comes
    // second.
    EXPECT_EQ(tachoSnapshotTitle(rows[0], Language::english), u"Unknown driver · RangeGPS"_qs);
    EXPECT_EQ(tachoSnapshotDetails(rows[0], Language::english), u"Until next break: 00:45"_qs);
    EXPECT_EQ(tachoSnapshotTitle(rows[1], Language::bulgarian), u"Petar Snap · RangeGPS"_qs) << "the linked worker's name first";
    // Shown in Bulgarian time: 21:00 UTC on 9 July is midnight on 10 July, three hours ahead in
    // summer.
    EXPECT_EQ(tachoSnapshotSubtitle(rows[1], Language::english), u"10 Jul 2024 00:00"_qs);
    EXPECT_EQ(tachoSnapshotDetails(rows[1], Language::english), u"Observed activity: Drive\nDrive: 125 min"_qs);

    // A long period answers the newest 100; another company sees none.
    seed.exec(u"INSERT INTO public.tacho_snapshot_history (company_id, subject_id, provider, snapshot_date, captured_at, counters) "
              "SELECT $1::uuid, $2::uuid, 'eurowag', d::date, d + interval '12 hours', '{}' FROM generate_series('2024-01-01'::date, "
              "'2024-04-30'::date, interval '1 day') d"_qs, {c, placeholder.toStdString()});
    const auto [yearStart, yearEnd] = tachoSnapshotPeriod(QDate(2024, 1, 1), QDate(2024, 12, 31));
    const Json page = runTask(office->repository->fetchSnapshotHistory(company, yearStart, yearEnd));
    ASSERT_EQ(page.size(), std::size_t(kTachoSnapshotPageSize));
    // The first row is the July snapshot of 10 July 21:00 UTC, which shows that the page is cut
    // from the old end and not from the new one.
    EXPECT_EQ(tachoSnapshotSubtitle(page[0], Language::english), u"11 Jul 2024 00:00"_qs);
    auto stranger = member(seed.createCompany(u"Other Snapshots"_qs), u"owner"_qs);
    EXPECT_TRUE(runTask(stranger->repository->fetchSnapshotHistory(company, yearStart, yearEnd)).empty());
}

// Years of saved downloads outgrow one REST read's row limit (10,000): the health card still gives
// every identity its marks, the export's days of a year held by many year-long vehicle
// downloads come whole, and a list page's card summaries come in one request.
TEST_F(TachoDataHealthTest, yearsOfDownloadsAndTheirDaysAreReadWholePastOneReadsRowLimit)
{
    const QString company = seed.createCompany(u"Archive Transport"_qs);
    const std::string c = company.toStdString();
    const QString busy = subject(company, "driver", "h2 busy card");
    const QString vehicle = subject(company, "vehicle", "h1 CB7777AB");
    // 10,500 parsed downloads of one card over the years, then one of the vehicle, saved last.
    seed.exec(u"INSERT INTO public.tacho_imports (company_id, subject_id, file_name, driver_card_number, imported_at, storage_path, "
              "content_sha256, byte_size, parser_version, parse_status, coverage_end) SELECT $1::uuid, $2::uuid, 'card.ddd', 'C1', "
              "timestamptz '2015-01-01T08:00:00Z' + i * interval '6 hours', 'x/' || i, md5(i::text) || md5(i::text), 10, '1', "
              "'parsed', date '2015-01-01' + i / 4 FROM generate_series(1, 10500) i"_qs, {c, busy.toStdString()});
    // Its date lies before the busy card's newest ones, but it is inserted after all 10,500. A
    // read that stopped at the first 10,000 rows could leave the vehicle without marks.
    const QString vehicleImport = insert(u"INSERT INTO public.tacho_imports (company_id, subject_id, file_name, driver_card_number, "
        "imported_at, storage_path, content_sha256, byte_size, parser_version, parse_status, coverage_end) VALUES ($1::uuid, $2::uuid, "
        "'vu.ddd', 'CB7777AB', '2022-03-01T10:00:00Z', 'x/vu', repeat('f', 64), 10, '1', 'parsed', '2022-02-27') RETURNING id::text"_qs,
        {c, vehicle.toStdString()});
    auto office = member(company, u"member"_qs);
    const QList<TachoSubjectHealth> health = runTask(office->repository->fetchDataHealth(company));
    ASSERT_EQ(health.size(), 2);
    // No daily records exist yet, so the coverage dates here can only come from the imports'
    // coverage_end.
    EXPECT_EQ(health[0].coverageDate, QDate(2015, 1, 1).addDays(10500 / 4));
    ASSERT_TRUE(health[0].rawArchiveDate);
    EXPECT_EQ(health[0].rawArchiveDate->toIsoUtc(), u"2022-03-10T08:00:00.000000Z"_qs) << "the newest of 10,500";
    EXPECT_EQ(health[1].coverageDate, QDate(2022, 2, 27)) << "the download saved after the limit's worth";
    ASSERT_TRUE(health[1].rawArchiveDate);
    EXPECT_EQ(health[1].rawArchiveDate->toIsoUtc(), u"2022-03-01T10:00:00.000000Z"_qs);

    // Thirty vehicle downloads of a year each: 10,950 days in the year's range.
    QStringList imports;
    for (int n = 0; n < 30; ++n) {
        // The hash is one hex letter 60 times and the number in four digits, 64 characters in all.
        // For n = 7 the letter is b, from 10 + 7 % 6 = 11, and the end is 0007; the end is what
        // keeps the thirty apart when letters repeat.
        const QString id = insert(u"INSERT INTO public.tacho_imports (company_id, subject_id, file_name, driver_card_number, imported_at, "
            "storage_path, content_sha256, byte_size, parser_version, parse_status) VALUES ($1::uuid, $2::uuid, 'vu.ddd', 'CB7777AB', "
            "now(), 'x/vu' || $3::int, repeat(to_hex(10 + $3::int % 6), 60) || lpad($3::text, 4, '0'), 10, '1', 'parsed') RETURNING id::text"_qs,
            {c, vehicle.toStdString(), n});
        // 0 to 364 gives all 365 days of 2023, the last on 31 December. All thirty imports hold
        // the same dates for the same vehicle, so the days can only be told apart by their import.
        seed.exec(u"INSERT INTO public.tacho_daily_records (company_id, subject_id, import_id, record_date, source_type, source_priority) "
                  "SELECT $1::uuid, $2::uuid, $3::uuid, date '2023-01-01' + d, 'ddd', 100 FROM generate_series(0, 364) d"_qs,
            {c, vehicle.toStdString(), id.toStdString()});
        imports.append(id);
    }
    const QHash<QString, QList<TachoDailyRecord>> days =
        runTask(office->repository->fetchSavedDaysInRange({QDate(2023, 1, 1), QDate(2023, 12, 31)}));
    // The answer is keyed by import id. Thirty keys with 365 days each prove that nothing was cut
    // off and that equal dates of different imports were not merged.
    ASSERT_EQ(days.size(), 30);
    for (const QString& id : imports) {
        const QList<TachoDailyRecord>& list = days.value(id);
        ASSERT_EQ(list.size(), 365) << id.toStdString();
        EXPECT_TRUE(list.first().date.toIsoUtc().startsWith(u"2023-12-31")) << "newest first";
        EXPECT_TRUE(list.last().date.toIsoUtc().startsWith(u"2023-01-01"));
    }
    EXPECT_FALSE(days.contains(vehicleImport)) << "no day of it in the range";

    // The cards' summaries of a read's worth of the newest imports come in one request, whose head
    // their ids fit; a read of more is refused before anything is asked.
    const QStringList newest = insert(u"SELECT string_agg(id::text, ',' ORDER BY imported_at DESC) FROM (SELECT id, imported_at "
                                      "FROM public.tacho_imports WHERE subject_id = $1::uuid ORDER BY imported_at DESC LIMIT $2::int) newest"_qs,
        {busy.toStdString(), kTachoSummariesPerRead + 1}).split(u',');
    ASSERT_EQ(newest.size(), kTachoSummariesPerRead + 1);
    const QStringList page = newest.first(kTachoSummariesPerRead);
    const QList<TachoImportSummary> summaries = runTask(office->repository->fetchImportSummaries(page));
    QStringList answered;
    for (const TachoImportSummary& summary : summaries)
        answered.append(summary.importId);
    // Both lists are sorted because only the set of answered ids matters here, not the order in
    // which the summaries arrive.
    answered.sort();
    QStringList asked = page;
    asked.sort();
    EXPECT_EQ(answered, asked);
    EXPECT_THROW(runTask(office->repository->fetchImportSummaries(newest)), ArgumentError);
}

// The page's overview sums the saved days on the backend, as the client sums the same days:
// each kind apart, a day two downloads hold counted twice, a distance only where days have one,
// over all days or a range, and only the caller's company.
TEST_F(TachoDataHealthTest, theSavedDaysAreSummedByTheBackendAsTheClientSumsThem)
{
    const QString company = seed.createCompany(u"Summary Transport"_qs);
    const std::string c = company.toStdString();
    // These imports have no subject. In the rows they differ by card number, path and hash only,
    // so the VU_ number is what marks the vehicle unit. The hash character also makes the storage
    // path unique.
    const auto saved = [&](const char* card, const char* hash) {
        return insert(u"INSERT INTO public.tacho_imports (company_id, file_name, driver_card_number, imported_at, storage_path, "
                      "content_sha256, byte_size, parser_version, parse_status) VALUES ($1::uuid, 'f.ddd', $2, now(), 'x/' || $3, "
                      "repeat($3, 64), 10, '1', 'parsed') RETURNING id::text"_qs, {c, card, hash});
    };
    // Driving grows by a minute a day, 100, 101 and so on, so ten days sum to 1,045 and a range
    // shifted by a day gives another total. A null distance is stored as NULL, not as 0.
    const auto days = [&](const QString& importId, const char* first, int count, nlohmann::json distance) {
        seed.exec(u"INSERT INTO public.tacho_daily_records (company_id, import_id, record_date, total_driving_minutes, total_rest_minutes, "
                  "total_work_minutes, total_availability_minutes, distance_km, source_type, source_priority) SELECT $1::uuid, $2::uuid, "
                  "$3::date + d, 100 + d, 600, 60, 30, $5::double precision, 'ddd', 100 FROM generate_series(0, $4::int - 1) d"_qs,
            {c, importId.toStdString(), first, count, distance});
    };
    const QString cardA = saved("BG0001", "a");
    const QString cardB = saved("BG0002", "b");
    const QString unit = saved("VU_CB1234AB", "c");
    // Gets no days below, to check that an import without any is not counted as one with activity.
    const QString empty = saved("BG0003", "d");
    days(cardA, "2026-03-01", 10, 250.5);
    days(cardB, "2026-03-05", 10, nullptr);  // five days the first card also holds
    // Forty days from 20 February: nine to the end of the month, then all 31 of March.
    days(unit, "2026-02-20", 40, 410.0);
    auto office = member(company, u"member"_qs);
    // A range wide enough for every seeded day, so the client's sums start from the complete
    // records.
    const QHash<QString, QList<TachoDailyRecord>> read =
        runTask(office->repository->fetchSavedDaysInRange({QDate(2000, 1, 1), QDate(2099, 12, 31)}));
    QList<TachoFile> files;
    for (const auto& [id, card] : {std::pair{cardA, "BG0001"}, std::pair{cardB, "BG0002"}, std::pair{unit, "VU_CB1234AB"}, std::pair{empty, "BG0003"}}) {
        TachoImportRecord record;
        record.id = id;
        record.driverCardNumber = QString::fromLatin1(card);
        // value() gives an empty list for the import without days, which has no entry in the
        // answer; it still becomes a file, as it would on the client.
        files.append(savedImportAsTachoFile(record, read.value(id)));
    }
    // The second range cuts through all three: five days of the first card, seven of the second
    // and seven of the unit.
    const std::optional<TachoDayRange> ranges[] = {
        std::nullopt,
        TachoDayRange{QDate(2026, 3, 6), QDate(2026, 3, 12)},
        TachoDayRange{QDate(2026, 3, 20), QDate(2026, 3, 31)},  // the unit's last days only
        TachoDayRange{QDate(2025, 1, 1), QDate(2025, 12, 31)},  // none
    };
    for (const std::optional<TachoDayRange>& range : ranges) {
        SCOPED_TRACE(range ? range->start.toString(Qt::ISODate).toStdString() : std::string("all"));
        // The client's own sum over the same days is the yardstick. A change to the rules of
        // either side has to be made on the other as well, or this comparison fails.
        const TachoRangeSummary expected = summarizeTachoRange(files, range);
        const TachoRangeSummary backend = runTask(office->repository->fetchSavedRangeSummary(range));
        EXPECT_EQ(backend.dateRange, expected.dateRange);
        EXPECT_EQ(backend.driverCard, expected.driverCard);
        EXPECT_EQ(backend.vehicleUnit, expected.vehicleUnit);
    }
    // Fixed figures as well, since the comparison above would also pass if both sides were wrong
    // in the same way.
    const TachoRangeSummary all = runTask(office->repository->fetchSavedRangeSummary(std::nullopt));
    // The first card holds 1 to 10 March and the second 5 to 14, so 20 records stand for 14
    // different dates.
    EXPECT_EQ(all.driverCard.dailyRecordCount, 20) << "the shared days count twice";
    EXPECT_EQ(all.driverCard.importsWithActivity, 2);
    ASSERT_TRUE(all.driverCard.totals.distanceKm);
    // 10 * 250.5 from the first card. The second card's missing distances add nothing and do not
    // wipe out the total.
    EXPECT_DOUBLE_EQ(*all.driverCard.totals.distanceKm, 2505.0);
    EXPECT_EQ(all.dateRange, (TachoDayRange{QDate(2026, 2, 20), QDate(2026, 3, 31)}));
    // The export's read: the days of the range of every saved import.
    const QHash<QString, QList<TachoDailyRecord>> inRange =
        runTask(office->repository->fetchSavedDaysInRange(TachoDayRange{QDate(2026, 3, 10), QDate(2026, 3, 14)}));
    // From 10 to 14 March the first card has only its last day, the 10th, while the second card
    // and the unit have all five.
    EXPECT_EQ(inRange.value(cardA).size(), 1);
    EXPECT_EQ(inRange.value(cardB).size(), 5);
    EXPECT_EQ(inRange.value(unit).size(), 5);
    EXPECT_FALSE(inRange.contains(empty));

    auto driver = member(company, u"driver"_qs);
    // With no day visible to the reader there is no first and last one either, so the range stays
    // unset.
    EXPECT_FALSE(runTask(driver->repository->fetchSavedRangeSummary(std::nullopt)).dateRange) << "drivers read no tachograph data";
    auto stranger = member(seed.createCompany(u"Other Summary"_qs), u"owner"_qs);
    EXPECT_FALSE(runTask(stranger->repository->fetchSavedRangeSummary(std::nullopt)).dateRange);
    EXPECT_TRUE(runTask(stranger->repository->fetchSavedDaysInRange(TachoDayRange{QDate(2026, 1, 1), QDate(2026, 12, 31)})).isEmpty());
}

// The bindings and the figures are read side by side: one that fails fails the health only once
// the other has ended too, so that none runs on into the client of an account that may be gone.
TEST_F(TachoDataHealthTest, aFailedReadFailsTheHealthOnlyOnceTheOtherReadHasEnded)
{
    const QString company = seed.createCompany(u"Fault Health Transport"_qs);
    subject(company, "driver", "s1 driver");
    // Wraps the real HTTP client and counts the requests under way by method and path, so the test
    // can tell whether one is still running.
    auto http = std::make_shared<quorvane::testing::CountingHttpClient>(
        buildBackendHttpClient(nullptr, quorvane::testing::systemClock()));
    std::unique_ptr<BackendClient> client = quorvane::testing::newBackendClient(http);
    const QString user = seed.signInMember(*client, company, u"faulthealth"_qs, u"Office"_qs, u"member"_qs);
    DocumentSession session;
    session.begin(user, company);
    CompanyDocumentStorage storage(*client, session, user, company);
    TachoRepository repository(*client, storage);
    // One read is made to fail at once and the other to take 400 ms, so the failure is known well
    // before the second answer. Without the delay both could end together and the check below
    // would prove nothing.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/tacho_source_bindings"}, {"status", 400},
        {"code", "22023"}, {"message", "bindings unavailable"}, {"times", -1}});
    seed.fault({{"kind", "delay"}, {"method", "POST"}, {"path", "/rest/v1/rpc/tacho_subject_health_marks"}, {"delay_ms", 400}});

    // Kept as a task and not run to its result at once, so the requests can be looked at in the
    // moment it ends.
    QCoro::Task<QList<TachoSubjectHealth>> reading = repository.fetchDataHealth(company);
    ASSERT_TRUE(quorvane::testing::waitUntil([&] { return reading.isReady(); }));
    // The health is ready by now. A count above 0 would mean it gave up on the first error and
    // left the figures' request running.
    EXPECT_EQ(http->inFlight.value("POST /rest/v1/rpc/tacho_subject_health_marks"), 0)
        << "the health failed while its figures were on their way";
    try {
        // The task has already ended; this only takes out its result, which has to be the
        // bindings' error. ADD_FAILURE records a failure without throwing, so it does not land in
        // the handler below.
        runTask(std::move(reading));
        ADD_FAILURE() << "the failed read passed";
    } catch (const std::exception& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), u"bindings unavailable"_qs);
    }
    seed.clearFaults();
}

} // namespace
} // namespace quorvane

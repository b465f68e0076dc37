// The on-demand tachograph sync over the company's GPS provider accounts, against the real local
// backend and the providers' fakes: each account recorded as its run, the cooldown, the bindings of
// linked vehicles to their vehicle subjects, and a failing provider login.

#include "core/backend/BackendClient.h"
#include "core/backend/FunctionsClient.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "gps/tests/GpsProviderWorld.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "tachograph/data/TachoDataHealth.h"
#include "tachograph/data/TachoRepository.h"
#include "tachograph/data/TachoSnapshots.h"
#include "tachograph/data/TachoSync.h"
#include "testing/RunTask.h"
#include "testing/fakes/AdvanceGpsFake.h"
#include "testing/fakes/EurowagFake.h"
#include "testing/fakes/RangeGpsFake.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing::runTask;

// One company per test, with an owner and an ordinary member signed in on separate clients. The
// client passed to a call therefore decides whose rights it runs with.
struct Company {
    explicit Company(const QString& tag)
        : id(seed.createCompany(tag))
    {
        ownerId = seed.signInMember(*owner, id, tag + u"-owner"_s);
        seed.signInMember(*member, id, tag + u"-member"_s, u"Member"_s, u"member"_s);
    }

    // A RangeGPS login of the company, stored through the account function.
    QString rangeLogin(const char* password)
    {
        // The password is a parameter so that a test can store a login the provider will refuse;
        // the user name stays the fake's own.
        const Json body{{"action", "upsert"}, {"provider", "range_gps"}, {"label", "Range"},
            {"username", testing::RangeGpsFake::kUser}, {"is_active", true}, {"password", password}};
        const FunctionResponse answer = runTask(owner->functions().invoke(u"manage-geofence-account"_s, body), 20s);
        return QString::fromStdString(answer.data["account"]["id"].get<std::string>());
    }

    // The AdvanceGPS login of the company.
    QString advanceLogin()
    {
        const Json body{{"action", "upsert"}, {"provider", "advance_gps"}, {"label", "Advance"},
            {"username", testing::AdvanceGpsFake::kUser}, {"is_active", true}, {"password", testing::AdvanceGpsFake::kPassword}};
        const FunctionResponse answer = runTask(owner->functions().invoke(u"manage-geofence-account"_s, body), 20s);
        return QString::fromStdString(answer.data["account"]["id"].get<std::string>());
    }

    // The Eurowag login of the company.
    QString eurowagLogin()
    {
        // This provider's login carries an API key beside the user name and password.
        const Json body{{"action", "upsert"}, {"provider", "eurowag"}, {"label", "EW"}, {"username", testing::EurowagFake::kUser},
            {"password", testing::EurowagFake::kPassword}, {"api_key", testing::EurowagFake::kApiKey}, {"is_active", true}};
        const FunctionResponse answer = runTask(owner->functions().invoke(u"manage-geofence-account"_s, body), 20s);
        return QString::fromStdString(answer.data["account"]["id"].get<std::string>());
    }

    // A truck linked to the provider's vehicle, with the tachograph vehicle subject of that truck.
    QString linkedTruckSubject(const QString& account, const QString& plate, const char* vehicle)
    {
        // "returning id::text" lets the insert answer with the new row's id as its single value.
        // The result is dereferenced at once, so the insert has to succeed for the rest of the
        // setup to mean anything.
        const QString truck = *seed.value(u"insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, $2, 'truck') "
                                          "returning id::text"_s,
            Json::array({id.toStdString(), plate.toStdString()}));
        // The account id is bound twice, once for the provider account and once, cast to uuid, for
        // the geofence account. The vehicle id is the provider's own: a binding is expected only
        // when the fake reports a vehicle with that id.
        seed.value(u"insert into public.gps_truck_provider_links (company_id, truck_id, provider_account_id, geofence_account_id, "
                   "provider_vehicle_id) values ($1, $2, $3, $4::uuid, $5) returning id::text"_s,
            Json::array({id.toStdString(), truck.toStdString(), account.toStdString(), account.toStdString(), vehicle}));
        // The plate serves as both display name and registration. The subject's id is returned,
        // not the truck's, because the source bindings are compared by subject.
        return *seed.value(u"insert into public.tacho_subjects (company_id, subject_type, display_name, vehicle_registration, truck_id) "
                           "values ($1, 'vehicle', $2, $2, $3) returning id::text"_s,
            Json::array({id.toStdString(), plate.toStdString(), truck.toStdString()}));
    }

    // The owner's tachograph repository, as the tachograph page reads through it.
    TachoRepository& repository()
    {
        // Built on the first call and reused after that. The session is begun before the storage
        // that takes it, and the storage is made before the repository that takes the storage.
        if (!tacho) {
            session.begin(ownerId, id);
            storage = std::make_unique<CompanyDocumentStorage>(*owner, session, ownerId, id);
            tacho = std::make_unique<TachoRepository>(*owner, *storage);
        }
        return *tacho;
    }

    // The company's id is the only parameter bound, as $1, so statements passed here refer to the
    // company that way and must spell out other values in their text. An absent value reads as an
    // empty string.
    QString value(const QString& sql) { return seed.value(sql, Json::array({id.toStdString()})).value_or(QString()); }

    // Members are initialised in the order they are declared. The seed must stay above the id,
    // whose initialiser creates the company through it, and the repository stays below the client,
    // session and storage, so that it is destroyed before them.
    testing::AccountSeed seed;
    QString id;
    QString ownerId;
    std::unique_ptr<BackendClient> owner = testing::newBackendClient();
    std::unique_ptr<BackendClient> member = testing::newBackendClient();
    DocumentSession session;
    std::unique_ptr<CompanyDocumentStorage> storage;
    std::unique_ptr<TachoRepository> tacho;
};

// The steps depend on each other: a skipped run, a successful one, then a sync inside the
// cooldown. The run counts below add up over the whole test.
TEST(TachoProviderSync, EachAccountIsOneRunWithTheCooldownAndBindsItsLinkedVehicles)
{
    testing::GpsProviderWorld::shared();
    Company c(u"tacho-provider-sync"_s);
    const QString account = c.rangeLogin(testing::RangeGpsFake::kPassword);

    // No vehicle of the account is linked to a truck: recorded, not asked.
    TachoSyncResult result = runTask(syncTachographNow(*c.owner), 30s);
    // The account counts as processed although no call was made. A skip for want of linked
    // vehicles is a recorded run, unlike a skip for the cooldown further down.
    EXPECT_EQ(result.accountsProcessed, 1);
    EXPECT_EQ(result.apiCalls, 0);
    QList<TachoSyncHealthRow> health = runTask(fetchTachoSyncHealth(*c.owner, c.id), 20s);
    // Stops the test here if the row is missing, because the next lines index into the list.
    ASSERT_EQ(health.size(), 1);
    EXPECT_EQ(health[0].provider, u"range_gps"_s);
    EXPECT_EQ(health[0].status, u"skipped"_s);
    EXPECT_EQ(health[0].reason, u"no_linked_vehicles"_s);

    // Linked: the provider is asked for its vehicles, their live positions and the linked driver's
    // current day; the vehicle it reports is bound to the truck's subject (a linked vehicle it no
    // longer reports is not), and the driver in it is discovered by the card number, bound, given
    // the reported counters and the day's totals.
    const QString subject = c.linkedTruckSubject(account, u"CA1234AB"_s, "1001");
    // Linked like the first truck, but under an id the provider does not report, so it must stay
    // out of the bindings.
    const QString gone = c.linkedTruckSubject(account, u"CA9999AB"_s, "4040");
    // This sync goes through straight after the skipped run, which shows that a skipped run starts
    // no cooldown.
    result = runTask(syncTachographNow(*c.owner), 30s);
    EXPECT_EQ(result.accountsProcessed, 1);
    EXPECT_EQ(result.apiCalls, 3);
    EXPECT_EQ(result.skippedAccounts, 0);
    // The one record is the driver's day; the live snapshot and the two bindings are not counted
    // in it.
    EXPECT_EQ(result.recordsUpserted, 1);
    // string_agg joins whatever rows match, so a second identity for the same card would lengthen
    // the text and fail the comparison instead of going unseen.
    const QString driver = c.value(u"select string_agg(id::text || ' ' || display_name, ',') from public.tacho_subjects "
                                   "where company_id = $1 and subject_type = 'driver' and driver_card_number = 'BG00000017000001'"_s);
    ASSERT_EQ(driver.section(u' ', 1), u"Ivan Petrov"_s);
    // The text is "id name". A uuid has no spaces, so the part before the first space is the id
    // and the rest is the name, with its own space intact.
    const QString driverSubject = driver.section(u' ', 0, 0);
    // Ordering by external id fixes the sequence of the joined text: 1001 comes before
    // driver:D-17, as digits sort before letters. The driver's binding carries the account's id
    // just as the vehicle's does.
    EXPECT_EQ(c.value(u"select string_agg(subject_id::text || ' ' || provider || ' ' || external_id || ' ' || "
                      "provider_account_id::text, ',' order by external_id) from public.tacho_source_bindings where company_id = $1"_s),
        subject + u" range_gps 1001 "_s + account + u","_s + driverSubject + u" range_gps driver:D-17 "_s + account);
    // The two subjects are distinct, so the list above, which names only the first, does show that
    // the unreported vehicle was left unbound.
    EXPECT_NE(subject, gone);
    // The weekly figure is tested with the ? operator, which asks whether the key exists. Reading
    // a missing key with ->> would give NULL, turn the whole concatenation into NULL and make
    // string_agg drop the row.
    EXPECT_EQ(c.value(u"select string_agg(subject_id::text || ' ' || provider || ' ' || to_char(captured_at at time zone 'UTC', "
                      "'YYYY-MM-DD HH24:MI') || ' ' || (counters ->> 'current_activity') || ' ' || (counters ->> 'daily_driving_minutes') "
                      "|| ' ' || (counters ->> 'minutes_until_break') || ' ' || (counters ? 'weekly_driving_minutes')::text, ',') "
                      "from public.tacho_live_snapshots where company_id = $1"_s),
        driverSubject + u" range_gps 2025-01-01 00:00 driving 300 145 false"_s)
        << "daily driving and the driving since the break as reported; no weekly figure was";
    // The day's totals as the driver's day record of today, below a download's, held by the
    // driver's RangeGPS import (no file, named as the provider names the driver); the break counts
    // as rest.
    const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
    const QString providerImport = c.value(u"select string_agg(id::text, ',') from public.tacho_imports where company_id = $1"_s);
    // The record holds 270 driving minutes while the snapshot above holds 300: the day's totals
    // and the live counter are kept as separate figures. The joined import id ties the record to
    // the one import read just before.
    EXPECT_EQ(c.value(u"select string_agg(subject_id::text || ' ' || record_date::text || ' ' || source_type || ' ' || "
                      "source_priority || ' ' || total_driving_minutes || ' ' || total_work_minutes || ' ' || total_rest_minutes "
                      "|| ' ' || import_id::text || ' ' || coverage_status, ',') from public.tacho_daily_records "
                      "where company_id = $1"_s),
        driverSubject + u" "_s + today + u" range_gps 50 270 45 30 "_s + providerImport + u" partial"_s);
    // The empty part between the bars is the storage path. It has to be an empty string, since a
    // NULL there would drop the row from the joined text. Coverage starts and ends on the same day
    // because the import holds only today.
    EXPECT_EQ(c.value(u"select string_agg(subject_id::text || '|' || source_type || '|' || file_name || '|' || driver_card_number || '|' || "
                      "driver_first_name || '|' || driver_last_name || '|' || storage_path || '|' || byte_size || '|' || "
                      "coverage_start || '|' || coverage_end || '|' || parse_status, ',') from public.tacho_imports where company_id = $1"_s),
        driverSubject + u"|range_gps|RangeGPS API|BG00000017000001|Ivan|Petrov||0|"_s + today + u"|"_s + today + u"|parsed"_s);
    health = runTask(fetchTachoSyncHealth(*c.owner, c.id), 20s);
    ASSERT_EQ(health.size(), 1);
    EXPECT_EQ(health[0].status, u"success"_s);
    EXPECT_FALSE(health[0].reason);
    EXPECT_FALSE(health[0].nextSyncAt) << "no scheduled sync runs under the test hooks";
    EXPECT_EQ(health[0].historicalCapability, u"live_only"_s);
    EXPECT_TRUE(tachoSyncHealthLine(health[0], Instant::nowUtc(), Language::english)
                    .startsWith(u"RangeGPS · CURRENT · Live snapshots only; activity history unavailable · "_s));
    // Both syncs left a run, in order of start: the skipped one with no calls and the successful
    // one with three.
    EXPECT_EQ(c.value(u"select string_agg(run_reason || ' ' || status || ' ' || api_calls, ',' order by started_at) "
                      "from public.tacho_sync_runs where company_id = $1"_s),
        u"on_demand skipped 0,on_demand success 3"_s);

    // The daily archive keeps the counters, and the snapshot card's read shows them.
    testing::runBackendJob(u"tacho-snapshot-archive"_s);
    TachoRepository& repository = c.repository();
    // The period is chosen around the provider's own capture time, the start of 2025 in UTC, and
    // not around the time the test runs.
    const auto [start, end] = tachoSnapshotPeriod(QDate(2024, 12, 31), QDate(2025, 1, 1));
    const Json rows = runTask(repository.fetchSnapshotHistory(c.id, start, end), 20s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(tachoSnapshotTitle(rows[0], Language::english), u"Ivan Petrov · RangeGPS"_s);
    // Captured at 00:00 UTC and shown as 02:00, two hours ahead of UTC.
    EXPECT_EQ(tachoSnapshotSubtitle(rows[0], Language::english), u"01 Jan 2025 02:00"_s);
    // A counter the provider did not report gets no line, so the missing weekly figure leaves just
    // these three.
    EXPECT_EQ(tachoSnapshotDetails(rows[0], Language::english), u"Observed activity: Drive\nDrive: 300 min\nUntil next break: 145 min"_s);
    // The driver card's identity is in the data health list with the provider as its source.
    const QList<TachoSubjectHealth> subjects = runTask(repository.fetchDataHealth(c.id), 20s);
    // Looked up by subject id, so the check does not depend on the list's order or on what other
    // identities it holds. The assertion after it guards the dereference.
    const auto found = std::find_if(subjects.cbegin(), subjects.cend(), [&](const TachoSubjectHealth& h) { return h.subjectId == driverSubject; });
    ASSERT_NE(found, subjects.cend());
    EXPECT_EQ(found->name, u"Ivan Petrov"_s);
    EXPECT_EQ(found->effectiveSource, u"RangeGPS API"_s);

    // Within the cooldown of that run: skipped without a call or a run.
    result = runTask(syncTachographNow(*c.owner), 30s);
    // The cooldown shows up as a skipped account and none processed. The first sync, with no
    // linked vehicle, gave the reverse: one processed and none skipped.
    EXPECT_EQ(result.accountsProcessed, 0);
    EXPECT_EQ(result.skippedAccounts, 1);
    EXPECT_EQ(result.apiCalls, 0);
    EXPECT_EQ(tachoSyncDoneText(result, Language::english),
        u"Tachograph data is already current. The 15-minute sync cooldown is active."_s);
    EXPECT_EQ(c.value(u"select count(*) from public.tacho_sync_runs where company_id = $1"_s), u"2"_s);

    // A member may not sync.
    try {
        runTask(syncTachographNow(*c.member), 30s);
        // Reached only if the call returns. It records a failure without throwing, so the catch
        // below cannot swallow it; that catch accepts the application's own error and nothing
        // else.
        ADD_FAILURE() << "a member synced";
    } catch (const AppError&) {
    }
    // The count is still two: the member's attempt was refused without leaving a run behind.
    EXPECT_EQ(c.value(u"select count(*) from public.tacho_sync_runs where company_id = $1"_s), u"2"_s);
}

TEST(TachoProviderSync, TheScheduledPassSyncsEveryCompanyWithItsCooldown)
{
    testing::GpsProviderWorld::shared();
    Company c(u"tacho-provider-schedule"_s);
    const QString account = c.rangeLogin(testing::RangeGpsFake::kPassword);
    // The expected binding below needs this subject's id, and the link has to exist before the job
    // runs, or the account would be skipped as having no linked vehicles.
    const QString subject = c.linkedTruckSubject(account, u"CA3333CC"_s, "1002");
    const Json first = testing::runBackendJob(u"tacho-provider-sync"_s);
    // The pass covers every company in the backend, which may include those of other tests, so
    // only a lower bound can be checked. A missing key reads as 0 and fails it.
    EXPECT_GE(first.value("companies", 0), 1) << first.dump();
    // The reason tells this run from one started by hand. It took two calls, one fewer than for
    // vehicle 1001, where a linked driver's day was fetched as well.
    EXPECT_EQ(c.value(u"select string_agg(run_reason || ' ' || status || ' ' || api_calls, ',') from public.tacho_sync_runs "
                      "where company_id = $1"_s),
        u"scheduled success 2"_s);
    EXPECT_EQ(c.value(u"select string_agg(subject_id::text || ' ' || external_id, ',') from public.tacho_source_bindings "
                      "where company_id = $1"_s),
        subject + u" 1002"_s);
    // The next pass within the cooldown leaves the account alone, and so does a press of Sync now.
    testing::runBackendJob(u"tacho-provider-sync"_s);
    EXPECT_EQ(c.value(u"select count(*) from public.tacho_sync_runs where company_id = $1"_s), u"1"_s);
    // Both triggers share one cooldown for the account: the scheduled run holds back the owner's
    // sync too.
    EXPECT_EQ(runTask(syncTachographNow(*c.owner), 30s).skippedAccounts, 1);
}

TEST(TachoProviderSync, EurowagVehicleStatesGiveTheirDriversCountersInTheSameCall)
{
    testing::GpsProviderWorld::shared();
    Company c(u"tacho-provider-eurowag"_s);
    const QString account = c.eurowagLogin();
    c.linkedTruckSubject(account, u"CA1111AA"_s, "MO-100");
    // The second linked vehicle adds no driver request: the two calls expected below cover the
    // vehicle list and a single driver.
    c.linkedTruckSubject(account, u"CA2222BB"_s, "MO-200");
    // A download of the same card made the driver's identity already: the provider's counters join it.
    const QString known = c.value(u"insert into public.tacho_subjects (company_id, subject_type, display_name, driver_card_number) "
                                  "values ($1, 'driver', 'Ivan Petrov (card)', 'BG123456789012') returning id::text"_s);
    const TachoSyncResult result = runTask(syncTachographNow(*c.owner), 30s);
    EXPECT_EQ(result.accountsProcessed, 1);
    EXPECT_EQ(result.apiCalls, 2) << "the vehicle list, then the one linked driver's days";
    EXPECT_EQ(result.recordsUpserted, 1);
    // Still one driver identity. The provider's driver was matched by card number to the row
    // inserted above, although the display names differ.
    EXPECT_EQ(c.value(u"select count(*) from public.tacho_subjects where company_id = $1 and subject_type = 'driver'"_s), u"1"_s);
    // The pattern leaves out the vehicles' own bindings. The driver is bound under the provider's
    // driver id, not the card number.
    EXPECT_EQ(c.value(u"select string_agg(subject_id::text || ' ' || external_id, ',') from public.tacho_source_bindings "
                      "where company_id = $1 and external_id like 'driver:%'"_s),
        known + u" driver:DRV-1"_s);
    // The subject's id is written into the statement as a quoted literal, because the helper binds
    // only the company. At sixty seconds a minute, the 210 and 1500 minutes stand for 12600 and
    // 90000 seconds.
    EXPECT_EQ(c.value(u"select string_agg(to_char(captured_at at time zone 'UTC', 'YYYY-MM-DD HH24:MI') || ' ' || "
                      "(counters ->> 'current_activity') || ' ' || (counters ->> 'daily_driving_minutes') || ' ' || "
                      "(counters ->> 'weekly_driving_minutes') || ' ' || (counters ? 'minutes_until_break')::text, ',') "
                      "from public.tacho_live_snapshots where company_id = $1 and subject_id::text = "_s
                      + u"'"_s + known + u"'"_s),
        u"2025-10-27 08:30 driving 210 1500 false"_s)
        << "the vehicle state's time; its durations in seconds as minutes";
    // The provider's day is the driver's day record below a download's, held by the driver's
    // Eurowag import.
    const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
    // The join asks for the same subject as well as the same import. A day held by another
    // subject's import would disappear from the result and fail the comparison.
    EXPECT_EQ(c.value(u"select string_agg(r.record_date::text || ' ' || r.source_type || ' ' || r.source_priority || ' ' || "
                      "r.total_driving_minutes || ' ' || r.total_rest_minutes || ' ' || i.source_type || ' ' || r.coverage_status, ',') "
                      "from public.tacho_daily_records r join public.tacho_imports i on i.id = r.import_id and i.subject_id = r.subject_id "
                      "where r.company_id = $1"_s),
        today + u" eurowag 50 210 0 eurowag partial"_s);
    EXPECT_EQ(c.value(u"select records_upserted::text from public.tacho_sync_runs where company_id = $1"_s), u"1"_s);
    const QList<TachoSyncHealthRow> health = runTask(fetchTachoSyncHealth(*c.owner, c.id), 20s);
    ASSERT_EQ(health.size(), 1);
    EXPECT_EQ(health[0].historicalCapability, u"available"_s);
    EXPECT_TRUE(tachoSyncHealthLine(health[0], Instant::nowUtc(), Language::english)
                    .startsWith(u"Eurowag · CURRENT · Activity history supported · "_s));

    // The data health of that identity follows the provider's day.
    TachoRepository& repository = c.repository();
    const QList<TachoSubjectHealth> subjects = runTask(repository.fetchDataHealth(c.id), 20s);
    const auto found = std::find_if(subjects.cbegin(), subjects.cend(), [&](const TachoSubjectHealth& h) { return h.subjectId == known; });
    ASSERT_NE(found, subjects.cend());
    EXPECT_EQ(found->effectiveSource, u"Eurowag API"_s);
    // The health row takes its date from the day record, which is today's, and not from the live
    // snapshot, whose capture time is months apart from a present-day run.
    EXPECT_EQ(found->coverageDate, QDateTime::currentDateTimeUtc().date());
    EXPECT_EQ(found->coverageMessage, u"Link this identity to an ERP record"_s) << "current, but linked to no worker";

    // The saved imports list holds the provider's import beside the downloads, and it opens as
    // its days.
    const QList<TachoImportRecord> imports = runTask(repository.fetchImportsPage(TachoImportFilter::all, QString(), std::nullopt, 200), 20s);
    // The identity inserted by hand brought no import with it, so the single row here can only be
    // the one the sync made.
    ASSERT_EQ(imports.size(), 1);
    EXPECT_EQ(imports[0].sourceType, u"eurowag"_s);
    EXPECT_EQ(imports[0].fileName, u"Eurowag API"_s);
    EXPECT_EQ(imports[0].driverCardNumber, u"BG123456789012"_s);
    const std::optional<TachoFile> opened = runTask(repository.loadImportDetail(imports[0].id), 20s);
    // The detail is optional and its list is indexed below, so both are asserted before use.
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->dailyRecords.size(), 1);
    EXPECT_EQ(opened->dailyRecords[0].totalDrivingMinutes, 210);
    EXPECT_TRUE(opened->dailyRecords[0].activities.isEmpty()) << "the provider gives totals, not intervals";

    // Asked again after the cooldown, the same day replaces its record in the same import.
    c.seed.exec(u"update public.tacho_sync_runs set finished_at = finished_at - interval '1 hour' where company_id = $1::uuid"_s,
        Json::array({c.id.toStdString()}));
    // Moving the finish time back by an hour puts the run beyond the 15-minute cooldown without
    // waiting, since the cooldown is measured from that time. Replacing a day counts as an
    // upserted record just as inserting one does.
    EXPECT_EQ(runTask(syncTachographNow(*c.owner), 30s).recordsUpserted, 1);
    // One record and one distinct import. A second import for the same day would show as a higher
    // count in one of the two places.
    EXPECT_EQ(c.value(u"select count(*) || ' ' || count(distinct import_id) from public.tacho_daily_records where company_id = $1"_s),
        u"1 1"_s);
    EXPECT_EQ(c.value(u"select count(*) from public.tacho_imports where company_id = $1"_s), u"1"_s);

    // Deleted like a download (it has no file): its days go with it, the identity stays.
    EXPECT_TRUE(runTask(repository.deleteImport(imports[0].id), 20s));
    // Imports, days and driver identities in that order. The import id read before the second sync
    // still works for the delete because that sync reused the same import.
    EXPECT_EQ(c.value(u"select (select count(*) from public.tacho_imports where company_id = $1) || ' ' || "
                      "(select count(*) from public.tacho_daily_records where company_id = $1) || ' ' || "
                      "(select count(*) from public.tacho_subjects where company_id = $1 and subject_type = 'driver')"_s),
        u"0 0 1"_s);
}

TEST(TachoProviderSync, AdvanceGpsVehicleListGivesTheFirstDriversCountersInOneCall)
{
    testing::GpsProviderWorld::shared();
    Company c(u"tacho-provider-advance"_s);
    const QString account = c.advanceLogin();
    const QString truckSubject = c.linkedTruckSubject(account, u"CA1111AA"_s, "V-1");
    c.linkedTruckSubject(account, u"CB2222BB"_s, "V-2");
    // The links must be in place before this call: vehicles are bound during the sync, and the
    // linked ones decide whether the provider is asked at all.
    const TachoSyncResult result = runTask(syncTachographNow(*c.owner), 30s);
    EXPECT_EQ(result.accountsProcessed, 1);
    EXPECT_EQ(result.apiCalls, 1) << "the vehicle list carries the drivers and their counters";
    EXPECT_EQ(result.recordsUpserted, 0) << "no activity history";
    // V-1's card is discovered as a driver identity and bound; V-2 reports no card.
    const QString driver = c.value(u"select id::text || ' ' || display_name from public.tacho_subjects where company_id = $1 "
                                   "and subject_type = 'driver' and driver_card_number = 'BG00000501000001'"_s);
    ASSERT_EQ(driver.section(u' ', 1), u"Georgi Ivanov"_s);
    const QString driverSubject = driver.section(u' ', 0, 0);
    // The query above reads a single value and would not reveal a second driver, so the number of
    // identities is checked on its own.
    EXPECT_EQ(c.value(u"select count(*) from public.tacho_subjects where company_id = $1 and subject_type = 'driver'"_s), u"1"_s);
    // This provider's driver is bound under the card number itself. The expected order rests on
    // byte-wise sorting, where a capital V comes before a small d.
    EXPECT_EQ(c.value(u"select string_agg(subject_id::text || ' ' || external_id, ',' order by external_id) "
                      "from public.tacho_source_bindings where company_id = $1 and external_id in ('V-1', 'driver:BG00000501000001')"_s),
        truckSubject + u" V-1,"_s + driverSubject + u" driver:BG00000501000001"_s);
    // The counters read as minutes where the provider wrote "h:mm"; the time to the next break as sent.
    EXPECT_EQ(c.value(u"select to_char(captured_at at time zone 'UTC', 'YYYY-MM-DD HH24:MI') || ' ' || provider || ' ' || "
                      "(counters ->> 'current_activity') || ' ' || (counters ->> 'daily_driving_minutes') || ' ' || "
                      "(counters ->> 'weekly_driving_minutes') || ' ' || (counters -> 'provider_counters')::text "
                      "from public.tacho_live_snapshots where company_id = $1"_s),
        u"2025-01-01 00:00 advance_gps driving 270 1875 {\"TACHO.RTNB.DR1\": \"0:45\"}"_s);
    const QList<TachoSyncHealthRow> health = runTask(fetchTachoSyncHealth(*c.owner, c.id), 20s);
    ASSERT_EQ(health.size(), 1);
    EXPECT_EQ(health[0].status, u"success"_s);
    EXPECT_TRUE(tachoSyncHealthLine(health[0], Instant::nowUtc(), Language::english)
                    .startsWith(u"AdvanceGPS · CURRENT · Live snapshots only; activity history unavailable · "_s));

    // The snapshots card shows what the provider reported.
    testing::runBackendJob(u"tacho-snapshot-archive"_s);
    const auto [start, end] = tachoSnapshotPeriod(QDate(2024, 12, 31), QDate(2025, 1, 1));
    const Json rows = runTask(c.repository().fetchSnapshotHistory(c.id, start, end), 20s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(tachoSnapshotTitle(rows[0], Language::english), u"Georgi Ivanov · AdvanceGPS"_s);
    // The first two durations were turned into minutes, 4:30 into 270 and 31:15 into 1875, and are
    // shown with a unit. The time to the next break stays the provider's own text, 0:45, and is
    // printed as it came. The labels follow the language passed in.
    EXPECT_EQ(tachoSnapshotDetails(rows[0], Language::bulgarian),
        u"Отчетена дейност: Шофиране\nШофиране: 270 min\nСедмично управление: 1875 min\nДо следваща почивка: 0:45"_s);
}

TEST(TachoProviderSync, ARefusedProviderLoginFailsTheRunAndIsRecorded)
{
    testing::GpsProviderWorld::shared();
    Company c(u"tacho-provider-refusal"_s);
    // Storing the login succeeds even with a wrong password; the refusal appears only when a sync
    // uses it.
    const QString account = c.rangeLogin("not-the-password");
    // Without a linked vehicle the account would be skipped before any login, and the refusal
    // would never be reached.
    c.linkedTruckSubject(account, u"CB2222BB"_s, "1001");
    try {
        runTask(syncTachographNow(*c.owner), 30s);
        ADD_FAILURE() << "the refused login synced";
    } catch (const AppError& error) {
        // The error carries only the number of failed accounts; the cause is kept in the run's own
        // row, read below.
        EXPECT_EQ(error.message(), u"Tachograph sync failed for 1 provider account(s)."_s);
    }
    const QList<TachoSyncHealthRow> health = runTask(fetchTachoSyncHealth(*c.owner, c.id), 20s);
    ASSERT_EQ(health.size(), 1);
    // The failed run is stored even though the call itself ended in an error.
    EXPECT_EQ(health[0].status, u"failed"_s);
    EXPECT_FALSE(health[0].nextSyncAt);
    // The truck is linked to a vehicle id that was bound in the first test, so the lack of a
    // binding here comes from the refused login.
    EXPECT_EQ(c.value(u"select count(*) from public.tacho_source_bindings where company_id = $1"_s), u"0"_s);
    const QString error = c.value(u"select error_message from public.tacho_sync_runs where company_id = $1"_s);
    EXPECT_FALSE(error.isEmpty());
    // The stored message must explain the failure without repeating the password or, as checked
    // next, the user name.
    EXPECT_FALSE(error.contains(u"not-the-password"_s)) << error.toStdString();
    EXPECT_FALSE(error.contains(QString::fromLatin1(testing::RangeGpsFake::kUser))) << error.toStdString();

    // A failed run sets no cooldown: the next press asks the provider again.
    try {
        // How this call ends is not checked here. The proof is the count that follows: a second
        // failed run exists only if the sync really tried again.
        runTask(syncTachographNow(*c.owner), 30s);
    } catch (const AppError&) {
    }
    EXPECT_EQ(c.value(u"select count(*) from public.tacho_sync_runs where company_id = $1 and status = 'failed' and run_reason = 'on_demand'"_s), u"2"_s);
}

} // namespace
} // namespace quorvane

// Saved downloads against the real local backend: one save per content and company, the subject
// found, created or followed along its merges, the rows and the stored file, a failed save leaving
// nothing, deletion with its file, and who reads and writes (owner, member, driver, another company).

#include "core/backend/BackendClient.h"
#include "core/backend/FunctionsClient.h"
#include "core/backend/StorageClient.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "tachograph/data/TachoRepository.h"
#include "tachograph/data/TachoRows.h"
#include "tachograph/data/TachoSync.h"
#include "core/runtime/AppErrors.h"
#include "tachograph/parse/DddParser.h"
#include "tachograph/tests/TachoTestTimes.h"
#include "testing/RunTask.h"
#include "testing/tacho/TachoDownloadBuilder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace quorvane {
namespace {

using namespace tacho::testing;
using quorvane::testing::runTask;

// Builds a card download with consecutive days from 1 May 2024. The second day drives 0 km, for
// the checks that tell a known zero from a missing distance. A different card number gives a
// different subject, and a different count of days gives the same card new content and so a new
// hash.
QByteArray cardBytes(QByteArray cardNumber = "0000000123456700", int days = 4)
{
    QList<CardDay> list;
    for (int i = 0; i < days; ++i)
        list.append(syntheticDay(QDate(2024, 5, 1).addDays(i), 3 + i, quint16(i == 1 ? 0 : 100 + i)));
    CardHolder holder;
    holder.cardNumber = cardNumber;
    return cardFile(holder, cardActivityData(list, 300, 250));
}

QByteArray vuBytes()
{
    // Each change gives the minute of the day from which an activity holds until the next change:
    // availability from 00:00, driving from 06:00, rest from 16:40.
    const QList<Change> day = {{Act::availability, 0}, {Act::driving, 360}, {Act::rest, 1000}};
    return vuGen2Overview("WMA06XZZ7CP012345", "CB1234AB") + vuGen2Activities({QDate(2024, 5, 1), 1000, day})
           + vuGen2Activities({QDate(2024, 5, 2), 1300, day});
}

TachoFile parsed(const QByteArray& bytes, const QString& name)
{
    // The fixed time keeps the parse independent of the clock. A failed parse is reported with the
    // file's name and an empty file goes on, because a fatal assertion cannot be used in a
    // function that returns a value.
    tacho::ParseOutcome outcome = tacho::parseDddFile(bytes, name, kTestNow);
    EXPECT_TRUE(outcome.file) << name.toStdString();
    return outcome.file.value_or(TachoFile{});
}

// One signed-in member of a company with the company's document storage.
struct Member {
    QString userId;
    // Declared before the storage and the repository built on it. Members are destroyed in reverse
    // order, so the client outlives both.
    std::unique_ptr<BackendClient> client;
    DocumentSession session;
    std::unique_ptr<CompanyDocumentStorage> storage;
    std::unique_ptr<TachoRepository> repository;
};

// GoogleTest makes a new fixture for each test, and each test creates companies of its own. Checks
// are narrowed by company, import, subject, finding, hash or path, or read through a signed-in
// member, so rows from other tests don't disturb the counts.
class TachoRepositoryTest : public ::testing::Test {
protected:
    // Signs a new user in on a client of its own, so an owner, a member, a driver and an outsider
    // can act side by side in one test, each with their own rights.
    std::unique_ptr<Member> member(const QString& company, const QString& role)
    {
        auto m = std::make_unique<Member>();
        m->client = quorvane::testing::newBackendClient();
        const QString user = seed.signInMember(*m->client, company, u"tacho"_qs, u"Office"_qs, role);
        m->userId = user;
        // The session is begun for this user and company before the storage is built with it.
        m->session.begin(user, company);
        m->storage = std::make_unique<CompanyDocumentStorage>(*m->client, m->session, user, company);
        m->repository = std::make_unique<TachoRepository>(*m->client, *m->storage);
        return m;
    }

    // Binds the id as $1 and gives back a single value as text, a count or any other column. A
    // query that finds no row gives an empty string, which differs from the "0" of a count over
    // nothing.
    QString count(const QString& sql, const QString& id)
    {
        return seed.value(sql, nlohmann::json::array({id.toStdString()})).value_or(QString());
    }

    // Parses and saves in one step. No value means the save failed; a value means the import is
    // held, and its created flag tells a new import from one that was there before.
    std::optional<TachoSaveResult> save(Member& m, const QByteArray& bytes, const QString& name)
    {
        return runTask(m.repository->saveImport(bytes, parsed(bytes, name)));
    }

    quorvane::testing::AccountSeed seed;
};

TEST_F(TachoRepositoryTest, aDownloadIsSavedOncePerContentAndCompany)
{
    const QString company = seed.createCompany(u"Tacho Transport"_qs);
    auto owner = member(company, u"owner"_qs);
    const QByteArray bytes = cardBytes();
    // The name has spaces and an upper-case extension, to show that it is kept as given in the row
    // while the storage path is built without it.
    const std::optional<TachoSaveResult> first = save(*owner, bytes, u"card export 2024.DDD"_qs);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->created);

    const nlohmann::json row = seed.rows(u"SELECT file_name, storage_path, content_sha256, parse_status, coverage_start::text AS s, "
                                         "coverage_end::text AS e, byte_size, subject_id::text AS subject FROM public.tacho_imports WHERE id = $1"_qs,
        nlohmann::json::array({first->importId.toStdString()}))[0];
    const QString hash = contentSha256Hex(bytes);
    EXPECT_EQ(row["file_name"], "card export 2024.DDD");
    // The path is made of the company and the content hash, with the hash as both folder and file
    // name. The same bytes in one company therefore lead to the same object whatever the file was
    // called, and two companies don't share one.
    EXPECT_EQ(QString::fromStdString(row["storage_path"]), company + u'/' + hash + u'/' + hash + u".ddd"_qs);
    EXPECT_EQ(row["parse_status"], "parsed");
    EXPECT_EQ(row["s"], "2024-05-01");
    // Four days from 1 May, both ends included, give 4 May.
    EXPECT_EQ(row["e"], "2024-05-04");
    EXPECT_EQ(count(u"SELECT count(*) FROM storage.objects WHERE bucket_id = 'tacho-files' AND name = $1"_qs,
                  QString::fromStdString(row["storage_path"])), u"1"_qs);
    EXPECT_EQ(count(u"SELECT count(*) FROM public.tacho_daily_records WHERE import_id = $1 AND source_type = 'ddd' "
                    "AND source_priority = 100 AND parser_version = 'ddd_parser_v2'"_qs, first->importId), u"4"_qs);
    EXPECT_EQ(count(u"SELECT parser_version FROM public.tacho_imports WHERE id = $1"_qs, first->importId), u"ddd_parser_v2"_qs);
    // The second day's 0 km counts as complete coverage like the other three.
    EXPECT_EQ(count(u"SELECT count(*) FROM public.tacho_daily_records WHERE import_id = $1 AND distance_coverage_status = 'complete'"_qs,
                  first->importId), u"4"_qs);
    // The first activity of the first day begins at midnight, stored as UTC text with six decimals
    // and a Z.
    EXPECT_EQ(count(u"SELECT activities -> 0 ->> 'startTime' FROM public.tacho_daily_records WHERE import_id = $1 "
                    "ORDER BY record_date LIMIT 1"_qs, first->importId), u"2024-05-01T00:00:00.000000Z"_qs);
    // The helper sets the card number alone, so this name is the test card holder's default. It
    // becomes the display name of the driver subject made by the save.
    EXPECT_EQ(count(u"SELECT display_name || '/' || subject_type FROM public.tacho_subjects WHERE id = $1"_qs,
                  QString::fromStdString(row["subject"])), u"Ivan Petrov/driver"_qs);

    // Again: the same import, nothing written.
    const std::optional<TachoSaveResult> again = save(*owner, bytes, u"renamed.ddd"_qs);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->created);
    EXPECT_EQ(again->importId, first->importId);
    EXPECT_EQ(count(u"SELECT count(*) FROM public.tacho_imports WHERE company_id = $1"_qs, company), u"1"_qs);
    EXPECT_EQ(count(u"SELECT count(*) FROM storage.objects WHERE bucket_id = 'tacho-files' AND name LIKE $1 || '/%'"_qs, company),
        u"1"_qs)
        << "the same bytes under another name leave no second object in storage";

    // Another company saves its own copy.
    const QString other = seed.createCompany(u"Other Tacho"_qs);
    // An admin this time: saving is open to that role as well as to owners.
    auto otherOwner = member(other, u"admin"_qs);
    const std::optional<TachoSaveResult> theirs = save(*otherOwner, bytes, u"card.ddd"_qs);
    ASSERT_TRUE(theirs);
    EXPECT_TRUE(theirs->created);
    EXPECT_NE(theirs->importId, first->importId);
}

TEST_F(TachoRepositoryTest, damagedDownloadsKeepTheirWholeDaysAndDaysNameTheirVehicles)
{
    const QString company = seed.createCompany(u"Damaged Transport"_qs);
    auto owner = member(company, u"owner"_qs);
    QList<CardDay> days;
    for (int i = 0; i < 4; ++i)
        days.append(syntheticDay(QDate(2024, 5, 1).addDays(i), 3 + i, quint16(100 + i)));
    // Put on 4 May, the one day that survives in the damaged copy, so the manual flag can be
    // checked after a round trip through the database. Minute 1430 is 23:50.
    days[3].changes.append(manualEntry(Act::work, 1430));
    // The vehicle is in use from 3 May 06:00 to 4 May 18:00, so the first two days must come out
    // without a registration and the last two with it.
    const QList<CardVehicle> vehicles = {{.odometerBegin = 1000, .odometerEnd = 1400,
        .firstUse = QDateTime(QDate(2024, 5, 3), QTime(6, 0), QTimeZone::utc()),
        .lastUse = QDateTime(QDate(2024, 5, 4), QTime(18, 0), QTimeZone::utc()), .nation = 0x0D, .registration = "M AB 123"}};
    const QByteArray activity = cardActivityData(days, 300, 250);
    const QByteArray whole = cardFile(CardHolder{}, activity, cardVehiclesUsedData(vehicles, 3));
    // The newest record's previous length no longer names the record before it: the two newest
    // days are read whole, the rest is lost.
    QByteArray broken = activity;
    // Bytes 2 and 3 hold the offset of the newest record, high byte first. For example 0x01 and
    // 0x2C give 256 + 44 = 300. The casts to quint8 matter because a plain char may be signed, and
    // a byte from 0x80 up would then be widened to a negative number.
    const qsizetype newest = (quint8(activity[2]) << 8) | quint8(activity[3]);
    // The offset counts from behind the four bytes of the header, so an offset of 300 puts the
    // record at byte 304. Its first two bytes are the length of the record before it.
    const qsizetype previousAt = 4 + newest;
    // Changes the low byte of that length and nothing else. The newest record stays readable, but
    // the step back from it lands in the wrong place.
    broken[previousAt + 1] = char(quint8(broken[previousAt + 1]) + 4);
    const QByteArray damaged = cardFile(CardHolder{}, broken, cardVehiclesUsedData(vehicles, 3));

    const std::optional<TachoSaveResult> good = save(*owner, whole, u"whole.ddd"_qs);
    const std::optional<TachoSaveResult> bad = save(*owner, damaged, u"damaged.ddd"_qs);
    // Damage does not refuse a download: both files must be saved, and the status tells them
    // apart.
    ASSERT_TRUE(good && bad);
    const auto status = [&](const QString& id) {
        // Joining with NULL gives NULL in SQL, so the missing damaged part of a good file is
        // turned into a dash to keep the rest of the text.
        return count(u"SELECT parse_status || '/' || coalesce(damaged_part, '-') || '/' || "
                     "(SELECT count(*) FROM public.tacho_daily_records r WHERE r.import_id = i.id) "
                     "FROM public.tacho_imports i WHERE i.id = $1"_qs, id);
    };
    EXPECT_EQ(status(good->importId), u"parsed/-/4"_qs);
    // One row is left, 4 May: the newest record is reached through the header and not through the
    // broken length.
    EXPECT_EQ(status(bad->importId), u"damaged/driver_activity/1"_qs);
    // Puts the days into one text in date order. A day without a vehicle shows as its date and a
    // bare equals sign.
    EXPECT_EQ(count(u"SELECT string_agg(record_date::text || '=' || array_to_string(vehicle_registrations, ','), ' ' "
                    "ORDER BY record_date) FROM public.tacho_daily_records WHERE import_id = $1"_qs, good->importId),
        u"2024-05-01= 2024-05-02= 2024-05-03=M AB 123 2024-05-04=M AB 123"_qs);
    // The nation code given on the card is stored as the country letters DE, and the times of use
    // stay in UTC.
    EXPECT_EQ(count(u"SELECT vehicle_country || ' ' || start_odometer || ' ' || end_odometer || ' ' || start_time::text "
                    "FROM public.tacho_vehicle_usages WHERE import_id = $1"_qs, good->importId),
        u"DE 1000 1400 2024-05-03 06:00:00+00"_qs);

    // Reads the damaged import back through the repository, to show that what it rebuilds from the
    // rows matches what the parser gave.
    const std::optional<TachoFile> read = runTask(owner->repository->loadImportDetail(bad->importId));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->damagedPart, u"driver_activity"_qs);
    ASSERT_EQ(read->dailyRecords.size(), 1);
    EXPECT_EQ(read->dailyRecords[0].date, utcDay(QDate(2024, 5, 4)));
    EXPECT_EQ(read->dailyRecords[0].vehicleRegistrations, QList<QString>{u"M AB 123"_qs});
    // Compares the whole record, not single fields, so whatever its equality covers must survive
    // saving and loading.
    EXPECT_EQ(read->dailyRecords[0], parsed(damaged, u"damaged.ddd"_qs).dailyRecords[0]) << "the day as it was read";
    ASSERT_FALSE(read->dailyRecords[0].activities.isEmpty());
    EXPECT_TRUE(read->dailyRecords[0].activities.last().manualEntry);
    EXPECT_FALSE(runTask(owner->repository->loadImportDetail(good->importId))->damagedPart);
}

TEST_F(TachoRepositoryTest, aUnitsDrivingWithoutACardIsAFinding)
{
    const QString company = seed.createCompany(u"No Card Transport"_qs);
    auto owner = member(company, u"owner"_qs);
    // Driving from 06:00 to 10:00 is with the card in, and from 10:00 to 10:04 with the card out.
    // The rest that follows is without a card too, but it is not driving and must not be counted.
    const QList<Change> day = {{Act::rest, 0}, {Act::driving, 360}, {.activity = Act::driving, .minute = 600, .cardOut = true},
        {.activity = Act::rest, .minute = 604, .cardOut = true}, {Act::rest, 700}};
    const QByteArray bytes = vuGen2Overview("WMA06XZZ7CP012345", "CB9999AB") + vuGen2Activities({QDate(2024, 5, 6), 1000, day});
    const std::optional<TachoSaveResult> saved = save(*owner, bytes, u"unit.ddd"_qs);
    ASSERT_TRUE(saved);
    // Compares with a JSON false, so an activity that lacks the key is not counted: the comparison
    // with a missing value gives NULL and the row drops out.
    EXPECT_EQ(count(u"SELECT count(*) FROM public.tacho_daily_records r, jsonb_array_elements(r.activities) a "
                    "WHERE r.import_id = $1 AND a ->> 'type' = 'driving' AND a -> 'cardInserted' = 'false'::jsonb"_qs,
                  saved->importId),
        u"1"_qs);
    // The test starts no check of its own, so saving the download has to be enough for the finding
    // to appear.
    const QList<TachoComplianceFinding> findings = runTask(owner->repository->fetchComplianceFindings(kTestNow));
    const auto noCard = std::find_if(findings.cbegin(), findings.cend(),
        [](const TachoComplianceFinding& f) { return f.ruleCode == u"TACHO_DRIVING_WITHOUT_CARD"_qs; });
    ASSERT_NE(noCard, findings.cend());
    // Minute 600 is 10:00, when the card came out, and not 06:00, when the driving began.
    EXPECT_EQ(noCard->periodStart, utcDay(QDate(2024, 5, 6), 600));
    EXPECT_EQ(noCard->severity, u"critical"_qs);
}

TEST_F(TachoRepositoryTest, subjectsAreKeyedAndFollowTheirMerges)
{
    const QString company = seed.createCompany(u"Subjects Transport"_qs);
    auto owner = member(company, u"owner"_qs);
    const std::optional<TachoSaveResult> vu = save(*owner, vuBytes(), u"unit.ddd"_qs);
    ASSERT_TRUE(vu);
    // A vehicle unit's subject is a vehicle, and with no driver's name to show it is displayed
    // under its plate. The VIN goes to the usage row, checked below.
    EXPECT_EQ(count(u"SELECT s.subject_type || '/' || s.vehicle_registration || '/' || s.display_name FROM public.tacho_imports i "
                    "JOIN public.tacho_subjects s ON s.id = i.subject_id WHERE i.id = $1"_qs, vu->importId),
        u"vehicle/CB1234AB/CB1234AB"_qs);
    EXPECT_EQ(count(u"SELECT count(*) FROM public.tacho_vehicle_usages WHERE import_id = $1 AND vin = 'WMA06XZZ7CP012345'"_qs,
                  vu->importId), u"1"_qs);

    // A card whose subject was merged into another lands on that one.
    const std::optional<TachoSaveResult> a = save(*owner, cardBytes("0000000000000A00", 1), u"a.ddd"_qs);
    const std::optional<TachoSaveResult> b = save(*owner, cardBytes("0000000000000B00", 1), u"b.ddd"_qs);
    ASSERT_TRUE(a && b);
    const QString subjectA = count(u"SELECT subject_id::text FROM public.tacho_imports WHERE id = $1"_qs, a->importId);
    const QString subjectB = count(u"SELECT subject_id::text FROM public.tacho_imports WHERE id = $1"_qs, b->importId);
    // Writes the merge straight into the subject's metadata: A now points to B.
    seed.exec(u"UPDATE public.tacho_subjects SET metadata = jsonb_build_object('mergedInto', $2::text) WHERE id = $1::uuid"_qs,
        nlohmann::json::array({subjectA.toStdString(), subjectB.toStdString()}));
    // Same card as A but with two days. With the one-day content the save would find the first
    // import and not look for where a new one belongs.
    const std::optional<TachoSaveResult> merged = save(*owner, cardBytes("0000000000000A00", 2), u"a2.ddd"_qs);
    ASSERT_TRUE(merged);
    EXPECT_EQ(count(u"SELECT subject_id::text FROM public.tacho_imports WHERE id = $1"_qs, merged->importId), subjectB);

    // A loop fails the save and leaves neither rows nor the file.
    seed.exec(u"UPDATE public.tacho_subjects SET metadata = jsonb_build_object('mergedInto', $2::text) WHERE id = $1::uuid"_qs,
        nlohmann::json::array({subjectB.toStdString(), subjectA.toStdString()}));
    // A and B now point to each other, so following the merges has no end to reach. Three days
    // make the content new again, so the save gets as far as the subject.
    const QByteArray looped = cardBytes("0000000000000A00", 3);
    EXPECT_FALSE(save(*owner, looped, u"a3.ddd"_qs));
    // A failed save returns no import id, so the leftovers are looked up by the content hash, in
    // the rows and in the names of the stored objects.
    EXPECT_EQ(count(u"SELECT count(*) FROM public.tacho_imports WHERE content_sha256 = $1"_qs, contentSha256Hex(looped)), u"0"_qs);
    EXPECT_EQ(count(u"SELECT count(*) FROM storage.objects WHERE bucket_id = 'tacho-files' AND name LIKE '%' || $1 || '%'"_qs,
                  contentSha256Hex(looped)), u"0"_qs);
}

TEST_F(TachoRepositoryTest, rolesAndCompaniesDecideWhoReadsAndWrites)
{
    const QString company = seed.createCompany(u"Roles Transport"_qs);
    auto owner = member(company, u"owner"_qs);
    const std::optional<TachoSaveResult> saved = save(*owner, cardBytes(), u"card.ddd"_qs);
    ASSERT_TRUE(saved);
    auto office = member(company, u"member"_qs);
    auto driver = member(company, u"driver"_qs);
    // An owner, but of another company: a high role there must not open anything here.
    auto outsider = member(seed.createCompany(u"Outsider Transport"_qs), u"owner"_qs);

    struct Case {
        const char* who;
        Member* m;
        size_t imports;
        size_t days;
        size_t usages;
    };
    for (const Case& c : {Case{"owner", owner.get(), 1, 4, 0}, Case{"member", office.get(), 1, 4, 0},
             Case{"driver", driver.get(), 0, 0, 0}, Case{"other company", outsider.get(), 0, 0, 0}}) {
        // The query names no company, so the number of rows is what the database lets this user
        // see. A refused read shows as an empty result and not as an error.
        EXPECT_EQ(runTask(c.m->client->from(u"tacho_imports"_qs).select(u"id"_qs).execute()).size(), c.imports) << c.who;
        EXPECT_EQ(runTask(c.m->client->from(u"tacho_effective_daily_records"_qs).select(u"id"_qs).execute()).size(), c.days)
            << c.who;
        // The single import has a single subject, so the same expected number serves for both.
        EXPECT_EQ(runTask(c.m->client->from(u"tacho_subjects"_qs).select(u"id"_qs).execute()).size(), c.imports) << c.who;
        // Asks for the import by its id, so the driver and the outsider get an empty list even
        // when they know which one to ask for.
        const QList<TachoImportSummary> summaries = runTask(c.m->repository->fetchImportSummaries({saved->importId}));
        ASSERT_EQ(summaries.size(), c.imports) << c.who;
        if (!summaries.isEmpty()) {
            EXPECT_EQ(summaries[0].dayCount, int(c.days)) << c.who;
            EXPECT_EQ(summaries[0].firstDay, QDate(2024, 5, 1)) << c.who;
            EXPECT_EQ(summaries[0].lastDay, QDate(2024, 5, 4)) << c.who;
        }
    }
    // Members neither save nor delete, and nothing reaches the tables directly.
    EXPECT_FALSE(save(*office, cardBytes("0000000000000C00"), u"c.ddd"_qs));
    // Goes past the repository to the storage itself, with the member's own sign-in.
    EXPECT_ANY_THROW(runTask(office->client->storage().from(u"tacho-files"_qs).upload(company + u"/x/y.ddd"_qs, "bytes")))
        << "the bucket itself refuses members";
    // A member can see this import, so the delete is reported as failed. The outsider below cannot
    // see it, which counts as already gone and gives true.
    EXPECT_FALSE(runTask(office->repository->deleteImport(saved->importId)));
    EXPECT_TRUE(runTask(outsider->repository->deleteImport(saved->importId)))
        << "another company's import is none of its own: nothing to delete (the row stays, below)";
    // Even the owner may not change the row directly; writing to the table is refused whatever the
    // role.
    EXPECT_ANY_THROW(runTask(owner->client->from(u"tacho_imports"_qs).update(Json{{"file_name", "x"}}).eq(u"id"_qs, saved->importId).execute()));
    // The row is still there under its old name, which settles two points at once: the outsider's
    // delete removed nothing and the direct update changed nothing.
    EXPECT_EQ(count(u"SELECT file_name FROM public.tacho_imports WHERE id = $1"_qs, saved->importId), u"card.ddd"_qs);
}

TEST_F(TachoRepositoryTest, deletingRemovesRowsAndFile)
{
    const QString company = seed.createCompany(u"Delete Transport"_qs);
    auto owner = member(company, u"owner"_qs);
    const std::optional<TachoSaveResult> saved = save(*owner, vuBytes(), u"unit.ddd"_qs);
    ASSERT_TRUE(saved);
    // Read before the delete, since the row that holds the path goes with the import and the
    // object could not be looked up afterwards.
    const QString path = count(u"SELECT storage_path FROM public.tacho_imports WHERE id = $1"_qs, saved->importId);
    EXPECT_TRUE(runTask(owner->repository->deleteImport(saved->importId)));
    EXPECT_EQ(count(u"SELECT count(*) FROM public.tacho_daily_records WHERE import_id = $1"_qs, saved->importId), u"0"_qs);
    EXPECT_EQ(count(u"SELECT count(*) FROM public.tacho_vehicle_usages WHERE import_id = $1"_qs, saved->importId), u"0"_qs);
    EXPECT_EQ(count(u"SELECT count(*) FROM storage.objects WHERE bucket_id = 'tacho-files' AND name = $1"_qs, path), u"0"_qs);
    EXPECT_TRUE(runTask(owner->repository->deleteImport(saved->importId))) << "already gone: nothing left to delete";
    // The same file can be imported again.
    EXPECT_TRUE(save(*owner, vuBytes(), u"unit.ddd"_qs).value_or(TachoSaveResult{}).created);
}

TEST_F(TachoRepositoryTest, effectiveDaysPreferTheStrongerSource)
{
    const QString company = seed.createCompany(u"Effective Transport"_qs);
    auto owner = member(company, u"owner"_qs);
    const std::optional<TachoSaveResult> saved = save(*owner, cardBytes(), u"card.ddd"_qs);
    ASSERT_TRUE(saved);
    const QString subject = count(u"SELECT subject_id::text FROM public.tacho_imports WHERE id = $1"_qs, saved->importId);
    // A provider's rows for two days, weaker than the download's (whose second day drove 0 km).
    seed.exec(u"INSERT INTO public.tacho_daily_records (company_id, subject_id, record_date, total_driving_minutes, distance_km, "
              "source_type, source_priority) SELECT company_id, id, d, 1, 77, 'range_gps', 50 FROM public.tacho_subjects, "
              "unnest(ARRAY['2024-05-01'::date, '2024-05-02'::date]) d WHERE id = $1::uuid"_qs,
        nlohmann::json::array({subject.toStdString()}));
    // The view gives one row for a subject and day, taken from the source with the higher
    // priority. For 1 and 2 May the download's 100 beats the provider's 50, so there are four rows
    // and not six.
    const nlohmann::json days = seed.rows(u"SELECT record_date::text AS day, source_type FROM public.tacho_effective_daily_records "
                                          "WHERE subject_id = $1::uuid ORDER BY record_date"_qs,
        nlohmann::json::array({subject.toStdString()}));
    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days[0]["source_type"], "ddd");
    EXPECT_EQ(days[1]["source_type"], "ddd");
    // Distances are chosen in a view of their own. If 0 km were taken for a missing distance, 2
    // May would show the provider's 77 instead.
    const nlohmann::json distances = seed.rows(u"SELECT record_date::text AS day, source_type, distance_km FROM "
                                               "public.tacho_effective_distance_records WHERE subject_id = $1::uuid ORDER BY record_date"_qs,
        nlohmann::json::array({subject.toStdString()}));
    ASSERT_EQ(distances.size(), 4u);
    EXPECT_EQ(distances[0]["source_type"], "ddd");
    EXPECT_EQ(distances[1]["source_type"], "ddd") << "a distance of 0 km is known";

    // Provider rows stored without an import join one import of that provider and identity, named
    // as the identity is, covering their days, with no file.
    EXPECT_EQ(count(u"SELECT app.adopt_unheld_tacho_provider_days($1::uuid)::text"_qs, company), u"2"_qs);
    // Looks for what the adoption made: imports of this subject that are not downloads. The
    // numbers come back as text, which is why the size and the day count are compared with
    // strings.
    const nlohmann::json held = seed.rows(u"SELECT i.source_type, i.file_name, i.driver_first_name AS first, i.driver_last_name AS last, "
                                          "i.storage_path, i.byte_size, i.coverage_start::text AS s, i.coverage_end::text AS e, "
                                          "(SELECT count(*) FROM public.tacho_daily_records r WHERE r.import_id = i.id) AS days "
                                          "FROM public.tacho_imports i WHERE i.subject_id = $1::uuid AND i.source_type <> 'ddd'"_qs,
        nlohmann::json::array({subject.toStdString()}));
    // Two adopted days share one import; its coverage runs from the first of them to the last.
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]["source_type"], "range_gps");
    EXPECT_EQ(held[0]["file_name"], "RangeGPS API");
    EXPECT_EQ(held[0]["first"], "Ivan");
    EXPECT_EQ(held[0]["last"], "Petrov");
    EXPECT_EQ(held[0]["storage_path"], "");
    EXPECT_EQ(held[0]["byte_size"], "0");
    EXPECT_EQ(held[0]["s"], "2024-05-01");
    EXPECT_EQ(held[0]["e"], "2024-05-02");
    EXPECT_EQ(held[0]["days"], "2");
    // The days now belong to an import, so a second run finds none to take in.
    EXPECT_EQ(count(u"SELECT app.adopt_unheld_tacho_provider_days($1::uuid)::text"_qs, company), u"0"_qs) << "once";
}

TEST_F(TachoRepositoryTest, linksTieImportsAndSubjectsToWorkersAndTrucks)
{
    const QString company = seed.createCompany(u"Links Transport"_qs);
    auto owner = member(company, u"owner"_qs);
    const std::optional<TachoSaveResult> saved = save(*owner, cardBytes(), u"card.ddd"_qs);
    ASSERT_TRUE(saved);
    // Runs an insert and hands back the new id. The result is dereferenced unchecked, so the
    // statement must return a row, which the RETURNING clause in each of them provides.
    const auto insert = [&](const char* sql, const QString& companyId) {
        return *seed.value(QString::fromLatin1(sql), nlohmann::json::array({companyId.toStdString()}));
    };
    const QString worker = insert("INSERT INTO public.workers (company_id, name) VALUES ($1::uuid, 'Ivan') RETURNING id::text", company);
    const QString truck = insert("INSERT INTO public.trucks (company_id, plate_number) VALUES ($1::uuid, 'CB1234AB') RETURNING id::text", company);
    // Trailers live in the same table as trucks and differ by their type, so a truck link has to
    // look at the type and not just at whether the id exists.
    const QString trailer = insert("INSERT INTO public.trucks (company_id, plate_number, vehicle_type) VALUES ($1::uuid, 'CB0001EE', 'trailer') "
                                   "RETURNING id::text", company);
    const QString foreignWorker = insert("INSERT INTO public.workers (company_id, name) VALUES ($1::uuid, 'Other') RETURNING id::text",
        seed.createCompany(u"Foreign Links"_qs));
    // Calls the procedure with the given member's sign-in. A refusal comes out as an exception,
    // which the checks at the end rely on.
    const auto call = [&](Member& m, const char* procedure, nlohmann::json args) {
        runTask(m.client->rpc(QString::fromLatin1(procedure), Json(std::move(args))).execute());
    };
    const auto links = [&] {
        // Gives the links as worker/truck of the import, a bar, then worker/truck of its subject,
        // with a dash where there is none. An import linked to a truck reads "-/id|-/id".
        return count(u"SELECT coalesce(i.worker_id::text, '-') || '/' || coalesce(i.truck_id::text, '-') || '|' || "
                     "coalesce(s.worker_id::text, '-') || '/' || coalesce(s.truck_id::text, '-') FROM public.tacho_imports i "
                     "JOIN public.tacho_subjects s ON s.id = i.subject_id WHERE i.id = $1::uuid"_qs, saved->importId);
    };
    const std::string id = saved->importId.toStdString();
    call(*owner, "link_tacho_import_worker", {{"p_import_id", id}, {"p_worker_id", worker.toStdString()}});
    // Linking the import links its subject too, so both halves carry the worker.
    EXPECT_EQ(links(), worker + u"/-|"_qs + worker + u"/-"_qs);
    call(*owner, "link_tacho_import_truck", {{"p_import_id", id}, {"p_truck_id", truck.toStdString()}});
    EXPECT_EQ(links(), u"-/"_qs + truck + u"|-/"_qs + truck) << "a truck link clears the worker link";
    call(*owner, "unlink_tacho_import_truck", {{"p_import_id", id}});
    EXPECT_EQ(links(), u"-/-|-/-"_qs);
    const std::string subject = count(u"SELECT subject_id::text FROM public.tacho_imports WHERE id = $1::uuid"_qs, saved->importId).toStdString();
    // The same link made from the other end, starting with the subject.
    call(*owner, "link_tacho_subject_worker", {{"p_subject_id", subject}, {"p_worker_id", worker.toStdString()}});
    EXPECT_EQ(links(), worker + u"/-|"_qs + worker + u"/-"_qs) << "the subject's imports follow it";
    call(*owner, "unlink_tacho_subject_worker", {{"p_subject_id", subject}});
    EXPECT_EQ(links(), u"-/-|-/-"_qs);

    // Refused: a trailer, another company's worker, a member.
    EXPECT_ANY_THROW(call(*owner, "link_tacho_import_truck", {{"p_import_id", id}, {"p_truck_id", trailer.toStdString()}}));
    // The worker exists, but in another company. The member's call below uses a valid worker, so
    // there the role alone is the reason.
    EXPECT_ANY_THROW(call(*owner, "link_tacho_import_worker", {{"p_import_id", id}, {"p_worker_id", foreignWorker.toStdString()}}));
    auto office = member(company, u"member"_qs);
    EXPECT_ANY_THROW(call(*office, "link_tacho_import_worker", {{"p_import_id", id}, {"p_worker_id", worker.toStdString()}}));
    // None of the refused calls left a half-made link behind.
    EXPECT_EQ(links(), u"-/-|-/-"_qs);
}

TEST_F(TachoRepositoryTest, syncAnswersOwnersAndHealthStaysInItsCompany)
{
    const QString company = seed.createCompany(u"Sync Transport"_qs);
    auto owner = member(company, u"owner"_qs);
    // With no account to sync this is still a normal answer with zero counts, not an error.
    const TachoSyncResult result = runTask(syncTachographNow(*owner->client));
    EXPECT_EQ(result.accountsProcessed, 0) << "no provider account yet";
    EXPECT_EQ(result.recordsUpserted, 0);

    auto office = member(company, u"member"_qs);
    // A try block instead of EXPECT_ANY_THROW because the message is checked as well. If the call
    // returns, the failure is recorded by hand; an exception of another type is not caught here
    // and fails the test.
    try {
        runTask(syncTachographNow(*office->client));
        ADD_FAILURE() << "a member synced";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), u"Only owners and admins can sync tachograph data"_qs);
    }

    EXPECT_TRUE(runTask(fetchTachoSyncHealth(*owner->client, company)).isEmpty());
    // Writes a finished run directly, as no provider is connected in the test. The capability sits
    // inside the JSON details and must come out as a field of the health row.
    seed.exec(u"INSERT INTO public.tacho_sync_runs (company_id, provider_account_id, provider, status, started_at, finished_at, details) "
              "VALUES ($1::uuid, gen_random_uuid(), 'range_gps', 'success', now() - interval '1 hour', now(), "
              "'{\"historical_capability\": \"available\"}'::jsonb)"_qs,
        nlohmann::json::array({company.toStdString()}));
    // Read by the member who was refused the sync above: seeing the health needs less than
    // starting a run.
    const QList<TachoSyncHealthRow> rows = runTask(fetchTachoSyncHealth(*office->client, company));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].provider, u"range_gps"_qs);
    EXPECT_EQ(rows[0].historicalCapability, u"available"_qs);
    EXPECT_TRUE(rows[0].finishedAt.has_value());

    auto outsider = member(seed.createCompany(u"Outside Sync"_qs), u"owner"_qs);
    // Here a caller without rights gets an error, unlike the empty list the owner got for a
    // company without runs.
    EXPECT_ANY_THROW(runTask(fetchTachoSyncHealth(*outsider->client, company))) << "another company";
    auto driver = member(company, u"driver"_qs);
    EXPECT_ANY_THROW(runTask(fetchTachoSyncHealth(*driver->client, company))) << "drivers read nothing";
}

// Three UTC days of one card: 4 h 31 of driving without a break on the Monday, 10 h 01 of driving
// with its breaks on the Tuesday, a short day after.
QByteArray cardWithBreaches()
{
    QList<CardDay> days;
    // Driving from minute 360 to 631 is 271 minutes in one stretch, one more than the 270 allowed.
    // The day total stays far below ten hours, so this day breaks one rule.
    days.append(CardDay{.day = QDate(2024, 5, 6), .changes = {{Act::rest, 0}, {Act::driving, 360}, {Act::rest, 631}}});
    // Stretches of 270, 270 and 61 minutes make 601, one over ten hours. The 45-minute rests from
    // 570 to 615 and from 885 to 930 keep the continuous driving within its limit, so the daily
    // rule is the one broken.
    days.append(CardDay{.day = QDate(2024, 5, 7),
        .changes = {{Act::rest, 0}, {Act::driving, 300}, {Act::rest, 570}, {Act::driving, 615}, {Act::rest, 885},
            {Act::driving, 930}, {Act::rest, 991}}});
    // 120 minutes of driving, then rest from 08:00. The nights before and after 7 May hold more
    // than 18 and 13 hours of rest, so no finding about daily rest is expected.
    days.append(CardDay{.day = QDate(2024, 5, 8), .changes = {{Act::rest, 0}, {Act::driving, 360}, {Act::rest, 480}}});
    CardHolder holder;
    holder.cardNumber = "0000000777777700";
    return cardFile(holder, cardActivityData(days, 400, 120));
}

TEST_F(TachoRepositoryTest, anImportedCardIsCheckedAndItsFindingsReviewedByManagersOnly)
{
    const QString company = seed.createCompany(u"Review Transport"_qs);
    auto owner = member(company, u"owner"_qs);
    const QByteArray bytes = cardWithBreaches();
    // The save is the one action before the findings are read; checking the card is part of it.
    ASSERT_TRUE(save(*owner, bytes, u"breaches.ddd"_qs));

    QList<TachoComplianceFinding> findings = runTask(owner->repository->fetchComplianceFindings(kTestNow));
    QStringList codes;
    for (const TachoComplianceFinding& f : findings) {
        codes << f.ruleCode;
        EXPECT_EQ(f.status, u"open"_qs);
        EXPECT_EQ(f.assessment, u"potential"_qs);
        EXPECT_EQ(f.severity, u"critical"_qs);
        EXPECT_EQ(f.subjectName, u"Ivan Petrov"_qs);
    }
    // Sorted because the order in which the findings arrive is not what is tested here.
    codes.sort();
    ASSERT_EQ(codes, QStringList({u"EU561_CONTINUOUS_DRIVING_4H30"_qs, u"EU561_DAILY_DRIVING_10H"_qs}));
    // Dereferences the search result unchecked. That holds because the codes asked for are the two
    // asserted just above.
    const auto byCode = [&](const QString& code) {
        return *std::find_if(findings.begin(), findings.end(), [&](const auto& f) { return f.ruleCode == code; });
    };
    const TachoComplianceFinding continuous = byCode(u"EU561_CONTINUOUS_DRIVING_4H30"_qs);
    const TachoComplianceFinding daily = byCode(u"EU561_DAILY_DRIVING_10H"_qs);
    EXPECT_EQ(continuous.measuredMinutes, 271);
    EXPECT_EQ(continuous.limitMinutes, 270);
    // The period starts where the driving stretch begins, 06:00, and not where the limit is
    // passed.
    EXPECT_EQ(continuous.periodStart, utcDay(QDate(2024, 5, 6), 360));
    EXPECT_EQ(daily.measuredMinutes, 601);

    // The driver hours carry the subject with its open findings; another company's caller and
    // drivers are refused.
    const Instant dayAfter = utcDay(QDate(2024, 5, 9), 8 * 60);
    const QList<TachoDriverHours> hours = runTask(owner->repository->fetchDriverHours(dayAfter));
    ASSERT_EQ(hours.size(), 1);
    EXPECT_EQ(hours[0].displayName, u"Ivan Petrov"_qs);
    // Both findings are still open at this point; the reviews come further down.
    EXPECT_EQ(hours[0].reviewCount, 2);
    EXPECT_EQ(hours[0].latestRecordDate, QDate(2024, 5, 8));
    EXPECT_EQ(hours[0].dailyDrivingMinutes, 0) << "the rest since 08:00 yesterday is a daily rest";
    EXPECT_EQ(hours[0].status, TachoAvailabilityStatus::insufficientData) << "three days are not the coverage of two weeks";

    // Who reads: office members; drivers and other companies see nothing.
    auto office = member(company, u"member"_qs);
    auto driver = member(company, u"driver"_qs);
    auto outsider = member(seed.createCompany(u"Outside Review"_qs), u"owner"_qs);
    EXPECT_EQ(runTask(office->repository->fetchComplianceFindings(kTestNow)).size(), 2);
    // The findings of a caller without rights are an empty list, while the driver hours below are
    // refused with an error.
    EXPECT_TRUE(runTask(driver->repository->fetchComplianceFindings(kTestNow)).isEmpty());
    EXPECT_TRUE(runTask(outsider->repository->fetchComplianceFindings(kTestNow)).isEmpty());
    EXPECT_EQ(runTask(office->repository->fetchDriverHours(kTestNow)).size(), 1);
    EXPECT_ANY_THROW(runTask(driver->repository->fetchDriverHours(kTestNow)));
    // Names the foreign company outright, since the outsider's own repository was built for the
    // outsider's company. The procedure has to refuse by who is calling, not by what is passed.
    Json foreignPage{{"p_company_id", company.toStdString()}, {"p_today", "2024-05-08"}, {"p_after", nullptr}};
    EXPECT_ANY_THROW(runTask(outsider->client->rpc(u"get_tacho_hours_page"_qs, foreignPage).execute())) << "another company";
    // Knowing both the company and the finding's id is not enough: the outsider gets no value,
    // just as for a finding that does not exist.
    EXPECT_FALSE(runTask(loadComplianceFindingById(*outsider->client, company, daily.id, kTestNow)));
    const std::optional<TachoComplianceFinding> opened =
        runTask(loadComplianceFindingById(*office->client, company, daily.id, kTestNow));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->ruleCode, daily.ruleCode);
    EXPECT_EQ(opened->subjectName, u"Ivan Petrov"_qs);

    // Who reviews: owners and admins, through the procedures only.
    EXPECT_ANY_THROW(runTask(office->repository->markFindingReviewed(daily.id)));
    EXPECT_ANY_THROW(runTask(outsider->repository->markFindingReviewed(daily.id)));
    // The owner may review, but not by writing the status directly. That would set it without a
    // reviewer or a note.
    EXPECT_ANY_THROW(runTask(owner->client->from(u"tacho_compliance_findings"_qs)
                                 .update(Json{{"status", "reviewed"}})
                                 .eq(u"id"_qs, daily.id)
                                 .execute()));
    runTask(owner->repository->markFindingReviewed(daily.id, u"Checked with the driver"_qs));
    const Json idOnly = Json::array({daily.id.toStdString()});
    // Status, reviewer and note are joined into one text. If one of them were NULL the whole text
    // would be NULL, so the comparison needs all three to be stored.
    EXPECT_EQ(seed.value(u"SELECT status || ' ' || reviewed_by || ' ' || review_note FROM public.tacho_compliance_findings "
                         "WHERE id = $1"_qs,
                  idOnly),
        u"reviewed "_qs + owner->userId + u" Checked with the driver"_qs);
    // A reviewed finding takes no evidence: its review stays as it was.
    const QString reviewedAt = count(u"SELECT reviewed_at::text FROM public.tacho_compliance_findings WHERE id = $1"_qs, daily.id);
    // An admin may review, so the refusal comes from the finding's state and not from the role.
    // Being another user than the owner, the admin would also show up as reviewer if the review
    // were overwritten.
    auto admin = member(company, u"admin"_qs);
    EXPECT_ANY_THROW(runTask(admin->repository->saveExceptionEvidence(daily.id, u"other"_qs, u"Late evidence"_qs)));
    EXPECT_EQ(seed.value(u"SELECT status || ' ' || reviewed_by || ' ' || review_note || ' ' || reviewed_at::text "
                         "FROM public.tacho_compliance_findings WHERE id = $1"_qs,
                  idOnly),
        u"reviewed "_qs + owner->userId + u" Checked with the driver "_qs + reviewedAt);
    EXPECT_EQ(count(u"SELECT count(*) FROM public.tacho_exception_evidence WHERE finding_id = $1"_qs, daily.id), u"0"_qs);

    // Evidence: a type of the five and a note, and the finding reviewed with it, together.
    EXPECT_ANY_THROW(runTask(owner->repository->saveExceptionEvidence(continuous.id, u"operational_derogation"_qs, u"   "_qs)));
    // The type is not an accepted one though the note is fine; the member's call below has both
    // right and fails on the role.
    EXPECT_ANY_THROW(runTask(owner->repository->saveExceptionEvidence(continuous.id, u"holiday"_qs, u"Note"_qs)));
    EXPECT_ANY_THROW(runTask(office->repository->saveExceptionEvidence(continuous.id, u"other"_qs, u"Note"_qs)));
    // After the refusals there is no evidence row and the finding is still open, so no half of the
    // step was carried out alone.
    EXPECT_EQ(count(u"SELECT count(*) FROM public.tacho_exception_evidence WHERE finding_id = $1"_qs, continuous.id), u"0"_qs);
    EXPECT_EQ(count(u"SELECT status FROM public.tacho_compliance_findings WHERE id = $1"_qs, continuous.id), u"open"_qs);
    // The note has spaces around it; it is read back without them below.
    runTask(owner->repository->saveExceptionEvidence(continuous.id, u"ferry_train_interruption"_qs, u"  On the ferry  "_qs));
    // The review note is composed from the evidence type, while the user's own words stay with the
    // evidence.
    EXPECT_EQ(count(u"SELECT status || ' ' || review_note FROM public.tacho_compliance_findings WHERE id = $1"_qs, continuous.id),
        u"reviewed Pending exception evidence: ferry_train_interruption"_qs);
    QList<TachoExceptionEvidence> evidence = runTask(office->repository->fetchExceptionEvidence(kTestNow));
    ASSERT_EQ(evidence.size(), 1);
    EXPECT_EQ(evidence[0].status, u"pending"_qs);
    EXPECT_EQ(evidence[0].note, u"On the ferry"_qs);
    // The evidence takes its rule and the start of its validity from the finding, so the caller
    // passes neither.
    EXPECT_EQ(evidence[0].regulationReference, u"EU561_CONTINUOUS_DRIVING_4H30"_qs);
    EXPECT_EQ(evidence[0].validFrom, continuous.periodStart);
    EXPECT_EQ(evidence[0].subjectName, u"Ivan Petrov"_qs);
    EXPECT_EQ(count(u"SELECT created_by FROM public.tacho_exception_evidence WHERE id = $1"_qs, evidence[0].id), owner->userId);
    EXPECT_TRUE(runTask(driver->repository->fetchExceptionEvidence(kTestNow)).isEmpty());

    // A member can read the evidence, as above, but not decide on it.
    EXPECT_ANY_THROW(runTask(office->repository->reviewExceptionEvidence(evidence[0].id, true)));
    // False rejects. The decision is final: approving afterwards is refused because the evidence
    // is no longer pending.
    runTask(owner->repository->reviewExceptionEvidence(evidence[0].id, false));
    EXPECT_ANY_THROW(runTask(owner->repository->reviewExceptionEvidence(evidence[0].id, true))) << "no longer pending";
    // Fetched again, because the earlier list is a copy from before the decision.
    evidence = runTask(owner->repository->fetchExceptionEvidence(kTestNow));
    EXPECT_EQ(evidence[0].status, u"rejected"_qs);

    // The check again: reviewed findings are neither reopened nor changed; another company's
    // subject is not checked.
    const QString subject = count(u"SELECT subject_id::text FROM public.tacho_compliance_findings WHERE id = $1"_qs, daily.id);
    Json body{{"runReason", "on_demand"}, {"subjectId", subject.toStdString()}};
    const FunctionResponse again = runTask(owner->client->functions().invoke(u"sync-tachograph"_qs, body));
    // The default of -1 tells an answer without this field from a real count of 0.
    EXPECT_EQ(again.data.value("findingsUpserted", -1), 0);
    // The card's content still breaks both rules, so a check that ignored the reviews would have
    // opened them again.
    EXPECT_EQ(count(u"SELECT count(*) FROM public.tacho_compliance_findings WHERE subject_id = $1::uuid AND status = 'open'"_qs,
                  subject),
        u"0"_qs);
    // The same request from another company gets a normal answer with nothing written, not an
    // error.
    const FunctionResponse foreign = runTask(outsider->client->functions().invoke(u"sync-tachograph"_qs, body));
    EXPECT_EQ(foreign.data.value("findingsUpserted", -1), 0);
}

} // namespace
} // namespace quorvane

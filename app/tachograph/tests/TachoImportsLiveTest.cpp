// The saved imports list and one saved import read back, against the real local backend: pages
// that continue after their last row, the backend's search and counts, the list following realtime changes and the 300 s tick on a
// manual clock, a passing 503 keeping the list, and a deleted import loading as an error.

#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/shell/AppLifecycle.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "tachograph/data/TachoRepository.h"
#include "tachograph/import/TachoImportDetail.h"
#include "tachograph/live/TachoImportsLive.h"
#include "tachograph/parse/DddParser.h"
#include "tachograph/tests/TachoTestTimes.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/tacho/TachoDownloadBuilder.h"
#include "testing/ExpectedWarnings.h"

#include <gtest/gtest.h>

#include <tuple>

namespace quorvane {
namespace {

using namespace tacho::testing;
using quorvane::testing::runTask;
using quorvane::testing::waitUntil;

class TachoImportsLiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Faults are set on the backend, outside the fixture's own objects, so they are cleared
        // before each test as well as after it. One left behind would make an unrelated request
        // fail.
        seed.clearFaults();
        companyId = seed.createCompany(u"Live Tacho"_qs);
        const QString user = seed.signInMember(*client, companyId, u"tacholive"_qs);
        // The client must be signed in before this point, and the session needs the user's id, so
        // signInMember comes first.
        keeper.start(*client);
        session.begin(user, companyId);
        storage = std::make_unique<CompanyDocumentStorage>(*client, session, user, companyId);
        repository = std::make_unique<TachoRepository>(*client, *storage);
    }
    void TearDown() override { seed.clearFaults(); }

    // `count` imports straight into the table, `sameTime` of them sharing one imported_at.
    void seedImports(int count, int sameTime)
    {
        // Rows n = 1 to sameTime share one instant in 2020, and the rest lie one minute apart in
        // 2019, so the tied rows are the newest. With sameTime 0, f1 is the oldest and the highest
        // n the newest. The shared time has microseconds: a cursor that lost them would no longer
        // equal the rows it continues from. Two md5 texts joined give a 64-character hash that
        // differs for each n.
        seed.exec(u"INSERT INTO public.tacho_imports (company_id, file_name, driver_card_number, imported_at, storage_path, "
                  "content_sha256, byte_size, parser_version, parse_status) SELECT $1::uuid, 'f' || n, 'C' || n, "
                  "CASE WHEN n <= $3 THEN timestamptz '2020-01-01 10:00:00.123456+00' ELSE timestamptz '2019-01-01' + n * interval '1 minute' END, "
                  "$1 || '/x/f' || n, md5(n::text) || md5(n::text), 10, 'v', 'parsed' FROM generate_series(1, $2) n"_qs,
            Json::array({companyId.toStdString(), count, sameTime}));
    }

    // Needs bytes that parse, because the optional file is dereferenced without a check. The fixed
    // kTestNow keeps the result independent of the day the test runs.
    TachoFile parsed(const QByteArray& bytes)
    {
        return *tacho::parseDddFile(bytes, u"card.ddd"_qs, kTestNow).file;
    }

    quorvane::testing::AccountSeed seed;
    std::unique_ptr<BackendClient> client = quorvane::testing::newBackendClient();
    quorvane::testing::ManualClock clock{*Instant::parseIso(u"2026-12-20T09:00:00Z"_qs)};
    // Declared after the client it is started on, so it is destroyed before it.
    RealtimeTokenKeeper keeper;
    DocumentSession session;
    std::unique_ptr<CompanyDocumentStorage> storage;
    // Built on *storage, so it is declared after it and destroyed first.
    std::unique_ptr<TachoRepository> repository;
    QString companyId;
};

TEST_F(TachoImportsLiveTest, pagesContinueAfterTheirLastRow)
{
    struct Case {
        int count;
        int sameTime;
        int pageSize;
    };
    // 199 rows fit in one short page. 200 fill a page exactly, so a second, empty one ends the
    // loop. In the last two cases a page ends inside a run of equal times: at row 200 of 250 tied
    // rows, and at row 60 of 70.
    for (const Case& c : {Case{199, 0, 200}, Case{200, 0, 200}, Case{405, 250, 200}, Case{130, 70, 60}}) {
        // The cases share one company, so the previous case's rows must go before the counts can
        // match.
        seed.exec(u"DELETE FROM public.tacho_imports WHERE company_id = $1::uuid"_qs, Json::array({companyId.toStdString()}));
        seedImports(c.count, c.sameTime);
        QList<TachoImportRecord> all;
        // Empty for the first page, afterwards the last record received. The cursor is a row and
        // not an offset.
        std::optional<TachoImportRecord> after;
        for (;;) {
            const QList<TachoImportRecord> page =
                runTask(repository->fetchImportsPage(TachoImportFilter::all, QString(), after, c.pageSize));
            all.append(page);
            // A page shorter than asked for is the last one. Leaving here also keeps last() from
            // being called on an empty page.
            if (page.size() < c.pageSize)
                break;
            after = page.last();
        }
        // An ASSERT, because first() below needs a list that is not empty.
        ASSERT_EQ(all.size(), c.count) << c.count;
        QSet<QString> ids;
        for (qsizetype i = 0; i < all.size(); ++i) {
            ids.insert(all[i].id);
            if (i > 0) {
                // Newest first, and among equal times by ascending id. Without the id as
                // tie-breaker, a page ending among tied rows would have no definite place to
                // continue from.
                const bool ordered = all[i - 1].importedAt > all[i].importedAt
                                     || (all[i - 1].importedAt == all[i].importedAt && all[i - 1].id < all[i].id);
                EXPECT_TRUE(ordered) << c.count << " #" << i;
            }
        }
        // The total alone would not notice one row repeated and another skipped; the number of
        // distinct ids does.
        EXPECT_EQ(ids.size(), c.count) << "no row twice";
        const TachoImportCounts counts = runTask(repository->fetchImportCounts(TachoImportFilter::all, QString()));
        EXPECT_EQ(counts.imports, c.count);
        EXPECT_EQ(counts.matching, c.count);
        // The counts must name the same newest row as the list, also when the first rows are tied
        // on time and the id decides.
        EXPECT_EQ(counts.newestId, all.first().id);
    }
}

TEST_F(TachoImportsLiveTest, theBackendSearchesTheListsTextsAndTheLinkedWorkersName)
{
    // The linked worker's name differs from the driver name on the import, Ivan, so a search for
    // "georgi" can match row a just through the link.
    const QString workerId = seed.value(u"INSERT INTO public.workers (company_id, name) VALUES ($1::uuid, 'Georgi Dimitrov') "
                                        "RETURNING id::text"_qs, Json::array({companyId.toStdString()})).value_or(QString());
    // id, card, first name, last name, country, linked worker; newest first by the order given.
    const struct {
        const char* id;
        const char* card;
        const char* first;
        const char* last;
        const char* country;
        bool linked;
    } rows[] = {
        {"a", "C1", "Ivan", nullptr, "BG", true},
        {"b", "VU_CB1234AB", nullptr, nullptr, nullptr, false},
        {"c", "C2", "Petar", "Zlatev", nullptr, false},
        {"d", "vu_lower", nullptr, nullptr, nullptr, false},
        {"e", "C3", "Стоян", "Колев", nullptr, false},
        {"f", "C4", "50%_off", nullptr, nullptr, false},
    };
    // Grows by one per row and is subtracted as minutes from 1 December, so a is the newest and f
    // the oldest.
    int minute = 0;
    for (const auto& row : rows) {
        // A missing text becomes JSON null and is stored as SQL NULL, not as an empty string.
        const auto text = [](const char* value) { return value ? Json(value) : Json(nullptr); };
        seed.exec(u"INSERT INTO public.tacho_imports (company_id, file_name, driver_card_number, driver_first_name, driver_last_name, "
                  "driver_country_code, worker_id, imported_at, storage_path, content_sha256, byte_size, parser_version, parse_status) "
                  "VALUES ($1::uuid, $2 || '.ddd', $3, $4, $5, $6, $7::uuid, timestamptz '2026-12-01' - $8 * interval '1 minute', "
                  "$1 || '/x/' || $2, md5($2) || md5($2), 10, 'v', 'parsed')"_qs,
            Json::array({companyId.toStdString(), row.id, row.card, text(row.first), text(row.last), text(row.country),
                row.linked ? Json(workerId.toStdString()) : Json(nullptr), minute++}));
    }
    // Cuts the four characters of ".ddd", so "a.ddd" is compared as "a".
    const auto fileNames = [](const QList<TachoImportRecord>& records) {
        QStringList out;
        for (const TachoImportRecord& record : records)
            out << record.fileName.chopped(4);
        return out;
    };
    // Spaces around the search are ignored, and so is case, in Cyrillic as well. "petar zlatev"
    // matches across first and last name. "TRUCK" finds b although none of its seeded texts
    // contains the word. The card "vu_lower" counts as a driver, since just the capital "VU_"
    // marks a vehicle unit. "%" and "_" are plain characters: "_" finds the three rows that
    // contain one, where a LIKE wildcard would match every row. The last case shows that kind and
    // search must both match.
    const struct {
        TachoImportFilter kind;
        const char* search;
        QStringList kept;
    } cases[] = {
        {TachoImportFilter::all, "", {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs, u"f"_qs}},
        {TachoImportFilter::all, "   ", {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs, u"f"_qs}},
        {TachoImportFilter::drivers, "", {u"a"_qs, u"c"_qs, u"d"_qs, u"e"_qs, u"f"_qs}},
        {TachoImportFilter::trucks, "", {u"b"_qs}},
        {TachoImportFilter::all, "TRUCK", {u"b"_qs}},
        {TachoImportFilter::all, " cb1234 ", {u"b"_qs}},
        {TachoImportFilter::all, "georgi", {u"a"_qs}},
        {TachoImportFilter::all, "petar zlatev", {u"c"_qs}},
        {TachoImportFilter::all, "bg", {u"a"_qs}},
        {TachoImportFilter::all, "стоян к", {u"e"_qs}},
        {TachoImportFilter::all, "СТОЯН", {u"e"_qs}},
        {TachoImportFilter::all, "%_", {u"f"_qs}},
        {TachoImportFilter::all, "_", {u"b"_qs, u"d"_qs, u"f"_qs}},
        {TachoImportFilter::trucks, "petar", {}},
    };
    for (const auto& c : cases) {
        // The literals hold Cyrillic in UTF-8, so they are decoded as such; Latin-1 would garble
        // them.
        const QString search = QString::fromUtf8(c.search);
        EXPECT_EQ(fileNames(runTask(repository->fetchImportsPage(c.kind, search, std::nullopt, 60))), c.kept) << c.search;
        const TachoImportCounts counts = runTask(repository->fetchImportCounts(c.kind, search));
        // matching follows the kind and the search. The two totals below stay at 6 and 1 in each
        // case, whatever is asked for.
        EXPECT_EQ(counts.matching, c.kept.size()) << c.search;
        EXPECT_EQ(counts.imports, 6) << c.search;
        EXPECT_EQ(counts.vehicleUnits, 1) << c.search;
    }
    const QList<TachoImportRecord> all = runTask(repository->fetchImportsPage(TachoImportFilter::all, QString(), std::nullopt, 60));
    // Asked for as e, b, b and answered as b, e: neither the order nor the repeats of the request
    // carry over.
    EXPECT_EQ(fileNames(runTask(repository->fetchImportsByIds({all[4].id, all[1].id, all[1].id}))), (QStringList{u"b"_qs, u"e"_qs}))
        << "newest first, once each";

    // A driver of the company, and an office member of another, read none of them.
    for (const auto& [who, role, otherCompany] : {std::tuple{"tacholistdriver", "driver", false}, std::tuple{"tacholistother", "owner", true}}) {
        std::unique_ptr<BackendClient> other = quorvane::testing::newBackendClient();
        const QString company = otherCompany ? seed.createCompany(u"Other Tacho"_qs) : companyId;
        seed.signInMember(*other, company, QString::fromLatin1(who), u"Someone"_qs, QString::fromLatin1(role));
        DocumentSession otherSession;
        CompanyDocumentStorage otherStorage(*other, otherSession, QString(), company);
        TachoRepository theirs(*other, otherStorage);
        // Adds the reader's name to a failure message, as both pass through the same checks.
        SCOPED_TRACE(who);
        EXPECT_TRUE(runTask(theirs.fetchImportsPage(TachoImportFilter::all, QString(), std::nullopt, 60)).isEmpty());
        // Asks for an id that exists and was read above, so the empty answer comes from who is
        // asking.
        EXPECT_TRUE(runTask(theirs.fetchImportsByIds({all[0].id})).isEmpty());
        const TachoImportCounts counts = runTask(theirs.fetchImportCounts(TachoImportFilter::all, QString()));
        // The counts must not give away rows that the reader cannot list.
        EXPECT_EQ(counts.imports, 0);
        EXPECT_TRUE(counts.newestId.isEmpty());
    }
}

TEST_F(TachoImportsLiveTest, theListHoldsThePagesAskedForAndTheImportsAPageFollows)
{
    // 130 rows are enough for two full pages, with f1 the oldest, far beyond the first.
    seedImports(130, 0);
    TachoImportsLive live(*client, *repository, clock, companyId);
    live.start();
    ASSERT_TRUE(waitUntil([&] { return live.imports() && live.imports()->size() == kTachoImportCardsPage; }, 15000));
    // Counts the matches on the backend, not the cards loaded so far.
    EXPECT_EQ(live.counts().matching, 130);
    const QString oldest = seed.value(u"SELECT id::text FROM public.tacho_imports WHERE company_id = $1::uuid ORDER BY imported_at LIMIT 1"_qs,
        Json::array({companyId.toStdString()})).value_or(QString());
    EXPECT_FALSE(live.record(oldest)) << "past the first page";
    // Loads one import by its id beside the pages, so that a page showing it can find it although
    // the list has not reached it.
    live.follow(oldest);
    ASSERT_TRUE(waitUntil([&] { return live.record(oldest) != nullptr; }, 15000));
    EXPECT_EQ(live.record(oldest)->fileName, u"f1"_qs);
    EXPECT_EQ(live.imports()->size(), kTachoImportCardsPage) << "the list's pages are as they were";
    live.showMore();
    ASSERT_TRUE(waitUntil([&] { return live.imports()->size() == 2 * kTachoImportCardsPage; }, 15000));
    // The space is trimmed and case is ignored. Of f1 to f130, just f13 and f130 contain "f13",
    // which gives the 2 expected. The cards are named C13 and C130 and add nothing.
    live.setQuery(TachoImportFilter::all, u" F13"_qs);
    // The list and the counts are awaited together, so the checks below do not read the counts of
    // the earlier query.
    ASSERT_TRUE(waitUntil([&] { return live.imports()->size() == 2 && live.counts().matching == 2; }, 15000));
    EXPECT_EQ(live.counts().imports, 130);
    // f1 does not match "f13", so following is what keeps it available.
    EXPECT_TRUE(live.record(oldest)) << "followed whatever the search";
}

TEST_F(TachoImportsLiveTest, theListFollowsChangesTicksAndPassingFailures)
{
    seedImports(3, 0);
    TachoImportsLive live(*client, *repository, clock, companyId);
    live.start();
    ASSERT_TRUE(waitUntil([&] { return live.imports() && live.imports()->size() == 3; }, 15000));
    // Time for the channel to join (its join reloads once more); from then on changes arrive.
    waitUntil([] { return false; }, 1500);

    // A new import arrives through the change channel.
    const QByteArray bytes = cardFile(CardHolder{}, cardActivityData({syntheticDay(QDate(2024, 5, 1), 3, 10)}, 100));
    // Nothing here calls refresh and the clock stands still, so the fourth row can come in just
    // through the channel.
    ASSERT_TRUE(runTask(repository->saveImport(bytes, parsed(bytes))));
    ASSERT_TRUE(waitUntil([&] { return live.imports() && live.imports()->size() == 4; }, 15000));
    // The seeded rows are dated 2019 and this one is saved now, so it goes to the front.
    EXPECT_EQ(live.imports()->first().fileName, u"card.ddd"_qs) << "newest first";

    // The backend answers 503 for a while; the tick reloads every 300 s on the clock it was given:
    // the list stays and says that it could not be refreshed.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/tacho_imports_counts"}, {"status", 503},
        {"code", "XX000"}, {"message", "Service temporarily unavailable"}, {"times", -1}});
    // One second short of the interval, to show that the reload comes at 300 s and not before.
    clock.advance(kTachoRefreshInterval - std::chrono::seconds(1));
    // The condition is never true, so this is a plain pause of 300 ms in real time. It gives a
    // reload that came too early the chance to fail and show up below.
    waitUntil([] { return false; }, 300);
    EXPECT_FALSE(live.issue()) << "no reload before the tick";
    // The last second completes the interval: 299 + 1 = 300.
    clock.advance(std::chrono::seconds(1));
    // The fault hits just the counts call, yet the reload as a whole is reported as failed.
    ASSERT_TRUE(waitUntil([&] { return live.issue() == TachoImportsLoadIssue::refreshFailed; }, 15000));
    ASSERT_TRUE(live.imports());
    // The three seeded rows and the saved one are still there after the failed reload.
    EXPECT_EQ(live.imports()->size(), 4);

    // The next good reload clears it.
    seed.clearFaults();
    // Asked for directly, since the clock is not moved again and no tick would come.
    live.refresh();
    ASSERT_TRUE(waitUntil([&] { return !live.issue(); }, 15000));
}

TEST_F(TachoImportsLiveTest, inTheBackgroundNothingReloadsAndTheTickIsSkipped)
{
    seedImports(2, 0);
    // Declared before live, which is given a pointer to it, so it outlives live.
    AppLifecycle lifecycle;
    TachoImportsLive live(*client, *repository, clock, companyId, &lifecycle);
    int ticks = 0;
    // Counts the ticks that are announced, apart from what the list does, so a tick that is
    // skipped can be told from one that reloads nothing new.
    QObject::connect(&live.notifier(), &TachoImportSignals::ticked, [&] { ++ticks; });
    live.start();
    ASSERT_TRUE(waitUntil([&] { return live.imports() && live.imports()->size() == 2; }, 15000));
    // Lets the channel join and its extra reload finish in the foreground. A reload still on its
    // way could otherwise bring in the late row and blur the check.
    waitUntil([] { return false; }, 1500);

    // In the background a change, a request and the tick reload nothing, and nothing is kept for
    // later.
    lifecycle.setInForeground(false);
    // Written while in the background. The row is really in the table from here on, so any reload
    // that slipped through would show 3 imports.
    seed.exec(u"INSERT INTO public.tacho_imports (company_id, file_name, driver_card_number, imported_at, storage_path, content_sha256, "
              "byte_size, parser_version, parse_status) VALUES ($1::uuid, 'late', 'C9', now(), $1 || '/x/late', "
              "md5('late') || md5('late'), 10, 'v', 'parsed')"_qs,
        Json::array({companyId.toStdString()}));
    live.refresh();
    clock.advance(kTachoRefreshInterval);
    // A pause in real time, long enough for a wrong reload to arrive before the unchanged list is
    // checked.
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(live.imports()->size(), 2);
    EXPECT_EQ(ticks, 0);
    lifecycle.setInForeground(true);
    waitUntil([] { return false; }, 500);
    EXPECT_EQ(live.imports()->size(), 2) << "coming back is no reload of its own";

    // The next tick in the foreground counts and reloads.
    clock.advance(kTachoRefreshInterval);
    // The two seeded rows and the late one, which was waiting in the table for the next reload.
    ASSERT_TRUE(waitUntil([&] { return live.imports()->size() == 3; }, 15000));
    // One and not two: the tick that passed in the background is not made up for.
    EXPECT_EQ(ticks, 1);
}

TEST_F(TachoImportsLiveTest, theFirstLoadFailingShowsTheError)
{
    // Set before start(), so already the first load meets it and there is no earlier list to fall
    // back on.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/tacho_imports_counts"}, {"status", 503},
        {"code", "XX000"}, {"message", "Service temporarily unavailable"}, {"times", -1}});
    TachoImportsLive live(*client, *repository, clock, companyId);
    live.start();
    ASSERT_TRUE(waitUntil([&] { return live.error() != nullptr; }, 15000));
    EXPECT_FALSE(live.imports());
    // refreshFailed stands for a list that is kept but could not be renewed. Here there is no
    // list, so the failure is reported through error() instead.
    EXPECT_NE(live.issue(), TachoImportsLoadIssue::refreshFailed);
}

TEST_F(TachoImportsLiveTest, aSavedImportLoadsBackUnderItsOwnController)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Saved tachograph import could not be loaded:"));
    QList<CardDay> days = {syntheticDay(QDate(2024, 5, 1), 3, 10), syntheticDay(QDate(2024, 5, 2), 4, 20)};
    const QByteArray bytes = cardFile(CardHolder{}, cardActivityData(days, 200, 180));
    const TachoFile file = parsed(bytes);
    const std::optional<TachoSaveResult> saved = runTask(repository->saveImport(bytes, file));
    ASSERT_TRUE(saved);
    // Another card number and just one of the two days, so the second import differs from the
    // first and a mix-up between the controllers would show.
    const QByteArray other = cardFile(CardHolder{.cardNumber = "0000000999999900"}, cardActivityData({days[0]}, 100));
    const std::optional<TachoSaveResult> second = runTask(repository->saveImport(other, parsed(other)));
    ASSERT_TRUE(second);

    // Two controllers on one repository, each bound to its own import id, loading at the same
    // time.
    TachoImportDetailController first(*repository, clock, saved->importId);
    TachoImportDetailController next(*repository, clock, second->importId);
    first.load();
    first.load();  // only the newest load's answer counts
    next.load();
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<TachoStateLoaded>(first.state())
                                       && std::holds_alternative<TachoStateLoaded>(next.state()); }, 15000));
    const TachoFile& back = std::get<TachoStateLoaded>(first.state()).file;
    // The expectation starts from the parsed driver and drops the one field that is not stored, so
    // the other fields must come back unchanged.
    TachoDriver expected = file.driver;
    expected.issuingAuthority = std::nullopt;  // a card's authority is not kept with the import
    EXPECT_EQ(back.driver, expected);
    EXPECT_EQ(back.dailyRecords, file.dailyRecords) << "the days come back as they were parsed";
    EXPECT_EQ(back.cardValidTo, file.cardValidTo);
    // The second controller has its own card and not the first one's, although both loads
    // overlapped.
    EXPECT_EQ(std::get<TachoStateLoaded>(next.state()).file.driver.cardNumber, u"0000000999999900"_qs);

    // The controller already shows the import as loaded. The row is deleted through the
    // repository, and the controller meets that when it loads again.
    ASSERT_TRUE(runTask(repository->deleteImport(saved->importId)));
    first.load();
    // The first state is still the loaded one until the new load ends, so the error has to be
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<TachoStateError>(first.state()); }, 15000));
    EXPECT_EQ(std::get<TachoStateError>(first.state()).message, u"Failed to load saved import. The data may have been deleted."_qs);
}

} // namespace
} // namespace quorvane

// The RangeGPS and AdvanceGPS clients against their fakes on 127.0.0.1, the time on the manual
// clock: sign-in and its refusals, vehicles with telemetry, tachograph counters and the selected
// vehicle's driver, history in chunks with retries (Retry-After, 0.5/1 s, 2/4 s or longer when a rate limit asks), 401 signing the
// client out, time-outs, the DBID fallback, the provider's wall clock and calendar days, and no
// address or password in any failure.

#include "core/backend/BackendErrorClassification.h"
#include "core/runtime/DetachedTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TaskOutcome.h"
#include "domain/catalogue/DomainErrors.h"
#include "gps/accounts/GpsAccountRegistryImpl.h"
#include "gps/history/GpsProviderFailure.h"
#include "gps/providers/GpsProviderFactory.h"
#include "gps/providers/AdvanceGpsClient.h"
#include "gps/providers/AdvanceGpsFormat.h"
#include "gps/providers/GpsServiceSettings.h"
#include "gps/providers/RangeGpsClient.h"
#include "gps/tests/GpsTestAccounts.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/AdvanceGpsFake.h"
#include "testing/fakes/RangeGpsFake.h"
#include "gps/tests/GpsTestDrive.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing::AdvanceGpsFake;
using testing::HttpAnswer;
using testing::RangeGpsFake;

// Runs a client's task to its end on the manual clock and returns its value or lets its exception
// through. `step` goes on to driveOnClock: the tests with 600 s stalls pass 2 s instead of the
// default 500 ms, as minutes have to pass on the clock there.
template<typename T>
T drive(testing::ManualClock& clock, QCoro::Task<T> task, std::chrono::milliseconds step = 500ms)
{
    return testing::driveOnClock(clock, std::move(task), step);
}

// Reads an ISO instant from a literal. The parsed optional is dereferenced without a check, so the
// text has to be a valid ISO time.
Instant utc(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// A provider's client on its fake, on the manual clock from `start`, bound to one account.
template<typename Fake, typename Client>
struct ProviderFixture {
    // Sets the clock to the start and then binds the account id and label, which the vehicles
    // later carry as accountId and accountLabel. The client is not signed in yet: a test calls
    // signIn itself, so it can also look at the signed-out state.
    ProviderFixture(const char* start, const QString& account, const QString& label) : clock{utc(start)}
    {
        client.bindAccount(account, label);
    }
    // Gives the login's own result, so a refused password comes back as false and not as an
    // exception. The user is always the fake's own; a test can vary the password alone.
    bool signIn(const char* password = Fake::kPassword)
    {
        return drive(clock, client.login(QString::fromLatin1(Fake::kUser), QString::fromLatin1(password)));
    }
    // The history's end, each step of it into `events` when given.
    GpsHistoryProgress streamHistory(const GpsHistoryQuery& query, QList<GpsHistoryProgress>* events)
    {
        GpsHistoryListening listening;
        // The callback holds the caller's list by pointer, so the list has to outlive the stream;
        // driving the task to its end before returning sees to that. Without a list, onProgress
        // stays unset and just the final progress is returned.
        if (events)
            listening.onProgress = [events](const GpsHistoryProgress& e) { events->append(e); };
        return drive(clock, client.streamHistory(query, listening));
    }

    // The order of these four members matters. The fake is built on the server, and the client
    // takes the fake's host and a reference to the clock, so each must exist before the next one
    // needs it. Destruction runs the other way round and takes the client down first, while its
    // clock and server are still there.
    testing::FakeHttpServer server;
    Fake fake{server};
    testing::ManualClock clock;
    Client client{makeGpsServiceClient(fake.host(), std::nullopt, clock), clock};
};

// Starts the clock on 5 January 2025, later than the history ranges the tests ask for, which lie
// between 1 and 3 January. Each history call asks for vehicle 1001 without a choice of fields.
struct RangeFixture : ProviderFixture<RangeGpsFake, RangeGpsClient> {
    RangeFixture() : ProviderFixture("2025-01-05T00:00:00Z", u"acc-r"_s, u"Range main"_s) {}
    GpsHistoryProgress history(Instant from, Instant to, QList<GpsHistoryProgress>* events = nullptr)
    {
        return streamHistory(GpsHistoryQuery{u"1001"_s, from, to, std::nullopt, false}, events);
    }
};

// Goes through the client's states in order: signed out, refused, signed in, then listing and
// enriching. Fetching vehicles while signed out throws, whereas a wrong password gives false and
// leaves the client signed out.
TEST(RangeGpsClient, SignsInAndListsVehiclesWithTelemetryAndTheSelectedDriver)
{
    RangeFixture f;
    EXPECT_THROW(drive(f.clock, f.client.fetchVehicles()), GpsClientError);
    EXPECT_FALSE(f.signIn("wrong"));
    EXPECT_FALSE(f.client.isSignedIn());
    ASSERT_TRUE(f.signIn());
    // Signing in is itself a request for the device list. The `&` in the password has to travel as
    // %26, or it would end the parameter and the provider would see a shortened password.
    EXPECT_EQ(f.fake.requestLog().last(), u"/rangegps/atlas/fleet-range/devices?password=range-pass%261"_s);

    const QList<GpsVehicle> vehicles = drive(f.clock, f.client.fetchVehicles());
    ASSERT_EQ(vehicles.size(), 2);
    const GpsVehicle& named = vehicles[0];
    EXPECT_EQ(named.name, u"CA1234AB"_s);
    EXPECT_EQ(named.accountId, u"acc-r"_s);
    EXPECT_EQ(named.accountLabel, u"Range main"_s);
    EXPECT_EQ(named.lastReportAt, utc("2025-01-01T00:00:00Z"));
    EXPECT_DOUBLE_EQ(*named.odometerKm, 123456.789);
    ASSERT_TRUE(named.telemetry);
    EXPECT_TRUE(named.telemetry->warnings.oilPressure);
    ASSERT_EQ(named.telemetry->drivers.size(), 1);
    EXPECT_EQ(named.telemetry->drivers[0].driverName, u"Ivan Petrov"_s);
    EXPECT_EQ(named.telemetry->drivers[0].activityDurations.first().duration, u"2:05"_s);
    EXPECT_EQ(vehicles[1].name, u"Vehicle 1003"_s);

    // The selected vehicle gets its driver's tachograph totals.
    const GpsVehicle enriched = drive(f.clock, f.client.enrichVehicleDetails(named));
    const QList<GpsActivityDuration> totals = enriched.telemetry->drivers[0].activityDurations;
    ASSERT_EQ(totals.size(), 4);
    EXPECT_EQ(totals[0].duration, u"4:30"_s);
    EXPECT_EQ(totals[1].duration, u"0:45"_s);
    EXPECT_EQ(enriched.telemetry->drivers[0].remainingTimes->dayRemainingMinutes, 270);

    // One position of the wrong type makes the whole listing throw; the vehicle is not quietly
    // dropped from the list.
    f.fake.setMistypedPosition(true);
    EXPECT_THROW(drive(f.clock, f.client.fetchVehicles()), RangeGpsTypeError);
}

// The range is cut at UTC midnights, each window ending a second before the next begins, so no
// position is asked for twice. For example 1735689600 is 1 January 00:00:00 and 1735775999 is
// 23:59:59 of the same day.
TEST(RangeGpsClient, ThreeDaysArriveInDayWindowsAndARepeatAsksNothing)
{
    RangeFixture f;
    ASSERT_TRUE(f.signIn());
    f.fake.setPositionWithoutDateTime(true);
    QList<GpsHistoryProgress> events;
    const Instant from = utc("2025-01-01T00:00:00Z");
    const Instant to = utc("2025-01-03T23:59:59Z");
    const GpsHistoryProgress last = f.history(from, to, &events);
    EXPECT_EQ(f.fake.historyWindows(),
        (QList<QString>{u"1001/1735689600/1735775999"_s, u"1001/1735776000/1735862399"_s, u"1001/1735862400/1735948799"_s}));
    EXPECT_EQ(events.size(), 3);
    EXPECT_TRUE(last.isComplete);
    EXPECT_EQ(last.completedChunks, 3);
    // Each day's first position came without a time and so lies outside the range; the rest are
    // dated in UTC as the provider sends them.
    ASSERT_EQ(last.points.size(), 3 * 2879);
    EXPECT_EQ(last.points.first().happens, utc("2025-01-01T00:00:30Z"));
    EXPECT_EQ(last.points.last().happens, utc("2025-01-03T23:59:30Z"));

    // With the log emptied, any window found below would come from the repeat. The range ended
    // more than a day before the clock's time, and a minute later it is still answered without a
    // request.
    f.fake.clearLog();
    f.clock.advance(60s);
    f.history(from, to);
    EXPECT_TRUE(f.fake.historyWindows().isEmpty());
}

// The steps share one client, so its counters add up from step to step and their expected values
// depend on this order. Each step asks for a range not fetched before, since one already fetched
// would send no request and leave the queued answer unused. The 401 comes last because it ends the
// sign-in.
TEST(RangeGpsClient, RetriesFollowRetryAfterOrHalfASecondThenOneAnd401SignsOut)
{
    RangeFixture f;
    ASSERT_TRUE(f.signIn());
    const Instant from = utc("2025-01-02T00:00:00Z");
    // One refusal is queued, so the second request gets the fake's ordinary history: two requests,
    // no failed range and at least 3 s on the clock.
    f.fake.queueHistory({HttpAnswer::json(Json::object(), 429).withHeader("retry-after", "3")});
    const Instant started = f.clock.now();
    GpsHistoryProgress last = f.history(from, from.addSecs(3600));
    EXPECT_EQ(f.fake.historyWindows().size(), 2);
    EXPECT_GE(f.clock.now(), started.addSecs(3));
    EXPECT_TRUE(last.failedRanges.isEmpty());
    EXPECT_EQ(f.client.historyCoordinator().counters().pressureEvents, 1);

    // An hour's wait is past the base's longest: the window fails at once.
    f.fake.clearLog();
    f.fake.queueHistory({HttpAnswer::json(Json::object(), 429).withHeader("retry-after", "3600")});
    const Instant refused = f.clock.now();
    last = f.history(from.addSecs(3600), from.addSecs(5400));
    EXPECT_EQ(f.fake.historyWindows().size(), 1);
    ASSERT_EQ(last.failedRanges.size(), 1);
    EXPECT_LT(f.clock.now(), refused.addSecs(60));
    // Still 1 from the first step: a refusal that is given up at once is not counted as pressure.
    EXPECT_EQ(f.client.historyCoordinator().counters().pressureEvents, 1);

    f.fake.clearLog();
    f.fake.queueHistory({HttpAnswer::empty(500), HttpAnswer::empty(503), HttpAnswer::empty(500)});
    last = f.history(from.addSecs(7200), from.addSecs(9000));
    EXPECT_EQ(f.fake.historyWindows().size(), 3);
    ASSERT_EQ(last.failedRanges.size(), 1);
    // One retry after the 3 s wait plus two between these three requests make 3. The window
    // refused for an hour added none.
    EXPECT_EQ(f.client.historyCoordinator().counters().retries, 3);

    f.fake.clearLog();
    // A 404 is final: one request and a failed range, with no second attempt.
    f.fake.queueHistory({HttpAnswer::empty(404)});
    last = f.history(from.addSecs(10000), from.addSecs(11000));
    EXPECT_EQ(f.fake.historyWindows().size(), 1);
    EXPECT_EQ(last.failedRanges.size(), 1);

    f.fake.clearLog();
    // The first 401 is enough here: it is not retried, and the client is signed out afterwards.
    f.fake.queueHistory({HttpAnswer::json(Json{{"error", "expired"}}, 401)});
    last = f.history(from.addSecs(20000), from.addSecs(21000));
    EXPECT_EQ(f.fake.historyWindows().size(), 1);
    EXPECT_FALSE(f.client.isSignedIn());
    try {
        // This minute lies in the range fetched in the first step, yet the signed-out client
        // throws and does not answer from what it holds.
        drive(f.clock, f.client.streamHistory(GpsHistoryQuery{u"1001"_s, from, from.addSecs(60)}, {}));
        FAIL() << "no failure";
    } catch (const GpsClientError& e) {
        EXPECT_EQ(e.toString(), u"Not authenticated"_s);
    }
}

// Calls fetchHistoryWindow directly, where the failure is thrown to the caller; through
// streamHistory a failed window would show up as an entry in failedRanges.
TEST(RangeGpsClient, AStalledWindowTimesOutThreeTimesWithoutTheAddress)
{
    RangeFixture f;
    ASSERT_TRUE(f.signIn());
    // One stall for each of the three attempts. With fewer, a later attempt would get the fake's
    // ordinary history and the window would succeed.
    f.fake.queueHistory({HttpAnswer::empty(200).after(600s), HttpAnswer::empty(200).after(600s),
        HttpAnswer::empty(200).after(600s)});
    const Instant from = utc("2025-01-02T00:00:00Z");
    std::exception_ptr failure;
    try {
        drive(f.clock, f.client.fetchHistoryWindow(u"1001"_s, GpsHistoryInterval{from, from.addSecs(600)}), 2s);
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    const QString text = failureText(failure);
    EXPECT_EQ(text, u"GPS provider=range operation=history error=GpsRequestTimeout"_s);
    EXPECT_EQ(f.fake.historyWindows().size(), 3);
    EXPECT_FALSE(text.contains(u"range-pass"_s));
    EXPECT_FALSE(text.contains(u"fleet-range"_s));
}

// Tells two endings apart that both leave a request without an answer. Disposing the client must
// count as an abort, while a connection lost on its own must stay a provider failure.
TEST(RangeGpsClient, AWindowInFlightWhenTheClientGoesEndsAsAnAbortAndALostConnectionStaysAFailure)
{
    const struct {
        const char* name;
        bool disposed; // the client disposed while the provider holds the answer, else the connection lost
        bool aborted;
        QString failure;
    } cases[] = {
        {"disposed mid-request", true, true, u"Request aborted by `abortTrigger`"_s},
        {"the connection lost on every attempt", false, false, u"GPS provider=range operation=history error=GpsConnectionFailure"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RangeFixture f;
        ASSERT_TRUE(f.signIn());
        if (c.disposed)
            f.fake.queueHistory({HttpAnswer::empty(200).after(600s)});
        else
            // Enough for every attempt, the network layer's own resends on a fresh connection too.
            f.fake.queueHistory(QList<HttpAnswer>(12, HttpAnswer::closeConnection()));
        const Instant from = utc("2025-01-02T00:00:00Z");
        // Shared with the detached task, so the outcome stays valid for whichever of the two lasts
        // longer, also when a failed assertion leaves the test early.
        auto outcome = std::make_shared<TaskOutcome<QList<GpsHistoryPoint>>>();
        detail::detachSelfContained(settle(f.client.fetchHistoryWindow(u"1001"_s, GpsHistoryInterval{from, from.addSecs(600)}), outcome));
        if (c.disposed) {
            // Disposal has to wait until the request has reached the fake; before that there would
            // be no request in flight to abort.
            ASSERT_TRUE(testing::waitUntil([&] { return f.fake.historyWindows().size() == 1; }));
            EXPECT_FALSE(outcome->done);
            f.client.dispose();
            // Nothing runs between the disposal and this check, neither the clock nor a wait, so
            // the task must have ended within dispose() itself.
            ASSERT_TRUE(outcome->done) << "ended inside the disposal";
        } else {
            // Each pause between the attempts (a second or two, where a request's deadline is a
            // minute away) passes on the clock.
            const auto untilNext = [&] {
                const auto due = f.clock.nextDue();
                return due ? std::optional(std::chrono::microseconds(due->microsSinceEpoch() - f.clock.now().microsSinceEpoch()))
                           : std::nullopt;
            };
            // Each round waits for the task to end or for a pause to be due within 5 s, and then
            // moves the clock exactly that far. An entry further off is the deadline of a request
            // still under way; moving to it would turn the lost connection into a time-out. Five
            // rounds limit the loop, and the assertion after it catches a task that has not ended
            // by then.
            for (int i = 0; i < 5 && !outcome->done; ++i) {
                ASSERT_TRUE(testing::waitUntil([&] { return outcome->done || (untilNext() && *untilNext() <= 5s); }, 10000));
                if (!outcome->done)
                    f.clock.advance(*untilNext());
            }
            ASSERT_TRUE(outcome->done);
        }
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(isAbortedRequestError(outcome->error), c.aborted);
        EXPECT_EQ(failureText(outcome->error).toStdString(), c.failure.toStdString());
    }
}

// Starts the clock on 20 January 2025, after the history ranges used below. Unlike the other
// fixture, its history call takes the vehicle and, if wanted, the fields to ask for.
struct AdvanceFixture : ProviderFixture<AdvanceGpsFake, AdvanceGpsClient> {
    AdvanceFixture() : ProviderFixture("2025-01-20T00:00:00Z", u"acc-a"_s, u"Advance main"_s) {}
    GpsHistoryProgress history(const char* vehicle, Instant from, Instant to, QList<GpsHistoryProgress>* events = nullptr,
        std::optional<QString> fields = std::nullopt)
    {
        return streamHistory(GpsHistoryQuery{QString::fromLatin1(vehicle), from, to, fields, false}, events);
    }
};

// The two sets differ in the `app` parameter, which only the first one carries. A wrong password
// is refused by both, so it costs two requests before signIn gives false.
TEST(AdvanceGpsClient, TheSecondParameterSetSignsInWhenTheFirstIsRefused)
{
    AdvanceFixture f;
    f.fake.setRefuseFirstSignInSet(true);
    ASSERT_TRUE(f.signIn());
    const QList<QUrlQuery> tries = f.fake.requestsOf(u"api_get_users"_s);
    ASSERT_EQ(tries.size(), 2);
    EXPECT_TRUE(tries[0].hasQueryItem(u"app"_s));
    EXPECT_FALSE(tries[1].hasQueryItem(u"app"_s));
    EXPECT_EQ(tries[1].queryItemValue(u"password"_s, QUrl::FullyDecoded), u"adv pass+2"_s);

    AdvanceFixture wrong;
    EXPECT_FALSE(wrong.signIn("nope"));
    EXPECT_EQ(wrong.fake.requests().size(), 2);
    EXPECT_FALSE(wrong.client.isSignedIn());
    EXPECT_THROW(drive(wrong.clock, wrong.client.fetchVehicles()), GpsClientError);
    // Signed out, fuelUsed gives no value, whereas fetchVehicles on the same client throws.
    EXPECT_EQ(drive(wrong.clock, wrong.client.fuelUsed(u"V-1"_s, wrong.clock.now().addSecs(-86400), wrong.clock.now())),
        std::nullopt);
}

TEST(AdvanceGpsClient, VehiclesFillTheDbidsAndFortyDaysArriveInEightWindows)
{
    AdvanceFixture f;
    ASSERT_TRUE(f.signIn());
    // Both fetches are started before either is driven, so the second finds the first one's
    // request still open and shares its answer.
    auto first = f.client.fetchVehicles();
    auto second = f.client.fetchVehicles();
    const QList<GpsVehicle> vehicles = drive(f.clock, std::move(first));
    drive(f.clock, std::move(second));
    EXPECT_EQ(f.fake.requestsOf(u"api_get_users"_s).size(), 2); // the sign-in and one shared list
    ASSERT_EQ(vehicles.size(), 2);
    EXPECT_EQ(vehicles[1].plate, u"CB 2222, BB"_s);
    EXPECT_EQ(vehicles[0].tachoCddt, u"4:30"_s);
    EXPECT_EQ(vehicles[0].accountLabel, u"Advance main"_s);
    // The listing supplies the DBIDs: V-2 becomes 502. A value that is a DBID already, such as
    // 501, comes back unchanged.
    EXPECT_EQ(f.client.resolveDbid(u"V-2"_s), u"502"_s);
    EXPECT_EQ(f.client.resolveDbid(u"501"_s), u"501"_s);
    EXPECT_EQ(f.fake.requestsOf(u"api_get_users"_s).last().queryItemValue(u"fields"_s, QUrl::FullyDecoded),
        advanceGpsVehicleColumns().join(u','));

    QList<GpsHistoryProgress> events;
    const Instant from = utc("2024-11-30T23:00:00Z"); // 1 December 00:00 on the provider's clock
    // Forty days less a second, so that the range ends at 23:59:59 on the provider's clock and
    // divides into eight windows of five days. A second more would reach into the 41st day.
    const Instant to = from.addSecs(40 * 86400 - 1);
    // The fields are named in an order of their own here, but the request is expected to carry the
    // default list.
    const GpsHistoryProgress last = f.history("V-1", from, to, &events, u"lat,happens,cb_kmmeter,lon"_s);
    const QList<QUrlQuery> windows = f.fake.requestsOf(u"api_get_detailed_history"_s);
    ASSERT_EQ(windows.size(), 8);
    EXPECT_EQ(windows[0].queryItemValue(u"start_date"_s, QUrl::FullyDecoded), u"2024-12-01 00:00:00"_s);
    EXPECT_EQ(windows[0].queryItemValue(u"end_date"_s, QUrl::FullyDecoded), u"2024-12-05 23:59:59"_s);
    EXPECT_EQ(windows[0].queryItemValue(u"fields"_s, QUrl::FullyDecoded), advanceGpsDefaultHistoryFields());
    EXPECT_EQ(events.size(), 8);
    EXPECT_TRUE(last.isComplete);
    EXPECT_EQ(last.completedChunks, 8);
    // A position each 30 s gives 2880 a day, with none lost or doubled where windows meet. The
    // last is at 23:59:30, which is 29 s before the range's end.
    ASSERT_EQ(last.points.size(), 40 * 2880);
    EXPECT_EQ(last.points.first().happens, from);
    EXPECT_EQ(last.points.last().happens, to.addSecs(-29));

    // Without a header row the requested columns name the cells.
    f.fake.setHistoryHeader(false);
    const GpsHistoryProgress bare = f.history("V-2", utc("2024-07-01T10:00:00Z"), utc("2024-07-01T10:10:00Z"));
    // Ten minutes at 30 s make 20 steps and so 21 points, as both ends count.
    ASSERT_EQ(bare.points.size(), 21);
    EXPECT_EQ(bare.points.first().happens, utc("2024-07-01T10:00:00Z"));
    EXPECT_TRUE(bare.points.first().hasSpeed);
}

// An empty answer and a refusal take different paths. Empty answers lead to another way of asking,
// while refusals repeat the request after a pause and in the end fail the window.
TEST(AdvanceGpsClient, EmptyAnswersFallBackToTheDbidAndRefusalsRetryThenSignOut)
{
    AdvanceFixture f;
    ASSERT_TRUE(f.signIn());
    f.fake.setEmptyHistoryById(true);
    const GpsHistoryProgress found = f.history("V-1", utc("2025-01-10T10:00:00Z"), utc("2025-01-10T10:05:00Z"));
    // Five minutes at 30 s, both ends counted: 300 / 30 + 1 = 11.
    EXPECT_EQ(found.points.size(), 11);
    const QList<QUrlQuery> asked = f.fake.requestsOf(u"api_get_detailed_history"_s);
    ASSERT_EQ(asked.size(), 3); // by id, by id again, then by DBID with the fields
    EXPECT_EQ(asked[2].queryItemValue(u"dbid"_s, QUrl::FullyDecoded), u"501"_s);
    EXPECT_TRUE(asked[2].hasQueryItem(u"fields"_s));
    f.fake.setEmptyHistoryById(false);

    // "Invalid vehicle" three times, 2 s and 4 s apart: the window is reported failed.
    f.fake.clearLog();
    const Instant started = f.clock.now();
    const GpsHistoryProgress refused = f.history("V-9", utc("2025-01-11T10:00:00Z"), utc("2025-01-11T10:05:00Z"));
    EXPECT_EQ(f.fake.requestsOf(u"api_get_detailed_history"_s).size(), 3);
    EXPECT_GE(f.clock.now(), started.addSecs(6));
    ASSERT_EQ(refused.failedRanges.size(), 1);
    // Both come from the refused window. The extra requests of the DBID fallback above were not
    // counted as retries.
    EXPECT_EQ(f.client.historyCoordinator().counters().retries, 2);

    // Three are queued so that a repeated attempt meets a 401 again and not the fake's ordinary
    // history. The window is reported as failed and the client ends signed out.
    f.fake.queueHistory({HttpAnswer::text("denied", 401), HttpAnswer::text("denied", 401), HttpAnswer::text("denied", 401)});
    const GpsHistoryProgress signedOut = f.history("V-1", utc("2025-01-12T10:00:00Z"), utc("2025-01-12T10:05:00Z"));
    EXPECT_EQ(signedOut.failedRanges.size(), 1);
    EXPECT_FALSE(f.client.isSignedIn());
}

// Unlike a 401, time-outs do not sign the client out, even when each attempt ends in one.
TEST(AdvanceGpsClient, AStalledWindowTimesOutAfterSixtySecondsThreeTimesWithoutTheLogin)
{
    AdvanceFixture f;
    ASSERT_TRUE(f.signIn());
    // Signing in left its own requests in the log, so it is emptied before the history is counted.
    f.fake.clearLog();
    f.fake.queueHistory({HttpAnswer::empty(200).after(600s), HttpAnswer::empty(200).after(600s),
        HttpAnswer::empty(200).after(600s)});
    const Instant from = utc("2025-01-10T10:00:00Z");
    const Instant started = f.clock.now();
    std::exception_ptr failure;
    try {
        drive(f.clock, f.client.fetchHistoryChunk(u"V-1"_s, GpsHistoryInterval{from, from.addSecs(300)},
                           advanceGpsDefaultHistoryFields(), false), 2s);
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    const QString text = failureText(failure);
    EXPECT_EQ(text, u"GPS provider=advance operation=history error=GpsRequestTimeout"_s);
    EXPECT_FALSE(text.contains(QLatin1String(AdvanceGpsFake::kPassword)));
    EXPECT_FALSE(text.contains(QLatin1String(AdvanceGpsFake::kUser)));
    EXPECT_EQ(f.fake.requestsOf(u"api_get_detailed_history"_s).size(), 3);
    // Three deadlines of 60 s and the pauses of 2 s and 4 s between them, not the stalls' 600 s.
    EXPECT_GE(f.clock.now(), started.addSecs(3 * 60 + 6));
    EXPECT_LT(f.clock.now(), started.addSecs(600));
    EXPECT_EQ(f.client.historyCoordinator().counters().retries, 2);
    EXPECT_TRUE(f.client.isSignedIn());
}

TEST(AdvanceGpsClient, ARateLimitedWindowWaitsWhatRetryAfterAsksUpToTheBasesLongestWait)
{
    // One row of the table: what the fake answers, and what that must cost in requests, pauses and
    // clock time. Where the window is fetched, `requests` is one more than `refusals`; where it
    // fails, the two are equal.
    struct Case {
        const char* name;
        int status;
        QByteArray retryAfter; // empty: an HTTP date `dateIn` seconds from the start
        std::int64_t dateIn;
        int refusals;
        int requests;          // history requests in all
        int retries;           // pauses counted by the coordinator
        // The lower limit shows that the wait was kept, the upper one that nothing longer was
        // added.
        std::int64_t atLeast;  // seconds on the clock before the window ends
        std::int64_t below;
        bool fetched;
    };
    // Each pause is the longer of Retry-After and the client's own 2 s, then 4 s. "9" twice gives
    // 18 s; "1" gives the own 2 s; "3" gives 3 + 4 = 7 s. The date 12 s ahead is nearly reached at
    // the second refusal, so the own 4 s follow, about 16 s in all. The lower limit there is 15
    // because an HTTP date drops fractions of a second. "120" exceeds 30 s and fails with no
    // pause.
    const QList<Case> cases{
        {"seconds longer than the own pauses", 429, "9", 0, 2, 3, 2, 18, 25, true},
        {"an HTTP date 12 s on, then the own 4 s", 503, "", 12, 2, 3, 2, 15, 22, true},
        {"shorter than the own pause", 429, "1", 0, 1, 2, 1, 2, 6, true},
        {"a date already past", 503, "", -3600, 1, 2, 1, 2, 6, true},
        {"past the base's 30 s", 429, "120", 0, 1, 1, 0, 0, 2, false},
        {"three refusals: the last one stands", 429, "3", 0, 3, 3, 2, 7, 12, false},
    };
    const Instant from = utc("2025-01-10T10:00:00Z");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each row, so that the retry counter starts at zero and no queued
        // answer is left over.
        AdvanceFixture f;
        ASSERT_TRUE(f.signIn());
        f.fake.clearLog();
        const Instant started = f.clock.now();
        // HTTP dates need English day and month names and GMT, hence the C locale and UTC whatever
        // the machine's settings. The date is worked out once from `started` and queued for each
        // refusal, so it comes closer as the clock moves on.
        const QByteArray retryAfter = !c.retryAfter.isEmpty() ? c.retryAfter
            : QLocale::c()
                  .toString(started.toDateTime().toUTC().addSecs(c.dateIn), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'"_s)
                  .toLatin1();
        f.fake.queueRateLimit(c.status, retryAfter, c.refusals);
        std::exception_ptr failure;
        QList<GpsHistoryPoint> points;
        try {
            points = drive(f.clock, f.client.fetchHistoryChunk(u"V-1"_s, GpsHistoryInterval{from, from.addSecs(300)},
                                        advanceGpsDefaultHistoryFields(), false));
        } catch (...) {
            failure = std::current_exception();
        }
        EXPECT_EQ(f.fake.requestsOf(u"api_get_detailed_history"_s).size(), c.requests);
        EXPECT_EQ(f.client.historyCoordinator().counters().retries, c.retries);
        EXPECT_GE(f.clock.now(), started.addSecs(c.atLeast));
        EXPECT_LT(f.clock.now(), started.addSecs(c.below));
        if (c.fetched) {
            EXPECT_FALSE(failure);
            EXPECT_EQ(points.size(), 11);
        } else {
            ASSERT_TRUE(failure);
            // When the provider did answer, the text carries the status as well; the time-out's
            // text has none.
            EXPECT_EQ(failureText(failure),
                u"GPS provider=advance operation=history status=%1 error=HttpResponse"_s.arg(c.status));
        }
        EXPECT_TRUE(f.client.isSignedIn());
    }
}

// Both instants are near midnight, so the dates show which clock was used. 23:30 UTC on 31
// December is 00:30 on 1 January for the provider, an hour ahead, and the statistics start on that
// day. 22:30 UTC on 5 January is 23:30 there and stays on the 5th.
TEST(AdvanceGpsClient, DailyStatisticsAskTheProvidersCalendarDays)
{
    AdvanceFixture f;
    ASSERT_TRUE(f.signIn());
    const std::optional<double> used =
        drive(f.clock, f.client.fuelUsed(u"V-1"_s, utc("2024-12-31T23:30:00Z"), utc("2025-01-05T22:30:00Z")));
    EXPECT_EQ(used, 22.5);
    const QList<QUrlQuery> asked = f.fake.requestsOf(u"api_statistic_daily"_s);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].queryItemValue(u"dbid"_s, QUrl::FullyDecoded), u"501"_s);
    EXPECT_EQ(asked[0].queryItemValue(u"start_date"_s, QUrl::FullyDecoded), u"2025-01-01"_s);
    EXPECT_EQ(asked[0].queryItemValue(u"end_date"_s, QUrl::FullyDecoded), u"2025-01-05"_s);
}

GpsAccount fakeAccount(const char* id, GpsProvider provider, const char* username)
{
    return testing::enabledGpsAccount(QString::fromLatin1(id), provider, QString::fromLatin1(username), QString::fromLatin1(id));
}

// Runs two registries one after the other on the same stores, as two starts of the program would.
// What the second knows of the accounts has to come from the preferences and secrets alone.
TEST(GpsAccountsOverFakes, BothProvidersConnectRememberAndSignInAgainAtTheNextStart)
{
    testing::FakeHttpServer server;
    RangeGpsFake range{server};
    AdvanceGpsFake advance{server};
    testing::ManualClock clock{utc("2025-01-05T00:00:00Z")};
    // Both stores are declared outside the registries and so outlive the first one.
    testing::MemoryPreferenceStore preferences;
    MemorySecureKeyValueStore secrets;
    auto factory = std::make_shared<ServiceGpsProviderClientFactory>(
        GpsServiceSettings{range.host(), std::nullopt, advance.host(), std::nullopt}, clock);
    // Builds a fresh registry on each call, holding the shared stores and clock by reference.
    const auto registry = [&] {
        return std::make_unique<ScopedGpsAccountRegistry>(std::make_unique<GpsCredentialStore>(u"company_c.user_u"_s,
                                                              [] { return true; }, preferences.factory(), secrets, clock),
            factory, clock, [] { return 1.0; }, GpsPlaceLabeller());
    };
    const GpsAccount rangeAccount = fakeAccount("r-1", GpsProvider::rangeGps, RangeGpsFake::kUser);
    const GpsAccount advanceAccount = fakeAccount("a-1", GpsProvider::advanceGps, AdvanceGpsFake::kUser);
    {
        auto first = registry();
        // The block ends the first registry before the second is made, so no signed-in client
        // carries over.
        ASSERT_TRUE(drive(clock, first->connectAccount(rangeAccount, QString::fromLatin1(RangeGpsFake::kPassword), true)));
        ASSERT_TRUE(drive(clock, first->connectAccount(advanceAccount, QString::fromLatin1(AdvanceGpsFake::kPassword), true)));
        // A refused login gives false. Although it too was to be remembered, a-2 must not turn up
        // in the next start's report.
        EXPECT_FALSE(drive(clock, first->connectAccount(fakeAccount("a-2", GpsProvider::advanceGps, "x"), u"y"_s, true)));
    }
    // The preferences must hold neither password in readable form, though both accounts were to be
    // remembered.
    for (const QVariant& value : preferences.values) {
        EXPECT_FALSE(value.toString().contains(QString::fromLatin1(RangeGpsFake::kPassword)));
        EXPECT_FALSE(value.toString().contains(QString::fromLatin1(AdvanceGpsFake::kPassword)));
    }

    auto next = registry();
    const auto report = drive(clock, next->signInRememberedAccountsReport());
    // No value beside an account id means that it signed in without an error.
    EXPECT_EQ(report, (QMap<QString, std::optional<QString>>{{u"a-1"_s, std::nullopt}, {u"r-1"_s, std::nullopt}}));
    // The key joins provider, account and vehicle id. It picks the one vehicle that gets its
    // driver's tachograph totals; the next vehicle of the same account keeps the durations from
    // the listing, as their different keys show.
    const LiveVehiclesResult live = drive(clock, next->loadAllVehicles(false, u"rangeGps|r-1|1001"_s));
    EXPECT_TRUE(live.accountErrors.isEmpty());
    ASSERT_EQ(live.vehicles.size(), 4);
    EXPECT_EQ(live.vehicles[0].accountId, u"r-1"_s);
    EXPECT_EQ(live.vehicles[0].telemetry->drivers[0].activityDurations[0].key, u"api_drive"_s); // the selected one
    EXPECT_EQ(live.vehicles[1].telemetry->drivers[0].activityDurations[0].key, u"drive_from_break"_s);
    EXPECT_EQ(live.vehicles[2].accountId, u"a-1"_s);
    EXPECT_EQ(live.vehicles[2].plate, u"CA1111AA"_s);
    const QList<GpsHistoryPoint> track =
        drive(clock, next->history(u"a-1"_s, u"V-1"_s, utc("2025-01-03T10:00:00Z"), utc("2025-01-03T10:10:00Z")));
    EXPECT_EQ(track.size(), 21);
}

} // namespace
} // namespace quorvane

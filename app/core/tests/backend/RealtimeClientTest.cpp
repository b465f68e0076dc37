/*
 * Runs the realtime client against an in-process Phoenix server over a real socket, while time
 * comes from a clock moved by hand. Two kinds of waiting are therefore mixed: `waitUntil` lets
 * socket traffic arrive, and `clock.advance` fires time-outs, heartbeats and reconnect pauses. A
 * test has to wait for the traffic that starts a timer before it advances the clock. The server
 * records the frames it receives and the number of connections, and the subscribe callback
 * collects the statuses, so assertions cover both ends of the socket.
 */
#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/tests/backend/FakePhoenixServer.h"
#include "core/tests/backend/TestPrinters.h"
#include "testing/ManualClock.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::FakePhoenixServer;
using testing::ManualClock;
using testing::waitUntil;

// The declaration order matters: `config` needs the address of the running `server`, and
// `realtime` is built from `config` and `clock`.
class RealtimeClientTest : public ::testing::Test {
protected:
    ManualClock clock;
    FakePhoenixServer server;
    BackendConfig config{server.httpUrl(), "anon-key"};
    RealtimeClient realtime{config, clock};
    QList<std::pair<RealtimeSubscribeStatus, QString>> statuses;

    // Appends each status with its message, so the list is a history in order of arrival. The
    // callback captures the fixture and may be given to several channels, whose statuses then
    // share one list.
    RealtimeChannel::StatusCallback recordStatus()
    {
        return [this](RealtimeSubscribeStatus status, const QString& message) { statuses.append({status, message}); };
    }
    // Looks through the whole history, not at the latest status. Once `subscribed` has been seen
    // it stays true, so it cannot be used to wait for a second join unless the list was cleared;
    // the tests count `phx_join` frames for that.
    bool hasStatus(RealtimeSubscribeStatus status) const
    {
        return std::any_of(statuses.begin(), statuses.end(), [&](const auto& s) { return s.first == status; });
    }
};

TEST_F(RealtimeClientTest, JoinsWithBindingsAndRoutesChangesByBindingId)
{
    QList<Json> all;
    QList<Json> updates;
    auto* channel = realtime.channel("dispatcher-driver:T1");
    // The filter is the optional last argument. The first binding has one and the second does not,
    // and the expected join below accordingly has no "filter" entry for "trips".
    channel->onPostgresChanges("*", "driver_assignments", [&](const Json& c) { all.append(c); }, "trip_id=eq.T1")
        .onPostgresChanges("UPDATE", "trips", [&](const Json& c) { updates.append(c); })
        .subscribe(recordStatus());
    ASSERT_TRUE(waitUntil([&] { return hasStatus(RealtimeSubscribeStatus::subscribed); }));

    const QUrlQuery query(server.requestUrls.value(0));
    EXPECT_EQ(server.requestUrls.value(0).path(), "/realtime/v1/websocket");
    EXPECT_EQ(query.queryItemValue("apikey"), "anon-key");
    EXPECT_EQ(query.queryItemValue("vsn"), "1.0.0");

    const Json join = server.framesWithEvent("phx_join").value(0);
    EXPECT_EQ(join["topic"], "realtime:dispatcher-driver:T1");
    // The join frame starts its own join, so its two references are equal.
    EXPECT_EQ(join["ref"], join["join_ref"]);
    // The bindings must appear in the order of the `onPostgresChanges` calls, since the changes
    // pushed below are addressed by the ids 1000 for the first and 1001 for the second. Until
    // `setAuth` is called, the access token is the anon key.
    EXPECT_EQ(join["payload"], Json::parse(R"({"config":{"broadcast":{"ack":false,"self":false},
        "presence":{"key":""},
        "postgres_changes":[{"event":"*","schema":"public","table":"driver_assignments","filter":"trip_id=eq.T1"},
                            {"event":"UPDATE","schema":"public","table":"trips"}],
        "private":false},"access_token":"anon-key"})"));
    EXPECT_EQ(channel->state(), RealtimeChannel::State::joined);

    const Json insert = Json::parse(R"({"schema":"public","table":"driver_assignments","type":"INSERT",
        "commit_timestamp":"2025-03-01T10:00:00Z","record":{"id":"a1"},"old_record":{},"columns":[],"errors":null})");
    // Id 1000 is the "*" binding on "driver_assignments", so this insert belongs in `all`.
    server.push("realtime:dispatcher-driver:T1", "postgres_changes", {{"ids", {1000}}, {"data", insert}});
    Json insertOnTrips = insert;
    insertOnTrips["table"] = "trips";
    // Id 1001 is the UPDATE binding. An INSERT sent to it must be dropped, so the id alone is not
    // enough for delivery.
    server.push("realtime:dispatcher-driver:T1", "postgres_changes", {{"ids", {1001}}, {"data", insertOnTrips}});
    Json update = insertOnTrips;
    update["type"] = "UPDATE";
    server.push("realtime:dispatcher-driver:T1", "postgres_changes", {{"ids", {1001}}, {"data", update}});
    server.push("realtime:other", "postgres_changes", {{"ids", {1000}}, {"data", insert}});
    // One socket keeps the order of its frames: once the update has arrived, the two inserts
    // pushed before it have been handled too, and the sizes can be checked without more waiting.
    ASSERT_TRUE(waitUntil([&] { return updates.size() == 1; }));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0]["record"]["id"], "a1");
    EXPECT_EQ(updates[0]["type"], "UPDATE");
}

TEST_F(RealtimeClientTest, JoinFailuresAndTimeOutsReachTheCaller)
{
    // Only the topic "realtime:bad" is refused, and the returned text is what the caller gets as
    // the message of `channelError`.
    server.joinRefusal = [](const Json& join) {
        return join["topic"] == "realtime:bad" ? QStringLiteral("Invalid filter") : QString();
    };
    realtime.channel("bad")->onPostgresChanges("*", "nope", {}, "x=gt.1").subscribe(recordStatus());
    ASSERT_TRUE(waitUntil([&] { return !statuses.isEmpty(); }));
    EXPECT_EQ(statuses[0], std::make_pair(RealtimeSubscribeStatus::channelError, QString("Invalid filter")));

    statuses.clear();
    server.answerJoins = false;
    auto* silent = realtime.channel("silent");
    silent->onPostgresChanges("*", "trips", {}).subscribe(recordStatus());
    // The two joins are the refused one and the one for "silent". The clock may move only after
    // the second was sent, because the join time-out runs from there.
    ASSERT_TRUE(waitUntil([&] { return server.framesWithEvent("phx_join").size() == 2; }));
    // The join time-out is 10 s: nothing is reported at 9999 ms, and the next millisecond brings
    // `timedOut`.
    clock.advance(9999ms);
    EXPECT_TRUE(statuses.isEmpty());
    clock.advance(1ms);
    // No `waitUntil` is needed here, as due timers run inside `clock.advance`.
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_EQ(statuses[0].first, RealtimeSubscribeStatus::timedOut);

    // It joins again after the back-off, and this time the server answers.
    server.answerJoins = true;
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return hasStatus(RealtimeSubscribeStatus::subscribed); }));
    // One join for "bad" and two for "silent": the timed-out join was repeated, the refused one
    // was not.
    EXPECT_EQ(server.framesWithEvent("phx_join").size(), 3);
}

TEST_F(RealtimeClientTest, HeartbeatsKeepTheSocketAndASilentServerIsLeftAndRejoined)
{
    realtime.channel("work-order-list-cache-invalidation")->onPostgresChanges("*", "trips", {}).subscribe(recordStatus());
    ASSERT_TRUE(waitUntil([&] { return hasStatus(RealtimeSubscribeStatus::subscribed); }));
    // Heartbeats go out every 25 s of the manual clock.
    clock.advance(25s);
    ASSERT_TRUE(waitUntil([&] { return server.framesWithEvent("heartbeat").size() == 1; }));
    const Json beat = server.framesWithEvent("heartbeat")[0];
    EXPECT_EQ(beat["topic"], "phoenix");
    EXPECT_EQ(beat["payload"], Json::object());
    // The predicate never holds, so this just lets the socket work for the whole time. Without the
    // reply, the next beat would find this one unanswered and the connection would be dropped one
    // round too early.
    waitUntil([] { return false; }, 50); // let the reply arrive

    server.answerHeartbeats = false;
    clock.advance(25s);
    ASSERT_TRUE(waitUntil([&] { return server.framesWithEvent("heartbeat").size() == 2; }));
    // Traced on the clock: the beat at 25 s is answered, the beat at 50 s is not, and at 75 s the
    // client closes the socket because a reply is still outstanding.
    clock.advance(25s); // the second beat went unanswered: the connection is given up
    ASSERT_TRUE(waitUntil([&] { return !realtime.isConnected(); }));
    // Counts connections made so far, not open ones, so it is still 1 after the close and becomes
    // 2 with the reconnect.
    EXPECT_EQ(server.connections, 1);
    clock.advance(1s); // first reconnect pause
    ASSERT_TRUE(waitUntil([&] { return server.connections == 2 && server.framesWithEvent("phx_join").size() == 2; }));
}

TEST_F(RealtimeClientTest, ADroppedSocketIsReconnectedWithBackOffAndChannelsRejoined)
{
    realtime.channel("c")->onPostgresChanges("*", "trips", {}).subscribe(recordStatus());
    ASSERT_TRUE(waitUntil([&] { return hasStatus(RealtimeSubscribeStatus::subscribed); }));
    server.dropConnections();
    // The reconnect pause starts when the client notices the drop. Advancing the clock before that
    // would use up the time without a timer to fire.
    ASSERT_TRUE(waitUntil([&] { return !realtime.isConnected(); }));
    clock.advance(999ms);
    // Gives a reconnect that came too early a chance to reach the server, so that the count below
    // means something.
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(server.connections, 1);
    clock.advance(1ms);
    // The join is sent only over an open connection, so after this wait the number of connections
    // can be checked at once.
    ASSERT_TRUE(waitUntil([&] { return server.framesWithEvent("phx_join").size() == 2; }));
    EXPECT_EQ(server.connections, 2);
}

TEST_F(RealtimeClientTest, TokenUpdatesAndLeave)
{
    auto* channel = realtime.channel("tracking:tok");
    channel->onPostgresChanges("*", "trips", {}).subscribe(recordStatus());
    ASSERT_TRUE(waitUntil([&] { return hasStatus(RealtimeSubscribeStatus::subscribed); }));

    // A joined channel is told about the new token in a frame on its own topic, without joining
    // again.
    realtime.setAuth("user-jwt");
    ASSERT_TRUE(waitUntil([&] { return !server.framesWithEvent("access_token").isEmpty(); }));
    const Json token = server.framesWithEvent("access_token")[0];
    EXPECT_EQ(token["topic"], "realtime:tracking:tok");
    EXPECT_EQ(token["payload"], Json::parse(R"({"access_token":"user-jwt"})"));

    // A channel joined later carries the new token in its join.
    realtime.channel("later")->subscribe();
    ASSERT_TRUE(waitUntil([&] { return server.framesWithEvent("phx_join").size() == 2; }));
    EXPECT_EQ(server.framesWithEvent("phx_join")[1]["payload"]["access_token"], "user-jwt");

    channel->unsubscribe();
    // The end of the leave is reported through the callback once given to `subscribe`. The channel
    // pointer is still usable afterwards, as the state check below shows.
    ASSERT_TRUE(waitUntil([&] { return hasStatus(RealtimeSubscribeStatus::closed); }));
    EXPECT_EQ(server.framesWithEvent("phx_leave").size(), 1);
    EXPECT_EQ(channel->state(), RealtimeChannel::State::closed);
}

TEST_F(RealtimeClientTest, AnExpiredTokenErrorRejoinsWithTheCurrentToken)
{
    realtime.channel("c")->onPostgresChanges("*", "trips", {}).subscribe(recordStatus());
    ASSERT_TRUE(waitUntil([&] { return hasStatus(RealtimeSubscribeStatus::subscribed); }));
    // Set before the error arrives, so that the join after it has a newer token to carry than the
    // anon key of the first join.
    realtime.setAuth("fresh");
    server.push("realtime:c", "system",
        {{"status", "error"}, {"extension", "postgres_changes"}, {"message", "Token has expired"}});
    ASSERT_TRUE(waitUntil([&] { return hasStatus(RealtimeSubscribeStatus::channelError); }));
    // A channel error on a joined channel is followed by a new join after the same 1 s pause as a
    // dropped socket.
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return server.framesWithEvent("phx_join").size() == 2; }));
    EXPECT_EQ(server.framesWithEvent("phx_join")[1]["payload"]["access_token"], "fresh");
}

} // namespace
} // namespace quorvane

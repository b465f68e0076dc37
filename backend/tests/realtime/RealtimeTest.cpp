// Realtime against the real server: joins and their errors, change events filtered by each
// subscriber's row-level security (two companies, never a row of one to the other), old records
// on update and delete, filters, token refresh, sign-out and expiry, leave, broadcast over the
// socket and over HTTP. Every "nothing arrived" is proven with a barrier: a later change that the
// same socket does receive, so no test waits on the wall clock.
#include "harness/BackendClient.h"
#include "harness/BackendHarness.h"
#include "standin/StandinHooks.h"
#include "testing/TestSupport.h"

#include <QDir>
#include <QTest>
#include <QUrl>
#include <QUuid>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quorvane::backend::testing {
namespace {

using nlohmann::json;

// These ids are written out again in the seed SQL of backend() and in the company_id filter cases,
// so a change here has to be made there too. userA and userA2 belong to companyA and userB to
// companyB. Many tests write as userA and listen as userA2, which shows that delivery follows the
// company and not the person who wrote the row.
const QString companyA = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString companyB = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000002");
const QString userA = QStringLiteral("11111111-0000-4000-8000-00000000000a");
const QString userA2 = QStringLiteral("11111111-0000-4000-8000-0000000000a2");
const QString userB = QStringLiteral("22222222-0000-4000-8000-00000000000b");

// An upper limit for one wait, not a pause: qWaitFor returns as soon as its condition holds. Only
// a wait whose condition stays false costs the full ten seconds.
constexpr int waitMs = 10000;

BackendHarness &backend()
{
    // The lambda initialises a function-local static, so the options and the seed SQL are applied
    // once per process, on the first call, and later calls return the same harness. Code inside
    // the lambda must go through shared: calling backend() there would re-enter the initialisation
    // of its own static.
    static BackendHarness &instance = []() -> BackendHarness & {
        BackendHarness::Options options;
        options.extraMigrationDirs = {
            QDir(quorvane::testing::sourceDir()).filePath(QStringLiteral("backend/tests/realtime/fixtures/migrations"))};
        BackendHarness &shared = BackendHarness::shared(options);
        // The product's migrations may already carry companies and memberships (with foreign keys
        // to auth.users); the fixture's own stand-ins apply only where they do not.
        shared.superuser()->execScript(R"SQL(
INSERT INTO auth.users (id, email) VALUES
  ('11111111-0000-4000-8000-00000000000a', 'rt-a@example.test'),
  ('11111111-0000-4000-8000-0000000000a2', 'rt-a2@example.test'),
  ('22222222-0000-4000-8000-00000000000b', 'rt-b@example.test')
ON CONFLICT DO NOTHING;
INSERT INTO public.companies (id, name) VALUES
  ('aaaaaaaa-0000-4000-8000-000000000001', 'Company A'),
  ('bbbbbbbb-0000-4000-8000-000000000002', 'Company B')
ON CONFLICT DO NOTHING;
INSERT INTO public.company_members (company_id, user_id, role) VALUES
  ('aaaaaaaa-0000-4000-8000-000000000001', '11111111-0000-4000-8000-00000000000a', 'owner'),
  ('aaaaaaaa-0000-4000-8000-000000000001', '11111111-0000-4000-8000-0000000000a2', 'member'),
  ('bbbbbbbb-0000-4000-8000-000000000002', '22222222-0000-4000-8000-00000000000b', 'owner')
ON CONFLICT DO NOTHING;
)SQL");
        return shared;
    }();
    return instance;
}

QString newId()
{
    // Without braces the text has the form in which PostgreSQL prints a uuid. The tests compare
    // ids as strings with what comes back in change records, so the two forms have to agree.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The share token of a new live tracking link of the company (43 characters of the token's
// alphabet, as the database makes them).
QString liveShareToken(const QString &company = companyA)
{
    QString token = newId() + newId();
    // Two UUIDs without their dashes give 64 hex digits, which are cut to 43; one alone would give
    // only 32. The dashes have to go before the cut, or the token would come out with the wrong
    // characters.
    token = token.remove(QLatin1Char('-')).left(43);
    // The row names no location_stopped_at. Setting that column later is how
    // onlyALiveLinksChannelIsFollowedAndOnlyItsCompanyPublishes turns a link made here into a
    // stopped one.
    backend().superuser()->exec("INSERT INTO public.shared_tracking_sessions (company_id, vehicle_id, vehicle_name, gps_provider, "
                                "share_token) VALUES ('" + company.toLatin1() + "', 'v-1', 'Truck', 'RangeGPS', '" +
                                token.toLatin1() + "')");
    return token;
}

std::string str(const QString &text)
{
    return text.toStdString();
}

// A negative lifetime makes a token that is already expired when it is issued: tokenOf(userA, -10)
// ran out ten seconds ago.
QByteArray tokenOf(const QString &user, qint64 ttlSeconds = 3600)
{
    return backend().userToken(user, json::object(), ttlSeconds);
}

json trips(const json &binding = json::object())
{
    json entry = {{"event", "*"}, {"schema", "public"}, {"table", "rt_trips"}};
    // The caller's keys overwrite or extend the default binding. trips({{"table", "rt_nope"}})
    // keeps event * and schema public and changes the table, while trips({{"filter",
    // "status=eq.open"}}) adds a key that the default leaves out.
    entry.update(binding);
    return json::array({entry});
}

// One client socket speaking the channels protocol, with everything it received kept in order.
class PhoenixSocket
{
public:
    // An empty key stands for the anon key, so PhoenixSocket({}, "2.0.0") changes the version
    // alone. A test that wants a refused key has to pass a wrong one, not an empty one.
    explicit PhoenixSocket(QByteArray apiKey = {}, QString vsn = QStringLiteral("1.0.0"))
        : m_apiKey(apiKey.isEmpty() ? backend().anonKey() : std::move(apiKey)), m_vsn(std::move(vsn))
    {
        // The handlers capture this, so they depend on the object staying at its address. The
        // QWebSocket member already makes the class neither copyable nor movable, which is why
        // subscriber() hands sockets out in a unique_ptr.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            m_frames.append(text);
            // With exceptions turned off, text that is not JSON gives a discarded value, which is
            // not an object. Version 2.0.0 frames are arrays and are skipped here as well, so
            // waitFor, reply, join and changes work for 1.0.0 sockets only. Tests of the array
            // framing read frames() instead.
            const json message = json::parse(text.toStdString(), nullptr, false);
            if (message.is_object())
                m_received.push_back(message);
        });
        // Qt 6.4 names the signal error(); errorOccurred() came later.
        QObject::connect(&m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error),
                         [this] { m_failed = true; });
    }

    QWebSocket &socket() { return m_socket; }
    const QStringList &frames() const { return m_frames; }

    bool open()
    {
        QUrl url(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket").arg(backend().port()));
        url.setQuery(QStringLiteral("apikey=%1&vsn=%2").arg(QString::fromLatin1(m_apiKey), m_vsn));
        m_socket.open(url);
        // Watching m_failed too ends the wait as soon as a connection is refused, instead of after
        // ten seconds. The result of the wait is dropped because the next line reads the state
        // again, which also turns a timeout into false. m_failed is not reset, so one object
        // serves one connection attempt.
        static_cast<void>(QTest::qWaitFor([&] { return m_failed || m_socket.state() == QAbstractSocket::ConnectedState; }, waitMs));
        return !m_failed && m_socket.state() == QAbstractSocket::ConnectedState;
    }

    QString send(const QString &topic, const QString &event, const json &payload, const QString &joinRef = {})
    {
        // References count up from 1 on each socket, so no two messages sent through here share
        // one. reply() relies on that to pair an answer with its question.
        const QString ref = QString::number(++m_ref);
        json message = {{"topic", str(topic)}, {"event", str(event)}, {"payload", payload}, {"ref", str(ref)}};
        // An empty joinRef, which is also what joinRef() returns for a topic that was not joined,
        // goes out as null and not as an empty string.
        message["join_ref"] = joinRef.isEmpty() ? json(nullptr) : json(str(joinRef));
        m_socket.sendTextMessage(QString::fromStdString(message.dump()));
        return ref;
    }

    void sendBinary(const QByteArray &frame) { m_socket.sendBinaryMessage(frame); }

    // The first message that matches, waiting for it; nothing when none came in time.
    std::optional<json> waitFor(const std::function<bool(const json &)> &match)
    {
        std::optional<json> found;
        // Every poll scans m_received from its start and removes nothing. A message that came
        // before the call therefore counts, and the same message can satisfy several waits; a test
        // that expects a second message of the same kind must match on something that sets it
        // apart. qWaitFor runs the event loop between polls, which is what lets new frames in. The
        // result is a copy, since the vector may reallocate as it grows.
        static_cast<void>(QTest::qWaitFor([&] {
            for (const json &message : m_received) {
                if (match(message)) {
                    found = message;
                    return true;
                }
            }
            return false;
        }, waitMs));
        return found;
    }

    bool hasReceived(const std::function<bool(const json &)> &match) const
    {
        // This looks only at what has arrived so far and does not run the event loop. A false
        // answer proves something only after barrier(), or after a later message known to follow
        // the one in question.
        return std::any_of(m_received.begin(), m_received.end(), match);
    }

    json reply(const QString &topic, const QString &ref)
    {
        const auto message = waitFor([&](const json &m) {
            // The reference is compared as a JSON value because it may be null in messages that
            // answer nothing. Reading it with a string default would throw on such a null, since
            // the default stands in only for a missing key.
            return m.value("event", "") == "phx_reply" && m.value("topic", "") == str(topic) &&
                   m.value("ref", json()) == json(str(ref));
        });
        // ASSERT cannot be used in a function that returns a value, so a missing reply is recorded
        // and an empty object returned. Callers that read it with value() then see "" and fail
        // their own check, while those that use at() throw.
        EXPECT_TRUE(message) << "no reply to " << str(topic) << " ref " << str(ref);
        return message ? message->at("payload") : json::object();
    }

    // Joins and returns the reply's payload.
    json join(const QString &topic, const json &postgresChanges, const QByteArray &accessToken,
              const json &broadcast = {{"ack", false}, {"self", false}})
    {
        json payload = {{"config", {{"broadcast", broadcast}, {"presence", {{"key", ""}}},
                                    {"postgres_changes", postgresChanges}, {"private", false}}}};
        // Without a token the key is left out altogether, so the server sees a join that brings no
        // token rather than one that brings an empty string.
        if (!accessToken.isEmpty())
            payload["access_token"] = accessToken.toStdString();
        const QString ref = send(topic, QStringLiteral("phx_join"), payload);
        // The reference of the phx_join message doubles as the join reference of the channel. It
        // is stored before the reply arrives and whatever the reply says, and a second join of the
        // same topic replaces it.
        m_joinRefs[topic] = ref;
        return reply(topic, ref);
    }

    // Returns once the server has handled everything sent before: a heartbeat's reply comes
    // after the answers to earlier messages on the same socket.
    void sync()
    {
        const QString ref = send(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), json::object());
        EXPECT_EQ(reply(QStringLiteral("phoenix"), ref).value("status", ""), "ok");
    }

    QString joinRef(const QString &topic) const { return m_joinRefs.value(topic); }

    // Joins the barrier channel: markers that only the service role sees (see barrier()).
    void joinBarrier()
    {
        // The barrier channel carries the service key as its own access token, so its markers
        // arrive whatever identity the test's other channels on this socket have, even when those
        // are anonymous, switched or expired.
        const json answer = join(QStringLiteral("realtime:barrier"),
                                 json::array({{{"event", "INSERT"}, {"schema", "public"}, {"table", "rt_markers"}}}),
                                 backend().serviceKey());
        // A failed ASSERT leaves joinBarrier() only. The test goes on and shows the fault again
        // when barrier() waits for a marker that does not come.
        ASSERT_EQ(answer.value("status", ""), "ok") << answer.dump();
    }

    std::vector<json> changes(const QString &topic) const
    {
        std::vector<json> found;
        // Payloads come back in the order of arrival, as copies and without waiting. The bulk test
        // and the filter test compare that order.
        for (const json &message : m_received) {
            if (message.value("event", "") == "postgres_changes" && message.value("topic", "") == str(topic))
                found.push_back(message.at("payload"));
        }
        return found;
    }

private:
    QWebSocket m_socket;
    QByteArray m_apiKey;
    QString m_vsn;
    QStringList m_frames;
    // Only messages that are JSON objects land here, while m_frames keeps the raw text of every
    // text frame.
    std::vector<json> m_received;
    QHash<QString, QString> m_joinRefs;
    int m_ref = 0;
    bool m_failed = false;
};

bool isChange(const json &message, const QString &topic, const char *type, const QString &id)
{
    // This check has to come first: replies and system messages have no data in their payload, and
    // the at() calls below would throw on them.
    if (message.value("event", "") != "postgres_changes" || message.value("topic", "") != str(topic))
        return false;
    const json &data = message.at("payload").at("data");
    // A DELETE has an empty record, so the id is taken from old_record; INSERT and UPDATE have it
    // in record. The conversion to std::string makes this a comparison of text and not of
    // pointers.
    const json &row = std::string(type) == "DELETE" ? data.at("old_record") : data.at("record");
    return data.value("type", "") == type && row.value("id", "") == str(id);
}

bool isSystem(const json &message, const QString &topic, const char *status)
{
    // The payload is read last, after event and topic have matched, so messages of other kinds are
    // not asked for a status.
    return message.value("event", "") == "system" && message.value("topic", "") == str(topic) &&
           message.at("payload").value("status", "") == status;
}

bool isEvent(const json &message, const QString &topic, const char *event)
{
    return message.value("event", "") == event && message.value("topic", "") == str(topic);
}

// Proves that everything sent before it has reached these sockets: a marker row inserted now is
// delivered after every earlier change, in order, on each socket's barrier channel.
void barrier(std::initializer_list<PhoenixSocket *> sockets)
{
    // A new id for each call, so the marker of an earlier barrier on the same socket, which is
    // still in m_received, cannot satisfy this one.
    const QString marker = newId();
    backend().superuser()->exec("INSERT INTO public.rt_markers (id) VALUES ('" + marker.toLatin1() + "')");
    for (PhoenixSocket *socket : sockets) {
        // Each socket must have called joinBarrier() before, or it runs into the timeout here. The
        // ASSERT leaves barrier() and not the test, so the checks after the call still run and the
        // recorded failure tells that their silence proves nothing.
        ASSERT_TRUE(socket->waitFor([&](const json &m) {
            return isChange(m, QStringLiteral("realtime:barrier"), "INSERT", marker);
        })) << "the barrier did not arrive";
    }
}

class RealtimeTest : public ::testing::Test
{
protected:
    void SetUp() override { hooks = std::make_unique<StandinHooks>(backend()); }
    // The clock and the faults belong to the server that all tests share, and not to the hooks
    // object. Left in place, the 120 seconds added by the expiry test or an unused fault would
    // carry over into the next test.
    void TearDown() override
    {
        hooks->resetClock();
        hooks->clearFaults();
    }

    std::unique_ptr<BackendClient> client(const QString &user) const { return hooks->client(tokenOf(user)); }

    // A trip inserted over REST by a user of the company, as the application does.
    QString insertTrip(const QString &user, const json &fields = json::object())
    {
        // The id is chosen here and sent with the row, so a test can wait for the change by id
        // without reading the response.
        const QString id = newId();
        // No company_id is sent. anInsertReachesItsCompanyAndNeverAnother expects the record to
        // come back with the writer's company. The caller's fields are merged afterwards, so a
        // title given there replaces the default one.
        json body = {{"id", str(id)}, {"title", "trip " + str(id.left(8))}};
        body.update(fields);
        const TestResponse response = client(user)->post("/rest/v1/rt_trips", body);
        // The id is returned even if the insert failed, since a function with a result cannot use
        // ASSERT. The failure is recorded here and the test's wait for the change then fails as
        // well.
        EXPECT_EQ(response.status, 201) << response.body.toStdString();
        return id;
    }

    // A subscriber socket of one user on one channel, with a barrier channel.
    std::unique_ptr<PhoenixSocket> subscriber(const QString &topic, const QByteArray &token, const json &changes = trips())
    {
        auto socket = std::make_unique<PhoenixSocket>();
        EXPECT_TRUE(socket->open());
        // The barrier channel is joined first, so it is already there for every change the test
        // makes once this method returns.
        socket->joinBarrier();
        const json answer = socket->join(topic, changes, token);
        EXPECT_EQ(answer.value("status", ""), "ok") << answer.dump();
        // An ok reply is not enough: joinErrorsReachTheClient shows joins that are answered ok and
        // then fail with a system message. Waiting for the system ok keeps a test from writing
        // rows before its subscription has been reported as working.
        EXPECT_TRUE(socket->waitFor([&](const json &m) { return isSystem(m, topic, "ok"); }));
        return socket;
    }

    std::unique_ptr<StandinHooks> hooks;
};

TEST_F(RealtimeTest, heartbeatIsAnsweredOnThePhoenixTopic)
{
    PhoenixSocket socket;
    ASSERT_TRUE(socket.open());
    // No channel has been joined on this socket: the phoenix topic answers without a join and
    // without an access token.
    const QString ref = socket.send(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), json::object());
    const json reply = socket.reply(QStringLiteral("phoenix"), ref);
    EXPECT_EQ(reply.value("status", ""), "ok");
}

TEST_F(RealtimeTest, joinAnswersTheBindingsWithIdsThenReportsTheSubscription)
{
    PhoenixSocket socket;
    ASSERT_TRUE(socket.open());
    const QString topic = QStringLiteral("realtime:dispatcher-driver:") + newId();
    const json changes = json::array({{{"event", "*"}, {"schema", "public"}, {"table", "rt_trips"}},
                                      {{"event", "UPDATE"}, {"schema", "public"}, {"table", "rt_assignments"},
                                       {"filter", "trip_id=eq.42"}}});
    const json reply = socket.join(topic, changes, tokenOf(userA));
    ASSERT_EQ(reply.value("status", ""), "ok") << reply.dump();
    const json &bindings = reply.at("response").at("postgres_changes");
    // The size is asserted before the elements are indexed. The answer lists the bindings in the
    // order they were requested, and the checks below rely on that.
    ASSERT_EQ(bindings.size(), 2u);
    EXPECT_TRUE(bindings[0].at("id").is_number_integer());
    // The ids have to differ because a change names the bindings it matched by these ids and by
    // nothing else.
    EXPECT_NE(bindings[0].at("id"), bindings[1].at("id"));
    EXPECT_EQ(bindings[0].value("event", ""), "*");
    EXPECT_EQ(bindings[0].value("table", ""), "rt_trips");
    // A binding joined without a filter comes back without the key, not with an empty one.
    EXPECT_FALSE(bindings[0].contains("filter"));
    EXPECT_EQ(bindings[1].value("event", ""), "UPDATE");
    EXPECT_EQ(bindings[1].value("schema", ""), "public");
    EXPECT_EQ(bindings[1].value("filter", ""), "trip_id=eq.42");

    // This waits for any system message instead of one with status ok, so an error shows up as a
    // wrong status below and not as a ten-second timeout.
    const auto system = socket.waitFor([&](const json &m) { return isEvent(m, topic, "system"); });
    ASSERT_TRUE(system);
    const json &payload = system->at("payload");
    EXPECT_EQ(payload.value("status", ""), "ok");
    EXPECT_EQ(payload.value("extension", ""), "postgres_changes");
    EXPECT_EQ(payload.value("message", ""), "Subscribed to PostgreSQL");
    // The channel name in the message lacks the prefix: "realtime:" has nine characters, so mid(9)
    // of realtime:dispatcher-driver:<id> is dispatcher-driver:<id>.
    EXPECT_EQ(payload.value("channel", ""), str(topic.mid(9)));
}

TEST_F(RealtimeTest, joinErrorsReachTheClient)
{
    // The rule refuses the next join of realtime:doomed. The case near the end of the list uses it
    // up, and the last check of the test joins the same topic again and must succeed.
    json faultRule = {{"kind", "realtime_join_error"}, {"topic", "realtime:doomed"}, {"message", "join refused for the test"}};
    ASSERT_EQ(hooks->service().post("/_standin/faults", faultRule).status / 100, 2);

    // A join can fail in two ways. With Reply the phx_reply itself has status error; with System
    // the reply says ok and a system message with status error follows. Bad tokens and topics take
    // the first way, bad bindings the second.
    enum class Via { Reply, System };
    struct Case
    {
        const char *name;
        QString topic;
        json changes;
        QByteArray token;
        Via via;
        const char *reason;
    };
    // One character of the signature changed for another: a changed ending could still decode to
    // the same bytes (the last character's low bits are padding) or already be what it is set to.
    QByteArray forged = tokenOf(userA);
    // The signature starts right after the last dot, so an offset of 5 points at its fifth
    // character, well away from the ending.
    const qsizetype at = forged.lastIndexOf('.') + 5;
    // An A becomes B and anything else becomes A, so the character changes whatever it was and the
    // signature no longer fits.
    forged[at] = forged[at] == 'A' ? 'B' : 'A';
    const Case cases[] = {
        {"unknown table", "realtime:t1", trips({{"table", "rt_nope"}}), tokenOf(userA), Via::System, "rt_nope is not published"},
        {"unpublished table", "realtime:t2", trips({{"table", "rt_unpublished"}}), tokenOf(userA), Via::System,
         "rt_unpublished is not published"},
        {"unknown operator", "realtime:t3", trips({{"filter", "status=like.open"}}), tokenOf(userA), Via::System,
         "unknown operator"},
        {"filter without operator", "realtime:t4", trips({{"filter", "status"}}), tokenOf(userA), Via::System,
         "invalid filter"},
        {"unknown filter column", "realtime:t5", trips({{"filter", "nope=eq.1"}}), tokenOf(userA), Via::System,
         "column nope does not exist"},
        {"other schema", "realtime:t6", trips({{"schema", "auth"}, {"table", "users"}}), tokenOf(userA), Via::System,
         "schema \"auth\""},
        {"unknown event", "realtime:t7", trips({{"event", "UPSERT"}}), tokenOf(userA), Via::System, "invalid event"},
        {"expired token", "realtime:t8", trips(), tokenOf(userA, -10), Via::Reply, "Token has expired"},
        {"forged token", "realtime:t9", trips(), forged, Via::Reply, "Invalid JWT token"},
        {"topic outside realtime", "tracking:x", trips(), tokenOf(userA), Via::Reply, "unmatched topic"},
        {"join refused by the fault hook", "realtime:doomed", trips(), tokenOf(userA), Via::Reply,
         "join refused for the test"},
    };
    // One socket serves all the cases, which also shows that a refused join leaves it usable.
    // Every case has a topic of its own, so a system error from an earlier case cannot satisfy the
    // wait of a later one.
    PhoenixSocket socket;
    ASSERT_TRUE(socket.open());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const json reply = socket.join(c.topic, c.changes, c.token);
        if (c.via == Via::Reply) {
            EXPECT_EQ(reply.value("status", ""), "error");
            // Reasons in a reply are compared whole. The messages of the system errors below are
            // only searched for the expected part.
            EXPECT_EQ(reply.at("response").value("reason", ""), c.reason);
            continue;
        }
        EXPECT_EQ(reply.value("status", ""), "ok");
        const auto system = socket.waitFor([&](const json &m) { return isSystem(m, c.topic, "error"); });
        ASSERT_TRUE(system);
        EXPECT_NE(system->at("payload").value("message", "").find(c.reason), std::string::npos)
            << system->at("payload").dump();
        // The channel was not joined.
        const QString ref = socket.send(c.topic, QStringLiteral("access_token"), {{"access_token", tokenOf(userA).toStdString()}});
        EXPECT_EQ(socket.reply(c.topic, ref).at("response").value("reason", ""), "unmatched topic");
    }
    // A config that is not an object is refused, and the socket serves on.
    const QString ref = socket.send(QStringLiteral("realtime:odd"), QStringLiteral("phx_join"), {{"config", "odd"}});
    EXPECT_EQ(socket.reply(QStringLiteral("realtime:odd"), ref).at("response").value("reason", ""), "config must be an object");
    // The hook refused one join only.
    EXPECT_EQ(socket.join(QStringLiteral("realtime:doomed"), trips(), tokenOf(userA)).value("status", ""), "ok");
}

TEST_F(RealtimeTest, anInsertReachesItsCompanyAndNeverAnother)
{
    const QString topic = QStringLiteral("realtime:work-order-list-cache-invalidation");
    auto a = subscriber(topic, tokenOf(userA2));
    // Both companies use the same topic name on purpose: it does not group subscribers for
    // database changes, and only the rights of each token may decide who gets the row.
    auto b = subscriber(topic, tokenOf(userB));
    const QString tripA = insertTrip(userA, {{"notes", "for A only"}});
    const auto event = a->waitFor([&](const json &m) { return isChange(m, topic, "INSERT", tripA); });
    ASSERT_TRUE(event);
    const json &payload = event->at("payload");
    // One binding matched, so one id. With several matching bindings the list grows while the
    // message stays one, as oneChannelRoutesAChangeToEveryMatchingBinding shows.
    ASSERT_EQ(payload.at("ids").size(), 1u);
    EXPECT_TRUE(payload.at("ids")[0].is_number_integer());
    const json &data = payload.at("data");
    EXPECT_EQ(data.value("schema", ""), "public");
    EXPECT_EQ(data.value("table", ""), "rt_trips");
    EXPECT_EQ(data.at("record").value("company_id", ""), str(companyA));
    EXPECT_EQ(data.at("record").value("notes", ""), "for A only");
    // An insert has no former row, and the field is then an empty object, neither null nor
    // missing.
    EXPECT_EQ(data.at("old_record"), json::object());
    EXPECT_TRUE(data.at("errors").is_null());
    EXPECT_EQ(data.value("commit_timestamp", "").back(), 'Z');
    EXPECT_NE(std::find(data.at("columns").begin(), data.at("columns").end(), json{{"name", "id"}, {"type", "uuid"}}),
              data.at("columns").end());

    // The counterpart for company B: without a change that b does receive, its silence about tripA
    // could just as well come from a subscription that does not work.
    const QString tripB = insertTrip(userB);
    ASSERT_TRUE(b->waitFor([&](const json &m) { return isChange(m, topic, "INSERT", tripB); }));
    barrier({a.get(), b.get()});
    EXPECT_FALSE(b->hasReceived([&](const json &m) { return isChange(m, topic, "INSERT", tripA); }));
    EXPECT_FALSE(a->hasReceived([&](const json &m) { return isChange(m, topic, "INSERT", tripB); }));
}

TEST_F(RealtimeTest, updateAndDeleteCarryTheFullOldRecordToTheirCompanyOnly)
{
    const QString topic = QStringLiteral("realtime:trips-") + newId();
    auto a = subscriber(topic, tokenOf(userA2));
    auto b = subscriber(topic, tokenOf(userB));
    const QString trip = insertTrip(userA, {{"title", "before"}, {"notes", "kept"}, {"distance", 120}});
    ASSERT_TRUE(a->waitFor([&](const json &m) { return isChange(m, topic, "INSERT", trip); }));

    const QByteArray target = "/rest/v1/rt_trips?id=eq." + trip.toLatin1();
    // Only the title is sent. So notes and distance in old_record can come only from a complete
    // copy of the former row and not from a list of changed columns.
    ASSERT_EQ(client(userA)->patch(target, {{"title", "after"}}).status, 204);
    const auto update = a->waitFor([&](const json &m) { return isChange(m, topic, "UPDATE", trip); });
    ASSERT_TRUE(update);
    const json &updated = update->at("payload").at("data");
    EXPECT_EQ(updated.at("record").value("title", ""), "after");
    EXPECT_EQ(updated.at("old_record").value("title", ""), "before");
    EXPECT_EQ(updated.at("old_record").value("notes", ""), "kept");
    EXPECT_EQ(updated.at("old_record").value("distance", 0), 120);

    ASSERT_EQ(client(userA)->del(target).status, 204);
    const auto deletion = a->waitFor([&](const json &m) { return isChange(m, topic, "DELETE", trip); });
    ASSERT_TRUE(deletion);
    const json &deleted = deletion->at("payload").at("data");
    EXPECT_EQ(deleted.at("record"), json::object());
    // The former row of a delete is the row as it last stood, so its title is the one set by the
    // update and not the inserted one.
    EXPECT_EQ(deleted.at("old_record").value("title", ""), "after");
    EXPECT_EQ(deleted.at("old_record").value("notes", ""), "kept");
    EXPECT_EQ(deleted.at("old_record").value("company_id", ""), str(companyA));

    barrier({b.get()});
    // The text after << is built only when the check fails, which means the list is not empty, so
    // front() has an element to show.
    EXPECT_TRUE(b->changes(topic).empty()) << b->changes(topic).front().dump();
}

TEST_F(RealtimeTest, eachEventIsJudgedByTheRowItCarries)
{
    // A row written for B and moved to A in one transaction: the insert carries B's row, the
    // update A's. By the time the server checks, the row belongs to A; A must still not get the
    // insert, and B must not get the update. A row created and deleted at once still reaches
    // its company with both events.
    const QString topic = QStringLiteral("realtime:moving-") + newId();
    auto a = subscriber(topic, tokenOf(userA2));
    auto b = subscriber(topic, tokenOf(userB));
    const QByteArray moved = newId().toLatin1();
    const QByteArray transient = newId().toLatin1();
    // One transaction makes all four changes visible together at COMMIT. Looking up the current
    // row at that point would find moved in company A and transient gone: A would wrongly get the
    // insert of B's row, and the two events of the short-lived row would reach nobody.
    backend().superuser()->execScript(
        "BEGIN;"
        "INSERT INTO public.rt_trips (id, company_id, title) VALUES ('" + moved + "', '" + companyB.toLatin1() + "', 'B first');"
        "UPDATE public.rt_trips SET company_id = '" + companyA.toLatin1() + "', title = 'A now' WHERE id = '" + moved + "';"
        "INSERT INTO public.rt_trips (id, company_id, title) VALUES ('" + transient + "', '" + companyA.toLatin1() + "', 'brief');"
        "DELETE FROM public.rt_trips WHERE id = '" + transient + "';"
        "COMMIT;");
    const QString movedId = QString::fromLatin1(moved);
    const QString transientId = QString::fromLatin1(transient);
    // The four expected events are awaited before the barrier, so a missing one is reported by its
    // own line. The barrier then makes the two negative checks below conclusive.
    ASSERT_TRUE(a->waitFor([&](const json &m) { return isChange(m, topic, "UPDATE", movedId); }));
    ASSERT_TRUE(b->waitFor([&](const json &m) { return isChange(m, topic, "INSERT", movedId); }));
    ASSERT_TRUE(a->waitFor([&](const json &m) { return isChange(m, topic, "INSERT", transientId); }));
    ASSERT_TRUE(a->waitFor([&](const json &m) { return isChange(m, topic, "DELETE", transientId); }));
    barrier({a.get(), b.get()});
    EXPECT_FALSE(a->hasReceived([&](const json &m) { return isChange(m, topic, "INSERT", movedId); }));
    EXPECT_FALSE(b->hasReceived([&](const json &m) { return isChange(m, topic, "UPDATE", movedId); }));
    // The insert of the moved row is all that B may see. Counting catches stray events of the
    // transient row too, which the check above does not look for.
    EXPECT_EQ(b->changes(topic).size(), 1u);
}

TEST_F(RealtimeTest, deletedChildRowsAreJudgedByTheirParentsPolicy)
{
    const QString topic = QStringLiteral("realtime:assignments-") + newId();
    const json assignments = json::array({{{"event", "*"}, {"schema", "public"}, {"table", "rt_assignments"}}});
    auto a = subscriber(topic, tokenOf(userA2), assignments);
    auto b = subscriber(topic, tokenOf(userB), assignments);
    const QString trip = insertTrip(userA);
    const QString assignment = newId();
    // The assignment is posted after its trip and names it by trip_id. The posted fields hold no
    // company, so who may see the row depends on the trip it belongs to.
    ASSERT_EQ(client(userA)->post("/rest/v1/rt_assignments", {{"id", str(assignment)}, {"trip_id", str(trip)}, {"driver", "Ivan"}}).status, 201);
    ASSERT_TRUE(a->waitFor([&](const json &m) { return isChange(m, topic, "INSERT", assignment); }));

    // Once this delete is done the child row can no longer be looked up. The decision has to rest
    // on the trip_id in the former row and on the trip, which still exists.
    ASSERT_EQ(client(userA)->del("/rest/v1/rt_assignments?id=eq." + assignment.toLatin1()).status, 204);
    const auto deletion = a->waitFor([&](const json &m) { return isChange(m, topic, "DELETE", assignment); });
    ASSERT_TRUE(deletion);
    EXPECT_EQ(deletion->at("payload").at("data").at("old_record").value("driver", ""), "Ivan");

    barrier({b.get()});
    EXPECT_TRUE(b->changes(topic).empty());
}

TEST_F(RealtimeTest, filtersAndEventKindsAreAppliedPerBinding)
{
    struct Case
    {
        const char *event;
        const char *filter; // empty: none
        std::vector<const char *> titles;
    };
    // The rows are t1 (open, 50), t2 (closed, 150) and t3 (held, 100). So distance=gt.100 leaves
    // t2, since 100 itself is not greater, and lte.100 leaves t1 and t3. The filter on company B
    // is accepted but matches no row that this user may see, and the last two cases vary the event
    // kind without a filter.
    const Case cases[] = {
        {"*", "status=eq.open", {"t1"}},
        {"*", "status=neq.open", {"t2", "t3"}},
        {"*", "distance=gt.100", {"t2"}},
        {"*", "distance=lte.100", {"t1", "t3"}},
        {"*", "status=in.(open,closed)", {"t1", "t2"}},
        {"*", "company_id=eq.aaaaaaaa-0000-4000-8000-000000000001", {"t1", "t2", "t3"}},
        {"*", "company_id=eq.bbbbbbbb-0000-4000-8000-000000000002", {}},
        {"INSERT", "", {"t1", "t2", "t3"}},
        {"UPDATE", "", {}},
    };
    PhoenixSocket socket;
    ASSERT_TRUE(socket.open());
    // All the filtered channels share this socket with the barrier channel, so a single barrier
    // after the inserts covers every case.
    socket.joinBarrier();
    // A random part in topics and titles keeps this run's names apart from those of other tests on
    // the shared database.
    const QString run = newId().left(8);
    std::vector<QString> topics;
    for (const Case &c : cases) {
        const QString topic = QStringLiteral("realtime:filter-%1-%2").arg(run).arg(topics.size());
        json binding = {{"event", c.event}};
        // An empty C string has its terminator as first character, so this leaves the filter key
        // out when there is none.
        if (*c.filter)
            binding["filter"] = c.filter;
        ASSERT_EQ(socket.join(topic, trips(binding), tokenOf(userA)).value("status", ""), "ok") << c.filter;
        topics.push_back(topic);
    }
    const QString prefix = QStringLiteral("%1-").arg(run);
    insertTrip(userA, {{"title", str(prefix + "t1")}, {"status", "open"}, {"distance", 50}});
    insertTrip(userA, {{"title", str(prefix + "t2")}, {"status", "closed"}, {"distance", 150}});
    insertTrip(userA, {{"title", str(prefix + "t3")}, {"status", "held"}, {"distance", 100}});
    barrier({&socket});

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].event) + " " + cases[i].filter);
        std::vector<std::string> titles;
        for (const json &change : socket.changes(topics[i]))
            titles.push_back(change.at("data").at("record").value("title", "").substr(prefix.size()));
        std::vector<std::string> expected(cases[i].titles.begin(), cases[i].titles.end());
        // Comparing whole vectors checks more than membership: a row delivered twice or out of
        // insert order fails as well.
        EXPECT_EQ(titles, expected);
    }
}

TEST_F(RealtimeTest, bulkWritesArriveCompleteAndInOrderAcrossBatches)
{
    // More rows than the server takes from the queue at once.
    constexpr int rows = 1200;
    const QString run = newId().left(8);
    const QString topic = QStringLiteral("realtime:bulk-") + run;
    // The rows carry run in notes and the filter asks for it, so trips of other tests do not enter
    // the count. b uses the same filter, which leaves the company as the reason for its silence.
    auto a = subscriber(topic, tokenOf(userA2), trips({{"filter", "notes=eq." + str(run)}}));
    auto b = subscriber(topic, tokenOf(userB), trips({{"filter", "notes=eq." + str(run)}}));
    const QByteArray runText = run.toLatin1();
    // The database makes the rows from generate_series in a single statement, and lpad numbers the
    // titles with five digits, bulk 00001 to bulk 01200, so that the order of delivery can be read
    // off them.
    backend().superuser()->exec("INSERT INTO public.rt_trips (company_id, title, notes) SELECT '" + companyA.toLatin1() +
                                "', 'bulk ' || lpad(n::text, 5, '0'), '" + runText + "' FROM generate_series(1, " +
                                QByteArray::number(rows) + ") AS n");
    backend().superuser()->exec("DELETE FROM public.rt_trips WHERE notes = '" + runText + "'");
    // This waits for 2400 messages, an insert and a delete for each row, and so gets three times
    // the usual limit. On failure the count reached is printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return a->changes(topic).size() >= 2 * rows; }, waitMs * 3)) << a->changes(topic).size();
    const std::vector<json> changes = a->changes(topic);
    // The wait above stops at 2400 or more, so the exact size is checked here to catch messages
    // that were delivered twice.
    ASSERT_EQ(changes.size(), size_t(2 * rows));
    // The first 1200 changes are the inserts and the next 1200 the deletes, so changes[i] and
    // changes[rows + i] are read in one pass. For i = 0 these are the insert titled bulk 00001 and
    // the first delete, at index 1200.
    for (int i = 0; i < rows; ++i) {
        const json &inserted = changes[i].at("data");
        ASSERT_EQ(inserted.value("type", ""), "INSERT");
        ASSERT_EQ(inserted.at("record").value("title", ""), QStringLiteral("bulk %1").arg(i + 1, 5, 10, QLatin1Char('0')).toStdString());
        ASSERT_EQ(changes[rows + i].at("data").value("type", ""), "DELETE");
    }
    barrier({b.get()});
    EXPECT_TRUE(b->changes(topic).empty());
}

TEST_F(RealtimeTest, oneChannelRoutesAChangeToEveryMatchingBinding)
{
    const QString topic = QStringLiteral("realtime:bell-") + newId();
    PhoenixSocket socket;
    ASSERT_TRUE(socket.open());
    // The first two bindings cover the same table, one of them with a filter, and the third covers
    // another table. A trip can therefore match two, one or none of the filters while the third
    // binding stays out of it.
    const json reply = socket.join(topic,
                                   json::array({{{"event", "*"}, {"schema", "public"}, {"table", "rt_trips"}},
                                                {{"event", "*"}, {"schema", "public"}, {"table", "rt_trips"}, {"filter", "status=eq.open"}},
                                                {{"event", "*"}, {"schema", "public"}, {"table", "rt_assignments"}}}),
                                   tokenOf(userA));
    ASSERT_EQ(reply.value("status", ""), "ok");
    const json &bindings = reply.at("response").at("postgres_changes");
    const QString open = insertTrip(userA, {{"status", "open"}});
    const QString held = insertTrip(userA, {{"status", "held"}});
    const auto first = socket.waitFor([&](const json &m) { return isChange(m, topic, "INSERT", open); });
    const auto second = socket.waitFor([&](const json &m) { return isChange(m, topic, "INSERT", held); });
    ASSERT_TRUE(first && second);
    // The open trip matches the unfiltered binding and the filtered one, and a single message
    // names both ids in the order of the bindings. The held trip fails the filter and names the
    // first id alone.
    EXPECT_EQ(first->at("payload").at("ids"), json::array({bindings[0].at("id"), bindings[1].at("id")}));
    EXPECT_EQ(second->at("payload").at("ids"), json::array({bindings[0].at("id")}));
}

TEST_F(RealtimeTest, accessTokenSwapsTheIdentityAndAnExpiredOneClosesTheChannel)
{
    const QString topic = QStringLiteral("realtime:invoice-count:anonymous:1");
    auto socket = subscriber(topic, backend().anonKey());
    const QString unseen = insertTrip(userA);
    // The barrier gets through although the tested channel is anonymous, because it runs on its
    // own channel with the service key.
    barrier({socket.get()});
    EXPECT_TRUE(socket->changes(topic).empty()) << "anon sees no company rows";

    // Signed in: the user's rows arrive.
    socket->send(topic, QStringLiteral("access_token"), {{"access_token", tokenOf(userA2).toStdString()}}, socket->joinRef(topic));
    // Without this the insert below, which travels over HTTP, could overtake the token on the
    // socket and still be judged for the anonymous role.
    socket->sync();
    const QString seen = insertTrip(userA);
    ASSERT_TRUE(socket->waitFor([&](const json &m) { return isChange(m, topic, "INSERT", seen); }));

    // Signed out: the client switches to the anon key and sees nothing again.
    socket->send(topic, QStringLiteral("access_token"), {{"access_token", backend().anonKey().toStdString()}}, socket->joinRef(topic));
    // The same ordering matters here in the other direction: an insert that overtook the anon key
    // would still be judged for the signed-in user and delivered.
    socket->sync();
    const QString afterSignOut = insertTrip(userA);
    barrier({socket.get()});
    EXPECT_FALSE(socket->hasReceived([&](const json &m) { return isChange(m, topic, "INSERT", afterSignOut); }));
    // The trip written before the sign-in has not been delivered afterwards either: a new token
    // counts for later changes and does not replay earlier ones.
    EXPECT_FALSE(socket->hasReceived([&](const json &m) { return isChange(m, topic, "INSERT", unseen); }));

    // An expired token ends the channel.
    socket->send(topic, QStringLiteral("access_token"), {{"access_token", tokenOf(userA2, -5).toStdString()}}, socket->joinRef(topic));
    const auto error = socket->waitFor([&](const json &m) { return isSystem(m, topic, "error"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->at("payload").value("message", ""), "Token has expired");
    EXPECT_TRUE(socket->waitFor([&](const json &m) { return isEvent(m, topic, "phx_close"); }));
}

TEST_F(RealtimeTest, aTokenThatRunsOutWhileJoinedClosesTheChannelBeforeAnyFurtherChange)
{
    const QString topic = QStringLiteral("realtime:expiring-") + newId();
    auto socket = subscriber(topic, tokenOf(userA2, 60));
    // The token lasts 60 seconds and the server's clock is moved by 120, so it expires without any
    // real waiting. The clock has to move before the insert, or the change could still be
    // delivered under a valid token.
    hooks->advanceClock(120);
    const QString trip = insertTrip(userA);
    const auto error = socket->waitFor([&](const json &m) { return isSystem(m, topic, "error"); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->at("payload").value("message", ""), "Token has expired");
    EXPECT_TRUE(socket->waitFor([&](const json &m) { return isEvent(m, topic, "phx_close"); }));
    // The barrier channel is on the same socket, so its marker also shows that the expiry closed
    // one channel and not the connection.
    barrier({socket.get()});
    EXPECT_FALSE(socket->hasReceived([&](const json &m) { return isChange(m, topic, "INSERT", trip); }));
}

TEST_F(RealtimeTest, leaveIsAnsweredAndEndsTheChannel)
{
    const QString topic = QStringLiteral("realtime:leaving-") + newId();
    auto socket = subscriber(topic, tokenOf(userA));
    // The leave carries the join reference of the channel. The answer and the phx_close that
    // follows are two separate messages, and both are checked.
    const QString ref = socket->send(topic, QStringLiteral("phx_leave"), json::object(), socket->joinRef(topic));
    EXPECT_EQ(socket->reply(topic, ref).value("status", ""), "ok");
    EXPECT_TRUE(socket->waitFor([&](const json &m) { return isEvent(m, topic, "phx_close"); }));
    const QString trip = insertTrip(userA);
    // The trip was written after the channel had closed, and the marker comes after the trip. Once
    // the marker is here, a change still sent to the left channel would have arrived.
    barrier({socket.get()});
    EXPECT_FALSE(socket->hasReceived([&](const json &m) { return isChange(m, topic, "INSERT", trip); }));
}

TEST_F(RealtimeTest, broadcastReachesTheOtherSubscribersOfTheTopic)
{
    const QString topic = QStringLiteral("realtime:tracking:") + liveShareToken();
    // The three sockets differ in their broadcast options: sender asks for an acknowledgement and
    // no echo, listener takes the defaults of join() with the anon key, and echo asks to hear its
    // own messages.
    PhoenixSocket sender, listener, echo;
    for (PhoenixSocket *socket : {&sender, &listener, &echo})
        ASSERT_TRUE(socket->open());
    // An empty list of bindings makes this a channel for broadcasts alone. No database change is
    // involved, so no system message and no barrier are waited for in this test.
    ASSERT_EQ(sender.join(topic, json::array(), tokenOf(userA), {{"ack", true}, {"self", false}}).value("status", ""), "ok");
    ASSERT_EQ(listener.join(topic, json::array(), backend().anonKey()).value("status", ""), "ok");
    ASSERT_EQ(echo.join(topic, json::array(), tokenOf(userA2), {{"ack", false}, {"self", true}}).value("status", ""), "ok");

    const json position = {{"latitude", 42.69}, {"longitude", 23.32}, {"speed", 80}};
    const QString ref = sender.send(topic, QStringLiteral("broadcast"),
                                    {{"type", "broadcast"}, {"event", "position_update"}, {"payload", position}},
                                    sender.joinRef(topic));
    const auto relayed = listener.waitFor([&](const json &m) { return isEvent(m, topic, "broadcast"); });
    ASSERT_TRUE(relayed);
    // The whole payload is compared, so the relay may neither add fields nor drop the type and
    // event around the position.
    EXPECT_EQ(relayed->at("payload"), json({{"type", "broadcast"}, {"event", "position_update"}, {"payload", position}}));
    ASSERT_TRUE(echo.waitFor([&](const json &m) { return isEvent(m, topic, "broadcast"); }));
    // The ack follows the relay on the sender's socket: had its own message come back, it
    // would be there already.
    EXPECT_EQ(sender.reply(topic, ref).value("status", ""), "ok");
    EXPECT_FALSE(sender.hasReceived([&](const json &m) { return isEvent(m, topic, "broadcast"); }));

    // self:true hears itself.
    echo.send(topic, QStringLiteral("broadcast"), {{"type", "broadcast"}, {"event", "ping"}, {"payload", json::object()}},
              echo.joinRef(topic));
    EXPECT_TRUE(echo.waitFor([&](const json &m) {
        // The event name is part of the match because echo already holds the sender's
        // position_update, and waitFor would return that earlier broadcast first.
        return isEvent(m, topic, "broadcast") && m.at("payload").value("event", "") == "ping";
    }));
}

TEST_F(RealtimeTest, httpBroadcastReachesSocketSubscribersWithoutAJoin)
{
    const QString token = liveShareToken();
    const QString topic = QStringLiteral("realtime:tracking:") + token;
    PhoenixSocket listener;
    ASSERT_TRUE(listener.open());
    ASSERT_EQ(listener.join(topic, json::array(), backend().anonKey()).value("status", ""), "ok");

    const json position = {{"latitude", 42.1}, {"longitude", 24.7}, {"speed", 0}, {"direction", 90},
                           {"vehicle_status", "stopped"}, {"address", "Plovdiv"}, {"updated_at", "2026-12-17T08:00:00Z"}};
    // Over HTTP the topic is written without the realtime: prefix that socket clients use, yet it
    // reaches the channel joined as realtime:tracking:<token>.
    const json body = {{"messages", json::array({{{"topic", "tracking:" + str(token)}, {"event", "position_update"},
                                                  {"payload", position}}})}};
    const TestResponse response = client(userA)->post("/realtime/v1/api/broadcast", body);
    EXPECT_EQ(response.status, 202) << response.body.toStdString();
    const auto relayed = listener.waitFor([&](const json &m) { return isEvent(m, topic, "broadcast"); });
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->at("payload").value("event", ""), "position_update");
    EXPECT_EQ(relayed->at("payload").at("payload"), position);

    struct Case
    {
        const char *name;
        QByteArray apiKey;
        QByteArray bearer;
        QByteArray body;
        int status;
    };
    // The first four cases have good credentials, so their 400 comes from the body. The last two
    // have an empty but well-formed list of messages and one bad credential each, so their 401
    // comes from the key or the bearer token.
    const Case cases[] = {
        {"not JSON", backend().anonKey(), tokenOf(userA), "{", 400},
        {"no messages", backend().anonKey(), tokenOf(userA), R"({"message":[]})", 400},
        {"message without topic", backend().anonKey(), tokenOf(userA), R"({"messages":[{"event":"x"}]})", 400},
        {"message without event", backend().anonKey(), tokenOf(userA), R"({"messages":[{"topic":"x"}]})", 400},
        {"wrong api key", "nope", tokenOf(userA), R"({"messages":[]})", 401},
        {"expired bearer", backend().anonKey(), tokenOf(userA, -10), R"({"messages":[]})", 401},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The API key and the bearer token vary separately here, so each case gets its own client
        // instead of one from hooks. The body goes out as raw bytes through request(), since a
        // truncated text such as a lone brace cannot be expressed as a json value.
        BackendClient http(QStringLiteral("127.0.0.1"), backend().port(), c.apiKey);
        http.setBearer(c.bearer);
        EXPECT_EQ(http.request("POST", "/realtime/v1/api/broadcast", {{"Content-Type", "application/json"}}, c.body).status,
                  c.status);
    }
}

TEST_F(RealtimeTest, broadcastIsOpenOnTrackingChannelsOnlyAndOnlyToSignedInSenders)
{
    const QString run = newId();
    const QString share = liveShareToken();
    const QString tracking = QStringLiteral("realtime:tracking:") + share;
    const QString changesOnly = QStringLiteral("realtime:trips-") + run;
    PhoenixSocket socket;
    ASSERT_TRUE(socket.open());
    // The same reason is expected in three places: for the two refused joins below and for a
    // broadcast sent on a channel of database changes.
    const char *onlyTracking = "broadcast is only open on tracking:<share token> channels";

    struct Case
    {
        const char *name;
        QString topic;
        json changes;
        const char *reason;
    };
    // Neither join has bindings, so broadcasts are all these channels could be for. The second has
    // the tracking prefix but nothing after it, and the prefix alone is not enough.
    const Case refused[] = {
        {"broadcast-only channel elsewhere", QStringLiteral("realtime:chat-") + run, json::array(), onlyTracking},
        {"tracking without a token", QStringLiteral("realtime:tracking:"), json::array(), onlyTracking},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        const json reply = socket.join(c.topic, c.changes, tokenOf(userA));
        EXPECT_EQ(reply.value("status", ""), "error");
        EXPECT_EQ(reply.at("response").value("reason", ""), c.reason);
    }
    // Private channels are refused, not accepted unchecked.
    const QString privateRef = socket.send(tracking, QStringLiteral("phx_join"),
                                           {{"config", {{"broadcast", {{"self", false}}}, {"private", true}}},
                                            {"access_token", tokenOf(userA).toStdString()}});
    EXPECT_EQ(socket.reply(tracking, privateRef).at("response").value("reason", ""), "private channels are not supported");

    // A channel of database changes cannot carry broadcasts.
    ASSERT_EQ(socket.join(changesOnly, trips(), tokenOf(userA)).value("status", ""), "ok");
    const QString ref = socket.send(changesOnly, QStringLiteral("broadcast"),
                                    {{"type", "broadcast"}, {"event", "position_update"}, {"payload", json::object()}},
                                    socket.joinRef(changesOnly));
    EXPECT_EQ(socket.reply(changesOnly, ref).at("response").value("reason", ""), onlyTracking);

    // A viewer with the anon key follows a tracking channel but cannot publish on it.
    PhoenixSocket viewer;
    ASSERT_TRUE(viewer.open());
    // The same anon key that may join here is refused as a publisher below, so following and
    // publishing are judged separately.
    ASSERT_EQ(viewer.join(tracking, json::array(), backend().anonKey()).value("status", ""), "ok");
    const QString forged = viewer.send(tracking, QStringLiteral("broadcast"),
                                       {{"type", "broadcast"}, {"event", "position_update"}, {"payload", json::object()}},
                                       viewer.joinRef(tracking));
    EXPECT_EQ(viewer.reply(tracking, forged).at("response").value("reason", ""), "only a signed-in user may broadcast");

    // Over HTTP: a signed-in caller, a tracking topic.
    const json body = {{"messages", json::array({{{"topic", "tracking:" + str(share)}, {"event", "position_update"},
                                                  {"payload", json::object()}}})}};
    // The three requests tell the outcomes apart: an anonymous caller gets 403, a signed-in caller
    // with a topic that is not a tracking one gets 400, and the first body again, now from a
    // member of the company, gets 202.
    EXPECT_EQ(hooks->client(backend().anonKey())->post("/realtime/v1/api/broadcast", body).status, 403);
    const json elsewhere = {{"messages", json::array({{{"topic", "trips-" + str(run)}, {"event", "x"}}})}};
    EXPECT_EQ(client(userA)->post("/realtime/v1/api/broadcast", elsewhere).status, 400);
    EXPECT_EQ(client(userA)->post("/realtime/v1/api/broadcast", body).status, 202);
    EXPECT_TRUE(viewer.waitFor([&](const json &m) { return isEvent(m, tracking, "broadcast"); }));
}

// A tracking channel is the channel of a live link: a viewer without a sign-in follows only a
// live one, and only a member of the link's company publishes on it, over the socket or HTTP.
TEST_F(RealtimeTest, onlyALiveLinksChannelIsFollowedAndOnlyItsCompanyPublishes)
{
    const QString share = liveShareToken();
    const QString tracking = QStringLiteral("realtime:tracking:") + share;
    QString never = newId() + newId();
    // This token has the right length and alphabet but no row in the database. The refusal is
    // therefore about the missing link and not about the form of the topic.
    const QString unknown = QStringLiteral("realtime:tracking:") + never.remove(QLatin1Char('-')).left(43);
    PhoenixSocket viewer;
    ASSERT_TRUE(viewer.open());
    const json refused = viewer.join(unknown, json::array(), backend().anonKey());
    EXPECT_EQ(refused.value("status", ""), "error");
    EXPECT_EQ(refused.at("response").value("reason", ""), "no live tracking link");
    ASSERT_EQ(viewer.join(tracking, json::array(), backend().anonKey()).value("status", ""), "ok");

    // Another company's member may join but not publish.
    PhoenixSocket stranger;
    ASSERT_TRUE(stranger.open());
    // Joining asks only for a sign-in here, so the stranger gets in. That sets up the next check,
    // where membership in the link's company decides about publishing.
    ASSERT_EQ(stranger.join(tracking, json::array(), tokenOf(userB), {{"ack", true}}).value("status", ""), "ok");
    const QString forged = stranger.send(tracking, QStringLiteral("broadcast"),
                                         {{"type", "broadcast"}, {"event", "position_update"}, {"payload", json::object()}},
                                         stranger.joinRef(tracking));
    EXPECT_EQ(stranger.reply(tracking, forged).at("response").value("reason", ""),
              "only a member of the link's company may broadcast");
    const json body = {{"messages", json::array({{{"topic", "tracking:" + str(share)}, {"event", "position_update"},
                                                  {"payload", json::object()}}})}};
    // The same body is sent by two signed-in users, so the company of the caller is the only
    // difference between 403 and 202.
    EXPECT_EQ(client(userB)->post("/realtime/v1/api/broadcast", body).status, 403);
    EXPECT_EQ(client(userA)->post("/realtime/v1/api/broadcast", body).status, 202);
    ASSERT_TRUE(viewer.waitFor([&](const json &m) { return isEvent(m, tracking, "broadcast"); }));

    // A stopped link: nobody publishes on it and no new viewer follows it.
    backend().superuser()->exec("UPDATE public.shared_tracking_sessions SET location_stopped_at = now() WHERE share_token = '" +
                                share.toLatin1() + "'");
    // This is the caller and the body that got 202 a moment ago. The stopped link is what has
    // changed.
    EXPECT_EQ(client(userA)->post("/realtime/v1/api/broadcast", body).status, 403);
    // A new socket stands for a new viewer: the rule under test concerns joins made after the
    // stop, and the first viewer joined before it.
    PhoenixSocket late;
    ASSERT_TRUE(late.open());
    EXPECT_EQ(late.join(tracking, json::array(), backend().anonKey()).at("response").value("reason", ""), "no live tracking link");
}

// A client broadcast as serializer 2.0.0 frames it: kind 3, the lengths of join_ref, ref, topic,
// event and metadata, the payload's encoding (1: JSON), then the texts and the payload.
QByteArray binaryBroadcast(const QByteArray &joinRef, const QByteArray &ref, const QByteArray &topic,
                           const QByteArray &event, const QByteArray &payload, char encoding = 1)
{
    QByteArray frame;
    frame.append(char(3));
    for (const QByteArray *text : {&joinRef, &ref, &topic, &event})
        frame.append(char(text->size()));
    // The metadata length is zero, and so no metadata bytes appear among the texts appended below.
    frame.append(char(0));
    frame.append(encoding);
    // The texts follow in the same order as their lengths, since nothing else marks where one
    // ends. The payload has no length field and takes the rest of the frame.
    frame += joinRef + ref + topic + event + payload;
    return frame;
}

TEST_F(RealtimeTest, versionTwoBroadcastsInBinaryFramesAreRelayedAndAnswered)
{
    const QString topic = QStringLiteral("realtime:tracking:") + liveShareToken();
    PhoenixSocket listener;
    ASSERT_TRUE(listener.open());
    ASSERT_EQ(listener.join(topic, json::array(), backend().anonKey()).value("status", ""), "ok");

    PhoenixSocket sender({}, QStringLiteral("2.0.0"));
    ASSERT_TRUE(sender.open());
    // The join is written out as an array because join() and send() produce the object framing,
    // which a 2.0.0 socket does not speak. The first two elements are join_ref and ref, both 1 for
    // the join itself.
    const json join = json::array({"1", "1", str(topic), "phx_join",
                                   {{"config", {{"broadcast", {{"ack", true}, {"self", false}}}, {"postgres_changes", json::array()},
                                                {"private", false}}},
                                    {"access_token", tokenOf(userA).toStdString()}}});
    sender.socket().sendTextMessage(QString::fromStdString(join.dump()));
    // This does for array frames what reply() does for objects: element 1 is the ref, 3 the event
    // and 4 the payload. Type and size are checked before the elements are read, and a missing
    // reply gives an empty object, whose status then reads as an empty string.
    const auto replyTo = [&](const char *ref) {
        std::optional<json> found;
        static_cast<void>(QTest::qWaitFor([&] {
            for (const QString &frame : sender.frames()) {
                const json message = json::parse(frame.toStdString(), nullptr, false);
                if (message.is_array() && message.size() == 5 && message[1] == ref && message[3] == "phx_reply")
                    found = message[4];
            }
            return found.has_value();
        }, waitMs));
        return found.value_or(json::object());
    };
    ASSERT_EQ(replyTo("1").value("status", ""), "ok");

    // The frames sent here use the refs 2, 3 and 4, because replyTo searches all frames received
    // so far and tells the answers apart by ref alone.
    sender.sendBinary(binaryBroadcast("1", "2", topic.toUtf8(), "position_update", R"({"latitude":42.7,"speed":80})"));
    // The listener speaks 1.0.0, so this also shows that a binary frame from one client is turned
    // into a text message for another.
    const auto relayed = listener.waitFor([&](const json &m) { return isEvent(m, topic, "broadcast"); });
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->at("payload"),
              json({{"type", "broadcast"}, {"event", "position_update"}, {"payload", {{"latitude", 42.7}, {"speed", 80}}}}));
    EXPECT_EQ(replyTo("2").value("status", ""), "ok");

    // A binary payload cannot be relayed to text clients: refused, and the socket stays open.
    sender.sendBinary(binaryBroadcast("1", "3", topic.toUtf8(), "raw", QByteArray("\x01\x02", 2), 0));
    EXPECT_EQ(replyTo("3").value("status", ""), "error");
    // A good broadcast after the refused one shows that the channel still works, which is more
    // than the state of the socket alone would tell.
    sender.sendBinary(binaryBroadcast("1", "4", topic.toUtf8(), "position_update", R"({"speed":0})"));
    EXPECT_EQ(replyTo("4").value("status", ""), "ok");
    EXPECT_EQ(sender.socket().state(), QAbstractSocket::ConnectedState);

    // Version 1.0.0 speaks text only.
    PhoenixSocket textOnly;
    ASSERT_TRUE(textOnly.open());
    // No channel is joined on this socket, and none is needed: the kind of the frame is enough for
    // the server to close the connection.
    textOnly.sendBinary(binaryBroadcast("1", "2", topic.toUtf8(), "position_update", "{}"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return textOnly.socket().state() == QAbstractSocket::UnconnectedState; }, waitMs));
    EXPECT_EQ(textOnly.socket().closeCode(), QWebSocketProtocol::CloseCodeDatatypeNotSupported);
}

TEST_F(RealtimeTest, anUpdateThatMovesARowInCarriesOnlyItsKeyAsTheFormerRow)
{
    const QString topic = QStringLiteral("realtime:moved-in-") + newId();
    auto a = subscriber(topic, tokenOf(userA2));
    auto b = subscriber(topic, tokenOf(userB));
    const QByteArray trip = newId().toLatin1();
    const QString tripId = QString::fromLatin1(trip);
    backend().superuser()->exec("INSERT INTO public.rt_trips (id, company_id, title, notes) VALUES ('" + trip + "', '" +
                                companyB.toLatin1() + "', 'B title', 'B secret')");
    // B has to see its insert first. That shows that b's subscription works, so its silence about
    // the later updates means something.
    ASSERT_TRUE(b->waitFor([&](const json &m) { return isChange(m, topic, "INSERT", tripId); }));

    // Moved into A by someone with the rights: A sees the row now, but never B's version of it.
    backend().superuser()->exec("UPDATE public.rt_trips SET company_id = '" + companyA.toLatin1() +
                                "', title = 'A title', notes = 'A notes' WHERE id = '" + trip + "'");
    const auto moved = a->waitFor([&](const json &m) { return isChange(m, topic, "UPDATE", tripId); });
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->at("payload").at("data").at("record").value("notes", ""), "A notes");
    // The whole object is compared, so anything beyond the id, such as B's title, notes or
    // company, makes the check fail.
    EXPECT_EQ(moved->at("payload").at("data").at("old_record"), json({{"id", str(tripId)}}));

    // Within A, the former row is A's own and comes whole.
    ASSERT_EQ(client(userA)->patch("/rest/v1/rt_trips?id=eq." + trip, {{"title", "A again"}}).status, 204);
    const auto edited = a->waitFor([&](const json &m) {
        // The id alone would match the first UPDATE, which is still in m_received and comes
        // earlier. The new title picks out the second one.
        return isChange(m, topic, "UPDATE", tripId) && m.at("payload").at("data").at("record").value("title", "") == "A again";
    });
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->at("payload").at("data").at("old_record").value("notes", ""), "A notes");
    barrier({b.get()});
    // B gets neither the update that took the row away nor the later one made within A.
    EXPECT_FALSE(b->hasReceived([&](const json &m) { return isChange(m, topic, "UPDATE", tripId); }));
}

TEST_F(RealtimeTest, rowVisibilityIsJudgedForEachRoleOnItsOwn)
{
    // The service role, an anonymous viewer and a member on one table: a decision taken for one
    // role must never stand for another, whichever is judged first (the order varies with the
    // subscribers' tokens, so a few rounds with fresh ones).
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const QString topic = QStringLiteral("realtime:roles-") + newId();
        auto service = subscriber(topic, backend().serviceKey());
        auto anonymous = subscriber(topic, backend().anonKey());
        auto member = subscriber(topic, tokenOf(userA2));
        const QByteArray mine = newId().toLatin1();
        const QByteArray theirs = newId().toLatin1();
        // Both rows go in with one statement, so the server has a visible and an invisible row to
        // judge for the member at the same time as it judges them for the other two roles.
        backend().superuser()->execScript("BEGIN;"
                                          "INSERT INTO public.rt_trips (id, company_id, title) VALUES ('" + mine + "', '" +
                                          companyA.toLatin1() + "', 'mine'), ('" + theirs + "', '" + companyB.toLatin1() +
                                          "', 'theirs');"
                                          "COMMIT;");
        const QString mineId = QString::fromLatin1(mine);
        const QString theirsId = QString::fromLatin1(theirs);
        EXPECT_TRUE(service->waitFor([&](const json &m) { return isChange(m, topic, "INSERT", mineId); }));
        // The service role gets the rows of both companies. That proves that theirs was sent out
        // as a change at all, so that the member's silence about it is a decision and not a lost
        // event.
        EXPECT_TRUE(service->waitFor([&](const json &m) { return isChange(m, topic, "INSERT", theirsId); }));
        EXPECT_TRUE(member->waitFor([&](const json &m) { return isChange(m, topic, "INSERT", mineId); }));
        barrier({service.get(), anonymous.get(), member.get()});
        EXPECT_FALSE(member->hasReceived([&](const json &m) { return isChange(m, topic, "INSERT", theirsId); }));
        // The count is taken over the whole topic, so either of the two rows reaching the
        // anonymous viewer would fail it.
        EXPECT_TRUE(anonymous->changes(topic).empty());
    }
}

TEST_F(RealtimeTest, testHooksDropChannelsAndSockets)
{
    const QString run = newId();
    const QString doomed = QStringLiteral("realtime:drop-%1").arg(run);
    const QString kept = QStringLiteral("realtime:keep-%1").arg(run);
    PhoenixSocket socket;
    ASSERT_TRUE(socket.open());
    ASSERT_EQ(socket.join(doomed, trips(), tokenOf(userA)).value("status", ""), "ok");
    // Both channels live on one socket, so the first drop can be shown to end a single channel and
    // leave its neighbour working.
    ASSERT_EQ(socket.join(kept, trips(), tokenOf(userA)).value("status", ""), "ok");

    TestResponse dropped = hooks->service().post("/_standin/realtime/drop", {{"topic", str(doomed)}});
    ASSERT_EQ(dropped.status, 200) << dropped.body.toStdString();
    // The default of -1 keeps an answer without the field apart from one that reports zero
    // channels dropped.
    EXPECT_EQ(dropped.json().value("dropped", -1), 1);
    // A dropped channel ends with phx_error, unlike a leave or an expired token, which end with
    // phx_close.
    EXPECT_TRUE(socket.waitFor([&](const json &m) { return isEvent(m, doomed, "phx_error"); }));
    const QString trip = insertTrip(userA);
    // No barrier channel is joined here. The insert arriving on the kept channel marks the moment
    // at which the dropped one is checked for it.
    EXPECT_TRUE(socket.waitFor([&](const json &m) { return isChange(m, kept, "INSERT", trip); }));
    EXPECT_FALSE(socket.hasReceived([&](const json &m) { return isChange(m, doomed, "INSERT", trip); }));

    // With sockets set to true the connection is closed as well, not just the channel, while the
    // count again gives one.
    dropped = hooks->service().post("/_standin/realtime/drop", {{"topic", str(kept)}, {"sockets", true}});
    EXPECT_EQ(dropped.json().value("dropped", -1), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket.socket().state() == QAbstractSocket::UnconnectedState; }, waitMs));

    // A drop fault on the socket path refuses the next connection only.
    ASSERT_EQ(hooks->service().post("/_standin/faults", {{"kind", "drop"}, {"path", "/realtime/v1/websocket"}}).status / 100, 2);
    PhoenixSocket refused;
    // open() returns false here through m_failed. The next attempt needs a new object, because
    // that flag stays set.
    EXPECT_FALSE(refused.open());
    PhoenixSocket accepted;
    EXPECT_TRUE(accepted.open());

    // The caller is signed in but does not have the service key, and the drop hook answers 401 to
    // it.
    EXPECT_EQ(client(userA)->post("/_standin/realtime/drop", json::object()).status, 401);
}

TEST_F(RealtimeTest, aMalformedFrameClosesOnlyItsSocket)
{
    PhoenixSocket broken, healthy;
    ASSERT_TRUE(broken.open());
    ASSERT_TRUE(healthy.open());
    broken.socket().sendTextMessage(QStringLiteral("{not json"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return broken.socket().state() == QAbstractSocket::UnconnectedState; }, waitMs));
    // The close code tells a frame that cannot be parsed from a frame of an unsupported type,
    // which versionTwoBroadcastsInBinaryFramesAreRelayedAndAnswered expects to close with a
    // different code.
    EXPECT_EQ(broken.socket().closeCode(), QWebSocketProtocol::CloseCodeProtocolError);
    // A heartbeat answered on the second socket proves that the server still serves it, which its
    // connected state alone would not.
    healthy.sync();
}

TEST_F(RealtimeTest, arrayFramingOfVersionTwo)
{
    PhoenixSocket socket({}, QStringLiteral("2.0.0"));
    ASSERT_TRUE(socket.open());
    // The frame is sent as raw text, since send() would write an object. Its join_ref is null
    // because a heartbeat belongs to no joined channel, and the reply has to return that null
    // together with ref 7.
    socket.socket().sendTextMessage(QStringLiteral(R"([null,"7","phoenix","heartbeat",{}])"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !socket.frames().isEmpty(); }, waitMs));
    // The wait above only records a timeout. This stops the test before first() is called on an
    // empty list.
    ASSERT_FALSE(socket.frames().isEmpty());
    EXPECT_EQ(json::parse(socket.frames().first().toStdString()),
              json::parse(R"([null,"7","phoenix","phx_reply",{"status":"ok","response":{}}])"));
}

TEST_F(RealtimeTest, theSocketNeedsAValidApiKeyAndAKnownVersion)
{
    struct Case
    {
        const char *name;
        QByteArray apiKey;
        QString vsn;
    };
    // Each case has one bad part and one good one, so the refusal can be traced to the key or to
    // the version.
    const Case cases[] = {
        {"wrong api key", "not-a-key", QStringLiteral("1.0.0")},
        {"unknown version", backend().anonKey(), QStringLiteral("9.9.9")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PhoenixSocket socket(c.apiKey, c.vsn);
        EXPECT_FALSE(socket.open());
    }
}

} // namespace
} // namespace quorvane::backend::testing

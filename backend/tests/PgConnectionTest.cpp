// Prepared statements kept by a connection: one per text and parameter types, found again on
// later calls and within one pipeline; and the caller's values a transaction sets, which the
// session keeps only while nothing undoes them.
#include "SampleBackend.h"

#include "core/Caller.h"
#include "db/CallerTransaction.h"
#include "db/PgConnection.h"
#include "db/PgError.h"

#include <gtest/gtest.h>

namespace quorvane::backend::testing {
namespace {

PgConnection::Statement typeOf(PgParams::Oid type)
{
    PgConnection::Statement statement;
    statement.sql = "SELECT pg_typeof($1)::text";
    statement.params.add(QByteArray("7"), type);
    statement.cache = true;
    return statement;
}

TEST(PreparedStatements, theSameTextWithOtherParameterTypesIsAnotherStatement)
{
    const auto connection = Sample::backend().superuser();
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call == 0 ? "prepared" : "found again");
        // The same statement twice in one pipeline is prepared once.
        const std::vector<PgResult> results =
            connection->pipeline({typeOf(PgOid::Text), typeOf(PgOid::Int4), typeOf(PgOid::Text), typeOf(PgOid::Int8)});
        ASSERT_EQ(results.size(), 4u);
        EXPECT_EQ(results[0].text(0, 0), QStringLiteral("text"));
        EXPECT_EQ(results[1].text(0, 0), QStringLiteral("integer"));
        EXPECT_EQ(results[2].text(0, 0), QStringLiteral("text"));
        EXPECT_EQ(results[3].text(0, 0), QStringLiteral("bigint"));
        EXPECT_EQ(connection->preparedCount(), 3);
    }
    const PgResult onServer = connection->exec("SELECT count(*) FROM pg_prepared_statements");
    EXPECT_EQ(onServer.text(0, 0), QStringLiteral("3"));
}

// A kept statement fails once its rows change type under it (a column altered); the connection
// then forgets it, and the next run prepares it again.
TEST(PreparedStatements, aStatementWhoseRowsChangedTypeIsPreparedAgain)
{
    const auto connection = Sample::backend().superuser();
    connection->exec("CREATE TEMP TABLE shape_probe (a int)");
    connection->exec("INSERT INTO shape_probe VALUES (7)");
    const PgConnection::Statement read{"SELECT a FROM shape_probe", {}, true};
    EXPECT_EQ(connection->pipeline({read}).front().type(0), 23u);
    connection->exec("ALTER TABLE shape_probe ALTER a TYPE bigint");
    try {
        connection->pipeline({read});
        ADD_FAILURE() << "the kept statement ran with its old row type";
    } catch (const PgError &error) {
        EXPECT_EQ(error.sqlState(), "0A000");
    }
    std::vector<PgResult> results = connection->pipeline({read});
    const PgResult &again = results.front();
    EXPECT_EQ(again.type(0), 20u);
    EXPECT_EQ(again.text(0, 0), QStringLiteral("7"));
    EXPECT_EQ(connection->preparedCount(), 1);
}


// A kept statement is found again by its text, never by where the text lies: a text freed and
// another of the same length made in its place, or a caller's raw buffer written over, is a
// statement of its own.
TEST(PreparedStatements, aTextIsFoundByItsBytesNotByWhereTheyLie)
{
    const auto connection = Sample::backend().superuser();
    const auto valueOf = [&](const QByteArray &sql) {
        return connection->pipeline({{sql, {}, true}}).front().text(0, 0);
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Fresh storage each time, of the same size as the last one, which was just freed.
        const QByteArray sql = "SELECT " + QByteArray::number(i) + " AS n";
        EXPECT_EQ(valueOf(sql), QString::number(i));
        EXPECT_EQ(valueOf(sql), QString::number(i)); // found again
    }
    char buffer[] = "SELECT 5 AS n";
    const QByteArray raw = QByteArray::fromRawData(buffer, sizeof buffer - 1);
    EXPECT_EQ(valueOf(raw), QStringLiteral("5"));
    EXPECT_EQ(valueOf(raw), QStringLiteral("5"));
    buffer[7] = '6';
    EXPECT_EQ(valueOf(raw), QStringLiteral("6"));
    EXPECT_EQ(valueOf("SELECT 5 AS n"), QStringLiteral("5"));
}

// Transactions one after another on one connection and thread, each for another caller or with
// other settings: each runs with its own caller's values, none with the last one's.
TEST(CallerTransactions, eachRunsWithItsOwnCallersValues)
{
    struct Case
    {
        const char *name;
        Caller::Role role;
        QString user;
        QByteArray clockNow;
        int workMemKb;
        const char *expectedRole;
        const char *expectedTimeout;
        const char *expectedWorkMem;
    };
    const Case cases[] = {
        {"user A", Caller::Role::Authenticated, Sample::userA, {}, 4096, "authenticated", "15s", "4MB"},
        {"user B", Caller::Role::Authenticated, Sample::userB, {}, 4096, "authenticated", "15s", "4MB"},
        {"anonymous", Caller::Role::Anon, {}, {}, 4096, "anon", "5s", "4MB"},
        {"user B, the clock set", Caller::Role::Authenticated, Sample::userB, "2030-01-02T03:04:05Z", 4096, "authenticated",
         "15s", "4MB"},
        {"user B, more work memory", Caller::Role::Authenticated, Sample::userB, {}, 8192, "authenticated", "15s", "8MB"},
        {"service role", Caller::Role::ServiceRole, {}, {}, 4096, "service_role", "15s", "4MB"},
        {"user A again", Caller::Role::Authenticated, Sample::userA, {}, 4096, "authenticated", "15s", "4MB"},
        // The session already holds these: nothing is sent, and they still hold.
        {"user A once more", Caller::Role::Authenticated, Sample::userA, {}, 4096, "authenticated", "15s", "4MB"},
    };
    const auto connection = Sample::backend().superuser();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Caller caller;
        caller.role = c.role;
        caller.userId = c.user;
        caller.claims = {{"role", caller.roleName().toStdString()}};
        if (!c.user.isEmpty())
            caller.claims["sub"] = c.user.toStdString();
        caller.claimsJson = QByteArray::fromStdString(caller.claims.dump());
        CallerTransaction::Settings settings;
        settings.clockNow = c.clockNow;
        settings.workMemKb = c.workMemKb;
        CallerTransaction transaction(*connection, caller, settings);
        transaction.setCacheStatements(true);
        const PgResult row = transaction.execAndCommit(
            "SELECT current_setting('role'), current_setting('request.jwt.claims'), current_setting('request.jwt.claim.sub'), "
            "current_setting('statement_timeout'), current_setting('work_mem'), current_setting('app.clock_now')");
        EXPECT_EQ(row.text(0, 0), QLatin1String(c.expectedRole));
        EXPECT_EQ(row.bytes(0, 1), caller.claimsJson);
        EXPECT_EQ(row.text(0, 2), c.user);
        EXPECT_EQ(row.text(0, 3), QLatin1String(c.expectedTimeout));
        EXPECT_EQ(row.text(0, 4), QLatin1String(c.expectedWorkMem));
        EXPECT_EQ(row.bytes(0, 5), c.clockNow);
    }
}

Caller callerOf(const QString &user)
{
    Caller caller;
    caller.role = Caller::Role::Authenticated;
    caller.userId = user;
    caller.claims = {{"role", "authenticated"}, {"sub", user.toStdString()}};
    caller.claimsJson = QByteArray::fromStdString(caller.claims.dump());
    return caller;
}

const QByteArray settingsProbe = "SELECT current_setting('role'), current_setting('request.jwt.claim.sub', true), "
                                 "current_setting('statement_timeout')";

// The caller's settings stay with the session between its transactions. Whatever way the last
// transaction ended, the next one runs as its own caller, and the connection's own statements
// run as its own login with its own limits.
TEST(CallerTransactions, aCallersSettingsNeverOutliveWhatUndoesThemNorReachTheConnectionsOwnStatements)
{
    const auto connection = Sample::backend().superuser();
    const Caller a = callerOf(Sample::userA);
    const QString ownTimeout = connection->exec("SHOW statement_timeout").text(0, 0);
    const auto runAsA = [&] {
        CallerTransaction transaction(*connection, a, {});
        transaction.setCacheStatements(true);
        return transaction.execAndCommit(settingsProbe);
    };
    const auto expectA = [&](const PgResult &row) {
        EXPECT_EQ(row.text(0, 0), QStringLiteral("authenticated"));
        EXPECT_EQ(row.text(0, 1), Sample::userA);
        EXPECT_EQ(row.text(0, 2), QStringLiteral("15s"));
    };
    const auto expectOwn = [&] {
        const PgResult row = connection->exec(settingsProbe);
        EXPECT_EQ(row.text(0, 0), QStringLiteral("none"));
        EXPECT_EQ(row.text(0, 1), QString());
        EXPECT_EQ(row.text(0, 2), ownTimeout);
    };

    expectA(runAsA());
    expectA(runAsA());
    expectOwn();
    {
        SCOPED_TRACE("after a rollback");
        CallerTransaction transaction(*connection, a, {});
        transaction.setCacheStatements(true);
        expectA(transaction.exec(settingsProbe));
        transaction.rollback();
        expectA(runAsA());
    }
    expectOwn();
    {
        SCOPED_TRACE("after a failed statement");
        CallerTransaction transaction(*connection, a, {});
        transaction.setCacheStatements(true);
        EXPECT_THROW(transaction.execAndCommit("SELECT 1 / (SELECT count(*) FROM pg_class WHERE false)::int"), PgError);
        expectA(runAsA());
    }
    {
        SCOPED_TRACE("after a transaction left open and rolled back by the connection");
        {
            CallerTransaction transaction(*connection, callerOf(Sample::userB), {});
            transaction.setCacheStatements(true);
            transaction.exec(settingsProbe);
        }
        expectA(runAsA());
    }
    {
        SCOPED_TRACE("own statement in an open caller transaction");
        CallerTransaction transaction(*connection, a, {});
        transaction.setCacheStatements(true);
        transaction.exec("SELECT 1");
        connection->execScript("SELECT set_config('request.jwt.claim.sub', 'someone else', false)");
        transaction.commit();
        expectA(runAsA());
    }
    expectOwn();
}

// A check deferred to the commit of a pipeline's implicit transaction fails that pipeline with
// its own error, and the connection stays in step.
TEST(PreparedStatements, aCommitThatFailsAtTheSyncIsThePipelinesError)
{
    const auto connection = Sample::backend().superuser();
    connection->exec("CREATE TEMP TABLE deferred_probe (a int UNIQUE DEFERRABLE INITIALLY DEFERRED)");
    try {
        connection->pipeline({{"INSERT INTO deferred_probe VALUES (1)", {}, true}, {"INSERT INTO deferred_probe VALUES (1)", {}, true}});
        ADD_FAILURE() << "the duplicate was committed";
    } catch (const PgError &error) {
        EXPECT_EQ(error.sqlState(), "23505");
    }
    EXPECT_EQ(connection->exec("SELECT count(*) FROM deferred_probe").text(0, 0), QStringLiteral("0"));
    EXPECT_FALSE(connection->inTransaction());
}

// A connection that reads for its answer before it sleeps (as the HTTP workers' do) gives what
// one that sleeps at once gives: answers quicker and slower than its wait (and the pipelines
// after a slow one, which sleep at once), an answer of many packets, failures in the middle of a
// transaction and at the sync; and it is idle and answers again after each.
struct AnswerWaitCase
{
    const char *name;
    std::vector<QByteArray> statements;
    std::vector<QByteArray> firstValues; // the first cell of each statement's result
    QByteArray failure;                  // the SQLSTATE thrown, empty when none
};

class AnswerWaitTest : public ::testing::TestWithParam<AnswerWaitCase>
{
};

TEST_P(AnswerWaitTest, aConnectionThatReadsForItsAnswerGivesWhatASleepingOneGives)
{
    const AnswerWaitCase &c = GetParam();
    struct Outcome
    {
        std::vector<QByteArray> firstValues;
        QByteArray failure;
        bool idleAfter = false;
        QByteArray nextAnswer;
    };
    const auto run = [&c](PgConnection &connection) {
        std::vector<PgConnection::Statement> batch;
        for (const QByteArray &sql : c.statements)
            batch.push_back({sql, {}, true});
        Outcome outcome;
        try {
            for (const PgResult &result : connection.pipeline(batch))
                outcome.firstValues.push_back(result.rows() > 0 && result.columns() > 0 ? result.bytes(0, 0) : QByteArray());
        } catch (const PgError &error) {
            outcome.failure = error.sqlState();
        }
        outcome.idleAfter = !connection.inTransaction();
        outcome.nextAnswer = connection.exec("SELECT 'again'").bytes(0, 0);
        return outcome;
    };
    PgConnection sleeping(Sample::backend().superuserConnInfo());
    PgConnection reading(Sample::backend().superuserConnInfo());
    reading.setAnswerWait(std::chrono::microseconds(200));
    for (PgConnection *connection : {&sleeping, &reading})
        connection->exec("CREATE TEMP TABLE answer_wait_probe (a int UNIQUE DEFERRABLE INITIALLY DEFERRED)");
    for (int repeat = 0; repeat < 3; ++repeat) { // the second and third run reuse the prepared statements
        SCOPED_TRACE(repeat);
        const Outcome expected = run(sleeping);
        const Outcome actual = run(reading);
        EXPECT_EQ(expected.firstValues, c.firstValues);
        EXPECT_EQ(expected.failure, c.failure);
        EXPECT_EQ(actual.firstValues, expected.firstValues);
        EXPECT_EQ(actual.failure, expected.failure);
        EXPECT_TRUE(actual.idleAfter);
        EXPECT_EQ(actual.nextAnswer, "again");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerWaitTest,
    ::testing::Values(
        AnswerWaitCase{"quick", {"BEGIN", "SELECT 1", "SELECT 'two'", "COMMIT"}, {"", "1", "two", ""}, ""},
        AnswerWaitCase{"oneStatement", {"SELECT 'one'"}, {"one"}, ""},
        // Longer than the wait: the thread sleeps on the socket after all, and at once for the
        // pipelines that follow.
        AnswerWaitCase{"slowerThanTheWait", {"BEGIN", "SELECT pg_sleep(0.02)::text || 'slept'", "COMMIT"}, {"", "slept", ""}, ""},
        // An answer of many packets, the text behind its checksum.
        AnswerWaitCase{"largeAnswer",
                       {"SELECT md5(s), s FROM (SELECT string_agg(n::text, ',') AS s FROM generate_series(1, 20000) n) AS t"},
                       {"5f4f3335d00797d0daeb39ddc697fec7"}, ""},
        AnswerWaitCase{"failureInTheMiddle", {"BEGIN", "SELECT 1", "SELECT 1 / 0", "SELECT 3", "COMMIT"}, {}, "22012"},
        AnswerWaitCase{"failureAfterAWait", {"BEGIN", "SELECT pg_sleep(0.01)", "SELECT 'x'::int", "COMMIT"}, {}, "22P02"},
        AnswerWaitCase{"failureAtTheSync",
                       {"INSERT INTO answer_wait_probe VALUES (1)", "INSERT INTO answer_wait_probe VALUES (1)"}, {}, "23505"}),
    [](const ::testing::TestParamInfo<AnswerWaitCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvane::backend::testing

// A pipeline read by a connection that reads the answer as it lands (as the HTTP workers' do)
// gives the same results and failures as one that sleeps on the socket: answers quicker and
// slower than the wait, a failure in the middle of a transaction, and the connection usable after.
#include "SampleBackend.h"

#include "db/PgConnection.h"
#include "db/PgError.h"

#include <gtest/gtest.h>

namespace quorvane::backend::testing {
namespace {

struct PipelineCase
{
    const char *name;
    std::vector<QByteArray> statements;
    std::vector<QByteArray> firstValues; // the first cell of each statement's result
    QByteArray failure;                  // the SQLSTATE thrown, empty when none
};

// What a run of the case gives: the first cells, or the failure, then whether the connection
// answers again and is out of any transaction.
struct Outcome
{
    std::vector<QByteArray> firstValues;
    QByteArray failure;
    bool idleAfter = false;
    QByteArray nextAnswer;
};

Outcome run(PgConnection &connection, const PipelineCase &c)
{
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
}

class PipelineWaitTest : public ::testing::TestWithParam<PipelineCase>
{
};

TEST_P(PipelineWaitTest, aSpinningConnectionGivesWhatASleepingOneGives)
{
    const PipelineCase &c = GetParam();
    PgConnection sleeping(Sample::backend().superuserConnInfo());
    PgConnection spinning(Sample::backend().superuserConnInfo());
    spinning.setSpinMicros(60);
    for (int repeat = 0; repeat < 3; ++repeat) { // the second and third run reuse the prepared statements
        SCOPED_TRACE(repeat);
        const Outcome expected = run(sleeping, c);
        const Outcome actual = run(spinning, c);
        EXPECT_EQ(expected.firstValues, c.firstValues);
        EXPECT_EQ(expected.failure, c.failure);
        EXPECT_EQ(actual.firstValues, expected.firstValues);
        EXPECT_EQ(actual.failure, expected.failure);
        EXPECT_TRUE(actual.idleAfter);
        EXPECT_EQ(actual.nextAnswer, "again");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PipelineWaitTest,
    ::testing::Values(
        PipelineCase{"quick", {"BEGIN", "SELECT 1", "SELECT 'two'", "COMMIT"}, {"", "1", "two", ""}, ""},
        // Longer than the wait: the thread goes to sleep on the socket after all.
        PipelineCase{"slowerThanTheWait", {"BEGIN", "SELECT pg_sleep(0.05)::text || 'slept'", "COMMIT"}, {"", "slept", ""}, ""},
        // An answer of many packets, the text behind its checksum.
        PipelineCase{"largeAnswer", {"SELECT md5(s), s FROM (SELECT string_agg(n::text, ',') AS s FROM generate_series(1, 20000) n) AS t"},
                     {"5f4f3335d00797d0daeb39ddc697fec7"}, ""},
        PipelineCase{"failureInTheMiddle", {"BEGIN", "SELECT 1", "SELECT 1 / 0", "SELECT 3", "COMMIT"}, {}, "22012"},
        PipelineCase{"failureAfterAWait", {"BEGIN", "SELECT pg_sleep(0.02)", "SELECT 'x'::int", "COMMIT"}, {}, "22P02"}),
    [](const ::testing::TestParamInfo<PipelineCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvane::backend::testing

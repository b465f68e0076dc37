// Prepared statements kept by a connection: one per text and parameter types, found again on
// later calls and within one pipeline.
#include "SampleBackend.h"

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

} // namespace
} // namespace quorvane::backend::testing

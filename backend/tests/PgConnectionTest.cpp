// Prepared statements kept by a connection: one per text and parameter types, found again on
// later calls and within one pipeline.
#include "SampleBackend.h"

#include "db/PgConnection.h"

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

} // namespace
} // namespace quorvane::backend::testing

// Rules every migration must keep, checked on the migrated database: tenant isolation rests on
// row-level security, so no exposed table may be without it, no view may quietly run with its
// owner's rights (which bypass row-level security), and no SECURITY DEFINER function may run
// with a search_path that a caller could shadow.
#include "SampleBackend.h"

#include "db/PgConnection.h"

#include <gtest/gtest.h>

namespace quorvane::backend::testing {
namespace {

QStringList queryNames(const QByteArray &query)
{
    const PgResult result = Sample::backend().superuser()->exec(query);
    QStringList list;
    for (int row = 0; row < result.rows(); ++row)
        list.append(result.text(row, 0));
    return list;
}

TEST(SchemaLint, everyExposedTableEnablesRowLevelSecurity)
{
    EXPECT_EQ(queryNames("SELECT c.relname FROM pg_class c WHERE c.relnamespace = 'public'::regnamespace "
                    "AND c.relkind IN ('r', 'p') AND NOT c.relrowsecurity ORDER BY 1"),
              QStringList());
}

TEST(SchemaLint, everyExposedViewRunsWithTheCallersRights)
{
    // A view that must run with its owner's rights says why in its comment, starting with
    // "SECURITY DEFINER VIEW:".
    EXPECT_EQ(queryNames("SELECT c.relname FROM pg_class c WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('v', 'm') "
                    "AND NOT coalesce('security_invoker=true' = ANY (c.reloptions) OR 'security_invoker=on' = ANY (c.reloptions), false) "
                    "AND coalesce(obj_description(c.oid, 'pg_class'), '') NOT LIKE 'SECURITY DEFINER VIEW:%' ORDER BY 1"),
              QStringList());
}

TEST(SchemaLint, securityDefinerFunctionsPinTheirSearchPath)
{
    EXPECT_EQ(queryNames("SELECT n.nspname || '.' || p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                    "WHERE p.prosecdef AND n.nspname IN ('public', 'app', 'auth', 'storage') "
                    "AND NOT EXISTS (SELECT 1 FROM unnest(coalesce(p.proconfig, '{}')) s WHERE s LIKE 'search_path=%') ORDER BY 1"),
              QStringList());
}

} // namespace
} // namespace quorvane::backend::testing

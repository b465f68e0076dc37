// A read's statement reused for its query's shape must be exactly what the SQL builder gives for
// the same request: the same text and the same parameters, whatever values came before.
#include "SampleBackend.h"

#include "db/PgConnection.h"
#include "db/SchemaCache.h"
#include "http/HttpRequest.h"
#include "rest/QueryParser.h"
#include "rest/SqlBuilder.h"

#include <gtest/gtest.h>

#include <thread>

namespace quorvane::backend::testing {
namespace {

using rest::ReadStatements;
using rest::SqlBuilder;

struct Read
{
    QString relation;
    QByteArray query;
    std::optional<qint64> limit;
    qint64 offset = 0;
    bool withBody = true;
    bool withTotal = false;
    bool rowsOnly = false; // the rows themselves, for the server to write as JSON
};

rest::ParsedQuery parsed(const Read &read)
{
    HttpRequest request;
    request.rawQuery = read.query;
    return rest::QueryParser::parse(request.queryItems());
}

std::shared_ptr<const SchemaCache> loadSchema()
{
    PgConnection connection(Sample::backend().authenticatorConnInfo());
    return SchemaCache::load(connection);
}

// The statement both ways; the fresh build is the reference.
void expectSameAsBuilder(const std::shared_ptr<const SchemaCache> &schema, const Read &read)
{
    SCOPED_TRACE(read.query.constData());
    const rest::ParsedQuery query = parsed(read);
    const SchemaCache::Relation &relation = *schema->relation(read.relation);
    const SqlBuilder::Page page{read.limit, read.offset};
    PgParams fresh;
    SqlBuilder builder(*schema, fresh);
    builder.setRowsOnly(read.rowsOnly);
    const QByteArray expected = builder.read(relation, query, page, read.withBody, read.withTotal);
    PgParams reused;
    std::optional<rest::ChildRowsLayout> childRows;
    const QByteArray sql =
        ReadStatements::read(schema, relation, query, page, read.withBody, read.withTotal, reused, read.rowsOnly, &childRows);
    EXPECT_EQ(sql, expected);
    EXPECT_EQ(childRows, builder.childRows());
    EXPECT_EQ(reused.types(), fresh.types());
    EXPECT_EQ(reused.values(), fresh.values());
}

const QString customers = QStringLiteral("sample_customers");
const QString invoices = QStringLiteral("sample_invoices");

// Each row is read in turn, and the whole table twice over, so that every shape is met first
// with one set of values and then with others.
const Read reads[] = {
    {customers, "select=*&id=eq.c0000000-0000-4000-8000-000000000001"},
    {customers, "select=*&id=eq.c0000000-0000-4000-8000-000000000002"},
    {customers, "id=eq.c0000000-0000-4000-8000-000000000003"},
    {customers, "select=id,name&rank=gt.5&name=like.a*"},
    {customers, "select=id,name&rank=gt.7&name=like.b*"},
    // Two filters with one value, then with two: the parameters must follow their filters.
    {customers, "select=id&rank=eq.5&name=neq.5"},
    {customers, "select=id&rank=eq.6&name=neq.x"},
    {customers, "select=id&id=in.(c0000000-0000-4000-8000-000000000001,c0000000-0000-4000-8000-000000000002)"},
    {customers, "select=id&id=in.(c0000000-0000-4000-8000-000000000003)"},
    {customers, "select=id&name=in.()"},
    {customers, "select=id&name=in.(a,\"b,c\")"},
    {customers, "select=id&name=in.()"},
    {customers, "select=id&name=is.null"},
    {customers, "select=id&name=is.not_null"},
    {customers, "select=id&name=not.is.null&rank=not.eq.3"},
    {customers, "select=id&or=(rank.eq.1,and(rank.gt.2,name.ilike.*x*))"},
    {customers, "select=id&or=(rank.eq.3,and(rank.gt.4,name.ilike.*y*))"},
    {customers, "select=id&not.or=(rank.eq.9,name.is.null)"},
    {customers, "select=id&tags=cs.{a,b}&tags=ov.{z}"},
    {customers, "select=id&tags=cs.{c}&tags=ov.{y,x}"},
    {customers, "select=id,first:tags->0"},
    {customers, "select=id,second:tags->1"},
    {customers, "select=id&order=name.asc.nullslast,rank.desc", 10},
    {customers, "select=id&order=name.asc.nullslast,rank.desc", 25},
    {customers, "select=id&order=rank", 10, 5},
    {customers, "select=id&order=rank", 20, 40},
    {customers, "select=id&rank=gte.1", std::nullopt, 0, false, true},
    {customers, "select=id&rank=gte.2", std::nullopt, 0, false, true},
    {customers, "select=id&rank=lte.2", 5, 0, true, true},
    {customers, "select=id,sample_invoices(id,total)&sample_invoices.total=gt.5&sample_invoices.order=total.desc&rank=lt.9"},
    {customers, "select=id,sample_invoices(id,total)&sample_invoices.total=gt.50&sample_invoices.order=total.desc&rank=lt.2"},
    {customers, "select=id,sample_invoices!inner(id)&sample_invoices.invoice_number=eq.INV-1", 3},
    {customers, "select=id,sample_invoices!inner(id)&sample_invoices.invoice_number=eq.INV-2", 3},
    {invoices, "select=*,sample_customers(name)&total=gt.10&created_at=lt.2030-01-01T00:00:00Z", 50},
    {invoices, "select=*,sample_customers(name)&total=gt.20&created_at=lt.2031-01-01T00:00:00Z", 50},
    {invoices, "select=id&invoice_number=eq.&total=eq.1"},
    {invoices, "select=id&invoice_number=eq.INV-3&total=eq.1"},
    // The same read as rows and as the database's JSON: two statements.
    {customers, "select=id,name&rank=gt.4", 10, 0, true, false, true},
    {customers, "select=id,name&rank=gt.3", 10},
    {customers, "select=id,name&rank=gt.2", 10, 0, true, false, true},
    // A list of child rows joined to its parents, for the server to write; an inner embed is not.
    {customers, "select=id,sample_invoices(id,total),name&sample_invoices.total=gt.5&sample_invoices.order=total.desc&rank=lt.9",
     10, 0, true, false, true},
    {customers, "select=id,sample_invoices(id,total),name&sample_invoices.total=gt.50&sample_invoices.order=total.desc&rank=lt.2",
     20, 0, true, false, true},
    {customers, "select=id,sample_invoices!inner(id)&sample_invoices.invoice_number=eq.INV-1", 3, 0, true, false, true},
};

TEST(ReadStatements, aListOfChildRowsSaysWhereItStands)
{
    const auto schema = loadSchema();
    const auto layoutOf = [&schema](const QByteArray &query) {
        PgParams params;
        std::optional<rest::ChildRowsLayout> childRows;
        ReadStatements::read(schema, *schema->relation(customers), parsed(Read{customers, query}), SqlBuilder::Page{10, 0},
                             true, false, params, true, &childRows);
        return childRows;
    };
    EXPECT_EQ(layoutOf("select=id,invoices:sample_invoices(id),name"), (rest::ChildRowsLayout{2, 1, "invoices"}));
    EXPECT_EQ(layoutOf("select=*,sample_invoices(id)"),
              (rest::ChildRowsLayout{int(schema->relation(customers)->columns.size()), int(schema->relation(customers)->columns.size()),
                                     "sample_invoices"}));
    EXPECT_EQ(layoutOf("select=id,sample_invoices!inner(id)"), std::nullopt);
    EXPECT_EQ(layoutOf("select=id,name"), std::nullopt);
}

TEST(ReadStatements, aReusedStatementIsWhatTheBuilderGives)
{
    const auto schema = loadSchema();
    for (int pass = 0; pass < 2; ++pass)
        for (const Read &read : reads)
            expectSameAsBuilder(schema, read);
}

// Names come from the client and may hold any character: a read whose names spell another's
// shape must get its own statement (or its own error), never the other's.
TEST(ReadStatements, namesThatHoldAnyCharacterAreTheirOwnShape)
{
    const auto schema = loadSchema();
    const SchemaCache::Relation &relation = *schema->relation(customers);
    expectSameAsBuilder(schema, Read{customers, "select=x:id,y:id"});
    expectSameAsBuilder(schema, Read{customers, "select=%22x%1Fid%1Fcy%22:id"});
    // Two filters, then one on a column that does not exist whose name spells the two.
    expectSameAsBuilder(schema, Read{customers, "select=id&id=not.eq.c0000000-0000-4000-8000-000000000001&id=not.eq.c0000000-0000-4000-8000-000000000002"});
    const rest::ParsedQuery spelled = parsed(Read{customers, "select=id&id%1FA!fid=not.eq.c0000000-0000-4000-8000-000000000003"});
    PgParams params;
    EXPECT_ANY_THROW(ReadStatements::read(schema, relation, spelled, SqlBuilder::Page{}, true, false, params));
}

TEST(ReadStatements, eachThreadAndEachSchemaSnapshotLearnsItsOwn)
{
    auto db = Sample::backend().superuser();
    db->execScript("CREATE TABLE public.shape_probe (id int PRIMARY KEY); GRANT SELECT ON public.shape_probe TO authenticated;");
    const Read read{QStringLiteral("shape_probe"), "id=eq.1"};
    const auto before = loadSchema();
    expectSameAsBuilder(before, read);
    db->execScript("ALTER TABLE public.shape_probe ADD COLUMN added text;");
    const auto after = loadSchema();
    // The new snapshot's "*" has the new column; a statement kept from the old one would not.
    expectSameAsBuilder(after, read);
    std::thread other([&] { expectSameAsBuilder(after, Read{QStringLiteral("shape_probe"), "id=eq.2"}); });
    other.join();
    db->execScript("DROP TABLE public.shape_probe;");
}

} // namespace
} // namespace quorvane::backend::testing

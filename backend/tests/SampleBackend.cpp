/*
 * Gives the tests one seeded backend for the whole process, along with clients and superuser SQL
 * that work on it. The first call of backend() obtains the shared harness and runs the seed
 * script, and the clients and SQL helpers reach the harness through it, so a test needs no setup
 * call of its own. Because the database is shared, whatever one test commits is visible to the
 * tests after it. The ids in the seed are repeated as constants in the header, and nothing but
 * matching text ties the two together.
 */
#include "SampleBackend.h"

#include "db/PgConnection.h"
#include "testing/TestSupport.h"

#include <QDir>
#include <QUuid>

namespace quorvane::backend::testing::Sample {

namespace {

// Rows that others point to come first, down to trailer TR0001 ahead of the truck that names it.
// Tests depend on details here: company A's ranks are 1, 2, NULL, 4 and 5, so rank=lte.2 finds
// Acme Ltd and Beta Trans while Gamma's NULL drops out. Two names contain % and _, the LIKE
// wildcards. Company B's customer shares rank 1 and the tag vip with Acme Ltd, so a filter on
// either would expose a leak between tenants. Changing a row means checking the expected values in
// the tests.
constexpr const char *seedSql = R"SQL(
INSERT INTO auth.users (id, email) VALUES
  ('11111111-0000-4000-8000-00000000000a', 'a@example.test'),
  ('11111111-0000-4000-8000-0000000000a2', 'a2@example.test'),
  ('22222222-0000-4000-8000-00000000000b', 'b@example.test'),
  ('33333333-0000-4000-8000-000000000000', 'nobody@example.test'),
  ('44444444-0000-4000-8000-00000000000c', 'c@example.test');
INSERT INTO public.companies (id, name) VALUES
  ('aaaaaaaa-0000-4000-8000-000000000001', 'Company A'),
  ('bbbbbbbb-0000-4000-8000-000000000002', 'Company B'),
  ('cccccccc-0000-4000-8000-000000000003', 'Company C');
INSERT INTO public.company_members (company_id, user_id, role) VALUES
  ('aaaaaaaa-0000-4000-8000-000000000001', '11111111-0000-4000-8000-00000000000a', 'owner'),
  ('aaaaaaaa-0000-4000-8000-000000000001', '11111111-0000-4000-8000-0000000000a2', 'member'),
  ('bbbbbbbb-0000-4000-8000-000000000002', '22222222-0000-4000-8000-00000000000b', 'owner'),
  ('cccccccc-0000-4000-8000-000000000003', '44444444-0000-4000-8000-00000000000c', 'owner');

INSERT INTO public.sample_customers (id, company_id, name, is_deleted, merged_into_customer_id, tags, metadata,
                                     envelope, price, rank, usage_count, created_at, updated_at) VALUES
  ('c0000000-0000-4000-8000-000000000001', 'aaaaaaaa-0000-4000-8000-000000000001', 'Acme Ltd', false, NULL,
   '{vip,eu}', '{"z":1,"a":[1,2]}', '{"v":"v1","iv":"x","ct":"y"}', 40.00, 1, 5,
   '2025-03-01T10:00:00.123456+00', '2025-03-01T10:00:00.123456+00'),
  ('c0000000-0000-4000-8000-000000000002', 'aaaaaaaa-0000-4000-8000-000000000001', 'Beta Trans', false, NULL,
   '{eu}', NULL, NULL, 12.5, 2, 9, '2025-03-02T10:00:00+00', '2025-03-02T10:00:00+00'),
  ('c0000000-0000-4000-8000-000000000003', 'aaaaaaaa-0000-4000-8000-000000000001', 'Gamma', true,
   'c0000000-0000-4000-8000-000000000001', '{}', NULL, NULL, NULL, NULL, 0,
   '2025-03-03T10:00:00+00', '2025-03-03T10:00:00+00'),
  ('c0000000-0000-4000-8000-000000000004', 'aaaaaaaa-0000-4000-8000-000000000001', 'Delta 50% off', false, NULL,
   '{}', NULL, NULL, NULL, 4, 1, '2025-03-04T10:00:00+00', '2025-03-04T10:00:00+00'),
  ('c0000000-0000-4000-8000-000000000005', 'aaaaaaaa-0000-4000-8000-000000000001', 'under_score "quoted"', false, NULL,
   '{}', NULL, NULL, NULL, 5, 1, '2025-03-05T10:00:00+00', '2025-03-05T10:00:00+00'),
  ('c0000000-0000-4000-8000-0000000000b1', 'bbbbbbbb-0000-4000-8000-000000000002', 'Bravo B', false, NULL,
   '{vip}', NULL, NULL, 99, 1, 3, '2025-03-01T10:00:00+00', '2025-03-01T10:00:00+00');

INSERT INTO public.sample_labels (id, company_id, name) VALUES
  ('1a000000-0000-4000-8000-000000000001', 'aaaaaaaa-0000-4000-8000-000000000001', 'Priority'),
  ('1a000000-0000-4000-8000-000000000002', 'aaaaaaaa-0000-4000-8000-000000000001', 'Slow');
INSERT INTO public.sample_label_assignments (customer_id, label_id) VALUES
  ('c0000000-0000-4000-8000-000000000001', '1a000000-0000-4000-8000-000000000001'),
  ('c0000000-0000-4000-8000-000000000001', '1a000000-0000-4000-8000-000000000002'),
  ('c0000000-0000-4000-8000-000000000002', '1a000000-0000-4000-8000-000000000001');

INSERT INTO public.sample_trucks (id, company_id, plate_number, vehicle_type, trailer_id, route_polyline, created_at) VALUES
  ('70000000-0000-4000-8000-000000000002', 'aaaaaaaa-0000-4000-8000-000000000001', 'TR0001', 'trailer', NULL, NULL,
   '2025-01-01T00:00:00+00'),
  ('70000000-0000-4000-8000-000000000001', 'aaaaaaaa-0000-4000-8000-000000000001', 'CA1234', 'truck',
   '70000000-0000-4000-8000-000000000002', '[[1,2],[3,4],[5,6]]', '2025-01-02T00:00:00+00'),
  ('70000000-0000-4000-8000-000000000003', 'aaaaaaaa-0000-4000-8000-000000000001', 'CB5678', NULL, NULL, '[[9,9]]',
   '2025-01-03T00:00:00+00'),
  ('70000000-0000-4000-8000-0000000000b1', 'bbbbbbbb-0000-4000-8000-000000000002', 'BB0001', 'truck', NULL, NULL,
   '2025-01-04T00:00:00+00');

INSERT INTO public.sample_invoices (id, company_id, customer_id, invoice_number, payment_type, status, trip_ids,
                                    due_date, total, created_at, updated_at) VALUES
  ('10000000-0000-4000-8000-000000000001', 'aaaaaaaa-0000-4000-8000-000000000001',
   'c0000000-0000-4000-8000-000000000001', '2025-0001', 'debit', 'sent', '{trip-1,trip-2}', '2025-04-01', 100.50,
   '2025-03-01T10:00:00.123456+00', '2025-03-01T10:00:00.123456+00'),
  ('10000000-0000-4000-8000-000000000002', 'aaaaaaaa-0000-4000-8000-000000000001',
   'c0000000-0000-4000-8000-000000000002', '2025_0002', 'credit', 'draft', '{trip-3}', '2025-04-15', 20,
   '2025-03-01T10:00:00.123456+00', '2025-03-01T10:00:00.123456+00'),
  ('10000000-0000-4000-8000-000000000003', 'aaaaaaaa-0000-4000-8000-000000000001', NULL, '2025-0003', 'debit',
   'overdue', '{}', '2025-02-01', NULL, '2025-03-02T10:00:00+00', '2025-03-02T10:00:00+00'),
  ('10000000-0000-4000-8000-0000000000b1', 'bbbbbbbb-0000-4000-8000-000000000002',
   'c0000000-0000-4000-8000-0000000000b1', 'B-0001', 'debit', 'sent', '{trip-1}', '2025-04-01', 7,
   '2025-03-01T10:00:00+00', '2025-03-01T10:00:00+00');

INSERT INTO public.sample_invoice_lines (invoice_id, description, sort_order, vehicle) VALUES
  ('10000000-0000-4000-8000-000000000001', 'second', 2, 'CA1234'),
  ('10000000-0000-4000-8000-000000000001', 'first', 1, 'CA1234'),
  ('10000000-0000-4000-8000-000000000001', 'unsorted', NULL, NULL),
  ('10000000-0000-4000-8000-000000000002', 'credit line', 1, 'CB5678'),
  ('10000000-0000-4000-8000-0000000000b1', 'b line', 1, 'BB0001');

INSERT INTO public.sample_transfers (company_id, from_customer_id, to_customer_id, note) VALUES
  ('aaaaaaaa-0000-4000-8000-000000000001', 'c0000000-0000-4000-8000-000000000001',
   'c0000000-0000-4000-8000-000000000002', 'move');
)SQL";

} // namespace

BackendHarness &backend()
{
    // A function-local static is initialized once, even with several threads, and is tried again
    // on the next call if the initializer throws. The lambda spells out its reference return type
    // because a deduced one would be a value, not the shared object. Nothing in the lambda may
    // call backend() or sql(), since that would re-enter an initialization still in progress.
    static BackendHarness &instance = []() -> BackendHarness & {
        BackendHarness::Options options;
        // Has to be set before shared() is called, because the seed fills sample_ tables that must
        // exist by then.
        options.extraMigrationDirs = {QDir(quorvane::testing::sourceDir()).filePath(QStringLiteral("backend/tests/fixtures/migrations"))};
        BackendHarness &shared = BackendHarness::shared(options);
        shared.superuser()->execScript(seedSql);
        return shared;
    }();
    return instance;
}

// Sets no credentials beyond what a new client starts with. Each call makes a separate client, so
// changing one does not affect another.
std::unique_ptr<BackendClient> anon()
{
    return std::make_unique<BackendClient>(backend());
}

// The service key goes in twice, as API key and as bearer token; the other two kinds of client
// leave the API key alone.
std::unique_ptr<BackendClient> service()
{
    auto client = std::make_unique<BackendClient>(backend());
    client->setApiKey(backend().serviceKey());
    client->setBearer(backend().serviceKey());
    return client;
}

// Only the bearer token separates this client from anon(). The id is not compared with the seed
// here, and userNobody relies on having no membership row: it gives a signed-in caller without a
// company.
std::unique_ptr<BackendClient> user(const QString &userId)
{
    auto client = std::make_unique<BackendClient>(backend());
    client->setBearer(backend().userToken(userId));
    return client;
}

QString newId()
{
    // The default format would wrap the id in braces. Without them it has the same form as the
    // constants and as PostgreSQL's own uuid output, so text comparisons work.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Adds the quotes and escapes nothing, so a quote inside the id would end the literal early.
// Latin-1 loses nothing for hex digits and hyphens.
QByteArray quotedId(const QString &id)
{
    return "'" + id.toLatin1() + "'";
}

// Changes made here stay in the shared database for later tests, so a test that seeds rows should
// keep them away from data that others count.
void sql(const QByteArray &statement)
{
    backend().superuser()->execScript(statement);
}

std::string caseName(const char *description)
{
    std::string name;
    // Each byte gives exactly one character and runs are not merged: "select= on a set result"
    // becomes "select__on_a_set_result". The cast matters because std::isalnum is undefined for
    // negative values, which a plain char can hold for non-ASCII bytes. The description must not
    // be null.
    for (const char *c = description; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

qint64 countRows(const QByteArray &query)
{
    // Reads the first column of the first row, so the query has to return one. A bare count(*)
    // does so even when nothing matches, and then gives 0.
    return backend().superuser()->exec(query).toInt(0, 0);
}

} // namespace quorvane::backend::testing::Sample

// The expiring documents, as a whole list and as the home card's groups by urgency, come from
// registered sources: a source that a later migration registers (the sample permits of
// fixtures/migrations) appears beside the truck and worker documents in both, each company sees
// only its own documents, and only a migration can register a source, which must have every
// column the procedures read.
#include "SampleBackend.h"

#include "db/PgError.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace quorvane::backend::testing {
namespace {

using nlohmann::json;

// One document of each source for company A, a permit of company B, and an A permit beyond
// the window; ids fresh per run, days counted from the backend's Sofia today.
struct Documents
{
    QString truckA = Sample::newId();
    QString truckDocumentA = Sample::newId();
    QString workerA = Sample::newId();
    QString workerDocumentA = Sample::newId();
    QString permitA = Sample::newId();
    QString farPermitA = Sample::newId();
    QString permitB = Sample::newId();
};

const Documents &documents()
{
    static const Documents seeded = [] {
        Documents d;
        const auto q = Sample::quotedId;
        const QByteArray a = q(Sample::companyA);
        const QByteArray b = q(Sample::companyB);
        Sample::sql("INSERT INTO public.trucks (id, company_id, plate_number) VALUES (" + q(d.truckA) + ", " + a + ", 'EXP-0001')");
        Sample::sql("INSERT INTO public.truck_documents (id, truck_id, company_id, document_type, title, expiration_date) VALUES (" +
                    q(d.truckDocumentA) + ", " + q(d.truckA) + ", " + a +
                    ", 'insurance', 'Insurance', app.today_sofia() + 10)");
        Sample::sql("INSERT INTO public.workers (id, company_id, name) VALUES (" + q(d.workerA) + ", " + a + ", 'Ivan')");
        Sample::sql("INSERT INTO public.worker_documents (id, worker_id, company_id, type, file_url, file_name, expiry_date) VALUES (" +
                    q(d.workerDocumentA) + ", " + q(d.workerA) + ", " + a +
                    ", 'drivingLicense', 'storage://worker-documents/x', 'x.pdf', (app.today_sofia() + 20)::timestamp AT TIME ZONE 'Europe/Sofia')");
        Sample::sql("INSERT INTO public.sample_permits (id, company_id, holder, kind, valid_until) VALUES (" + q(d.permitA) + ", " + a +
                    ", 'Acme yard', 'ADR', app.today_sofia() + 5), (" + q(d.farPermitA) + ", " + a +
                    ", 'Acme yard', 'Customs', app.today_sofia() + 400), (" + q(d.permitB) + ", " + b +
                    ", 'Bravo yard', 'ADR', app.today_sofia() + 5)");
        return d;
    }();
    return seeded;
}

// The two reads of the same sources: the whole list, and the home card's groups by urgency (with
// room for every document here in each group), whose rows read in the groups' order are the same
// list, as both order by the expiry.
struct ExpiringRead
{
    const char *procedure;
    bool grouped;
};
const ExpiringRead expiringReads[] = {{"get_expiring_documents", false}, {"dashboard_expiring_document_groups", true}};

TestResponse expiring(const ExpiringRead &read, const QString &userId, const QString &companyId, int daysAhead = 30)
{
    json arguments{{"p_company_id", companyId.toStdString()}, {"p_days_ahead", daysAhead}};
    if (read.grouped)
        arguments["p_rows_per_group"] = 100;
    return Sample::user(userId)->post(QByteArray("/rest/v1/rpc/") + read.procedure, arguments);
}

json rowsOf(const ExpiringRead &read, const json &answer)
{
    if (!read.grouped)
        return answer;
    json rows = json::array();
    for (const json &group : answer)
        for (const json &row : group.at("documents"))
            rows.push_back(row);
    return rows;
}

std::vector<std::string> idsOf(const json &rows)
{
    std::vector<std::string> ids;
    for (const json &row : rows)
        ids.push_back(row.at("id").get<std::string>());
    return ids;
}

TEST(ExpiringDocumentSources, aRegisteredSourceAppearsBesideTheTruckAndWorkerDocuments)
{
    const Documents &d = documents();
    for (const ExpiringRead &read : expiringReads) {
        SCOPED_TRACE(read.procedure);
        const TestResponse response = expiring(read, Sample::userA, Sample::companyA);
        ASSERT_EQ(response.status, 200) << response.body.toStdString();
        const json rows = rowsOf(read, response.json());
        ASSERT_EQ(idsOf(rows), (std::vector<std::string>{d.permitA.toStdString(), d.truckDocumentA.toStdString(),
                                                         d.workerDocumentA.toStdString()}))
            << rows.dump();

        EXPECT_EQ(rows[0].at("document_type"), "ADR");
        EXPECT_EQ(rows[0].at("title"), "ADR permit");
        EXPECT_EQ(rows[0].at("entity_id"), d.permitA.toStdString()) << "a uuid column reads as text";
        EXPECT_EQ(rows[0].at("entity_name"), "Acme yard");
        EXPECT_EQ(rows[0].at("entity_type"), "permit");
        EXPECT_EQ(rows[0].at("days_until_expiration"), 5);
        EXPECT_TRUE(rows[0].at("expiration_date").is_string()) << "a date column reads as an instant";

        EXPECT_EQ(rows[1].at("entity_type"), "truck");
        EXPECT_EQ(rows[1].at("entity_name"), "EXP-0001");
        EXPECT_EQ(rows[1].at("days_until_expiration"), 10);
        EXPECT_EQ(rows[2].at("entity_type"), "worker");
        EXPECT_EQ(rows[2].at("title"), "drivingLicense");
        EXPECT_EQ(rows[2].at("days_until_expiration"), 20);

        // The window reaches the far permit only when asked to.
        EXPECT_EQ(idsOf(rowsOf(read, expiring(read, Sample::userA, Sample::companyA, 500).json())).back(),
                  d.farPermitA.toStdString());
    }
}

TEST(ExpiringDocumentSources, anotherCompanySeesNoneOfThem)
{
    const Documents &d = documents();
    for (const ExpiringRead &read : expiringReads) {
        SCOPED_TRACE(read.procedure);
        const TestResponse own = expiring(read, Sample::userB, Sample::companyB, 500);
        ASSERT_EQ(own.status, 200) << own.body.toStdString();
        EXPECT_EQ(idsOf(rowsOf(read, own.json())), std::vector<std::string>{d.permitB.toStdString()});

        const TestResponse foreign = expiring(read, Sample::userB, Sample::companyA, 500);
        EXPECT_EQ(foreign.status, 403) << foreign.body.toStdString();
        EXPECT_EQ(foreign.json().at("code"), "42501");
        EXPECT_EQ(foreign.body.indexOf(d.permitA.toLatin1()), -1);
    }
}

TEST(ExpiringDocumentSources, onlyAMigrationRegistersAndOnlyCompleteViews)
{
    documents();
    Sample::sql("CREATE OR REPLACE VIEW app.expiring_sample_untitled WITH (security_invoker = true) AS "
                "SELECT company_id, id, kind AS document_type, valid_until AS expiration_date, id AS entity_id, "
                "holder AS entity_name, 'permit' AS entity_type FROM public.sample_permits");
    try {
        Sample::sql("SELECT app.register_expiring_document_source('sample_untitled', 'app.expiring_sample_untitled')");
        ADD_FAILURE() << "a view without a title was registered";
    } catch (const PgError &error) {
        EXPECT_EQ(error.sqlState(), "42703");
    }
    try {
        // The failed statement rolls its implicit transaction back, the role change with it.
        Sample::sql("SET ROLE authenticated; SELECT app.register_expiring_document_source('sample_again', 'app.expiring_sample_permits')");
        ADD_FAILURE() << "a signed-in role registered a source";
    } catch (const PgError &error) {
        EXPECT_EQ(error.sqlState(), "42501");
    }
    Sample::sql("RESET ROLE; DROP VIEW app.expiring_sample_untitled");
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM app.expiring_document_sources WHERE source LIKE 'sample_%'"), 1);
}

// The window runs from every past expiry up to and including its last day, today + p_days_ahead
// in Sofia: documents that expired yesterday and expire today are in it, as is one that expires
// on the last day, and the day after is not.
TEST(ExpiringDocumentSources, theWindowEndsOnItsLastDayInclusive)
{
    documents();
    const auto q = Sample::quotedId;
    const QString truck = Sample::newId();
    Sample::sql("INSERT INTO public.trucks (id, company_id, plate_number) VALUES (" + q(truck) + ", " + q(Sample::companyA) +
                ", 'EXP-0002')");
    // Company A's documents are read by every test here: the window's truck and its documents go
    // when this test ends, however it ends.
    struct RemovedAtTheEnd
    {
        QByteArray truck;
        ~RemovedAtTheEnd()
        {
            try {
                Sample::sql("DELETE FROM public.truck_documents WHERE truck_id = " + truck + "; DELETE FROM public.trucks WHERE id = " + truck);
            } catch (const std::exception &error) {
                ADD_FAILURE() << "the window's truck was not removed: " << error.what();
            }
        }
    } removed{q(truck)};
    struct Case {
        int day;
        bool listed;
    };
    const Case cases[] = {{-1, true}, {0, true}, {7, true}, {8, false}};
    std::vector<std::string> expected;
    std::map<std::string, int> dayOf;
    for (const Case &c : cases) {
        const QString id = Sample::newId();
        Sample::sql("INSERT INTO public.truck_documents (id, truck_id, company_id, document_type, title, expiration_date) VALUES (" +
                    q(id) + ", " + q(truck) + ", " + q(Sample::companyA) + ", 'insurance', 'Window', app.today_sofia() + " +
                    QByteArray::number(c.day) + ")");
        dayOf[id.toStdString()] = c.day;
        if (c.listed)
            expected.push_back(id.toStdString());
    }
    for (const ExpiringRead &read : expiringReads) {
        SCOPED_TRACE(read.procedure);
        const TestResponse response = expiring(read, Sample::userA, Sample::companyA, 7);
        ASSERT_EQ(response.status, 200) << response.body.toStdString();
        std::vector<std::string> listed;
        for (const json &row : rowsOf(read, response.json())) {
            const std::string id = row.at("id").get<std::string>();
            if (!dayOf.count(id))
                continue;
            listed.push_back(id);
            EXPECT_EQ(row.at("days_until_expiration"), dayOf[id]);
        }
        EXPECT_EQ(listed, expected);
    }
}

} // namespace
} // namespace quorvane::backend::testing

// References between the product's company rows: a member may point a row only at rows of the
// same company. Another company's id and an id that exists nowhere get the same refusal, so no
// answer tells whether a foreign id exists (with or without resolution=ignore-duplicates).
#include "SampleBackend.h"

#include <gtest/gtest.h>

namespace quorvane::backend::testing {
namespace {

using nlohmann::json;

// Rows of company B that a member of company C must not be able to reference, and rows of C.
struct Rows
{
    QString truckB = Sample::newId();
    QString workerB = Sample::newId();
    QString customerB = Sample::newId();
    QString scheduleB = Sample::newId();
    QString truckC = Sample::newId();
    QString workerC = Sample::newId();
    QString customerC = Sample::newId();
    QString scheduleC = Sample::newId();
};

const Rows &rows()
{
    static const Rows seeded = [] {
        Rows r;
        const auto q = Sample::quotedId;
        const QByteArray b = q(Sample::companyB);
        const QByteArray c = q(Sample::companyC);
        Sample::sql("INSERT INTO public.trucks (id, company_id, plate_number) VALUES (" + q(r.truckB) + ", " + b +
                    ", 'B-REF-1'), (" + q(r.truckC) + ", " + c + ", 'C-REF-1')");
        Sample::sql("INSERT INTO public.workers (id, company_id, name) VALUES (" + q(r.workerB) + ", " + b + ", 'Boris'), (" +
                    q(r.workerC) + ", " + c + ", 'Cvetan')");
        Sample::sql("INSERT INTO public.customers (id, company_id, name) VALUES (" + q(r.customerB) + ", " + b +
                    ", 'B customer'), (" + q(r.customerC) + ", " + c + ", 'C customer')");
        Sample::sql("INSERT INTO public.maintenance_schedules (id, company_id, truck_id, maintenance_type) VALUES (" +
                    q(r.scheduleB) + ", " + b + ", " + q(r.truckB) + ", 'oil'), (" + q(r.scheduleC) + ", " + c + ", " +
                    q(r.truckC) + ", 'oil')");
        return r;
    }();
    return seeded;
}

struct Reference
{
    const char *name;
    const char *table;
    std::function<json()> row; // a valid new row of company C, before the reference is set
    const char *column;
    std::function<QString()> own;     // a row of C the column may name
    std::function<QString()> foreign; // a row of B it must not
};

json newTruck()
{
    return {{"plate_number", Sample::newId().left(12).toStdString()}};
}

json maintenanceRecord()
{
    return {{"truck_id", rows().truckC.toStdString()}, {"maintenance_type", "oil"},
            {"service_date", "2026-12-01T00:00:00Z"}, {"odometer_at_service", 1000}};
}

const Reference references[] = {
    {"truck trailer", "trucks", newTruck, "trailer_id",
     [] { return rows().truckC; }, [] { return rows().truckB; }},
    {"trailer truck", "trucks", newTruck, "truck_id",
     [] { return rows().truckC; }, [] { return rows().truckB; }},
    {"truck driver", "trucks", newTruck, "worker_id",
     [] { return rows().workerC; }, [] { return rows().workerB; }},
    {"worker truck", "workers", [] { return json{{"name", "New"}}; }, "truck_id",
     [] { return rows().truckC; }, [] { return rows().truckB; }},
    {"worker account", "workers", [] { return json{{"name", "New"}}; }, "user_id",
     [] { return Sample::userC; }, [] { return Sample::userB; }},
    {"record schedule", "maintenance_records", maintenanceRecord, "schedule_id",
     [] { return rows().scheduleC; }, [] { return rows().scheduleB; }},
    {"customer merged into", "customers", [] { return json{{"name", "New"}}; }, "merged_into_customer_id",
     [] { return rows().customerC; }, [] { return rows().customerB; }},
};

void PrintTo(const Reference &reference, std::ostream *out)
{
    *out << reference.name;
}

class CompanyReference : public ::testing::TestWithParam<Reference>
{
};

TEST_P(CompanyReference, namesOnlyRowsOfTheCallersCompany)
{
    const Reference &ref = GetParam();
    auto member = Sample::user(Sample::userC);
    const QByteArray path = QByteArray("/rest/v1/") + ref.table;
    const auto withReference = [&](const QString &target) {
        json row = ref.row();
        row[ref.column] = target.toStdString();
        return row;
    };

    // A row of the caller's own company is a valid target.
    TestResponse own = member->post(path, withReference(ref.own()));
    EXPECT_EQ(own.status, 201) << own.body.toStdString();

    // Another company's row and a row that does not exist are refused alike, on insert (also as
    // an upsert that ignores duplicates) and on update.
    for (const char *prefer : {"return=minimal", "return=minimal,resolution=ignore-duplicates"}) {
        SCOPED_TRACE(prefer);
        std::vector<std::pair<int, std::string>> answers;
        for (const QString &target : {ref.foreign(), Sample::newId()}) {
            const TestResponse refused =
                member->request("POST", path, {{"Content-Type", "application/json"}, {"Prefer", prefer}},
                                QByteArray::fromStdString(withReference(target).dump()));
            answers.emplace_back(refused.status, refused.json().value("code", std::string()));
        }
        EXPECT_EQ(answers[0], answers[1]);
        EXPECT_EQ(answers[0], std::make_pair(403, std::string("42501")));
    }

    const QString existing = Sample::newId();
    json row = ref.row();
    row["id"] = existing.toStdString();
    ASSERT_EQ(member->post(path, row).status, 201);
    const QByteArray target = path + "?id=eq." + existing.toLatin1();
    for (const QString &foreign : {ref.foreign(), Sample::newId()}) {
        const TestResponse refused = member->patch(target, {{ref.column, foreign.toStdString()}});
        EXPECT_EQ(refused.status, 403) << refused.body.toStdString();
        EXPECT_EQ(refused.json().value("code", std::string()), "42501");
    }
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM public." + QByteArray(ref.table) + " WHERE id = '" +
                                existing.toLatin1() + "' AND " + ref.column + " IS NOT NULL"),
              0);
}

INSTANTIATE_TEST_SUITE_P(Product, CompanyReference, ::testing::ValuesIn(references), Sample::nameOf<Reference>);

} // namespace
} // namespace quorvane::backend::testing

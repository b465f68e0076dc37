// Work orders created from the shippers' order tables against the real local backend: one work
// order per request id however often it is sent, the server's own company, number, authors and
// status, look-alike work orders refused until allowed and listed as candidates, bad arguments,
// and who may call the procedures.

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "tariffs/tests/TariffBackendMember.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

using ImportMember = testing::TariffMember;

// Gives each test a company of its own with both imports switched on and a signed-in owner. Calls
// go through the member's client, as the app would make them, while the seed prepares and checks
// rows directly.
class OrderImportBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seed.clearFaults();
        // SetUp runs before each test, so the company is new each time. The candidate counts
        // depend on this, as they include the work orders of a day for the whole company.
        tenant = seed.createCompany(u"Import Transport"_qs);
        // Each import has its own configuration row. A company without them is refused with 42501,
        // as the last test shows, so both are needed before any procedure is called.
        seed.exec(u"insert into public.baumit_import_config (company_id, enabled) values ($1, true)"_qs,
            Json::array({tenant.toStdString()}));
        seed.exec(u"insert into public.austroterm_import_config (company_id, enabled) values ($1, true)"_qs,
            Json::array({tenant.toStdString()}));
        owner = member(tenant, u"owner"_qs);
    }

    ImportMember member(const QString& company, const QString& role)
    {
        return testing::signInTariffMember(seed, company, u"imports"_qs, role);
    }

    // "" when the procedure answered, else its code.
    static QString refusal(BackendClient& client, const QString& procedure, Json arguments, Json* answer = nullptr)
    {
        // Only a backend error is turned into its code. Any other exception leaves the helper and
        // fails the test. `answer` is written on success alone, so after a refusal it still holds
        // what it had before.
        try {
            Json result = runTask(client.rpc(procedure, std::move(arguments)).execute());
            if (answer)
                *answer = std::move(result);
            return {};
        } catch (const BackendException& error) {
            return error.code();
        }
    }

    // The keys from id to import_request_id are forged on purpose: the procedure has to accept the
    // payload and put its own values in their place. The "envelope:" texts are ordinary content
    // and must come back unchanged.
    static Json payload()
    {
        return Json{{"id", "00000000-0000-4000-8000-000000000001"}, {"company_id", "00000000-0000-4000-8000-000000000002"},
            {"trip_number", "FORGED"}, {"status", "completed"}, {"created_by", "00000000-0000-4000-8000-000000000003"},
            {"import_request_id", "00000000-0000-4000-8000-000000000004"}, {"is_forwarder", true},
            {"customer_name", "envelope:customer"},
            {"activities", Json::array({Json{{"type", "loading"}, {"address", "Завод, гр. Ямбол"}, {"dateTime", "2026-03-04T08:00:00"}},
                               Json{{"type", "unloading"}, {"address", "Варна"}}})},
            {"goods", Json::array({Json{{"additionalInfo", "envelope:goods"}}})}};
    }

    // The day and the plant are fixed, so two calls with different request ids describe look-alike
    // work orders unless the transport group differs. Duplicates are not allowed until a test sets
    // the flag.
    static Json baumitArguments(const QString& request, const char* group = "0457", Json body = payload())
    {
        return Json{{"p_request_id", request.toStdString()}, {"p_loading_date", "2026-03-04"}, {"p_plant", "yambol"},
            {"p_transport_group", group}, {"p_payload", std::move(body)}, {"p_allow_duplicate", false}};
    }

    // Here the list of order references plays the part that the transport group has for Baumit. It
    // is passed as JSON, so a test can also send an empty list or blank entries.
    static Json austrotermArguments(const QString& request, Json references, Json body = payload())
    {
        return Json{{"p_request_id", request.toStdString()}, {"p_loading_date", "2026-03-04"}, {"p_origin", "sofia"},
            {"p_order_references", std::move(references)}, {"p_payload", std::move(body)}, {"p_allow_duplicate", false}};
    }

    // Counts in the table itself, not through the procedures, so a second row would show even if
    // the answers looked right. A count query gives a row even when nothing matches, which makes
    // the dereference valid.
    qint64 importedCount(const QString& request)
    {
        return seed.value(u"select count(*)::text from public.trips where import_request_id = $1::uuid"_qs,
                       Json::array({request.toStdString()}))
            ->toLongLong();
    }

    // Without braces the text has the form in which the server returns a uuid, so the tests can
    // compare the two as strings.
    static QString newRequest() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    // Declared before `owner`, so it is destroyed after the member that was signed in through it.
    testing::AccountSeed seed;
    QString tenant;
    ImportMember owner;
};

TEST_F(OrderImportBackendTest, ARequestCreatesOneWorkOrderWithTheServersOwnKeys)
{
    const QString request = newRequest();
    Json first;
    // The assertion has to stop the test here, as the lines below read fields of an answer that a
    // refusal would leave null.
    ASSERT_EQ(refusal(*owner.client, u"create_baumit_import_work_order"_qs, baumitArguments(request), &first), u""_qs);
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first.at("company_id"), tenant.toStdString());
    // The id and number the server picks are not known in advance, so the test can only say that
    // the forged ones were not used.
    EXPECT_NE(first.at("id"), "00000000-0000-4000-8000-000000000001");
    EXPECT_NE(first.at("trip_number"), "FORGED");
    EXPECT_EQ(first.at("status"), "active");
    EXPECT_EQ(first.at("created_by"), owner.id.toStdString());
    EXPECT_EQ(first.at("import_request_id"), request.toStdString());
    EXPECT_EQ(first.at("import_transport_group"), "0457");
    EXPECT_EQ(first.at("customer_name"), "envelope:customer");
    EXPECT_EQ(first.at("truck_plate_number"), "") << "a column the payload leaves out keeps its default";

    // The answer was lost: the retry returns the same work order and makes no second one.
    Json again;
    // The same arguments are a look-alike of the first work order too, and duplicates are not
    // allowed. The call still succeeds, so a known request id has to be recognised before the
    // check for look-alikes.
    ASSERT_EQ(refusal(*owner.client, u"create_baumit_import_work_order"_qs, baumitArguments(request), &again), u""_qs);
    EXPECT_EQ(again.at("id"), first.at("id"));
    EXPECT_EQ(importedCount(request), 1);

    const QString austroterm = newRequest();
    Json created;
    ASSERT_EQ(refusal(*owner.client, u"create_austroterm_import_work_order"_qs,
                  austrotermArguments(austroterm, Json::array({"123", "4567"})), &created),
        u""_qs);
    ASSERT_EQ(refusal(*owner.client, u"create_austroterm_import_work_order"_qs,
                  austrotermArguments(austroterm, Json::array({"123", "4567"})), &again),
        u""_qs);
    EXPECT_EQ(again.at("id"), created.at("id"));
    // The references come back as a list in the order they were sent.
    EXPECT_EQ(created.at("import_order_references"), Json::array({"123", "4567"}));
    EXPECT_EQ(importedCount(austroterm), 1);
}

TEST_F(OrderImportBackendTest, ALookAlikeNeedsPermissionAndIsListedWithItsRequest)
{
    const QString request = newRequest();
    ASSERT_EQ(refusal(*owner.client, u"create_baumit_import_work_order"_qs, baumitArguments(request)), u""_qs);
    // Kept in a variable because the same request id is sent twice: refused first, then with the
    // flag set. The second call succeeds, so a refusal must not use up the id.
    Json second = baumitArguments(newRequest());
    // 23505 is PostgreSQL's code for a unique violation, used here for a look-alike work order.
    EXPECT_EQ(refusal(*owner.client, u"create_baumit_import_work_order"_qs, second), u"23505"_qs);
    EXPECT_EQ(refusal(*owner.client, u"create_baumit_import_work_order"_qs, baumitArguments(newRequest(), "0458")), u""_qs)
        << "another transport group";
    second["p_allow_duplicate"] = true;
    EXPECT_EQ(refusal(*owner.client, u"create_baumit_import_work_order"_qs, second), u""_qs);

    const QString austroterm = newRequest();
    ASSERT_EQ(refusal(*owner.client, u"create_austroterm_import_work_order"_qs,
                  austrotermArguments(austroterm, Json::array({"123", "4567"}))),
        u""_qs);
    // One common reference is enough: ["4567"] collides with ["123", "4567"] although the lists
    // differ. The next call, with only 999, shares nothing and passes.
    EXPECT_EQ(refusal(*owner.client, u"create_austroterm_import_work_order"_qs,
                  austrotermArguments(newRequest(), Json::array({"4567"}))),
        u"23505"_qs)
        << "a shared order reference";
    EXPECT_EQ(refusal(*owner.client, u"create_austroterm_import_work_order"_qs,
                  austrotermArguments(newRequest(), Json::array({"999"}))),
        u""_qs);

    Json candidates;
    ASSERT_EQ(refusal(*owner.client, u"get_baumit_import_candidates"_qs,
                  Json{{"p_loading_dates", Json::array({"2026-03-04"})}}, &candidates),
        u""_qs);
    ASSERT_TRUE(candidates.is_array());
    // Every work order of the day, the Austroterm ones included (they load on that day too).
    ASSERT_EQ(candidates.size(), 5u);
    // The five are groups 0457, 0458 and the permitted second 0457, then the two Austroterm
    // orders. The refused calls left no row behind. The list follows the order of creation, so the
    // first request is at index 0.
    const Json& firstCandidate = candidates.at(0);
    EXPECT_EQ(firstCandidate.at("request_id"), request.toStdString());
    EXPECT_EQ(firstCandidate.at("plant"), "yambol");
    EXPECT_EQ(firstCandidate.at("transport_group"), "0457");
    EXPECT_EQ(firstCandidate.at("loading_date"), "2026-03-04");
    EXPECT_EQ(firstCandidate.at("loading_address"), "Завод, гр. Ямбол");
    EXPECT_EQ(firstCandidate.at("descriptions"), Json::array({"envelope:goods"}));

    // A day without work orders gives an empty array, neither null nor a refusal.
    ASSERT_EQ(refusal(*owner.client, u"get_austroterm_import_candidates"_qs,
                  Json{{"p_loading_dates", Json::array({"2026-03-05"})}}, &candidates),
        u""_qs);
    EXPECT_EQ(candidates, Json::array());
    ASSERT_EQ(refusal(*owner.client, u"get_austroterm_import_candidates"_qs,
                  Json{{"p_loading_dates", Json::array({"2026-03-04"})}}, &candidates),
        u""_qs);
    // Index 3 is the first Austroterm order, after the three from Baumit, which this procedure
    // lists as well.
    EXPECT_EQ(candidates.at(3).at("order_references"), Json::array({"123", "4567"}));
    EXPECT_EQ(candidates.at(3).at("request_id"), austroterm.toStdString());
}

TEST_F(OrderImportBackendTest, RefusesBadArgumentsAndCallersOutsideTheGate)
{
    // Each case takes a fresh request id. With a shared one, a call could be answered as a retry
    // and never reach the check it is meant for.
    const auto withPayload = [](Json body) { return baumitArguments(newRequest(), "0457", std::move(body)); };
    Json noDay = baumitArguments(newRequest());
    noDay["p_loading_date"] = nullptr;
    Json badPlant = baumitArguments(newRequest());
    // A valid Austroterm origin, but no Baumit plant, so the two sets of names must be kept apart.
    badPlant["p_plant"] = "sofia";
    // 22023 is PostgreSQL's code for an invalid parameter value and 42501 the one for missing
    // privilege. February 31 has the form of a date, so the day must be checked as a real one. The
    // foreign customer is inserted while this table is being built, for a company created on the
    // spot.
    const struct {
        const char* what;
        const char* procedure;
        Json arguments;
        const char* code;
    } cases[] = {
        {"payload not an object", "create_baumit_import_work_order", withPayload(Json::array()), "22023"},
        {"unknown column", "create_baumit_import_work_order", withPayload(Json{{"drop_table", 1}}), "22023"},
        {"column of the wrong type", "create_baumit_import_work_order", withPayload(Json{{"total_distance", "far"}}), "22023"},
        {"no day", "create_baumit_import_work_order", noDay, "22023"},
        {"unknown plant", "create_baumit_import_work_order", badPlant, "22023"},
        {"blank transport group", "create_baumit_import_work_order", baumitArguments(newRequest(), "  "), "22023"},
        {"no order references", "create_austroterm_import_work_order", austrotermArguments(newRequest(), Json::array()), "22023"},
        {"a blank order reference", "create_austroterm_import_work_order",
            austrotermArguments(newRequest(), Json::array({"1", " "})), "22023"},
        {"a bad day", "get_baumit_import_candidates", Json{{"p_loading_dates", Json::array({"2026-02-31"})}}, "22023"},
        {"another company's customer", "create_baumit_import_work_order",
            withPayload(Json{{"customer_id", seed.value(u"insert into public.customers (company_id, name, email) values ($1, 'X', '') returning id::text"_qs,
                                                 Json::array({seed.createCompany(u"Other"_qs).toStdString()}))
                                                 ->toStdString()}}),
            "42501"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(*owner.client, QString::fromLatin1(c.procedure), c.arguments), QString::fromLatin1(c.code)) << c.what;

    // Belongs to the configured company, so only the role can be the reason for the refusal.
    // Reading the candidates is barred as well as creating.
    ImportMember driver = member(tenant, u"driver"_qs);
    EXPECT_EQ(refusal(*driver.client, u"create_baumit_import_work_order"_qs, baumitArguments(newRequest())), u"42501"_qs);
    EXPECT_EQ(refusal(*driver.client, u"get_austroterm_import_candidates"_qs,
                  Json{{"p_loading_dates", Json::array({"2026-03-04"})}}),
        u"42501"_qs);
    // The reverse case: the role is right, but the company has no configuration row for the
    // import.
    ImportMember stranger = member(seed.createCompany(u"Unconfigured"_qs), u"owner"_qs);
    EXPECT_EQ(refusal(*stranger.client, u"create_austroterm_import_work_order"_qs,
                  austrotermArguments(newRequest(), Json::array({"1"}))),
        u"42501"_qs);
    // The role "member" may import too, so the gate is not limited to owners.
    ImportMember admin = member(tenant, u"member"_qs);
    EXPECT_EQ(refusal(*admin.client, u"create_austroterm_import_work_order"_qs,
                  austrotermArguments(newRequest(), Json::array({"77"}))),
        u""_qs);
}

} // namespace
} // namespace quorvane

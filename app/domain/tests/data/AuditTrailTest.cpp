// The audit trail the database writes, against the real local backend: triggers on insert,
// update and delete with change rows and counts, private values redacted (named columns,
// envelopes, secret-looking names), one correlation id per request, read access for members of
// the company only (drivers and other companies none), no direct writes, and the client's own
// VAT-check write through audit_write_event with its de-duplication; a user's profile in an area of
// its own, its company link no change of it; the company's settings named by the company.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/util/PreferenceKeys.h"
#include "db/PgConnection.h"
#include "domain/customers/VatValidationAuditWriter.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/LocalPreferences.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;

// JSON text with the keys v, iv and ct, the shape the trail must redact whatever column or change
// row holds it. The tests store it under iban, a note and a company name, and look for its ct text
// where nothing of it may show.
const char* const kEnvelope = R"({"v":"v1","iv":"AAAAAAAAAAAAAAAA","ct":"c2VjcmV0"})";

// Each test runs on a fixture of its own: SetUp makes a new company and signs its owner in on
// client. Requests through client are held to what the owner may do, while seed runs plain SQL
// beside it, for rows no client could write and for counts that must not depend on who reads.
class AuditTrailTest : public ::testing::Test {
protected:
    // The company comes before the sign-in, because the owner's membership needs its id. Faults
    // are cleared first, so that none set earlier disturbs the set-up requests.
    void SetUp() override
    {
        seed.clearFaults();
        companyId = seed.createCompany(u"Audit Transport"_qs);
        userId = signIn(*client, companyId, u"owner"_qs, u"Olga Owner"_qs);
    }

    // Signs a user in on the given client and returns the user's id. An empty company gives a user
    // without any membership, and then role and name are not used.
    QString signIn(BackendClient& c, const QString& company, const QString& role, const QString& name)
    {
        return company.isEmpty() ? seed.signInUser(c, company, u"audit"_qs)
                                 : seed.signInMember(c, company, u"audit"_qs, name, role);
    }

    // The events of one entity, oldest first, each with its change rows by sort order.
    Json eventsOf(BackendClient& c, const QString& entityId)
    {
        // The rows are read as the given client, so a reader without access gets fewer of them or
        // none. The first two orders differ in reach: occurred_at sorts the events, sort_order
        // sorts the change rows nested in each one. The tests index both lists by position and
        // depend on this. Only the entity id is matched, not its type.
        return runTask(c.from(u"audit_events"_qs)
                           .select(u"*,audit_event_changes(*)"_qs)
                           .eq(u"entity_id"_qs, entityId)
                           .order(u"occurred_at"_qs)
                           .order(u"sort_order"_qs, RestOrder::asc().inTable(u"audit_event_changes"_qs))
                           .execute());
    }

    // The result points into the event passed in, so that event must outlive it. A null pointer
    // means the field has no change row, which is why callers assert on it before they read
    // through it.
    static const Json* changeOf(const Json& event, const std::string& field)
    {
        for (const Json& change : event["audit_event_changes"])
            if (change["field_path"] == field)
                return &change;
        return nullptr;
    }

    testing::AccountSeed seed;
    // The client exists from construction but is signed in only by SetUp.
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    QString companyId;
    QString userId;
};

// Runs five writes on one customer and expects four events: the insert, the rename, the eik and
// the delete. The update that writes the same name again leaves none.
TEST_F(AuditTrailTest, InsertUpdateDeleteLeaveEventsWithChangesAndRedactPrivateValues)
{
    // The iban is written as an envelope already, so its redaction is tested on the value as well
    // as on the column.
    const Json customer = runTask(client->from(u"customers"_qs)
                                      .insert({{"name", "Balkan Cargo"}, {"iban", kEnvelope}, {"vat_number", "BG123"}})
                                      .select(u"id"_qs)
                                      .single()
                                      .execute());
    const QString id = QString::fromStdString(customer["id"].get<std::string>());
    // Two columns are sent but only one differs from the stored row, so the event must hold one
    // change and not two.
    runTask(client->from(u"customers"_qs).update({{"name", "Balkan Cargo Ltd"}, {"iban", kEnvelope}}).eq(u"id"_qs, id).execute());
    // A request of its own, so that the eik's change stands alone in its event and can be read at
    // index 0.
    runTask(client->from(u"customers"_qs).update({{"eik", "201234567"}}).eq(u"id"_qs, id).execute());
    // An update that changes nothing but the revision leaves no event.
    runTask(client->from(u"customers"_qs).update({{"name", "Balkan Cargo Ltd"}}).eq(u"id"_qs, id).execute());
    runTask(client->from(u"customers"_qs).remove().eq(u"id"_qs, id).execute());

    const Json events = eventsOf(*client, id);
    // An assertion that stops the test, since the events are read at indexes 0 to 3 below. The
    // dump shows which event is extra or absent.
    ASSERT_EQ(events.size(), 4u) << events.dump(2);

    const Json& created = events[0];
    EXPECT_EQ(created["action"], "create");
    EXPECT_EQ(created["source"], "db_trigger");
    EXPECT_EQ(created["entity_type"], "customer");
    EXPECT_EQ(created["table_name"], "customers");
    EXPECT_EQ(created["feature"], "customers");
    EXPECT_EQ(created["target_label"], "Balkan Cargo");
    EXPECT_EQ(created["actor_kind"], "user");
    EXPECT_EQ(created["actor_user_id"], userId.toStdString());
    // Name and role are stored in the event as snapshots, here the ones the owner was signed in
    // with.
    EXPECT_EQ(created["actor_name_snapshot"], "Olga Owner");
    EXPECT_EQ(created["actor_role_snapshot"], "owner");
    // The stored count must agree with the rows; the number itself is left open, since it depends
    // on how many columns an insert fills.
    EXPECT_EQ(created["change_count"].get<int>(), static_cast<int>(created["audit_event_changes"].size()));
    EXPECT_TRUE(created["has_sensitive_changes"].get<bool>());
    ASSERT_NE(changeOf(created, "name"), nullptr);
    EXPECT_EQ((*changeOf(created, "name"))["new_value"], "Balkan Cargo");
    EXPECT_EQ((*changeOf(created, "name"))["display_mode"], "raw");
    ASSERT_NE(changeOf(created, "iban"), nullptr);
    // A redacted value is replaced by a small marker object, not dropped, so a reader still sees
    // that the field was set.
    EXPECT_EQ((*changeOf(created, "iban"))["new_value"], Json({{"redacted", true}}));
    EXPECT_EQ((*changeOf(created, "iban"))["display_mode"], "redacted");
    // The row's id and creation time get no change rows, although the insert fills them.
    EXPECT_EQ(changeOf(created, "created_at"), nullptr);
    EXPECT_EQ(changeOf(created, "id"), nullptr);
    // Searches the whole event and not just the iban row, so the envelope's content may not slip
    // into a label, the metadata or another field either.
    EXPECT_EQ(created.dump().find("c2VjcmV0"), std::string::npos);

    // The same envelope written again is no change; only the name is.
    const Json& renamed = events[1];
    EXPECT_EQ(renamed["action"], "update");
    // Stops here on a wrong count, as the lines below read the change at index 0.
    ASSERT_EQ(renamed["change_count"].get<int>(), 1);
    EXPECT_EQ(renamed["audit_event_changes"][0]["old_value"], "Balkan Cargo");
    EXPECT_EQ(renamed["audit_event_changes"][0]["new_value"], "Balkan Cargo Ltd");
    EXPECT_FALSE(renamed["has_sensitive_changes"].get<bool>());

    // eik is a named private column even when written in the clear.
    const Json& eik = events[2];
    ASSERT_EQ(eik["change_count"].get<int>(), 1);
    EXPECT_TRUE(eik["audit_event_changes"][0]["is_sensitive"].get<bool>());
    // Redaction leaves null alone: the eik was empty before, so the old value stays null while the
    // new one becomes the marker.
    EXPECT_TRUE(eik["audit_event_changes"][0]["old_value"].is_null());
    EXPECT_EQ(eik["audit_event_changes"][0]["new_value"], Json({{"redacted", true}}));

    const Json& deleted = events[3];
    EXPECT_EQ(deleted["action"], "delete");
    ASSERT_NE(changeOf(deleted, "name"), nullptr);
    // The last state of the row moves to the old side, so the renamed value is expected here, not
    // the one from the insert.
    EXPECT_EQ((*changeOf(deleted, "name"))["old_value"], "Balkan Cargo Ltd");
    EXPECT_TRUE((*changeOf(deleted, "name"))["new_value"].is_null());

    // Separate requests are separate operations.
    EXPECT_NE(created["correlation_id"], renamed["correlation_id"]);
}

TEST_F(AuditTrailTest, OneRequestSharesOneCorrelationIdAndChildrenNameTheirParent)
{
    const Json customer = runTask(client->from(u"customers"_qs).insert({{"name", "Parent Co"}}).select(u"id"_qs).single().execute());
    const std::string customerId = customer["id"];
    // Both rows go in one insert, hence one request. Two inserts would get two correlation ids and
    // the comparison below would fail.
    const Json contractors = runTask(client->from(u"customer_contractors"_qs)
                                         .insert(Json::array({{{"customer_id", customerId}, {"contractor_name", "One"}},
                                                              {{"customer_id", customerId}, {"contractor_name", "Two"}}}))
                                         .select(u"id"_qs)
                                         .execute());
    // Two ids are needed to look up the two events.
    ASSERT_EQ(contractors.size(), 2u);
    const Json first = eventsOf(*client, QString::fromStdString(contractors[0]["id"]));
    const Json second = eventsOf(*client, QString::fromStdString(contractors[1]["id"]));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0]["correlation_id"], second[0]["correlation_id"]);
    // Two empty ids would be equal as well, so equality alone would not prove that an id was
    // given.
    EXPECT_FALSE(first[0]["correlation_id"].get<std::string>().empty());
    // The parent is named by type and id, which ties a contractor's event to its customer.
    EXPECT_EQ(first[0]["parent_entity_type"], "customer");
    EXPECT_EQ(first[0]["parent_entity_id"], customerId);
}

TEST_F(AuditTrailTest, OnlyMembersOfTheCompanyReadItAndNobodyWritesItDirectly)
{
    // Gives the trail an event with change rows, so that a reader who sees none is being kept out
    // and not looking at an empty table.
    runTask(client->from(u"workers"_qs).insert({{"name", "Petar"}}).execute());
    // Asks for the events of the fixture's company whoever the caller is. For another company's
    // owner a count of zero therefore means hidden rows, not a filter on the wrong company.
    const auto ownCount = [&](BackendClient& c) {
        return runTask(c.from(u"audit_events"_qs).select(u"id"_qs).eq(u"company_id"_qs, companyId).execute()).size();
    };
    EXPECT_GE(ownCount(*client), 1u);

    // One row of the table: the reader's company and role, and whether the trail should be visible
    // to such a reader.
    struct Reader {
        const char* label;
        bool sameCompany;
        const char* role;
        bool sees;
    };
    const Reader readers[] = {
        {"member", true, "member", true},
        {"admin", true, "admin", true},
        {"driver", true, "driver", false},
        {"other company's owner", false, "owner", false},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.label);
        // A new client for each reader, so the owner's session on client stays as it is for the
        // checks after the loop.
        auto other = testing::newBackendClient();
        const QString company = reader.sameCompany ? companyId : seed.createCompany(u"Other"_qs);
        signIn(*other, company, QString::fromLatin1(reader.role), u"Reader"_qs);
        EXPECT_EQ(ownCount(*other) > 0, reader.sees);
        // The change rows are asked for directly, not nested in their events. They hold the
        // values, so they need an access rule that works without the one on events.
        const Json changes = runTask(other->from(u"audit_event_changes"_qs).select(u"id"_qs).eq(u"company_id"_qs, companyId).execute());
        EXPECT_EQ(!changes.empty(), reader.sees);
    }

    // Not even the owner writes, edits or removes trail rows.
    EXPECT_THROW(runTask(client->from(u"audit_events"_qs)
                             .insert({{"company_id", companyId.toStdString()}, {"entity_type", "x"}, {"entity_id", "1"},
                                      {"action", "delete"}, {"table_name", "x"}})
                             .execute()),
        BackendException);
    // Counted after the refused insert, so the comparison below is about the removal alone.
    const auto before = ownCount(*client);
    // The removal may be refused with an error or may simply match no row. Both are accepted; what
    // decides is that the count stays the same.
    try {
        runTask(client->from(u"audit_events"_qs).remove().eq(u"company_id"_qs, companyId).execute());
    } catch (const BackendException&) {
    }
    EXPECT_EQ(ownCount(*client), before);
}

TEST_F(AuditTrailTest, VatCheckEventIsWrittenOnceWithTheProcedureArguments)
{
    // The writer works on the owner's client, so the event is written with the owner's rights and
    // names the owner as its actor.
    VatValidationAuditWriter writer(*client);
    const Json metadata = {{"valid", true}, {"countryCode", "BG"}, {"vatNumber", "123456789"}};
    // The second attempt repeats the key of the first. It must succeed without adding a row, so a
    // client can send a check again without doubling the trail.
    for (int attempt = 0; attempt < 2; ++attempt)
        runTask(writer.recordVatValidation(std::nullopt, u"vies:BG123456789:2026-12-17T10:00:00.000Z"_qs,
            u"BG123456789"_qs, metadata, u"VAT number valid"_qs, u"BG123456789"_qs));

    const Json events = eventsOf(*client, u"BG123456789"_qs);
    ASSERT_EQ(events.size(), 1u);
    const Json& event = events[0];
    // The call named no company, so this one was found from the signed-in user.
    EXPECT_EQ(event["company_id"], companyId.toStdString());
    EXPECT_EQ(event["entity_type"], "vat_validation");
    EXPECT_EQ(event["action"], "validated");
    EXPECT_EQ(event["feature"], "finance");
    EXPECT_EQ(event["table_name"], "app");
    EXPECT_EQ(event["source"], "app");
    EXPECT_EQ(event["summary"], "VAT number valid");
    EXPECT_EQ(event["target_label"], "BG123456789");
    // jsonb keeps its own key order.
    EXPECT_EQ(nlohmann::json::parse(event["metadata"].dump()), nlohmann::json::parse(metadata.dump()));
    // A check alters no row: it has no change rows, and no parent either.
    EXPECT_EQ(event["change_count"], 0);
    EXPECT_TRUE(event["parent_entity_type"].is_null());
    EXPECT_EQ(event["actor_user_id"], userId.toStdString());
}

TEST_F(AuditTrailTest, AuditWriteEventRefusesOtherCompaniesAndTrustedSourcesAndRedactsChanges)
{
    const QString foreign = seed.createCompany(u"Foreign"_qs);
    // Starts from the arguments the writer itself would send and then alters them in place, so
    // each call differs from an accepted one in a known point. Here that is the company, of which
    // the caller is no member.
    Json arguments = VatValidationAuditWriter::vatValidationArguments(foreign, u"k1"_qs, u"BG1"_qs, Json::object(),
        u"VAT number valid"_qs, u"BG1"_qs);
    EXPECT_THROW(runTask(client->rpc(u"audit_write_event"_qs, arguments).execute()), BackendException);

    // The company is put right before the source is set wrong, so the second refusal can only come
    // from the source. A client may not pass its event off as one written by a trigger.
    arguments["p_company_id"] = companyId.toStdString();
    arguments["p_source"] = "db_trigger";
    EXPECT_THROW(runTask(client->rpc(u"audit_write_event"_qs, arguments).execute()), BackendException);

    arguments["p_source"] = "app";
    // A new entity id and key set the accepted event apart from the refused ones and let it be
    // found alone.
    arguments["p_entity_id"] = "BG2";
    arguments["p_dedupe_key"] = "k2";
    // Three changes for three outcomes: api_token is redacted for its name, note for its envelope
    // value under a harmless name, and name is neither and stays readable.
    arguments["p_changes"] = Json::array({{{"field_path", "api_token"}, {"old_value", "abc"}, {"new_value", "def"}},
        {{"field_path", "note"}, {"old_value", nullptr}, {"new_value", kEnvelope}},
        {{"field_path", "name"}, {"old_value", "A"}, {"new_value", "B"}}});
    runTask(client->rpc(u"audit_write_event"_qs, arguments).execute());
    const Json events = eventsOf(*client, u"BG2"_qs);
    ASSERT_EQ(events.size(), 1u);
    // Refers into events, which therefore stays alive to the end of the test.
    const Json& changes = events[0]["audit_event_changes"];
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0]["new_value"], Json({{"redacted", true}}));
    EXPECT_EQ(changes[1]["new_value"], Json({{"redacted", true}}));
    // The old value was null and stays null beside a redacted new one, as with the triggers.
    EXPECT_TRUE(changes[1]["old_value"].is_null());
    EXPECT_EQ(changes[2]["new_value"], "B");
    EXPECT_TRUE(events[0]["has_sensitive_changes"].get<bool>());
    // Redacted changes count like the others: two of them and one in the clear make 3.
    EXPECT_EQ(events[0]["change_count"], 3);
}

TEST_F(AuditTrailTest, VatCheckWithoutAnyCompanyWritesNothingAndDoesNotFail)
{
    auto loner = testing::newBackendClient();
    // With an empty company the user gets no membership, so the writer finds no company for the
    // event.
    signIn(*loner, QString(), QString(), QString());
    VatValidationAuditWriter writer(*loner);
    runTask(writer.recordVatValidation(std::nullopt, u"vies:BG9:t"_qs, u"BG9"_qs, Json::object(),
        u"VAT number invalid"_qs, u"BG9"_qs));
    // Counted by SQL and not through the loner's client, where hidden rows would look the same as
    // none.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.audit_events where entity_id = 'BG9'"_qs), u"0"_qs);

    // Nobody signed in at all: still no failure.
    auto anonymous = testing::newBackendClient();
    // The writer is a temporary, which lives to the end of the full statement. runTask finishes
    // the write within it, so the task does not outlast the writer.
    runTask(VatValidationAuditWriter(*anonymous).recordVatValidation(std::nullopt, u"k"_qs, u"BG9"_qs, Json::object(),
        u"VAT number invalid"_qs, u"BG9"_qs));
}

// A user's own profile is of the "profile" area. Founding a company links the profile to it, which
// the membership records: the profile gets no event of its own for that, nor for any change of
// its company link or revision alone; beside a real change the link is not listed.
TEST_F(AuditTrailTest, AProfileIsOfTheProfileAreaAndItsCompanyLinkIsNoChangeOfIt)
{
    auto founder = testing::newBackendClient();
    const QString founderId = signIn(*founder, QString(), QString(), QString());
    // The founder needs a profile before the founding, because the company link under test is set
    // on that row.
    seed.exec(u"insert into public.profiles (id, name) values ($1, 'Fani Founder')"_qs, Json::array({founderId.toStdString()}));
    // One call makes the company and its owner's membership and links the founder's profile to it.
    const Json created = runTask(founder->rpc(u"create_company_with_owner_from_vat"_qs,
        {{"p_vat_number", "BG203040506"}, {"p_company_name", "Founder Freight"}, {"p_address", "Sofia"}}).execute());
    // Asking with a default turns a reply without the key into a failed assertion that prints the
    // reply, where a plain lookup could fail without showing it.
    ASSERT_EQ(created.value("success", Json()), Json(true)) << created.dump();
    const std::string company = created["company_id"].get<std::string>();
    // The founding itself is in the trail, the membership with it, and nothing of the profile.
    const auto eventsOfType = [&](const char* type) {
        // Counts by company and type in SQL, so the result does not depend on what the founder may
        // read.
        return seed.value(u"select count(*)::text from public.audit_events where company_id = $1 and entity_type = $2"_qs,
            Json::array({company, type}));
    };
    EXPECT_EQ(eventsOfType("company_member"), u"1"_qs);
    EXPECT_EQ(eventsOfType("profile"), u"0"_qs);

    // One step of the table. Without sql the founder renames herself through her own client;
    // otherwise seed runs the statement. The fields are the change rows expected, in their order.
    struct Update {
        const char* what;
        const char* sql;
        std::vector<std::string> fields; // none: no event
    };
    // The order matters, because each step starts from the row the last one left: the link is
    // cleared, then set again together with a phone number, and the revision step matches its row
    // only because the link is back.
    const Update updates[] = {
        {"her own rename", nullptr, {"name"}},
        {"the company link alone", "update public.profiles set company_id = null where id = $1 and company_id = $2", {}},
        {"the link back with a phone", "update public.profiles set company_id = $2, phone_number = '+359 88 123' where id = $1",
            {"phone_number"}},
        {"the revision alone", "update public.profiles set updated_at = updated_at + interval '1 hour' where id = $1 and company_id = $2", {}},
    };
    for (const Update& update : updates) {
        SCOPED_TRACE(update.what);
        // Counted anew for each step, so only the event of this step, if there is one, makes the
        // difference.
        const size_t before = eventsOf(*founder, founderId).size();
        if (update.sql)
            seed.exec(QString::fromLatin1(update.sql), Json::array({founderId.toStdString(), company}));
        else
            runTask(founder->from(u"profiles"_qs).update({{"name", "Fani F."}}).eq(u"id"_qs, founderId).execute());
        const Json events = eventsOf(*founder, founderId);
        // An update with no expected fields must leave the count as it was; the others add exactly
        // one event.
        ASSERT_EQ(events.size(), before + (update.fields.empty() ? 0 : 1)) << events.dump(2);
        if (update.fields.empty())
            continue;
        // The events come oldest first, so the last one belongs to this step.
        const Json& event = events.back();
        EXPECT_EQ(event["entity_type"], "profile");
        EXPECT_EQ(event["feature"], "profile");
        std::vector<std::string> fields;
        for (const Json& change : event["audit_event_changes"])
            fields.push_back(change["field_path"].get<std::string>());
        // The whole list is compared. In the step that sets link and phone together, a row for
        // company_id beside phone_number would fail here.
        EXPECT_EQ(fields, update.fields);
    }
}

// Profile events written before the profile moved to its own area move with it; the company's
// settings stay where they are.
TEST_F(AuditTrailTest, TheProfilesEarlierEventsAreRefiledUnderTheProfileArea)
{
    // Writes a finished event by SQL and returns its id. Entity type and id are the same for each,
    // so the table name alone can decide which event moves. The parameters go in as company,
    // feature, table, not in the order of the lambda's own arguments.
    const auto event = [&](const char* table, const char* feature) {
        return *seed.value(u"insert into public.audit_events (company_id, entity_type, entity_id, action, feature, "
                           "table_name, source) values ($1, 'x', 'x', 'update', $2, $3, 'db_trigger') returning id"_qs,
            Json::array({companyId.toStdString(), feature, table}));
    };
    // All three start in the settings area; only the one of the profiles table is expected to
    // leave it.
    const QString profile = event("profiles", "settings");
    const QString company = event("companies", "settings");
    const QString companySettings = event("company_settings", "settings");
    QFile migration(testing::sourceDir() + u"/backend/migrations/5913_profiles_audit_area.sql"_qs);
    ASSERT_TRUE(migration.open(QIODevice::ReadOnly)) << migration.fileName().toStdString();
    // The script runs once the three rows are in place, since it is existing rows that it has to
    // refile. It is read from the source tree, so the test covers the file itself and not a copy
    // of its SQL.
    testing::accountBackend().superuser()->execScript(migration.readAll());

    const auto featureOf = [&](const QString& id) {
        return seed.value(u"select feature from public.audit_events where id = $1"_qs, Json::array({id.toStdString()}));
    };
    EXPECT_EQ(featureOf(profile), u"profile"_qs);
    EXPECT_EQ(featureOf(company), u"settings"_qs);
    EXPECT_EQ(featureOf(companySettings), u"settings"_qs);
}

// The company's settings have no column that names them: their events are labelled by the
// company's name of the moment, never by a name kept as an envelope; events of other tables keep
// the label their own column gives, or none. Settings events written before the labels take the
// company's present name when the migration runs.
TEST_F(AuditTrailTest, CompanySettingsEventsAreLabelledByTheCompanyOfTheMoment)
{
    // The settings row was made along with the company, so only its id has to be looked up.
    const QString settingsId = *seed.value(u"select id::text from public.company_settings where company_id = $1"_qs,
        Json::array({companyId.toStdString()}));
    // Each call updates the settings row once and so leaves one event. The provider differs every
    // time, as an update without a change would leave none.
    const auto setProvider = [&](const char* provider) {
        runTask(client->rpc(u"set_company_routing_provider"_qs,
                          Json{{"p_company_id", companyId.toStdString()}, {"p_provider", provider}}).execute());
    };
    // The labels in the order the events happened, null where an event has none.
    const auto labels = [&] {
        std::vector<Json> found;
        for (const Json& event : eventsOf(*client, settingsId))
            found.push_back(event["target_label"]);
        return found;
    };
    setProvider("tomtom");
    // The company is renamed between two settings changes, so each event shows which name was
    // current when it was written.
    seed.exec(u"update public.companies set name = 'Audit Haulage' where id = $1"_qs, Json::array({companyId.toStdString()}));
    setProvider("hybrid");
    // An envelope as the name stands for a company whose name is kept private. The next settings
    // event must get no label, neither the envelope nor the earlier name.
    seed.exec(u"update public.companies set name = $2 where id = $1"_qs, Json::array({companyId.toStdString(), kEnvelope}));
    setProvider("ptv");
    // Created with the company, then three changes.
    EXPECT_EQ(labels(), (std::vector<Json>{"Audit Transport", "Audit Transport", "Audit Haulage", nullptr}));
    // The company's own events keep naming it by its column, the member's none.
    const Json companyEvents = eventsOf(*client, companyId);
    ASSERT_FALSE(companyEvents.empty());
    // The first event is from the company's creation, so it holds the first name in spite of the
    // renames since.
    EXPECT_EQ(companyEvents.front()["target_label"], "Audit Transport");
    const Json memberEvents = runTask(client->from(u"audit_events"_qs).select(u"target_label"_qs)
                                          .eq(u"table_name"_qs, u"company_members"_qs).execute());
    ASSERT_FALSE(memberEvents.empty());
    EXPECT_TRUE(memberEvents.front()["target_label"].is_null()) << memberEvents.dump();

    // Written before the labels: the present name, unless that is an envelope.
    seed.exec(u"update public.companies set name = 'Audit Freight' where id = $1"_qs, Json::array({companyId.toStdString()}));
    // Puts the rows back to the state before labels. The member events are included to show that
    // the migration fills the settings events and leaves these null.
    seed.exec(u"update public.audit_events set target_label = null where entity_id = $1 or table_name = 'company_members'"_qs,
        Json::array({settingsId.toStdString()}));
    QFile migration(testing::sourceDir() + u"/backend/migrations/5915_company_settings_audit_label.sql"_qs);
    ASSERT_TRUE(migration.open(QIODevice::ReadOnly)) << migration.fileName().toStdString();
    testing::accountBackend().superuser()->execScript(migration.readAll());
    // All four take the one present name, even those written under another: the name of the moment
    // was not stored with them, so the migration cannot bring it back.
    EXPECT_EQ(labels(), (std::vector<Json>(4, "Audit Freight")));
    EXPECT_TRUE(runTask(client->from(u"audit_events"_qs).select(u"target_label"_qs)
                            .eq(u"table_name"_qs, u"company_members"_qs).execute())
                    .front()["target_label"].is_null());
}

TEST_F(AuditTrailTest, OwnerFlagFollowsTheMembershipRoleExactly)
{
    testing::MemoryPreferenceStore preferences;
    // Builds new containers for every call, so no flag or membership loaded for one user can
    // answer for the next. The account container is made inside the application's and, declared
    // later, is destroyed before it.
    const auto ownerFlag = [&](BackendClient& c, const QString& user) {
        std::vector<ProviderOverride> list;
        list.push_back(overrideBackendClient(c));
        list.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
        ProviderContainer app(std::move(list), testing::systemClock());
        // The scope is given, so that no sign-in handling of the account runs beside the flag.
        ProviderContainer account(app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(user),
                storageScopeKeyProvider.overrideWithValue(storageScopeKey(companyId, user))});
        // Waits for the provider's result, so the flag is judged after the membership has loaded.
        return runTask(readFuture(account, isCompanyOwnerProvider));
    };
    EXPECT_TRUE(ownerFlag(*client, userId));

    auto admin = testing::newBackendClient();
    // The sign-in is an argument and so finishes before the containers are built: the flag is read
    // on a client that already has its user.
    EXPECT_FALSE(ownerFlag(*admin, signIn(*admin, companyId, u"admin"_qs, u"Admin"_qs)));
    auto loner = testing::newBackendClient();
    // A user without a membership gets false, not an error.
    EXPECT_FALSE(ownerFlag(*loner, signIn(*loner, QString(), QString(), QString())));
    CompanyMember capitalised;
    // The role is compared with its case, so a capitalised spelling does not make an owner.
    capitalised.role = u"Owner"_qs;
    EXPECT_FALSE(isCompanyOwnerRole(capitalised));
}

} // namespace
} // namespace quorvane

/*
 * Reads JSON rows into the domain's records and checks the defaults, the conversions and the exact
 * text of each failure, then writes some records back and checks their keys. Most tests take a
 * smallest valid row, change single columns through a merge helper and compare the outcome with a
 * table, where "read" stands for success. The same checks cover answers with nested lists and the
 * dashboard filters' stored text. Beside the rows, it tests grouping vehicles into folders,
 * filtering trucks, category labels, and which containers and providers may bump the trips
 * revision.
 */
#include "core/encryption/EncryptedJsonForms.h"
#include "core/models/RecordJson.h"
#include "domain/catalogue/CostCategoryLabels.h"
#include "domain/common/DomainRevisions.h"
#include "domain/customers/CustomerRows.h"
#include "domain/fleet/FleetRows.h"
#include "domain/gps/GpsFolders.h"
#include "domain/home/DashboardFilters.h"
#include "domain/workers/AdvanceWorkspace.h"
#include "domain/workers/Worker.h"
#include "testing/ManualClock.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The two times a worker or truck row needs. The second has a half second and an offset, so a base
// row already exercises both: 03:04:05.5+02:00 is 01:04:05.5Z.
const Json kStamps{{"created_at", "2025-01-02T03:04:05Z"}, {"updated_at", "2025-01-02T03:04:05.5+02:00"}};

// Copies the base and lets the second object's members replace or extend it. The merge is shallow:
// a nested object or array is replaced whole. A member given as nullptr is set to null and not
// removed, so a missing column needs a base that lacks it.
Json with(Json base, const Json& more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        base[it.key()] = it.value();
    return base;
}

// Gives the text of the std::invalid_argument that the action throws. A placeholder is returned
// when nothing is thrown, so the comparison fails and shows what happened.
std::string invalidArgumentOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "<no failure>";
}

// "path: problem" of a read that fails with the record's own failure, the text of an
// std::invalid_argument, "read" of one that does not fail.
std::string failureOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const records::RecordJsonException& error) {
        // The path is empty when the value itself is of the wrong kind, so such a failure begins
        // with the colon: ": expected an object, found array".
        return error.path() + ": " + error.problem();
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return "read";
}

TEST(DataRowsTest, WorkerDefaultsAndItsEighteenKeys)
{
    // The rate is given as the integer 1 and must read as 1.0; is_active is left out and must come
    // out true.
    const Worker worker = records::fromJson<Worker>(with(kStamps, {{"id", "w1"}, {"name", "Ivan"}, {"per_km_rate", 1}}));
    EXPECT_TRUE(worker.isActive);
    EXPECT_EQ(worker.perKmRate, 1.0);
    const Json row = records::toJson(worker);
    // Columns without a value are still written, as null, so the count does not depend on which
    // ones are set. Adding or removing a written column changes this number.
    EXPECT_EQ(row.size(), 18u);
    EXPECT_EQ(row.begin().key(), "id");
    EXPECT_TRUE(row["email"].is_null());
    EXPECT_TRUE(row["is_active"].get<bool>());
    EXPECT_THROW(records::fromJson<Worker>(with(kStamps, {{"id", "w1"}})), records::RecordJsonException);
}

// A decrypted worker row: the id, the name and both times required; a flag that is no truth value,
// a rate that is no number and a time that does not read fail the row naming the column; an
// encrypted text that is no text reads as its text form.
TEST(DataRowsTest, WorkerRowsNameTheColumnThatFails)
{
    const Json worker = with(kStamps, {{"id", "w1"}, {"name", "Ivan"}});
    // Each failing row breaks one column of a valid worker, so the message can only come from that
    // column. Leniency differs by column: the number 5 is accepted for email but refused for
    // job_title. A null is_active or per_day_rate reads, while a null name does not.
    const struct {
        Json row;
        const char* failure;
    } cases[] = {
        {with(kStamps, {{"name", "Ivan"}}), "id: is missing"},
        {with(worker, {{"name", nullptr}}), "name: is null"},
        {with(worker, {{"name", 5}}), "name: expected a text, found number"},
        {with(worker, {{"is_active", "yes"}}), "is_active: expected a truth value, found string"},
        {with(worker, {{"per_km_rate", "1.2"}}), "per_km_rate: expected a number, found string"},
        {with(worker, {{"driver_invited_at", "soon"}}), "driver_invited_at: not an ISO-8601 date-time: \"soon\""},
        {with(worker, {{"job_title", 5}}), "job_title: expected a text, found number"},
        {with(worker, {{"email", 5}, {"phone", true}, {"is_active", nullptr}, {"per_day_rate", nullptr}}), "read"},
        {Json::array(), ": expected an object, found array"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.row.dump());
        EXPECT_EQ(failureOf([&] { records::fromJson<Worker>(item.row); }), item.failure);
    }
    // The values of the accepted row: the number 5 becomes the text "5" and the boolean true
    // becomes "true", while a null flag falls back to active.
    const Worker read = records::fromJson<Worker>(with(worker, {{"email", 5}, {"phone", true}, {"is_active", nullptr}}));
    EXPECT_EQ(read.email, u"5"_qs);
    EXPECT_EQ(read.phone, u"true"_qs);
    EXPECT_TRUE(read.isActive);
}

TEST(DataRowsTest, TruckKindsNumbersAndEnumerations)
{
    const Json base = with(kStamps, {{"id", "t1"}, {"plate_number", "CB1234KX"}});
    // The kind ignores letter case, and whatever is not a trailer counts as a truck: an empty
    // text, null and the unknown "van" alike. An unknown vehicle type therefore does not fail the
    // row, unlike an unknown emission class below.
    const struct {
        Json type;
        VehicleTypeEnum kind;
    } kinds[] = {{"Trailer", VehicleTypeEnum::trailer}, {"trailer", VehicleTypeEnum::trailer}, {"", VehicleTypeEnum::truck},
        {nullptr, VehicleTypeEnum::truck}, {"van", VehicleTypeEnum::truck}};
    for (const auto& k : kinds)
        EXPECT_EQ(truckKind(records::fromJson<Truck>(with(base, {{"vehicle_type", k.type}}))), k.kind);

    // Whole-number columns accept reals: 2019.0 gives 2019, and 399.7 gives 399 because the
    // fraction is cut, not rounded.
    const Truck truck = records::fromJson<Truck>(with(base, {{"year", 2019.0}, {"height_cm", 399.7}, {"emission_class", "euro6"},
        {"axle_count", "three"}}));
    EXPECT_EQ(truck.year, 2019);
    EXPECT_EQ(truck.heightCm, 399);
    EXPECT_EQ(truck.emissionClass, EmissionClass::euro6);
    EXPECT_EQ(records::toJson(truck).size(), 29u);
    // The axle count is written back as the same word it was read from, not as a number.
    EXPECT_EQ(records::toJson(truck)["axle_count"], "three");

    // Unknown emission classes and axle counts are refused with an std::invalid_argument that
    // lists the supported values. It does not name the column, so the values are the only hint to
    // which one failed.
    EXPECT_EQ(invalidArgumentOf([&] { records::fromJson<Truck>(with(base, {{"emission_class", "euro7"}})); }),
        "`euro7` is not one of the supported values: euro1, euro2, euro3, euro4, euro5, euro6");
    EXPECT_EQ(invalidArgumentOf([&] { records::fromJson<Truck>(with(base, {{"axle_count", "six"}})); }),
        "`six` is not one of the supported values: two, three, four, five");
}

TEST(DataRowsTest, MaintenanceRowsDefaults)
{
    // The maintenance type is left out of the base on purpose: the first read adds an unknown one,
    // and the last check reads the base as it is.
    const Json base{{"id", "m1"}, {"truck_id", "t1"}, {"service_date", "2025-03-01T00:00:00Z"}, {"odometer_at_service", 1000}};
    const MaintenanceRecord unknown = records::fromJson<MaintenanceRecord>(with(base, {{"maintenance_type", "wash"},
        {"parts_replaced", Json::array({{{"name", "Filter"}, {"partNumber", "F-1"}, {"quantity", 2.0}}})}}));
    // An unknown type is read as custom, so "wash" does not fail the row.
    EXPECT_EQ(unknown.maintenanceType, MaintenanceType::custom);
    // No currency was given, so EUR is the default.
    EXPECT_EQ(unknown.currency, u"EUR"_qs);
    ASSERT_EQ(unknown.partsReplaced.size(), 1);
    EXPECT_EQ(unknown.partsReplaced[0].quantity, 2);
    const Json row = records::toJson(unknown);
    EXPECT_EQ(row.size(), 18u);
    // The parts inside the list use camel-case keys such as partNumber, while the row's own
    // columns use underscores.
    EXPECT_EQ(row["parts_replaced"][0]["partNumber"], "F-1");
    // Writing gives the type that was read, not the original text: "wash" goes in and "custom"
    // comes out.
    EXPECT_EQ(row["maintenance_type"], "custom");
    // A missing type is treated differently from an unknown one: there is no fallback and the read
    // fails.
    EXPECT_EQ(invalidArgumentOf([&] { records::fromJson<MaintenanceRecord>(base); }),
        "A value must be provided. Supported values: service, oil_change, tire_rotation, brake_inspection, "
        "air_filter, fuel_filter, transmission_service, coolant_flush, full_service, custom");

    const MaintenanceSchedule schedule = records::fromJson<MaintenanceSchedule>(
        {{"id", "s1"}, {"truck_id", "t1"}, {"maintenance_type", "oil_change"}, {"interval_km", 15000}});
    // The two flags default in opposite directions when missing: reminders are off, the schedule
    // is active.
    EXPECT_FALSE(schedule.remindersEnabled);
    EXPECT_TRUE(schedule.isActive);
    EXPECT_EQ(records::toJson(schedule).size(), 13u);
}

// Each fleet row's required columns, a null where a value must be, and a column of another kind
// fail the row naming the column; the numbers that may be reals keep their whole part.
TEST(DataRowsTest, FleetRowsNameTheColumnThatFails)
{
    const Json truck = with(kStamps, {{"id", "t1"}, {"plate_number", "CB1234KX"}});
    // Maintenance records and schedules carry no created or updated times here and still read,
    // while a truck with a null updated_at fails.
    const Json record{{"id", "m1"}, {"truck_id", "t1"}, {"maintenance_type", "service"},
        {"service_date", "2025-03-01T00:00:00Z"}, {"odometer_at_service", 1000}};
    const Json schedule{{"id", "s1"}, {"truck_id", "t1"}, {"maintenance_type", "oil_change"}, {"interval_km", 15000}};
    // The lambdas refer to the base rows above, which outlive the loop. Two kinds of failure text
    // meet in this table: most name the column, while enumerations list their supported values,
    // and the number 6 is quoted as `6`. A maintenance type of 3 reads, but a null one fails. For
    // an element of a list the path carries its index, as in parts_replaced[0].name.
    const struct {
        std::function<void()> read;
        const char* failure;
    } cases[] = {
        {[&] { records::fromJson<Truck>(kStamps); }, "id: is missing"},
        {[&] { records::fromJson<Truck>(with(truck, {{"plate_number", nullptr}})); }, "plate_number: is null"},
        {[&] { records::fromJson<Truck>(with(truck, {{"year", "2019"}})); }, "year: expected an integer, found string"},
        {[&] { records::fromJson<Truck>(with(truck, {{"mileage", "many"}})); }, "mileage: expected a number, found string"},
        {[&] { records::fromJson<Truck>(with(truck, {{"make", 5}})); }, "make: expected a text, found number"},
        {[&] { records::fromJson<Truck>(with(truck, {{"last_service_date", "soon"}})); }, "last_service_date: not an ISO-8601 date-time: \"soon\""},
        {[&] { records::fromJson<Truck>(with(truck, {{"updated_at", nullptr}})); }, "updated_at: is null"},
        {[&] { records::fromJson<Truck>(with(truck, {{"emission_class", 6}})); }, "`6` is not one of the supported values: euro1, euro2, euro3, euro4, euro5, euro6"},
        {[&] { records::fromJson<Truck>(with(truck, {{"year", 2019.9}, {"mileage", 12.5}})); }, "read"},
        {[&] { records::fromJson<Truck>(Json::array()); }, ": expected an object, found array"},
        {[&] { records::fromJson<MaintenanceRecord>(with(record, {{"truck_id", nullptr}})); }, "truck_id: is null"},
        {[&] { records::fromJson<MaintenanceRecord>(with(record, {{"odometer_at_service", "1000"}})); }, "odometer_at_service: expected a number, found string"},
        {[&] { records::fromJson<MaintenanceRecord>(with(record, {{"cost", true}})); }, "cost: expected a number, found boolean"},
        {[&] { records::fromJson<MaintenanceRecord>(with(record, {{"currency", nullptr}, {"parts_replaced", nullptr}})); }, "read"},
        {[&] { records::fromJson<MaintenanceRecord>(with(record, {{"parts_replaced", Json::array({{{"name", 1}}})}})); }, "parts_replaced[0].name: expected a text, found number"},
        {[&] { records::fromJson<MaintenanceRecord>(with(record, {{"maintenance_type", 3}})); }, "read"},
        {[&] { records::fromJson<MaintenanceRecord>(with(record, {{"service_date", nullptr}})); }, "service_date: is null"},
        {[&] { records::fromJson<MaintenanceSchedule>(with(schedule, {{"interval_km", nullptr}})); }, "interval_km: is null"},
        {[&] { records::fromJson<MaintenanceSchedule>(with(schedule, {{"interval_days", 30.7}, {"is_active", nullptr}})); }, "read"},
        {[&] { records::fromJson<MaintenanceSchedule>(with(schedule, {{"reminders_enabled", "yes"}})); }, "reminders_enabled: expected a truth value, found string"},
        {[&] { records::fromJson<MaintenanceSchedule>(with(schedule, {{"maintenance_type", nullptr}})); }, "A value must be provided. Supported values: service, oil_change, tire_rotation, brake_inspection, air_filter, "
            "fuel_filter, transmission_service, coolant_flush, full_service, custom"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.failure);
        // The function is called once per case, inside the helper, which turns either kind of
        // exception into the text compared here.
        EXPECT_EQ(failureOf(item.read), item.failure);
    }
    // The table only shows that these rows read; the values are checked here. 2019.9 gives 2019
    // and 30.7 days give 30, cut and not rounded.
    EXPECT_EQ(records::fromJson<Truck>(with(truck, {{"year", 2019.9}})).year, 2019);
    const MaintenanceSchedule read = records::fromJson<MaintenanceSchedule>(with(schedule, {{"interval_days", 30.7}, {"is_active", nullptr}}));
    EXPECT_EQ(read.intervalDays, 30);
    // A null flag is handled like a missing one and leaves the schedule active.
    EXPECT_TRUE(read.isActive);
}

TEST(DataRowsTest, CustomerLabelsAreReadButNeverWritten)
{
    // The first assignment embeds its label and the second has null in its place, so two
    // assignments must give one label. The empty email is allowed.
    const Json row{{"id", "c1"}, {"name", "Acme"}, {"email", ""},
        {"customer_label_assignments",
            Json::array({{{"label_id", "l1"}, {"customer_labels", {{"id", "l1"}, {"name", "VIP"}, {"color", "#f00"}}}},
                {{"label_id", "l2"}, {"customer_labels", nullptr}}})}};
    const Customer customer = records::fromJson<Customer>(row);
    ASSERT_EQ(customer.labels.size(), 1);
    EXPECT_EQ(customer.labels[0].name, u"VIP"_qs);
    EXPECT_FALSE(customer.isDeleted);
    EXPECT_TRUE(records::fromJson<Customer>({{"id", "c2"}, {"name", "B"}, {"email", "b@x.bg"}}).labels.isEmpty());
    // An empty email reads, as in the first row, but null does not, so a row without an address
    // has to carry an empty text.
    EXPECT_THROW(records::fromJson<Customer>({{"id", "c3"}, {"name", "C"}, {"email", nullptr}}), records::RecordJsonException);
}

// A customer row's labels come only from its embedded assignments (a "labels" member is ignored):
// none without them, an assignment without a label skipped; assignments that are no list (null
// among them) or hold a value that is no object fail the row, and a label that does not read fails
// it with the label's own failure. The rows of labels, contact persons and remembered managers
// name the column that fails.
TEST(DataRowsTest, CustomerRowsTheirLabelsAndTheColumnThatFails)
{
    const Json customer{{"id", "c1"}, {"name", "Acme"}, {"email", ""}};
    const Json label{{"id", "l1"}, {"name", "VIP"}, {"color", "#f00"}};
    // The label count matters only in rows that read; in the failing ones it is a filler. A null
    // email together with broken assignments reports the email, so the customer's own columns are
    // checked first. A broken embedded label reports its own path without the assignment's: "name:
    // is missing" there means the label's name, although the customer has one.
    const struct {
        Json row;
        const char* failure;
        int labels;
    } cases[] = {
        {customer, "read", 0},
        {with(customer, {{"labels", Json::array({5})}, {"is_deleted", nullptr}}), "read", 0},
        {with(customer, {{"customer_label_assignments", Json::array({Json::object(), {{"customer_labels", label}}})}}),
            "read", 1},
        {with(customer, {{"labels", Json::array({label})}, {"customer_label_assignments", Json::array()}}), "read", 0},
        {with(customer, {{"customer_label_assignments", nullptr}}), "customer_label_assignments: is not an array", 0},
        {with(customer, {{"customer_label_assignments", "l1"}}), "customer_label_assignments: is not an array", 0},
        {with(customer, {{"customer_label_assignments", Json::array({5})}}), "customer_label_assignments: holds a value that is not an object", 0},
        {with(customer, {{"customer_label_assignments", Json::array({{{"customer_labels", {{"id", "l1"}}}}})}}), "name: is missing", 0},
        {with(customer, {{"customer_label_assignments", Json::array({{{"customer_labels", 5}}})}}), ": expected an object, found number", 0},
        {with(customer, {{"email", nullptr}, {"customer_label_assignments", 5}}), "email: is null", 0},
        {with(customer, {{"is_deleted", "no"}}), "is_deleted: expected a truth value, found string", 0},
        {with(customer, {{"vat_number", 5}}), "vat_number: expected a text, found number", 0},
        {Json::array(), ": expected an object, found array", 0},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.row.dump());
        EXPECT_EQ(failureOf([&] { records::fromJson<Customer>(item.row); }), item.failure);
        // Wrapping the text in a string_view compares characters; comparing the two pointers would
        // compare addresses.
        if (std::string_view(item.failure) == "read") {
            EXPECT_EQ(records::fromJson<Customer>(item.row).labels.size(), item.labels);
        }
    }

    const Json contact{{"id", "p1"}, {"customer_id", "c1"}, {"contractor_name", "Petar"}};
    const Json mol{{"id", "m1"}, {"customer_id", "c1"}, {"mol", "Ivan Petrov"}};
    // Two of the reads that succeed also check a default that is false, and one checks that a
    // missing time stays empty. Those expectations run inside the lambda, when the helper calls
    // it, and report a mismatch without throwing, so the outcome is still "read".
    const struct {
        std::function<void()> read;
        const char* failure;
    } others[] = {
        {[&] { EXPECT_FALSE(records::fromJson<CustomerLabel>(with(label, {{"is_system", nullptr}})).isSystem); }, "read"},
        {[&] { records::fromJson<CustomerLabel>(with(label, {{"color", nullptr}})); }, "color: is null"},
        {[&] { records::fromJson<CustomerLabel>(with(label, {{"is_system", 1}})); }, "is_system: expected a truth value, found number"},
        {[&] { EXPECT_FALSE(records::fromJson<CustomerContractor>(contact).isDeleted); }, "read"},
        {[&] { records::fromJson<CustomerContractor>(with(contact, {{"contractor_name", nullptr}})); }, "contractor_name: is null"},
        {[&] { records::fromJson<CustomerContractor>(with(contact, {{"last_used_at", "later"}})); }, "last_used_at: not an ISO-8601 date-time: \"later\""},
        {[&] { EXPECT_EQ(records::fromJson<CustomerMol>(mol).lastUsedAt, std::nullopt); }, "read"},
        {[&] { records::fromJson<CustomerMol>(with(mol, {{"mol", 5}})); }, "mol: expected a text, found number"},
        {[&] { records::fromJson<CustomerMol>(with(mol, {{"customer_id", nullptr}})); }, "customer_id: is null"},
    };
    for (const auto& item : others) {
        SCOPED_TRACE(item.failure);
        EXPECT_EQ(failureOf(item.read), item.failure);
    }
}

TEST(DataRowsTest, GpsFoldersDefaultAndGroupTheirVehicles)
{
    // A folder without an order or a collapsed flag sorts at 0 and is open.
    const GpsFolder a = records::fromJson<GpsFolder>({{"id", "a"}, {"company_id", "c"}, {"name", "North"}});
    EXPECT_EQ(a.sortOrder, 0);
    EXPECT_FALSE(a.isCollapsed);
    const GpsFolder b = records::fromJson<GpsFolder>({{"id", "b"}, {"company_id", "c"}, {"name", "South"}, {"sort_order", 2.0}});
    // The three assignments cover the three outcomes: t1 has a vehicle key, t2 has none, and t3
    // points to a folder that is not in the list.
    const QList<TruckFolderAssignment> assignments{
        records::fromJson<TruckFolderAssignment>({{"id", "1"}, {"truck_id", "t1"}, {"vehicle_key", "vk1"}, {"folder_id", "a"}}),
        records::fromJson<TruckFolderAssignment>({{"id", "2"}, {"truck_id", "t2"}, {"folder_id", "a"}}),
        records::fromJson<TruckFolderAssignment>({{"id", "3"}, {"truck_id", "t3"}, {"folder_id", "gone"}}),
    };
    const auto grouped = groupFoldersWithVehicles({a, b}, assignments);
    ASSERT_EQ(grouped.size(), 2);
    // A vehicle is listed by its key, or by its truck id when it has no key, hence vk1 and then t2
    // in the order of the assignments. North is folder a, so it holds both.
    EXPECT_EQ(grouped[0].vehicleKeys, (QList<QString>{u"vk1"_qs, u"t2"_qs}));
    // The folder b stays in the result although nothing is assigned to it, and t3 appears nowhere
    // because its folder is unknown.
    EXPECT_TRUE(grouped[1].vehicleKeys.isEmpty());
}

// A folder's and an assignment's rows: the order missing or null 0 and a real cut to its whole
// part, a folder open unless it says otherwise, the optional texts and times none when missing or
// null; every other column missing, null or of another kind fails the row naming the column.
TEST(DataRowsTest, GpsFolderRowsReadEachColumnOrNameTheOneThatDoesNotFit)
{
    const Json folder{{"id", "a"}, {"company_id", "c"}, {"name", "North"}};
    // The expected folders are filled by position: id, company, name, colour, order, collapsed,
    // created, updated. Members left off the end take the defaults, so a bare row and one full of
    // nulls share the same expectation. In the full row 2.7 becomes 2, the offset time becomes
    // 01:04:05.5Z and the unknown column "extra" is ignored. A negative order is kept.
    const struct {
        Json row;
        GpsFolder expected;
    } folders[] = {
        {folder, {u"a"_qs, u"c"_qs, u"North"_qs}},
        {with(folder, {{"sort_order", nullptr}, {"is_collapsed", nullptr}, {"color", nullptr}, {"created_at", nullptr}}),
            {u"a"_qs, u"c"_qs, u"North"_qs}},
        {with(folder, {{"sort_order", 2.7}, {"is_collapsed", true}, {"color", "#0a0"}, {"created_at", "2025-01-02T03:04:05Z"},
                          {"updated_at", "2025-01-02T03:04:05.5+02:00"}, {"extra", 1}}),
            {u"a"_qs, u"c"_qs, u"North"_qs, u"#0a0"_qs, 2, true, Instant::parseIso(u"2025-01-02T03:04:05Z"),
                Instant::parseIso(u"2025-01-02T01:04:05.5Z")}},
        {with(folder, {{"sort_order", -3}}), {u"a"_qs, u"c"_qs, u"North"_qs, std::nullopt, -3}},
    };
    for (const auto& item : folders) {
        SCOPED_TRACE(item.row.dump());
        EXPECT_EQ(records::fromJson<GpsFolder>(item.row), item.expected);
    }
    const Json assignment{{"id", "1"}, {"truck_id", "t1"}, {"folder_id", "a"}};
    // The positions here are id, truck, vehicle key, folder, order and created time; the key comes
    // before the folder, so an assignment without one needs nullopt in third place. 4.9 becomes 4.
    const struct {
        Json row;
        TruckFolderAssignment expected;
    } assignments[] = {
        {assignment, {u"1"_qs, u"t1"_qs, std::nullopt, u"a"_qs}},
        {with(assignment, {{"vehicle_key", nullptr}, {"sort_order", nullptr}, {"created_at", nullptr}}),
            {u"1"_qs, u"t1"_qs, std::nullopt, u"a"_qs}},
        {with(assignment, {{"vehicle_key", "vk1"}, {"sort_order", 4.9}, {"created_at", "2025-01-02T03:04:05Z"}}),
            {u"1"_qs, u"t1"_qs, u"vk1"_qs, u"a"_qs, 4, Instant::parseIso(u"2025-01-02T03:04:05Z")}},
    };
    for (const auto& item : assignments) {
        SCOPED_TRACE(item.row.dump());
        EXPECT_EQ(records::fromJson<TruckFolderAssignment>(item.row), item.expected);
    }
    // The flag picks the record type to read. The messages are compared as the exception's full
    // text, which has no leading colon when the path is empty: "expected an object, found array",
    // where the helper used by the other tests gives ": expected an object, found array".
    const struct {
        Json row;
        bool isFolder;
        const char* message;
    } broken[] = {
        {Json::array(), true, "expected an object, found array"},
        {Json{{"company_id", "c"}, {"name", "North"}}, true, "id: is missing"},
        {with(folder, {{"id", nullptr}}), true, "id: is null"},
        {with(folder, {{"id", 5}}), true, "id: expected a text, found number"},
        {with(folder, {{"name", nullptr}}), true, "name: is null"},
        {with(folder, {{"color", 3}}), true, "color: expected a text, found number"},
        {with(folder, {{"sort_order", "2"}}), true, "sort_order: expected an integer, found string"},
        {with(folder, {{"is_collapsed", 1}}), true, "is_collapsed: expected a truth value, found number"},
        {with(folder, {{"created_at", "soon"}}), true, "created_at: not an ISO-8601 date-time: \"soon\""},
        {Json(nullptr), false, "expected an object, found null"},
        {Json{{"id", "1"}, {"truck_id", "t1"}}, false, "folder_id: is missing"},
        {with(assignment, {{"truck_id", nullptr}}), false, "truck_id: is null"},
        {with(assignment, {{"vehicle_key", false}}), false, "vehicle_key: expected a text, found boolean"},
        {with(assignment, {{"sort_order", true}}), false, "sort_order: expected an integer, found boolean"},
    };
    for (const auto& item : broken) {
        SCOPED_TRACE(item.row.dump());
        try {
            if (item.isFolder)
                records::fromJson<GpsFolder>(item.row);
            else
                records::fromJson<TruckFolderAssignment>(item.row);
            // Reached only when the broken row was read; without it, a row that is wrongly
            // accepted would pass unnoticed.
            ADD_FAILURE() << "read";
        } catch (const records::RecordJsonException& error) {
            // Both sides are C strings, so this form is needed to compare their characters and not
            // their addresses.
            EXPECT_STREQ(error.what(), item.message);
        }
    }
}

TEST(DataRowsTest, AdvanceWorkspaceReadsWholeAndFails)
{
    // The answer has a null list of deductions and no events at all, and both must read as empty.
    // One amount is the real 1250.0, the other the integer 1250.
    const Json answer{{"advances", Json::array({{{"id", "a1"}, {"worker_id", "w1"}, {"issued_on", "2025-03-07"},
                          {"amount_cents", 1250.0}, {"created_at", "2025-03-07T10:00:00Z"}, {"revision", 1},
                          {"note", nullptr}}})},
        {"installments", Json::array({{{"id", "i1"}, {"advance_id", "a1"}, {"salary_month", "2025-04-01"},
                             {"amount_cents", 1250}, {"is_retired", false}}})},
        {"deductions", nullptr}, {"today", "2025-03-08"}};
    const AdvanceWorkspace workspace = records::fromJson<AdvanceWorkspace>(answer);
    EXPECT_EQ(workspace.advances[0].amountCents, 1250);
    EXPECT_EQ(workspace.advances[0].issuedOn, QDate(2025, 3, 7));
    EXPECT_TRUE(workspace.events.isEmpty());
    EXPECT_TRUE(workspace.deductions.isEmpty());
    EXPECT_EQ(workspace.today, QDate(2025, 3, 8));
    // One member missing from one installment makes the whole answer fail; the broken entry is not
    // skipped, so no partial workspace comes out.
    Json broken = answer;
    broken["installments"][0].erase("is_retired");
    EXPECT_THROW(records::fromJson<AdvanceWorkspace>(broken), records::RecordJsonException);

    // The year is padded to four digits, so 999 is written as 0999 and the text keeps its ten
    // characters.
    EXPECT_EQ(formatIsoDate(QDate(999, 3, 7)), u"0999-03-07"_qs);
    // The month is written as its first day, without a time.
    EXPECT_EQ(records::toJson(ScheduleEntry{.salaryMonth = QDate(2025, 3, 1), .amountCents = 500}),
        (Json{{"salary_month", "2025-03-01"}, {"amount_cents", 500}}));
}

// The stored filters keep their text form exactly (the device holds it from earlier versions):
// camel-case keys, the sets as arrays, the range as two UTC times, the preset by its name. Sets
// missing or null read as empty, a preset missing, null, unknown or of another kind as the last 30
// days; a set or range of another kind fails the read, naming it.
// The advances' answer: each list missing or null empty, amounts of any number cut to their whole
// part, days from a date or a date-time; a required member missing, null or of another kind and a
// day that does not read fail the whole answer naming the member.
TEST(DataRowsTest, AdvanceWorkspaceMembersAndTheirFailures)
{
    // The amount has a fraction on purpose: 12.9 cents must read as 12.
    const Json advance{{"id", "a1"}, {"worker_id", "w1"}, {"issued_on", "2025-03-07"}, {"amount_cents", 12.9},
        {"created_at", "2025-03-07T10:00:00Z"}, {"revision", 1}};
    // The schedule's month is given with a time, which must be dropped, and after_schedule is left
    // out so that it reads as empty.
    const Json event{{"id", "e1"}, {"advance_id", "a1"}, {"kind", "rescheduled"}, {"created_at", "2025-03-07T10:00:00Z"},
        {"before_schedule", Json::array({{{"salary_month", "2025-04-01T00:00:00"}, {"amount_cents", 5}}})}};
    // Adds the one member that the answer cannot do without. A case may still replace it, as the
    // one with "tomorrow" does; the empty object bypasses this helper to leave it out.
    const auto answer = [](const Json& more) { return with(Json{{"today", "2025-03-08"}}, more); };
    // The path leads from the answer to the exact member through each list's index, so
    // events[0].after_schedule[0].salary_month points at one value two lists deep. Lists may be
    // null but not texts, and a null day fails although a missing list does not.
    const struct {
        Json answer;
        const char* failure;
    } cases[] = {
        {answer({{"advances", Json::array({advance})}, {"events", Json::array({event})}}), "read"},
        {answer({{"advances", nullptr}, {"installments", nullptr}, {"allocations", nullptr}}), "read"},
        {Json::object(), "today: is missing"},
        {answer({{"today", "tomorrow"}}), "today: is not a date"},
        {answer({{"advances", "none"}}), "advances: expected an array, found string"},
        {answer({{"advances", Json::array({with(advance, {{"issued_on", nullptr}})})}}), "advances[0].issued_on: is null"},
        {answer({{"advances", Json::array({with(advance, {{"amount_cents", "12"}})})}}), "advances[0].amount_cents: expected an integer, found string"},
        {answer({{"advances", Json::array({with(advance, {{"note", 5}})})}}), "advances[0].note: expected a text, found number"},
        {answer({{"allocations", Json::array({{{"deduction_id", "d1"}, {"installment_id", "i1"}}})}}), "allocations[0].amount_cents: is missing"},
        {answer({{"events", Json::array({with(event, {{"after_schedule", Json::array({{{"amount_cents", 5}}})}})})}}), "events[0].after_schedule[0].salary_month: is missing"},
        {Json::array(), ": expected an object, found array"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.answer.dump());
        EXPECT_EQ(failureOf([&] { records::fromJson<AdvanceWorkspace>(item.answer); }), item.failure);
    }
    const AdvanceWorkspace read = records::fromJson<AdvanceWorkspace>(answer({{"advances", Json::array({advance})}, {"events", Json::array({event})}}));
    EXPECT_EQ(read.advances[0].amountCents, 12);
    // 2025-04-01T00:00:00 gives 1 April 2025: the time part is accepted and dropped.
    EXPECT_EQ(read.events[0].beforeSchedule, (QList<ScheduleEntry>{{.salaryMonth = QDate(2025, 4, 1), .amountCents = 5}}));
    EXPECT_TRUE(read.events[0].afterSchedule.isEmpty());
}

TEST(DataRowsTest, DashboardFiltersStoredFormAndItsFailures)
{
    DashboardFilters filters;
    // A single id keeps the expected text stable, because a QSet has no fixed order and two ids
    // could be written either way round.
    filters.truckIds = {u"t1"_qs};
    filters.dateRange = DateTimeRange{.start = *Instant::parseIso(u"2025-01-01T00:00:00Z"),
        .end = *Instant::parseIso(u"2025-01-31T22:00:00Z")};
    filters.datePreset = DateRangePreset::custom;
    const std::string text = dumpJson(records::toJson(filters)).toStdString();
    // The whole text is compared, so the order of the keys counts as well as their names. Times
    // are written with six fraction digits and a Z, and the empty customer set is written as an
    // empty array, not left out.
    EXPECT_EQ(text, R"({"truckIds":["t1"],"customerIds":[],"dateRange":{"start":"2025-01-01T00:00:00.000000Z",)"
                    R"("end":"2025-01-31T22:00:00.000000Z"},"datePreset":"custom"})");
    // The text must also read back to an equal value, so nothing is lost between writing and
    // reading.
    EXPECT_EQ(records::fromJson<DashboardFilters>(Json::parse(text)), filters);

    // A preset of the wrong kind is forgiven, while a set or range of the wrong kind is not. A
    // range needs both ends: with the start alone the read fails at dateRange.end.
    const struct {
        const char* stored;
        const char* failure;
    } cases[] = {
        {R"({})", "read"},
        {R"({"truckIds": null, "customerIds": null, "dateRange": null, "datePreset": null})", "read"},
        {R"({"datePreset": 3})", "read"},
        {R"({"truckIds": "t1"})", "truckIds: expected an array, found string"},
        {R"({"truckIds": [1]})", "truckIds[0]: expected a text, found number"},
        {R"({"customerIds": {}})", "customerIds: expected an array, found object"},
        {R"({"dateRange": {"start": "2025-01-01T00:00:00Z"}})", "dateRange.end: is missing"},
        {R"({"dateRange": "last week"})", "dateRange: expected an object, found string"},
        {R"([])", ": expected an object, found array"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.stored);
        EXPECT_EQ(failureOf([&] { records::fromJson<DashboardFilters>(Json::parse(item.stored)); }), item.failure);
    }
    // The forgiven values are checked here: a null set is empty, a missing range stays absent and
    // the preset 3 becomes the last 30 days.
    const DashboardFilters empty = records::fromJson<DashboardFilters>(Json::parse(R"({"truckIds": null, "datePreset": 3})"));
    EXPECT_TRUE(empty.truckIds.isEmpty());
    EXPECT_EQ(empty.dateRange, std::nullopt);
    EXPECT_EQ(empty.datePreset, DateRangePreset::last30Days);
}

TEST(DataRowsTest, DashboardFiltersJsonAndKeys)
{
    const DashboardFilters restored = records::fromJson<DashboardFilters>({{"truckIds", Json::array({"t1"})}});
    // A missing preset and the unknown name "someday" fall back to the same value.
    EXPECT_EQ(restored.datePreset, DateRangePreset::last30Days);
    EXPECT_EQ(records::fromJson<DashboardFilters>({{"datePreset", "someday"}}).datePreset, DateRangePreset::last30Days);
    const DashboardFilters cleared = clearedDashboardFilters();
    const Json written = records::toJson(cleared);
    EXPECT_EQ(written["datePreset"], "allTime");
    // The all-time preset has no range, and the key is still written, as null.
    EXPECT_TRUE(written["dateRange"].is_null());
    // Filters without a range survive the round trip as well.
    EXPECT_EQ(records::fromJson<DashboardFilters>(records::toJson(restored)), restored);

    quorvane::testing::ManualClock clock;
    const DashboardFilters defaults = defaultDashboardFilters(clock);
    ASSERT_TRUE(defaults.dateRange);
    // Thirty days in microseconds, 2,592,000,000,000, need the long long factor because the
    // product does not fit in 32 bits.
    EXPECT_EQ(defaults.dateRange->end.microsSinceEpoch() - defaults.dateRange->start.microsSinceEpoch(),
        30LL * 24 * 3600 * 1000000);

    // The company's id comes first, so its users share one key; the user's id is used only without
    // a company, and "guest" without either.
    EXPECT_EQ(dashboardFiltersStorageKey(u"c1"_qs, u"u1"_qs), u"dashboard_filters_c1"_qs);
    EXPECT_EQ(dashboardFiltersStorageKey(std::nullopt, u"u1"_qs), u"dashboard_filters_u1"_qs);
    EXPECT_EQ(dashboardFiltersStorageKey(std::nullopt, std::nullopt), u"dashboard_filters_guest"_qs);

    Truck a;
    a.id = u"a"_qs;
    Truck b;
    b.id = u"b"_qs;
    const QList<Truck> trucks{a, b};
    // With no truck selected the same list comes back. Equal data pointers show that its elements
    // were not copied, which QList's implicit sharing makes possible.
    EXPECT_EQ(filterByDashboardTrucks(trucks, DashboardFilters{}).constData(), trucks.constData());
    DashboardFilters onlyB;
    onlyB.truckIds = {u"b"_qs};
    EXPECT_EQ(filterByDashboardTrucks(trucks, onlyB), QList<Truck>{b});
}

TEST(DataRowsTest, CostCategoryLabels)
{
    EXPECT_EQ(invoiceCategoryLabel(Language::bulgarian, u"Fuel"_qs), u"Гориво"_qs);
    EXPECT_EQ(invoiceCategoryLabel(Language::bulgarian, u"Ad Blue"_qs), u"Добавка AdBlue"_qs);
    EXPECT_EQ(invoiceCategoryLabel(Language::english, u"fuel"_qs), std::nullopt);
    // A name without a label is returned unchanged. The lookup is sensitive to case: "Fuel" has a
    // Bulgarian label and "fuel" does not.
    EXPECT_EQ(localizeCostCategoryName(Language::bulgarian, u"fuel"_qs), u"fuel"_qs);
    EXPECT_EQ(localizeCostCategoryName(Language::bulgarian, u"Full Service"_qs), u"Пълно обслужване"_qs);
}

TEST(TripsRevisionTest, ScreensAndProvidersOfTheAccountBumpItAndNothingElseDoes)
{
    // The bump happens while the provider computes its value, so reading it is what triggers the
    // bump. The returned 0 has no meaning for the test.
    const Provider<qint64> accountSide{"accountSide", ProviderScope::account, [](Ref& ref) {
        bumpTripsRevision(ref);
        return qint64(0);
    }};
    // Declared without the account scope and read through the application's container, so its Ref
    // must be refused.
    const Provider<qint64> appSide{"appSide", [](Ref& ref) {
        bumpTripsRevision(ref);
        return qint64(0);
    }};
    // The account container is built on the application's and declared after it, so it is
    // destroyed first.
    ProviderContainer app({}, quorvane::testing::systemClock());
    ProviderContainer account(app, ProviderScope::account);
    const struct {
        const char* reference;
        std::function<void()> bump;
        bool accepted;
    } cases[] = {
        {"a screen's account container", [&] { bumpTripsRevision(account); }, true},
        {"an account provider's Ref", [&] { account.read(accountSide); }, true},
        {"the application's container", [&] { bumpTripsRevision(app); }, false},
        {"an application provider's Ref", [&] { app.read(appSide); }, false},
    };
    for (const auto& c : cases) {
        // The revision is read anew before each case, so a case is judged by its own change and
        // not by the bumps before it.
        const qint64 before = account.read(tripsRevisionProvider);
        if (!c.accepted) {
            try {
                c.bump();
                ADD_FAILURE() << c.reference << " was accepted";
            } catch (const ArgumentError& error) {
                // The refusal has the same type and text whether the container is passed directly
                // or the bump runs inside a provider, so the error reaches the reader of the
                // provider unchanged.
                EXPECT_EQ(error.message(), u"Invalid argument (ref): unsupported reference type"_qs) << c.reference;
            }
        } else {
            c.bump();
        }
        // An accepted bump adds exactly 1, and a refused one must leave the account's revision as
        // it was, so the check follows both branches.
        EXPECT_EQ(account.read(tripsRevisionProvider), before + (c.accepted ? 1 : 0)) << c.reference;
    }
}

} // namespace

// The fleet list query: search, filters, sort orders and the filter count, as case tables; the
// filters' stored form and the controller that keeps them per account.

#include "core/models/RecordJson.h"
#include "fleet/logic/FleetFiltersController.h"
#include "fleet/logic/FleetListQuery.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Runs the vehicle list query and the filters it takes, from their JSON form to an account's
// preferences. The query tests hand a few trucks and a FleetListContext to searchFleetVehicles or
// filterAndSortFleetVehicles and compare the ids in order. The filter tests send FleetFilters
// through records::toJson and fromJson, the form that the controller test keeps in a
// MemoryPreferenceStore. A truck built here starts with id, plate and type alone, so each test
// adds the fields its cases depend on.
Truck listedTruck(const QString& id, const QString& plate)
{
    Truck truck;
    truck.id = id;
    truck.plateNumber = plate;
    truck.vehicleType = u"truck"_qs;
    return truck;
}

QStringList ids(const QList<Truck>& vehicles)
{
    QStringList out;
    for (const Truck& v : vehicles)
        out.append(v.id);
    return out;
}

TEST(FleetListQueryTest, SearchCases)
{
    Truck a = listedTruck(u"a"_qs, u"AB 12 CD"_qs);
    Truck b = listedTruck(u"b"_qs, u"X 1"_qs);
    b.make = u"Ab-12"_qs;
    b.emissionClass = EmissionClass::euro6;
    b.mileage = 120000;
    b.axleCount = AxleCount::three;
    Truck c = listedTruck(u"c"_qs, u"Y 2"_qs);
    c.workerName = u"Ivan Petrov"_qs;
    c.year = 2019;
    const QList<Truck> all{a, b, c};
    // "ab-12" finds the plate AB 12 CD in spite of case, blank and hyphen, and also the make
    // Ab-12. Look-alikes are matched on the plate but not on that make, hence a alone. A search
    // without a letter or digit lists everything, while "EURO_6" doesn't find what "euro6" does.
    const std::pair<const char*, QStringList> cases[] = {
        {"   ", {u"a"_qs, u"b"_qs, u"c"_qs}},
        {"ab-12", {u"a"_qs, u"b"_qs}},
        {"АВ12", {u"a"_qs}}, // Cyrillic look-alikes
        {"euro6", {u"b"_qs}},
        {"EURO_6", {}},
        {"-", {u"a"_qs, u"b"_qs, u"c"_qs}},
        {"120000.0", {u"b"_qs}},
        {"3", {u"b"_qs}},
        {"ivan", {u"c"_qs}},
        {"2019", {u"c"_qs}},
    };
    // The searches are read as UTF-8, since Latin-1 would break the Cyrillic one into other
    // characters.
    for (const auto& [search, expected] : cases)
        EXPECT_EQ(ids(searchFleetVehicles(all, QString::fromUtf8(search))), expected) << search;
}

TEST(FleetListQueryTest, FilterCases)
{
    Truck overdue = listedTruck(u"overdue"_qs, u"B 1"_qs);
    overdue.workerId = u"w"_qs;
    overdue.workerName = u"Ivan"_qs;
    Truck workshop = listedTruck(u"workshop"_qs, u"A 1"_qs);
    workshop.year = 2020;
    workshop.trailerId = u"t"_qs;
    workshop.trailerPlateNumber = u"T 1"_qs;
    Truck needsData = listedTruck(u"needsData"_qs, u" C 1"_qs); // an older row, stored with a blank
    // Its plate is also the trailer plate of workshop, so the trailer filter "T 1" finds both. The
    // type below has a capital to show that its case doesn't matter.
    Truck trailer = listedTruck(u"t"_qs, u"T 1"_qs);
    trailer.vehicleType = u"Trailer"_qs;
    const QList<Truck> all{overdue, workshop, needsData, trailer};
    FleetListContext context;
    // needsData and the trailer have no entry here, and a vehicle without one counts as unknown,
    // not as unavailable.
    context.availability = {{u"workshop"_qs, FleetAvailability::inWorkshop}, {u"overdue"_qs, FleetAvailability::available}};
    // As a status, all marks a vehicle whose service state can't be told. maintenanceOnly keeps it
    // along with the overdue one, but drops workshop, which is ok, and the trailer, which has no
    // status.
    context.maintenanceStatus = {{u"overdue"_qs, FleetFullServiceFilter::overdue}, {u"workshop"_qs, FleetFullServiceFilter::ok},
        {u"needsData"_qs, FleetFullServiceFilter::all}};
    context.gpsLinked = {u"workshop"_qs};
    context.deriveAttention();

    struct Case {
        const char* name;
        std::function<void(FleetFilters&)> set;
        QStringList expected;
    };
    // A vehicle that lacks the filtered value is dropped: with years set to 2020, the three
    // without a year go.
    const Case cases[] = {
        {"unavailable keeps workshop, drops unknown", [](FleetFilters& f) { f.availability = FleetAvailabilityFilter::unavailable; }, {u"workshop"_qs}},
        {"unknown", [](FleetFilters& f) { f.availability = FleetAvailabilityFilter::unknown; }, {u"needsData"_qs, u"t"_qs}},
        {"trailers", [](FleetFilters& f) { f.vehicleType = FleetVehicleFilter::trailers; }, {u"t"_qs}},
        {"years reject missing", [](FleetFilters& f) { f.years = {2020}; }, {u"workshop"_qs}},
        {"trailer text", [](FleetFilters& f) { f.trailers = {u"T 1"_qs}; }, {u"workshop"_qs, u"t"_qs}},
        {"status ok", [](FleetFilters& f) { f.fullServiceStatus = FleetFullServiceFilter::ok; }, {u"workshop"_qs}},
        {"maintenance only", [](FleetFilters& f) { f.maintenanceOnly = true; }, {u"overdue"_qs, u"needsData"_qs}},
        {"gps linked", [](FleetFilters& f) { f.gpsLink = FleetGpsLinkFilter::linked; }, {u"workshop"_qs}},
        {"assigned (trailer only counts)", [](FleetFilters& f) { f.assignment = FleetAssignmentFilter::assigned; },
            {u"overdue"_qs, u"workshop"_qs}},
        {"operators", [](FleetFilters& f) { f.operators = {u"Ivan"_qs}; }, {u"overdue"_qs}},
        {"a plate offered trimmed", [](FleetFilters& f) { f.plates = {u"C 1"_qs}; }, {u"needsData"_qs}},
    };
    for (const Case& c : cases) {
        // Starts from the defaults for each case, so the result shows the effect of the one filter
        // that the case sets.
        FleetFilters filters;
        filters.sort = FleetMobileSort::newest; // equal keys keep the input order
        c.set(filters);
        EXPECT_EQ(ids(filterAndSortFleetVehicles(filters, all, context)), c.expected) << c.name;
    }
}

// The truck out has the last plate, the earliest creation time and no year, so the sort orders
// pull it to different ends of the list.
TEST(FleetListQueryTest, SortCases)
{
    Truck out = listedTruck(u"out"_qs, u"Z 9"_qs);
    Truck overdue = listedTruck(u"overdue"_qs, u"A 1"_qs);
    overdue.year = 2018;
    overdue.createdAt = Instant::fromUtcMicros(2);
    Truck plain = listedTruck(u"plain"_qs, u"B 1"_qs);
    plain.year = 2021;
    plain.createdAt = Instant::fromUtcMicros(3);
    out.createdAt = Instant::fromUtcMicros(1);
    const QList<Truck> all{plain, overdue, out};
    FleetListContext context;
    // The urgency order comes from these two maps without a call of deriveAttention: out of
    // service leads, then overdue, then the truck that is in neither map. The plate would have put
    // out last.
    context.availability = {{u"out"_qs, FleetAvailability::outOfService}};
    context.maintenanceStatus = {{u"overdue"_qs, FleetFullServiceFilter::overdue}};
    // A missing year goes last whichever way the years run, so out ends both year orders.
    const std::pair<FleetMobileSort, QStringList> cases[] = {
        {FleetMobileSort::urgencyThenPlate, {u"out"_qs, u"overdue"_qs, u"plain"_qs}},
        {FleetMobileSort::plateAscending, {u"overdue"_qs, u"plain"_qs, u"out"_qs}},
        {FleetMobileSort::plateDescending, {u"out"_qs, u"plain"_qs, u"overdue"_qs}},
        {FleetMobileSort::newest, {u"plain"_qs, u"overdue"_qs, u"out"_qs}},
        {FleetMobileSort::oldest, {u"out"_qs, u"overdue"_qs, u"plain"_qs}},
        {FleetMobileSort::yearNewest, {u"plain"_qs, u"overdue"_qs, u"out"_qs}},
        {FleetMobileSort::yearOldest, {u"overdue"_qs, u"plain"_qs, u"out"_qs}},
    };
    for (const auto& [sort, expected] : cases) {
        FleetFilters filters;
        filters.sort = sort;
        EXPECT_EQ(ids(filterAndSortFleetVehicles(filters, all, context)), expected) << enumName(sort).toStdString();
    }
}

TEST(FleetListQueryTest, MaintenanceStatusAndFilterCount)
{
    const auto row = [](const QString& id, MaintenanceAlertLevel level, QList<ServiceDueItem> items) {
        ServiceDueSummary summary;
        summary.truck = listedTruck(id, id);
        summary.level = level;
        summary.items = std::move(items);
        return summary;
    };
    ServiceDueItem known;
    known.isKmBased = true;
    known.hasCurrentKm = true;
    ServiceDueItem unknownKm = known;
    unknownKm.hasCurrentKm = false;
    // A due level stands even without items. A normal one becomes ok only if the items bear it
    // out: b has a known mileage, while c lacks it and d has no item, so both end as all.
    const auto statuses = deriveFleetMaintenanceStatus({row(u"a"_qs, MaintenanceAlertLevel::due, {}),
        row(u"b"_qs, MaintenanceAlertLevel::normal, {known}), row(u"c"_qs, MaintenanceAlertLevel::normal, {unknownKm}),
        row(u"d"_qs, MaintenanceAlertLevel::normal, {})});
    EXPECT_EQ(statuses.value(u"a"_qs), FleetFullServiceFilter::due);
    EXPECT_EQ(statuses.value(u"b"_qs), FleetFullServiceFilter::ok);
    EXPECT_EQ(statuses.value(u"c"_qs), FleetFullServiceFilter::all);
    EXPECT_EQ(statuses.value(u"d"_qs), FleetFullServiceFilter::all);

    FleetFilters filters;
    filters.sort = FleetMobileSort::oldest;
    EXPECT_EQ(filters.activeFilterCount(), 0);
    // These two count as one filter between them, and the sort order set above doesn't count.
    // Plates, years and availability then add one each: 1 + 3 = 4.
    filters.maintenanceOnly = true;
    filters.fullServiceStatus = FleetFullServiceFilter::overdue;
    EXPECT_EQ(filters.activeFilterCount(), 1);
    filters.plates = {u"A"_qs};
    filters.years = {1};
    filters.availability = FleetAvailabilityFilter::unknown;
    EXPECT_EQ(filters.activeFilterCount(), 4);
}

TEST(FleetFiltersTest, StoredFormCases)
{
    // The expected text holds every member, also those the input left out, and is compared as a
    // whole, so the order of the members matters. Sets are written sorted and without elements of
    // another kind: ["b","a",3] comes back as ["a","b"].
    const std::pair<const char*, const char*> cases[] = {
        // An unknown sort falls back; the other fields stay.
        {R"({"sort":"sideways","vehicleType":"trailers","years":[2021,"x",2019]})",
            R"({"vehicleType":"trailers","plates":[],"makes":[],"models":[],"years":[2019,2021],"operators":[],"trailers":[],"maintenanceOnly":false,"fullServiceStatus":"all","gpsLink":"all","assignment":"all","sort":"urgencyThenPlate","availability":"all"})"},
        {R"({"maintenanceOnly":"true","plates":["b","a",3],"availability":"inWorkshop"})",
            R"({"vehicleType":"all","plates":["a","b"],"makes":[],"models":[],"years":[],"operators":[],"trailers":[],"maintenanceOnly":false,"fullServiceStatus":"all","gpsLink":"all","assignment":"all","sort":"urgencyThenPlate","availability":"inWorkshop"})"},
    };
    for (const auto& [stored, written] : cases)
        EXPECT_EQ(records::toJson(records::fromJson<FleetFilters>(Json::parse(stored))).dump(), written) << stored;
    // Wrong elements within a list are dropped, but a text in place of the list is an error.
    EXPECT_THROW(records::fromJson<FleetFilters>(Json::parse(R"({"plates":"AB"})")), std::invalid_argument);
}

// Each member of the stored filters: a missing or null one its default, an enumeration of another
// kind or an unknown name its default, a flag of another kind false, set elements of another kind
// dropped; a set that is no list fails the read naming it, and so does a form that is no object.
TEST(FleetFiltersTest, StoredMembersTheirDefaultsAndTheirFailures)
{
    const FleetFilters defaults;
    // No value is converted to fit: 1 isn't true, the text "2021" isn't a year, 2020.5 isn't cut
    // to 2020, and "SORT" names no sort order. An unknown member such as extra is passed over.
    for (const char* stored : {R"({})", R"({"vehicleType":null,"plates":null,"years":null,"maintenanceOnly":null,"sort":null})",
             R"({"vehicleType":3,"availability":true,"fullServiceStatus":{},"gpsLink":[],"assignment":"nobody","sort":"SORT"})",
             R"({"maintenanceOnly":1,"plates":[1,null,{}],"makes":[true],"years":[2020.5,"2021",null],"extra":5})"}) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(records::fromJson<FleetFilters>(Json::parse(stored)), defaults);
    }
    // Gives each member a value other than its default, so one that gets lost in writing or
    // reading shows up. Plates and years go in unsorted and must come out sorted.
    FleetFilters all;
    all.vehicleType = FleetVehicleFilter::trailers;
    all.plates = {u"CB 1"_qs, u"A"_qs};
    all.makes = {u"DAF"_qs};
    all.models = {u"XF"_qs};
    all.years = {2021, 2019};
    all.operators = {u"Op"_qs};
    all.trailers = {u"T1"_qs};
    all.maintenanceOnly = true;
    all.availability = FleetAvailabilityFilter::outOfService;
    all.fullServiceStatus = FleetFullServiceFilter::overdue;
    all.gpsLink = FleetGpsLinkFilter::linked;
    all.assignment = FleetAssignmentFilter::assigned;
    all.sort = FleetMobileSort::yearOldest;
    const char* written = R"({"vehicleType":"trailers","plates":["A","CB 1"],"makes":["DAF"],"models":["XF"],"years":[2019,2021],)"
                          R"("operators":["Op"],"trailers":["T1"],"maintenanceOnly":true,"fullServiceStatus":"overdue",)"
                          R"("gpsLink":"linked","assignment":"assigned","sort":"yearOldest","availability":"outOfService"})";
    EXPECT_EQ(records::toJson(all).dump(), written);
    EXPECT_EQ(records::fromJson<FleetFilters>(Json::parse(written)), all);

    // Members are checked in a fixed order: with makes and plates both wrong, the message names
    // plates, although makes comes first in the text. A null in place of the whole form fails,
    // unlike a null member.
    const std::pair<const char*, const char*> broken[] = {
        {R"([])", "FleetFilters must be an object"},
        {R"(null)", "FleetFilters must be an object"},
        {R"("plates")", "FleetFilters must be an object"},
        {R"({"plates":"AB"})", "FleetFilters.plates is not a list"},
        {R"({"makes":{},"plates":5})", "FleetFilters.plates is not a list"},
        {R"({"models":true})", "FleetFilters.models is not a list"},
        {R"({"years":2020})", "FleetFilters.years is not a list"},
        {R"({"operators":"x"})", "FleetFilters.operators is not a list"},
        {R"({"trailers":1,"sort":"oldest"})", "FleetFilters.trailers is not a list"},
    };
    for (const auto& [stored, message] : broken) {
        SCOPED_TRACE(stored);
        try {
            records::fromJson<FleetFilters>(Json::parse(stored));
            ADD_FAILURE() << "read";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

TEST(FleetFiltersTest, ControllerStoresPerAccountAndAnEarlySaveWins)
{
    testing::MemoryPreferenceStore preferences;
    FleetFilters stored;
    stored.makes = {u"DAF"_qs};
    // The key is a fixed prefix followed by the account, here u_c. Writing to it directly checks
    // that load looks under that name and reads the same JSON form.
    preferences.writeString(u"fleet_filters_v2_u_c"_qs, QString::fromStdString(records::toJson(stored).dump()));

    FleetFiltersController loading(preferences.factory(), u"u_c"_qs);
    testing::runTask(loading.load());
    EXPECT_EQ(loading.filters(), stored);

    // The load is created before the save but run to its end after it. The store held DAF at the
    // start, so a load that applied its result late would put DAF in place of the year 2020.
    FleetFiltersController racing(preferences.factory(), u"u_c"_qs);
    auto load = racing.load();
    FleetFilters mine;
    mine.years = {2020};
    testing::runTask(racing.save(mine));
    testing::runTask(std::move(load));
    EXPECT_EQ(racing.filters(), mine) << "the load that started first does not overwrite the save";
    EXPECT_EQ(preferences.readString(u"fleet_filters_v2_u_c"_qs), QString::fromStdString(records::toJson(mine).dump()));

    // Without an account there is no storage key, yet save must still update the filters that the
    // controller holds.
    FleetFiltersController noCompany(preferences.factory(), std::nullopt);
    testing::runTask(noCompany.save(stored));
    EXPECT_EQ(noCompany.filters(), stored);
    EXPECT_FALSE(noCompany.storageKey());

    // Valid JSON, but plates isn't a list, so fromJson throws on it. load must end without passing
    // that on and leave the default filters in place.
    preferences.writeString(u"fleet_filters_v2_bad"_qs, u"{\"plates\":\"x\"}"_qs);
    FleetFiltersController broken(preferences.factory(), u"bad"_qs);
    testing::runTask(broken.load());
    EXPECT_EQ(broken.filters(), FleetFilters());
}

} // namespace
} // namespace quorvane

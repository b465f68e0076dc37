/*
 * Covers the records that define their own text form, equality or JSON handling instead of
 * following the generic rule for every field. The tests show which fields a text prints, which
 * fields decide that two rows are the same, and which values are filled in or left out in JSON.
 * Where a type has its own equality, the hash is usually checked beside it, because hashed
 * containers need both to agree.
 */
#include "core/models/RecordJson.h"
#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/GpsCredentials.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/LookupKeys.h"
#include "domain/catalogue/PickerOptions.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorvane;
using quorvane::testing::utc;

namespace {

// Everything but the similarity is fixed, so differences between the results come from the
// rounding alone.
CompanyMatchResult match(double similarity)
{
    CompanyMatchResult m;
    m.customer.id = u"c1"_qs;
    m.customer.name = u"Acme Logistics"_qs;
    m.similarity = similarity;
    m.source = CompanyMatchSource::customer;
    return m;
}

} // namespace

TEST(OwnTextForms, CompanyMatchResultRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(match(0.875).toString(),
        u"CompanyMatchResult(name: Acme Logistics, similarity: 88%, source: CompanyMatchSource.customer)"_qs);
    EXPECT_EQ(match(0.874).similarityPercent(), 87);
    // 0.005 becomes 0.5 percent and rounds up to 1. This is the case that tells the rule apart
    // from rounding halves to even, which would give 0; 87.5 gives 88 under both.
    EXPECT_EQ(match(0.005).similarityPercent(), 1);
    EXPECT_EQ(match(1.0).similarityPercent(), 100);
    // NaN has no integer value and converting it to one is undefined in C++, so the text form has
    // to treat it before any rounding to a whole number.
    EXPECT_TRUE(match(std::numeric_limits<double>::quiet_NaN()).toString().contains(u"similarity: NaN%"_qs));
}

TEST(OwnTextForms, TruckVehicleProfileSummary)
{
    // Starts from the standard profile and sets only the two weights, so the other values in the
    // expected text are that profile's defaults. The comparison is of the whole text, which also
    // fixes the order of the lines, the indentation and the final line break.
    TruckVehicleProfile p = TruckVehicleProfile::standard();
    p.emptyWeight = 14500;
    p.totalPermittedWeight = 40000;
    EXPECT_EQ(p.toString(),
        u"Vehicle Configuration:\n"
        "  - Euro Norm: EURO_6\n"
        "  - Axles: 5\n"
        "  - Weight: 40 tons\n"
        "  - Max Height: 400 meters\n"
        "  - Length: 1650 meters\n"
        "  - Width: 255 meters\n"
        "  - Height Above Front Axle: 400 meters\n"
        "  - Empty Weight: 14500 tons\n"
        "  - Total Permitted Weight: 40000 tons\n"
        "  - Routing Mode: RoutingMode.fastest\n"
        "  - Fuel Type: FuelType.diesel\n"
        "  - Excluded Countries: None\n"
        "  - Low Emission Zone Approvals: None\n"
        "  - Tunnel Restriction Code: None\n"_qs);

    // The countries are printed in the order given, CHE before AUT, and are not sorted. The
    // approvals and the tunnel code appear in upper case, unlike the routing mode above, which
    // prints as the enum's name and value.
    p.excludeCountries = {u"CHE"_qs, u"AUT"_qs};
    p.lowEmissionZoneApprovals = {LowEmissionZoneApproval::deGreen, LowEmissionZoneApproval::frCritAir2};
    p.tunnelRestrictionCode = TunnelRestrictionCode::c;
    const QString text = p.toString();
    // Streams the whole summary on failure, as a failed contains check would otherwise report only
    // false.
    EXPECT_TRUE(text.contains(u"  - Excluded Countries: CHE, AUT\n"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"  - Low Emission Zone Approvals: DE_GREEN, FR_CRIT_AIR_2\n"_qs));
    EXPECT_TRUE(text.endsWith(u"  - Tunnel Restriction Code: C\n"_qs));
}

TEST(OwnTextForms, GpsCredentialsNeverShowThePassword)
{
    // Covers an ordinary password, a null one, one equal to the mask, and one containing the
    // separator and closing bracket of the text form. The result is the same each time, so the
    // mask gives away neither the length nor whether a password is set.
    for (const QString& password : {u"s3cret"_qs, QString(), u"****"_qs, u"a, b)"_qs}) {
        const GpsCredentials c{u"acc-1"_qs, u"dispatch"_qs, password};
        EXPECT_EQ(c.toString(), u"GpsCredentials(accountId: acc-1, username: dispatch, password: ****)"_qs);
        // Also where it is nested in another value's text form.
        EXPECT_EQ(records::textForm(QList<GpsCredentials>{c}),
            u"[GpsCredentials(accountId: acc-1, username: dispatch, password: ****)]"_qs);
    }
    const GpsCredentials a{u"acc-1"_qs, u"dispatch"_qs, u"one"_qs};
    GpsCredentials b = a;
    EXPECT_EQ(a, b);
    // Equality does include the password, so two values can differ although their texts are
    // identical.
    b.password = u"two"_qs;
    EXPECT_NE(a, b);
}

TEST(OwnTextForms, CustomerRows)
{
    // The phone number is set but absent from the expected text, which lists a chosen few fields.
    // A missing email is still printed, as null.
    CustomerContractor contact{.id = u"k1"_qs, .customerId = u"c1"_qs, .contractorName = u"Ivan"_qs,
        .phoneNumber = u"+359"_qs, .email = std::nullopt};
    EXPECT_EQ(contact.toString(), u"CustomerContractor(id: k1, contractorName: Ivan, email: null)"_qs);

    CustomerDriver driver{.id = u"d1"_qs, .customerId = u"c1"_qs, .name = u"Petar"_qs,
        .phone = u"0888"_qs, .usageCount = 3};
    EXPECT_EQ(driver.toString(), u"CustomerDriver(id: d1, name: Petar, phone: 0888, usageCount: 3)"_qs);

    CustomerTrailer trailer{.id = u"t1"_qs, .customerId = u"c1"_qs, .plateNumber = u"CA1234EH"_qs,
        .trailerType = u"tilt"_qs, .usageCount = 2};
    EXPECT_EQ(trailer.toString(),
        u"CustomerTrailer(id: t1, plateNumber: CA1234EH, trailerType: tilt, usageCount: 2)"_qs);

    // The model is not set and appears as null, so an absent value keeps its place in the text.
    CustomerTruck truck{.id = u"r1"_qs, .customerId = u"c1"_qs, .plateNumber = u"CB0001AA"_qs,
        .make = u"Volvo"_qs, .usageCount = 1};
    EXPECT_EQ(truck.toString(),
        u"CustomerTruck(id: r1, plateNumber: CB0001AA, make: Volvo, model: null, usageCount: 1)"_qs);

    // The labels are shorter than the member names: truckPlateNumber prints as truckPlate and
    // driverName as driver.
    CustomerVehicle vehicle{.id = u"v1"_qs, .customerId = u"c1"_qs, .truckPlateNumber = u"CB0001AA"_qs,
        .trailerPlateNumber = u"CA1234EH"_qs, .driverName = u"Petar"_qs, .usageCount = 4};
    EXPECT_EQ(vehicle.toString(),
        u"CustomerVehicle(id: v1, truckPlate: CB0001AA, trailerPlate: CA1234EH, driver: Petar, usageCount: 4)"_qs);

    // The comma inside the address is printed as it is, without quotes, so the text is meant for
    // reading and cannot be split back into fields. The member locationCompanyName appears as
    // companyName.
    CustomerSavedAddress saved{.id = u"s1"_qs, .customerId = u"c1"_qs, .address = u"Sofia, Bulgaria"_qs,
        .locationCompanyName = u"Depot"_qs, .usageCount = 5};
    EXPECT_EQ(saved.toString(),
        u"CustomerSavedAddress(id: s1, address: Sofia, Bulgaria, companyName: Depot, usageCount: 5)"_qs);

    // Designated initializers have to follow the declaration, so the loading time is declared
    // before the address. The text prints them the other way round and therefore has an order of
    // its own.
    Address address{.id = u"a1"_qs, .companyName = u"Depot"_qs, .preferredLoadingTime = u"08:30"_qs,
        .address = u"Plovdiv"_qs, .usageCount = 7};
    EXPECT_EQ(address.toString(),
        u"Address(id: a1, companyName: Depot, address: Plovdiv, preferredLoadingTime: 08:30, usageCount: 7)"_qs);

    AddressCustomerUsage usage{.id = u"u1"_qs, .addressId = u"a1"_qs, .customerId = u"c1"_qs,
        .activityType = u"loading"_qs, .usageCount = 2};
    EXPECT_EQ(usage.toString(),
        u"AddressCustomerUsage(id: u1, addressId: a1, customerId: c1, activityType: loading, usageCount: 2)"_qs);
}

TEST(OwnEquality, RowsCompareByTheirIdentityFields)
{
    // The two contacts share the id and differ in everything else, yet they are equal. For this
    // type the id alone decides.
    const CustomerContractor a{.id = u"k1"_qs, .customerId = u"c1"_qs, .contractorName = u"Ivan"_qs,
        .phoneNumber = u"1"_qs, .email = u"a@x"_qs};
    const CustomerContractor b{.id = u"k1"_qs, .customerId = u"c2"_qs, .contractorName = u"Georgi"_qs,
        .phoneNumber = u"2"_qs, .email = u"b@x"_qs};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    CustomerDriver d1{.id = u"d1"_qs, .customerId = u"c1"_qs, .name = u"Petar"_qs, .phone = u"1"_qs,
        .usageCount = 1, .isDefault = false};
    // Phone, usage count and default flag may change without making another driver. The name does
    // count, and it is compared exactly: one trailing space is enough to tell the two apart.
    CustomerDriver d2 = d1;
    d2.phone = u"2"_qs;
    d2.usageCount = 9;
    d2.isDefault = true;
    EXPECT_EQ(d1, d2);
    EXPECT_EQ(qHash(d1), qHash(d2));
    d2.name = u"Petar "_qs;
    EXPECT_NE(d1, d2);

    // Coordinates, usage count and last use are ignored, so an address stays the same row as it is
    // used. Its company name is part of the identity.
    Address x{.id = u"a1"_qs, .companyName = u"Depot"_qs, .address = u"Plovdiv"_qs, .lat = 42.1, .usageCount = 1};
    Address y = x;
    y.lat = std::nullopt;
    y.usageCount = 8;
    y.lastUsedAt = utc("2024-01-01T00:00:00Z");
    EXPECT_EQ(x, y);
    EXPECT_EQ(qHash(x), qHash(y));
    y.companyName = u"Other"_qs;
    EXPECT_NE(x, y);

    // A set looks an element up by hash and then by equality, so it merges the two trucks only if
    // both ignore the usage count.
    QSet<CustomerTruck> trucks{CustomerTruck{.id = u"r1"_qs, .customerId = u"c1"_qs, .plateNumber = u"P"_qs, .usageCount = 1},
        CustomerTruck{.id = u"r1"_qs, .customerId = u"c1"_qs, .plateNumber = u"P"_qs, .usageCount = 5}};
    EXPECT_EQ(trucks.size(), 1);
}

TEST(OwnEquality, PickerOptions)
{
    // With the same worker id the options are equal, although one also has a saved driver's id and
    // the names and phones differ.
    const DriverOption fleetA{.workerId = u"w1"_qs, .name = u"Ivan"_qs, .phone = u"1"_qs};
    const DriverOption fleetB{.workerId = u"w1"_qs, .customerDriverId = u"s9"_qs, .name = u"Ivan P."_qs};
    EXPECT_EQ(fleetA, fleetB);
    EXPECT_EQ(qHash(fleetA), qHash(fleetB));

    // Without any id, the name and phone decide. The name is compared without regard to case or
    // extra spaces, so "  Ivan   Petrov " matches "ivan petrov", and the hash must use the same
    // reduced form.
    const DriverOption typedA{.name = u"  Ivan   Petrov "_qs, .phone = u"0888"_qs};
    const DriverOption typedB{.name = u"ivan petrov"_qs, .phone = u"0888"_qs};
    EXPECT_EQ(typedA, typedB);
    EXPECT_EQ(qHash(typedA), qHash(typedB));
    // The same name with another phone is a different person.
    EXPECT_NE(typedA, (DriverOption{.name = u"ivan petrov"_qs, .phone = u"0999"_qs}));

    // Has the same name and phone as the typed option above but also a saved driver's id, which is
    // enough to make it a different choice.
    const DriverOption saved{.customerDriverId = u"s1"_qs, .customerId = u"c1"_qs, .name = u"ivan petrov"_qs,
        .phone = u"0888"_qs};
    EXPECT_NE(typedB, saved);
    // The id "s1" is used once as a saved driver and once as a worker. The two kinds are kept
    // apart, so equal id texts do not make the options equal.
    EXPECT_NE(saved, (DriverOption{.workerId = u"s1"_qs, .name = u"ivan petrov"_qs}));
    EXPECT_EQ(saved, (DriverOption{.customerDriverId = u"s1"_qs, .customerId = u"c1"_qs, .name = u"Other"_qs}));
    // Both flags are true because this option carries a worker id and a saved driver's id.
    EXPECT_EQ(fleetB.toString(), u"DriverOption(name: Ivan P., phone: null, fleet: true, customer: true, prioritized: false)"_qs);

    // Trucks match by plate, so a fleet truck and a saved truck with one plate count as the same
    // choice even though their ids, make and priority differ.
    const TruckOption fleetTruck{.truckId = u"t1"_qs, .plateNumber = u"CB1234AA"_qs, .make = u"DAF"_qs};
    const TruckOption savedTruck{.customerTruckId = u"ct1"_qs, .plateNumber = u"CB1234AA"_qs, .prioritized = true};
    EXPECT_EQ(fleetTruck, savedTruck);
    EXPECT_EQ(qHash(fleetTruck), qHash(savedTruck));
    EXPECT_EQ(savedTruck.toString(),
        u"TruckOption(plateNumber: CB1234AA, fleet: false, customer: true, prioritized: true)"_qs);

    // The choice of no trailer equals itself whatever its priority, which lets a picker find it
    // again after reordering. Real trailers follow the plate, as the trucks do.
    TrailerOption otherNone = TrailerOption::none();
    otherNone.prioritized = true;
    EXPECT_EQ(TrailerOption::none(), otherNone);
    EXPECT_EQ(qHash(TrailerOption::none()), qHash(otherNone));
    EXPECT_NE(TrailerOption::none(), (TrailerOption{.trailerId = u"x"_qs, .plateNumber = u"CA0000XX"_qs}));
    EXPECT_EQ((TrailerOption{.trailerId = u"x"_qs, .plateNumber = u"CA0000XX"_qs}),
        (TrailerOption{.customerTrailerId = u"y"_qs, .plateNumber = u"CA0000XX"_qs}));
    EXPECT_EQ(TrailerOption::none().toString(),
        u"TrailerOption(plateNumber: No Trailer, fleet: false, customer: false, prioritized: false)"_qs);
}

TEST(OwnEquality, InvoiceLinksAndLookupKeys)
{
    // The links differ only in the last value, so matching first and second values are not enough.
    EXPECT_NE((TripInvoiceLink{u"t1"_qs, u"i1"_qs, u"0001"_qs}), (TripInvoiceLink{u"t1"_qs, u"i1"_qs, u"0002"_qs}));
    EXPECT_EQ((TripInvoiceLink{u"t1"_qs, u"i1"_qs, u"0001"_qs}), (TripInvoiceLink{u"t1"_qs, u"i1"_qs, u"0001"_qs}));

    // Building the key trims each id, drops the empty one, removes the repeat and sorts the rest:
    // " b", "a", "" and "a" become a, b. Callers asking for the same trips in any order thus share
    // one key.
    const auto a = TripInvoiceLinksKey::make(u"inv"_qs, {u" b"_qs, u"a"_qs, u""_qs, u"a"_qs});
    const auto b = TripInvoiceLinksKey::make(u"inv"_qs, {u"a"_qs, u"b"_qs});
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(a.tripIds, (QList<QString>{u"a"_qs, u"b"_qs}));
    // An absent first argument is a value of its own and does not match "inv".
    EXPECT_NE(a, TripInvoiceLinksKey::make(std::nullopt, {u"a"_qs, u"b"_qs}));

    EXPECT_EQ((AddressLoadingHistoryKey{u"Sofia"_qs, 42.7, 23.3}), (AddressLoadingHistoryKey{u"Sofia"_qs, 42.7, 23.3}));
    // A missing coordinate does not act as a wildcard; it makes a different key.
    EXPECT_NE((AddressLoadingHistoryKey{u"Sofia"_qs, 42.7, 23.3}), (AddressLoadingHistoryKey{u"Sofia"_qs, 42.7, std::nullopt}));
}

TEST(OwnJson, DefaultsAndJoinedValues)
{
    // A null usage count is read as 1, a missing default flag as false, and a missing update time
    // stays absent.
    const auto driver = records::fromJson<CustomerDriver>(nlohmann::ordered_json::parse(
        R"({"id":"d1","customer_id":"c1","name":"Petar","last_used_at":"2024-05-06T07:08:09Z",)"
        R"("created_at":"2024-05-01T00:00:00Z","usage_count":null})"));
    EXPECT_EQ(driver.usageCount, 1);
    EXPECT_FALSE(driver.isDefault);
    EXPECT_FALSE(driver.updatedAt.has_value());

    // The names from the nested "customers" and "addresses" objects are lifted into plain fields
    // on reading. The usage count is missing here instead of null and also becomes 1.
    const auto usage = records::fromJson<AddressCustomerUsage>(nlohmann::ordered_json::parse(
        R"({"id":"u1","address_id":"a1","customer_id":"c1","activity_type":"loading",)"
        R"("last_used_at":"2024-05-06T07:08:09Z","created_at":"2024-05-01T00:00:00Z",)"
        R"("customers":{"name":"Acme"},"addresses":{"address":"Plovdiv","company_name":null}})"));
    EXPECT_EQ(usage.usageCount, 1);
    EXPECT_EQ(usage.customerName, u"Acme"_qs);
    EXPECT_EQ(usage.addressText, u"Plovdiv"_qs);
    EXPECT_FALSE(usage.addressCompanyName.has_value());
    // The lifted names are not written back, since they belong to the joined rows. An absent trip
    // id is written as null, and instants get six fractional digits. Comparing the dumped text
    // works because the ordered JSON type keeps the keys in the order they were added.
    EXPECT_EQ(records::toJson(usage).dump(),
        R"({"id":"u1","address_id":"a1","customer_id":"c1","activity_type":"loading","trip_id":null,)"
        R"("usage_count":1,"last_used_at":"2024-05-06T07:08:09.000000Z","created_at":"2024-05-01T00:00:00.000000Z"})");

    // Defaults stand in for some fields only. A row holding nothing but its id is refused with an
    // exception rather than half filled.
    EXPECT_THROW(records::fromJson<AddressCustomerUsage>(nlohmann::ordered_json::parse(R"({"id":"u1"})")),
        records::RecordJsonException);
}

TEST(OwnTextForms, GpsRecordsPrintTheirIdentity)
{
    GpsVehicle v;
    v.id = u"123"_qs;
    v.name = u"CB1234AB"_qs;
    v.plate = v.name;
    v.provider = GpsProvider::advanceGps;
    v.accountId = u"acc"_qs;
    v.accountLabel = u"Main"_qs;
    // Gives the optional telemetry a value, which the equality check at the end needs when it
    // reaches into it.
    v.telemetry = GpsVehicleTelemetry{};
    EXPECT_EQ(v.toString(), u"GpsVehicle(id: 123, name: CB1234AB, provider: AdvanceGPS, account: Main)"_qs);
    // The key joins provider, account id and vehicle id, so the same vehicle id in two accounts
    // yields two keys. It uses the enum's name and the account id, while the text above shows the
    // provider's display name and the account label.
    EXPECT_EQ(v.key(), u"advanceGps|acc|123"_qs);

    // The speed is assigned as the whole number 80 but held as a floating-point value, hence 80.0
    // in the text.
    GpsHistoryPoint p;
    p.happens = utc("2024-05-06T07:08:09Z");
    p.position = LatLng{42.5, 23.25};
    p.speed = 80;
    EXPECT_EQ(p.toString(),
        u"GpsHistoryPoint(happens: 2024-05-06 07:08:09.000Z, position: LatLng(latitude: 42.5, longitude: 23.25), speed: 80.0)"_qs);

    RangeGpsExtendedPosition r;
    r.deviceId = u"d7"_qs;
    r.deviceName = u"Truck 7"_qs;
    r.speed = 61.5;
    EXPECT_EQ(r.toString(), u"RangeGpsExtendedPosition(deviceId: d7, deviceName: Truck 7, speed: 61.5)"_qs);

    // The speed is not set here, and the text shows it as 0.0 and not as null.
    AdvanceGpsExtendedVehicle a;
    a.regNumber = u"CB1234AB"_qs;
    a.model = u"Actros"_qs;
    EXPECT_EQ(a.toString(), u"AdvanceGpsExtendedVehicle(regNumber: CB1234AB, model: Actros, speed: 0.0)"_qs);

    // Generated equality still covers every field, nested telemetry included.
    GpsVehicle w = v;
    EXPECT_EQ(v, w);
    // Changes only the copy. Its telemetry is held by value, so v keeps an empty driver list and
    // the two must now differ.
    w.telemetry->drivers.append(GpsDriverTachoState::empty());
    EXPECT_NE(v, w);
}

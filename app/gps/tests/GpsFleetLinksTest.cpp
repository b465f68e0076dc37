// The rules of the company's GPS logins and truck links on their own: how rows become records,
// which login a local account is, and which live vehicle is which fleet truck.

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/shell/CommonTexts.h"
#include "domain/tests/catalogue/TripStops.h"
#include "gps/folders/GpsVehicleOrdering.h"
#include "gps/links/FleetGpsLinkResolver.h"
#include "gps/links/GeofenceAlertForm.h"
#include "testing/ManualClock.h"
#include "gps/links/GpsActiveOrders.h"
#include "gps/links/GpsFleetSuggestions.h"
#include "gps/links/GpsFleetLinkRecords.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/planner/GpsTruckImport.h"
#include "gps/tests/GpsTestAccounts.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Checks the GPS link rules in layers: raw JSON rows become records, records become a map from
// local account to login, and that map decides which live vehicle belongs to which truck, order or
// suggestion. Small builders below make the vehicles, links, trucks and trips, and most tests run
// a table of cases through one call. The two ids here are well-formed version 4 UUIDs, which
// matters because account ids are searched for exactly that form; a made-up text such as "fleet"
// would take the path that keeps the raw value.
const QString kLoginA = u"8d3c1f2a-4b5e-4c6d-9e7f-0a1b2c3d4e5f"_s;
const QString kLoginB = u"1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d"_s;

// A stored account reads with its flags defaulted; a provider in the backend's spelling or a
// field of the wrong kind refuses the whole account.
TEST(GpsFleetLinkRecords, StoredAccountsDecodeWithTheirDefaultsAndRefuseOtherForms)
{
    const Json stored{{"id", "r1"}, {"provider", "rangeGps"}, {"username", "dispatch"}, {"label", "Main fleet"}};
    const GpsAccount plain = records::fromJson<GpsAccount>(stored);
    EXPECT_TRUE(plain.isEnabled) << "no isEnabled: enabled";
    EXPECT_FALSE(plain.isDefault);
    // An explicit null and a missing key reach a JSON reader by different ways, so both are tried
    // and must end in the same defaults: not the default account, but enabled.
    Json nulls = stored;
    nulls["isDefault"] = nullptr;
    nulls["isEnabled"] = nullptr;
    EXPECT_FALSE(records::fromJson<GpsAccount>(nulls).isDefault);
    EXPECT_TRUE(records::fromJson<GpsAccount>(nulls).isEnabled);
    // The input had four keys and the output has eight, so fields the row left out are written
    // too. A new field in the record changes this count.
    EXPECT_EQ(records::toJson(plain).size(), 8u);
    EXPECT_TRUE(plain.toString().startsWith(u"GpsAccount(id: r1, provider: "_s)) << plain.toString().toStdString();

    const struct {
        const char* name;
        const char* key;
        Json value;
    } refused[] = {
        {"the backend's provider spelling", "provider", "range_gps"},
        {"no provider", "provider", nullptr},
        {"a numeric id", "id", 7},
        {"a label that is no text", "label", Json::array()},
    };
    // Each case spoils one key of a row that otherwise reads, so the exception can only come from
    // that key. This record is stricter than the login rows further down, where a numeric id reads
    // as its digits and range_gps is the expected spelling.
    for (const auto& item : refused) {
        SCOPED_TRACE(item.name);
        Json row = stored;
        row[item.key] = item.value;
        EXPECT_ANY_THROW(records::fromJson<GpsAccount>(row));
    }
}

TEST(GpsFleetLinkRecords, ProviderAccountIdsLabelsAndMissingFeatureErrors)
{
    struct IdCase {
        std::optional<QString> value;
        std::optional<QString> expected;
    };
    // The text is taken apart at the bars, each part is trimmed and the first part that is a UUID
    // wins: in the fifth case x is passed over and kLoginB is taken although kLoginA follows. The
    // last three differ from kLoginA in a single digit, the version or the variant, so a looser
    // UUID pattern would fail here.
    const IdCase ids[] = {
        {std::nullopt, std::nullopt},
        {u"  "_s, std::nullopt},
        {u"  "_s + kLoginA + u" "_s, kLoginA},
        {u"range_gps|"_s + kLoginA, kLoginA},
        {u"x| "_s + kLoginB + u" |"_s + kLoginA, kLoginB},
        {u"range_gps|fleet"_s, std::nullopt},
        {u"8d3c1f2a-4b5e-6c6d-9e7f-0a1b2c3d4e5f"_s, std::nullopt}, // version 6
        {u"8d3c1f2a-4b5e-7c6d-9e7f-0a1b2c3d4e5f"_s, std::nullopt}, // version 7
        {u"8d3c1f2a-4b5e-4c6d-ce7f-0a1b2c3d4e5f"_s, std::nullopt}, // variant c
    };
    for (const IdCase& item : ids)
        EXPECT_EQ(normalizeProviderAccountId(item.value), item.expected) << item.value.value_or(u"<none>"_s).toStdString();

    struct LabelCase {
        std::optional<QString> make, model, plate, expected;
    };
    // A plate wins over make and model, and a plate of blanks counts as missing. Blank pieces are
    // left out before joining, so an empty make with model XF gives "XF" without a leading blank,
    // and when nothing is left the result is none and not an empty text.
    const LabelCase labels[] = {
        {u"DAF"_s, u"XF"_s, u" CA1234AB "_s, u"CA1234AB"_s},
        {u" DAF "_s, std::nullopt, u"   "_s, u"DAF"_s},
        {u" DAF "_s, u" XF "_s, std::nullopt, u"DAF XF"_s},
        {u""_s, u" XF"_s, u""_s, u"XF"_s},
        {u" "_s, u""_s, u" "_s, std::nullopt},
    };
    for (const LabelCase& item : labels)
        EXPECT_EQ(truckLinkLabel(item.make, item.model, item.plate), item.expected);

    struct ErrorCase {
        const char* code;
        const char* message;
        bool missing;
    };
    // Either half can decide. 42883 and PGRST204 count with an empty message, while XX000 and 400
    // count only through a message that names the sync function, whatever its letter case. The
    // permission error names the function too but must stay false, since the function is there and
    // merely not allowed.
    const ErrorCase errors[] = {
        {"42P01", "relation \"vehicle_identities\" does not exist", true},
        {"42883", "", true},
        {"PGRST202", "Could not find the function", true},
        {"PGRST204", "", true},
        {"PGRST205", "", true},
        {"XX000", "function public.sync_gps_provider_vehicle(...) does not exist", true},
        {"400", "SYNC_GPS_PROVIDER_VEHICLE not found in the schema cache", true},
        {"42501", "permission denied for function sync_gps_provider_vehicle", false},
        {"42P02", "something else does not exist", false},
    };
    for (const ErrorCase& item : errors)
        EXPECT_EQ(isMissingGpsSyncFunctionError(QString::fromLatin1(item.code), QString::fromLatin1(item.message)), item.missing)
            << item.code << " " << item.message;
}

TEST(GpsFleetLinkRecords, RowsReadTheirJoinedTruckAndLoginAndRefuseBrokenOnes)
{
    // Several rules meet in one row: the first UUID of the account id is kLoginB, the blank plate
    // and empty model leave DAF as the label, and RANGE_GPS in capitals is not the known spelling,
    // so it falls to AdvanceGPS.
    const Json row{{"id", "L1"}, {"company_id", "C"}, {"truck_id", "T1"},
        {"provider_account_id", ("junk|" + kLoginB + "|" + kLoginA).toStdString()}, {"provider_vehicle_id", "1001"},
        {"provider_vehicle_name", nullptr}, {"created_at", "2026-12-30T04:00:00+00:00"},
        {"trucks", {{"plate_number", " "}, {"make", "DAF"}, {"model", ""}}},
        {"gps_geofence_accounts", {{"label", "Main"}, {"provider", "RANGE_GPS"}}}};
    const GpsTruckProviderLink link = truckProviderLinkOf(records::fromJson<GpsTruckProviderLinkRow>(row));
    EXPECT_EQ(link.id, u"L1"_s);
    EXPECT_EQ(link.accountId, kLoginB);
    EXPECT_TRUE(link.isActive) << "a missing is_active reads as active";
    EXPECT_EQ(link.providerVehicleName, std::nullopt);
    EXPECT_EQ(link.truckLabel, u"DAF"_s);
    EXPECT_EQ(link.accountLabel, u"Main"_s);
    EXPECT_EQ(link.provider, GpsProvider::advanceGps) << "provider texts compare exactly";
    Json bare = row;
    bare["provider_account_id"] = "range|fleet";
    bare.erase("trucks");
    // The truck is erased and the login set to null, so both forms of a missing join are covered.
    // No joined login leaves the provider unset, which is different from a joined login with an
    // unknown provider text, read as AdvanceGPS.
    bare["gps_geofence_accounts"] = nullptr;
    const GpsTruckProviderLink raw = truckProviderLinkOf(records::fromJson<GpsTruckProviderLinkRow>(bare));
    EXPECT_EQ(raw.accountId, u"range|fleet"_s) << "no UUID keeps the raw value";
    EXPECT_EQ(raw.truckLabel, std::nullopt);
    EXPECT_EQ(raw.provider, std::nullopt);

    // A login row itself has no unset provider: without the column it is AdvanceGPS. The missing
    // label becomes an empty text here, not none.
    const GeofenceAccount account = records::fromJson<GeofenceAccount>(Json{{"id", "A"}, {"username", "u"}});
    EXPECT_EQ(account.provider, GpsProvider::advanceGps);
    EXPECT_TRUE(account.isActive);
    EXPECT_EQ(account.label, QString());
    EXPECT_EQ(records::fromJson<GeofenceAccount>(Json{{"id", "A"}, {"provider", "eurowag"}}).provider, GpsProvider::eurowag);

    // Both steps, parsing the row and turning it into a link, stand inside the expectation, so it
    // holds whichever of them throws. The exact messages are checked in the column tests below.
    Json noId = row;
    noId.erase("id");
    Json badDate = row;
    badDate["updated_at"] = "yesterday";
    EXPECT_THROW(truckProviderLinkOf(records::fromJson<GpsTruckProviderLinkRow>(noId)), FormatError);
    EXPECT_THROW(truckProviderLinkOf(records::fromJson<GpsTruckProviderLinkRow>(badDate)), FormatError);
    EXPECT_THROW(records::fromJson<GeofenceAccount>(Json{{"provider", "eurowag"}}), FormatError);
    EXPECT_THROW(records::fromJson<GeofenceAccount>(Json{{"id", "A"}, {"created_at", "soon"}}), FormatError);
}

// Runs the two steps a stored link goes through, JSON to row and row to link, so the table tests
// see one call and a FormatError from either step reaches them alike.
GpsTruckProviderLink readTruckLink(const Json& row)
{
    return truckProviderLinkOf(records::fromJson<GpsTruckProviderLinkRow>(row));
}

// A truck link's columns each on their own: texts (or whole numbers, as their digits) else empty
// or none, an account id that names a login by its UUID part else kept raw, a flag that is no
// truth value active, the joined truck and login as an object or a one-element list of one, else
// none; a row that is no object or has no id, or a date that does not read, fails naming it.
TEST(GpsFleetLinkRecords, TruckLinkColumnsEachWithTheirDefaultAndTheirFailures)
{
    // The smallest row that reads, an id and nothing else. Its result is the baseline: the cases
    // below lay extra columns over this row and describe only how the link then differs from it.
    const Json bare{{"id", "L1"}};
    const GpsTruckProviderLink empty = readTruckLink(bare);
    EXPECT_EQ(empty, (GpsTruckProviderLink{.truckId = {}, .accountId = {}, .vehicleId = {}, .isActive = true,
                         .createdAt = std::nullopt, .updatedAt = std::nullopt, .id = u"L1"_s}));
    // An empty function in the expected column therefore states something: those columns must
    // leave the link exactly at its defaults. Comparing whole records also catches a column that
    // ends up in the wrong field.
    const struct {
        const char* what;
        Json more;
        std::function<void(GpsTruckProviderLink&)> expected;
    } reads[] = {
        {"whole numbers as digits", Json{{"id", 7}, {"company_id", 12}, {"truck_id", -3}, {"provider_vehicle_id", 1001},
                                        {"provider_vehicle_name", 5}},
            [](GpsTruckProviderLink& l) {
                // The case brings its own id, which replaces L1 of the bare row. Digits keep their
                // sign, so -3 becomes "-3"; a fraction such as 1.5 in the next case is no whole
                // number and gives an empty text.
                l.id = u"7"_s;
                l.companyId = u"12"_s;
                l.truckId = u"-3"_s;
                l.vehicleId = u"1001"_s;
                l.providerVehicleName = u"5"_s;
            }},
        {"other kinds empty", Json{{"company_id", 1.5}, {"truck_id", true}, {"provider_account_id", Json::array()},
                                  {"provider_vehicle_name", Json::object()}, {"is_active", "no"}, {"created_at", nullptr}},
            [](GpsTruckProviderLink&) {}},
        {"inactive", Json{{"is_active", false}}, [](GpsTruckProviderLink& l) { l.isActive = false; }},
        {"a login id as it is", Json{{"provider_account_id", ("  " + kLoginA + " ").toStdString()}},
            [](GpsTruckProviderLink& l) { l.accountId = kLoginA; }},
        {"a raw account id", Json{{"provider_account_id", 42}}, [](GpsTruckProviderLink& l) { l.accountId = u"42"_s; }},
        {"dates", Json{{"created_at", "2026-12-30T06:00:00+02:00"}, {"updated_at", "2026-12-30T05:00:00Z"}},
            [](GpsTruckProviderLink& l) {
                // The offset has to be applied: 06:00 at +02:00 is 04:00 UTC. Reading the clock
                // time alone would put the creation an hour after the update instead of before it.
                l.createdAt = Instant::parseIso(u"2026-12-30T04:00:00Z"_s);
                l.updatedAt = Instant::parseIso(u"2026-12-30T05:00:00Z"_s);
            }},
        {"the truck in a list", Json{{"trucks", Json::array({Json{{"plate_number", " CB 1 "}, {"make", "DAF"}}})}},
            [](GpsTruckProviderLink& l) {
                // The plate is stored as it came, blanks included, while the label made from it is
                // trimmed at the ends only, so " CB 1 " becomes "CB 1" with its inner blank. The
                // make is not used because the plate is there.
                l.truckPlateNumber = u" CB 1 "_s;
                l.truckLabel = u"CB 1"_s;
            }},
        {"a truck of make and model", Json{{"trucks", Json{{"plate_number", nullptr}, {"make", " DAF "}, {"model", 105}}}},
            [](GpsTruckProviderLink& l) { l.truckLabel = u"DAF 105"_s; }},
        {"an empty truck", Json{{"trucks", Json::object()}}, [](GpsTruckProviderLink&) {}},
        {"a truck list of two or of no object", Json{{"trucks", Json::array({Json::object(), Json::object()})},
                                                    {"gps_geofence_accounts", Json::array({5})}},
            [](GpsTruckProviderLink&) {}},
        {"a truck of text", Json{{"trucks", "CB 1"}, {"gps_geofence_accounts", "Main"}}, [](GpsTruckProviderLink&) {}},
        {"the login", Json{{"gps_geofence_accounts", Json::array({Json{{"label", "Main"}, {"provider", "eurowag"}}})}},
            [](GpsTruckProviderLink& l) {
                // A list of one is opened and its element read like a plain object. A list of two,
                // or one whose element is no object, is treated as no join at all, as the two
                // cases before show.
                l.accountLabel = u"Main"_s;
                l.provider = GpsProvider::eurowag;
            }},
        {"a login without provider", Json{{"gps_geofence_accounts", Json{{"label", 3}, {"provider", false}}}},
            [](GpsTruckProviderLink& l) { l.accountLabel = u"3"_s; }},
    };
    for (const auto& item : reads) {
        SCOPED_TRACE(item.what);
        Json row = bare;
        // Keys are assigned one by one so that a column of the case replaces the one in the bare
        // row, which the case with a numeric id relies on.
        for (auto it = item.more.begin(); it != item.more.end(); ++it)
            row[it.key()] = it.value();
        GpsTruckProviderLink expected = empty;
        item.expected(expected);
        EXPECT_EQ(readTruckLink(row), expected);
    }
    // The order of the checks shows in the messages: a row with a null id and a bad date is
    // reported for its id, and one with two bad dates for created_at. An empty text or a number is
    // a broken date, whereas null, used among the good rows above, simply means no date.
    const struct {
        Json row;
        const char* message;
    } broken[] = {
        {Json::array(), "A gps_truck_provider_links row has no id"},
        {Json(nullptr), "A gps_truck_provider_links row has no id"},
        {Json::object(), "A gps_truck_provider_links row has no id"},
        {Json{{"id", ""}}, "A gps_truck_provider_links row has no id"},
        {Json{{"id", nullptr}, {"created_at", "soon"}}, "A gps_truck_provider_links row has no id"},
        {Json{{"id", 1.5}}, "A gps_truck_provider_links row has no id"},
        {Json{{"id", "L1"}, {"created_at", "soon"}, {"updated_at", "later"}}, "The date created_at does not read"},
        {Json{{"id", "L1"}, {"updated_at", "later"}}, "The date updated_at does not read"},
        {Json{{"id", "L1"}, {"created_at", 20261230}}, "The date created_at does not read"},
        {Json{{"id", "L1"}, {"created_at", ""}}, "The date created_at does not read"},
    };
    for (const auto& item : broken) {
        SCOPED_TRACE(item.row.dump());
        // The message is compared as well as the type, so the exception is caught by hand. Without
        // the failure after the call, a row that reads without complaint would pass the test
        // unnoticed.
        try {
            readTruckLink(item.row);
            ADD_FAILURE() << "read";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(item.message));
        }
    }
}

// One step is enough here, unlike the truck links: the login record applies its defaults and
// refuses bad rows while it is decoded, with no row type in between.
GeofenceAccount readLogin(const Json& row)
{
    return records::fromJson<GeofenceAccount>(row);
}

// A stored login's columns each read on their own: texts (or whole numbers, as their digits)
// else empty, any provider text but the two others AdvanceGPS, a flag that is no truth value
// active; a row without an id or with a date that does not read fails.
TEST(GpsFleetLinkRecords, LoginRowsReadEachColumnWithItsDefault)
{
    const Instant created = *Instant::parseIso(u"2026-12-30T04:00:00Z"_s);
    // The expected values are id, provider, label, username, active flag and creation date, in
    // that order. The last good row has an updated_at and still equals a record without one, so
    // that date is only checked for being readable. "Eurowag" with a capital is not the known
    // spelling and becomes AdvanceGPS.
    const struct {
        const char* row;
        GeofenceAccount expected;
    } reads[] = {
        {R"({"id": "A"})", {u"A"_s, GpsProvider::advanceGps, {}, {}, true, std::nullopt}},
        {R"({"id": 17, "provider": "range_gps", "label": 5, "username": true, "is_active": "no", "created_at": null})",
            {u"17"_s, GpsProvider::rangeGps, u"5"_s, {}, true, std::nullopt}},
        {R"({"id": "A", "provider": 3, "label": null, "username": "u", "is_active": false,
            "created_at": "2026-12-30T04:00:00+00:00", "updated_at": null})",
            {u"A"_s, GpsProvider::advanceGps, {}, u"u"_s, false, created}},
        {R"({"id": "A", "provider": "Eurowag", "updated_at": "2026-12-31T00:00:00Z", "extra": []})",
            {u"A"_s, GpsProvider::advanceGps, {}, {}, true, std::nullopt}},
    };
    for (const auto& item : reads) {
        SCOPED_TRACE(item.row);
        EXPECT_EQ(readLogin(Json::parse(item.row)), item.expected);
    }
    // A list around the row is refused even when its single element would read; only joined
    // records inside a truck link may come as a list of one. A bad updated_at fails the row
    // although its value does not show in the compared record.
    const struct {
        const char* row;
        const char* message;
    } broken[] = {
        {R"({"provider": "eurowag"})", "A gps_geofence_accounts row has no id"},
        {R"({"id": ""})", "A gps_geofence_accounts row has no id"},
        {R"({"id": 1.5})", "A gps_geofence_accounts row has no id"},
        {R"(null)", "A gps_geofence_accounts row has no id"},
        {R"([{"id": "A"}])", "A gps_geofence_accounts row has no id"},
        {R"({"id": "A", "created_at": "soon"})", "The date created_at does not read"},
        {R"({"id": "A", "created_at": 20261230})", "The date created_at does not read"},
        {R"({"id": "A", "updated_at": "yesterday"})", "The date updated_at does not read"},
    };
    for (const auto& item : broken) {
        SCOPED_TRACE(item.row);
        try {
            readLogin(Json::parse(item.row));
            ADD_FAILURE() << "read";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(item.message));
        }
    }
}

GpsAccount account(const QString& id, GpsProvider provider, const QString& username)
{
    return testing::enabledGpsAccount(id, provider, username);
}

// Leaves the creation date unset, so copies of one login built here are told apart by id alone. A
// test about age has to set createdAt afterwards.
GeofenceAccount login(const QString& id, GpsProvider provider, const QString& username, bool active = true)
{
    return GeofenceAccount{id, provider, u"L"_s, username, active};
}

TEST(FleetGpsLinkResolver, LocalAccountsMapToTheirOneActiveLoginBySameIdElseUsername)
{
    // B1 and local1 meet because " Fleet " and "fleet" are equal once trimmed and compared without
    // case. The account called same is found by its id although the usernames, x and other,
    // differ. B3 and B4 are two copies of one login, ew and EW.
    const QList<GeofenceAccount> logins{login(u"B1"_s, GpsProvider::rangeGps, u" Fleet "_s),
        login(u"same"_s, GpsProvider::advanceGps, u"other"_s), login(u"B3"_s, GpsProvider::eurowag, u"ew"_s),
        login(u"B4"_s, GpsProvider::eurowag, u"EW"_s), login(u"B5"_s, GpsProvider::rangeGps, u"off"_s, false)};
    const QHash<QString, QString> map = mapGpsAccountsToBackendAccounts(logins,
        {account(u"local1"_s, GpsProvider::rangeGps, u"fleet"_s), account(u"same"_s, GpsProvider::advanceGps, u"x"_s),
            account(u"local3"_s, GpsProvider::eurowag, u"ew"_s), account(u"local4"_s, GpsProvider::rangeGps, u"off"_s),
            account(u"local5"_s, GpsProvider::advanceGps, u"fleet"_s), account(u"local6"_s, GpsProvider::rangeGps, u" "_s)});
    const QHash<QString, QString> expected{{u"local1"_s, u"B1"_s}, {u"same"_s, u"same"_s}, {u"local3"_s, u"B3"_s}};
    EXPECT_EQ(map, expected) << "an inactive login, another provider and a blank username map to none; of two copies of one "
                                "login the one with the smaller id, as neither has a date";
}

// The name repeats the plate, so a test that wants only one of them to match must change the
// other. Zero seconds means no last report at all, not a report at the epoch; 100 becomes
// 100,000,000 microseconds.
GpsVehicle vehicle(const QString& id, const QString& accountId, const QString& plate,
    GpsProvider provider = GpsProvider::rangeGps, qint64 seconds = 0)
{
    GpsVehicle v;
    v.id = id;
    v.accountId = accountId;
    v.plate = plate;
    v.name = plate;
    v.provider = provider;
    if (seconds)
        v.lastReportAt = Instant::fromUtcMicros(seconds * 1000000);
    return v;
}

// The login is stored as given, without normalising. An empty one makes a legacy link, which can
// find its vehicle only through the provider's vehicle id.
GpsTruckProviderLink link(const QString& truck, const QString& login, const QString& vehicleId, bool active = true)
{
    GpsTruckProviderLink l;
    l.id = truck + u":"_s + vehicleId;
    l.truckId = truck;
    l.accountId = login;
    l.vehicleId = vehicleId;
    l.isActive = active;
    return l;
}

// The type matters for matching: suggestions and the dashboard map consider trucks only, while the
// fleet rows take trailers as well.
Truck truck(const QString& id, const QString& plate, const char* type = "truck")
{
    Truck t;
    t.id = id;
    t.plateNumber = plate;
    t.vehicleType = QString::fromLatin1(type);
    return t;
}

TEST(FleetGpsLinkResolver, LinksWinThenUniquePlatesElseUnassigned)
{
    // The map runs from local account id to login id. The account stray, used below, is left out
    // on purpose, so its vehicles belong to no login.
    const FleetGpsLinkResolver resolver({{u"local"_s, kLoginA}, {u"other"_s, kLoginB}});
    const GpsVehicle linked = vehicle(u"1001"_s, u"local"_s, u"CA1234AB"_s, GpsProvider::rangeGps, 100);
    // Same provider, account and id as the record before, so both have one key and differ only in
    // their report time. The next vehicle shares the id 1001 but not the account, which makes it a
    // different key.
    const GpsVehicle linkedNewer = vehicle(u"1001"_s, u"local"_s, u"CA1234AB"_s, GpsProvider::rangeGps, 200);
    const GpsVehicle sameIdOtherAccount = vehicle(u"1001"_s, u"stray"_s, u"CA0000AA"_s);
    // Written in small Cyrillic letters with blanks and a dash; folded to Latin capitals it reads
    // CB1234BA, the plate of T2.
    const GpsVehicle plateOnly = vehicle(u"2002"_s, u"local"_s, u"св 12-34 ва"_s);
    // The twins carry E1111EE in two accounts, one of them with blanks. Since the plate does not
    // say which vehicle is truck T3, neither may be matched.
    const GpsVehicle twinA = vehicle(u"3003"_s, u"local"_s, u"E1111EE"_s);
    const GpsVehicle twinB = vehicle(u"3004"_s, u"other"_s, u"E 1111 EE"_s);
    const GpsVehicle legacy = vehicle(u"4004"_s, u"local"_s, u"X4004XX"_s, GpsProvider::advanceGps);
    const GpsVehicle doubly = vehicle(u"5005"_s, u"local"_s, u"M5005MM"_s);
    const QList<GpsVehicle> vehicles{linked, linkedNewer, sameIdOtherAccount, plateOnly, twinA, twinB, legacy, doubly};
    // Each truck sets up one case. T5 and T6 share a plate and are both linked to vehicle 5005, T7
    // has the plate of the stray vehicle but is held by a link, and the trailer R1 shares its
    // plate with T2.
    const QList<Truck> trucks{truck(u"T1"_s, u"CA1234AB"_s), truck(u"T2"_s, u"CB1234BA"_s), truck(u"T3"_s, u"E1111EE"_s),
        truck(u"T4"_s, u"X4004XX"_s), truck(u"T5"_s, u"M5005MM"_s), truck(u"T6"_s, u"M5005MM"_s),
        truck(u"T7"_s, u"CA0000AA"_s), truck(u"T8"_s, u"Z8"_s), truck(u"R1"_s, u"CB1234BA"_s, "trailer")};
    // The order counts, as the first two entries are picked by position below. The link of T2 is
    // switched off, so it neither ties the truck to its vehicle nor keeps it from being matched by
    // plate.
    const QList<GpsTruckProviderLink> links{link(u"T1"_s, kLoginA, u"1001"_s),
        // A login that maps to no live account: its id never reaches a vehicle of another account.
        link(u"T7"_s, u"9f8e7d6c-5b4a-4c3d-8e2f-1a0b9c8d7e6f"_s, u"1001"_s), link(u"T4"_s, QString(), u"4004"_s),
        link(u"T5"_s, kLoginA, u"5005"_s), link(u"T6"_s, kLoginA, u"5005"_s), link(u"T8"_s, kLoginA, u"gone"_s),
        link(u"T2"_s, kLoginA, u"2002"_s, false)};

    // Two records of one key: the newest; a login of no live account: nothing, even over the same
    // provider vehicle id; a legacy link over two keys, or of another provider: nothing.
    GpsTruckProviderLink legacyTwice = link(u"T9"_s, QString(), u"1001"_s);
    GpsTruckProviderLink otherProvider = link(u"T10"_s, QString(), u"4004"_s);
    otherProvider.provider = GpsProvider::eurowag;
    // Four links go in and one entry comes out. Vehicle id 1001 lives under two keys, local and
    // stray, so the legacy link cannot choose; 4004 is an AdvanceGPS vehicle, so a Eurowag link
    // with that id does not fit.
    const QHash<QString, QString> byKey = resolver.linkedTruckIdsByVehicleKey({links[0], links[1], legacyTwice, otherProvider}, vehicles);
    EXPECT_EQ(byKey, (QHash<QString, QString>{{linked.key(), u"T1"_s}}));
    EXPECT_EQ(resolver.resolveFleetTruck(vehicles, links, trucks, linked).truck->id, u"T1"_s);
    // Truck and source are checked apart because they can disagree: a vehicle whose linked truck
    // is not in the given list is still persisted, only without a truck. Reporting it as
    // unassigned would hide that a link exists.
    struct Case {
        const char* name;
        GpsVehicle vehicle;
        QList<Truck> trucks;
        std::optional<QString> truck;
        FleetGpsLinkSource source;
    };
    const Case cases[] = {
        {"linked", linked, trucks, u"T1"_s, FleetGpsLinkSource::persisted},
        {"legacy link through its provider vehicle id", legacy, trucks, u"T4"_s, FleetGpsLinkSource::persisted},
        {"linked truck not among those passed", linked, {trucks[1]}, std::nullopt, FleetGpsLinkSource::persisted},
        {"plate with Cyrillic letters, case, blanks and dashes", plateOnly, trucks, u"T2"_s, FleetGpsLinkSource::autoMatched},
        {"a plate two live vehicles carry", twinA, trucks, std::nullopt, FleetGpsLinkSource::unassigned},
        {"tied to two trucks: neither, and neither plate-matched", doubly, trucks, std::nullopt, FleetGpsLinkSource::unassigned},
        {"a truck linked to a vehicle not live is not plate-matched", sameIdOtherAccount, trucks, std::nullopt,
            FleetGpsLinkSource::unassigned},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // The case hands over its own truck list, while vehicles and links are the same
        // throughout; only the case with the missing linked truck narrows it, to T2 alone.
        const FleetTruckMatch match = resolver.resolveFleetTruck(vehicles, links, item.trucks, item.vehicle);
        EXPECT_EQ(match.truck ? std::optional<QString>(match.truck->id) : std::nullopt, item.truck);
        EXPECT_EQ(match.source, item.source);
    }

    // The dashboard's vehicle-to-truck map: links first, then plates, trucks only (a trailer of a
    // vehicle's plate gives it nothing), of two trucks of one plate the first.
    const GpsVehicle trailerPlate = vehicle(u"6006"_s, u"local"_s, u"P7777PP"_s);
    // Ambiguity is judged differently on the two sides: two live vehicles with one plate match
    // nothing, but two trucks with one plate still give the vehicle a truck, the first in the
    // list, TD1 here.
    const GpsVehicle twoTrucksPlate = vehicle(u"7007"_s, u"local"_s, u"D5555DD"_s);
    QList<GpsVehicle> mapVehicles = vehicles;
    mapVehicles << trailerPlate << twoTrucksPlate;
    QList<Truck> mapTrucks = trucks;
    mapTrucks << truck(u"R2"_s, u"P7777PP"_s, "trailer") << truck(u"TD1"_s, u"D5555DD"_s) << truck(u"TD2"_s, u"D 5555 DD"_s);
    // One entry stands for both records of vehicle 1001, as they share a key. Absent are the stray
    // vehicle, the twins, the vehicle tied to two trucks and the one whose plate only a trailer
    // has.
    EXPECT_EQ(resolver.buildVehicleTruckMap(links, mapTrucks, mapVehicles),
        (QHash<QString, QString>{{linked.key(), u"T1"_s}, {legacy.key(), u"T4"_s}, {plateOnly.key(), u"T2"_s},
            {twoTrucksPlate.key(), u"TD1"_s}}));

    // What the fleet rows show: linked trucks persisted (with their vehicle when live), plate
    // matches auto-matched, the rest left out.
    const QHash<QString, FleetTruckGpsLink> rows = fleetTruckGpsLinks(resolver, vehicles, links, trucks);
    // These rows are keyed by truck, the reverse of the map above. So vehicle 2002 can stand in
    // two rows at once, for T2 and for the trailer R1 with the same plate, where the map gives it
    // T2 alone.
    EXPECT_EQ(rows.value(u"T1"_s).linkSource, FleetGpsLinkSource::persisted);
    EXPECT_EQ(rows.value(u"T1"_s).providerLabel, u"RangeGPS"_s);
    EXPECT_EQ(rows.value(u"T1"_s).gpsVehicle->key(), linked.key());
    EXPECT_EQ(rows.value(u"T8"_s).linkSource, FleetGpsLinkSource::persisted);
    EXPECT_FALSE(rows.value(u"T8"_s).gpsVehicle) << "its vehicle is not live";
    EXPECT_EQ(rows.value(u"T2"_s).linkSource, FleetGpsLinkSource::autoMatched);
    EXPECT_EQ(rows.value(u"R1"_s).linkSource, FleetGpsLinkSource::autoMatched) << "the fleet rows match every vehicle type";
    EXPECT_FALSE(rows.contains(u"T3"_s));
}

// Copies of one login stored side by side: the oldest stands for them all, whichever copy a link or
// the local account names.
TEST(FleetGpsLinkResolver, CopiesOfOneLoginStandForTheOldestAndTheirLinksCount)
{
    // Age and id point in opposite directions here: B9 is older, at 1000 against 2000
    // microseconds, but B1 has the smaller id. Choosing B9 therefore proves that the date comes
    // first and the id decides only without dates.
    GeofenceAccount older = login(u"B9"_s, GpsProvider::rangeGps, u"Fleet"_s);
    older.createdAt = Instant::fromUtcMicros(1000);
    GeofenceAccount newer = login(u"B1"_s, GpsProvider::rangeGps, u" fleet "_s);
    newer.createdAt = Instant::fromUtcMicros(2000);
    // Has the same username and the smallest id of the three. It must be kept apart by its
    // provider, or it would be taken for another copy.
    const GeofenceAccount otherProvider = login(u"B0"_s, GpsProvider::advanceGps, u"fleet"_s);
    const QList<GeofenceAccount> logins{newer, otherProvider, older};
    EXPECT_EQ(canonicalGeofenceLogin(logins, GpsProvider::rangeGps, u"FLEET"_s)->id, u"B9"_s);
    EXPECT_FALSE(canonicalGeofenceLogin(logins, GpsProvider::eurowag, u"fleet"_s));
    // Only the copy that gives way gets an entry. B9, which stands for the login, is not mapped to
    // itself, and the AdvanceGPS login has no copy.
    EXPECT_EQ(gpsLoginAliases(logins), (QHash<QString, QString>{{u"B1"_s, u"B9"_s}}));
    const QList<GpsAccount> local{account(u"local"_s, GpsProvider::rangeGps, u"fleet"_s)};
    EXPECT_EQ(mapGpsAccountsToBackendAccounts(logins, local), (QHash<QString, QString>{{u"local"_s, u"B9"_s}}));

    // The older copy switched off: the account maps to the newer one, and still reads both copies' links.
    GeofenceAccount olderOff = older;
    olderOff.isActive = false;
    const QList<GeofenceAccount> oneOff{newer, olderOff};
    EXPECT_EQ(mapGpsAccountsToBackendAccounts(oneOff, local), (QHash<QString, QString>{{u"local"_s, u"B1"_s}}));
    const GpsVehicle first = vehicle(u"1001"_s, u"local"_s, u"CA1234AB"_s);
    const GpsVehicle second = vehicle(u"2002"_s, u"local"_s, u"CB1234BA"_s);
    const QList<GpsTruckProviderLink> links{link(u"T1"_s, u"B1"_s, u"1001"_s), link(u"T2"_s, u"B9"_s, u"2002"_s)};
    // The account maps to B9 in the first round and to B1 in the second, while one link names B1
    // and the other B9. Both must reach their vehicles each time, which works only because the
    // aliases bring the account's login and the link's login to the same copy before they are
    // compared.
    for (const QList<GeofenceAccount>& stored : {logins, oneOff}) {
        const FleetGpsLinkResolver resolver(mapGpsAccountsToBackendAccounts(stored, local), gpsLoginAliases(stored));
        EXPECT_EQ(resolver.linkedTruckIdsByVehicleKey(links, {first, second}),
            (QHash<QString, QString>{{first.key(), u"T1"_s}, {second.key(), u"T2"_s}}));
    }
    EXPECT_TRUE(FleetGpsLinkResolver(mapGpsAccountsToBackendAccounts(logins, local)).linkedTruckIdsByVehicleKey(links, {first, second}).size() == 1)
        << "without the aliases only the standing copy's link counts";
}

TripActivity stop(TripActivityType type, const char* at, bool completed = false)
{
    TripActivity activity = testing::tripStop(type, {}, testing::isoInstant(at));
    activity.isCompleted = completed;
    return activity;
}

// Trips share one creation date unless a case passes another, so age cannot decide an order by
// accident.
Trip trip(const char* id, const char* status, QList<TripActivity> stops, const char* created = "2026-12-01T00:00:00Z")
{
    Trip t;
    t.id = QString::fromLatin1(id);
    t.status = QString::fromLatin1(status);
    t.activities = std::move(stops);
    t.createdAt = *Instant::parseIso(QString::fromLatin1(created));
    return t;
}

TEST(GpsActiveOrders, ProgressAndTheOrderOfCandidates)
{
    // The status still says active, but with no open stop left the stage is completed and there is
    // neither a next index nor a next time.
    const Trip done = trip("done", "active",
        {stop(TripActivityType::loading, "2026-12-30T08:00:00Z", true), stop(TripActivityType::unloading, "2026-12-30T09:00:00Z", true)});
    const GpsActiveOrderProgress finished = gpsTripProgress(done);
    EXPECT_EQ(finished.stage, GpsActiveOrderStage::completed);
    EXPECT_FALSE(finished.nextStopIndex);
    EXPECT_FALSE(finished.nextStopDateTime);
    const Trip waiting = trip("waiting", "active",
        {stop(TripActivityType::loading, "2026-12-30T08:00:00Z", true), stop(TripActivityType::midpoint, "2026-12-30T10:00:00Z"),
            stop(TripActivityType::unloading, "2026-12-30T12:00:00Z")});
    // Each entry gives the trip, the stop index and the time of entry. The next stop is number 1,
    // yet the entry into stop 2 counts, because any stop not yet completed can be waiting; the
    // third entry belongs to another trip.
    const GpsActiveOrderProgress progress = gpsTripProgress(waiting,
        {{u"waiting"_s, 2, Instant::parseIso(u"2026-12-30T11:00:00Z"_s)}, {u"waiting"_s, 0, Instant::parseIso(u"2026-12-30T07:00:00Z"_s)},
            {u"other"_s, 1, Instant::parseIso(u"2026-12-30T07:00:00Z"_s)}});
    EXPECT_EQ(progress.stage, GpsActiveOrderStage::headingToMidpoint);
    EXPECT_EQ(progress.nextStopIndex, 1);
    EXPECT_EQ(progress.completedStops, 1);
    EXPECT_EQ(progress.stopCount, 3);
    EXPECT_TRUE(progress.geofenceArrivalPending) << "an entry into stop 2 waits; the completed stop's does not count";
    EXPECT_FALSE(gpsTripProgress(waiting, {{u"waiting"_s, 0, Instant::parseIso(u"2026-12-30T07:00:00Z"_s)}}).geofenceArrivalPending);

    // Started by its status alone, with no stop done. The trip after it is started the other way
    // round: its status is only active, but two of its three stops are completed.
    const Trip inProgressEarly = trip("in-progress-early", "in_progress", {stop(TripActivityType::loading, "2026-12-30T09:00:00Z")});
    const Trip twoDoneLate = trip("two-done-late", "active",
        {stop(TripActivityType::loading, "2026-12-30T06:00:00Z", true), stop(TripActivityType::loading, "2026-12-30T07:00:00Z", true),
            stop(TripActivityType::unloading, "2026-12-30T18:00:00Z")});
    const Trip notStarted = trip("not-started", "active", {stop(TripActivityType::loading, "2026-12-30T05:00:00Z")});
    // Half of its stops are done and the open one is at 09:00, the same time as the next stop of
    // the early trip, so the share done is left to decide, 1 of 2 against 0 of 1.
    const Trip halfDone = trip("half", "in_progress", {stop(TripActivityType::custom, "2026-12-30T09:00:00Z", true),
        stop(TripActivityType::custom, "2026-12-30T09:00:00Z")});
    const Trip newerTwin = trip("newer-twin", "in_progress", {stop(TripActivityType::loading, "2026-12-30T09:00:00Z")},
        "2026-12-02T00:00:00Z");
    struct Case {
        const char* name;
        QList<Trip> candidates;
        QStringList order;
    };
    // The cases walk down the sort keys: started or not, time of the next stop, share done,
    // creation date. Candidates are listed in the reverse of the expected order, so handing the
    // input back unchanged would fail each case.
    const Case cases[] = {
        {"both started (in progress, two done): the earlier next stop", {twoDoneLate, inProgressEarly},
            {u"in-progress-early"_s, u"two-done-late"_s}},
        {"a started one before an earlier one not started", {notStarted, twoDoneLate}, {u"two-done-late"_s, u"not-started"_s}},
        {"all done sorts after a started one with a next stop", {done, inProgressEarly}, {u"in-progress-early"_s, u"done"_s}},
        {"same next stop: the larger share done", {inProgressEarly, halfDone}, {u"half"_s, u"in-progress-early"_s}},
        {"then the newest", {inProgressEarly, newerTwin}, {u"newer-twin"_s, u"in-progress-early"_s}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QStringList ids;
        for (const Trip& t : orderActiveOrderCandidates(item.candidates))
            ids.append(t.id);
        EXPECT_EQ(ids, item.order);
    }
}

TEST(GpsActiveOrders, CandidatesComeFromTheIdentityElseTheTruckElseThePlates)
{
    // Each trip can be found in one way only: by identity, by truck id with a plate that fits
    // nothing, by the vehicle's name, or by the truck's plate. An id in the result thus tells
    // which step found it.
    Trip byIdentity = trip("identity", "active", {});
    byIdentity.vehicleIdentityId = u"I-1"_s;
    Trip byTruck = trip("truck", "active", {});
    byTruck.truckId = u"T1"_s;
    byTruck.truckPlateNumber = u"XX0000XX"_s;
    Trip byName = trip("name", "active", {});
    byName.truckPlateNumber = u"ВА 1234 ВА"_s;
    Trip byTruckPlate = trip("truck-plate", "active", {});
    byTruckPlate.truckPlateNumber = u"CA-9999-CA"_s;
    const QList<Trip> active{byIdentity, byTruck, byName, byTruckPlate};
    // The plate is blank, so the name has to serve as the plate key. The trip meant for it spells
    // the same plate in Cyrillic letters with blanks.
    GpsVehicle live = vehicle(u"1"_s, u"a"_s, u"  "_s);
    live.name = u"BA1234BA"_s;
    const Truck linked = truck(u"T1"_s, u"CA9999CA"_s);
    const Truck unlinked = truck(u"T9"_s, u"CA9999CA"_s);
    const auto ids = [](const QList<Trip>& trips) {
        QStringList out;
        for (const Trip& t : trips)
            out.append(t.id);
        return out;
    };
    // The steps replace each other and are not added up: the truck passed here has orders of its
    // own, but they are not looked at once the identity has given some. The plates are tried last,
    // after the truck id finds nothing.
    EXPECT_EQ(ids(findActiveOrderCandidates(active, u"I-1"_s, linked, live)), QStringList{u"identity"_s});
    EXPECT_EQ(ids(findActiveOrderCandidates(active, u"I-404"_s, linked, live)), QStringList{u"truck"_s})
        << "an identity without work orders gives way to the truck";
    EXPECT_EQ(ids(findActiveOrderCandidates(active, std::nullopt, unlinked, live)), (QStringList{u"name"_s, u"truck-plate"_s}))
        << "the truck's plate and the vehicle's name";
    EXPECT_EQ(gpsVehiclePlateKeys(std::nullopt, live), QStringList{u"BA1234BA"_s});
    // With neither plate nor name nor truck there is nothing to compare. An empty key must not be
    // used, as it would fit trips that have no plate, such as the identity trip.
    GpsVehicle nameless = live;
    nameless.name.clear();
    EXPECT_TRUE(findActiveOrderCandidates(active, std::nullopt, std::nullopt, nameless).isEmpty()) << "no key, no candidate";
}

TEST(GpsFleetSuggestions, FleetPlatesOfGpsVehicles)
{
    struct Case {
        const char* registration;
        GpsProvider provider;
        const char* id;
        const char* plate;
    };
    // Blanks and dashes are dropped from the registration and the rest is kept. If nothing
    // remains, the plate is put together from GPS, the provider and the letters and digits of the
    // id in capitals: veh-7 gives GPSEUROWAGVEH7, and #-! adds nothing.
    const Case cases[] = {
        {" -AB 12-34 CD ", GpsProvider::rangeGps, "1", "AB1234CD"},
        {"ca 12 34 ab", GpsProvider::rangeGps, "1", "ca1234ab"}, // letters keep their case
        {" - - ", GpsProvider::eurowag, "veh-7", "GPSEUROWAGVEH7"},
        {"", GpsProvider::advanceGps, "v.17", "GPSADVANCEGPSV17"},
        {"--", GpsProvider::rangeGps, "#-!", "GPSRANGEGPS"},
    };
    for (const Case& item : cases) {
        GpsVehicle v = vehicle(QString::fromLatin1(item.id), u"a"_s, QString::fromLatin1(item.registration), item.provider);
        EXPECT_EQ(plateForGpsVehicle(v), QString::fromLatin1(item.plate)) << item.registration;
    }
}

TEST(GpsFleetSuggestions, GroupsByPlateSkipLinkedGroupsAndSortExactFuzzyUnmatched)
{
    // Two providers report the same truck, once as CA1234AB and once with blanks. They must end in
    // one group, although the second account has no login in the map passed below.
    GpsVehicle rangeTwin = vehicle(u"1"_s, u"local"_s, u"CA1234AB"_s);
    rangeTwin.accountLabel = u"Main"_s;
    GpsVehicle advanceTwin = vehicle(u"V-1"_s, u"adv"_s, u"CA 1234 AB"_s, GpsProvider::advanceGps);
    GpsVehicle dashed = vehicle(u"2"_s, u"local"_s, u"--CB5678CD"_s);
    // One letter away from the plate of T2, PB1234AX against PB1234AA: too far for an exact match
    // and near enough for a fuzzy one.
    GpsVehicle fuzzy = vehicle(u"3"_s, u"local"_s, u"PB 1234 AX"_s);
    GpsVehicle trailerPlate = vehicle(u"4"_s, u"local"_s, u"E7777EE"_s);
    GpsVehicle plateless = vehicle(u"5"_s, u"local"_s, u"-"_s);
    plateless.name = u"Reserve"_s;
    GpsVehicle linkedVehicle = vehicle(u"6"_s, u"local"_s, u"M6666MM"_s);
    GpsVehicle namedOnly = vehicle(u"7"_s, u"local"_s, u" "_s);
    namedOnly.name = u"Truck ВА 9999 ВА"_s;
    const QList<Truck> trucks{truck(u"T1"_s, u"CA-1234-AB"_s), truck(u"T2"_s, u"PB1234AA"_s), truck(u"T3"_s, u"E7777EE"_s, "trailer"),
        truck(u"T4"_s, u"M6666MM"_s), truck(u"T5"_s, u"AA1111AA"_s)};
    const QList<GpsTruckProviderLink> links{link(u"T4"_s, kLoginA, u"6"_s)};
    const QList<GpsFleetMatchSuggestion> suggestions = buildGpsFleetMatchSuggestions({{u"local"_s, kLoginA}}, trucks,
        {rangeTwin, advanceTwin, dashed, fuzzy, trailerPlate, plateless, linkedVehicle, namedOnly}, links);

    // Each suggestion is written as group, type and truck, with a dash for no truck, so a single
    // comparison covers grouping, matching and order. Vehicles without a usable plate are grouped
    // under their own key and thus never share a group.
    QStringList shown;
    for (const GpsFleetMatchSuggestion& s : suggestions)
        shown.append(s.groupId + u"="_s + enumName(s.type) + u">"_s + (s.truck ? s.truck->id : u"-"_s));
    EXPECT_EQ(shown, (QStringList{u"CA1234AB=exact>T1"_s, u"PB1234AX=fuzzy>T2"_s, u"vehicle:rangeGps|local|2=unmatched>-"_s,
                         u"E7777EE=unmatched>-"_s, u"vehicle:rangeGps|local|5=unmatched>-"_s, u"BA9999BA=unmatched>-"_s}))
        << "a linked group is left out; a trailer's plate is no match";
    const GpsFleetMatchSuggestion& twins = suggestions[0];
    EXPECT_EQ(twins.vehicles.size(), 2);
    // The account label follows the provider's name; a vehicle without one shows the provider's
    // name in its place, hence AdvanceGPS twice.
    EXPECT_EQ(twins.sourceLabels, (QStringList{u"RangeGPS • Main"_s, u"AdvanceGPS • AdvanceGPS"_s}));
    // Returns a copy of the suggestion and reads the search result directly, so the id asked for
    // has to be among the groups listed above.
    const auto find = [&suggestions](const QString& id) {
        return *std::find_if(suggestions.cbegin(), suggestions.cend(), [&id](const auto& s) { return s.groupId == id; });
    };
    // Leading dashes hide the plate from the plate finder; the vehicle is offered without them.
    EXPECT_EQ(find(u"vehicle:rangeGps|local|2"_s).registration, u"CB5678CD"_s);
    EXPECT_EQ(find(u"vehicle:rangeGps|local|2"_s).fleetPlate, u"CB5678CD"_s);
    // A registration of just a dash is no registration. The fleet plate is still filled, from
    // provider and id, and not from the name Reserve.
    EXPECT_EQ(find(u"vehicle:rangeGps|local|5"_s).registration, std::nullopt);
    EXPECT_EQ(find(u"vehicle:rangeGps|local|5"_s).fleetPlate, u"GPSRANGEGPS5"_s);
}

// The plate is empty and the account the same for all, so these vehicles differ only in the values
// the ordering looks at, and keys differ by id.
GpsVehicle panelVehicle(const char* id, const char* name, std::optional<double> speed, std::optional<bool> ignition,
    std::optional<double> rpm, qint64 seconds)
{
    GpsVehicle v = vehicle(QString::fromLatin1(id), u"a"_s, QString(), GpsProvider::rangeGps, seconds);
    v.name = QString::fromLatin1(name);
    v.speed = speed;
    v.ignition = ignition;
    v.engineRpm = rpm;
    return v;
}

TEST(GpsVehicleOrdering, RanksOrdersAndStickyPlaces)
{
    struct RankCase {
        std::optional<double> speed;
        std::optional<bool> ignition;
        std::optional<double> rpm;
        int rank;
    };
    // Rank 0 is moving, 1 engine on, 2 the rest. The speed must exceed 0.1, so 0.1 itself is not
    // moving, while 0.11 is even with the ignition off. Engine speed is asked only when the
    // ignition is unknown: 800 gives rank 1, but 900 with the ignition off stays at 2.
    const RankCase ranks[] = {
        {0.11, false, std::nullopt, 0}, {0.1, true, std::nullopt, 1}, {std::nullopt, true, 0.0, 1},
        {std::nullopt, std::nullopt, 800.0, 1}, {std::nullopt, std::nullopt, 0.0, 2}, {std::nullopt, std::nullopt, std::nullopt, 2},
        {0.0, false, 900.0, 2},
    };
    for (const RankCase& item : ranks)
        EXPECT_EQ(gpsVehicleActivityRank(panelVehicle("x", "x", item.speed, item.ignition, item.rpm, 0)), item.rank);

    // The values pull the orders apart: the fastest vehicle has an older report than the slower
    // one, the idle one has the newest, and two names are equal once blanks and case are ignored.
    const GpsVehicle moving = panelVehicle("1", "Bravo", 50.0, true, std::nullopt, 100);
    const GpsVehicle fast = panelVehicle("2", "alpha", 80.0, true, std::nullopt, 50);
    const GpsVehicle idle = panelVehicle("3", "Charlie", 0.0, true, std::nullopt, 300);
    const GpsVehicle parked = panelVehicle("4", " alpha ", std::nullopt, false, std::nullopt, 0);
    const GpsVehicle stale = panelVehicle("5", "Delta", std::nullopt, false, std::nullopt, 200);
    const QList<GpsVehicle> all{moving, fast, idle, parked, stale};
    // Turns the three-way result into the less-than that sorting needs. The sort is stable, so
    // vehicles the comparison calls equal would stay in the order of the list.
    const auto sorted = [&all](const std::function<int(const GpsVehicle&, const GpsVehicle&)>& compare) {
        QList<GpsVehicle> list = all;
        std::stable_sort(list.begin(), list.end(), [&compare](const GpsVehicle& a, const GpsVehicle& b) { return compare(a, b) < 0; });
        QStringList ids;
        for (const GpsVehicle& v : list)
            ids.append(v.id);
        return ids.join(u""_s);
    };
    struct OrderCase {
        GpsVehicleSortOrder order;
        const char* ids;
    };
    // By activity, 2 comes before 1 within the moving ones for its speed, 80 against 50, and 5
    // before 4 within the parked ones because 4 has never reported.
    const OrderCase orders[] = {
        {GpsVehicleSortOrder::activity, "21354"},
        {GpsVehicleSortOrder::alphabetical, "24135"}, // equal names by key
        {GpsVehicleSortOrder::speed, "21345"},
        {GpsVehicleSortOrder::recentlyUpdated, "35124"}, // no last position goes last
    };
    for (const OrderCase& item : orders)
        EXPECT_EQ(sorted([&item](const GpsVehicle& a, const GpsVehicle& b) { return compareVehiclesBySortOrder(item.order, a, b); }),
            QString::fromLatin1(item.ids));
    EXPECT_EQ(gpsVehicleSortOrderLabel(GpsVehicleSortOrder::alphabetical).bulgarian(), u"А-Я"_s);

    // The first build places everybody; the parked vehicle that starts moving keeps its place, a
    // newcomer goes after all, and picking the order again places them by the live values.
    GpsVehicleOrdering ordering;
    // No order has been chosen yet, and the result below starts like the activity line above,
    // 21354, so activity is what a new ordering begins with.
    ordering.assignStickyVehicleOrder(all);
    QList<GpsVehicle> now = all;
    now[3].speed = 90.0;
    const GpsVehicle newcomer = panelVehicle("6", "Echo", 120.0, true, std::nullopt, 400);
    now.append(newcomer);
    ordering.assignStickyVehicleOrder(now);
    // Takes the list by value because the sort works in place; the caller's list keeps its order
    // and can be used for the next step.
    const auto panel = [&ordering](QList<GpsVehicle> list) {
        ordering.sortInPanelOrder(list);
        QStringList ids;
        for (const GpsVehicle& v : list)
            ids.append(v.id);
        return ids.join(u""_s);
    };
    EXPECT_EQ(panel(now), u"213546"_s);
    // Choosing the order already in use is not skipped: it drops the kept places and sorts again.
    // By speed that is 6 at 120, 4 at 90, 2 at 80 and 1 at 50, then the idle and the parked one.
    ordering.changeSortOrder(GpsVehicleSortOrder::activity, now);
    EXPECT_EQ(panel(now), u"642135"_s);
}

TEST(GeofenceAlertForm, SaveChecksInOrderAndKeepsRecipientsOnlyWithEmail)
{
    // The circle has no radius, so its form opens with 500, while the polygon, copied from it,
    // brings 42. That difference is checked in the loop before the texts are replaced.
    Geofence circle;
    circle.id = u"G1"_s;
    circle.name = u"Depot"_s;
    circle.type = GeofenceType::circle;
    Geofence polygon = circle;
    polygon.type = GeofenceType::polygon;
    polygon.radius = 42.0;
    struct Case {
        const char* name;
        const Geofence* geofence;
        const char* nameText;
        const char* radius;
        bool email;
        bool gmail;
        QList<QString> recipients;
        std::optional<TextPair> error;
    };
    // The checks run in the order name, radius, Gmail, recipients, and the first that fails gives
    // the message. Several rows break two rules at once to pin this down, such as a blank name
    // with radius abc, or a missing Gmail connection with no recipients.
    const Case cases[] = {
        {"blank name wins over a bad radius", &circle, "  ", "abc", false, true, {}, kGeofenceNameRequired},
        {"zero", &circle, "A", "0", false, true, {}, kGeofenceRadiusInvalid},
        {"negative", &circle, "A", "-5", false, true, {}, kGeofenceRadiusInvalid},
        {"not a number", &circle, "A", "abc", false, true, {}, kGeofenceRadiusInvalid},
        {"empty", &circle, "A", " ", false, true, {}, kGeofenceRadiusInvalid},
        {"decimal comma", &circle, "A", "12,5", false, true, {}, kGeofenceRadiusInvalid},
        {"positive decimal", &circle, "A", " 12.5 ", false, true, {}, std::nullopt},
        {"a polygon keeps its radius unchecked", &polygon, "A", "abc", false, true, {}, std::nullopt},
        {"Gmail before recipients", &circle, "A", "100", true, false, {}, kGeofenceGmailRequired},
        {"no recipient", &circle, "A", "100", true, true, {}, commonTexts::geofenceRecipientRequired},
        {"e-mail with a recipient", &circle, "A", "100", true, true, {u"ops@example.com"_s}, std::nullopt},
        {"e-mail off drops the recipients", &circle, "A", "100", false, false, {u"ops@example.com"_s}, std::nullopt},
    };
    // The saved time is compared for equality with the clock after saving, which needs a clock
    // that stands still; the system clock would have moved on.
    testing::ManualClock clock(*Instant::parseIso(u"2026-12-30T05:00:00Z"_s));
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        GeofenceAlertForm form(*item.geofence, item.gmail, u"sender"_s);
        EXPECT_EQ(form.radiusText, item.geofence->radius ? u"42"_s : u"500"_s);
        EXPECT_TRUE(form.pushNotification()) << "the defaults without alert settings";
        form.nameText = QString::fromLatin1(item.nameText);
        form.radiusText = QString::fromLatin1(item.radius);
        // Recipients are set in the rows with e-mail off as well, so their absence after saving
        // comes from the save itself and not from an empty form.
        form.setRecipients(item.recipients);
        form.setEmailNotification(item.email);
        const std::optional<Geofence> saved = form.save(clock);
        // Exactly one of the two outcomes is allowed: a saved geofence without an error, or an
        // error and nothing saved.
        EXPECT_EQ(saved.has_value(), !item.error);
        EXPECT_EQ(form.errorMessage() ? form.errorMessage()->english() : QString(), item.error ? item.error->english() : QString());
        if (saved) {
            // With e-mail off, the sender is dropped along with the recipients, so no half of an
            // e-mail setup stays in the stored settings.
            EXPECT_EQ(saved->alertSettings->notifyEmails, item.email ? item.recipients : QList<QString>());
            EXPECT_EQ(saved->alertSettings->emailSenderUserId, item.email ? std::optional<QString>(u"sender"_s) : std::nullopt);
            EXPECT_TRUE(saved->alertSettings->alertOnEnter);
            EXPECT_EQ(saved->updatedAt, clock.now());
        }
    }
    // The failed save is needed first, since it sets the error that the switch then clears.
    // Clearing checks nothing again: the name is still blank, and the next save would report it.
    GeofenceAlertForm form(circle, true, std::nullopt);
    form.nameText.clear();
    EXPECT_FALSE(form.save(clock));
    form.setPushNotification(false);
    EXPECT_FALSE(form.errorMessage()) << "a switch clears the error line";
}

// The active work order's route to its next stop and that route cut at the truck's place: a
// position on, before, past and off the route; one stop left; no route; the dispatcher's leg
// where it fits the stops, else the stop's own planned points.
TEST(GpsActiveOrderRoute, TheRouteToTheNextStopIsCutAtTheTrucksPlace)
{
    // All points lie on one latitude, so the place on the route nearest to a position at that
    // latitude has the same longitude and the expected values can be read off directly.
    const GpsRoutePoints leg{{42.0, 23.0}, {42.0, 23.1}, {42.0, 23.2}, {42.0, 23.3}};
    struct TrimCase {
        const char* name;
        GpsRoutePoints route;
        LatLng position;
        GpsRoutePoints expected;
    };
    // A position beyond either end is moved to that end: before the start the whole route remains,
    // past the end only the last point. 0.0144 degrees of latitude is about 1600 m, too far to
    // belong to the route, which then comes back uncut. A single point is returned as it is,
    // however far away.
    const TrimCase trims[] = {
        {"on the route, in the second segment", leg, {42.0, 23.15}, {{42.0, 23.15}, {42.0, 23.2}, {42.0, 23.3}}},
        {"on a vertex", leg, {42.0, 23.1}, {{42.0, 23.1}, {42.0, 23.2}, {42.0, 23.3}}},
        {"before the route's start", leg, {42.0, 22.995}, {{42.0, 23.0}, {42.0, 23.1}, {42.0, 23.2}, {42.0, 23.3}}},
        {"past the route's end", leg, {42.0, 23.305}, {{42.0, 23.3}}},
        {"1600 m off the route", leg, {42.0144, 23.15}, leg},
        {"one point", {{42.0, 23.3}}, {42.0, 23.0}, {{42.0, 23.3}}},
        {"no route", {}, {42.0, 23.0}, {}},
    };
    for (const TrimCase& c : trims) {
        SCOPED_TRACE(c.name);
        const GpsRoutePoints trimmed = trimRouteAtPosition(c.route, c.position);
        // Stops the test on a different length, because the loop below uses one index for both
        // lists and would read past the shorter one.
        ASSERT_EQ(trimmed.size(), c.expected.size());
        for (qsizetype i = 0; i < trimmed.size(); ++i) {
            // The cut point is computed by projection, so it is compared with a tolerance; a
            // millionth of a degree is about 0.1 m.
            EXPECT_NEAR(trimmed[i][0], c.expected[i][0], 1e-6) << i;
            EXPECT_NEAR(trimmed[i][1], c.expected[i][1], 1e-6) << i;
        }
    }

    // Hides the helper of the same name above. This one sets coordinates and planned points
    // instead of a time, as routes do not depend on when a stop is due.
    const auto stop = [](TripActivityType type, std::optional<double> lat, std::optional<double> lng, bool done,
                          std::optional<GpsRoutePoints> toNext = std::nullopt) {
        TripActivity activity = testing::tripStop(type, u"Stop"_s, {}, lat, lng);
        activity.isCompleted = done;
        activity.routePointsToNext = std::move(toNext);
        return activity;
    };
    Trip trip;
    // The planned points contain 23.1 twice and end at 23.2, short of the second stop at 23.3. The
    // expected route has the repeat removed and the stop's own position added.
    trip.activities = {stop(TripActivityType::loading, 42.0, 23.0, true, GpsRoutePoints{{42.0, 23.0}, {42.0, 23.1}, {42.0, 23.1}, {42.0, 23.2}}),
        stop(TripActivityType::unloading, 42.0, 23.3, false)};
    struct PlannedCase {
        const char* name;
        std::optional<GpsRoutePoints> dispatcher;
        std::optional<QString> version;
        std::optional<int> next;
        GpsRoutePoints expected;
    };
    // The points nearest to the two stops are the second, at 23.001, and the fourth, at 23.299.
    // The leg is what lies between them with the stops put at both ends; the first and last points
    // are beyond the leg and are dropped.
    const GpsRoutePoints dispatcher{{41.9, 22.9}, {42.0, 23.001}, {42.05, 23.15}, {42.0, 23.299}, {41.5, 24.0}};
    // The same middle points in reverse. The one nearest the first stop now comes after the one
    // nearest the second, so no forward leg can be cut and the stop's own points are used.
    const GpsRoutePoints backwards{{42.0, 23.299}, {42.05, 23.15}, {42.0, 23.001}};
    const PlannedCase planned[] = {
        {"the stop's own planned points, then the stop", std::nullopt, std::nullopt, 1,
            {{42.0, 23.0}, {42.0, 23.1}, {42.0, 23.2}, {42.0, 23.3}}},
        {"the dispatcher's leg between the two stops", dispatcher, u"v1"_s, 1,
            {{42.0, 23.0}, {42.0, 23.001}, {42.05, 23.15}, {42.0, 23.299}, {42.0, 23.3}}},
        {"an unpublished dispatcher route is not used", dispatcher, u" "_s, 1, {{42.0, 23.0}, {42.0, 23.1}, {42.0, 23.2}, {42.0, 23.3}}},
        {"a dispatcher route running backwards is not used", backwards, u"v1"_s, 1,
            {{42.0, 23.0}, {42.0, 23.1}, {42.0, 23.2}, {42.0, 23.3}}},
        {"the first stop next: its position alone", std::nullopt, std::nullopt, 0, {{42.0, 23.0}}},
        {"no stop left", std::nullopt, std::nullopt, std::nullopt, {}},
    };
    for (const PlannedCase& c : planned) {
        SCOPED_TRACE(c.name);
        // Each case changes a copy, so a dispatcher route from one case cannot reach the next.
        Trip variant = trip;
        variant.dispatcherRoutePolyline = c.dispatcher;
        variant.dispatcherRouteVersionId = c.version;
        EXPECT_EQ(plannedRouteToNextStop(variant, c.next), c.expected);
    }
    // A dispatcher route whose nearest point lies more than 1500 m from a stop gives no leg.
    EXPECT_TRUE(dispatcherLegToNextStop(GpsRoutePoints{{42.0, 23.001}, {42.3, 23.3}}, trip.activities[0], trip.activities[1]).isEmpty());
    // Every stop with coordinates is a marker, the next one marked.
    trip.activities.append(stop(TripActivityType::midpoint, std::nullopt, 23.5, false));
    // The index counts the trip's stops, not the markers. The stop just added has no latitude and
    // is left out, which leaves two markers for three stops.
    const QList<GpsActiveOrderStop> markers = gpsActiveOrderStops(trip, 1);
    ASSERT_EQ(markers.size(), 2);
    EXPECT_TRUE(markers[0].completed);
    EXPECT_FALSE(markers[0].isNext);
    EXPECT_TRUE(markers[1].isNext);
    EXPECT_EQ(markers[1].type, TripActivityType::unloading);
}

} // namespace
} // namespace quorvane

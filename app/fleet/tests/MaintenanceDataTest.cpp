// The maintenance data of the company's vehicles on the real local backend: many vehicles read in
// chunks and pages, every write reported once, the schedule a service counts for decided by the
// backend (also for two saves at once), and nothing of another company's.

#include "core/backend/BackendErrors.h"
#include "core/tests/auth/BackendErrorCode.h"
#include "domain/common/DomainRevisions.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/MaintenanceRepository.h"
#include "finance/api/InvoiceRepository.h"
#include "fleet/maintenance/LegacyInvoiceLinks.h"
#include "fleet/tests/FleetScreensFixture.h"

#include <QUrlQuery>
#include <QUuid>
#include "testing/LocalTimeZone.h"

namespace quorvane {
namespace fleettest {
namespace {

using namespace Qt::StringLiterals;
using testing::backendErrorCode;

class MaintenanceDataTest : public FleetScreensTest {
protected:
    MaintenanceRepository& repository() { return account().read(maintenanceRepositoryProvider); }
    MaintenanceService& service() { return account().read(maintenanceServiceProvider); }
    qint64 revision() { return account().read(maintenanceRevisionProvider); }

    // `count` trucks of the company, inserted in one statement; their ids in plate order.
    QStringList seedTrucks(int count, const QString& prefix)
    {
        const nlohmann::json rows = seed.rows(u"insert into public.trucks (company_id, plate_number, vehicle_type) "
                                              "select $1, $2 || lpad(g::text, 4, '0'), 'truck' from generate_series(1, $3::int) g "
                                              "returning id::text, plate_number"_s,
            nlohmann::json::array({companyId.toStdString(), prefix.toStdString(), count}));
        QList<std::pair<QString, QString>> byPlate;
        for (const auto& row : rows)
            byPlate.append({QString::fromStdString(row["plate_number"].get<std::string>()),
                QString::fromStdString(row["id"].get<std::string>())});
        std::sort(byPlate.begin(), byPlate.end());
        QStringList ids;
        for (const auto& [plate, id] : byPlate)
            ids.append(id);
        return ids;
    }

    MaintenanceRecord record(const QString& truckId, MaintenanceType type, double odometer)
    {
        MaintenanceRecord r;
        r.truckId = truckId;
        r.companyId = companyId;
        r.maintenanceType = type;
        r.serviceDate = testing::utc("2026-06-01T08:00:00Z");
        r.odometerAtService = odometer;
        r.currency = u"EUR"_s;
        r.cost = 120;
        return r;
    }

    // The number of vehicle ids of each request to `table`, in the order they were sent.
    QList<int> idsPerRequest(const QString& table) const
    {
        QList<int> counts;
        for (const QUrl& url : requests->urls) {
            if (!url.path().endsWith(u"/rest/v1/"_s + table))
                continue;
            const QString filter = QUrlQuery(url).queryItemValue(u"truck_id"_s, QUrl::FullyDecoded);
            counts.append(filter.isEmpty() ? 0 : int(filter.count(u',') + 1));
        }
        return counts;
    }
};

// 250 vehicles go as chunks of 100, 100 and 50 ids; the schedules of a chunk are read in pages
// until an empty one; the records are the latest of each active schedule, picked by the backend a
// chunk at a time however many the vehicles had; no vehicles cost no request.
TEST_F(MaintenanceDataTest, ManyVehiclesAreReadInChunksAndEachScheduleGetsItsLatestRecord)
{
    const QStringList ids = seedTrucks(250, u"MX "_s);
    seed.exec(u"insert into public.maintenance_records (truck_id, company_id, maintenance_type, service_date, odometer_at_service) "
              "select $1, $2, 'oil_change', now() - (g || ' days')::interval, g * 100 from generate_series(1, 1200) g"_s,
        nlohmann::json::array({ids.first().toStdString(), companyId.toStdString()}));
    seed.exec(u"insert into public.maintenance_schedules (truck_id, company_id, maintenance_type, interval_km, is_active) "
              "values ($1, $3, 'oil_change', 15000, true), ($2, $3, 'service', 25000, true), ($2, $3, 'service', 30000, false)"_s,
        nlohmann::json::array({ids.first().toStdString(), ids.last().toStdString(), companyId.toStdString()}));
    // The second vehicle: a plan of brakes and one of tyres, and records that match either, or
    // neither (another plan's, another name).
    const std::string second = ids[1].toStdString();
    const std::string company = companyId.toStdString();
    const auto insert = [&](const QString& sql, nlohmann::json params) { return seed.value(sql, std::move(params)).value_or(QString()); };
    const QString brakes = insert(u"insert into public.maintenance_schedules (truck_id, company_id, maintenance_type, interval_km, is_active) "
                                  "values ($1, $2, 'brake_inspection', 40000, true) returning id::text"_s, {second, company});
    const QString tyres = insert(u"insert into public.maintenance_schedules (truck_id, company_id, maintenance_type, custom_type_name, "
                                 "interval_km, is_active) values ($1, $2, 'custom', 'Tyres', 60000, true) returning id::text"_s, {second, company});
    const auto recorded = [&](const char* type, nlohmann::json name, nlohmann::json schedule, const char* day, int writtenAgo, double km) {
        return insert(u"insert into public.maintenance_records (truck_id, company_id, maintenance_type, custom_type_name, schedule_id, "
                      "service_date, created_at, odometer_at_service) values ($1, $2, $3, $4, $5::uuid, $6::timestamptz, "
                      "now() - make_interval(hours => $7::int), $8) returning id::text"_s,
            {second, company, type, std::move(name), std::move(schedule), day, writtenAgo, km});
    };
    recorded("brake_inspection", nullptr, nullptr, "2026-03-01T08:00:00Z", 5, 1);
    recorded("brake_inspection", nullptr, tyres.toStdString(), "2026-05-01T08:00:00Z", 1, 2);  // another plan's
    const QString latestBrakes = recorded("brake_inspection", nullptr, brakes.toStdString(), "2026-03-01T08:00:00Z", 2, 3);  // written later
    const QString latestTyres = recorded("custom", "  tyres ", nullptr, "2026-01-01T08:00:00Z", 1, 4);
    recorded("custom", "Wheels", nullptr, "2026-06-01T08:00:00Z", 1, 5);

    requests->urls.clear();
    const MaintenanceBundle none = runTask(service().loadForTrucks({}));
    EXPECT_TRUE(none.schedules.isEmpty() && none.records.isEmpty());
    EXPECT_TRUE(requests->urls.isEmpty()) << "no vehicles, no request";

    const MaintenanceBundle bundle = runTask(service().loadForTrucks(ids));
    EXPECT_EQ(idsPerRequest(u"maintenance_schedules"_s), (QList<int>{100, 100, 100, 50, 50}))
        << "schedules in the first chunk and one in the last: each chunk stops on an empty page";
    EXPECT_EQ(std::count_if(requests->urls.cbegin(), requests->urls.cend(),
                  [](const QUrl& url) { return url.path().endsWith(u"/rest/v1/rpc/maintenance_latest_records"_s); }),
        3) << "one request a chunk of vehicles";
    ASSERT_EQ(bundle.schedules.size(), 4) << "the inactive schedule is left out";
    QHash<QString, MaintenanceRecord> byTruck;
    QStringList secondTrucks;
    for (const MaintenanceRecord& r : bundle.records) {
        if (r.truckId == ids[1])
            secondTrucks.append(r.id);
        else
            byTruck.insert(r.truckId, r);
    }
    ASSERT_EQ(bundle.records.size(), 3) << "the newest of 1,200 and the second vehicle's two";
    EXPECT_DOUBLE_EQ(byTruck.value(ids.first()).odometerAtService, 100) << "the latest service";
    secondTrucks.sort();
    QStringList expected{latestBrakes, latestTyres};
    expected.sort();
    EXPECT_EQ(secondTrucks, expected) << "of one service day the record written later; a name whatever its blanks and case";

    // Another company's member is picked nothing of these vehicles.
    auto stranger = testing::newBackendClient();
    seed.signInMember(*stranger, seed.createCompany(u"Other Plans Depot"_s), u"latest-stranger"_s);
    MaintenanceRepository theirs(*stranger);
    EXPECT_TRUE(runTask(theirs.fetchLatestRecordsForTrucks(ids)).isEmpty());
    stranger->abortInFlight();

    // One vehicle's records: a page of the latest services, not the 1,200.
    const MaintenanceRecordPage own = runTask(repository().fetchRecordsPageForTruck(ids.first(), {}, 50));
    ASSERT_EQ(own.records.size(), 50);
    EXPECT_TRUE(own.hasMore);
    EXPECT_DOUBLE_EQ(own.records.first().odometerAtService, 100);
    EXPECT_GT(own.records.first().serviceDate, own.records.last().serviceDate);
}

// A vehicle's records page by page, each after the last of the one before: the latest service
// first, of one service time the greatest id first, each record once, of every kind or of the
// kinds asked; the last page says nothing follows, also when it is exactly full.
TEST_F(MaintenanceDataTest, OneVehiclesRecordsArePagedNewestFirstEachOnce)
{
    const QString truck = seedTrucks(1, u"PG "_s).first();
    // Three records share each service time (to the microsecond), so that pages end inside one.
    seed.exec(u"insert into public.maintenance_records (truck_id, company_id, maintenance_type, service_date, odometer_at_service) "
              "select $1, $2, case when g % 3 = 0 then 'brake_inspection' else 'oil_change' end, "
              "timestamptz '2026-05-01 08:00:00.123456+00' - ((g / 3) || ' days')::interval, g from generate_series(0, 10) g"_s,
        nlohmann::json::array({truck.toStdString(), companyId.toStdString()}));
    const auto stored = [&](const QString& kinds) {
        QStringList ids;
        for (const auto& row : seed.rows(u"select id::text from public.maintenance_records where truck_id = $1 "
                                          "and ($2 = '' or maintenance_type = any(string_to_array($2, ','))) "
                                          "order by service_date desc, id desc"_s,
                 nlohmann::json::array({truck.toStdString(), kinds.toStdString()})))
            ids.append(QString::fromStdString(row["id"].get<std::string>()));
        return ids;
    };
    struct Case {
        QList<MaintenanceType> types;
        QString kinds;
        qint64 limit;
        QList<qsizetype> pageSizes;
    };
    const QList<Case> cases{
        {{}, QString(), 4, {4, 4, 3}},
        {{}, QString(), 11, {11}},
        {{}, QString(), 2, {2, 2, 2, 2, 2, 1}},
        {{MaintenanceType::brakeInspection}, u"brake_inspection"_s, 2, {2, 2}},
        {{MaintenanceType::brakeInspection, MaintenanceType::oilChange}, u"brake_inspection,oil_change"_s, 6, {6, 5}},
        {{MaintenanceType::tireRotation}, u"tire_rotation"_s, 3, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.kinds + u" by "_s + QString::number(c.limit)).toStdString());
        QStringList read;
        QList<qsizetype> sizes;
        std::optional<MaintenanceRecord> after;
        while (true) {
            const MaintenanceRecordPage page = runTask(repository().fetchRecordsPageForTruck(truck, c.types, c.limit, after));
            sizes.append(page.records.size());
            for (const MaintenanceRecord& r : page.records)
                read.append(r.id);
            ASSERT_LT(sizes.size(), 10) << "the pages end";
            if (!page.hasMore)
                break;
            after = page.records.last();
        }
        EXPECT_EQ(read, stored(c.kinds));
        EXPECT_EQ(sizes, c.pageSizes);
    }
}

// Each write answers the stored row and moves the maintenance revision exactly once; the times are
// the backend's own (no shifted local time). A write the backend refuses moves nothing.
TEST_F(MaintenanceDataTest, EveryWriteIsReportedOnceAndARefusedOneNotAtAll)
{
    const QString truck = seedTrucks(1, u"WR "_s).first();
    qint64 before = revision();
    const MaintenanceSchedule schedule = runTask(service().ensureSchedule(truck, MaintenanceType::brakeInspection));
    EXPECT_EQ(revision(), before) << "the plan alone is no change: the record written next reports it";

    MaintenanceRecord values = record(truck, MaintenanceType::brakeInspection, 180000);
    values.scheduleId = schedule.id;
    values.partsReplaced = {PartReplaced{.name = u"Pads"_s, .partNumber = u"BP-1"_s, .cost = 80, .quantity = 4}};
    before = revision();
    const MaintenanceRecord inserted = runTask(repository().insertRecord(values));
    EXPECT_EQ(revision(), before + 1);
    EXPECT_EQ(inserted.scheduleId, schedule.id);
    ASSERT_EQ(inserted.partsReplaced.size(), 1);
    EXPECT_EQ(inserted.partsReplaced.first().quantity, 4);
    EXPECT_EQ(seed.value(u"select (abs(extract(epoch from now() - created_at)) < 120)::text from public.maintenance_records where id = $1"_s,
                  nlohmann::json::array({inserted.id.toStdString()})),
        u"true"_s)
        << "stamped by the backend at its own time";

    MaintenanceRecord changed = inserted;
    changed.odometerAtService = 180500;
    changed.notes = u"rear axle"_s;
    changed.truckId = seedTrucks(1, u"WX "_s).first(); // not written by an update
    before = revision();
    const MaintenanceRecord updated = runTask(repository().updateRecord(changed));
    EXPECT_EQ(revision(), before + 1);
    EXPECT_EQ(updated.truckId, truck) << "an update keeps the record's vehicle";
    EXPECT_EQ(updated.notes, u"rear axle"_s);
    EXPECT_DOUBLE_EQ(updated.odometerAtService, 180500);

    // Another company's vehicle: refused by the backend, nothing reported.
    const QString otherCompany = seed.createCompany(u"Other Maintenance"_s);
    const QString foreign = seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, 'ZZ 0001') returning id::text"_s,
        nlohmann::json::array({otherCompany.toStdString()})).value_or(QString());
    MaintenanceRecord intruder = record(foreign, MaintenanceType::oilChange, 1);
    intruder.companyId = otherCompany;
    before = revision();
    EXPECT_NE(backendErrorCode(repository().insertRecord(intruder)), u"no error"_s);
    EXPECT_EQ(revision(), before);
    EXPECT_TRUE(runTask(repository().fetchRecordsPageForTruck(foreign, {}, 10)).records.isEmpty())
        << "another company's records are not seen";
}

// The schedule a service counts for, decided by the backend: the same kind and name, else the same
// kind (not custom), else a new one with the kind's default intervals, the same defaults the
// application offers; two saves at once agree on one new schedule.
TEST_F(MaintenanceDataTest, TheScheduleOfAServiceIsFoundOrMadeOnceByTheBackend)
{
    const QStringList trucks = seedTrucks(3, u"SC "_s);
    const std::string truck = trucks[0].toStdString();
    const std::string company = companyId.toStdString();
    const QString namedFull = seed.value(u"insert into public.maintenance_schedules (truck_id, company_id, maintenance_type, "
                                         "custom_type_name, interval_km, interval_days) values ($1, $2, 'full_service', 'Winter check', 40000, 365) "
                                         "returning id::text"_s,
        nlohmann::json::array({truck, company})).value_or(QString());
    const QString customOther = seed.value(u"insert into public.maintenance_schedules (truck_id, company_id, maintenance_type, "
                                           "custom_type_name, interval_km) values ($1, $2, 'custom', 'Tachograph', 0) returning id::text"_s,
        nlohmann::json::array({truck, company})).value_or(QString());

    struct Case {
        const char* what;
        MaintenanceType type;
        std::optional<QString> name;
        std::optional<QString> found; // none: a new schedule
    };
    const Case cases[] = {
        {"the same kind under another name, when the kind is not custom", MaintenanceType::fullService, std::nullopt, namedFull},
        {"the same name in other letters and blanks", MaintenanceType::fullService, u"  WINTER check "_s, namedFull},
        {"the same custom name", MaintenanceType::custom, u"tachograph"_s, customOther},
        {"a custom kind of another name is never borrowed", MaintenanceType::custom, u"Tail lift"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        const MaintenanceSchedule schedule = runTask(service().ensureSchedule(trucks[0], c.type, c.name));
        if (c.found) {
            EXPECT_EQ(schedule.id, *c.found) << c.what;
        } else {
            EXPECT_NE(schedule.id, namedFull) << c.what;
            EXPECT_NE(schedule.id, customOther) << c.what;
            EXPECT_EQ(schedule.customTypeName, c.name) << c.what;
            EXPECT_TRUE(schedule.remindersEnabled) << c.what;
        }
    }

    // Every kind made new takes the intervals the application shows for it.
    for (const MaintenanceType type : enumValues<MaintenanceType>()) {
        const MaintenanceSchedule made = runTask(service().ensureSchedule(trucks[1], type));
        const MaintenanceTypeDefaults& defaults = maintenanceTypeDefaults(type);
        EXPECT_DOUBLE_EQ(made.intervalKm, double(defaults.intervalKm)) << storedValue(type).toStdString();
        EXPECT_EQ(made.intervalDays, qint64(defaults.intervalDays)) << storedValue(type).toStdString();
        EXPECT_EQ(made.companyId, companyId);
    }

    // Two saves at the same time: one schedule.
    auto first = service().ensureSchedule(trucks[2], MaintenanceType::oilChange);
    auto second = service().ensureSchedule(trucks[2], MaintenanceType::oilChange);
    const MaintenanceSchedule a = runTask(std::move(first));
    const MaintenanceSchedule b = runTask(std::move(second));
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(seed.value(u"select count(*)::text from public.maintenance_schedules where truck_id = $1"_s,
                  nlohmann::json::array({trucks[2].toStdString()})),
        u"1"_s);

    // Another company's vehicle and an unknown kind are refused.
    const QString foreign = seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, 'ZZ 0002') returning id::text"_s,
        nlohmann::json::array({seed.createCompany(u"Other Plans"_s).toStdString()})).value_or(QString());
    EXPECT_EQ(backendErrorCode(service().ensureSchedule(foreign, MaintenanceType::service)), u"42501"_s);
    const std::string tooLong(121, 'x');
    EXPECT_EQ(backendErrorCode(service().ensureSchedule(trucks[0], MaintenanceType::custom, QString::fromStdString(tooLong))), u"22001"_s);
}

// The next due day of a service under a plan is stored as the start of that Bulgarian day, on a
// computer in any zone: a service on 1 June 2026 under a 180-day plan is next due on 28 November.
TEST_F(MaintenanceDataTest, TheNextDueDayIsStoredAsTheStartOfItsBulgarianDayOnAnyComputer)
{
    const char* zones[] = {"Europe/Sofia", "UTC", "America/New_York", "Asia/Tokyo"};
    const QStringList trucks = seedTrucks(int(std::size(zones)), u"ND "_s);
    for (qsizetype i = 0; i < trucks.size(); ++i) {
        SCOPED_TRACE(zones[i]);
        const testing::LocalTimeZone machine(zones[i]);
        seed.exec(u"insert into public.maintenance_schedules (truck_id, company_id, maintenance_type, interval_km, interval_days, "
                  "reminders_enabled) values ($1, $2, 'oil_change', 30000, 180, true)"_s,
            nlohmann::json::array({trucks[i].toStdString(), companyId.toStdString()}));
        MaintenanceRecordInput input;
        input.maintenanceType = MaintenanceType::oilChange;
        input.serviceDate = testing::utc("2026-05-31T21:30:00Z"); // 00:30 on 1 June in Bulgaria
        input.odometerAtService = 100000;
        const MaintenanceRecord saved = runTask(service().recordMaintenance(companyId, trucks[i], input));
        EXPECT_EQ(seed.value(u"select next_service_due_date::text from public.maintenance_records where id = $1"_s,
                      nlohmann::json::array({saved.id.toStdString()})),
            std::optional<QString>(u"2026-11-27 22:00:00+00"_s));
    }
}

// A vehicle's history: its records and the lines of its incoming, not cancelled invoices, newest
// first, paged by cursor and narrowed by category; pages kept until the cost cache is cleared or
// pushed out by 24 newer ones; nothing of it for another company.
TEST_F(MaintenanceDataTest, AVehicleHistoryMergesRecordsAndInvoiceLinesPagedByCursorAndCategory)
{
    const QString truck = seedTrucks(1, u"HI "_s).first();
    const std::string identity = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const std::string company = companyId.toStdString();
    seed.exec(u"update public.trucks set vehicle_identity_id = $2 where id = $1"_s, nlohmann::json::array({truck.toStdString(), identity}));
    seed.exec(u"insert into public.maintenance_records (truck_id, company_id, maintenance_type, service_date, odometer_at_service, cost) "
              "select $1, $2, case when g % 5 = 0 then 'oil_change' else 'service' end, "
              "timestamptz '2026-01-01 08:00Z' + (g || ' days')::interval, g * 1000, 10 * g from generate_series(1, 55) g"_s,
        nlohmann::json::array({truck.toStdString(), company}));
    const auto invoice = [&](const char* number, const char* type, const char* status) {
        return seed.value(u"insert into public.invoices (company_id, invoice_number, issue_date, due_date, client_name, payment_type, status, currency) "
                          "values ($1, $2, '2026-03-10', '2026-04-10', 'Tyre Depot', $3, $4, 'EUR') returning id::text"_s,
            nlohmann::json::array({company, number, type, status})).value_or(QString()).toStdString();
    };
    const auto line = [&](const std::string& invoiceId, std::optional<std::string> itemType, double price) {
        seed.exec(u"insert into public.invoice_line_items (invoice_id, company_id, vehicle_identity_id, item_type, description, quantity, unit_price) "
                  "values ($1, $2, $3, $4, 'Line', 2, $5)"_s,
            nlohmann::json::array({invoiceId, company, identity, itemType ? Json(*itemType) : Json(nullptr), price}));
    };
    const std::string booked = invoice("T-1", "credit", "received");
    line(booked, std::string("Tyres"), 300);
    line(booked, std::nullopt, 25);
    line(invoice("S-1", "debit", "sent"), std::string("Tyres"), 999);      // an outgoing invoice
    line(invoice("T-2", "credit", "cancelled"), std::string("Tyres"), 999); // a cancelled one

    // A repository of its own: the account's one also forgets its pages when the realtime news of
    // the invoices seeded above arrives, which would blur what the cache keeps.
    InvoiceRepository invoices(*client, account().read(fieldEncryptionProvider));
    const auto calls = [&] { return requests->counts.value("POST /rest/v1/rpc/fleet_vehicle_history_page"); };
    const int before = calls();
    const VehicleHistoryPage first = runTask(invoices.fetchVehicleHistoryPage({std::nullopt, std::nullopt, truck}));
    ASSERT_EQ(first.entries.size(), 50);
    EXPECT_TRUE(first.hasMore);
    ASSERT_TRUE(first.next.has_value());
    const VehicleHistoryPage second = runTask(invoices.fetchVehicleHistoryPage({std::nullopt, first.next, truck}));
    EXPECT_EQ(second.entries.size(), 7) << "55 records and the two lines of the booked invoice";
    EXPECT_FALSE(second.hasMore);
    QSet<QString> seen;
    Instant previous = first.entries.first().occurredAt;
    for (const VehicleHistoryEntry& entry : first.entries + second.entries) {
        seen.insert(entry.sourceId);
        EXPECT_LE(entry.occurredAt, previous) << "newest first";
        previous = entry.occurredAt;
    }
    EXPECT_EQ(seen.size(), 57) << "no row twice across the cursor";

    struct Case {
        std::optional<QString> category;
        int rows;
        std::optional<double> firstSubtotal;
    };
    for (const Case& c : {Case{u" TYRES "_s, 1, 600}, Case{u"Other"_s, 1, 50}, Case{u"oil_change"_s, 11, 550}, Case{u"All"_s, 50, std::nullopt}}) {
        const VehicleHistoryPage page = runTask(invoices.fetchVehicleHistoryPage({c.category, std::nullopt, truck}));
        ASSERT_EQ(page.entries.size(), c.rows) << c.category->toStdString();
        if (c.firstSubtotal) {
            EXPECT_DOUBLE_EQ(page.entries.first().subtotal, *c.firstSubtotal) << c.category->toStdString();
        }
    }
    const VehicleHistoryPage tyres = runTask(invoices.fetchVehicleHistoryPage({u"tyres"_s, std::nullopt, truck}));
    EXPECT_EQ(tyres.entries.first().source, VehicleMaintenanceHistorySource::expenseInvoice);
    EXPECT_EQ(tyres.entries.first().referenceNumber, u"T-1"_s);
    EXPECT_EQ(tyres.entries.first().counterpartName, u"Tyre Depot"_s);
    EXPECT_EQ(vehicleHistoryPageKey({std::nullopt, std::nullopt, truck}), vehicleHistoryPageKey({u" All "_s, std::nullopt, truck}));

    // The cache: five keys asked so far ("All" shares the first page's key, "tyres" the one of
    // " TYRES "), each once.
    EXPECT_EQ(calls() - before, 5);
    runTask(invoices.fetchVehicleHistoryPage({std::nullopt, std::nullopt, truck}));
    EXPECT_EQ(calls() - before, 5) << "the first page again: from the cache";
    invoices.clearVehicleCostCache();
    runTask(invoices.fetchVehicleHistoryPage({std::nullopt, std::nullopt, truck}));
    EXPECT_EQ(calls() - before, 6) << "after clearing, asked again";
    for (int i = 0; i < 24; ++i)
        runTask(invoices.fetchVehicleHistoryPage({QStringLiteral("kind %1").arg(i), std::nullopt, truck}));
    const int filled = calls();
    runTask(invoices.fetchVehicleHistoryPage({u"kind 23"_s, std::nullopt, truck}));
    EXPECT_EQ(calls(), filled) << "the newest of 24 is kept";
    runTask(invoices.fetchVehicleHistoryPage({std::nullopt, std::nullopt, truck}));
    EXPECT_EQ(calls(), filled + 1) << "the 25th key pushed out the earliest";

    // Another company sees nothing of the vehicle.
    auto stranger = testing::newBackendClient();
    seed.signInMember(*stranger, seed.createCompany(u"Other History"_s), u"history-stranger"_s);
    const Json foreign = runTask(stranger->rpc(u"fleet_vehicle_history_page"_s, Json{{"p_truck_id", truck.toStdString()}}).execute());
    EXPECT_TRUE(foreign.empty()) << foreign.dump();
    stranger->abortInFlight();
}

// Old supplier invoice lines that name a truck's plate and no other are tied to it when no other
// vehicle of the company shares the plate; the others naming it are counted; outgoing lines, lines
// already tied and another company's lines are never touched.
TEST_F(MaintenanceDataTest, OldInvoiceLinesNamingOnePlateAreTiedToItsOneTruck)
{
    const std::string company = companyId.toStdString();
    const auto truck = [&](const char* plate, bool identity) {
        return seed.value(u"insert into public.trucks (company_id, plate_number, vehicle_identity_id) "
                          "values ($1, $2, case when $3::boolean then gen_random_uuid() end) returning id::text"_s,
            nlohmann::json::array({company, plate, identity})).value_or(QString());
    };
    const QString own = truck("CB 1234 AB", true);
    const QString twin = truck("CB 9999 KX", true);
    truck("CB9999KX", true);
    const QString unnamed = truck("CB 7777 AA", false);
    const auto invoice = [&](const std::string& owner, const char* type) {
        return seed.value(u"insert into public.invoices (company_id, invoice_number, issue_date, due_date, client_name, payment_type) "
                          "values ($1, 'L-' || gen_random_uuid(), '2024-05-01', '2024-06-01', 'Old Supplier', $2) returning id::text"_s,
            nlohmann::json::array({owner, type})).value_or(QString()).toStdString();
    };
    const auto line = [&](const std::string& invoiceId, const std::string& owner, const char* description,
                          std::optional<std::string> vehicle = std::nullopt, bool tied = false) {
        return seed.value(u"insert into public.invoice_line_items (invoice_id, company_id, description, vehicle, vehicle_identity_id) "
                          "values ($1, $2, $3, $4, case when $5::boolean then gen_random_uuid()::text end) returning id::text"_s,
            nlohmann::json::array({invoiceId, owner, description, vehicle ? Json(*vehicle) : Json(nullptr), tied}))
            .value_or(QString());
    };
    const std::string incoming = invoice(company, "credit");
    const QString named = line(incoming, company, "Tyres for CB 1234 AB");
    const QString byVehicle = line(incoming, company, "Annual service", std::string("cb-1234-ab"));
    const QString twoPlates = line(incoming, company, "CB1234AB and CB 5555 AA");
    const QString shared = line(incoming, company, "Brakes CB 9999 KX");
    const QString alreadyTied = line(incoming, company, "CB 1234 AB", std::nullopt, true);
    const QString outgoing = line(invoice(company, "debit"), company, "Transport with CB 1234 AB");
    const std::string other = seed.createCompany(u"Other Ledger"_s).toStdString();
    const QString foreign = line(invoice(other, "credit"), other, "CB 1234 AB");

    InvoiceRepository invoices(*client, account().read(fieldEncryptionProvider));
    const FieldEncryption& fields = account().read(fieldEncryptionProvider);
    const auto run = [&](const QString& plate, const QString& truckId) {
        return runTask(linkLegacyInvoiceLines(*client, fields, invoices, plate, truckId));
    };
    const auto tiedTo = [&](const QString& lineId) {
        return seed.value(u"select coalesce((select t.id::text from public.trucks t where t.vehicle_identity_id::text = l.vehicle_identity_id), "
                          "case when l.vehicle_identity_id is null then 'none' else 'other' end) "
                          "from public.invoice_line_items l where l.id = $1"_s,
            nlohmann::json::array({lineId.toStdString()})).value_or(u"?"_s);
    };

    EXPECT_EQ(run(u"CB 1234 AB"_s, own), (LegacyInvoiceLinkResult{2, 1}));
    EXPECT_EQ(tiedTo(named), own);
    EXPECT_EQ(tiedTo(byVehicle), own) << "the vehicle text when the description names no plate";
    for (const QString& untouched : {twoPlates, outgoing, foreign})
        EXPECT_EQ(tiedTo(untouched), u"none"_s);
    EXPECT_EQ(tiedTo(alreadyTied), u"other"_s);
    EXPECT_EQ(run(u"cb 1234 ab"_s, own), (LegacyInvoiceLinkResult{0, 1})) << "a second run only counts what is left";

    EXPECT_EQ(run(u"CB 9999 KX"_s, twin), (LegacyInvoiceLinkResult{0, 1})) << "a plate two vehicles share ties nothing";
    EXPECT_EQ(tiedTo(shared), u"none"_s);
    // The backend ties nothing but the caller's untied lines of incoming invoices, whatever ids it is sent.
    const Json forced = runTask(client->rpc(u"link_legacy_invoice_lines"_s,
        Json{{"p_truck_id", own.toStdString()}, {"p_line_ids", Json::array({foreign.toStdString(), outgoing.toStdString(),
                                                               alreadyTied.toStdString()})}}).execute());
    EXPECT_EQ(forced, Json(0));
    EXPECT_EQ(tiedTo(foreign), u"none"_s);
    EXPECT_EQ(tiedTo(outgoing), u"none"_s);
    const int before = requests->counts.value("GET /rest/v1/invoice_line_items");
    EXPECT_EQ(run(u"CB 7777 AA"_s, unnamed), (LegacyInvoiceLinkResult{0, 0}));
    EXPECT_EQ(requests->counts.value("GET /rest/v1/invoice_line_items"), before) << "no line is read for a truck without identity";
}

} // namespace
} // namespace fleettest
} // namespace quorvane

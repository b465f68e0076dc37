// The vehicle inspector's data on the real local backend: drivers file defect reports and see
// their own, the office reads them all and changes only their status, and the company's catalogue
// entries are read in pages of 500 and added once by id; another company sees and changes nothing.

#include "core/backend/BackendErrors.h"
#include "fleet/inspector/VehicleInspection.h"
#include "fleet/tests/FleetScreensFixture.h"

#include <QUuid>

namespace quorvane {
namespace fleettest {
namespace {

using namespace Qt::StringLiterals;

// Works on the real backend signed in as different roles, so the access rules are tested along
// with VehicleInspectionRepository. The fixture's own client acts as the office, signedIn adds
// drivers, members and people of another company, and seed writes and reads rows by SQL beside
// them. Some forbidden actions end in an error, while others succeed and simply return or change
// nothing; for those the tests read the row back through seed. New catalogue ids are made on the
// caller's side by the function below, which lets a test save the same id twice.
QString inspectionEntryId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

class VehicleInspectionDataTest : public FleetScreensTest {
protected:
    VehicleInspectionRepository office{*client};

    // Without a company the member joins the fixture's own. Two calls for a driver must give two
    // separate people, since the first test checks that one does not see the other's report. Each
    // client has its own allocation, so a returned reference stays valid when the vector grows.
    BackendClient& signedIn(const QString& role, std::optional<QString> company = std::nullopt)
    {
        m_clients.push_back(testing::newBackendClient());
        seed.signInMember(*m_clients.back(), company.value_or(companyId), u"inspector-"_s + role, u"Inspector"_s, role);
        return *m_clients.back();
    }
    // Open requests are ended first, then their clients are destroyed, and only then does the base
    // fixture take down its own parts.
    void TearDown() override
    {
        for (const auto& c : m_clients)
            c->abortInFlight();
        m_clients.clear();
        FleetScreensTest::TearDown();
    }

    // Inserted by SQL and not through a signed-in client, so the truck can be given to a company
    // no client belongs to. The result is empty if no id came back.
    QString newTruck(const QString& plate, std::optional<QString> company = std::nullopt)
    {
        return seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, $2) returning id::text"_s,
                   nlohmann::json::array({company.value_or(companyId).toStdString(), plate.toStdString()}))
            .value_or(QString());
    }

    // Turns the outcome into a text, "ok" or the backend's error code. The tests only compare with
    // "ok", so they do not depend on the code a refusal carries.
    static QString errorOf(QCoro::Task<Json> task)
    {
        try {
            runTask(std::move(task));
        } catch (const BackendException& error) {
            return error.code();
        }
        return u"ok"_s;
    }

    // Writes to the table directly as the given driver. The coroutine keeps references to its
    // arguments, so it has to finish within the expression that calls it, as in
    // errorOf(file(...)); a task kept for later would read temporaries that are gone.
    static QCoro::Task<Json> file(BackendClient& driver, const QString& truck, const QString& company, const QString& component)
    {
        RestQuery query = driver.from(u"vehicle_defect_reports"_s);
        query.insert(Json{{"truck_id", truck.toStdString()}, {"company_id", company.toStdString()},
            {"component_name", component.toStdString()}, {"description", "Leaking"}, {"severity", "major"}});
        co_return co_await query.execute();
    }

private:
    std::vector<std::unique_ptr<BackendClient>> m_clients;
};

TEST_F(VehicleInspectionDataTest, DriversFileReportsTheOfficeChangesOnlyTheirStatus)
{
    const QString truck = newTruck(u"IN 1001"_s);
    BackendClient& driver = signedIn(u"driver"_s);
    BackendClient& colleague = signedIn(u"driver"_s);
    EXPECT_EQ(errorOf(file(driver, truck, companyId, u"Left mirror"_s)), u"ok"_s);
    EXPECT_EQ(errorOf(file(colleague, truck, companyId, u"Horn"_s)), u"ok"_s);
    const QString otherCompany = seed.createCompany(u"Other Inspections"_s);
    // The company named is the driver's own and only the truck is foreign, so checking the company
    // column alone would let this report in.
    EXPECT_NE(errorOf(file(driver, newTruck(u"IN 9001"_s, otherCompany), companyId, u"Wrong"_s)), u"ok"_s)
        << "only the company's own vehicles";
    EXPECT_NE(errorOf(file(signedIn(u"member"_s), truck, companyId, u"Office"_s)), u"ok"_s) << "reports are the drivers'";

    // The query has no filter although two reports exist; that one comes back is the work of the
    // access rules.
    const Json own = runTask(driver.from(u"vehicle_defect_reports"_s).select(u"component_name"_s).execute());
    ASSERT_EQ(own.size(), 1u) << "a driver reads the reports he filed";
    EXPECT_EQ(own[0]["component_name"], "Left mirror");

    QList<VehicleDefectReport> reports = runTask(office.fetchDefectReports(truck));
    ASSERT_EQ(reports.size(), 2) << "the office reads them all";
    EXPECT_EQ(reports[0].componentName, u"Horn"_s) << "newest first";
    EXPECT_EQ(reports[0].status, u"open"_s);
    // Only the newer report is changed, so reports[1], the driver's own, is still open for the
    // attempts below.
    runTask(office.updateDefectStatus(reports[0].id, u"in_progress"_s));
    EXPECT_EQ(runTask(office.fetchDefectReports(truck))[0].status, u"in_progress"_s);

    // Nothing but the status is written, and only by the office of the company.
    EXPECT_NE(errorOf(client->from(u"vehicle_defect_reports"_s).update(Json{{"description", "changed"}}).eq(u"id"_s, reports[0].id).execute()),
        u"ok"_s);
    // This must end without an error: an update that may touch no row is not a failure, it changes
    // nothing. The same goes for the stranger's, and only the SQL read below shows that both had
    // no effect.
    runTask(driver.from(u"vehicle_defect_reports"_s).update(Json{{"status", "resolved"}}).eq(u"id"_s, reports[1].id).execute());
    BackendClient& stranger = signedIn(u"owner"_s, otherCompany);
    runTask(stranger.from(u"vehicle_defect_reports"_s).update(Json{{"status", "resolved"}}).eq(u"id"_s, reports[1].id).execute());
    EXPECT_EQ(seed.value(u"select status || ' ' || description from public.vehicle_defect_reports where id = $1"_s,
                  nlohmann::json::array({reports[1].id.toStdString()})),
        u"open Leaking"_s);
    EXPECT_TRUE(runTask(VehicleInspectionRepository(stranger).fetchDefectReports(truck)).isEmpty());
    EXPECT_THROW(runTask(office.updateDefectStatus(reports[0].id, u"closed"_s)), BackendException) << "only the three statuses";
}

TEST_F(VehicleInspectionDataTest, TheCompanyCatalogueIsReadInPagesAndAddedOncePerId)
{
    // One statement makes all the rows, with random ids, so the order by id has nothing to do with
    // the order they were added in.
    const auto seedRows = [&](const QString& company, int count) {
        seed.exec(u"insert into public.vehicle_component_catalog (id, company_id, name, model_targets) "
                  "select gen_random_uuid(), $1, 'Part ' || g, '{engine}' from generate_series(1, $2::int) g"_s,
            nlohmann::json::array({company.toStdString(), count}));
    };
    // Returns the number of entries and of catalogue requests made for them. The recorded
    // addresses are cleared first, so earlier requests are not counted.
    const auto pagesRead = [&](const QString& company) {
        requests->urls.clear();
        const QList<VehicleComponentCatalogEntry> entries = runTask(office.fetchCompanyCatalog(company));
        int pages = 0;
        for (const QUrl& url : requests->urls)
            pages += url.path().endsWith(u"/vehicle_component_catalog"_s) ? 1 : 0;
        return std::pair(int(entries.size()), pages);
    };
    seedRows(companyId, 500);
    EXPECT_EQ(pagesRead(companyId), std::pair(500, 2)) << "exactly 500 rows: a second, empty page";
    seedRows(companyId, 1);
    // 501 rows come as 500 and 1. The second page is not full, which ends the reading, so there is
    // no third request.
    EXPECT_EQ(pagesRead(companyId), std::pair(501, 2));
    const QList<VehicleComponentCatalogEntry> all = runTask(office.fetchCompanyCatalog(companyId));
    // Compared as text, which agrees with the order of the ids themselves: all share one prefix
    // and are written in lower-case hexadecimal.
    EXPECT_GT(all.first().id, all.last().id) << "the highest id first";
    EXPECT_TRUE(all.first().id.startsWith(u"custom:"_s));
    EXPECT_EQ(all.first().group, u"custom"_s);

    // Added once per id: a repeat keeps the first content; another company's id is left alone.
    const QString company = seed.createCompany(u"Catalogue Kinds"_s);
    BackendClient& kinds = signedIn(u"admin"_s, company);
    VehicleInspectionRepository own(kinds);
    struct Case {
        const char* kind;
        bool forTruck;
        bool forTrailer;
    };
    QHash<QString, Case> ids;
    for (const Case& c : {Case{"both", true, true}, Case{"truck", true, false}, Case{"trailer", false, true}}) {
        const QString id = inspectionEntryId();
        // Entries come back with this prefix before the id, so the map needs it too for the lookup
        // below.
        ids.insert(u"custom:"_s + id, c);
        runTask(own.saveCustomEntry(company, QString::fromLatin1(c.kind), u"Kind "_s + QString::fromLatin1(c.kind), id, true, {u"wheel_front_left"_s}));
        // Name, service flag and targets all differ from the first save, so a repeat that
        // overwrote even one of them would show.
        runTask(own.saveCustomEntry(company, QString::fromLatin1(c.kind), u"Renamed"_s, id, false, {}));
    }
    const QString foreignId = seed.value(u"select id::text from public.vehicle_component_catalog where company_id = $1 limit 1"_s,
        nlohmann::json::array({companyId.toStdString()})).value_or(QString());
    // The id is taken by a row this company cannot see, and the save must still end quietly,
    // neither adding a row nor changing that one.
    runTask(own.saveCustomEntry(company, u"both"_s, u"Taken"_s, foreignId, false, {}));
    const QList<VehicleComponentCatalogEntry> entries = runTask(own.fetchCompanyCatalog(company));
    ASSERT_EQ(entries.size(), 3) << "neither the repeats nor another company's id added a row";
    for (const VehicleComponentCatalogEntry& entry : entries) {
        const Case c = ids.value(entry.id);
        EXPECT_EQ(entry.forTruck, c.forTruck) << c.kind;
        EXPECT_EQ(entry.forTrailer, c.forTrailer) << c.kind;
        EXPECT_EQ(entry.nameEn, u"Kind "_s + QString::fromLatin1(c.kind)) << "the first content stays";
        EXPECT_TRUE(entry.isService);
        EXPECT_EQ(entry.modelTargets, QSet<QString>{u"wheel_front_left"_s});
    }
    // Company and name are joined into one value, so a single comparison shows that the row has
    // neither changed hands nor been renamed.
    EXPECT_EQ(seed.value(u"select company_id::text || ' ' || (name <> 'Taken') from public.vehicle_component_catalog where id = $1"_s,
                  nlohmann::json::array({foreignId.toStdString()})),
        companyId + u" true"_s)
        << "another company's entry stays as it was";
    // A refused read is an empty list and not an error, though the company has three entries.
    EXPECT_TRUE(runTask(VehicleInspectionRepository(signedIn(u"driver"_s, company)).fetchCompanyCatalog(company)).isEmpty())
        << "drivers do not read the catalogue";
    // A name of 121 characters must raise an error, unlike a repeated id, which passes without
    // one.
    EXPECT_THROW(runTask(own.saveCustomEntry(company, u"both"_s, QString(120 + 1, u'x'), inspectionEntryId(), false, {})), BackendException);
}

} // namespace
} // namespace fleettest
} // namespace quorvane

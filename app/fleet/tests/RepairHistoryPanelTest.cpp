// The repair history of a vehicle on the real backend: closed jobs only, newest first, thirty at a
// time, read once the section opens and again after a fleet operation.

#include "domain/common/DomainRevisions.h"
#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/ui/RepairHistoryPanel.h"

namespace quorvane {
namespace fleettest {
namespace {

TEST_F(FleetScreensTest, TheRepairHistoryPagesThroughClosedJobsOnceOpened)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 6262 KX"_qs)));
    const nlohmann::json ids = nlohmann::json::array({companyId.toStdString(), truck.id.toStdString()});
    // 31 closed jobs a minute apart (two share the newest time and are told apart by id: Brakes's
    // sorts last of all, so that it comes first), one open.
    seed.exec(u"insert into public.fleet_repair_jobs (company_id, truck_id, description, status, created_at) "
              "select $1, $2, 'Job ' || n, case when n % 2 = 0 then 'completed' else 'cancelled' end, "
              "timestamptz '2026-01-01 08:00:00+00' + n * interval '1 minute' from generate_series(1, 30) n"_qs,
        ids);
    seed.exec(u"insert into public.fleet_repair_jobs (company_id, truck_id, description, status, created_at, completed_at, "
              "estimated_cost, actual_cost, id) values ($1, $2, 'Brakes', 'completed', timestamptz '2026-01-01 08:30:00+00', "
              "timestamptz '2026-01-02 09:15:00+00', 150, 120, overlay(gen_random_uuid()::text placing 'ffffffff' from 1)::uuid), "
              "($1, $2, 'Still open', 'in_progress', timestamptz '2026-02-01 08:00:00+00', null, null, null, gen_random_uuid())"_qs,
        ids);

    auto* panel = show(new RepairHistoryPanel(account(), truck.id));
    // Time for a read to start: none may while the section is closed.
    QTest::qWait(100);
    EXPECT_TRUE(panel->items().isEmpty()) << "nothing is read while the section is closed";
    QTest::mouseClick(child<QAbstractButton>(panel, "repairHistoryHeader"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return panel->items().size() == 30; }));
    QStringList first;
    for (const FleetRepairJob& job : panel->items().mid(0, 3))
        first.append(job.description);
    EXPECT_EQ(first.size(), 3);
    EXPECT_EQ(first.mid(0, 2), (QStringList{u"Brakes"_qs, u"Job 30"_qs})) << "the greater id first among equal times";
    EXPECT_FALSE(first.contains(u"Still open"_qs));
    ASSERT_TRUE(eventually([&] { return child(panel, "repairHistoryMore")->isVisible(); }));
    QTest::mouseClick(child<QAbstractButton>(panel, "repairHistoryMore"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return panel->items().size() == 31 && !panel->isLoading(); }));
    EXPECT_EQ(panel->items().last().description, u"Job 1"_qs);
    EXPECT_FALSE(child(panel, "repairHistoryMore")->isVisible()) << "a short page has no next one";
    QSet<QString> seen;
    for (const FleetRepairJob& job : panel->items())
        seen.insert(job.id);
    EXPECT_EQ(seen.size(), 31) << "no job twice across the pages";

    for (const FleetRepairJob& job : panel->items()) {
        if (job.description == u"Brakes") {
            EXPECT_EQ(repairHistorySubtitle(job, Language::english).section(u" · "_qs, 2),
                u"€120.00 · Actual minus estimate: €-30.00"_qs);
        }
    }
    // A fleet operation reads the history again from its start.
    bumpRevision(account(), fleetOperationsRevisionProvider);
    EXPECT_TRUE(eventually([&] { return panel->items().size() == 30 && !panel->isLoading(); }));

    picture(u"repair-history"_qs, [&] {
        auto* p = new RepairHistoryPanel(account(), truck.id);
        p->setExpanded(true);
        return p;
    }, [](QWidget* p) { return static_cast<RepairHistoryPanel*>(p)->items().size() == 30; }, QSize(600, 700));

}

} // namespace
} // namespace fleettest
} // namespace quorvane

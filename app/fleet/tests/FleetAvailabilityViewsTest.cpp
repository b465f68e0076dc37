// What the availability panel and the overview summary say about an operations snapshot.

#include "fleet/logic/FleetAvailabilityViews.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Builds a repair job with a fixed id, truck t1 and description, so the cases differ only in the
// arguments. Approval is a time stamp apart from the budget, which lets a job be approved without
// an amount; no expectation here shows the time itself.
FleetRepairJob job(const char* status, bool requiresApproval, std::optional<double> approvedBudget, bool approved,
    std::optional<double> estimate)
{
    FleetRepairJob j;
    j.id = u"j"_qs;
    j.truckId = u"t1"_qs;
    j.description = u"Brakes"_qs;
    j.status = QString::fromLatin1(status);
    j.requiresApproval = requiresApproval;
    j.approvedBudget = approvedBudget;
    if (approved)
        j.approvedAt = Instant::fromDateTime(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    j.estimatedCost = estimate;
    return j;
}

TEST(FleetAvailabilityViewsTest, RepairJobLinesAndLabels)
{
    struct Case {
        FleetRepairJob job;
        QStringList lines;
    };
    // Approval required but not given yields the waiting line; given with an amount, it shows the
    // amount with two decimals; given without one, it shows a dash even where approval was not
    // required; neither required nor given, there are no lines.
    const Case cases[] = {
        {job("planned", true, std::nullopt, false, std::nullopt), {u"Awaiting budget approval"_qs}},
        {job("planned", true, 1250, true, 980.5), {u"Budget approved: €1250.00"_qs, u"Estimated Cost: €980.50"_qs}},
        {job("in_progress", false, std::nullopt, true, std::nullopt), {u"Budget approved: €—"_qs}},
        {job("in_progress", false, std::nullopt, false, std::nullopt), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repairJobLines(c.job, Language::english), c.lines) << c.job.status.toStdString();
    EXPECT_EQ(defectSeverityLabel(u"critical"_qs, Language::english), u"Critical · blocks dispatch"_qs);
    // A severity outside the known values must read as no data, not as the stored word.
    EXPECT_EQ(defectSeverityLabel(u"odd"_qs, Language::bulgarian), u"Няма данни"_qs);
    EXPECT_EQ(maintenanceStatusLabel(u"in_progress"_qs, Language::bulgarian), u"В процес"_qs);
    EXPECT_EQ(fleetAvailabilityLabel(FleetAvailability::unknown, Language::english), u"Unavailable"_qs);
}

TEST(FleetAvailabilityViewsTest, PanelTextCountsAndAttention)
{
    // The snapshot and the truck list overlap only in part: "gone" has a state and a defect but no
    // truck, and t3 is a truck without a state.
    FleetOperationsSnapshot snapshot;
    snapshot.states = {FleetVehicleState{u"t1"_qs, FleetAvailability::outOfService, u"Gearbox"_qs, std::nullopt, std::nullopt},
        FleetVehicleState{u"t2"_qs, FleetAvailability::available, std::nullopt, std::nullopt, std::nullopt},
        FleetVehicleState{u"gone"_qs, FleetAvailability::inWorkshop, std::nullopt, std::nullopt, std::nullopt}};
    // Only the first defect fills the last field, and its text is the one expected to end with the
    // driver note below.
    snapshot.defects = {FleetDefect{u"d1"_qs, u"t1"_qs, u"Oil leak"_qs, u"critical"_qs, u"open"_qs, std::nullopt, {}, u"r1"_qs},
        FleetDefect{u"d2"_qs, u"gone"_qs, u"Mirror"_qs, u"minor"_qs, u"open"_qs, std::nullopt, {}}};
    // The helper ties this job to t1, which leaves t2 with neither defects nor repairs.
    snapshot.repairs = {job("planned", false, std::nullopt, false, std::nullopt)};
    snapshot.inspections = {FleetInspection{u"i1"_qs, u"t2"_qs, false, u"Tyres worn"_qs, Instant::fromDateTime(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)), {}}};

    QList<Truck> trucks;
    for (const char* id : {"t1", "t2", "t3"}) {
        Truck truck;
        truck.id = QString::fromLatin1(id);
        truck.plateNumber = u"CB "_qs + truck.id;
        trucks.append(truck);
    }
    const FleetAvailabilityCounts counts = fleetAvailabilityCounts(trucks, snapshot);
    EXPECT_EQ(counts.available, 1);
    EXPECT_EQ(counts.outOfService, 1);
    EXPECT_EQ(counts.inWorkshop, 0) << "a state of a vehicle not in the list does not count";
    EXPECT_EQ(counts.unknown, 1) << "a truck without a state is unknown";
    EXPECT_EQ(counts.defects, 2) << "every defect of the snapshot counts";
    EXPECT_EQ(counts.repairs, 1);
    // The two are t1 and t3; the failed inspection of t2 still counts as a recorded one.
    EXPECT_EQ(counts.withoutInspection, 2);

    // The tiles come as the vehicle out of service, its defect, then its repair job; t2's failed
    // inspection gets none.
    const QList<FleetAttentionItem> items = fleetAttentionItems(trucks, snapshot, Language::english);
    ASSERT_EQ(items.size(), 3) << "the defect of a vehicle not in the list gets no tile";
    EXPECT_EQ(items[0].title, u"CB t1"_qs);
    EXPECT_EQ(items[0].subtitle, u"Out of service · Gearbox"_qs);
    EXPECT_EQ(items[1].title, u"Critical · blocks dispatch"_qs);
    EXPECT_EQ(items[1].subtitle, u"CB t1 · Oil leak"_qs);
    EXPECT_EQ(items[2].title, u"Planned"_qs);

    const TruckAvailabilityText t1 = truckAvailabilityText(snapshot, u"t1"_qs, Language::english);
    EXPECT_EQ(t1.availability, FleetAvailability::outOfService);
    EXPECT_EQ(t1.stateLines, QStringList{u"Gearbox"_qs});
    EXPECT_EQ(t1.inspection, u"No recorded inspection"_qs);
    EXPECT_EQ(t1.defects, QStringList{u"Critical · blocks dispatch · Oil leak\nReported by driver"_qs}) << "a driver's report says so";
    // value(0) yields an empty string for an empty list, so a missing defect fails the check
    // instead of indexing out of range.
    EXPECT_TRUE(truckAvailabilityText(snapshot, u"t1"_qs, Language::bulgarian).defects.value(0).endsWith(u"\nДокладван от шофьор"_qs));
    ASSERT_EQ(t1.repairs.size(), 1);
    EXPECT_EQ(t1.repairs[0].first, u"Planned · Brakes"_qs);
    const TruckAvailabilityText t2 = truckAvailabilityText(snapshot, u"t2"_qs, Language::english);
    // Only the start and the end are compared, which leaves the text between them open.
    EXPECT_TRUE(t2.inspection.startsWith(u"Safety inspection: Failed · repair required · "_qs)) << t2.inspection.toStdString();
    EXPECT_TRUE(t2.inspection.endsWith(u"\nTyres worn"_qs));
    // A failed inspection alone counts as neither an open defect nor a repair job.
    EXPECT_EQ(t2.nothingOpen, u"No open defects or repair jobs"_qs);
}

} // namespace
} // namespace quorvane

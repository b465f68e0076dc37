// The fleet operation dialog's checks, the repair buttons a member is offered and what a booked
// maintenance expense fills in.

#include "fleet/logic/FleetOperationForm.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Three table-like tests cover the decisions behind the fleet operation dialog, with records built
// in memory. The first maps a repair job and a member's role to four action flags, the second maps
// an operation and its typed fields to the fields refused, and the third turns a booked expense
// and a truck into the text put in the form. The case tables are filled by position, so a member
// added to or moved in the tested structs changes what a row means. Each row's name is printed
// when its expectation fails.
TEST(FleetOperationFormTest, TheBudgetIsApprovedOnlyByOwnersAndAdmins)
{
    FleetRepairJob waiting;
    waiting.status = u"planned"_qs;
    waiting.requiresApproval = true;
    // The copy still has requiresApproval set, so the approval time alone separates this job from
    // the waiting one.
    FleetRepairJob approved = waiting;
    approved.approvedAt = *Instant::parseIso(u"2026-12-01T10:00:00Z");
    FleetRepairJob running;
    running.status = u"in_progress"_qs;
    struct Case {
        const char* name;
        FleetRepairJob job;
        std::optional<QString> role;
        RepairJobActions actions;
    };
    // While the job waits, only the first flag depends on the role, and having no role yet counts
    // like being a plain member. The approved row uses a member on purpose: its second and third
    // flags open through the approval, not through a higher role.
    const Case cases[] = {
        {"owner, waiting", waiting, u"owner"_qs, {true, false, false, true}},
        {"admin, waiting", waiting, u"admin"_qs, {true, false, false, true}},
        {"member, waiting", waiting, u"member"_qs, {false, false, false, true}},
        {"no member yet", waiting, std::nullopt, {false, false, false, true}},
        {"approved", approved, u"member"_qs, {false, true, true, true}},
        {"in progress", running, u"owner"_qs, {false, false, true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repairJobActions(c.job, c.role), c.actions) << c.name;
    EXPECT_EQ(fleetOperationTitle(FleetOperation::approve, Language::bulgarian), u"Одобри бюджета за ремонта"_qs);
}

TEST(FleetOperationFormTest, FieldChecksByOperation)
{
    // The four flags say whether that field must have an error. A false is checked too, so an
    // unexpected complaint about another field fails the row.
    struct Case {
        const char* name;
        FleetOperation operation;
        FleetOperationFields fields;
        bool description;
        bool reason;
        bool cost;
        bool mileage;
    };
    // Text of spaces counts as empty: it fails a required reason or description but passes as a
    // cost left out. An optional cost is still checked once given, so "-5" is refused without
    // approval, while "12,5" satisfies a plan that must have a cost.
    const Case cases[] = {
        {"availability needs a reason", FleetOperation::availability, {{}, u"  "_qs}, false, true, false, false},
        {"defect needs a description", FleetOperation::defect, {u" "_qs}, true, false, false, false},
        {"inspection passed needs no note", FleetOperation::inspection, {{}, {}, {}, {}, true}, false, false, false, false},
        {"inspection failed needs a note", FleetOperation::inspection, {{}, {}, {}, {}, false}, false, true, false, false},
        {"plan without approval may leave the cost", FleetOperation::plan, {u"Brakes"_qs, {}, u" "_qs}, false, false, false, false},
        {"plan with approval needs a cost", FleetOperation::plan, {u"Brakes"_qs, {}, {}, {}, false, true}, false, false, true, false},
        {"plan refuses a negative cost", FleetOperation::plan, {u"Brakes"_qs, {}, u"-5"_qs}, false, false, true, false},
        {"plan reads a comma", FleetOperation::plan, {u"Brakes"_qs, {}, u"12,5"_qs, {}, false, true}, false, false, false, false},
        {"complete needs cost, mileage and reason", FleetOperation::complete, {{}, {}, {}, {}}, false, true, true, true},
        {"complete", FleetOperation::complete, {{}, u"Pads"_qs, u"145.00"_qs, u"120400"_qs}, false, false, false, false},
        {"start needs nothing", FleetOperation::start, {}, false, false, false, false},
        {"resolve needs a reason", FleetOperation::resolve, {}, false, true, false, false},
    };
    for (const Case& c : cases) {
        const FleetOperationErrors errors = validateFleetOperation(c.operation, c.fields);
        EXPECT_EQ(errors.description.has_value(), c.description) << c.name;
        EXPECT_EQ(errors.reason.has_value(), c.reason) << c.name;
        EXPECT_EQ(errors.cost.has_value(), c.cost) << c.name;
        EXPECT_EQ(errors.mileage.has_value(), c.mileage) << c.name;
    }
}

TEST(FleetOperationFormTest, ABookedExpenseFillsItsCostWithPartsAndItsMileage)
{
    MaintenanceRecord expense;
    // The cost of the work without parts. The form expects 100 + 2 × 20 + 5 = 145.00.
    expense.cost = 100;
    expense.odometerAtService = 120399.6;
    expense.serviceDate = *Instant::parseIso(u"2026-12-01T10:00:00Z");
    expense.maintenanceType = MaintenanceType::brakeInspection;
    PartReplaced pads;
    pads.cost = 20;
    pads.quantity = 2;
    // No quantity is set here, and the expected total counts the bolt once.
    PartReplaced bolt;
    bolt.cost = 5;
    expense.partsReplaced = {pads, bolt};
    Truck truck;
    truck.mileage = 99000;
    const BookedExpenseFill booked = bookedExpenseFill(expense, truck);
    EXPECT_EQ(booked.cost, u"145.00"_qs);
    // The reading 120399.6 is rounded to the nearest whole number, not cut to 120399, and it wins
    // over the truck's own 99000.
    EXPECT_EQ(booked.mileage, u"120400"_qs);
    // Without an expense the cost stays empty for the user to type, and the mileage comes from the
    // truck.
    const BookedExpenseFill fresh = bookedExpenseFill(std::nullopt, truck);
    EXPECT_EQ(fresh.cost, QString());
    EXPECT_EQ(fresh.mileage, u"99000"_qs);
    // Once the truck has a last odometer reading, that is offered in place of its mileage.
    truck.lastOdometer = 99500;
    EXPECT_EQ(bookedExpenseFill(std::nullopt, truck).mileage, u"99500"_qs);
    // Only the end of the label is compared; what stands before it is left open. The amount is the
    // total with parts, and a service provider, once known, takes the place of the maintenance
    // type.
    EXPECT_TRUE(bookedExpenseLabel(expense, Language::english).endsWith(u" · Brake Inspection · €145.00"_qs));
    expense.serviceProvider = u"Sofia Trucks"_qs;
    EXPECT_TRUE(bookedExpenseLabel(expense, Language::english).endsWith(u" · Sofia Trucks · €145.00"_qs));
}

} // namespace
} // namespace quorvane

// The commands that change a vehicle's condition, run on the real local backend by the owner's
// account and by members of other roles and companies: a repair from plan to return, a failed
// inspection taking the vehicle out of service, repeats that change nothing, and the backend
// deciding who may do what.

#include "core/backend/BackendErrors.h"
#include "domain/common/DomainRevisions.h"
#include "fleet/logic/FleetOperationsRepository.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/tests/FleetScreensFixture.h"

#include <QUuid>

#include <algorithm>

namespace quorvane {
namespace fleettest {
namespace {

using namespace Qt::StringLiterals;

// Each call gives a new id, so a test that repeats a request has to keep the id in a variable. The
// braces are dropped to match the text form the database gives a uuid. Some tests also use a fresh
// id as one that belongs to no existing row.
QString requestId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The owner's commands come from the account of the screens fixture, so their refreshes reach its
// providers; other members get a client and a repository each. Outcomes are read back by SQL
// through the seed, independently of what the commands return.
class FleetCommandsTest : public FleetScreensTest {
protected:
    // The commands of a member of `company` with `role`, over a client of its own; `refreshes`
    // counts its refreshes.
    struct Member {
        // The client is declared before the commands built over it, so it is destroyed after them.
        std::unique_ptr<BackendClient> client = testing::newBackendClient();
        int refreshes = 0;
        std::unique_ptr<FleetOperationsRepository> commands;
    };
    // Signs in a new member, of the fixture's company unless another is given. The returned
    // reference stays valid when more members are added, because the vector holds pointers and
    // only those move.
    Member& member(const QString& role, std::optional<QString> company = std::nullopt)
    {
        auto m = std::make_unique<Member>();
        seed.signInMember(*m->client, company.value_or(companyId), u"fleet-"_s + role, u"Fleet "_s + role, role);
        // The callback keeps this plain pointer: the Member stays at its heap address when its
        // owning pointer moves into the vector, so the count lands in the right object.
        Member* raw = m.get();
        m->commands = std::make_unique<FleetOperationsRepository>(*m->client, [raw] { ++raw->refreshes; });
        m_members.push_back(std::move(m));
        return *m_members.back();
    }

    // Requests still in flight are aborted while their clients exist, then the members go, and the
    // base fixture is torn down last.
    void TearDown() override
    {
        for (const auto& m : m_members)
            m->client->abortInFlight();
        m_members.clear();
        FleetScreensTest::TearDown();
    }

    // Read through the provider, so that a command's refresh raises the account's revisions, which
    // the tests compare.
    FleetOperationsRepository& owner() { return account().read(fleetOperationsRepositoryProvider); }

    // Inserts the row directly, past the trucks repository, so no list in the account is told of
    // it. Every truck starts at 200000 km, the figure the odometer checks build on. A failed
    // insert gives an empty id.
    QString newTruck(const QString& plate, std::optional<QString> company = std::nullopt)
    {
        return seed.value(u"insert into public.trucks (company_id, plate_number, vehicle_type, last_odometer) "
                          "values ($1, $2, 'truck', 200000) returning id::text"_s,
                   nlohmann::json::array({company.value_or(companyId).toStdString(), plate.toStdString()}))
            .value_or(QString());
    }

    QString sql(const QString& statement, const QString& id)
    {
        return seed.value(statement, nlohmann::json::array({id.toStdString()})).value_or(u"<none>"_s);
    }

    // The vehicle's state, its open and closed downtime periods, e.g. "in_workshop 1/0".
    QString condition(const QString& truck)
    {
        // A vehicle that no command has touched has no state row and reads "none 0/0"; coalesce
        // keeps the missing row from turning the whole text into null.
        return sql(u"select coalesce((select state from public.fleet_vehicle_states where truck_id = $1), 'none') || ' ' "
                   "|| (select count(*) from public.fleet_downtime where truck_id = $1 and ended_at is null) || '/' "
                   "|| (select count(*) from public.fleet_downtime where truck_id = $1 and ended_at is not null)"_s,
            truck);
    }

    // The request id is the only link a test has to the job it planned, because the command's own
    // result is not used.
    QString jobOf(const QString& requestId)
    {
        return sql(u"select id::text from public.fleet_repair_jobs where request_id = $1"_s, requestId);
    }

    // By default the plan needs approval, so its job cannot be started until its budget of 1800 is
    // approved; tests not about approval switch that off. The spaces around description and
    // provider are followed into the stored row by the repair test.
    FleetRepairPlan plan(const QString& truck, const QString& requestId, std::optional<QString> schedule = std::nullopt)
    {
        FleetRepairPlan p;
        p.truckId = truck;
        p.requestId = requestId;
        p.description = u"  Replace clutch  "_s;
        p.scheduleId = schedule;
        p.serviceProvider = u" Truck Service Ltd "_s;
        p.estimatedCost = 1800;
        p.requiresApproval = true;
        return p;
    }

    // Runs the command to its end and turns the outcome into text: "ok", or the code, a space and
    // the message. Callers compare the whole text, or its first five characters when only the
    // SQLSTATE matters. Any exception other than a BackendException passes through and fails the
    // test.
    template<typename T>
    static QString errorOf(QCoro::Task<T> task)
    {
        try {
            runTask(std::move(task));
        } catch (const BackendException& error) {
            return error.code() + u' ' + error.message();
        }
        return u"ok"_s;
    }

    // Each call, named by what it asked, failed with an error whose code begins with one of `codes`.
    static void expectEachRefused(std::initializer_list<std::pair<const char*, QString>> calls, std::initializer_list<QString> codes)
    {
        // The calls have already run, in the order written, when this loop starts, since the list
        // is filled before the function is entered. A command that wrongly succeeded reads "ok",
        // which begins with none of the codes, so it fails under its name.
        for (const auto& [what, error] : calls)
            EXPECT_TRUE(std::any_of(codes.begin(), codes.end(), [&](const QString& code) { return error.startsWith(code); }))
                << what << ": " << error.toStdString();
    }

private:
    // Owns the members until TearDown; the references handed to the tests end there.
    std::vector<std::unique_ptr<Member>> m_members;
};

// Code and message are joined by one space, just as errorOf joins them, so the two can be compared
// whole.
constexpr auto kReturnRefused = "P0001 Return requires all critical defects to be resolved and repairs in progress to be "
                                "completed or cancelled.";

// Plan → approve (by the owner; a member may not) → start → complete with a new expense →
// return to service, with every repeat answering success and changing nothing.
TEST_F(FleetCommandsTest, ARepairGoesFromPlanToReturnAndRepeatsChangeNothing)
{
    const QString truck = newTruck(u"FC 1001"_s);
    // The schedule's 60000 km and 730 days are what the next due values of the completed repair
    // are computed from further down.
    const QString schedule = sql(u"insert into public.maintenance_schedules (truck_id, company_id, maintenance_type, interval_km, interval_days) "
                                 "select $1, company_id, 'transmission_service', 60000, 730 from public.trucks where id = $1 returning id::text"_s,
        truck);
    const QString request = requestId();
    // Both revisions are read before the first command, so the checks compare differences and do
    // not depend on what the setup already counted.
    const qint64 revisions = account().read(fleetOperationsRevisionProvider);
    const qint64 maintenance = account().read(maintenanceRevisionProvider);
    runTask(owner().planRepairJob(plan(truck, request, schedule)));
    // The repeat is sent after the first call has finished and with the same request id. It
    // succeeds without a second job, yet it still refreshes, hence the two steps below.
    runTask(owner().planRepairJob(plan(truck, request, schedule)));
    EXPECT_EQ(account().read(fleetOperationsRevisionProvider), revisions + 2) << "each call refreshes once";
    EXPECT_EQ(account().read(maintenanceRevisionProvider), maintenance + 2);
    const QString job = jobOf(request);
    // The aggregates let one row carry both the count and the values; with a count of 1, min is
    // simply that job's value.
    EXPECT_EQ(sql(u"select count(*)::text || ' ' || min(description) || '|' || min(service_provider) || '|' || min(status) "
                  "from public.fleet_repair_jobs where truck_id = $1"_s,
                  truck),
        u"1 Replace clutch| Truck Service Ltd |planned"_s)
        << "one job for the repeated request; the description trimmed, the provider as typed";

    // Even the owner cannot skip the approval: this is the job's state refusing, with P0001, not a
    // missing right.
    EXPECT_EQ(errorOf(owner().startRepairJob(job)), u"P0001 The repair budget needs approval first"_s);
    Member& office = member(u"member"_s);
    // 42501 is PostgreSQL's code for insufficient privilege; the message after it is left
    // unchecked.
    EXPECT_EQ(errorOf(office.commands->approveRepairBudget(job, u"ok"_s)).left(5), u"42501"_s) << "members do not approve";
    EXPECT_EQ(office.refreshes, 0) << "a refused command refreshes nothing";
    Member& admin = member(u"admin"_s);
    runTask(admin.commands->approveRepairBudget(job, u"Within the yearly budget"_s));
    // A second approval, by another person and with another note, is accepted as a repeat and
    // leaves the amount as it was.
    runTask(owner().approveRepairBudget(job, u"again"_s));
    EXPECT_EQ(sql(u"select (approved_budget = 1800 and approved_budget = estimated_cost)::text from public.fleet_repair_jobs where id = $1"_s, job),
        u"true"_s)
        << "the approved budget is the estimate";

    // The same member who was refused the approval may start the job, so the two rights are
    // separate.
    runTask(office.commands->startRepairJob(job));
    runTask(office.commands->startRepairJob(job));
    EXPECT_EQ(condition(truck), u"in_workshop 1/0"_s) << "the repair takes the vehicle into the workshop, one downtime";
    EXPECT_EQ(errorOf(owner().setAvailability(truck, FleetAvailability::available, u"done"_s, std::nullopt)),
        QString::fromLatin1(kReturnRefused))
        << "not while the repair is in progress";

    // The real cost of 1750.5 differs from the estimate of 1800, so the booked expense shows which
    // of them was used. No invoice is named, which makes the completion book a new record, and the
    // last value asks for the return to service.
    FleetRepairCompletion done{job, 1750.5, 212345, u" Clutch replaced "_s, std::nullopt, true};
    runTask(owner().completeRepairJob(done));
    runTask(owner().completeRepairJob(done));
    EXPECT_EQ(condition(truck), u"available 0/1"_s) << "back in service, its downtime closed";
    // The next service is due at 212345 + 60000 = 272345 km and 730 days after the service date.
    // The type comes from the schedule, the cost is the real one, and the notes are stored
    // trimmed.
    EXPECT_EQ(sql(u"select count(*)::text || ' ' || min(maintenance_type) || ' ' || min(cost) || ' ' || min(odometer_at_service) "
                  "|| ' ' || min(next_service_due_km) || ' ' || min((next_service_due_date::date - service_date::date)) || ' ' "
                  "|| min(notes) || ' ' || bool_and(schedule_id is not null) "
                  "from public.maintenance_records where truck_id = $1"_s,
                  truck),
        u"1 transmission_service 1750.5 212345 272345 730 Clutch replaced true"_s)
        << "one expense under the job's plan with its next due values";
    // Completing the repair also moves the truck's own odometer on from 200000.
    EXPECT_EQ(sql(u"select last_odometer::text from public.trucks where id = $1"_s, truck), u"212345"_s);
    EXPECT_EQ(sql(u"select status || ' ' || (maintenance_record_id is not null) from public.fleet_repair_jobs where id = $1"_s, job),
        u"completed true"_s);
    // Cancelling is not a repeat of completing, so it is refused where a second completion was
    // answered with success.
    EXPECT_EQ(errorOf(owner().cancelRepairJob(job, u"late"_s)), u"P0001 A completed repair is not cancelled"_s);
    EXPECT_NE(sql(u"select count(*)::text from public.audit_events where entity_id = $1"_s, job), u"0"_s)
        << "the job's changes are in the audit trail";
}

// A booked expense of an invoice is taken over, not booked again; a record without an invoice is
// never offered as one.
TEST_F(FleetCommandsTest, ACompletedRepairTakesOverABookedExpenseWithoutBookingItTwice)
{
    const QString truck = newTruck(u"FC 2001"_s);
    const QString invoice = requestId();
    // Two expenses exist before the repair: this one of 640 with an invoice, and the next one of
    // 90 without. Only the first can be taken over.
    seed.exec(u"insert into public.maintenance_records (truck_id, company_id, source_invoice_id, maintenance_type, service_date, "
              "odometer_at_service, cost) select $1, company_id, $2, 'service', now(), 205000, 640 from public.trucks where id = $1"_s,
        nlohmann::json::array({truck.toStdString(), invoice.toStdString()}));
    seed.exec(u"insert into public.maintenance_records (truck_id, company_id, maintenance_type, service_date, odometer_at_service, cost) "
              "select $1, company_id, 'service', now(), 204000, 90 from public.trucks where id = $1"_s,
        nlohmann::json::array({truck.toStdString()}));
    const Json offered = runTask(client->rpc(u"fleet_booked_repair_expenses"_s, Json{{"p_truck_id", truck.toStdString()}}).execute());
    ASSERT_EQ(offered.size(), 1u) << "only the invoice-backed record";

    FleetRepairPlan noApproval = plan(truck, requestId());
    // Without this the job would wait for an approval and the start below would be refused.
    noApproval.requiresApproval = false;
    runTask(owner().planRepairJob(noApproval));
    const QString job = jobOf(noApproval.requestId);
    runTask(owner().startRepairJob(job));
    // Naming the invoice is what ties the job to the booked record; cost and odometer repeat that
    // record's values. The final false leaves the vehicle in the workshop.
    runTask(owner().completeRepairJob({job, 640, 205000, u"Serviced"_s, invoice, false}));
    // The two records are the ones inserted at the start; a completion that booked its own expense
    // would make three.
    EXPECT_EQ(sql(u"select count(*)::text from public.maintenance_records where truck_id = $1"_s, truck), u"2"_s)
        << "no new record";
    EXPECT_EQ(sql(u"select (maintenance_record_id = (select id from public.maintenance_records where source_invoice_id = "
                  "source_invoice_id and truck_id = j.truck_id and source_invoice_id is not null limit 1))::text "
                  "from public.fleet_repair_jobs j where id = $1"_s,
                  job),
        u"true"_s);
    EXPECT_EQ(condition(truck), u"in_workshop 1/0"_s) << "not returned to service unless asked";
    EXPECT_TRUE(runTask(client->rpc(u"fleet_booked_repair_expenses"_s, Json{{"p_truck_id", truck.toStdString()}}).execute()).empty())
        << "a record on a job is no longer offered";
}

// The account's shared truck list, read before the repair, carries the odometer the completed
// repair left on the truck, as the service-due and odometer figures built from it show it.
TEST_F(FleetCommandsTest, TheSharedTruckListCarriesTheOdometerOfACompletedRepair)
{
    // The truck is inserted before this test asks for the shared list, because a direct insert
    // tells the account nothing.
    const QString truck = newTruck(u"FC 1501"_s);
    TrucksNotifier& shared = account().read(trucksNotifierProvider);
    // Gives nothing both for a truck not in the list and for one without an odometer; neither
    // equals a number, so the polls simply go on.
    const auto odometer = [&]() -> std::optional<double> {
        for (const Truck& listed : shared.trucks())
            if (listed.id == truck)
                return listed.lastOdometer;
        return std::nullopt;
    };
    // The old figure has to be seen first. Otherwise the new one could come from a first read made
    // after the repair, which would say nothing about the list being refreshed.
    ASSERT_TRUE(eventually([&] { return odometer() == 200000.0; })) << "the list was read with the truck";

    FleetRepairPlan repair = plan(truck, requestId());
    repair.requiresApproval = false;
    runTask(owner().planRepairJob(repair));
    const QString job = jobOf(repair.requestId);
    runTask(owner().startRepairJob(job));
    runTask(owner().completeRepairJob({job, 420, 215500, u"Brakes serviced"_s, std::nullopt, true}));
    // The stored value is checked before the list, so a failure below points to the list and not
    // to the command.
    ASSERT_EQ(sql(u"select last_odometer::text from public.trucks where id = $1"_s, truck), u"215500"_s);
    // The list is read again after the command has finished, so the new figure is waited for.
    EXPECT_TRUE(eventually([&] { return odometer() == 215500.0; }))
        << "the shared list shows " << odometer().value_or(-1);
}

// A failed inspection item opens a critical defect and takes the vehicle out of service; the
// return waits for the defect to be resolved. Reports and inspections happen once per request id.
TEST_F(FleetCommandsTest, AFailedInspectionTakesTheVehicleOutOfServiceUntilItsDefectIsResolved)
{
    const QString truck = newTruck(u"FC 3001"_s);
    const QString request = requestId();
    // One failed item out of four is enough to fail the whole inspection.
    const FleetInspectionChecklist failed{.brakes = true, .tyres = false, .lights = true, .body = true};
    runTask(owner().recordInspection(truck, request, failed, u"Worn front tyre"_s, {}));
    // Repeating the request id adds neither a second inspection, nor a second defect, nor a second
    // downtime, as the next three checks show.
    runTask(owner().recordInspection(truck, request, failed, u"Worn front tyre"_s, {}));
    EXPECT_EQ(sql(u"select count(*)::text || ' ' || bool_and(not passed) from public.fleet_inspections where truck_id = $1"_s, truck),
        u"1 true"_s);
    EXPECT_EQ(sql(u"select count(*)::text || ' ' || min(severity) || ' ' || min(status) from public.fleet_defects where truck_id = $1"_s, truck),
        u"1 critical open"_s);
    EXPECT_EQ(condition(truck), u"out_of_service 1/0"_s);
    // An open critical defect is refused with the same message as a repair in progress.
    EXPECT_EQ(errorOf(owner().setAvailability(truck, FleetAvailability::available, u"Checked"_s, std::nullopt)),
        QString::fromLatin1(kReturnRefused));

    const QString defect = sql(u"select id::text from public.fleet_defects where truck_id = $1"_s, truck);
    runTask(owner().resolveDefect(defect, u"Tyre replaced"_s));
    runTask(owner().resolveDefect(defect, u"Tyre replaced"_s));
    // Resolving the defect only lifts the obstacle; the return is a command of its own. It passes
    // an expected return date on purpose of the check below, where that date is not kept.
    runTask(owner().setAvailability(truck, FleetAvailability::available, u"Checked"_s, testing::utc("2027-01-05T10:00:00Z")));
    EXPECT_EQ(condition(truck), u"available 0/1"_s);
    EXPECT_EQ(sql(u"select coalesce(expected_return_at::text, 'none') from public.fleet_vehicle_states where truck_id = $1"_s, truck),
        u"none"_s)
        << "a vehicle in service expects no return";

    // A critical report does the same; a passed inspection and a minor report leave it in service.
    const QString other = newTruck(u"FC 3002"_s);
    runTask(owner().recordInspection(other, requestId(), {true, true, true, true}, QString(), {}));
    runTask(owner().reportDefect(other, requestId(), u"Mirror scratched"_s, u"minor"_s, {}));
    // Neither the passed inspection nor the minor defect writes a state row or a downtime.
    EXPECT_EQ(condition(other), u"none 0/0"_s);
    const QString report = requestId();
    runTask(owner().reportDefect(other, report, u"Brake line leaking"_s, u"critical"_s, {}));
    runTask(owner().reportDefect(other, report, u"Brake line leaking"_s, u"critical"_s, {}));
    // The minor defect and the critical one, which was reported twice but stored once.
    EXPECT_EQ(sql(u"select count(*)::text from public.fleet_defects where truck_id = $1"_s, other), u"2"_s);
    EXPECT_EQ(condition(other), u"out_of_service 1/0"_s);
}

// Drivers run no command, members no approval, and no one reaches another company's vehicles,
// jobs or defects; bad values are refused before anything is written.
TEST_F(FleetCommandsTest, TheBackendDecidesWhoMayRunWhichCommandOnWhat)
{
    const QString truck = newTruck(u"FC 4001"_s);
    FleetRepairPlan own = plan(truck, requestId());
    // The owner leaves one planned job and one open defect as targets for the calls that follow.
    // The job still needs approval, so any approval or start that slipped through would show in
    // its row.
    runTask(owner().planRepairJob(own));
    const QString job = jobOf(own.requestId);
    runTask(owner().reportDefect(truck, requestId(), u"Door lock"_s, u"major"_s, {}));
    const QString defect = sql(u"select id::text from public.fleet_defects where truck_id = $1"_s, truck);

    const QString otherCompany = seed.createCompany(u"Other Fleet"_s);
    Member& driver = member(u"driver"_s);
    // This member is an owner, but of another company: the role would allow everything, so only
    // the company can be the ground for refusal. With the driver it is the other way round.
    Member& stranger = member(u"owner"_s, otherCompany);
    const QString foreignTruck = newTruck(u"FC 4002"_s, otherCompany);
    for (Member* who : {&driver, &stranger}) {
        FleetOperationsRepository& c = *who->commands;
        // Every call carries a fresh request id where it takes one, so none can be answered as a
        // repeat. All nine must fail for lack of rights, even the start of the unapproved job,
        // which gave an owner P0001 in the repair test: the right is checked before the job's
        // state.
        expectEachRefused({
            {"availability", errorOf(c.setAvailability(truck, FleetAvailability::inWorkshop, u"x"_s, std::nullopt))},
            {"defect", errorOf(c.reportDefect(truck, requestId(), u"x"_s, u"minor"_s, {}))},
            {"inspection", errorOf(c.recordInspection(truck, requestId(), {true, true, true, true}, QString(), {}))},
            {"plan", errorOf(c.planRepairJob(plan(truck, requestId())))},
            {"approve", errorOf(c.approveRepairBudget(job, u"x"_s))},
            {"start", errorOf(c.startRepairJob(job))},
            {"complete", errorOf(c.completeRepairJob({job, 1, 1, u"x"_s, std::nullopt, false}))},
            {"cancel", errorOf(c.cancelRepairJob(job, u"x"_s))},
            {"resolve", errorOf(c.resolveDefect(defect, u"x"_s))},
        }, {u"42501"_s});
        EXPECT_EQ(who->refreshes, 0);
    }
    // The opposite direction: the company's own owner reaching for a foreign vehicle.
    EXPECT_EQ(errorOf(owner().setAvailability(foreignTruck, FleetAvailability::inWorkshop, u"x"_s, std::nullopt)).left(5), u"42501"_s);
    FleetRepairPlan foreignDefect = plan(truck, requestId());
    // The id belongs to no defect, and the answer is again 42501, so the caller does not learn
    // whether such a defect exists elsewhere.
    foreignDefect.defectId = requestId();
    EXPECT_EQ(errorOf(owner().planRepairJob(foreignDefect)).left(5), u"42501"_s);
    EXPECT_EQ(sql(u"select status || ' ' || (approved_at is null) from public.fleet_repair_jobs where id = $1"_s, job), u"planned true"_s)
        << "nothing the refused calls asked for happened";

    // Values out of bounds.
    FleetRepairPlan empty = plan(truck, requestId());
    // Spaces alone count as empty.
    empty.description = u"   "_s;
    FleetRepairPlan unbudgeted = plan(truck, requestId());
    // The plan still asks for approval, and without an estimate there is no amount to approve.
    unbudgeted.estimatedCost.reset();
    // Codes of class 22 are PostgreSQL's data exceptions. The document is the case about rights,
    // which is why 42501 is accepted beside them; the check takes either code for each call.
    expectEachRefused({
        {"an empty description", errorOf(owner().planRepairJob(empty))},
        {"an approval without an estimate", errorOf(owner().planRepairJob(unbudgeted))},
        {"an unknown severity", errorOf(owner().reportDefect(truck, requestId(), u"x"_s, u"fatal"_s, {}))},
        {"a failed inspection without a note", errorOf(owner().recordInspection(truck, requestId(), {false, true, true, true}, u" "_s, {}))},
        {"an empty reason", errorOf(owner().setAvailability(truck, FleetAvailability::inWorkshop, u""_s, std::nullopt))},
        {"another company's document", errorOf(owner().reportDefect(truck, requestId(), u"x"_s, u"minor"_s, {requestId()}))},
    }, {u"22"_s, u"42501"_s});
    // Only the job planned at the start: the refused plans left no row behind.
    EXPECT_EQ(sql(u"select count(*)::text from public.fleet_repair_jobs where truck_id = $1"_s, truck), u"1"_s);
}

} // namespace
} // namespace fleettest
} // namespace quorvane

// Quick edits of a saved work order against the real local backend: only the edited column groups
// are written, a stop's date goes into the stored stops and editor rows, and a colleague's save in
// between turns the edit into a revision conflict that writes nothing; another company's work
// order is never reached.

#include "core/backend/RevisionCheckedWrite.h"
#include "work_orders/quick_edit/QuickEditRules.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/tests/TripsRepositoryFixture.h"

#include <QDate>

namespace quorvane {
namespace {

using testing::TripsRepositoryTest;
using testing::filledValues;
using testing::runTask;

TEST_F(TripsRepositoryTest, AQuickEditWritesOnlyItsColumnsUnderTheRevision)
{
    const Trip created = runTask(repository->createTripWithUniqueNumber(filledValues()));
    // The detail may show values the row no longer has (an optimistic stop toggle, say): a price
    // edit must not write them back.
    Trip shown = created;
    shown.driverName = u"Shown, not stored"_qs;
    shown.status = u"completed"_qs;
    const Trip edited = applyPriceEdit(shown, shown, u"1500"_qs, u"1000"_qs);
    ASSERT_NE(edited, shown);

    const Trip saved = runTask(repository->saveQuickEdit(shown, edited, std::nullopt));
    EXPECT_EQ(saved.supplierPrice, 1500.0);
    EXPECT_EQ(saved.clientPrice, 1000.0);
    EXPECT_EQ(saved.forwarderProfit, 500.0);
    EXPECT_EQ(saved.pricingConfiguration->profit, 500.0);
    EXPECT_EQ(saved.driverName, u"Petar Petrov"_qs) << "an unedited column keeps what the row holds";
    EXPECT_EQ(saved.status, created.status);
    EXPECT_GT(saved.updatedAt, created.updatedAt);
    // Encrypted as every other save stores them.
    EXPECT_NE(seed.value(u"select supplier_price::text from public.trips where id = $1"_qs,
                  nlohmann::json::array({created.id.toStdString()})),
        u"1500"_qs);
    EXPECT_EQ(runTask(repository->fetchTrip(created.id, true))->supplierPrice, 1500.0);

    // Nothing edited: nothing written, the loaded work order comes back.
    EXPECT_EQ(runTask(repository->saveQuickEdit(saved, saved, std::nullopt)), saved);
    EXPECT_EQ(runTask(repository->fetchTrip(created.id, true))->updatedAt, saved.updatedAt);

    // A colleague saves meanwhile: the edit of the old copy conflicts and writes nothing.
    auto colleagueClient = testing::newBackendClient();
    signIn(*colleagueClient, companyId);
    TripsRepository colleague(*colleagueClient, encryption.fields, testing::systemClock());
    const Trip theirs = runTask(colleague.saveQuickEdit(saved, applyDistanceEdit(saved, u"700"_qs), std::nullopt));
    EXPECT_EQ(theirs.totalDistance, 700000.0);
    EXPECT_THROW(runTask(repository->saveQuickEdit(saved, applyDistanceEdit(saved, u"900"_qs), std::nullopt)),
        RevisionConflictError);
    EXPECT_EQ(runTask(repository->fetchTrip(created.id, true))->totalDistance, 700000.0);

    // Another company's dispatcher does not see the work order, so its edit cannot match it.
    auto strangerClient = testing::newBackendClient();
    signIn(*strangerClient, seed.createCompany(u"Other Transport"_qs));
    TripsRepository stranger(*strangerClient, encryption.fields, testing::systemClock());
    EXPECT_ANY_THROW(runTask(stranger.saveQuickEdit(theirs, applyDistanceEdit(theirs, u"1"_qs), std::nullopt)));
    EXPECT_EQ(runTask(repository->fetchTrip(created.id, true))->totalDistance, 700000.0);
}

TEST_F(TripsRepositoryTest, AStopDateEditMovesTheStoredStopAndItsEditorRowsOnly)
{
    const Trip created = runTask(repository->createTripWithUniqueNumber(filledValues()));
    const Json rows = Json::array({
        {{"stop_id", "sofia"}, {"date_time", "2026-12-18T08:00:00.000"}, {"slot_end", "keep"}},
        {{"stop_id", "varna"}, {"date_time", "2026-12-19T14:30:00.000"}},
        {{"stop_id", "sofia"}, {"date_time", "2026-12-18T08:00:00.000"}},
    });
    seed.exec(u"update public.trips set activity_form_rows = $2::jsonb where id = $1"_qs,
        nlohmann::json::array({created.id.toStdString(), rows.dump()}));
    const Trip opened = *runTask(repository->fetchTrip(created.id, true));
    ASSERT_EQ(opened.activities[0].stopId, u"sofia"_qs);

    const Trip edited = applyAppointmentEdit(opened, 0, QDate(2026, 12, 21));
    const Trip saved = runTask(repository->saveQuickEdit(opened, edited, 0));
    const Json stored = seed.rows(u"select activities, activity_form_rows from public.trips where id = $1"_qs,
        nlohmann::json::array({created.id.toStdString()}))[0];
    const auto column = [&](const char* name) {
        const Json& value = stored[name];
        return value.is_string() ? Json::parse(value.get<std::string>()) : value;
    };
    const Json activities = column("activities");
    EXPECT_EQ(activities[0]["dateTime"], "2026-12-21T08:00:00.000");
    EXPECT_TRUE(activities[0]["slotEndTime"].is_null());
    EXPECT_EQ(activities[1]["dateTime"], "2026-12-19T14:30:00.000");
    const Json formRows = column("activity_form_rows");
    EXPECT_EQ(formRows[0]["date_time"], "2026-12-21T08:00:00.000");
    EXPECT_EQ(formRows[0]["slot_end"], "keep");
    EXPECT_EQ(formRows[1]["date_time"], "2026-12-19T14:30:00.000");
    EXPECT_EQ(formRows[2]["date_time"], "2026-12-21T08:00:00.000") << "both rows of the stop";
    EXPECT_EQ(saved.activities[0].dateTime, edited.activities[0].dateTime);

    // The stale copy's stop edit is refused at the guarded read.
    EXPECT_THROW(runTask(repository->saveQuickEdit(opened, applyAppointmentEdit(opened, 1, QDate(2026, 12, 24)), 1)),
        RevisionConflictError);
}

// Through the controller: a conflict reloads the lists with the colleague's copy and is passed on;
// a stored edit reaches the follow-ups only where it must.
TEST_F(TripsRepositoryTest, TheControllerRefreshesAfterAConflictAndRunsTheFollowUpsThatApply)
{
    const Trip created = runTask(repository->createTripWithUniqueNumber(filledValues()));
    auto effects = std::make_shared<testing::RecordingTripEffects>();
    effects->geofencesFail = true;
    TripController controller(*repository, effects);
    QList<Trip>& inLists = effects->inLists;
    QStringList& followUps = effects->followUps;
    bool& listShown = effects->listShown;

    const Trip priced = runTask(controller.saveQuickEdit(created, applyPriceEdit(created, created, u"1300"_qs, u"900.00"_qs),
        std::nullopt, std::nullopt));
    EXPECT_EQ(priced.supplierPrice, 1300.0);
    EXPECT_TRUE(followUps.isEmpty()) << "a price edit touches neither the carrier's history nor geofences";
    ASSERT_EQ(inLists.size(), 1);
    ASSERT_TRUE(std::holds_alternative<TripStateSuccess>(controller.state()));

    QuickEditVehicleInputs phone;
    phone.truckPlateText = priced.truckPlateNumber;
    phone.trailerPlateText = priced.trailerPlateNumber;
    phone.driverNameText = priced.driverName;
    phone.driverPhoneText = u"+359 888 999 000"_qs;
    const Trip rephoned = runTask(controller.saveQuickEdit(priced, applyVehicleEdit(priced, phone), std::nullopt, std::nullopt));
    EXPECT_EQ(followUps, QStringList{u"carrier:+359 888 999 000"_qs}) << "the truck stayed: no geofence refresh";

    followUps.clear();
    const Trip moved = runTask(controller.saveQuickEdit(rephoned, applyAppointmentEdit(rephoned, 0, QDate(2026, 12, 17)),
        std::nullopt, 0));
    EXPECT_EQ(followUps, QStringList{u"geofences"_qs}) << "a stop edit refreshes the links; their failure is swallowed";

    // The colleague's save, then the stale edit.
    auto colleagueClient = testing::newBackendClient();
    signIn(*colleagueClient, companyId);
    TripsRepository colleague(*colleagueClient, encryption.fields, testing::systemClock());
    runTask(colleague.saveQuickEdit(moved, applyDistanceEdit(moved, u"321"_qs), std::nullopt));
    inLists.clear();
    EXPECT_THROW(runTask(controller.saveQuickEdit(moved, applyDistanceEdit(moved, u"999"_qs), std::nullopt, std::nullopt)),
        RevisionConflictError);
    ASSERT_EQ(inLists.size(), 1) << "the lists get the fresh copy";
    EXPECT_EQ(inLists[0].totalDistance, 321000.0);

    listShown = false;
    inLists.clear();
    EXPECT_THROW(runTask(controller.saveQuickEdit(moved, applyDistanceEdit(moved, u"999"_qs), std::nullopt, std::nullopt)),
        RevisionConflictError);
    EXPECT_TRUE(inLists.isEmpty()) << "no list shows it: nothing is read again";
}

} // namespace
} // namespace quorvane

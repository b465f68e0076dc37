// The work-order repository's writes against the real local backend: a save numbered by the server
// that reads back field for field with its envelopes as stored, a typed number taken, the revision
// check between two clients, an answer lost after commit, and the fallbacks for hidden columns,
// the missing dashboard relation, the missing completion procedure and a backend without the
// predictive-ETA column.

#include "core/backend/BackendErrors.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "testing/TestSupport.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/tests/TripsRepositoryFixture.h"

namespace quorvane {
namespace {

using testing::TripsRepositoryTest;
using testing::filledValues;
using testing::runTask;

// Checks writes from two sides: what a repository gives back, and what SQL through the seed finds
// in the row itself. Most tests save the filled values first and then change one thing, such as a
// field, the revision, a fault or the schema. Faults and hidden schema parts are state of the
// backend, so they are set just before the calls meant to meet them. A second repository stands
// for a colleague or for a start without anything remembered from the save.
TEST_F(TripsRepositoryTest, SavedWorkOrderReadsBackFieldForFieldWithItsEnvelopesAsStored)
{
    const Trip created = runTask(repository->createTripWithUniqueNumber(filledValues()));
    // The company is new, so its numbering starts at 1, padded to five digits after the month in
    // Sofia: December 2026 would give 202612-00001.
    EXPECT_EQ(created.tripNumber, monthPrefix() + u"00001"_qs);
    EXPECT_EQ(created.createdBy, userId);
    EXPECT_EQ(created.customerName, u"Acme Logistics"_qs);
    EXPECT_EQ(created.supplierPrice, 1200.5);
    EXPECT_EQ(created.goods->at(0).additionalInfo, u"Keep dry"_qs);
    EXPECT_EQ(created.activities.size(), 2);
    EXPECT_GT(created.activities[0].distanceToNext, 0.0) << "the drawn leg's length";
    EXPECT_GT(*created.totalDistance, 0.0);
    EXPECT_EQ(created.additionalComments, u"<p>Fragile, call before arrival</p>"_qs);
    EXPECT_EQ(created.arrivalGeofenceSettings->radiusMeters, 1500.0);

    // What the server holds: envelopes, and the plain plate key beside the encrypted plate.
    const nlohmann::json stored = seed.rows(u"select customer_name, supplier_price, supplier_contractor_name, "
                                            "truck_plate_dashboard_key from public.trips where id = $1"_qs,
        nlohmann::json::array({created.id.toStdString()}))[0];
    // An envelope is the text of a JSON object. Left in plain text, the name would start with "A"
    // and the price with "1".
    EXPECT_EQ(stored["customer_name"].get<std::string>().front(), '{');
    EXPECT_EQ(stored["supplier_price"].get<std::string>().front(), '{');
    // The key is the plate without its spaces: "CB 1234 AB" becomes "CB1234AB".
    EXPECT_EQ(stored["truck_plate_dashboard_key"].get<std::string>(), "CB1234AB");

    // Reopened with a cold cache it has every field, and the record holds the plaintexts of its
    // encrypted contact and price fields: a save encrypts the row it writes.
    encryption.service.cache().clear();
    TripsRepository other(*client, encryption.fields, testing::systemClock());
    const std::optional<Trip> reopened = runTask(other.fetchTrip(created.id, true));
    ASSERT_TRUE(reopened);
    // The whole record is compared, so a field that is lost or altered on its way through the row
    // fails here even if no line above names it.
    EXPECT_EQ(*reopened, created);
    const Json written = records::toJson(*reopened);
    EXPECT_EQ(written["supplier_contractor_name"].get<QString>(), created.supplierContractorName);
    EXPECT_EQ(written["supplier_price"].get<double>(), 1200.5);
    EXPECT_NE(stored["supplier_contractor_name"].get<std::string>(), written["supplier_contractor_name"].get<std::string>());

    // It is in the first page, the count, the read of its first stop's day, by id, and gone
    // everywhere once deleted.
    const Instant tomorrow = Instant::nowUtc().addSecs(86400);
    // Both instants are set wide, a day ahead and the epoch, so that the stop's day decides. The
    // same day is given as start and end and still matches, so both ends count as inside.
    const Instant anyChange = Instant::fromUtcMicros(0);
    const QDate loadingDay(2026, 12, 18);
    EXPECT_EQ(runTask(other.countTrips()), 1);
    EXPECT_EQ(runTask(other.fetchFirstTripPage()).trips.value(0).id, created.id);
    EXPECT_EQ(runTask(other.fetchTripsFirstStopWithin(tomorrow, anyChange, loadingDay, loadingDay)).size(), 1);
    // The plate is asked for in small Cyrillic letters that look like the stored Latin ones, and
    // must still match. On a miss, value_or gives an empty work order, so the comparison fails
    // instead of reading an empty optional.
    EXPECT_EQ(runTask(other.activeTripForPlates({u"св 1234 ав"_qs})).value_or(Trip{}).id, created.id);
    EXPECT_TRUE(runTask(other.deleteTrip(created.id)));
    // The same repository that has just read the work order is asked again, so a copy it still
    // held after the delete would show up here.
    EXPECT_EQ(runTask(other.countTrips()), 0);
    EXPECT_TRUE(runTask(other.fetchTripsFirstStopWithin(tomorrow, anyChange, loadingDay, loadingDay)).isEmpty());
    EXPECT_FALSE(runTask(other.fetchTrip(created.id, true)));
}

TEST_F(TripsRepositoryTest, TypedNumberTakenIsADuplicateAndNotReplaced)
{
    // The typed number has the form and month of the generated ones, so the numbering at the end
    // has to take it into account.
    const QString number = monthPrefix() + u"00500"_qs;
    runTask(repository->createTripWithNumber(filledValues(), number));
    try {
        runTask(repository->createTripWithNumber(filledValues(), number));
        // Reached only when the second save did not throw. An error of another type passes the
        // catch below and fails the test as well.
        ADD_FAILURE() << "saved twice";
    } catch (const DuplicateTripNumberError& e) {
        EXPECT_EQ(e.message(), u"Work order number \""_qs + number + u"\" already exists"_qs);
    }
    // Numbering goes on from the highest number in use, 500 to 501, and not from the free 00001.
    // The refused save has used up no number.
    EXPECT_EQ(runTask(repository->createTripWithUniqueNumber(filledValues())).tripNumber, monthPrefix() + u"00501"_qs);
}

TEST_F(TripsRepositoryTest, OfTwoEditorsOfOneWorkOrderTheSecondGetsARevisionConflict)
{
    // Both editors start from this copy, and its updatedAt is the revision that each of them sends
    // with the save.
    const Trip loaded = runTask(repository->createTripWithUniqueNumber(filledValues()));
    auto colleagueClient = testing::newBackendClient();
    const QString colleague = signIn(*colleagueClient, companyId);
    TripsRepository colleagueRepository(*colleagueClient, encryption.fields, testing::systemClock());

    TripSaveValues first = filledValues();
    first.driverName = u"Georgi"_qs;
    const Trip saved = runTask(colleagueRepository.updateTrip(first, loaded.id, loaded.tripNumber, loaded.updatedAt, true, true));
    EXPECT_EQ(saved.driverName, u"Georgi"_qs);
    // signIn returns the id of the user it signed in, so this shows that the save is put down to
    // the colleague and not to the creator.
    EXPECT_EQ(saved.lastModifiedBy, colleague);

    TripSaveValues second = filledValues();
    second.driverName = u"Stoyan"_qs;
    // The colleague's save has moved updatedAt on, so the revision sent here is out of date and
    // the write must be refused as a whole.
    EXPECT_THROW(runTask(repository->updateTrip(second, loaded.id, loaded.tripNumber, loaded.updatedAt, true, true)),
        RevisionConflictError);
    EXPECT_EQ(runTask(repository->fetchTrip(loaded.id, true))->driverName, u"Georgi"_qs) << "nothing was written";

    // With the revision it has now, the save goes through.
    EXPECT_EQ(runTask(repository->updateTrip(second, loaded.id, loaded.tripNumber, saved.updatedAt, true, true)).driverName,
        u"Stoyan"_qs);
}

TEST_F(TripsRepositoryTest, AnswerLostAfterCommitLeavesOneRow)
{
    // The row is committed but the client gets no answer, which looks like a failed save. Simply
    // sending it again could leave a second work order under the next number.
    seed.fault({{"kind", "drop_after_commit"}, {"method", "POST"}, {"path", "/rest/v1/trips"}});
    const Trip created = runTask(repository->createTripWithUniqueNumber(filledValues()));
    // Counted in the table itself, so a duplicate shows even if the repository returns just one
    // work order.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trips where company_id = $1"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"1"_qs);
    EXPECT_EQ(created.customerName, u"Acme Logistics"_qs);

    // The same for an update: the re-read finds the write applied.
    seed.fault({{"kind", "drop_after_commit"}, {"method", "PATCH"}, {"path", "/rest/v1/trips"}});
    TripSaveValues changed = filledValues();
    changed.driverName = u"After the drop"_qs;
    // The committed write has already replaced created.updatedAt, so repeating it with that
    // revision would conflict with the client's own change.
    EXPECT_EQ(runTask(repository->updateTrip(changed, created.id, created.tripNumber, created.updatedAt, true, true)).driverName,
        u"After the drop"_qs);
}

TEST_F(TripsRepositoryTest, HiddenColumnsAndMissingProcedureFallBack)
{
    // Saved while the schema is still complete; only the calls after the hiding have to do without
    // the column and the procedure.
    const Trip created = runTask(repository->createTripWithUniqueNumber(filledValues()));
    seed.hooks().service().post("/_standin/schema/hide", {{"column", "trips.actual_distance"}});
    seed.hooks().service().post("/_standin/schema/hide", {{"function", "complete_invoice_work_orders"}});
    // A new repository has learned nothing about the schema from the save above, so it meets the
    // missing parts by itself.
    TripsRepository fresh(*client, encryption.fields, testing::systemClock());
    const QList<Trip> trips = runTask(fresh.fetchTripsFirstStopWithin(Instant::nowUtc().addSecs(86400), Instant::fromUtcMicros(0),
        QDate(2026, 12, 18), QDate(2026, 12, 18)));
    // Getting the row at all shows that the read managed without the hidden column; the field is
    // then simply empty.
    ASSERT_EQ(trips.size(), 1);
    EXPECT_FALSE(trips[0].actualDistance);

    // The list names one work order three ways: with a leading blank, plainly, and beside an empty
    // id. None of this may make the call fail.
    runTask(fresh.completeInvoicedWorkOrders({u" "_qs + created.id, created.id, u""_qs}));
    const Trip completed = *runTask(fresh.fetchTrip(created.id, true));
    EXPECT_TRUE(isTripCompleted(completed));
    // Without the procedure the stops must still be completed one by one, each with its time, and
    // not just the work order's status.
    for (const TripActivity& stop : completed.activities) {
        EXPECT_TRUE(stop.isCompleted);
        EXPECT_TRUE(stop.completedAt);
    }
}

TEST_F(TripsRepositoryTest, ABackendWithoutThePredictiveEtaColumnSavesTheWorkOrderWithoutIt)
{
    const Json withSettings{{"predictive_eta_settings", Json::object()}};
    // The error counts as the missing column only if it is the schema cache's complaint, names
    // this column, and the row sent had it. The complaint may stand in the code or, under a plain
    // "400", in the message. PostgreSQL's own undefined-column code 42703 does not count, nor does
    // another column such as fuel_cost. With an empty row there is nothing to leave out, so a
    // second try would be the same.
    const struct {
        const char* code;
        const char* message;
        Json row;
        bool missing;
    } cases[] = {
        {"PGRST204", "Could not find the 'predictive_eta_settings' column of 'trips' in the schema cache", withSettings, true},
        {"400", "Could not find the 'predictive_eta_settings' column of 'trips' in the schema cache", withSettings, true},
        {"400", "PGRST204: predictive_eta_settings", withSettings, true},
        {"42703", "column trips.predictive_eta_settings does not exist", withSettings, false},
        {"PGRST204", "Could not find the 'fuel_cost' column of 'trips' in the schema cache", withSettings, false},
        {"PGRST204", "Could not find the 'predictive_eta_settings' column of 'trips' in the schema cache", Json::object(), false},
    };
    for (const auto& c : cases) {
        const BackendException error(QString::fromLatin1(c.code), QString::fromLatin1(c.message));
        EXPECT_EQ(isMissingPredictiveEtaColumnError(error, c.row), c.missing) << c.code << " " << c.message;
    }

    seed.hooks().service().post("/_standin/schema/hide", {{"column", "trips.predictive_eta_settings"}});
    TripSaveValues values = filledValues();
    TripPredictiveEtaSettings eta;
    // The settings have to be filled in, or the row would not carry the column and the save would
    // never meet the refusal.
    eta.enabled = true;
    eta.monitoredActivityTypes = {u"unloading"_qs};
    values.predictiveEtaSettings = eta;
    const Trip created = runTask(repository->createTripWithUniqueNumber(values));
    // The save went through and the settings were dropped, which the returned work order shows
    // instead of echoing what was asked for.
    EXPECT_FALSE(created.predictiveEtaSettings);
    values.driverName = u"Without the estimate"_qs;
    // The values still hold the settings, so the update has to get past the missing column just as
    // the insert did.
    const Trip updated = runTask(repository->updateTrip(values, created.id, created.tripNumber, created.updatedAt, true, true));
    EXPECT_EQ(updated.driverName, u"Without the estimate"_qs);
    // The refused attempt and the one without the column together leave a single row.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trips where company_id = $1"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"1"_qs);
}

} // namespace
} // namespace quorvane

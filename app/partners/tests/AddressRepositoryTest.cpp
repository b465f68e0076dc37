// The address book against the real local backend: the editor's create, update and delete with
// their states, the learning pass over saved work orders and its usage rows, the list procedure,
// literal searches, the customers' saved places kept by the work-order trigger, and confinement of
// all of it to the caller's company; the stop time zones of the backend function.

#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/RestQuery.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/tests/catalogue/TripStops.h"
#include "partners/api/AddressBookController.h"
#include "partners/api/AddressRepository.h"
#include "partners/api/AddressUsageRecorder.h"
#include "partners/api/StopTimeZoneService.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include "db/PgConnection.h"
#include "db/PgError.h"

#include <QUuid>

#include <thread>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;
using Json = nlohmann::json;

// Sets just the address and company; the other fields keep their defaults, so entries made from it
// carry no position.
StopAddress place(const QString& address, const QString& company)
{
    StopAddress p;
    p.address = address;
    p.companyName = company;
    return p;
}

// The tests use these ids as work orders mostly without a row in public.trips, since the usage
// rows accept a trip_id that matches no saved work order.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A null company becomes nullopt and "" becomes a present but empty string, so both forms of a
// missing name can be fed to the learning pass. By default the stop is at 08:05 with a fixed time
// and no position.
TripActivity stop(TripActivityType type, const char* company, const char* address, std::optional<double> lat = {},
                  std::optional<double> lng = {}, TimeType timeType = TimeType::fixed, const char* at = "2026-12-18T08:05:00")
{
    TripActivity s = testing::tripStop(type, address, testing::isoInstant(at), lat, lng);
    s.companyName = company ? std::optional<QString>(QString::fromUtf8(company)) : std::nullopt;
    s.timeType = timeType;
    return s;
}

// Each account has its own client, so both companies stay signed in side by side and a test can
// switch caller by switching repository.
struct Account {
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    QString companyId;
};

class AddressRepositoryTest : public ::testing::Test {
protected:
    // The companies come first because signing in needs their ids, and the repositories come last,
    // on clients that are already signed in. Both repositories share the one manual clock.
    void SetUp() override
    {
        a.companyId = seed.createCompany(u"Addresses A"_qs);
        b.companyId = seed.createCompany(u"Addresses B"_qs);
        signIn(a);
        signIn(b);
        repoA = std::make_unique<AddressRepository>(*a.client, clock);
        repoB = std::make_unique<AddressRepository>(*b.client, clock);
        customerA = customer(a.companyId, u"Acme"_qs);
    }

    void signIn(Account& account)
    {
        seed.signInMember(*account.client, account.companyId, u"addr"_qs);
    }

    // Writes through the seed and not through a signed-in client, so a test can make customers for
    // either company.
    QString customer(const QString& company, const QString& name)
    {
        return *seed.value(u"insert into public.customers (company_id, name) values ($1, $2) returning id"_qs,
                           Json::array({company.toStdString(), name.toStdString()}));
    }

    // Reads past the repository, so the assertions see the stored rows themselves. Ids and times
    // are cast to text to compare as plain strings, which the check for a newer last use relies
    // on.
    Json usages(const QString& addressId)
    {
        return seed.rows(u"select customer_id::text, activity_type, trip_id, usage_count, last_used_at::text "
                         "from public.address_customer_usages where address_id = $1 order by activity_type"_qs,
                         Json::array({addressId.toStdString()}));
    }

    // Members are destroyed in reverse order, so the repositories go before the accounts' clients
    // and the clock they were built on. Keep them declared after both.
    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    // Time stands still at this instant until a test calls advance, which is why a stored creation
    // time can be compared for equality.
    testing::ManualClock clock{*Instant::parseIso(u"2026-12-17T10:00:00Z")};
    Account a;
    Account b;
    std::unique_ptr<AddressRepository> repoA;
    std::unique_ptr<AddressRepository> repoB;
    QString customerA;
};

TEST_F(AddressRepositoryTest, ControllerCreatesUpdatesAndDeletesThroughBusyAndOneOutcome)
{
    AddressBookController controller(*repoA);
    QList<AddressBookOperationState> states;
    QObject::connect(&controller, &AddressBookController::stateChanged,
                     [&](const AddressBookOperationState& s) { states.append(s); });

    AddressFields fields;
    fields.companyName = u"Склад Юг"_qs;
    fields.address = u"ул. Околовръстен път 5, София"_qs;
    fields.lat = 42.65;
    fields.lng = 23.3;
    fields.comment = u"Рампа 3"_qs;
    fields.preferredTime = u"08:05:00"_qs;
    fields.preferredTimeType = u"slot"_qs;
    fields.slotEndTime = u"17:00:00"_qs;
    runTask(controller.createAddress(fields));
    // One operation reports exactly twice: busy, then its outcome. The outcome carries the saved
    // entry, so the test needs no second read.
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states[0], AddressBookOperationState::busy());
    ASSERT_TRUE(states[1].savedAddress) << states[1].errorMessage.value_or(QString()).toStdString();
    const Address created = *states[1].savedAddress;
    EXPECT_EQ(created.companyId, a.companyId) << "the company is filled in from the signed-in user";
    EXPECT_EQ(created.usageCount, 1);
    EXPECT_EQ(created.lastUsedComment, u"Рампа 3"_qs);
    EXPECT_EQ(created.createdAt.toUtc(), clock.now().toUtc());

    // With an hour between the two saves, an update that rewrote createdAt would give 11:00
    // instead of 10:00 and fail the comparison below.
    clock.advance(std::chrono::hours(1));
    fields.companyName = u"Склад Север"_qs;
    // The two resets leave the optionals empty, and an empty optional has to overwrite the stored
    // value: "Рампа 3" and 42.65 must both be gone after the update.
    fields.comment.reset();
    fields.lat.reset();
    runTask(controller.updateAddress(created.id, fields));
    ASSERT_TRUE(controller.state().savedAddress);
    const Address updated = *controller.state().savedAddress;
    EXPECT_EQ(updated.companyName, u"Склад Север"_qs);
    EXPECT_FALSE(updated.lastUsedComment) << "null is written, not skipped";
    EXPECT_FALSE(updated.lat);
    EXPECT_EQ(updated.createdAt, created.createdAt);
    EXPECT_EQ(updated.usageCount, 1);

    // Company B sees none of it and cannot delete it.
    EXPECT_FALSE(runTask(repoB->getAddressById(created.id)));
    // Deleting another company's entry raises no error, it just removes nothing. The proof is
    // therefore that A can still read the entry afterwards.
    runTask(repoB->deleteAddress(created.id));
    EXPECT_TRUE(runTask(repoA->getAddressById(created.id)));

    runTask(controller.deleteAddress(created.id));
    EXPECT_TRUE(controller.state().deleted);
    // Updating a deleted entry must end in an error and not quietly create the entry again.
    runTask(controller.updateAddress(created.id, fields));
    EXPECT_EQ(controller.state().errorMessage, u"Address not found"_qs);
    // Four operations so far (create, update, delete and the failed update) at two states each
    // make 8, so a failure also passes through busy.
    EXPECT_EQ(states.size(), 8);

    // A create the backend refuses ends in the failed state with the create message.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/addresses"}, {"code", "42501"}});
    // 42501 is PostgreSQL's code for insufficient privilege. The fault is limited to POST on this
    // path and is cleared before the checks. Only the start of the message is compared, because
    // the backend's own text follows it.
    runTask(controller.createAddress(fields));
    seed.clearFaults();
    ASSERT_TRUE(controller.state().errorMessage);
    EXPECT_TRUE(controller.state().errorMessage->startsWith(u"Failed to create address: "_qs))
        << controller.state().errorMessage->toStdString();
}

TEST_F(AddressRepositoryTest, LearningFromWorkOrdersAddsRefreshesAndCountsEachWorkOrderOnce)
{
    AddressUsageRecorder recorder(*repoA);
    Trip first;
    first.id = newId();
    first.customerId = customerA;
    // Of these five stops three become entries. The last two have an address but a null or empty
    // company name, and without a name a stop is skipped.
    first.activities = {stop(TripActivityType::loading, "Acme Sofia", "Sofia, Iskar 1"),
                        stop(TripActivityType::unloading, "Beta", "Varna, Port 2", 43.2, 27.9, TimeType::slot),
                        stop(TripActivityType::midpoint, "Fuel", "Burgas 3", 42.5, 27.4),
                        stop(TripActivityType::loading, nullptr, "No company"),
                        stop(TripActivityType::unloading, "", "Empty company")};
    runTask(recorder.recordTripAddressUsage(first));

    // Sorting by company name fixes the positions used below: 0 is Acme Sofia, 1 is Beta and 2 is
    // Fuel.
    const Json book = seed.rows(u"select company_name, address, lat, preferred_loading_time, "
                                "preferred_loading_time_type, preferred_loading_slot_end_time "
                                "from public.addresses where company_id = $1 order by company_name"_qs,
                                Json::array({a.companyId.toStdString()}));
    ASSERT_EQ(book.size(), 3u) << book.dump();
    EXPECT_EQ(book[0]["company_name"], "Acme Sofia");
    EXPECT_TRUE(book[0]["lat"].is_null()) << "a stop without a position still makes an entry";
    // The stop's 2026-12-18T08:05:00 is kept as the time of day alone, without date or seconds.
    EXPECT_EQ(book[0]["preferred_loading_time"], "08:05");
    // Beta is an unloading stop, yet its time kind lands in the preferred_loading columns: the
    // entry has one preferred time for both kinds of stop.
    EXPECT_EQ(book[1]["preferred_loading_time_type"], "slot");
    EXPECT_TRUE(book[1]["preferred_loading_slot_end_time"].is_null()) << "a slot without an end stores no end";

    // value(0) gives a default Address when nothing was found, so a missing entry shows up as an
    // empty id, which the assertion below catches, and not as an out-of-range read.
    const QString sofia = runTask(repoA->findByCompanyName(u"Acme Sofia"_qs)).value(0).id;
    const QString fuel = runTask(repoA->findByCompanyName(u"Fuel"_qs)).value(0).id;
    ASSERT_FALSE(sofia.isEmpty());
    EXPECT_EQ(usages(sofia).size(), 1u);
    EXPECT_TRUE(usages(fuel).empty()) << "midpoint stops count no use";

    // The same work order saved again: no second count, a newer last use.
    const std::string before = usages(sofia)[0]["last_used_at"];
    // Without this step a last use taken from the standing clock would be the same instant again,
    // and the refresh could not be told from no write at all.
    clock.advance(std::chrono::minutes(5));
    runTask(recorder.recordTripAddressUsage(first));
    ASSERT_EQ(usages(sofia).size(), 1u);
    EXPECT_NE(usages(sofia)[0]["last_used_at"].get<std::string>(), before);

    // A second work order at the same place: a position fills in, the time kind none clears the
    // time; a third without a position keeps it. Another letter case is another entry.
    Trip second;
    second.id = newId();
    second.customerId = customerA;
    // The first stop hits the existing entry, setting its position to 42.7 and its time kind to
    // none. The second differs only in letter case and must make an entry of its own.
    second.activities = {stop(TripActivityType::loading, "Acme Sofia", "Sofia, Iskar 1", 42.7, 23.3, TimeType::none),
                         stop(TripActivityType::loading, "acme sofia", "Sofia, Iskar 1")};
    runTask(recorder.recordTripAddressUsage(second));
    Trip third;
    third.id = newId();
    // This stop has the default fixed time and no position, so the entry's kind goes back to fixed
    // while the 42.7 from the work order before it stays.
    third.activities = {stop(TripActivityType::loading, "Acme Sofia", "Sofia, Iskar 1")};
    runTask(recorder.recordTripAddressUsage(third));
    const Address entry = *runTask(repoA->getAddressById(sofia));
    EXPECT_EQ(entry.lat, 42.7);
    EXPECT_EQ(entry.preferredLoadingTimeType, u"fixed"_qs) << "the latest work order's kind";
    EXPECT_EQ(runTask(repoA->findByCompanyName(u"acme sofia"_qs)).size(), 1);
    // The two rows belong to the first and second work orders. The third still refreshed the
    // entry, but a usage row needs a customer.
    EXPECT_EQ(usages(sofia).size(), 2u) << "the third work order has no customer";

    Trip cleared;
    cleared.id = newId();
    // The stop still carries the default 08:05, so the empty preferred time below comes from the
    // kind none and not from a missing time.
    cleared.activities = {stop(TripActivityType::loading, "Acme Sofia", "Sofia, Iskar 1", {}, {}, TimeType::none)};
    runTask(recorder.recordTripAddressUsage(cleared));
    const Address none = *runTask(repoA->getAddressById(sofia));
    EXPECT_EQ(none.preferredLoadingTimeType, u"none"_qs);
    EXPECT_FALSE(none.preferredLoadingTime);
    EXPECT_EQ(none.lat, 42.7);

    // The list counts work orders per entry and puts the most used first; B sees nothing.
    const QList<Address> list = runTask(repoA->fetchAddressesWithUsage());
    // Acme Sofia has two work orders; Beta and the lower-case entry have one each, and Fuel has
    // none but is shown as 1. Whichever of those three comes last, its count is 1.
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.first().id, sofia);
    EXPECT_EQ(list.first().usageCount, 2);
    EXPECT_EQ(list.last().usageCount, 1) << "an entry without uses counts 1";
    EXPECT_TRUE(runTask(repoB->fetchAddressesWithUsage()).isEmpty());

    // The usage rows come back with the customer's name.
    const QList<AddressCustomerUsage> rows = runTask(repoA->fetchCustomerUsages(sofia));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].customerName, u"Acme"_qs);
    EXPECT_EQ(rows[0].addressCompanyName, u"Acme Sofia"_qs);
    EXPECT_TRUE(runTask(repoB->fetchCustomerUsages(sofia)).isEmpty());
}

TEST_F(AddressRepositoryTest, UsageRowsAreUniquePerWorkOrderAndConfinedToTheCompany)
{
    const Address entry = runTask(repoA->upsertStopAddress(place(u"Plovdiv 1"_qs, u"Gamma"_qs)));
    const QString trip = newId();
    runTask(repoA->recordAddressCustomerUsage(u"loading"_qs, entry.id, customerA, trip));
    // A second pass that missed the first row's insert cannot count the work order again.
    RestQuery again = a.client->from(u"address_customer_usages"_qs);
    // Inserts the same entry, customer, kind and work order straight into the table, going round
    // whatever the repository checks first. The refusal has to come from the database itself.
    again.insert(Json{{"address_id", entry.id.toStdString()}, {"customer_id", customerA.toStdString()},
                      {"activity_type", "loading"}, {"trip_id", trip.toStdString()}});
    EXPECT_THROW(runTask(again.execute()), BackendException);
    EXPECT_EQ(usages(entry.id).size(), 1u);
    // Company B may not count a use of A's entry, nor of A's customer with its own entry.
    const Address own = runTask(repoB->upsertStopAddress(place(u"Ruse 1"_qs, u"Delta"_qs)));
    EXPECT_THROW(runTask(repoB->recordAddressCustomerUsage(u"loading"_qs, entry.id, customer(b.companyId, u"B1"_qs), trip)),
                 BackendException);
    EXPECT_THROW(runTask(repoB->recordAddressCustomerUsage(u"loading"_qs, own.id, customerA, trip)), BackendException);
    // Deleting the entry removes its usage rows.
    runTask(repoA->deleteAddress(entry.id));
    EXPECT_TRUE(usages(entry.id).empty());
}

// The list's counts follow the uses as they are written, changed and removed: a work order counts
// once per entry however many customers and kinds it used it for, and a use for another
// company's customer (written past the rule) counts for nothing.
TEST_F(AddressRepositoryTest, TheListsCountsFollowTheUsesAsTheyAreWritten)
{
    const Address north = runTask(repoA->upsertStopAddress(place(u"North 1"_qs, u"North"_qs)));
    const Address south = runTask(repoA->upsertStopAddress(place(u"South 1"_qs, u"South"_qs)));
    const QString second = customer(a.companyId, u"Second"_qs);
    const QString foreign = customer(b.companyId, u"Foreign"_qs);
    const QString t1 = newId(), t2 = newId(), t3 = newId(), t4 = newId();
    // Gives each entry as its name and count in list order, so one comparison checks the numbers
    // and the sorting together.
    const auto counts = [&] {
        QStringList shown;
        for (const Address& entry : runTask(repoA->fetchAddressesWithUsage()))
            shown.append(entry.companyName + u' ' + QString::number(entry.usageCount));
        return shown;
    };
    // Inserts through the seed because the signed-in path refuses a use that pairs an entry with
    // another company's customer, and this test needs such a row.
    const auto use = [&](const Address& entry, const QString& customerId, const char* kind, const QString& trip) {
        seed.exec(u"insert into public.address_customer_usages (address_id, customer_id, activity_type, trip_id) values ($1, $2, $3, $4)"_qs,
            Json::array({entry.id.toStdString(), customerId.toStdString(), kind, trip.toStdString()}));
    };
    // North gets four rows but two work orders: t1 three times, by two customers and in two kinds,
    // and t2 once, so it counts 2. South has t3, while t4 belongs to the foreign customer, so it
    // counts 1.
    use(north, customerA, "loading", t1);
    use(north, second, "loading", t1);
    use(north, customerA, "unloading", t1);
    use(north, customerA, "loading", t2);
    use(south, customerA, "loading", t3);
    use(south, foreign, "loading", t4);
    EXPECT_EQ(counts(), (QStringList{u"North 2"_qs, u"South 1"_qs}));
    // Moving the t2 row must change both entries: North drops to t1 alone, and South rises to t3
    // and t2. The order of the list turns round with the counts.
    seed.exec(u"update public.address_customer_usages set address_id = $2 where address_id = $1 and trip_id = $3"_qs,
        Json::array({north.id.toStdString(), south.id.toStdString(), t2.toStdString()}));
    EXPECT_EQ(counts(), (QStringList{u"South 2"_qs, u"North 1"_qs}));
    // North goes from one work order to none, yet the list reads as before because the shown count
    // does not go below 1.
    seed.exec(u"delete from public.address_customer_usages where address_id = $1"_qs, Json::array({north.id.toStdString()}));
    EXPECT_EQ(counts(), (QStringList{u"South 2"_qs, u"North 1"_qs})) << "an entry without uses counts 1";
    seed.exec(u"delete from public.customers where id = $1"_qs, Json::array({customerA.toStdString()}));
    QStringList left = counts();
    // South keeps only the foreign customer's row, which counts for nothing, so both entries show
    // 1. With equal counts their order rests on other columns, so it is sorted away here.
    left.sort();
    EXPECT_EQ(left, (QStringList{u"North 1"_qs, u"South 1"_qs})) << "the uses of a removed customer went with it";
}

// Two work orders saved at once that use one entry: the second save waits for the first's count
// instead of failing on the entry's key, and the entry counts both.
TEST_F(AddressRepositoryTest, TwoSavesUsingOneEntryAtOnceBothGoThroughAndBothCount)
{
    const Address entry = runTask(repoA->upsertStopAddress(place(u"Dock 1"_qs, u"Dock"_qs)));
    // Three connections are needed: two for transactions that overlap, and a third that can still
    // run queries while one of those is blocked.
    const std::unique_ptr<backend::PgConnection> first = testing::accountBackend().superuser();
    const std::unique_ptr<backend::PgConnection> second = testing::accountBackend().superuser();
    const std::unique_ptr<backend::PgConnection> watcher = testing::accountBackend().superuser();
    // Each add returns the placeholder that is joined into the SQL, while the value itself travels
    // in p. The same p must therefore go to exec with the text.
    const auto use = [&](backend::PgConnection& db, const QString& trip) {
        backend::PgParams p;
        const QByteArray address = p.add(entry.id);
        const QByteArray customerId = p.add(customerA);
        const QByteArray tripId = p.add(trip);
        db.exec("INSERT INTO public.address_customer_usages (address_id, customer_id, activity_type, trip_id) VALUES ("
                + address + "::uuid, " + customerId + "::uuid, 'loading', " + tripId + ")", p);
    };
    // Asked for before the thread starts, because from then on this connection belongs to the
    // thread and may be blocked.
    const QByteArray secondPid = second->exec("SELECT pg_backend_pid()::text").text(0, 0).toUtf8();
    first->exec("BEGIN");
    // The transaction stays open after this insert, so it holds its lock on the entry's count. The
    // two saves use different work order ids, so the usage rows themselves do not clash.
    use(*first, newId());
    std::string secondError;
    std::thread secondSave([&] {
        // An exception that leaves a std::thread ends the whole program, so the database error is
        // caught here and kept as text. The test reads that text only after join, so the string
        // needs no lock.
        try {
            second->exec("BEGIN");
            use(*second, newId());
            second->exec("COMMIT");
        } catch (const backend::PgError& e) {
            secondError = e.sqlState().toStdString() + " " + e.what();
        }
    });
    // The first commits only once the second waits on it.
    const auto secondWaits = [&] {
        // wait_event_type is 'Lock' while a backend waits for a lock held by another transaction.
        // It is asked on the third connection because the second is stuck inside its own call.
        return watcher->exec("SELECT count(*)::text FROM pg_stat_activity WHERE pid = " + secondPid + " AND wait_event_type = 'Lock'")
                   .text(0, 0) == u"1"_qs;
    };
    bool waited = false;
    // Polls up to 2000 times with 5 ms pauses, about ten seconds, and stops at the first sighting.
    // If the wait is never seen the loop still ends, and the failure is reported after the thread
    // has been joined.
    for (int i = 0; i < 2000 && !(waited = secondWaits()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The commit must come before the join: the second save cannot finish while the first holds
    // the lock, so the other order would hang the test.
    first->exec("COMMIT");
    secondSave.join();
    EXPECT_TRUE(waited) << "the second save never waited on the first";
    EXPECT_EQ(secondError, "");
    backend::PgParams p;
    const QByteArray address = p.add(entry.id);
    // Reads the stored count itself, since the list would show an entry without uses as 1 and
    // could blur a lost count.
    EXPECT_EQ(watcher->exec("SELECT trips::text FROM app.address_trip_counts WHERE address_id = " + address + "::uuid", p).text(0, 0),
        u"2"_qs);
}

// Entries used as much and as lately come by company name, then address: the same ten make the cut
// and in one order, whatever order they were written in.
TEST_F(AddressRepositoryTest, EqualSearchMatchesComeByNameThenAddress)
{
    // Writes 24 entries in the reverse of the expected order, all with the same use count and
    // time. Integer division makes pairs: i = 23 gives "Tie 11 / Street 1" and i = 0 gives "Tie 00
    // / Street 0". The padding to two digits makes text order match number order.
    seed.exec(u"insert into public.addresses (company_id, company_name, address, usage_count, last_used_at) "
              "select $1, 'Tie ' || lpad((i / 2)::text, 2, '0'), 'Street ' || (i % 2), 3, '2026-04-01T00:00:00Z' "
              "from generate_series(23, 0, -1) i"_qs,
              Json::array({a.companyId.toStdString()}));
    QStringList found;
    for (const Address& entry : runTask(repoA->searchByCompanyName(u"tie"_qs)))
        found << entry.companyName + u" / "_qs + entry.address;
    // Ten of the 24 come back, that is both streets of the names 00 to 04. A cut made before
    // sorting by name would bring in others.
    EXPECT_EQ(found, (QStringList{u"Tie 00 / Street 0"_qs, u"Tie 00 / Street 1"_qs, u"Tie 01 / Street 0"_qs,
                         u"Tie 01 / Street 1"_qs, u"Tie 02 / Street 0"_qs, u"Tie 02 / Street 1"_qs, u"Tie 03 / Street 0"_qs,
                         u"Tie 03 / Street 1"_qs, u"Tie 04 / Street 0"_qs, u"Tie 04 / Street 1"_qs}));
}

TEST_F(AddressRepositoryTest, ListStopsAtItsLimitAndSearchesTakeTheTextLiterally)
{
    // Makes one entry more than the list returns. Co 1 was used a minute ago and Co 101 longest
    // ago, so Co 101 is the one cut off.
    seed.exec(u"insert into public.addresses (company_id, company_name, address, last_used_at) "
              "select $1, 'Co ' || i, 'Street ' || i, now() - i * interval '1 minute' from generate_series(1, 101) i"_qs,
              Json::array({a.companyId.toStdString()}));
    const QList<Address> list = runTask(repoA->fetchAddressesWithUsage());
    ASSERT_EQ(list.size(), 100);
    EXPECT_EQ(list.first().companyName, u"Co 1"_qs) << "most recently used first among equals";
    EXPECT_EQ(runTask(repoA->fetchAddressesWithUsage(50)).size(), 50);

    // Made in pairs that only a literal search tells apart: as a pattern, "100%" would also match
    // "1000 Logistics", and "a_b" would also match "AxB 4".
    runTask(repoA->upsertStopAddress(place(u"Main 1"_qs, u"100% Logistics"_qs)));
    runTask(repoA->upsertStopAddress(place(u"Main 2"_qs, u"1000 Logistics"_qs)));
    runTask(repoA->upsertStopAddress(place(u"A_B 3"_qs, u"Under_score"_qs)));
    runTask(repoA->upsertStopAddress(place(u"AxB 4"_qs, u"Underxscore"_qs)));
    const QList<Address> percent = runTask(repoA->searchByCompanyName(u"100%"_qs));
    ASSERT_EQ(percent.size(), 1);
    EXPECT_EQ(percent[0].companyName, u"100% Logistics"_qs);
    EXPECT_EQ(runTask(repoA->searchByCompanyName(u"LOGISTICS"_qs)).size(), 2);
    EXPECT_EQ(runTask(repoA->searchByAddressText(u"a_b"_qs)).size(), 1);
    // Thirteen names contain this text: Co 1, Co 10 to Co 19, Co 100 and Co 101. The result is cut
    // to 10.
    EXPECT_EQ(runTask(repoA->searchByCompanyName(u"Co 1"_qs)).size(), 10) << "at most 10";
    EXPECT_TRUE(runTask(repoB->searchByCompanyName(u"Co"_qs)).isEmpty());

    // The book's search reads past the list's 100: name, address and comment, whatever the case,
    // the text taken literally, in the list's order, another company's book never.
    seed.exec(u"update public.addresses set last_used_comment = 'Ramp Ж' where company_id = $1 and company_name = 'Co 101'"_qs,
        Json::array({a.companyId.toStdString()}));
    // Co 101 lies outside the first 100 entries, so finding it shows that the search does not
    // merely filter the list. "ramp ж" against the stored 'Ramp Ж' checks that case is ignored
    // beyond ASCII letters, and "Co 10" comes back most recently used first.
    const struct {
        QString text;
        QStringList names;
    } cases[] = {
        {u"co 101"_qs, {u"Co 101"_qs}},
        {u"STREET 101"_qs, {u"Co 101"_qs}},
        {u"ramp ж"_qs, {u"Co 101"_qs}},
        {u"100%"_qs, {u"100% Logistics"_qs}},
        {u"a_b"_qs, {u"Under_score"_qs}},
        {u"Co 10"_qs, {u"Co 10"_qs, u"Co 100"_qs, u"Co 101"_qs}},
        {u"nowhere"_qs, {}},
    };
    for (const auto& [text, names] : cases) {
        QStringList found;
        for (const Address& entry : runTask(repoA->searchAddressBook(text)))
            found << entry.companyName;
        EXPECT_EQ(found, names) << text.toStdString();
        EXPECT_TRUE(runTask(repoB->searchAddressBook(text)).isEmpty()) << text.toStdString();
    }
    // The book now holds 105 entries, the 101 numbered ones and four more, so an empty text is
    // also held to the list's limit.
    EXPECT_EQ(runTask(repoA->searchAddressBook(QString())).size(), 100) << "no text: the list";
}

// The company's places that a stop's search offers are those of its own customers: a place that
// names the company beside another company's customer is never offered.
TEST_F(AddressRepositoryTest, TheCompanysPlaceSearchOffersOnlyThePlacesOfItsOwnCustomers)
{
    const QString ours = customer(a.companyId, u"Ours"_qs);
    const QString theirs = customer(b.companyId, u"Theirs"_qs);
    // Both rows name company A and differ in whose customer they belong to, so a search filtering
    // on the row's company_id alone would offer both.
    for (const auto& [customerId, address] : {std::pair{ours, "Ruse, Dunav 1"}, std::pair{theirs, "Ruse, Dunav 2"}})
        seed.exec(u"insert into public.customer_saved_addresses (customer_id, company_id, address) values ($1, $2, $3)"_qs,
            Json::array({customerId.toStdString(), a.companyId.toStdString(), address}));
    CustomersRepository customers(*a.client, encryption.fields, testing::systemClock());
    // "Dunav 2" matches just the foreign customer's place, so the answer must be empty. The empty
    // text checks that the rule also holds when there is nothing to match.
    const struct {
        const char* what;
        QString text;
        QList<QString> offered;
    } cases[] = {
        {"a text both hold", u"dunav"_qs, {u"Ruse, Dunav 1"_qs}},
        {"the other's place alone", u"Dunav 2"_qs, {}},
        {"no text", QString(), {u"Ruse, Dunav 1"_qs}},
    };
    for (const auto& c : cases) {
        QList<QString> offered;
        // No customer is given here, which makes this the search across the whole company.
        for (const CustomerSavedAddress& place : runTask(customers.searchSavedAddresses(std::nullopt, c.text, a.companyId)))
            offered.append(place.address);
        EXPECT_EQ(offered, c.offered) << c.what;
    }
}

TEST_F(AddressRepositoryTest, CustomerSavedAddressesFollowTheWorkOrdersAndAreReadOnly)
{
    // Saving an id that exists updates its activities and customer, so a second call with the same
    // id acts as an edit of the work order. The saved places change as a result of these writes
    // alone.
    const auto saveTrip = [&](const QString& id, const QString& customerId, const Json& activities) {
        seed.exec(u"insert into public.trips (id, company_id, trip_number, customer_id, activities) "
                  "values ($1::uuid, $2, $1::text, $3, $4::jsonb) on conflict (id) do update "
                  "set activities = excluded.activities, customer_id = excluded.customer_id, updated_at = now()"_qs,
                  Json::array({id.toStdString(), a.companyId.toStdString(), customerId.toStdString(), activities.dump()}));
    };
    const QString t1 = newId();
    const QString t2 = newId();
    // The third stop's address is just spaces and makes no place, so this work order contributes
    // two.
    saveTrip(t1, customerA,
             Json::array({Json{{"address", "Sofia, Iskar 1"}, {"company_name", "Old name"}, {"lat", 42.1}, {"lng", 23.1}},
                          Json{{"address", "Varna 2"}, {"company_name", nullptr}},
                          Json{{"address", "  "}}}));
    // The same address again, with a newer company name but a null position. The place takes "New
    // name" from this work order and keeps 42.1 from the earlier one, so t2 must be saved after
    // t1.
    saveTrip(t2, customerA,
             Json::array({Json{{"address", "Sofia, Iskar 1"}, {"company_name", "New name"}, {"lat", nullptr}}}));
    // Reads through the given client, so what comes back is what that account may see. Sorting by
    // address puts the Sofia place before "Varna 2".
    const auto saved = [&](BackendClient& client) {
        RestQuery query = client.from(u"customer_saved_addresses"_qs);
        query.select().order(u"address"_qs);
        return runTask(query.execute());
    };
    Json rows = saved(*a.client);
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    EXPECT_EQ(rows[0]["address"], "Sofia, Iskar 1");
    EXPECT_EQ(rows[0]["usage_count"], 2);
    EXPECT_EQ(rows[0]["location_company_name"], "New name");
    EXPECT_EQ(rows[0]["lat"], 42.1) << "the latest stop that had a position";
    EXPECT_EQ(rows[1]["usage_count"], 1);
    EXPECT_TRUE(saved(*b.client).empty());

    // The suggestions' reads: per customer with a literal text, or the company's.
    CustomersRepository customers(*a.client, encryption.fields, testing::systemClock());
    const QList<CustomerSavedAddress> iskar = runTask(customers.searchSavedAddresses(customerA, u"ISKAR"_qs, std::nullopt));
    ASSERT_EQ(iskar.size(), 1);
    EXPECT_EQ(iskar[0].usageCount, 2);
    // Taken as a pattern, "%" would match both places; taken literally it matches neither.
    EXPECT_TRUE(runTask(customers.searchSavedAddresses(customerA, u"%"_qs, std::nullopt)).isEmpty());
    EXPECT_EQ(runTask(customers.searchSavedAddresses(customerA, QString(), std::nullopt)).size(), 2);
    EXPECT_EQ(runTask(customers.searchSavedAddresses(std::nullopt, QString(), a.companyId)).size(), 2);
    CustomersRepository ofB(*b.client, encryption.fields, testing::systemClock());
    EXPECT_TRUE(runTask(ofB.searchSavedAddresses(customerA, QString(), std::nullopt)).isEmpty());

    // The work order moves to another customer: its places leave the first customer.
    const QString other = customer(a.companyId, u"Other"_qs);
    // This save changes the customer and also drops the Sofia stop. The first customer keeps Sofia
    // from t2 alone, so its count falls from 2 to 1, and "Varna 2" now belongs to the other
    // customer.
    saveTrip(t1, other, Json::array({Json{{"address", "Varna 2"}}}));
    rows = saved(*a.client);
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    EXPECT_EQ(rows[0]["usage_count"], 1);
    EXPECT_EQ(rows[1]["customer_id"], other.toStdString());

    // Read only for the application.
    RestQuery insert = a.client->from(u"customer_saved_addresses"_qs);
    // Customer and company are the caller's own, so the refusal is not due to another company's
    // data.
    insert.insert(Json{{"customer_id", customerA.toStdString()}, {"company_id", a.companyId.toStdString()},
                       {"address", "Forged"}});
    EXPECT_THROW(runTask(insert.execute()), BackendException);
    // t2 was the last work order using the Sofia place, so the place goes with it, while "Varna 2"
    // stays through t1.
    seed.exec(u"delete from public.trips where id = $1"_qs, Json::array({t2.toStdString()}));
    rows = saved(*a.client);
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    EXPECT_EQ(rows[0]["address"], "Varna 2");
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

TEST_F(AddressRepositoryTest, StopTimeZonesComeFromTheBackendFunction)
{
    StopTimeZoneService service(*a.client);
    // The indexes used below are 0, 3 and 4, with a gap, so a result numbered by its position in
    // the answer would not pass.
    const auto request = [](qint64 index, double lat, double lng) {
        StopTimeZoneRequest r;
        r.activityIndex = index;
        r.lat = lat;
        r.lng = lng;
        return r;
    };
    // Sofia, Berlin, and the middle of the Atlantic, which no town is near: left out.
    const QList<StopTimeZoneResult> zones =
        runTask(service.resolve({request(0, 42.6977, 23.3219), request(3, 52.52, 13.405), request(4, 30.0, -40.0)}));
    // A stop without a zone is missing from the answer and not returned empty, so results must be
    // matched to stops by activityIndex and not by position.
    ASSERT_EQ(zones.size(), 2);
    EXPECT_EQ(zones[0].activityIndex, 0);
    EXPECT_EQ(zones[0].timeZone, u"Europe/Sofia"_qs);
    EXPECT_EQ(zones[1].activityIndex, 3);
    EXPECT_EQ(zones[1].timeZone, u"Europe/Berlin"_qs);

    // No stops: no call at all, so even a client that reaches nothing answers.
    auto offline = testing::newBackendClient();
    // This client never signs in. The empty request must return before using it, while a request
    // with a stop must throw and not pass off the refusal as an empty result.
    StopTimeZoneService unreachable(*offline);
    EXPECT_TRUE(runTask(unreachable.resolve({})).isEmpty());
    // Without a signed-in user the function refuses, and the failure reaches the caller.
    EXPECT_THROW(runTask(unreachable.resolve({request(0, 42.6977, 23.3219)})), FunctionException);
}

} // namespace
} // namespace quorvane

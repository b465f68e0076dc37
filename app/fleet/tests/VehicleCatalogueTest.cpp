// The make and model catalogue against the fake reference-data service on 127.0.0.1: item reading,
// merging of the two truck classes, a failing class, malformed XML, an answer past the time limit,
// and a make key percent-encoded into the path.

#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "fleet/logic/VehicleCatalogue.h"
#include "testing/RunTask.h"
#include "testing/fakes/VehicleReferenceFake.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorvane {
namespace {

using testing::runTask;
using Item = testing::VehicleReferenceFake::Item;

// Runs VehicleReferenceDataClient against a fake server, after checking the plain functions that
// need none. The fake is first given makes, models or faults for each vehicle class, then runTask
// drives a request of the client to its end and the list or the error text is compared. The faults
// stay set in the fake, so within a test the good answers are read before the failing ones. The
// last test does not wait for an answer: it starts a request and destroys the client under it.
TEST(VehicleCatalogueTest, ItemsAreReadByTheirDescriptions)
{
    // Each item is a key, a local description and a second description. The first one that is not
    // empty becomes the name, with the spaces around it removed: " Volvo " wins over VOLVO TRUCKS.
    const QByteArray xml = testing::VehicleReferenceFake::itemsXml({{u"VOLVO"_qs, u" Volvo "_qs, u"VOLVO TRUCKS"_qs},
        {u"DAF"_qs, u""_qs, u" DAF Trucks "_qs}, {u"MAN"_qs, {}, {}}});
    const QList<VehicleMakeOption> items = parseReferenceItems(xml);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], (VehicleMakeOption{u"VOLVO"_qs, u"Volvo"_qs}));
    EXPECT_EQ(items[1], (VehicleMakeOption{u"DAF"_qs, u"DAF Trucks"_qs})) << "an empty local description gives way";
    EXPECT_EQ(items[2], (VehicleMakeOption{u"MAN"_qs, u"MAN"_qs})) << "no description: the key";
    // An item that is never closed must raise an error; an empty list would look like a class
    // without makes.
    EXPECT_THROW(parseReferenceItems("<reference:item key=\"x\">"), FormatError);

    EXPECT_EQ(makesClassForKind(u"trailer"_qs), u"Trailer"_qs);
    EXPECT_EQ(makesClassForKind(u"car"_qs), u"Car"_qs);
    // No kind at all is treated as a truck and gets the heavier class.
    EXPECT_EQ(makesClassForKind(QString()), u"TruckOver7500"_qs);
    EXPECT_EQ(makeAliasKey(u"MERCEDES-BENZ"_qs), u"MERCEDES_BENZ"_qs);
    EXPECT_EQ(makeAliasKey(u"Tatra"_qs), u"Tatra"_qs);
    EXPECT_EQ(builtInModels(u"DAF"_qs).last(), u"XG+"_qs);
}

TEST(VehicleCatalogueTest, TruckClassesMergeAndFailuresAreNamed)
{
    testing::FakeHttpServer server;
    testing::VehicleReferenceFake fake(server);
    fake.setMakes(u"TruckOver7500"_qs, {{u"VOLVO"_qs, u"Volvo"_qs, {}}, {u"DAF"_qs, u"DAF"_qs, {}}});
    // VOLVO differs from the Volvo above only in letter case, so the merge counts them as one make
    // and keeps the first, with the key VOLVO and not VOLVO_VAN.
    fake.setMakes(u"VanUpTo7500"_qs, {{u"VOLVO_VAN"_qs, u"VOLVO"_qs, {}}, {u"IVECO"_qs, u"Iveco"_qs, {}}});
    fake.setModels(u"TruckOver7500"_qs, u"MERCEDES BENZ/X"_qs, {{u"A"_qs, u"Actros"_qs, {}}, {u"B"_qs, u"atego"_qs, {}}});
    fake.setModels(u"VanUpTo7500"_qs, u"MERCEDES BENZ/X"_qs, {{u"S"_qs, u"Sprinter"_qs, {}}, {u"A2"_qs, u"ACTROS"_qs, {}}});
    VehicleReferenceDataClient client(server.url(u"/refdata"_qs), SystemClock::instance(), std::chrono::milliseconds(2000));

    const QList<VehicleMakeOption> makes = runTask(client.truckMakes());
    QStringList names;
    for (const VehicleMakeOption& make : makes)
        names.append(make.name);
    EXPECT_EQ(names, (QStringList{u"DAF"_qs, u"Iveco"_qs, u"Volvo"_qs})) << "the first of each name, by lower-cased name";
    EXPECT_EQ(makes[2].key, u"VOLVO"_qs);
    EXPECT_EQ(server.lastRequest().header("Accept"), "application/xml");
    EXPECT_EQ(server.lastRequest().header("Accept-Encoding"), "gzip");

    // ACTROS is dropped as a repeat of Actros. Sorting by lower-cased name puts atego before
    // Sprinter; a plain comparison would put it last, as small letters come after capitals.
    EXPECT_EQ(runTask(client.truckModels(u"MERCEDES BENZ/X"_qs)),
        (QList<VehicleModelEntry>{{u"Actros"_qs}, {u"atego"_qs}, {u"Sprinter"_qs}}));
    // Left as it is, the slash would split the key into two path segments and ask for a different
    // make.
    EXPECT_TRUE(server.lastRequest().target.contains("/makes/MERCEDES%20BENZ%2FX/models")) << server.lastRequest().target.toStdString();
    EXPECT_TRUE(runTask(client.truckModels(u"NOBODY"_qs)).isEmpty()) << "classes without the make count as empty";

    // Takes the task over, runs it and returns the error text. An empty string means that nothing
    // was thrown, which matches none of the texts expected below; an exception of another type
    // passes through and fails the test.
    const auto failure = [&](QCoro::Task<QList<VehicleMakeOption>> task) -> QString {
        try {
            runTask(std::move(task));
        } catch (const AppError& error) {
            return error.message();
        }
        return {};
    };
    // The heavier class still answers with its two makes, yet the call must fail as a whole and
    // not return a partial list.
    fake.failClass(u"VanUpTo7500"_qs);
    EXPECT_EQ(failure(client.truckMakes()), u"Error fetching makes: Failed to load makes: 503"_qs) << "both classes are required";
    fake.malformed(u"Car"_qs);
    EXPECT_TRUE(failure(client.fetchMakes(u"Car"_qs)).startsWith(u"Error fetching makes: Invalid XML"_qs));
    // The answer is held back for 2000 ms, ten times this client's limit of 200 ms. Only the start
    // of the message is compared, so the wording of a timeout stays free.
    VehicleReferenceDataClient hasty(server.url(u"/refdata"_qs), SystemClock::instance(), std::chrono::milliseconds(200));
    fake.slow(u"Trailer"_qs, std::chrono::milliseconds(2000));
    EXPECT_TRUE(failure(hasty.fetchMakes(u"Trailer"_qs)).startsWith(u"Error fetching makes: "_qs));
}

TEST(VehicleCatalogueTest, AMissingClassAndAKeyWithUrlCharactersStayInTheirPlace)
{
    testing::FakeHttpServer server;
    testing::VehicleReferenceFake fake(server);
    fake.setModels(u"TruckOver7500"_qs, u"A/B?C#D"_qs, {{u"M"_qs, u"Model"_qs, {}}});
    // A 404 is an error when a class's makes are read, whereas truckModels takes a class that
    // lacks the make as empty and goes on.
    fake.failClass(u"Car"_qs, 404);
    VehicleReferenceDataClient client(server.url(u"/refdata"_qs), SystemClock::instance(), std::chrono::milliseconds(2000));
    // The key is one path segment: "/", "?" and "#" arrive encoded, nothing of it becomes a query.
    EXPECT_EQ(runTask(client.truckModels(u"A/B?C#D"_qs)), (QList<VehicleModelEntry>{{u"Model"_qs}}));
    EXPECT_TRUE(server.lastRequest().target.contains("/makes/A%2FB%3FC%23D/models")) << server.lastRequest().target.toStdString();
    try {
        runTask(client.fetchMakes(u"Car"_qs));
        // Reached only when nothing was thrown; without this line a successful read would pass the
        // test unnoticed.
        ADD_FAILURE() << "a class the service does not know was read";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), u"Error fetching makes: Failed to load makes: 404"_qs);
    }
}

// Unlike runTask this does not wait: the coroutine starts with the call, pauses at the request and
// writes the error text when the request ends. The optional behind the pointer must therefore
// outlive the request.
QCoro::Task<void> failureInto(QCoro::Task<QList<VehicleMakeOption>> task, std::optional<QString>* failure)
{
    try {
        co_await std::move(task);
    } catch (const AppError& error) {
        *failure = error.message();
    }
}

TEST(VehicleCatalogueTest, AClientThatGoesEndsItsRequestsAsCancelled)
{
    testing::FakeHttpServer server;
    testing::VehicleReferenceFake fake(server);
    // Long enough that the request is surely still open when the client goes.
    fake.slow(u"Trailer"_qs, std::chrono::seconds(60));
    auto client = std::make_unique<VehicleReferenceDataClient>(server.url(u"/refdata"_qs), SystemClock::instance());
    std::optional<QString> failure;
    auto fetch = failureInto(client->fetchMakes(u"Trailer"_qs), &failure);
    // The request must have reached the server first, otherwise the test would cancel something
    // that was never sent.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_FALSE(failure);
    // No event loop runs between this line and the check, so the waiting coroutine must be resumed
    // with its error from within the destruction itself.
    client.reset();
    EXPECT_EQ(failure, u"Error fetching makes: The request was cancelled"_qs) << "at once, not after the answer";
}

} // namespace
} // namespace quorvane

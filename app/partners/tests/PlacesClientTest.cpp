// The place-search client against the fake service on 127.0.0.1: requests as sent, the statuses
// and failures mapped to their messages, the postal code worked into addresses and completed by
// the reverse lookup (with its country check and its 5 s limit), the 10 s deadline of a stalled
// answer, and the key kept out of every error.

#include "core/backend/NetworkHttpClient.h"
#include "partners/api/PlaceComponents.h"
#include "partners/api/PlacesClient.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RefusedPort.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/PlacesFake.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::FakeHttpServer;
using testing::PlacesFake;
using testing::runTask;

// The members are built in declaration order and destroyed in reverse, and that order matters: the
// fake attaches to the server, and the client takes the server's base URL and the clock. Requests
// travel over a real local connection, but the client measures its deadlines on the manual clock,
// so a test decides when they run out.
struct ClientFixture {
    FakeHttpServer server;
    PlacesFake fake{server};
    testing::ManualClock clock;
    PlacesClient client{std::make_shared<NetworkHttpClient>(), clock, server.baseUrl(),
                        QString::fromLatin1(PlacesFake::kKey)};
};

// The failure of `task` as message and details; fails the test when it succeeds.
template <typename T>
std::pair<QString, QString> failureOf(QCoro::Task<T> task)
{
    // Only GooglePlacesException is turned into a result. Another exception type leaves the helper
    // and fails the calling test by itself, so an unmapped transport or parsing error can't pass
    // as an expected failure.
    try {
        runTask(std::move(task));
    } catch (const GooglePlacesException& e) {
        return {e.message(), e.details()};
    }
    // ADD_FAILURE records the failure and goes on, which a function with a return value needs:
    // FAIL() returns without a value and wouldn't compile here. The caller then compares empty
    // strings.
    ADD_FAILURE() << "no GooglePlacesException";
    return {};
}

TEST(PlacesClient, AutocompleteSendsItsQueryAndKeepsTheFirstPredictions)
{
    ClientFixture f;
    EXPECT_TRUE(runTask(f.client.autocomplete(QString(), u"en"_qs, 5)).isEmpty());
    EXPECT_TRUE(f.server.requests().isEmpty()) << "an empty input sends nothing";

    const QList<GooglePlacePrediction> all = runTask(f.client.autocomplete(u"bulgaria"_qs, u"en"_qs, 5, kDefaultPlaceBias));
    EXPECT_EQ(all.size(), 4);
    const testing::HttpRequest& sent = f.server.lastRequest();
    EXPECT_EQ(sent.path, QString::fromLatin1(PlacesFake::kAutocompletePath));
    // Location and radius come from the bias argument alone. The later call without a bias must
    // leave the location out of its query.
    EXPECT_EQ(sent.queryValue(u"location"_qs), u"50.8503,4.3517"_qs);
    EXPECT_EQ(sent.queryValue(u"radius"_qs), u"50000"_qs);
    EXPECT_EQ(sent.query.queryItems().first().first, u"input"_qs);
    EXPECT_TRUE(sent.headers.size() > 0);

    // The same text gave four predictions under a limit of 5, so a limit of 1 has to cut the list,
    // and the place kept must be the one that came first.
    const QList<GooglePlacePrediction> one = runTask(f.client.autocomplete(u"bulgaria"_qs, u"en"_qs, 1));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].placeId, all[0].placeId);
    EXPECT_FALSE(f.server.lastRequest().query.hasQueryItem(u"location"_qs));
    EXPECT_TRUE(runTask(f.client.autocomplete(u"Atlantis"_qs, u"en"_qs, 5)).isEmpty()) << "ZERO_RESULTS";
    // Text with "&" and "#" goes as one encoded value.
    runTask(f.client.autocomplete(u"A&B #1 !zero"_qs, u"bg"_qs, 5));
    // Left unencoded, "&" would begin another parameter and "#" would begin the fragment, so the
    // server would read the input as just "A".
    EXPECT_EQ(f.server.lastRequest().queryValue(u"input"_qs), u"A&B #1 !zero"_qs);
    EXPECT_EQ(placeSearchLanguage(u"бул. Витоша"_qs), u"bg"_qs);
    EXPECT_EQ(placeSearchLanguage(u"Vitosha"_qs), u"en"_qs);
}

TEST(PlacesClient, FailuresBecomeTheirMessagesWithoutTheKey)
{
    ClientFixture f;
    using S = PlacesFake::Scenario;
    // The message tells where the failure arose: a status inside the JSON answer gives "API error"
    // and its name, an HTTP status gives "failed" and its number, and an unreadable body counts as
    // a network error. Details repeat the service's own text, or "Unknown error" where it sent
    // none. A null in the details column means that text isn't compared.
    const struct {
        S scenario;
        const char* message;
        const char* details;
    } cases[] = {
        {S::overQueryLimit, "Autocomplete API error: OVER_QUERY_LIMIT", "You have exceeded your daily request quota for this API."},
        {S::requestDenied, "Autocomplete API error: REQUEST_DENIED", "The provided API key is invalid."},
        {S::invalidRequest, "Autocomplete API error: INVALID_REQUEST", "Unknown error"},
        {S::notFound, "Autocomplete API error: NOT_FOUND", "Unknown error"},
        {S::http403, "Autocomplete failed: 403", "Forbidden"},
        {S::http500, "Autocomplete failed: 500", "Internal error"},
        {S::nonJson, "Network error", nullptr},
    };
    for (const auto& c : cases) {
        // The scenario has to be queued before the call, because it decides how the fake answers
        // the next request.
        f.fake.queue({c.scenario});
        const auto [message, details] = failureOf(f.client.autocomplete(u"Sofia"_qs, u"en"_qs, 5));
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        if (c.details) {
            EXPECT_EQ(details, QString::fromUtf8(c.details));
        }
        // This check also covers the non-JSON row, whose details are otherwise left open.
        EXPECT_FALSE(details.contains(QString::fromLatin1(PlacesFake::kKey))) << details.toStdString();
    }
    f.fake.queue({S::zeroResults});
    // No results is an error when one place is looked up by its id, whereas autocomplete returns
    // an empty list for the same status.
    EXPECT_EQ(failureOf(f.client.placeDetails(u"fake-sofia"_qs)).first, u"Place Details API error: ZERO_RESULTS"_qs);
    f.fake.queue({S::requestDenied});
    // Geocoding uses two wordings that are easy to mix up: "Geocoding API error" for a status in
    // the answer, "Geocode failed" for an HTTP status.
    EXPECT_EQ(failureOf(f.client.geocode(u"Sofia"_qs, u"en"_qs)).first, u"Geocoding API error: REQUEST_DENIED"_qs);
    f.fake.queue({S::http403});
    EXPECT_EQ(failureOf(f.client.geocode(u"Sofia"_qs, u"en"_qs)).first, u"Geocode failed: 403"_qs);
    f.fake.queue({S::http500});
    EXPECT_EQ(failureOf(f.client.placeDetails(u"fake-sofia"_qs)).first, u"Place Details failed: 500"_qs);

    // A refused connection.
    const testing::RefusedPort closed;
    PlacesClient refused(std::make_shared<NetworkHttpClient>(), f.clock, closed.url(), QString::fromLatin1(PlacesFake::kKey));
    const auto [message, details] = failureOf(refused.autocomplete(u"Sofia"_qs, u"en"_qs, 5));
    EXPECT_EQ(message, u"Network error"_qs);
    EXPECT_FALSE(details.contains(QString::fromLatin1(PlacesFake::kKey))) << details.toStdString();
}

TEST(PlacesClient, AStalledAnswerEndsAtTheDeadline)
{
    ClientFixture f;
    f.fake.queue({PlacesFake::Scenario::stalled});
    // A QCoro task starts running when it is called, so the request is already under way before
    // anything awaits it.
    auto task = f.client.autocomplete(u"Sofia"_qs, u"en"_qs, 5);
    bool ended = false;
    QString message;
    // The closure holds the references the coroutine uses after it resumes, so it must outlive the
    // coroutine; that is why it is a named variable and not a lambda called in place. The flag is
    // set on success and on failure alike, and the message shows which one happened.
    auto watch = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (const GooglePlacesException& e) {
            message = e.message();
        }
        ended = true;
    };
    auto watcher = watch();
    // The clock may move only once the request has arrived; otherwise the test wouldn't be
    // measuring a stalled answer.
    ASSERT_TRUE(f.server.waitForRequests(1));
    // The deadline is approached from both sides: with 10 s, the call is still pending at 9999 ms
    // and ends at 10000 ms.
    f.clock.advance(PlacesClient::kRequestDeadline - std::chrono::milliseconds(1));
    // Pending events get a chance to run first. Without this the next check could pass merely
    // because an early timeout hadn't been delivered yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
    f.clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
    EXPECT_EQ(message, u"Network error"_qs);
}

TEST(PlacesClient, DetailsAndGeocodingCarryThePostalCode)
{
    ClientFixture f;
    // No postal code in the components: the reverse lookup finds it and it is worked in.
    const std::optional<GooglePlaceDetails> vitosha = runTask(f.client.placeDetails(u"fake-vitosha-1"_qs));
    ASSERT_TRUE(vitosha);
    EXPECT_EQ(vitosha->formattedAddress, u"bul. \"Vitosha\" 1, 1000 Sofia, Bulgaria"_qs);
    // The code found by the reverse lookup is appended as a component of its own, so readers of
    // the components see it as well as readers of the formatted address.
    EXPECT_EQ(vitosha->addressComponents.last().types, QList<QString>{u"postal_code"_qs});
    EXPECT_EQ(f.server.requestsTo("GET", QString::fromLatin1(PlacesFake::kGeocodePath)).size(), 1);
    EXPECT_EQ(f.server.lastRequest().queryValue(u"result_type"_qs), u"postal_code"_qs);

    // Already carrying one: no second request.
    f.server.clearRequests();
    const std::optional<GooglePlaceDetails> port = runTask(f.client.placeDetails(u"fake-varna-port"_qs));
    ASSERT_TRUE(port);
    // The count covers the details request alone, since earlier requests were cleared just before.
    EXPECT_EQ(f.server.requests().size(), 1);
    EXPECT_EQ(port->formattedAddress, u"Port Varna, 9000 Varna, Bulgaria"_qs);

    // A first reverse result in another country is skipped.
    f.fake.setReverseScenario(PlacesFake::ReverseScenario::otherCountryFirst);
    // Getting 4000 shows that the search goes on to a later result in the place's own country
    // instead of giving up after the foreign one.
    EXPECT_EQ(postalCodeOfComponents(runTask(f.client.placeDetails(u"fake-plovdiv"_qs))->addressComponents), u"4000"_qs);

    // A reverse lookup slower than 5 s is given up: the place as the details delivered it.
    f.fake.setReverseScenario(PlacesFake::ReverseScenario::slowerThanLimit);
    // Clearing makes the wait for two requests below mean the details and then the reverse lookup.
    // Requests left from earlier steps would satisfy it at once, and the clock would move too
    // soon.
    f.server.clearRequests();
    std::optional<GooglePlaceDetails> slow;
    bool done = false;
    auto lookUp = [&]() -> QCoro::Task<void> {
        slow = co_await f.client.placeDetails(u"fake-sofia"_qs);
        done = true;
    };
    auto run = lookUp();
    ASSERT_TRUE(f.server.waitForRequests(2));
    // This advances 5 s, half of the general request deadline, so only the reverse lookup runs out
    // and the details already received are kept.
    f.clock.advance(PlacesClient::kPostalCodeDeadline);
    ASSERT_TRUE(testing::waitUntil([&] { return done; }));
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->formattedAddress, u"Sofia, Bulgaria"_qs);
    EXPECT_FALSE(postalCodeOfComponents(slow->addressComponents));

    const QList<GoogleGeocodingResult> geocoded = runTask(f.client.geocode(u"Port Varna"_qs, u"en"_qs));
    ASSERT_EQ(geocoded.size(), 1);
    EXPECT_EQ(geocoded[0].geometry.location.lat, 43.1935);
    EXPECT_TRUE(runTask(f.client.geocode(QString(), u"en"_qs)).isEmpty());
}

TEST(PlaceComponents, PostalCodeInAddressAndCityLevelResults)
{
    // The code goes in front of the city, or at the end when the city isn't found as a whole word:
    // "Sofia-grad" is not "Sofia". A code already present counts even when split as "10 00" or
    // "10-00", but not as part of a longer token: "11000" and "1000A" don't contain 1000. The city
    // matches in any letter case and is then written as passed in, so "sofia" becomes "1000
    // Sofia". A blank code changes nothing.
    const struct {
        const char* address;
        const char* city;
        const char* postal;
        const char* expected;
    } cases[] = {
        {"bul. Vitosha 1, Sofia, Bulgaria", "Sofia", "1000", "bul. Vitosha 1, 1000 Sofia, Bulgaria"},
        {"bul. Vitosha 1, 1000 Sofia, Bulgaria", "Sofia", "1000", "bul. Vitosha 1, 1000 Sofia, Bulgaria"},
        {"bul. Vitosha 1, 10 00 Sofia", "Sofia", "1000", "bul. Vitosha 1, 10 00 Sofia"},
        {"bul. Vitosha 1, 10-00 Sofia", "Sofia", "1000", "bul. Vitosha 1, 10-00 Sofia"},
        {"Vitosha 1", "Sofia", "1000", "Vitosha 1, 1000"},
        {"", "Sofia", "1000", "1000"},
        {"Street 11000, Sofia", "Sofia", "1000", "Street 11000, 1000 Sofia"},
        {"Street 1000A", nullptr, "1000", "Street 1000A, 1000"},
        {"Vitosha 1, Sofia-grad", "Sofia", "1000", "Vitosha 1, Sofia-grad, 1000"},
        {"Vitosha 1, Sofia", "Sofia", "  ", "Vitosha 1, Sofia"},
        {"Vitosha 1, sofia", "Sofia", "1000", "Vitosha 1, 1000 Sofia"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ensurePostalCodeInAddress(QString::fromUtf8(c.address),
                                            c.city ? std::optional<QString>(QString::fromUtf8(c.city)) : std::nullopt,
                                            QString::fromUtf8(c.postal)),
                  QString::fromUtf8(c.expected))
            << c.address;

    // A city-level result needs "locality" and no finer type beside it; "route" rules it out, and
    // "political" alone isn't enough.
    const std::pair<QList<QString>, bool> levels[] = {
        {{u"locality"_qs, u"political"_qs}, true}, {{u"locality"_qs, u"route"_qs}, false},
        {{u"establishment"_qs}, false},             {{u"political"_qs}, false},
        {{}, false},
    };
    for (const auto& [types, city] : levels)
        EXPECT_EQ(isCityLevelOnlyResult(types), city) << types.join(u',').toStdString();

    // With no locality present, the first-level administrative area serves as the city. The
    // country code is the short form "BG", not the country's name.
    const QList<GoogleAddressComponent> components{{u"Sofia City"_qs, u"Sofia City"_qs, {u"administrative_area_level_1"_qs}},
                                                   {u"Bulgaria"_qs, u"BG"_qs, {u"country"_qs, u"political"_qs}}};
    EXPECT_EQ(cityOfComponents(components), u"Sofia City"_qs);
    EXPECT_EQ(countryCodeOfComponents(components), u"BG"_qs);
    EXPECT_FALSE(postalCodeOfComponents(components));
}

} // namespace
} // namespace quorvane

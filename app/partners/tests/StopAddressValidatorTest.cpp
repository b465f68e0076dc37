// Stop-address validation against the fake place search: coordinates without a request, saved
// places before the search, the search accepted only when it agrees with the text, and the
// reasons of what stays unresolved.

#include "PlacesTestFixture.h"
#include "core/backend/NetworkHttpClient.h"
#include "partners/api/StopAddressValidator.h"
#include "partners/api/PlacesClient.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/fakes/PlacesFake.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::PlacesFake;
using testing::runTask;

using ValidatorFixture = testing::PlacesFixture;

Address entry(const char* address, std::optional<double> lat, std::optional<double> lng)
{
    Address a;
    a.id = QString::fromUtf8(address);
    a.address = QString::fromUtf8(address);
    a.companyName = u"Acme"_qs;
    a.lat = lat;
    a.lng = lng;
    return a;
}

TEST(StopAddressValidation, PathsFromCoordinatesToSearch)
{
    ValidatorFixture f;
    AddressResolution r = runTask(f.validator.validateStopAddress(u"   "_qs));
    EXPECT_EQ(r.errorKey, u"empty-address"_qs);

    r = runTask(f.validator.validateStopAddress(u" 42.6977, 23.3219 "_qs));
    EXPECT_TRUE(isResolvedWithCoordinates(r));
    EXPECT_EQ(r.formattedAddress, u"42.6977, 23.3219"_qs);
    EXPECT_FALSE(r.candidateOutcome);
    r = runTask(f.validator.validateStopAddress(u"95.0, 23.3"_qs));
    EXPECT_EQ(r.errorKey, u"invalid-coordinates"_qs);
    EXPECT_TRUE(f.server.requests().isEmpty()) << "coordinates ask nobody";

    // A saved place picked by the scoring resolves without a request.
    const QList<Address> book{entry("Vitosha 15, 1000 Sofia, Bulgaria", 42.69, 23.32)};
    r = runTask(f.validator.validateStopAddress(u"Vitosha 15, 1000 Sofia, Bulgaria"_qs, u"Acme"_qs, book));
    EXPECT_TRUE(isResolvedWithCoordinates(r));
    EXPECT_EQ(r.lat, 42.69);
    EXPECT_TRUE(f.server.requests().isEmpty());

    // The same entry without a position: the search is asked; it finds nothing here.
    r = runTask(f.validator.validateStopAddress(u"Vitosha 15, 1000 Sofia, Bulgaria"_qs, u"Acme"_qs,
                                                {entry("Vitosha 15, 1000 Sofia, Bulgaria", {}, {})}));
    EXPECT_EQ(r.status, SafeAddressResolutionStatus::ambiguous);
    EXPECT_EQ(r.errorKey, u"saved-address-has-no-coordinates"_qs);
    EXPECT_FALSE(f.server.requests().isEmpty());

    // A street address found by search, with the postal code the reverse lookup adds.
    f.server.clearRequests();
    r = runTask(f.validator.validateStopAddress(u"bul. Vitosha 1, Sofia"_qs));
    ASSERT_TRUE(isResolvedWithCoordinates(r)) << r.errorKey.value_or(QString()).toStdString();
    EXPECT_EQ(r.formattedAddress, u"bul. \"Vitosha\" 1, 1000 Sofia, Bulgaria"_qs);
    EXPECT_EQ(r.countryCode, u"BG"_qs);
    EXPECT_EQ(r.placeId, u"fake-vitosha-1"_qs);
    EXPECT_FALSE(r.isCityLevelLocation);
    EXPECT_EQ(f.server.requests().first().path, QString::fromLatin1(PlacesFake::kAutocompletePath));

    // With a postal code geocoding goes first.
    f.server.clearRequests();
    r = runTask(f.validator.validateStopAddress(u"Port Varna, 9000 Varna"_qs));
    EXPECT_TRUE(isResolvedWithCoordinates(r));
    EXPECT_EQ(f.server.requests().first().path, QString::fromLatin1(PlacesFake::kGeocodePath));

    // A result in another postal code is never taken.
    r = runTask(f.validator.validateStopAddress(u"Port Varna, 9010 Varna"_qs));
    EXPECT_FALSE(isResolvedWithCoordinates(r));
    EXPECT_EQ(r.errorKey, u"city/postcode-only"_qs);

    // A town alone takes a town-level result; a town-level result is marked as such.
    r = runTask(f.validator.validateStopAddress(u"Plovdiv, Bulgaria"_qs));
    EXPECT_TRUE(isResolvedWithCoordinates(r));
    EXPECT_TRUE(r.isCityLevelLocation);

    // Service failures end unresolved, never as an exception.
    f.fake.queue({PlacesFake::Scenario::http500, PlacesFake::Scenario::overQueryLimit});
    r = runTask(f.validator.validateStopAddress(u"Lagerstrasse 5, Berlin"_qs));
    EXPECT_EQ(r.status, SafeAddressResolutionStatus::unresolved);
    EXPECT_EQ(r.errorKey, u"no-candidates"_qs);
}

} // namespace
} // namespace quorvane

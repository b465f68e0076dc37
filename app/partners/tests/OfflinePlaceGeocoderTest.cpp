// The offline "Near <town>" labels over a small city fixture: the list read defensively, the
// nearest city (checked against a full scan of the shipped list), both caches with their keys and
// evictions, and a failed load retried by the next lookup.

#include "partners/api/OfflinePlaceGeocoder.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cmath>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

QString fixture()
{
    return testing::sourceDir() + QStringLiteral("/app/partners/tests/data/cities-fixture.txt");
}

TEST(OfflineCities, ListIsReadDefensively)
{
    QFile file(fixture());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<OfflineCity> cities = convertCitiesText(file.readAll());
    ASSERT_EQ(cities.size(), 4) << "short lines, unreadable and out-of-range positions are skipped";
    EXPECT_EQ(cities[0].name, u"Sofia"_qs);
    EXPECT_EQ(cities[0].country, u"BG"_qs);
    EXPECT_EQ(cities[3].country, QString());
    EXPECT_THROW(convertCitiesText("no\ttabs\there\n"), std::runtime_error);
    try {
        convertCitiesText(QByteArray());
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No valid cities in offline geocoding data");
    }
}

TEST(OfflineCities, IndexFindsWhatAFullScanFindsOverTheShippedList)
{
    QFile file(testing::sourceDir() + QStringLiteral("/assets/data/cities15000.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<OfflineCity> cities = convertCitiesText(file.readAll());
    EXPECT_GT(cities.size(), 20000);
    const NearestCityIndex index(cities);
    QRandomGenerator random(42);
    for (int i = 0; i < 2000; ++i) {
        const double lat = random.bounded(180.0) - 90.0;
        const double lng = random.bounded(360.0) - 180.0;
        const std::optional<OfflineCity> viaIndex = index.nearest(lat, lng);
        const std::optional<OfflineCity> viaScan = nearestCityByScan(cities, lat, lng);
        ASSERT_TRUE(viaIndex && viaScan);
        EXPECT_EQ(viaIndex->name + viaIndex->country, viaScan->name + viaScan->country) << lat << "," << lng;
    }
    EXPECT_EQ(index.nearest(42.70, 23.33)->name, u"Sofia"_qs);
}

TEST(OfflinePlaceGeocoder, LabelsAndTheirCaches)
{
    OfflinePlaceGeocoder geocoder(fixture());
    EXPECT_EQ(runTask(geocoder.reverseGeocodeNearPlace(42.69771, 23.32191)), u"Near Sofia, BG"_qs);
    EXPECT_EQ(runTask(geocoder.reverseGeocodeNearPlace(42.69774, 23.32188)), u"Near Sofia, BG"_qs);
    EXPECT_EQ(geocoder.labelCacheSize(), 1) << "one entry for 42.6977,23.3219";
    EXPECT_EQ(geocoder.lookupCacheSize(), 1);
    // The middle of the ocean still gets the nearest town; one without a country has no comma.
    EXPECT_EQ(runTask(geocoder.reverseGeocodeNearPlace(-45.0, -125.0)), u"Near Nowhere Island"_qs);
    EXPECT_EQ(runTask(geocoder.reverseGeocodeNearPlace(43.0, 28.5)), u"Near Varna, BG"_qs);
    // Not a number: nothing, and no cache entry.
    const qsizetype labels = geocoder.labelCacheSize();
    const qsizetype lookups = geocoder.lookupCacheSize();
    EXPECT_FALSE(runTask(geocoder.reverseGeocodeNearPlace(INFINITY, 23.0)));
    EXPECT_EQ(geocoder.labelCacheSize(), labels);
    EXPECT_EQ(geocoder.lookupCacheSize(), lookups);
    EXPECT_EQ(geocoder.loadsStarted(), 1);

    // The lookup cache keeps 256 entries, the label cache 2048 with the least recently used out.
    for (int i = 0; i < 2100; ++i)
        runTask(geocoder.reverseGeocodeNearPlace(40.0 + i * 0.001, 20.0));
    EXPECT_EQ(geocoder.lookupCacheSize(), OfflinePlaceGeocoder::kLookupCacheSize);
    EXPECT_EQ(geocoder.labelCacheSize(), OfflinePlaceGeocoder::kLabelCacheSize);
}

TEST(OfflinePlaceGeocoder, ReadAgainKeepsAnEntryAndAFailedLoadIsRetried)
{
    testing::TempDir dir;
    const QString path = QDir(dir.path()).filePath(u"cities.txt"_qs);
    OfflinePlaceGeocoder geocoder(path);
    EXPECT_FALSE(runTask(geocoder.reverseGeocodeNearPlace(42.7, 23.3)));
    EXPECT_EQ(geocoder.lookupCacheSize(), 0) << "no markers for a failed load";
    ASSERT_TRUE(QFile::copy(fixture(), path));
    EXPECT_EQ(runTask(geocoder.reverseGeocodeNearPlace(42.7, 23.3)), u"Near Sofia, BG"_qs);
    EXPECT_EQ(geocoder.loadsStarted(), 2);

    // Fill the label cache, reading the first entry again just before it would go.
    for (int i = 0; i < OfflinePlaceGeocoder::kLabelCacheSize - 1; ++i)
        runTask(geocoder.reverseGeocodeNearPlace(10.0 + i * 0.001, 10.0));
    EXPECT_EQ(geocoder.labelCacheSize(), OfflinePlaceGeocoder::kLabelCacheSize);
    runTask(geocoder.reverseGeocodeNearPlace(42.7, 23.3));
    runTask(geocoder.reverseGeocodeNearPlace(-10.0, -10.0));
    EXPECT_EQ(geocoder.labelCacheSize(), OfflinePlaceGeocoder::kLabelCacheSize);
    EXPECT_TRUE(geocoder.hasCachedLabel(42.7, 23.3)) << "read again: no longer the least recently used";
    EXPECT_FALSE(geocoder.hasCachedLabel(10.0, 10.0)) << "the least recently used went";
}

} // namespace
} // namespace quorvane

// What an imported work order takes from the document: its goods line, and the points it leaves
// to settle (a missing loading and a missing unloading stop, in this order and in the user's
// language, each open until a stop of its kind is there).

#include "work_orders/documents/TripDocumentsPanel.h"
#include "work_orders/editor/ExtractedWorkOrderReading.h"
#include "work_orders/import/TripOcrImport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

// Gives the order one activity per kind, in the given order and with nothing but the type set, so
// a warning can depend only on which kinds are there. An empty list gives an order without stops.
TripOcrData orderWith(const QList<ActivityType>& kinds)
{
    TripOcrData order;
    for (const ActivityType kind : kinds)
        order.activities.append(TripOcrActivity{.type = kind});
    return order;
}

TEST(TripImportIssues, MissingStopsAreIssuesUntilTheFormHasThem)
{
    // This list is also the input of the open-issue checks below, which filter it against the
    // stops of the form. It therefore has to hold both issues, loading first.
    const QList<TripImportIssue> none = tripImportWarnings(orderWith({}), Language::english);
    ASSERT_EQ(none.size(), 2);
    EXPECT_EQ(none[0], (TripImportIssue{u"missing-loading"_s, u"OCR import is missing a loading activity. Review before saving."_s, true}));
    EXPECT_EQ(none[1].code, u"missing-unloading"_s);
    EXPECT_EQ(none[1].message, u"OCR import is missing an unloading activity. Review before saving."_s);
    EXPECT_TRUE(none[1].blocksSave);
    EXPECT_EQ(tripImportWarnings(orderWith({}), Language::bulgarian)[0].message,
        u"При OCR импорта липсва товарене. Прегледайте преди запазване."_s);
    // Unloading before loading still settles both issues, so the order of the stops plays no part.
    // In the next check the custom stop counts as neither kind, which leaves one issue.
    EXPECT_TRUE(tripImportWarnings(orderWith({ActivityType::unloading, ActivityType::loading}), Language::english).isEmpty());
    EXPECT_EQ(tripImportWarnings(orderWith({ActivityType::loading, ActivityType::custom}), Language::english).size(), 1);

    struct Case {
        // An empty optional is a stop in the form whose kind is not chosen yet; it settles no
        // issue.
        QList<std::optional<ActivityType>> stops;
        QStringList open;
    };
    const QList<Case> cases{
        {{}, {u"missing-loading"_s, u"missing-unloading"_s}},
        {{std::nullopt, ActivityType::midpoint}, {u"missing-loading"_s, u"missing-unloading"_s}},
        {{ActivityType::loading}, {u"missing-unloading"_s}},
        {{ActivityType::custom, ActivityType::unloading}, {u"missing-loading"_s}},
        {{ActivityType::unloading, ActivityType::loading}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(openTripImportIssueCodes(none, c.stops), c.open) << c.stops.size();

    QList<TripImportIssue> advisory = none;
    // With no stops both issues would be open. Once the loading issue no longer blocks the save it
    // drops out of the result, and the unloading one remains.
    advisory[0].blocksSave = false;
    EXPECT_EQ(openTripImportIssueCodes(advisory, {}), QStringList{u"missing-unloading"_s}) << "only issues that hold the save back";
}

TEST(ImportedStops, EveryStopWithAnAddressIsPlacedAndAnUnreadOneAsItsPlaceholder)
{
    TripOcrData order;
    // Four activities: an address with spaces around it, a clean one, one that failed to parse as
    // number 3, and one whose address is blank. The first three become stops, and the number 3
    // returns in the placeholder text.
    order.activities = {TripOcrActivity{.type = ActivityType::loading, .address = u" Sofia depot "_s},
        TripOcrActivity{.type = ActivityType::custom, .address = u"Ruse port"_s}, TripOcrActivity::failed(3, u"bad date"_s),
        TripOcrActivity{.type = ActivityType::unloading, .address = u"  "_s}};
    const QList<ImportedStop> stops = importedStopsFromExtraction(order);
    ASSERT_EQ(stops.size(), 3) << "the stop without an address is left out";
    EXPECT_EQ(stops[0].address, u"Sofia depot"_s);
    EXPECT_EQ(stops[2].address, u"[Activity #3 failed to parse]"_s);
    EXPECT_EQ(stops[2].comment, u"Parse error: bad date"_s);
    // The stops here were read as loading, custom and failed, yet each one maps to a loading
    // activity in the form.
    for (const ImportedStop& stop : stops)
        EXPECT_EQ(importedActivityType(stop.activityType), ActivityType::loading) << stop.address.toStdString();
    EXPECT_EQ(extractionAppliedMessage(int(order.activities.size()), Language::english), u"OCR data applied! 4 activities."_s)
        << "the activities read, not the stops made";
}

// A fixed time makes the goods id predictable: its microseconds are appended to "ocr-goods-".
constexpr Instant kNow = Instant::fromUtcMicros(1714978089123456);

TEST(TripImportGoods, TheCargoReadBecomesOneOtherGoodsLineWithItsMeasuresAndFlags)
{
    EXPECT_FALSE(goodsFromExtractedCargo(std::nullopt, kNow));
    // A blank description, a negative weight and a quantity of 0 each count as not read, so no
    // goods line is made at all.
    EXPECT_FALSE(goodsFromExtractedCargo(TripOcrGoods{.description = u"  "_s, .weight = -3, .quantity = 0}, kNow))
        << "nothing that names or measures goods";

    struct Case {
        const char* name;
        TripOcrGoods read;
        std::optional<QString> info;
        std::optional<qint64> quantity;
        double weight, cbm, loadingMeters, length;
        bool customCbm;
    };
    // Comparisons with NaN are false, so a test for "0 or less" would let it through; the weight
    // has to come out as 0 all the same.
    const double nan = std::nan("");
    // In the full case the description is trimmed and the flags follow it, joined by bullets. The
    // volume of 40.5 is taken as it is and marks the line as custom cbm, while a volume of -1
    // gives 0 and no mark.
    const QList<Case> cases{
        {"only hazardous", {.hazardous = true}, u"Hazardous cargo"_s, std::nullopt, 0, 0, 0, 0, false},
        {"all of it", {.description = u" Steel coils "_s, .weight = 24000, .volume = 40.5, .loadingMeters = 13.6,
             .quantity = 12, .lengthCm = 120, .widthCm = 80, .heightCm = 90, .hazardous = true,
             .temperatureControlled = true},
            u"Steel coils • Hazardous cargo • Temperature controlled"_s, 12, 24000, 40.5, 13.6, 120, true},
        {"measures not above 0 or not numbers", {.description = u"Paper"_s, .weight = nan, .volume = -1,
             .loadingMeters = 0, .quantity = 0, .lengthCm = -5},
            u"Paper"_s, std::nullopt, 0, 0, 0, 0, false},
        {"a weight alone", {.weight = 800}, std::nullopt, std::nullopt, 800, 0, 0, 0, false},
        {"chilled", {.description = u"Yoghurt"_s, .temperatureControlled = true},
            u"Yoghurt • Temperature controlled"_s, std::nullopt, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Goods> goods = goodsFromExtractedCargo(c.read, kNow);
        // The checks below dereference the goods, so a missing line has to end the test here.
        ASSERT_TRUE(goods);
        EXPECT_EQ(goods->id, u"ocr-goods-1714978089123456"_s);
        EXPECT_EQ(goods->type, GoodsType::other);
        EXPECT_EQ(goods->subType, GoodsSubType::otherGoods);
        EXPECT_EQ(goods->weightUnit, WeightUnit::kg);
        EXPECT_EQ(goods->additionalInfo, c.info);
        EXPECT_EQ(goods->quantity, c.quantity);
        EXPECT_EQ(goods->weight, c.weight);
        EXPECT_EQ(goods->cbm, c.cbm);
        EXPECT_EQ(goods->loadingMeters, c.loadingMeters);
        EXPECT_EQ(goods->length, c.length);
        EXPECT_EQ(goods->isCustomCbm, c.customCbm);
    }
}

} // namespace
} // namespace quorvane

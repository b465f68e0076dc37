// The points an imported work order leaves to settle: a missing loading and a missing unloading
// stop, in this order and in the user's language, each open until a stop of its kind is there.

#include "work_orders/documents/TripDocumentsPanel.h"
#include "work_orders/import/TripOcrImport.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

TripOcrData orderWith(const QList<ActivityType>& kinds)
{
    TripOcrData order;
    for (const ActivityType kind : kinds)
        order.activities.append(TripOcrActivity{.type = kind});
    return order;
}

TEST(TripImportIssues, MissingStopsAreIssuesUntilTheFormHasThem)
{
    const QList<TripImportIssue> none = tripImportWarnings(orderWith({}), Language::english);
    ASSERT_EQ(none.size(), 2);
    EXPECT_EQ(none[0], (TripImportIssue{u"missing-loading"_s, u"OCR import is missing a loading activity. Review before saving."_s, true}));
    EXPECT_EQ(none[1].code, u"missing-unloading"_s);
    EXPECT_EQ(none[1].message, u"OCR import is missing an unloading activity. Review before saving."_s);
    EXPECT_TRUE(none[1].blocksSave);
    EXPECT_EQ(tripImportWarnings(orderWith({}), Language::bulgarian)[0].message,
        u"При OCR импорта липсва товарене. Прегледайте преди запазване."_s);
    EXPECT_TRUE(tripImportWarnings(orderWith({ActivityType::unloading, ActivityType::loading}), Language::english).isEmpty());
    EXPECT_EQ(tripImportWarnings(orderWith({ActivityType::loading, ActivityType::custom}), Language::english).size(), 1);

    struct Case {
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
    advisory[0].blocksSave = false;
    EXPECT_EQ(openTripImportIssueCodes(advisory, {}), QStringList{u"missing-unloading"_s}) << "only issues that hold the save back";
}

} // namespace
} // namespace quorvane

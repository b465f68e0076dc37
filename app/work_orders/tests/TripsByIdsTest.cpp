// Work orders by id: the chunks the ids are read in and the order the answers are put back in.

#include "work_orders/repository/TripsByIds.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

QList<QString> idsFrom(int first, int count)
{
    QList<QString> ids;
    for (int i = first; i < first + count; ++i)
        ids.append(u"wo-"_qs + QString::number(i));
    return ids;
}

TEST(TripsByIdsTest, IdsAreReadInChunksOfAHundred)
{
    struct Case {
        const char* name;
        QList<QString> ids;
        QList<qsizetype> sizes;
    };
    QList<QString> withDuplicate = idsFrom(0, 100);
    withDuplicate.insert(50, u"wo-7"_qs);
    QList<QString> withBlanks{u""_qs, u"  "_qs, u" wo-1 "_qs, u"wo-1"_qs};
    for (const Case& c : {Case{"250 distinct", idsFrom(0, 250), {100, 100, 50}},
             Case{"101 with one duplicate", withDuplicate, {100}}, Case{"blanks and a trimmed duplicate", withBlanks, {1}},
             Case{"none", {}, {}}}) {
        const QList<QList<QString>> chunks = chunkTripIds(c.ids);
        QList<qsizetype> sizes;
        for (const auto& chunk : chunks)
            sizes.append(chunk.size());
        EXPECT_EQ(sizes, c.sizes) << c.name;
    }
    EXPECT_EQ(chunkTripIds(withDuplicate).first().at(50), u"wo-50"_qs) << "the first place of a duplicate counts";
}

TEST(TripsByIdsTest, AnswersComeBackInTheOrderAsked)
{
    const auto trip = [](const char* id, const char* number) {
        Trip t;
        t.id = QString::fromLatin1(id);
        t.tripNumber = QString::fromLatin1(number);
        return t;
    };
    const QList<Trip> fetched{trip("b", "2"), trip("a", "1"), trip("a", "1-later")};
    const QList<Trip> ordered = orderTripsByIds({u"a"_qs, u"missing"_qs, u"b"_qs, u" a"_qs}, fetched);
    QStringList numbers;
    for (const Trip& t : ordered)
        numbers.append(t.tripNumber);
    EXPECT_EQ(numbers, (QStringList{u"1-later"_qs, u"2"_qs, u"1-later"_qs}));
}

} // namespace
} // namespace quorvane

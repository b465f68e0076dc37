// Work orders by id: the chunks the ids are read in and the order the answers are put back in.

#include "work_orders/repository/TripsByIds.h"

#include "core/backend/BackendClient.h"
#include "testing/TestSupport.h"
#include "work_orders/tests/TripNumbers.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::numbersOf;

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

Trip numbered(const QString& id, const QString& number)
{
    Trip t;
    t.id = id;
    t.tripNumber = number;
    return t;
}

// A chunk's work orders, from one answer or from its parts, come in the asked order with each
// one's held copy beside it: ids not asked are dropped, of two with one id the later counts.
TEST(TripsByIdsTest, AChunkIsPutInTheAskedOrderWithItsHeldCopies)
{
    struct Case {
        const char* name;
        QList<QList<std::pair<const char*, const char*>>> parts;
        QStringList numbers;
    };
    const QList<QString> asked{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs};
    for (const Case& c : {Case{"already in order", {{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}}, {"1", "2", "3", "4"}},
             Case{"reversed, one missing, one not asked", {{{"d", "4"}, {"x", "?"}, {"b", "2"}, {"a", "1"}}}, {"1", "2", "4"}},
             Case{"in parts, a later duplicate", {{{"c", "3"}, {"a", "1"}}, {{"b", "2"}, {"a", "1-later"}}}, {"1-later", "2", "3"}},
             Case{"nothing found", {{}}, {}}}) {
        std::vector<HeldTrips> parts;
        for (const auto& part : c.parts) {
            QList<Trip> trips;
            for (const auto& [id, number] : part)
                trips.append(numbered(QString::fromLatin1(id), QString::fromLatin1(number)));
            parts.push_back(withHeldCopies(std::move(trips)));
        }
        const HeldTrips ordered = inAskedOrder(asked, std::move(parts));
        EXPECT_EQ(numbersOf(ordered.trips), c.numbers) << c.name;
        ASSERT_EQ(ordered.held.size(), ordered.trips.size()) << c.name;
        for (qsizetype i = 0; i < ordered.trips.size(); ++i)
            EXPECT_EQ(*ordered.held.at(i), ordered.trips.at(i)) << c.name << " " << i;
    }
}

// A read's answer takes what its own load found and copies the rest from the held values, which
// stay whole for the reads after it.
TEST(TripsByIdsTest, AReadTakesItsOwnLoadAndCopiesWhatOthersHold)
{
    const auto held = [](const char* id, const char* number) {
        return std::make_shared<const Trip>(numbered(QString::fromLatin1(id), QString::fromLatin1(number)));
    };
    QHash<QString, std::shared_ptr<const Trip>> byId{{u"a"_qs, held("a", "1")}, {u"b"_qs, held("b", "2")},
        {u"c"_qs, held("c", "3")}};

    // Every id its own: the own work orders are the answer.
    TripsByIdLoad all{{u"a"_qs, u"b"_qs, u"c"_qs}, {numbered(u"a"_qs, u"own-1"_qs), numbered(u"c"_qs, u"own-3"_qs)}};
    EXPECT_EQ(numbersOf(tripsInAskedOrder({u"a"_qs, u"b"_qs, u"c"_qs}, byId, std::move(all))), (QStringList{"own-1", "own-3"}));

    // Some its own (one of them not found), the others held by the cache or another read's load.
    TripsByIdLoad some{{u"c"_qs, u"gone"_qs}, {numbered(u"c"_qs, u"own-3"_qs)}};
    const QList<QString> wanted{u"b"_qs, u"gone"_qs, u"c"_qs, u"unknown"_qs, u"a"_qs};
    EXPECT_EQ(numbersOf(tripsInAskedOrder(wanted, byId, std::move(some))), (QStringList{"2", "own-3", "1"}));
    EXPECT_EQ(byId.value(u"a"_qs)->tripNumber, u"1"_qs) << "a held value is copied, never taken";
    EXPECT_EQ(byId.value(u"b"_qs)->tripNumber, u"2"_qs);
}

class NothingSent final : public BackendHttpClient {
public:
    QCoro::Task<BackendResponse> send(BackendRequest) override { throw std::logic_error("no request is sent here"); }
};

// The id list of a chunk reads as RestQuery::in writes it: an id that is not made of letters,
// digits and dashes is quoted, so that it cannot add a value to the list or end it.
TEST(TripsByIdsTest, AChunksIdsAreWrittenAsTheListFilterWritesThem)
{
    BackendClient client{BackendConfig{QUrl(u"http://127.0.0.1:54321"_qs), u"anon-key"_qs}, std::make_shared<NothingSent>(),
        testing::systemClock()};
    const QList<QString> ids{u"0b1e7c9a-5d2f-4a53-9c1e-3f6b2d8a7e41"_qs, u"a,b"_qs, u"x)"_qs, u"say \"hi\""_qs, u" padded "_qs,
        u""_qs, u"back\\slash"_qs, u"ünïcode"_qs, u"in.(1,2)"_qs};
    for (const bool finance : {false, true}) {
        QList<RestValue> values(ids.cbegin(), ids.cend());
        RestQuery expected = client.from(u"trips"_qs);
        expected.select(finance ? u"id,trip_number,truck_id,truck_plate_number,pricing_configuration,client_price,"
                                  "supplier_price,is_forwarder,created_at,updated_at"_qs
                                : u"*"_qs)
            .eq(u"company_id"_qs, u"c-1"_qs)
            .in(u"id"_qs, values);
        EXPECT_EQ(selectTripsByIds(client, u"c-1"_qs, ids, finance).buildRequest().url, expected.buildRequest().url) << finance;
    }
}

} // namespace
} // namespace quorvane

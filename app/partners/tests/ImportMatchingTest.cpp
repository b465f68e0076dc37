// The truck, trailer and driver an imported document names: the plate indexes first (Cyrillic
// look-alike letters included), the fuzzy register matching after, the text as read otherwise.

#include "partners/api/EntityMatcher.h"
#include "partners/api/ImportMatching.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

Truck truckOf(const QString& id, const QString& plate)
{
    Truck t;
    t.id = id;
    t.plateNumber = plate;
    return t;
}

Worker driverOf(const QString& id, const QString& name, std::optional<QString> phone)
{
    Worker w;
    w.id = id;
    w.name = name;
    w.phone = std::move(phone);
    return w;
}

TEST(ImportMatching, TrucksByIndexThenFuzzyThenAsRead)
{
    // Four trucks give two keys: t1 and t4 both reduce to CA1234BX once case and blanks are
    // dropped, t2 has its own, and t3 holds only blanks. The index stores numbers rather than
    // trucks, so resolveTruck is handed it together with the same list.
    const QList<Truck> trucks{truckOf(u"t1"_qs, u"CA1234BX"_qs), truckOf(u"t2"_qs, u"PB5678AA"_qs), truckOf(u"t3"_qs, u"  "_qs),
        truckOf(u"t4"_qs, u"ca 1234 bx"_qs)};
    const QHash<QString, qsizetype> index = trucksByPlate(trucks);
    EXPECT_EQ(index.size(), 2) << "a blank plate is left out, a shared one kept once";
    struct Case {
        const char* name;
        std::optional<QString> plate;
        // Id first, plate second. A match returns the register's spelling: the Cyrillic text comes
        // back as the Latin CA1234BX of t1, the first of the two trucks sharing that key. Both
        // near misses differ from PB5678AA in one character, yet the changed letter reaches the
        // threshold and the changed digit does not.
        ResolvedVehicle expected;
    } cases[] = {
        {"no plate", std::nullopt, {}},
        {"blank plate", u"   "_qs, {}},
        {"Cyrillic look-alike letters", u"СА 1234 ВХ"_qs, {u"t1"_qs, u"CA1234BX"_qs}},
        {"one letter off (0.85)", u"PB5678AB"_qs, {u"t2"_qs, u"PB5678AA"_qs}},
        {"digits off (below 0.85): kept as read", u" PB5679AA "_qs, {std::nullopt, u"PB5679AA"_qs}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveTruck(c.plate, trucks, index), c.expected) << c.name;
}

TEST(ImportMatching, TrailersMatchFromHalfTheWholePlate)
{
    const QList<TrailerCandidate> trailers{{u"r1"_qs, u"CA7788EE"_qs, u"trailer"_qs}};
    const QHash<QString, qsizetype> index = trailersByPlate(trailers);
    // A plate whose similarity lies between the trailer's threshold and the truck's.
    const QString read = u"CA77EE"_qs;
    const double score = nameSimilarity(u"CA77EE", u"CA7788EE");
    // Checks the premise first: if the similarity measure changed and moved this pair out of the
    // range, the match below would no longer show that trailers accept a weaker likeness than
    // trucks.
    ASSERT_GE(score, 0.5);
    ASSERT_LT(score, 0.85);
    EXPECT_EQ(resolveTrailer(read, trailers, index), (ResolvedVehicle{u"r1"_qs, u"CA7788EE"_qs}));
    EXPECT_EQ(resolveTrailer(u"ZZ0000QQ"_qs, trailers, index), (ResolvedVehicle{std::nullopt, u"ZZ0000QQ"_qs}));
    EXPECT_EQ(resolveTrailer(std::nullopt, trailers, index), ResolvedVehicle{});
}

TEST(ImportMatching, Drivers)
{
    const QList<Worker> drivers{driverOf(u"d1"_qs, u"Ivan Petrov"_qs, u"+359 88 123"_qs), driverOf(u"d2"_qs, u"Georgi Dimitrov"_qs, std::nullopt)};
    struct Case {
        const char* name;
        std::optional<QString> readName;
        std::optional<QString> readPhone;
        // A saved phone goes before the read one: d1 keeps +359 88 123 although 0888 was read,
        // while d2 has none and takes 0877. A blank name matches nobody, but the trimmed phone
        // survives.
        ResolvedDriver expected;
    } cases[] = {
        {"no name: only the phone", u" "_qs, u" 0888 "_qs, {std::nullopt, std::nullopt, u"0888"_qs}},
        {"matched with a phone of its own", u"Ivan Petrov"_qs, u"0888"_qs, {u"d1"_qs, u"Ivan Petrov"_qs, u"+359 88 123"_qs}},
        {"matched without a phone", u"Georgi Dimitrov"_qs, u"0877"_qs, {u"d2"_qs, u"Georgi Dimitrov"_qs, u"0877"_qs}},
        {"no match: as read", u" Xu Lee "_qs, std::nullopt, {std::nullopt, u"Xu Lee"_qs, std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveDriver(c.readName, c.readPhone, drivers), c.expected) << c.name;
}

} // namespace
} // namespace quorvane

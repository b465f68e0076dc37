/*
 * Checks the value semantics a record gets from its field list: text form, equality, hash, copying
 * and listing of fields. One filled sample is the base for printing, for single-field changes and
 * for copies, while default-built samples show absent values and empty collections. Wherever two
 * whole records are expected to be equal their hashes are compared too, since equal keys with
 * different hashes would break a QSet or QHash.
 */
#include "TestRecords.h"

#include "core/models/RecordJson.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quorvane;
using quorvane::testing::utc;
using namespace quorvane::testrecords;
using records::textForm;

namespace {

// Fills every field but extra, which stays null so that the text form has an absent optional to
// print and the equality test has one to fill.
Sample fullSample()
{
    Sample s;
    s.id = QStringLiteral("s1");
    s.note = QStringLiteral("hello, world");
    s.count = -42;
    s.price = 12.0;
    s.active = true;
    s.createdAt = utc("2024-05-06T07:08:09Z");
    s.day = QDate(2024, 5, 6);
    s.colour = Colour::darkBlue;
    s.where = Point{42.5, 23.25};
    s.tags = {QStringLiteral("a"), QStringLiteral("b")};
    s.ids = {QStringLiteral("x"), QStringLiteral("y")};
    // A QMap is sorted by key, so the text form gives BGN before EUR although EUR is listed first.
    s.rates = {{QStringLiteral("EUR"), 1.0}, {QStringLiteral("BGN"), 1.95583}};
    s.counts = {{QStringLiteral("k"), 3}};
    s.raw = nlohmann::ordered_json{{"speed", 40.0}, {"on", true}, {"n", 3}, {"name", "T"}};
    s.polyline = {{42.0, 23.5}, {42.25, 23.75}};
    return s;
}

// C may be a const reference. The parameter c keeps that const, so append() on a const list makes
// the concept false instead of a compile error.
template <typename C>
concept CanAppend = requires(C c) { c.append(QString()); };
template <typename C>
concept CanInsert = requires(C c) { c.insert(QString()); };

} // namespace

TEST(RecordTextForm, PrintsEveryFieldKind)
{
    EXPECT_EQ((Point{42.5, 23.25}).toString(), QStringLiteral("Point(lat: 42.5, lng: 23.25)"));
    EXPECT_EQ(fullSample().toString(),
        QStringLiteral("Sample(id: s1, note: hello, world, count: -42, price: 12.0, active: true, "
                       "createdAt: 2024-05-06 07:08:09.000Z, day: 2024-05-06, colour: Colour.darkBlue, "
                       "where: Point(lat: 42.5, lng: 23.25), tags: [a, b], extra: null, ids: {x, y}, "
                       "rates: {BGN: 1.95583, EUR: 1.0}, counts: {k: 3}, "
                       "raw: {speed: 40.0, on: true, n: 3, name: T}, "
                       "polyline: [[42.0, 23.5], [42.25, 23.75]])"));
    EXPECT_EQ(Empty{}.toString(), QStringLiteral("Empty()"));

    Sample s;
    s.extra = QList<QString>{};
    // The same microsecond count marked as local prints the same clock reading but without the
    // trailing Z. The 123 microseconds need six decimals, where a whole second prints as ".000".
    s.createdAt = Instant::fromLocalMicros(utc("2024-05-06T07:08:09.000123Z").microsSinceEpoch());
    const QString text = s.toString();
    EXPECT_TRUE(text.contains(QStringLiteral("extra: []"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("note: null"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("createdAt: 2024-05-06 07:08:09.000123,"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ids: {}, rates: {}"))) << text.toStdString();
}

TEST(RecordTextForm, RealsUseShortestRoundTripForm)
{
    // The rows pin the edges of the format: 1e20 is still written out and 1e21 switches to an
    // exponent, 0.000001 is written out and 1.5e-7 is not. Whole numbers keep ".0", and 0.1 + 0.2
    // needs all 17 digits because "0.3" would read back as another double.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12.0, "12.0"},
        {0.25, "0.25"},
        {-3.5, "-3.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e20, "100000000000000000000.0"},
        {1e21, "1e+21"},
        {1.5e22, "1.5e+22"},
        {0.000001, "0.000001"},
        {1.5e-7, "1.5e-7"},
        {-0.0, "-0.0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(records::realText(c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(RecordEquality, ComparesByFieldKind)
{
    const Sample a = fullSample();
    Sample b = fullSample();
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    // Each single change makes the records unequal.
    const std::vector<std::function<void(Sample&)>> changes = {
        [](Sample& s) { s.id = QStringLiteral("s2"); },
        [](Sample& s) { s.note = std::nullopt; },
        [](Sample& s) { s.price = std::nullopt; },
        [](Sample& s) { s.price = 0.0; },
        [](Sample& s) { s.active = false; },
        [](Sample& s) { s.createdAt = s.createdAt->addMicros(1); },
        [](Sample& s) { s.createdAt = Instant::fromLocalMicros(s.createdAt->microsSinceEpoch()); },
        [](Sample& s) { s.colour = Colour::red; },
        [](Sample& s) { s.where->lng = 23.0; },
        [](Sample& s) { s.tags = {QStringLiteral("b"), QStringLiteral("a")}; },
        [](Sample& s) { s.extra = QList<QString>{}; },
        [](Sample& s) { s.ids.insert(QStringLiteral("z")); },
        [](Sample& s) { s.rates[QStringLiteral("EUR")] = 1.5; },
        [](Sample& s) { (*s.raw)["n"] = 4; },
        [](Sample& s) { s.polyline[1][0] = 42.26; },
    };
    // Some changes dereference createdAt, where and raw or write to polyline[1][0], so
    // fullSample() must keep those filled.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // A fresh copy for each change keeps the changes from piling up, so a field left out of
        // the comparison can't hide behind an earlier change.
        Sample c = a;
        changes[i](c);
        // The index counts from 0: "change 5" is the one that adds a microsecond.
        EXPECT_NE(a, c) << "change " << i;
    }
}

TEST(RecordEquality, SetsAndMapsIgnoreOrderListsDoNot)
{
    Sample a, b;
    a.ids = {QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")};
    for (const char* id : {"t3", "t1", "t2"})
        b.ids.insert(QString::fromUtf8(id));
    a.counts = {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}};
    b.counts.insert(QStringLiteral("b"), 2);
    b.counts.insert(QStringLiteral("a"), 1);
    a.raw = nlohmann::ordered_json{{"x", 1}, {"y", {{"p", 2.5}, {"q", "s"}}}};
    // ordered_json compares its keys in insertion order, so its own == would call these two
    // different. The record ignores key order at both levels and takes 1 and 1.0 as the same
    // number, and its hash has to follow both rules.
    b.raw = nlohmann::ordered_json{{"y", {{"q", "s"}, {"p", 2.5}}}, {"x", 1.0}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));

    a.tags = {QStringLiteral("1"), QStringLiteral("2")};
    b.tags = {QStringLiteral("2"), QStringLiteral("1")};
    EXPECT_NE(a, b);

    // JSON arrays keep their order.
    b.tags = a.tags;
    // With tags equal again, raw is the only difference left: [1, 2] against [2, 1].
    b.raw = nlohmann::ordered_json{{"x", nlohmann::ordered_json::array({1, 2})}};
    a.raw = nlohmann::ordered_json{{"x", nlohmann::ordered_json::array({2, 1})}};
    EXPECT_NE(a, b);
}

TEST(RecordEquality, RealsAndInstants)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ((Point{0.0, 1.0}), (Point{-0.0, 1.0}));
    // 0.0 and -0.0 are equal but differ in their sign bit, so a hash over the raw bits would break
    // this.
    EXPECT_EQ(qHash(Point{0.0, 1.0}), qHash(Point{-0.0, 1.0}));
    const Point withNan{nan, 1.0};
    const Point copy = withNan;
    // A NaN is unequal to itself under plain ==, yet a record holding one equals its copy.
    // PlainPoint below follows the other rule.
    EXPECT_EQ(withNan, copy);
    EXPECT_EQ(qHash(withNan), qHash(copy));

    Sample u, l;
    u.createdAt = utc("2024-05-06T07:08:09Z");
    // Both hold the same microsecond count; only the UTC or local mark differs, and that is enough
    // to make them unequal.
    l.createdAt = Instant::fromLocalMicros(u.createdAt->microsSinceEpoch());
    EXPECT_NE(u, l);
}

TEST(RecordEquality, OptionalEmptyListDiffersFromEmptyList)
{
    Sample none, empty;
    empty.extra = QList<QString>{};
    EXPECT_NE(none, empty);
    // Unequal values may share a hash in general. This asks for more: whether the optional is
    // present has to enter the hash.
    EXPECT_NE(qHash(none), qHash(empty));
}

TEST(RecordEquality, DifferentRecordTypesNeverCompare)
{
    static_assert(!std::equality_comparable_with<Point, OtherPoint>);
    // The numbers are the same in both, so something about the type itself must go into the hash.
    EXPECT_NE(qHash(Point{1, 2}), qHash(OtherPoint{1, 2}));
}

TEST(RecordEquality, EqualityKeyDecidesEqualityAndHash)
{
    const Contact a{QStringLiteral("c1"), QStringLiteral("Ann"), QStringLiteral("+359")};
    // The phone differs from a's but isn't part of Contact's key, so it counts for neither
    // equality nor hash.
    const Contact b{QStringLiteral("c1"), QStringLiteral("Ann"), std::nullopt};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (Contact{QStringLiteral("c1"), QStringLiteral("Bob"), QStringLiteral("+359")}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const PlainPoint p{nan, 1.0};
    // numericOnly in the key brings back the plain rule for NaN, so even one object compared with
    // itself is unequal.
    EXPECT_NE(p, p);
    EXPECT_EQ((PlainPoint{0.0, 1.0}), (PlainPoint{-0.0, 1.0}));
    EXPECT_EQ(qHash(PlainPoint{0.0, 1.0}), qHash(PlainPoint{-0.0, 1.0}));
}

TEST(RecordCopy, CopyWithChangesLeavesOriginalAndSharesCollections)
{
    Sample original = fullSample();
    original.extra = QList<QString>{QStringLiteral("e")};
    Sample copy = original;
    // constData() never detaches, while data() on a non-const list could, so equal pointers show
    // that both lists still share one buffer.
    EXPECT_EQ(copy.tags.constData(), original.tags.constData()); // no element copy
    copy.extra = std::nullopt;                                   // explicitly cleared
    EXPECT_FALSE(copy.extra.has_value());
    EXPECT_EQ(copy.note, original.note);                         // not named: kept
    copy.tags.append(QStringLiteral("c"));                       // the copy detaches
    EXPECT_EQ(original.tags.size(), 2);
    EXPECT_TRUE(original.extra.has_value());

    // Const access is the read-only view: no mutating call compiles.
    const Sample& view = original;
    // The double parentheses matter: decltype((view.tags)) is a const reference, while
    // decltype(view.tags) would give the member's declared type and lose the const.
    static_assert(!CanAppend<decltype((view.tags))>);
    static_assert(!CanInsert<decltype((view.ids))>);
    static_assert(CanAppend<decltype((copy.tags))>);
}

TEST(RecordFields, ListsNamesAndMembersInOrder)
{
    QStringList names;
    records::forEachFieldDescriptor<Sample>([&](const auto& field) {
        // The name is passed with its length, so it needs no terminating null character.
        names.append(QString::fromUtf8(field.name.data(), qsizetype(field.name.size())));
    });
    // A field added to Sample changes this count, the static one below and the full text expected
    // in PrintsEveryFieldKind.
    EXPECT_EQ(names.size(), 16);
    EXPECT_EQ(names.first(), QStringLiteral("id"));
    EXPECT_EQ(names.last(), QStringLiteral("polyline"));
    static_assert(records::fieldCount<Sample>() == 16);
    static_assert(records::fieldCount<Empty>() == 0);
}

TEST(RecordText, OwnTextFormReplacesTheGenerated)
{
    const Labelled l{QStringLiteral("a"), QStringLiteral("hidden")};
    EXPECT_EQ(l.toString(), QStringLiteral("Labelled(id: a)"));
    Sample s;
    // The record's own form is used inside a list too, so the left-out field doesn't reappear
    // through a container.
    EXPECT_TRUE(textForm(QList<Labelled>{l}).contains(QStringLiteral("[Labelled(id: a)]")));
}

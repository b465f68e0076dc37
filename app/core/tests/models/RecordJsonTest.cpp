/*
 * Checks how records declared by macro are compared, printed, written as JSON and read back. The
 * first part declares small records, each showing some options, together with the JsonForm
 * specialisations that give single fields their own way of reading or writing. The tests then
 * change one key of a valid row at a time and compare the result, or the path and text of the
 * failure. Reading from a parsed simdjson element must agree with reading from a document, and
 * several tests run both ways to prove it.
 */
#include "TestRecords.h"

#include "core/models/RecordJson.h"
#include "core/models/RecordJsonDom.h"
#include "core/runtime/AppErrors.h"

#include <QStringList>

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testrecords;

namespace {

// A row with the per-field options: lenient fields with defaults of their own, fields of an
// embedded join, an enumeration by member name and a text kept as the answer wrote it.
struct Joined {
    // A field's key is its name in snake case, so seenAt is read from "seen_at". The two customer
    // fields have no key of their own in the row, as they come from the joined object.
    QUORVANE_RECORD(Joined,
        (QString) id,
        (QString) status,
        (std::optional<Instant>) seenAt,
        (Colour) colour,
        (qint64) uses,
        (Colour) shade,
        (QString) zone,
        (std::optional<QString>) customerName,
        (std::optional<double>) customerRating)

    static Joined jsonDefaults()
    {
        // What a lenient field falls back to. The fields left alone keep their initial value, so
        // an unreadable seenAt reads as no value. The id is not lenient, and a bad one still fails
        // in spite of this record.
        Joined j;
        j.status = QStringLiteral("pending");
        j.colour = Colour::darkBlue;
        j.uses = 1;
        return j;
    }
    // Lets a whole number field take 7.9 as 7. Without this rule a fraction is refused, as the
    // count of Sample shows with 1.5.
    static constexpr records::JsonRules jsonRules{.integersTruncateReals = true};
    // Being a template, the body is compiled only when it is used, and by then the record is a
    // complete type whose members can be named.
    template <typename Self = Joined>
    static constexpr auto jsonFields()
    {
        // Colour is read in two ways here: colour expects the stored value "dark_blue", while
        // shade expects the member name "darkBlue" and refuses the stored one.
        return std::array{QUORVANE_JSON_LENIENT(status), QUORVANE_JSON_LENIENT(seenAt), QUORVANE_JSON_LENIENT(colour),
            QUORVANE_JSON_LENIENT(uses), QUORVANE_JSON_FORM(shade, records::EnumNameForm),
            QUORVANE_JSON_FORM(zone, records::JsonTextForm), QUORVANE_JSON_EMBEDDED(customerName, "customers", "name"),
            QUORVANE_JSON_EMBEDDED(customerRating, "customers", "rating")};
    }
};

// An enumeration that reads unknown values as its default, beside one that fails on them.
struct Painted {
    QUORVANE_RECORD(Painted,
        (Colour) body,
        (std::optional<Colour>) trim)

    static constexpr records::JsonRules jsonRules{.enumFailureAsInvalidArgument = true};
    // The body falls back to dark blue for an unknown value such as "blue" or 3. A missing or null
    // body is no unknown value and still fails.
    static Painted jsonDefaults()
    {
        Painted p;
        p.body = Colour::darkBlue;
        return p;
    }
    template <typename Self = Painted>
    static constexpr auto jsonFields()
    {
        // Only the body has this form. The trim may be missing or null, as it is optional, but an
        // unknown value in it makes the read fail.
        return std::array{QUORVANE_JSON_FORM(body, records::KnownStoredValueForm)};
    }
};

// The same fields, failing as the application's FormatError.
struct StrictRow {
    // Because of the rule below, a failure arrives as a FormatError whose message starts with the
    // record's name, such as "StrictRow: id: is missing".
    QUORVANE_RECORD(StrictRow,
        (QString) id,
        (Instant) at)
    static constexpr records::JsonRules jsonRules{.failuresAsFormat = true};
};

// Forms that feed a field from another key, say what a missing value means, or are never stored.
struct ReversedForm;
// Declaring the names is enough here, since the record only passes them on as template arguments.
// What they do is defined in the JsonForm specialisations further down.
struct AppendForm;
struct RequiredNameForm;

// A missing entries or tags key reads as an empty list because both are named as defaulted. The
// name is required, and its form decides how its absence is reported.
struct Ledger {
    QUORVANE_RECORD(Ledger,
        (QString) name,
        (QList<qint64>) entries,
        (QList<QString>) tags,
        (std::optional<QString>) memo)

    static constexpr std::array jsonDefaultedFields{std::string_view("entries"), std::string_view("tags")};
    // Throwing here replaces the usual failure for a row that is no object, so the caller sees
    // this message.
    static void jsonNotAnObject(const nlohmann::ordered_json&) { throw FormatError(u"Not a ledger"_qs); }
    template <typename Self = Ledger>
    static constexpr auto jsonFields()
    {
        // "old_entries" takes the place of "entries" when it is present and not null, and
        // "entries" is then not looked at, even if it is bad. "tag" adds to what "tags" gave
        // instead of replacing it. The memo is neither read nor written.
        return std::array{QUORVANE_JSON_FORM(name, RequiredNameForm), QUORVANE_JSON_INSTEAD(entries, "old_entries", ReversedForm),
            QUORVANE_JSON_FOLD(tags, "tag", AppendForm), QUORVANE_JSON_SKIP(memo)};
    }
};

// The same record as another answer holds it: the name under a key of its own, no memo kept.
struct LedgerAsListed {
    // The fields named are those of Ledger, not of this struct, which holds only the description.
    // A read chooses it through fromJsonAs<Ledger, LedgerAsListed>.
    template <typename Self = Ledger>
    static constexpr auto jsonFields()
    {
        // Options of Ledger itself do not carry over. The memo is not skipped here, so it is read
        // like any other optional field, and "old_entries" plays no part.
        return std::array{QUORVANE_JSON_KEY(name, "title"), QUORVANE_JSON_LENIENT(entries)};
    }
    // A row without "title" gets this name instead of failing, since the name is among the
    // defaulted fields below.
    static Ledger jsonDefaults() { return Ledger{.name = u"untitled"_qs}; }
    static constexpr std::array jsonDefaultedFields{std::string_view("name"), std::string_view("tags")};
};

// Fields with defaults of their declaration beside plain ones; a type and a value with commas.
struct Seated {
    // A field with a default is written as a pair in brackets, with its type in brackets of its
    // own. These keep commas, as in QMap<QString, double>, from splitting a macro argument. The id
    // and count have no default, so a row must hold them.
    QUORVANE_RECORD(Seated,
        (QString) id,
        ((int) seats, 5),
        ((QString) actor, QStringLiteral("user")),
        ((Colour) colour, Colour::darkBlue),
        ((QMap<QString, double>) rates, QMap<QString, double>{{QStringLiteral("EUR"), 1.0}, {QStringLiteral("BGN"), 2.0}}),
        ((std::optional<double>) radius, 2000.0),
        ((nlohmann::ordered_json) metadata, nlohmann::ordered_json::object()),
        (qint64) count)
};

// The same defaults with the other forms of a declaration: a lenient field and another key.
struct Reseated {
    QUORVANE_RECORD(Reseated,
        ((int) limit, 50),
        ((bool) ascending, true))

    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    template <typename Self = Reseated>
    static constexpr auto jsonFields()
    {
        // The field is read from "sortAscending" only. A key "ascending" in the same row is
        // ignored, although that is the name of the field.
        return std::array{QUORVANE_JSON_LENIENT(limit), QUORVANE_JSON_KEY(ascending, "sortAscending")};
    }
};

// Maps in an order of their own, and a text written with the fixed keys its reader expects.
struct Filtered {
    // Pairs in a list keep an order that a sorted map would lose, yet the list is still written as
    // an object.
    QUORVANE_RECORD(Filtered,
        (QString) query,
        (QList<std::pair<QString, QSet<QString>>>) columns,
        (QList<std::pair<Colour, qint64>>) counts)

    struct QueryAndFixedKeysForm;
    // Keys are the field names as declared, with no change to snake case.
    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    template <typename Self = Filtered>
    static constexpr auto jsonFields()
    {
        // The form only writes. Reading takes the plain "query" key, so the fixed keys it adds are
        // not needed to read a row back.
        return std::array{QUORVANE_JSON_INTO_ROW(query, QueryAndFixedKeysForm)};
    }
};

} // namespace

namespace quorvane::records {
// A specialisation has to stand in the namespace of its template and before the first use that
// needs it. That is why this block interrupts the unnamed namespace holding the records.
template <typename Dependent>
struct JsonForm<Filtered::QueryAndFixedKeysForm, Dependent> {
    // Gets the row itself rather than returning a value, which lets one field write several keys.
    static void writeIntoRow(nlohmann::ordered_json& row, const QString& query)
    {
        // Trimming happens only on writing, so " balkan " comes back as "balkan" and a round trip
        // does not give an equal record.
        row["query"] = query.trimmed().toStdString();
        // The document keeps the order of insertion, so this key and the next stand after "query"
        // and before the fields declared later.
        row["status"] = "all";
        row["driver"] = nullptr;
    }
};

template <typename Dependent>
struct JsonForm<ReversedForm, Dependent> {
    // Reads the list in the usual way, with the usual failures, and then turns it round in place:
    // 3,4 becomes 4,3. The form has no write, and entries are written in their normal order under
    // their own key.
    static void read(const nlohmann::ordered_json& value, QList<qint64>& out)
    {
        valueFromJson(value, out);
        std::reverse(out.begin(), out.end());
    }
};
template <typename Dependent>
struct JsonForm<AppendForm, Dependent> {
    // The list passed in already holds what "tags" gave, so the value is added at its end: tags of
    // "x" and a tag "y" give x,y.
    static void read(const nlohmann::ordered_json& value, QList<QString>& out)
    {
        // A value that is no text, such as 3, is dropped without a failure.
        if (value.is_string())
            out.append(QString::fromStdString(value.get<std::string>()));
    }
};
template <typename Dependent>
struct JsonForm<RequiredNameForm, Dependent> {
    static nlohmann::ordered_json write(const QString& value) { return value.toStdString(); }
    static void read(const nlohmann::ordered_json& value, QString& out) { out = detail::jsonToText(value); }
    // Called for a missing key and for a null alike. It can fill the field or, as here, refuse the
    // whole row.
    static void absent(QString&) { throw FormatError(u"A ledger needs a name"_qs); }
};
} // namespace quorvane::records

namespace {

// A row whose failures are its own words, whose label defaults from the fields before it, whose
// total comes from the whole row and whose owner is a required member of a join.
struct LabelForm;
struct SumForm;

// Fields are read in declared order, which the label depends on: its fallback is made from the
// code that stands before it.
struct Tally {
    QUORVANE_RECORD(Tally,
        (QString) code,
        (QString) label,
        (double) total,
        (QString) owner)

    static Tally jsonNotAnObject(const nlohmann::ordered_json&) { return Tally{.code = u"none"_qs}; }
    // Receives the failure of a read and throws the record's own kind instead. Path and problem
    // are joined by a blank without a colon, as in "label expected a text, found number".
    static void jsonFailure(const records::RecordJsonException& e)
    {
        throw FormatError(QString::fromStdString(e.path() + " " + e.problem()));
    }
    template <typename Self = Tally>
    static constexpr auto jsonFields()
    {
        // The owner is not optional, so a row without the join, or with a null one, fails. The
        // total is computed from other keys, and a key named "total" is not looked at.
        return std::array{QUORVANE_JSON_FORM(label, LabelForm), QUORVANE_JSON_FROM_ROW(total, SumForm),
            QUORVANE_JSON_EMBEDDED(owner, "owners", "name")};
    }
};

} // namespace

namespace quorvane::records {
template <typename Dependent>
struct JsonForm<LabelForm, Dependent> {
    static nlohmann::ordered_json write(const QString& value) { return value.toStdString(); }
    static void read(const nlohmann::ordered_json& value, QString& out) { out = detail::jsonToText(value); }
    // Gets the record as filled so far. Only fields read before the label can be used here: a code
    // "c" gives "Code c".
    static void absent(QString& out, const Tally& soFar) { out = u"Code "_qs + soFar.code; }
};
template <typename Dependent>
struct JsonForm<SumForm, Dependent> {
    // Is handed the whole row instead of one value. As the form has no write, the total does not
    // appear in the JSON.
    static void read(const nlohmann::ordered_json& row, double& out)
    {
        // The sum has to start from zero, since the loop adds to whatever is there. A row with
        // neither key then gives 0.
        out = 0;
        for (const char* key : {"a", "b"}) {
            if (const auto it = row.find(key); it != row.end())
                out += detail::jsonToReal(*it);
        }
    }
};
} // namespace quorvane::records

namespace {

// Wider than any record of the system, to show the field list has room.
struct Wide {
    // Each field needs its own name, and the count is checked against 130 by the test that
    // follows.
    QUORVANE_RECORD(Wide,
        (qint64) f1,
        (qint64) f2,
        (qint64) f3,
        (qint64) f4,
        (qint64) f5,
        (qint64) f6,
        (qint64) f7,
        (qint64) f8,
        (qint64) f9,
        (qint64) f10,
        (qint64) f11,
        (qint64) f12,
        (qint64) f13,
        (qint64) f14,
        (qint64) f15,
        (qint64) f16,
        (qint64) f17,
        (qint64) f18,
        (qint64) f19,
        (qint64) f20,
        (qint64) f21,
        (qint64) f22,
        (qint64) f23,
        (qint64) f24,
        (qint64) f25,
        (qint64) f26,
        (qint64) f27,
        (qint64) f28,
        (qint64) f29,
        (qint64) f30,
        (qint64) f31,
        (qint64) f32,
        (qint64) f33,
        (qint64) f34,
        (qint64) f35,
        (qint64) f36,
        (qint64) f37,
        (qint64) f38,
        (qint64) f39,
        (qint64) f40,
        (qint64) f41,
        (qint64) f42,
        (qint64) f43,
        (qint64) f44,
        (qint64) f45,
        (qint64) f46,
        (qint64) f47,
        (qint64) f48,
        (qint64) f49,
        (qint64) f50,
        (qint64) f51,
        (qint64) f52,
        (qint64) f53,
        (qint64) f54,
        (qint64) f55,
        (qint64) f56,
        (qint64) f57,
        (qint64) f58,
        (qint64) f59,
        (qint64) f60,
        (qint64) f61,
        (qint64) f62,
        (qint64) f63,
        (qint64) f64,
        (qint64) f65,
        (qint64) f66,
        (qint64) f67,
        (qint64) f68,
        (qint64) f69,
        (qint64) f70,
        (qint64) f71,
        (qint64) f72,
        (qint64) f73,
        (qint64) f74,
        (qint64) f75,
        (qint64) f76,
        (qint64) f77,
        (qint64) f78,
        (qint64) f79,
        (qint64) f80,
        (qint64) f81,
        (qint64) f82,
        (qint64) f83,
        (qint64) f84,
        (qint64) f85,
        (qint64) f86,
        (qint64) f87,
        (qint64) f88,
        (qint64) f89,
        (qint64) f90,
        (qint64) f91,
        (qint64) f92,
        (qint64) f93,
        (qint64) f94,
        (qint64) f95,
        (qint64) f96,
        (qint64) f97,
        (qint64) f98,
        (qint64) f99,
        (qint64) f100,
        (qint64) f101,
        (qint64) f102,
        (qint64) f103,
        (qint64) f104,
        (qint64) f105,
        (qint64) f106,
        (qint64) f107,
        (qint64) f108,
        (qint64) f109,
        (qint64) f110,
        (qint64) f111,
        (qint64) f112,
        (qint64) f113,
        (qint64) f114,
        (qint64) f115,
        (qint64) f116,
        (qint64) f117,
        (qint64) f118,
        (qint64) f119,
        (qint64) f120,
        (qint64) f121,
        (qint64) f122,
        (qint64) f123,
        (qint64) f124,
        (qint64) f125,
        (qint64) f126,
        (qint64) f127,
        (qint64) f128,
        (qint64) f129,
        (qint64) f130)
};

} // namespace

TEST(RecordMacro, CarriesWideRecords)
{
    // Checked by the compiler, so a field lost by the macro stops the build.
    static_assert(records::fieldCount<Wide>() == 130);
    Wide a;
    // The last field is set because a list that ends early would lose this one first. The copy,
    // the comparison, the text and the JSON below all have to reach it.
    a.f130 = 7;
    Wide b = a;
    EXPECT_EQ(a, b);
    // Changing the last field but one must make the records differ, which shows that equality
    // covers the end of the list and not only its start.
    b.f129 = 1;
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.toString().endsWith(QStringLiteral("f129: 0, f130: 7)")));
    EXPECT_EQ(records::fromJson<Wide>(records::toJson(a)), a);
}

TEST(RecordJson, SnakeCaseKeys)
{
    // An underscore goes before each capital and not before a digit, so "addressLine2" becomes
    // "address_line2".
    EXPECT_EQ(records::toSnakeCase("vatNumber"), "vat_number");
    EXPECT_EQ(records::toSnakeCase("id"), "id");
    EXPECT_EQ(records::toSnakeCase("heightAboveFrontAxleCm"), "height_above_front_axle_cm");
    EXPECT_EQ(records::toSnakeCase("addressLine2"), "address_line2");
}

TEST(RecordJson, RoundTripsEveryFieldKind)
{
    Sample s;
    s.id = QStringLiteral("s1");
    s.count = 9007199254740993; // beyond a double's integers: stays exact
    s.price = 40.0;
    s.active = true;
    s.createdAt = *Instant::parseIso(u"2024-05-06T07:08:09.123456Z");
    s.day = QDate(2024, 2, 29);
    s.colour = Colour::darkBlue;
    s.where = Point{42.5, 23.25};
    s.tags = {QStringLiteral("a")};
    // An empty list in an optional field is a value: it is written as [] and read back as present,
    // while a field with no value, like the note, is written as null.
    s.extra = QList<QString>{};
    // A set has no order, so its members are written sorted to give the same text every time: b,a
    // becomes ["a","b"].
    s.ids = {QStringLiteral("b"), QStringLiteral("a")};
    s.rates = {{QStringLiteral("EUR"), 1.0}};
    s.counts = {{QStringLiteral("k"), 3}};
    // A raw document keeps its own key order, with "z" before "a", and its nulls.
    s.raw = nlohmann::ordered_json{{"z", 1}, {"a", nullptr}};
    s.polyline = {{1.0, 2.0}};

    const auto json = records::toJson(s);
    // Comparing the text fixes the order of the keys as well as the values. It also shows that a
    // whole price stays a real, 40.0, while the count has no point.
    EXPECT_EQ(json.dump(),
        R"({"id":"s1","note":null,"count":9007199254740993,"price":40.0,"active":true,)"
        R"("created_at":"2024-05-06T07:08:09.123456Z","day":"2024-02-29","colour":"dark_blue",)"
        R"("where":{"lat":42.5,"lng":23.25},"tags":["a"],"extra":[],"ids":["a","b"],)"
        R"("rates":{"EUR":1.0},"counts":{"k":3},"raw":{"z":1,"a":null},"polyline":[[1.0,2.0]]})");
    EXPECT_EQ(records::fromJson<Sample>(json), s);
}

TEST(RecordJson, MissingOptionalsReadAsNoValue)
{
    // Kinds of number mix where nothing is lost: 12.0 is accepted for an integer field and 3 for a
    // real one. The optional keys left out here, such as "note" and "extra", are no fault.
    const auto json = nlohmann::ordered_json::parse(
        R"({"id":"s1","count":12.0,"active":false,"colour":"red","tags":[],"ids":[],)"
        R"("rates":{},"counts":{},"polyline":[],"price":3})");
    const Sample s = records::fromJson<Sample>(json);
    EXPECT_FALSE(s.note.has_value());
    EXPECT_FALSE(s.extra.has_value());
    EXPECT_EQ(s.count, 12);
    EXPECT_EQ(s.price, 3.0);
}

TEST(RecordJson, RejectsBadInputWithThePath)
{
    // A row that can be read. Each case changes one key of a copy, so the failure can only come
    // from that key.
    const auto base = nlohmann::ordered_json::parse(
        R"({"id":"s1","count":1,"active":false,"colour":"red","tags":[],"ids":[],)"
        R"("rates":{},"counts":{},"polyline":[]})");
    const struct {
        const char* key;
        // A braced list of pairs that begin with a text becomes an object, so array() is written
        // out where a list is meant.
        nlohmann::ordered_json value;
        // The place of the fault, with a dot before a nested key and the index in brackets:
        // "polyline[0][1]" is the second number of the first point.
        const char* path;
    } cases[] = {
        {"id", nullptr, "id"},
        {"count", 1.5, "count"},
        {"count", "1", "count"},
        {"active", 1, "active"},
        {"colour", "blue", "colour"},
        {"created_at", "yesterday", "created_at"},
        {"where", {{"lat", 1.0}}, "where.lng"},
        {"tags", nlohmann::ordered_json::array({"a", 2}), "tags[1]"},
        {"polyline", nlohmann::ordered_json::array({nlohmann::ordered_json::array({1.0, "x"})}), "polyline[0][1]"},
        {"rates", {{"EUR", "x"}}, "rates.EUR"},
    };
    for (const auto& c : cases) {
        auto json = base;
        json[c.key] = c.value;
        try {
            (void)records::fromJson<Sample>(json);
            // Reached only when the read did not throw, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "accepted bad " << c.key;
        } catch (const records::RecordJsonException& e) {
            EXPECT_EQ(e.path(), c.path) << e.what();
        }
    }
    // A missing list is not taken as an empty one: without a default the key must be there.
    auto missing = base;
    missing.erase("tags");
    EXPECT_THROW((void)records::fromJson<Sample>(missing), records::RecordJsonException);
    EXPECT_THROW((void)records::fromJson<Sample>(nlohmann::ordered_json::array()), records::RecordJsonException);
}

namespace {

// Gives a fresh row on each call, so a test may change its copy freely. Every option of Joined can
// be read from it as it stands.
nlohmann::ordered_json joinedRow()
{
    return nlohmann::ordered_json::parse(R"({"id":"j1","status":"sent","seen_at":"2024-05-06T07:08:09Z","colour":"red",)"
                                         R"("uses":4,"shade":"darkBlue","zone":"Europe/Sofia",)"
                                         R"("customers":{"name":"Acme","rating":4.5}})");
}

TEST(RecordJsonOptions, LenientFieldsReadWhatTheyCannotReadAsTheirDefault)
{
    // The full record serves two purposes: it shows that lenient fields do read good values, and
    // it is the starting point for the expected records below.
    const Joined full = records::fromJson<Joined>(joinedRow());
    EXPECT_EQ(full.status, u"sent"_qs);
    EXPECT_EQ(full.colour, Colour::red);
    EXPECT_EQ(full.uses, 4);
    ASSERT_TRUE(full.seenAt);

    // The discarded kind cannot come from JSON text, so it can mark "no such key" without being
    // confused with a null, which is a case of its own.
    const struct {
        const char* key;
        nlohmann::ordered_json value; // a discarded value: the key is left out
    } cases[] = {
        {"status", nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded)},
        {"status", nullptr},
        {"status", 5},
        {"seen_at", "yesterday"},
        {"seen_at", true},
        {"colour", "blue"},
        {"colour", 1},
        {"uses", "4"},
        {"uses", nlohmann::ordered_json::array({4})},
    };
    const Joined defaults = Joined::jsonDefaults();
    for (const auto& c : cases) {
        auto row = joinedRow();
        if (c.value.is_discarded())
            row.erase(c.key);
        else
            row[c.key] = c.value;
        const Joined read = records::fromJson<Joined>(row);
        // Only the field under test goes back to its default. Comparing whole records shows that
        // one bad value does not disturb its neighbours.
        auto expected = full;
        if (std::string_view(c.key) == "status")
            expected.status = defaults.status;
        else if (std::string_view(c.key) == "seen_at")
            expected.seenAt = std::nullopt;
        else if (std::string_view(c.key) == "colour")
            expected.colour = defaults.colour;
        else
            expected.uses = defaults.uses;
        EXPECT_EQ(read, expected) << c.key << " = " << c.value.dump();
    }
    // The record's rules still hold for a lenient field that can be read.
    auto real = joinedRow();
    // Lenience does not hide a value that the rules can convert: 7.9 is cut to 7 and does not fall
    // back to 1.
    real["uses"] = 7.9;
    EXPECT_EQ(records::fromJson<Joined>(real).uses, 7);
    // A field without the option still fails.
    auto broken = joinedRow();
    // The id is declared without lenience, so a number in it makes the whole read fail.
    broken["id"] = 5;
    EXPECT_THROW((void)records::fromJson<Joined>(broken), records::RecordJsonException);
}

TEST(RecordJsonOptions, EmbeddedFieldsAreReadFromTheJoinAndNeverWritten)
{
    const Joined full = records::fromJson<Joined>(joinedRow());
    EXPECT_EQ(full.customerName, u"Acme"_qs);
    EXPECT_EQ(full.customerRating, 4.5);

    // A join that found nothing may arrive as null, as an empty list or as an empty object. All
    // three leave the optional fields without a value.
    for (const nlohmann::ordered_json& customers :
        {nlohmann::ordered_json(nullptr), nlohmann::ordered_json::array(), nlohmann::ordered_json::object()}) {
        auto row = joinedRow();
        row["customers"] = customers;
        const Joined read = records::fromJson<Joined>(row);
        EXPECT_FALSE(read.customerName) << customers.dump();
        EXPECT_FALSE(read.customerRating) << customers.dump();
    }
    auto withoutJoin = joinedRow();
    withoutJoin.erase("customers");
    EXPECT_FALSE(records::fromJson<Joined>(withoutJoin).customerName);
    // A top-level key of the same name is not the join's.
    withoutJoin["name"] = "Top";
    EXPECT_FALSE(records::fromJson<Joined>(withoutJoin).customerName);

    auto wrong = joinedRow();
    // Being optional covers a missing name, not one of the wrong kind. The path includes the
    // joined object, so the fault can be found in the row.
    wrong["customers"]["name"] = 3;
    try {
        (void)records::fromJson<Joined>(wrong);
        ADD_FAILURE() << "a number read as a name";
    } catch (const records::RecordJsonException& e) {
        EXPECT_EQ(e.path(), "customers.name");
    }

    // The joined names belong to another table and are left out when writing, so a record written
    // and read again has lost its customer fields.
    const nlohmann::ordered_json written = records::toJson(full);
    EXPECT_EQ(written.dump(),
        R"({"id":"j1","status":"sent","seen_at":"2024-05-06T07:08:09.000000Z","colour":"red","uses":4,)"
        R"("shade":"darkBlue","zone":"Europe/Sofia"})");
}

TEST(RecordJsonOptions, FormsOfNamesAndOfAnyValueAsText)
{
    // A text is taken without its quotes, and anything else is kept as its JSON text: 3 becomes
    // "3" and an object becomes its compact form.
    const struct {
        nlohmann::ordered_json zone;
        const char* read;
    } zones[] = {{"Europe/Sofia", "Europe/Sofia"}, {3, "3"}, {nlohmann::ordered_json::object({{"id", "UTC"}}), R"({"id":"UTC"})"}};
    for (const auto& c : zones) {
        auto row = joinedRow();
        row["zone"] = c.zone;
        EXPECT_EQ(records::fromJson<Joined>(row).zone, QString::fromUtf8(c.read)) << c.zone.dump();
    }
    // The stored value "dark_blue" is refused because this field expects member names. "red" is
    // spelt the same both ways and would not show the difference.
    for (const nlohmann::ordered_json& shade : {nlohmann::ordered_json("dark_blue"), nlohmann::ordered_json(1)}) {
        auto row = joinedRow();
        row["shade"] = shade;
        EXPECT_THROW((void)records::fromJson<Joined>(row), records::RecordJsonException) << "a stored value is no name";
    }
    auto row = joinedRow();
    row["shade"] = "red";
    EXPECT_EQ(records::fromJson<Joined>(row).shade, Colour::red);
}

TEST(RecordJsonOptions, UnknownStoredValuesReadAsTheDefaultOrFailAsInvalidArguments)
{
    // The rows separate three situations. An unknown body reads as the default, a missing or null
    // body fails for want of a value, and an unknown trim fails and lists the supported values.
    const struct {
        nlohmann::ordered_json row;
        const char* read; // the body and the trim, or the failure's text
    } cases[] = {
        {{{"body", "red"}, {"trim", "dark_blue"}}, "red dark_blue"},
        {{{"body", "blue"}}, "dark_blue -"},
        {{{"body", 3}, {"trim", nullptr}}, "dark_blue -"},
        {nlohmann::ordered_json::object(), "A value must be provided. Supported values: red, dark_blue"},
        {{{"body", nullptr}}, "A value must be provided. Supported values: red, dark_blue"},
        {{{"body", "red"}, {"trim", "blue"}}, "`blue` is not one of the supported values: red, dark_blue"},
        {{{"body", "red"}, {"trim", 3}}, "`3` is not one of the supported values: red, dark_blue"},
    };
    for (const auto& c : cases) {
        std::string read;
        // The failure is caught as std::invalid_argument, which is what the rule of this record
        // asks for. Success and failure both end up as one text to compare.
        try {
            const Painted p = records::fromJson<Painted>(c.row);
            read = storedValue(p.body).toStdString() + " " + (p.trim ? storedValue(*p.trim).toStdString() : "-");
        } catch (const std::invalid_argument& e) {
            read = e.what();
        }
        EXPECT_EQ(read, c.read) << c.row.dump();
    }
    // Writing is not affected by the lenient form: the stored value goes out, and an absent trim
    // becomes null.
    EXPECT_EQ(records::toJson(Painted{.body = Colour::red}).dump(), R"({"body":"red","trim":null})");
}

TEST(RecordJsonOptions, FailuresAsFormatNameTheRecordAndTheField)
{
    // A good row has to pass first, or the failures below would prove little.
    const StrictRow row = records::fromJson<StrictRow>(nlohmann::ordered_json{{"id", "r1"}, {"at", "2024-05-06T07:08:09Z"}});
    EXPECT_EQ(row.id, u"r1"_qs);
    // When the row itself is the fault there is no field to name, so the message goes straight
    // from the record's name to the problem.
    const struct {
        nlohmann::ordered_json row;
        const char* message;
    } cases[] = {
        {nlohmann::ordered_json{{"at", "2024-05-06T07:08:09Z"}}, "StrictRow: id: is missing"},
        {nlohmann::ordered_json{{"id", 5}, {"at", "2024-05-06T07:08:09Z"}}, "StrictRow: id: expected a text, found number"},
        {nlohmann::ordered_json{{"id", "r1"}, {"at", "soon"}}, "StrictRow: at: not an ISO-8601 date-time: \"soon\""},
        {nlohmann::ordered_json::array(), "StrictRow: expected an object, found array"},
    };
    for (const auto& c : cases) {
        try {
            (void)records::fromJson<StrictRow>(c.row);
            ADD_FAILURE() << "accepted " << c.row.dump();
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(RecordJsonOptions, OtherKeysAbsentValuesSkippedFieldsAndOtherDeclarations)
{
    using J = nlohmann::ordered_json;
    // An old key that is null counts as absent, so the row with "old_entries" null keeps the 5
    // from "entries". A memo of 3 would not fit a text, yet it does no harm because the field is
    // skipped.
    const struct {
        J row;
        const char* read; // name, entries, tags, or the failure's text
    } cases[] = {
        {J{{"name", "a"}, {"entries", {1, 2}}, {"tags", {"x"}}}, "a 1,2 x"},
        {J{{"name", "a"}, {"entries", {1, 2}}, {"old_entries", {3, 4}}}, "a 4,3 "},
        {J{{"name", "a"}, {"entries", "bad"}, {"old_entries", {3}}}, "a 3 "},
        {J{{"name", "a"}, {"old_entries", nullptr}, {"entries", {5}}}, "a 5 "},
        {J{{"name", "a"}, {"tags", {"x"}}, {"tag", "y"}}, "a  x,y"},
        {J{{"name", "a"}, {"tag", "y"}}, "a  y"},
        {J{{"name", "a"}, {"tag", 3}}, "a  "},
        {J{{"name", "a"}, {"memo", 3}}, "a  "},
        {J{{"entries", {1}}}, "A ledger needs a name"},
        {J{{"name", nullptr}}, "A ledger needs a name"},
        {J::array(), "Not a ledger"},
    };
    for (const auto& c : cases) {
        std::string read;
        try {
            const Ledger l = records::fromJson<Ledger>(c.row);
            QStringList entries;
            for (qint64 e : l.entries)
                entries.append(QString::number(e));
            // The three parts are joined by single blanks, so an empty part leaves two blanks
            // together: "a  y" is a name, no entries and one tag.
            read = (l.name + u' ' + entries.join(u',') + u' ' + QStringList(l.tags).join(u',')).toStdString();
            EXPECT_FALSE(l.memo);
        } catch (const FormatError& e) {
            read = e.message().toStdString();
        }
        EXPECT_EQ(read, c.read) << c.row.dump();
    }
    // Entries go out unreversed and under their own key, tags as one list, and the memo is left
    // out although it has a value.
    EXPECT_EQ(records::toJson(Ledger{.name = u"a"_qs, .entries = {1}, .tags = {u"t"_qs}, .memo = u"kept here"_qs}).dump(),
        R"({"name":"a","entries":[1],"tags":["t"]})");

    const auto listedAs = [](const J& row) { return records::fromJsonAs<Ledger, LedgerAsListed>(row); };
    // "bad" is no list, so the lenient entries read as empty. The memo arrives this time, because
    // this declaration does not skip it.
    const Ledger listed = listedAs(J{{"title", "b"}, {"entries", "bad"}, {"memo", "m"}});
    EXPECT_EQ(listed, (Ledger{.name = u"b"_qs, .memo = u"m"_qs})) << "its own keys, lenience and no skipped field";
    EXPECT_EQ(listedAs(J::object()).name, u"untitled"_qs);
    // The refusal of Ledger itself does not apply: this declaration has no handler for a row that
    // is no object, so the usual exception is thrown.
    EXPECT_THROW((void)listedAs(J::array()), records::RecordJsonException);
}

TEST(RecordJsonOptions, DefaultsFromEarlierFieldsValuesOfTheWholeRowRequiredJoinsAndOwnFailures)
{
    using J = nlohmann::ordered_json;
    // A null label is treated like a missing one and gets "Code c". A label of 1 is present but of
    // the wrong kind, so it fails instead of falling back. The "total" of 9 in that table is
    // ignored, and the sum stays 0.
    const struct {
        J row;
        const char* read; // code, label, total, owner, or the failure's text
    } cases[] = {
        {J{{"code", "c"}, {"label", "L"}, {"a", 1}, {"b", 2.5}, {"owners", {{"name", "Ana"}}}}, "c|L|3.5|Ana"},
        {J{{"code", "c"}, {"owners", {{"name", "Ana"}}}}, "c|Code c|0|Ana"},
        {J{{"code", "c"}, {"label", nullptr}, {"total", 9}, {"owners", {{"name", "Ana"}}}}, "c|Code c|0|Ana"},
        {J{{"code", "c"}}, "name is missing"},
        {J{{"code", "c"}, {"owners", nullptr}}, "name is missing"},
        {J{{"code", "c"}, {"owners", {{"name", 5}}}}, "owners.name expected a text, found number"},
        {J{{"owners", {{"name", "Ana"}}}}, "code is missing"},
        {J{{"code", "c"}, {"label", 1}, {"owners", {{"name", "Ana"}}}}, "label expected a text, found number"},
        {J::array(), "none|||"},
        {J("text"), "none|||"},
    };
    for (const auto& c : cases) {
        std::string read;
        try {
            const Tally t = records::fromJson<Tally>(c.row);
            // The record given for a row that is no object has code "none" and a total of 0. Its
            // total is shown as empty, which tells it apart from a row that was read and summed to
            // 0.
            read = (t.code + u'|' + t.label + u'|' + (t.total == 0 && t.code == u"none" ? QString() : QString::number(t.total))
                + u'|' + t.owner).toStdString();
        } catch (const FormatError& e) {
            read = e.message().toStdString();
        }
        EXPECT_EQ(read, c.read) << c.row.dump();
    }
    // The total and the owner have values here, so their absence from the text is due to their
    // forms and not to empty fields.
    EXPECT_EQ(records::toJson(Tally{.code = u"c"_qs, .label = u"L"_qs, .total = 3, .owner = u"Ana"_qs}).dump(),
        R"({"code":"c","label":"L"})") << "what comes from the whole row or a join is not written";
}

// What reading a text as R gave: the record, or the failure's kind and text.
template <typename R>
struct Outcome {
    // Empty when the read failed. A read that succeeds leaves the failure text empty.
    std::optional<R> read;
    std::string failure;
    bool operator==(const Outcome&) const = default;
};

// Runs a read and turns any standard exception into text, so that two ways of reading can be
// compared by how they fail and not only by what they return.
template <typename R, typename Read>
Outcome<R> outcomeOf(Read read)
{
    // The first handler that fits is taken, so the general std::exception has to come last or it
    // would hide the details of the others.
    try {
        return {read(), {}};
    } catch (const records::RecordJsonException& e) {
        return {std::nullopt, std::string("RecordJsonException ") + e.path() + " | " + e.what()};
    } catch (const AppError& e) {
        // The name of a type depends on the compiler, which does no harm because both texts
        // compared come from the same run.
        return {std::nullopt, std::string(typeid(e).name()) + " " + e.message().toStdString()};
    } catch (const std::exception& e) {
        return {std::nullopt, std::string(typeid(e).name()) + " " + e.what()};
    }
}

// Reads one text in two ways, through an nlohmann document and straight from a simdjson element,
// and requires the same record or the same failure.
template <typename R>
void expectSameReadings(const char* text)
{
    SCOPED_TRACE(text);
    const Outcome<R> document = outcomeOf<R>([&] { return records::fromJson<R>(nlohmann::ordered_json::parse(text)); });
    // The parser owns the memory that its elements point into, so it has to live until the read
    // from the element is done.
    simdjson::dom::parser parser;
    const Outcome<R> straight = outcomeOf<R>([&] { return records::fromElement<R>(parser.parse(std::string_view(text)).value()); });
    // The failure is compared first and by itself, because its text explains more than two records
    // that differ.
    EXPECT_EQ(straight.failure, document.failure);
    EXPECT_EQ(straight.read, document.read);
}

// The same by another declaration D of R's stored form.
template <typename R, typename D>
void expectSameReadingsAs(const char* text)
{
    SCOPED_TRACE(text);
    const Outcome<R> document = outcomeOf<R>([&] { return records::fromJsonAs<R, D>(nlohmann::ordered_json::parse(text)); });
    simdjson::dom::parser parser;
    const Outcome<R> straight =
        outcomeOf<R>([&] { return records::fromElementAs<R, D>(parser.parse(std::string_view(text)).value()); });
    EXPECT_EQ(straight.failure, document.failure);
    EXPECT_EQ(straight.read, document.read);
}

// Read straight from the parsed text, a record is what its document gives: every kind of field,
// the options (lenient, embedded, forms, defaults), the rules, repeated keys, and the same
// failure with the same path and kind for every bad value; also by another declaration of its form.
TEST(RecordJsonDom, ReadsAsTheDocumentReads)
{
    // No expected results are listed, since the reading of the document is the measure. Repeated
    // keys matter because a document holds one value for each key, while the parsed text still
    // holds both. The count of 18446744073709551615 does not fit a signed 64-bit integer, and day
    // 30 of February is well formed but no date.
    const char* samples[] = {
        R"({"id":"s1","note":"n","count":9007199254740993,"price":40.0,"active":true,"created_at":"2024-05-06T07:08:09.123456Z",)"
        R"("day":"2024-02-29","colour":"dark_blue","where":{"lat":42.5,"lng":23.25},"tags":["a","\u00e9"],"extra":[],)"
        R"("ids":["b","a","b"],"rates":{"EUR":1.0,"BGN":2},"counts":{"k":3},"raw":{"z":1,"a":null,"z":[-0,1E2]},"polyline":[[1.0,2.0]]})",
        R"({"id":"s1","count":12.0,"active":false,"colour":"red","tags":[],"ids":[],"rates":{},"counts":{},"polyline":[],"price":3})",
        R"({"id":"first","id":"s1","count":1,"active":false,"colour":"red","tags":[],"ids":[],"rates":{"EUR":"x","EUR":1},)"
        R"("counts":{},"polyline":[]})",
        R"({"id":null,"count":1,"active":false,"colour":"red","tags":[],"ids":[],"rates":{},"counts":{},"polyline":[]})",
        R"({"id":"s1","count":1.5,"active":false,"colour":"red","tags":[],"ids":[],"rates":{},"counts":{},"polyline":[]})",
        R"({"id":"s1","count":"1","active":false,"colour":"red","tags":[],"ids":[],"rates":{},"counts":{},"polyline":[]})",
        R"({"id":"s1","count":18446744073709551615,"active":false,"colour":"red","tags":[],"ids":[],"rates":{},"counts":{},"polyline":[]})",
        R"({"id":"s1","count":1,"active":1,"colour":"red","tags":[],"ids":[],"rates":{},"counts":{},"polyline":[]})",
        R"({"id":"s1","count":1,"active":false,"colour":"blue","tags":[],"ids":[],"rates":{},"counts":{},"polyline":[]})",
        R"({"id":"s1","count":1,"active":false,"colour":4,"tags":[],"ids":[],"rates":{},"counts":{},"polyline":[]})",
        R"({"id":"s1","count":1,"active":false,"colour":"red","created_at":"yesterday","tags":[],"ids":[],"rates":{},"counts":{},"polyline":[]})",
        R"({"id":"s1","count":1,"active":false,"colour":"red","day":"2024-02-30","tags":[],"ids":[],"rates":{},"counts":{},"polyline":[]})",
        R"({"id":"s1","count":1,"active":false,"colour":"red","where":{"lat":1.0},"tags":[],"ids":[],"rates":{},"counts":{},"polyline":[]})",
        R"({"id":"s1","count":1,"active":false,"colour":"red","tags":["a",2],"ids":[],"rates":{},"counts":{},"polyline":[]})",
        R"({"id":"s1","count":1,"active":false,"colour":"red","tags":[],"ids":[],"rates":{},"counts":{},"polyline":[[1.0,"x"]]})",
        R"({"id":"s1","count":1,"active":false,"colour":"red","tags":[],"ids":[],"rates":{"EUR":"x"},"counts":{},"polyline":[]})",
        R"({"id":"s1","count":1,"active":false,"colour":"red","tags":{},"ids":[],"rates":{},"counts":{},"polyline":[]})",
        R"({"id":"s1","count":1,"active":false,"colour":"red","ids":[],"rates":{},"counts":{},"polyline":[]})",
        R"([])",
        R"("text")",
    };
    for (const char* text : samples)
        expectSameReadings<Sample>(text);

    // The second row repeats both the joined object and a key inside it, so the two readers must
    // choose the same one at both levels. Others leave out lenient fields or hold values that only
    // a special form accepts.
    const char* joined[] = {
        R"({"id":"j1","status":"sent","seen_at":"2024-05-06T07:08:09Z","colour":"red","uses":4,"shade":"darkBlue",)"
        R"("zone":"Europe/Sofia","customers":{"name":"Acme","rating":4.5}})",
        R"({"id":"j1","status":5,"seen_at":"soon","colour":"green","uses":"many","shade":"darkBlue","zone":3,)"
        R"("customers":{"name":"Old"},"customers":{"name":"Acme","name":"New"}})",
        R"({"id":"j1","status":null,"seen_at":null,"colour":null,"uses":4.7,"shade":"darkBlue","zone":{"id":"UTC"},"customers":null})",
        R"({"id":"j1","shade":"dark_blue","zone":"z"})",
        R"({"id":"j1","shade":"darkBlue","zone":"z","customers":{"rating":"high"}})",
        R"({"id":"j1","zone":"z"})",
    };
    for (const char* text : joined)
        expectSameReadings<Joined>(text);

    // These rows end in std::invalid_argument where they fail, so the kind of exception is
    // compared as well as its text.
    for (const char* text : {R"({"body":"red","trim":"dark_blue"})", R"({"body":"purple","trim":null})", R"({"body":1})",
             R"({"body":"red","trim":"purple"})", R"({"body":"red","trim":7})", R"({})"})
        expectSameReadings<Painted>(text);

    for (const char* text : {R"({"id":"r1","at":"2024-05-06T07:08:09Z"})", R"({"at":"2024-05-06T07:08:09Z"})",
             R"({"id":5,"at":"2024-05-06T07:08:09Z"})", R"({"id":"r1","at":"soon"})", R"([])"})
        expectSameReadings<StrictRow>(text);

    // A repeated "title" and a stray "name" show that the keys of the chosen declaration are used
    // by both readers, not those of Ledger.
    for (const char* text : {R"({"title":"b","entries":"bad","memo":"m"})", R"({"title":"a","title":"b","entries":[1,2],"name":"n"})",
             R"({"title":5})", R"({"entries":[3],"tags":["x"]})", R"({})", R"([])"})
        expectSameReadingsAs<Ledger, LedgerAsListed>(text);
}

} // namespace

namespace {

// Sets each default by hand, so the expected values are stated apart from the declaration they are
// compared with. The id and count stay at their initial values, an empty text and 0.
Seated seatedDefaults()
{
    Seated s;
    s.seats = 5;
    s.actor = QStringLiteral("user");
    s.colour = Colour::darkBlue;
    s.rates = {{QStringLiteral("EUR"), 1.0}, {QStringLiteral("BGN"), 2.0}};
    s.radius = 2000.0;
    s.metadata = nlohmann::ordered_json::object();
    return s;
}

// "read", or the path and problem of the failure a read ends with.
template <typename R>
std::string readFailureOf(const nlohmann::ordered_json& row)
{
    // Only the exception of the record reader is turned into text. Anything else leaves the
    // function and makes the test fail.
    try {
        (void)records::fromJson<R>(row);
    } catch (const records::RecordJsonException& e) {
        return e.what();
    }
    return "read";
}

} // namespace

// A field declared with a default starts as it, whether the record is made empty or by the names
// of other fields; a missing or null key reads as it, a value of the wrong kind still fails naming
// the key, and the default is written as any value.
TEST(RecordMacro, FieldDefaultsAreTheInitialValueTheReadOfAMissingKeyAndWhatIsWritten)
{
    static_assert(records::fieldCount<Seated>() == 8);
    // The question can be answered at compile time. A name that is no field gives false rather
    // than an error, and so does a record without any defaults.
    static_assert(Seated::recordFieldHasDefault("seats") && Seated::recordFieldHasDefault("metadata"));
    static_assert(!Seated::recordFieldHasDefault("id") && !Seated::recordFieldHasDefault("count"));
    static_assert(!Seated::recordFieldHasDefault("unknown") && !Point::recordFieldHasDefault("lat"));

    Seated empty;
    EXPECT_EQ(empty, seatedDefaults());
    // Naming some fields must not clear the others: the seats are still 5 here, although only the
    // id and count are given.
    const Seated named{.id = QStringLiteral("s1"), .count = 3};
    EXPECT_EQ(named.seats, 5);
    EXPECT_EQ(named.actor, QStringLiteral("user"));
    EXPECT_EQ(named.radius, 2000.0);
    // The rates appear as BGN before EUR although the default lists EUR first, since the map sorts
    // its keys. The colour is printed by its member name here and by its stored value in the JSON
    // below.
    EXPECT_EQ(empty.toString(),
        QStringLiteral("Seated(id: , seats: 5, actor: user, colour: Colour.darkBlue, rates: {BGN: 2.0, EUR: 1.0}, "
                       "radius: 2000.0, metadata: {}, count: 0)"));
    EXPECT_EQ(records::toJson(empty).dump(),
        R"({"id":"","seats":5,"actor":"user","colour":"dark_blue","rates":{"BGN":2.0,"EUR":1.0},"radius":2000.0,)"
        R"("metadata":{},"count":0})");

    const auto parsed = [](const char* text) { return nlohmann::ordered_json::parse(text); };
    // Null gives the default even for the optional radius, so a null there means 2000.0 and not
    // "no value". The last row shows that 0, an empty text and an empty object are values in their
    // own right and replace the default.
    const struct {
        const char* row;
        Seated expected;
    } reads[] = {
        {R"({"id": "s1", "count": 3})", [] { auto s = seatedDefaults(); s.id = u"s1"_qs; s.count = 3; return s; }()},
        {R"({"id": "s1", "count": 3, "seats": null, "actor": null, "colour": null, "rates": null, "radius": null,
            "metadata": null})",
            [] { auto s = seatedDefaults(); s.id = u"s1"_qs; s.count = 3; return s; }()},
        {R"({"id": "s2", "count": 0, "seats": 0, "actor": "", "colour": "red", "rates": {}, "radius": 50,
            "metadata": {"a": [1]}})",
            Seated{u"s2"_qs, 0, QString(), Colour::red, {}, 50.0, nlohmann::ordered_json{{"a", {1}}}, 0}},
    };
    for (const auto& item : reads) {
        SCOPED_TRACE(item.row);
        const Seated read = records::fromJson<Seated>(parsed(item.row));
        EXPECT_EQ(read, item.expected);
        // Writing the record and reading it again has to give the same one, whether its values
        // came from the row or from defaults.
        EXPECT_EQ(records::fromJson<Seated>(records::toJson(read)), read);
    }

    // A default helps only where the value is missing or null. Seats given as the text "5" are
    // reported and not replaced, and a fault inside a map names its key, as in "rates.EUR".
    const struct {
        const char* row;
        const char* failure;
    } failures[] = {
        {R"({"count": 3})", "id: is missing"},
        {R"({"id": "s1"})", "count: is missing"},
        {R"({"id": "s1", "count": 3, "seats": "5"})", "seats: expected an integer, found string"},
        {R"({"id": "s1", "count": 3, "actor": 1})", "actor: expected a text, found number"},
        {R"({"id": "s1", "count": 3, "colour": "blue"})", "colour: unknown stored value \"blue\""},
        {R"({"id": "s1", "count": 3, "rates": {"EUR": "x"}})", "rates.EUR: expected a number, found string"},
        {R"({"id": "s1", "count": 3, "radius": true})", "radius: expected a number, found boolean"},
    };
    for (const auto& item : failures)
        EXPECT_EQ(readFailureOf<Seated>(parsed(item.row)), item.failure) << item.row;

    // With the declaration's other forms: a lenient field reads what it cannot read as its
    // default, a field under a key of its own reads a missing key as its default too.
    const struct {
        // The limit "x" falls back because that field is lenient. In the last row "ascending" is
        // true, but the field reads "sortAscending" and so becomes false.
        const char* row;
        Reseated expected;
    } others[] = {
        {"{}", {50, true}},
        {R"({"limit": "x", "sortAscending": null})", {50, true}},
        {R"({"limit": 0, "sortAscending": false, "ascending": true})", {0, false}},
    };
    for (const auto& item : others)
        EXPECT_EQ(records::fromJson<Reseated>(parsed(item.row)), item.expected) << item.row;
    EXPECT_EQ(records::toJson(Reseated{}).dump(), R"({"limit":50,"sortAscending":true})");
    // This field has its own key but no lenience, so a number fails. The path gives the key used
    // in the row, not the name of the field.
    EXPECT_EQ(readFailureOf<Reseated>(parsed(R"({"sortAscending": 1})")), "sortAscending: expected a truth value, found number");
}

// A list of pairs is an object in the list's order (a repeated key keeps its first place and its
// last value), read back in the object's order; a field written into the row puts its fixed keys
// after its own, and is read from its own key alone.
TEST(RecordJsonOptions, KeyedListsKeepTheirOrderAndFieldsWrittenIntoTheRowAddTheirFixedKeys)
{
    // The column names are deliberately not in alphabetical order, so sorting them anywhere along
    // the way would be noticed. The set b,a inside one of them is written sorted all the same.
    const Filtered filtered{u" balkan "_qs,
        {{u"status"_qs, {u"b"_qs, u"a"_qs}}, {u"route"_qs, {}}, {u"customer"_qs, {u"x"_qs}}},
        {{Colour::darkBlue, 2}, {Colour::red, 1}}};
    const auto json = records::toJson(filtered);
    EXPECT_EQ(json.dump(),
        R"({"query":"balkan","status":"all","driver":null,"columns":{"status":["a","b"],"route":[],"customer":["x"]},)"
        R"("counts":{"dark_blue":2,"red":1}})");
    Filtered expected = filtered;
    // The only difference after the round trip is the query, which its form trims when writing.
    expected.query = u"balkan"_qs;
    EXPECT_EQ(records::fromJson<Filtered>(json), expected);

    Filtered repeated;
    // The second "a" replaces the value of the first but not its place, so the object has "a" with
    // 2 and then "b".
    repeated.columns = {{u"a"_qs, {u"1"_qs}}, {u"b"_qs, {}}, {u"a"_qs, {u"2"_qs}}};
    EXPECT_EQ(records::toJson(repeated)["columns"].dump(), R"({"a":["2"],"b":[]})");

    const auto parsed = [](const char* text) { return nlohmann::ordered_json::parse(text); };
    // The last row has the fixed "status" key but no "query" and still fails, which shows that the
    // fixed keys do not stand in for the field. Paths go through the object's keys, so a bad
    // member of a set is "columns.a[1]".
    const struct {
        const char* row;
        const char* failure;
    } failures[] = {
        {R"({"query": "", "columns": [], "counts": {}})", "columns: expected an object, found array"},
        {R"({"query": "", "columns": {"a": ["x", 1]}, "counts": {}})", "columns.a[1]: expected a text, found number"},
        {R"({"query": "", "columns": {}, "counts": {"blue": 1}})", "counts.blue: unknown stored value \"blue\""},
        {R"({"query": "", "columns": {}, "counts": {"red": "1"}})", "counts.red: expected an integer, found string"},
        {R"({"status": "all", "columns": {}, "counts": {}})", "query: is missing"},
    };
    for (const auto& item : failures)
        EXPECT_EQ(readFailureOf<Filtered>(parsed(item.row)), item.failure) << item.row;
}

namespace {

// A table whose older rows held the count as a text under another key; a stamp a row without one
// takes from the moment of the read; a note where null says something a missing key does not.
struct StampForm;
struct NullNoteForm;

// Brings together three hooks that run in a fixed order: the upgrade changes the row, the fields
// are read, and the step after the read sees the finished record and the moment, if one was given.
struct Upgraded {
    QUORVANE_RECORD(Upgraded,
        (QString) id,
        (qint64) count,
        (Instant) stamp,
        (QString) note)

    static void jsonUpgrade(nlohmann::ordered_json& row)
    {
        if (const auto old = row.find("amount"); old != row.end()) {
            // The number is taken out before the erase, which makes the iterator invalid. A text
            // without digits makes std::stoll throw std::invalid_argument, which reaches the
            // caller as it is and not as a record failure.
            const qint64 count = std::stoll(old->get<std::string>());
            row.erase("amount");
            row["count"] = count;
        }
        // Counts every row that passes through, including those that had nothing to change. A row
        // whose number cannot be read throws before this line and is not counted.
        ++upgrades;
    }
    template <typename Self = Upgraded>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(stamp, StampForm), QUORVANE_JSON_FORM(note, NullNoteForm)};
    }
    // A note left for later says when it was read.
    static void jsonAfterRead(Upgraded& u, const records::JsonReadContext& context)
    {
        // Without a moment the note stays "later", so a plain read gives back what the row holds.
        if (u.note == u"later" && context.now)
            u.note = u"read "_qs + context.now->toIsoUtc();
    }
    // Shared by all reads of this record, so a test has to set it back to zero before it counts.
    static inline int upgrades = 0;
};

} // namespace

namespace quorvane::records {
template <typename Dependent>
struct JsonForm<StampForm, Dependent> {
    static nlohmann::ordered_json write(const Instant& value) { return value.toIsoUtc().toStdString(); }
    static void read(const nlohmann::ordered_json& value, Instant& out) { out = detail::jsonToInstant(value); }
    // Takes both the fields read so far and the context of the read. The count is declared before
    // the stamp, so it is already filled when it is used here.
    static void absent(Instant& out, const Upgraded& soFar, const JsonReadContext& context)
    {
        // The path is left empty because the form does not know its key. The reader adds it, and
        // the caller sees "stamp: is missing".
        if (!context.now)
            throw RecordJsonException({}, "is missing");
        // With a count of 60 the stamp is one minute after the moment of the read: 22:13:20
        // becomes 22:14:20.
        out = context.now->addSecs(soFar.count);
    }
};
template <typename Dependent>
struct JsonForm<NullNoteForm, Dependent> {
    // Sends a null to read() instead of absent(). Without it both would end as "never set", and
    // the difference between a cleared note and a missing one would be lost.
    static constexpr bool readsNull = true;
    static nlohmann::ordered_json write(const QString& value) { return value.toStdString(); }
    static void read(const nlohmann::ordered_json& value, QString& out)
    {
        out = value.is_null() ? u"cleared"_qs : detail::jsonToText(value);
    }
    static void absent(QString& out) { out = u"never set"_qs; }
};
} // namespace quorvane::records

// A row of an older shape is brought into the current one before it is read: a copy of a row that
// is still needed, the row itself when it is handed over, the document of an element; a stamp the
// row lacks comes from the moment of the read, and a form that reads null tells it from a missing
// key.
TEST(RecordJsonOptions, OlderRowsAreUpgradedFirstAndAReadAtAMomentFillsWhatTheRowLacks)
{
    using J = nlohmann::ordered_json;
    // Microseconds since 1970, which is 2023-11-14T22:13:20Z. The expected stamps and notes below
    // are counted from it.
    const Instant now = Instant::fromUtcMicros(1'700'000'000'000'000);
    // The stamp is null in one row and missing in another, and both are filled from the moment,
    // since its form does not read nulls. The note, whose form does, gives "cleared" for null and
    // "never set" for a missing key.
    const struct {
        J row;
        const char* read; // count|stamp|note, or the failure's text
    } cases[] = {
        {J{{"id", "a"}, {"count", 2}, {"stamp", "2024-01-01T00:00:00Z"}, {"note", "n"}}, "2|2024-01-01T00:00:00.000000Z|n"},
        {J{{"id", "a"}, {"amount", "7"}, {"stamp", "2024-01-01T00:00:00Z"}, {"note", "n"}}, "7|2024-01-01T00:00:00.000000Z|n"},
        {J{{"id", "a"}, {"count", 60}, {"note", nullptr}}, "60|2023-11-14T22:14:20.000000Z|cleared"},
        {J{{"id", "a"}, {"count", 60}, {"stamp", nullptr}}, "60|2023-11-14T22:14:20.000000Z|never set"},
        {J{{"id", "a"}, {"count", 1}, {"stamp", "2024-01-01T00:00:00Z"}, {"note", "later"}},
            "1|2024-01-01T00:00:00.000000Z|read 2023-11-14T22:13:20.000000Z"},
        {J{{"id", "a"}, {"amount", "x"}}, "upgrade failed"},
        {J{{"id", "a"}}, "count: is missing"},
    };
    // A record failure gives its own text. The std::invalid_argument of a failed upgrade is
    // replaced by a fixed phrase, because its wording belongs to the standard library.
    const auto readOf = [](auto read) -> std::string {
        try {
            const Upgraded u = read();
            return QString(QString::number(u.count) + u'|' + u.stamp.toIsoUtc() + u'|' + u.note).toStdString();
        } catch (const records::RecordJsonException& e) {
            return e.what();
        } catch (const std::invalid_argument&) {
            return "upgrade failed";
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.dump());
        const std::string expected = c.read;
        EXPECT_EQ(readOf([&] { return records::fromJsonAt<Upgraded>(c.row, now); }), expected);
        // The second read takes its row over, so it gets a copy and the row in the table stays
        // whole.
        J handed = c.row;
        EXPECT_EQ(readOf([&] { return records::fromJsonAs<Upgraded, Upgraded>(std::move(handed), {now}); }), expected);
    }

    const J old{{"id", "a"}, {"amount", "3"}, {"stamp", "2024-01-01T00:00:00Z"}};
    // Earlier reads have raised the counter, so it starts afresh for the two reads that follow.
    Upgraded::upgrades = 0;
    EXPECT_EQ(records::fromJson<Upgraded>(old).count, 3);
    // The read got a constant row and may not change it, so "amount" has to be there still.
    EXPECT_EQ(old.count("amount"), 1u) << "a row that is still needed is upgraded as a copy";
    J handed = old;
    EXPECT_EQ(records::fromJson<Upgraded>(std::move(handed)).count, 3);
    // One upgrade for each read: neither the copied row nor the one handed over is upgraded twice.
    EXPECT_EQ(Upgraded::upgrades, 2);
    EXPECT_EQ(readFailureOf<Upgraded>(J{{"id", "a"}, {"count", 1}}), "stamp: is missing") << "no moment, no stamp";
    // The note keeps its text, because this read has no moment to put into it.
    EXPECT_EQ(records::fromJson<Upgraded>(J{{"id", "a"}, {"count", 1}, {"stamp", "2024-01-01T00:00:00Z"}, {"note", "later"}}).note,
        u"later"_qs);

    simdjson::dom::parser parser;
    const std::string text = old.dump();
    // An element cannot be changed, so the upgrade needs a document made from it. The result must
    // equal the reading of the old row itself.
    const Upgraded fromElement = records::fromElement<Upgraded>(parser.parse(text));
    EXPECT_EQ(fromElement, records::fromJson<Upgraded>(old)) << "an element is upgraded as its document";
    // Writing gives the current shape: the count stands as a number under its own key, and
    // "amount" is gone.
    EXPECT_EQ(records::toJson(fromElement).dump(), R"({"id":"a","count":3,"stamp":"2024-01-01T00:00:00.000000Z","note":"never set"})");
}

namespace {

// Rows whose readers have always taken numbers as reals and times without a zone as UTC, and
// reported the fault of a later field first.
struct Reading {
    // The minutes are whole numbers but pass through a real on the way, which cuts off fractions
    // and loses the exactness of very large values.
    QUORVANE_RECORD(Reading,
        (Instant) at,
        (qint64) minutes,
        (std::optional<double>) km,
        (QString) label)

    static constexpr records::JsonRules jsonRules{.zonelessInstantsAsUtc = true, .numbersAsFiniteReals = true};
    // Named fields are read first and the others follow in declared order, so the sequence is
    // label, km, at, minutes. It decides which fault is reported when a row has several.
    static constexpr std::array jsonReadOrder{std::string_view("label"), std::string_view("km")};
};

} // namespace

// Numbers read as the reals their document holds, a time without a zone as UTC, and the fields
// named first read first: the same from a document and from an element.
TEST(RecordJsonOptions, NumbersAsRealsZonelessTimesAsUtcAndAReadOrderOfItsOwn)
{
    using J = nlohmann::ordered_json;
    // 9007199254740993 is one more than 2 to the power of 53, which a double cannot hold, so it
    // reads as ...992. Fractions are cut towards zero: -1.5 gives -1. The failing rows mend one
    // field at a time to show the order of reading. In the last of them the bare date is accepted
    // as a time, since the fault named is that of the minutes.
    const struct {
        const char* row;
        const char* read; // at|minutes|km|label, or the failure's text
    } cases[] = {
        {R"({"at": "2024-03-31T01:30:00", "minutes": 90.9, "km": 12, "label": "a"})", "2024-03-31T01:30:00.000000Z|90|12|a"},
        {R"({"at": "2024-03-31T03:30:00+02:00", "minutes": 9007199254740993, "label": "a"})",
            "2024-03-31T01:30:00.000000Z|9007199254740992|none|a"},
        {R"({"at": "2024-03-31T01:30:00Z", "minutes": -1.5, "km": null, "label": "a"})", "2024-03-31T01:30:00.000000Z|-1|none|a"},
        {R"({"at": "soon", "minutes": "x", "km": "y", "label": 5})", "label: expected a text, found number"},
        {R"({"at": "soon", "minutes": "x", "km": "y", "label": "a"})", "km: expected a number, found string"},
        {R"({"at": "soon", "minutes": "x", "label": "a"})", "at: not an ISO-8601 date-time: \"soon\""},
        {R"({"at": "2024-03-31", "minutes": "x", "label": "a"})", "minutes: expected a number, found string"},
    };
    // Turns the record into one line of text, or returns the failure's own text, so both readers
    // can be held against the same expected string.
    const auto outcome = [](auto read) -> std::string {
        try {
            const Reading r = read();
            return (r.at.toIsoUtc() + u'|' + QString::number(r.minutes) + u'|'
                + (r.km ? QString::number(*r.km) : u"none"_qs) + u'|' + r.label).toStdString();
        } catch (const records::RecordJsonException& e) {
            return e.what();
        }
    };
    // Reused for all rows. Each parse overwrites the memory of the one before, so an element has
    // to be read before the next row is parsed.
    simdjson::dom::parser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(outcome([&] { return records::fromJson<Reading>(J::parse(c.row)); }), c.read);
        const std::string text = c.row;
        EXPECT_EQ(outcome([&] { return records::fromElement<Reading>(parser.parse(text)); }), c.read);
    }
    // JSON text has no way to write infinity or NaN, so these values are put into the document
    // after parsing.
    J infinite = J::parse(R"({"at": "2024-03-31T01:30:00Z", "minutes": 1, "label": "a"})");
    infinite["km"] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(readFailureOf<Reading>(infinite), "km: is not a finite number");
    // The km has to be made valid again first. It is read before the minutes, so its fault would
    // otherwise be the one reported.
    infinite["km"] = 1.0;
    infinite["minutes"] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(readFailureOf<Reading>(infinite), "minutes: is not a finite number");
}

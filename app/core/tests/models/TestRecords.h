/*
 * Declares the records and two unions through macros that take each field as a parenthesised type
 * followed by its name. The order of fields here is the order in which they are listed and
 * printed, and tests compare exact names, counts and texts, so an edit here reaches them. A static
 * equalityKey takes over a record's equality and hash, and ownTextForm takes over its printing;
 * without them the generated forms apply.
 */
#pragma once

// Small records for the tests of the value-semantics machinery, independent of the catalogue.

#include "core/models/Record.h"
#include "core/models/StateUnion.h"

namespace quorvane::testrecords {

enum class Colour { red, darkBlue };

} // namespace quorvane::testrecords

template <>
struct quorvane::EnumSpec<quorvane::testrecords::Colour> {
    static constexpr std::string_view typeName = "Colour";
    // The text form uses the first string, as in Colour.darkBlue, not dark_blue. The array size
    // must grow with the enum.
    static constexpr std::array<EnumMember, 2> members{{
        {"red", "red"},
        {"darkBlue", "dark_blue"},
    }};
};

namespace quorvane::testrecords {

struct Point {
    QUORVANE_RECORD(Point,
        (double) lat,
        (double) lng)
};

// Same fields as Point: never equal to it.
struct OtherPoint {
    QUORVANE_RECORD(OtherPoint,
        (double) lat,
        (double) lng)
};

// Holds both a plain list, tags, and an optional one, extra, so that null and [] can be told
// apart.
struct Sample {
    QUORVANE_RECORD(Sample,
        (QString) id,
        (std::optional<QString>) note,
        (qint64) count,
        (std::optional<double>) price,
        (bool) active,
        (std::optional<Instant>) createdAt,
        (std::optional<QDate>) day,
        (Colour) colour,
        (std::optional<Point>) where,
        (QList<QString>) tags,
        (std::optional<QList<QString>>) extra,
        (QSet<QString>) ids,
        (QMap<QString, double>) rates,
        (QHash<QString, qint64>) counts,
        (std::optional<nlohmann::ordered_json>) raw,
        (QList<QList<double>>) polyline)
};

struct Empty {
    QUORVANE_RECORD(Empty)
};

// A record compared by a chosen subset of its fields.
struct Contact {
    QUORVANE_RECORD(Contact,
        (QString) id,
        (QString) name,
        (std::optional<QString>) phone)

    static auto equalityKey(const Contact& c) { return std::tie(c.id, c.name); }
};

// Compared by plain numeric equality, without the same-object shortcut.
struct PlainPoint {
    QUORVANE_RECORD(PlainPoint,
        (double) x,
        (double) y)

    static auto equalityKey(const PlainPoint& p)
    {
        // std::tuple stores what numericOnly returns; std::tie binds to lvalues only, which suits
        // Contact's bare fields.
        return std::tuple(records::numericOnly(p.x), records::numericOnly(p.y));
    }
};

struct Labelled {
    QUORVANE_RECORD(Labelled,
        (QString) id,
        (QString) secret)

    QString ownTextForm() const { return records::TextFormBuilder(recordName).add("id", id).finish(); }
};

// The second and third arguments make up the printed name, as in LoadState.loading(); the struct's
// own name doesn't appear.
struct LoadInitial { QUORVANE_UNION_CASE(LoadInitial, LoadState, initial) };
struct LoadLoading { QUORVANE_UNION_CASE(LoadLoading, LoadState, loading) };
struct LoadDone { QUORVANE_UNION_CASE(LoadDone, LoadState, done, (Point) point) };
struct LoadError { QUORVANE_UNION_CASE(LoadError, LoadState, error, (QString) message) };
using LoadState = std::variant<LoadInitial, LoadLoading, LoadDone, LoadError>;

struct SaveLoading { QUORVANE_UNION_CASE(SaveLoading, SaveState, loading) };
struct SaveError { QUORVANE_UNION_CASE(SaveError, SaveState, error, (QString) message) };
using SaveState = std::variant<SaveLoading, SaveError>;

} // namespace quorvane::testrecords

#pragma once

#include "db/PgParams.h"

#include <QByteArray>

#include <optional>

namespace quorvane::backend {
class PgResult;
}

namespace quorvane::backend::rest {

// The JSON answer of a read written by the server from the rows themselves, byte for byte what
// PostgreSQL's coalesce(json_agg(row), '[]') gives for the same rows: the column names as keys in
// their order, numbers as the database writes them (NaN and the infinities as strings), booleans,
// nulls, json and jsonb embedded as their text, dates and timestamps in json's ISO form, arrays of
// any of these (nulls inside, any dimension), everything else of the known types as a string.
// Building the answer in the database costs it an aggregate that escapes and copies every value
// once more; written here it is one pass on the worker that already holds the rows.

// Whether a column of this type is written the way the database writes it. Domains, enums,
// composites, ranges and other types are not: their reads keep the database's own aggregate.
bool writesAsJson(PgParams::Oid type);

// A result whose rows are parents joined by their embedded child rows: the parents' first
// parentColumns columns, then the parent's number (the same on each row of one parent), then the
// child's number (null on the one row of a parent without children) and the child's columns. Each
// parent is written with its children's list under `key`, before its column `at`, as
// coalesce(json_agg(child), '[]') gives it in place of that column.
struct ChildRowsLayout
{
    int parentColumns = 0;
    int at = 0;
    QByteArray key;

    bool operator==(const ChildRowsLayout &) const = default;
};

// The rows of a text-format result as that JSON array; nothing when a column's type is not one
// writesAsJson knows. dateStyleIso: the session's DateStyle starts with "ISO" (the text form of
// dates and timestamps follows it; json's form does not). With a layout, the parents with their
// lists; `objects` gets how many elements the array has. unknownAsText: a column of another type
// is written as a string of its text (as json_agg writes the scalars it does not know) rather
// than giving nothing.
std::optional<QByteArray> rowsAsJson(const PgResult &result, bool dateStyleIso = true,
                                     const ChildRowsLayout *childRows = nullptr, qint64 *objects = nullptr,
                                     bool unknownAsText = false);

} // namespace quorvane::backend::rest

#pragma once

// Lists of records read from the rows of an answer or a stored list, each row through the record's
// declaration (fromJson). They differ only in what they make of what is not a row:
//
//     QList<Address> all = records::listFromJson<Address>(rows);          // a bad row fails the read
//     QList<Address> some = records::listFromJsonOrNone<Address>(reply);  // no list, no addresses
//     QList<TripActivity> stops = records::objectsFromJson<TripActivity>(row["activities"]);
//
// A row that does not read fails the whole read with the record's own failure, as fromJson throws
// it: no index is added to its path (a list field of a record names the index; these lists are
// the answers themselves, whose callers report their own failures).

#include "core/models/RecordJson.h"

#include <QList>

namespace quorvane::records {

// Each element of `rows`, in order, read as R. A null holds no rows; `rows` is iterated as the JSON
// library iterates any value, so an answer that is not a list (an object, a text) fails on its
// first member that is not a row. A caller with a failure of its own for that checks first.
template <Record R>
QList<R> listFromJson(const nlohmann::ordered_json& rows)
{
    QList<R> out;
    if (rows.is_array())
        out.reserve(qsizetype(rows.size()));
    for (const nlohmann::ordered_json& row : rows)
        out.append(fromJson<R>(row));
    return out;
}

// The same, where a value that is not a list (missing, null, an object, a text) holds no records.
template <Record R>
QList<R> listFromJsonOrNone(const nlohmann::ordered_json& value)
{
    if (!value.is_array())
        return {};
    return listFromJson<R>(value);
}

// The elements of a list that are objects, each read as R; other elements are passed over, and a
// value that is not a list holds no records.
template <Record R>
QList<R> objectsFromJson(const nlohmann::ordered_json& value)
{
    QList<R> out;
    if (!value.is_array())
        return out;
    for (const nlohmann::ordered_json& element : value) {
        if (element.is_object())
            out.append(fromJson<R>(element));
    }
    return out;
}

} // namespace quorvane::records

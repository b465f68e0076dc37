#pragma once

// A JSON row with some of its keys changed, for tables of rows that differ from a full one.

#include "core/runtime/Json.h"

namespace quorvane::testing {

// Stands for a key the changed row does not hold.
inline const Json kGone(Json::value_t::discarded);

// The row with each key of `changes` set to its value, or removed where the value is kGone.
inline Json withChanges(Json row, const Json& changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it->is_discarded())
            row.erase(it.key());
        else
            row[it.key()] = *it;
    }
    return row;
}

} // namespace quorvane::testing

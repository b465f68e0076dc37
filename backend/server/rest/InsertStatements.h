#pragma once

#include "db/PgParams.h"
#include "db/SchemaCache.h"
#include "rest/QueryAst.h"
#include "rest/SqlBuilder.h"

#include <QByteArray>

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

namespace quorvane::backend::rest {

// The statement of a one-row insert (SqlBuilder::insertRow): each value its own parameter, the
// text its column's type reads, and the returned row the select list's columns themselves, for
// the server to write as JSON. Built once per shape (relation, the row's columns, conflict
// handling, select list, return) on each worker thread and reused with each request's values;
// a new schema snapshot starts the set afresh.
class InsertStatements
{
public:
    // The statement with the row's values in params (empty before); nothing when the row or the select list is
    // not one it serves (a value insertValue cannot give, an unknown name, an embed, a column the
    // server does not write as the database's aggregate would): such an insert goes through
    // SqlBuilder::insert, which also names any fault.
    static std::optional<QByteArray> insert(const std::shared_ptr<const SchemaCache> &schema,
                                            const SchemaCache::Relation &relation, const ParsedQuery &query,
                                            const nlohmann::json &row, SqlBuilder::Conflict conflict, bool representation,
                                            PgParams &params);

    // Shapes kept per thread; past this the set starts afresh.
    static constexpr int maxShapes = 256;
};

// The text a column's type reads for a JSON value, as json_populate_record hands it to the type:
// a string's characters, json and jsonb columns the value's JSON text, an array of scalars for an
// array column of a built-in element type as an array literal, any other value its JSON text;
// none inside for null. Nothing when the column reads the value some other way (composite
// columns, arrays of json or of rows, nested arrays) or the text would not reach the database
// whole (a string holding U+0000).
std::optional<std::optional<QByteArray>> insertValue(const SchemaCache::Column &column, const nlohmann::json &value);

} // namespace quorvane::backend::rest

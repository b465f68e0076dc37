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
    // not one it serves (a value a column cannot take as its text, an unknown name, an embed, a column the
    // server does not write as the database's aggregate would): such an insert goes through
    // SqlBuilder::insert, which also names any fault.
    static std::optional<QByteArray> insert(const std::shared_ptr<const SchemaCache> &schema,
                                            const SchemaCache::Relation &relation, const ParsedQuery &query,
                                            const nlohmann::json &row, SqlBuilder::Conflict conflict, bool representation,
                                            PgParams &params);

    // Shapes kept per thread; past this the set starts afresh.
    static constexpr int maxShapes = 256;
};

} // namespace quorvane::backend::rest

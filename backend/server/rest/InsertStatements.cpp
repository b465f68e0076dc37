#include "rest/InsertStatements.h"

#include "rest/RowsJson.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace quorvane::backend::rest {

namespace {

using Relation = SchemaCache::Relation;

// Array types whose elements json_populate_record reads as their text, as an array literal's
// quoted elements are: the built-in scalars the answers are written for, without json's.
constexpr PgParams::Oid scalarArrayTypes[] = {
    1005, 1007, 1016,       // int2[], int4[], int8[]
    1021, 1022, 1231,       // float4[], float8[], numeric[]
    1000,                   // bool[]
    1009, 1015, 1014, 1003, // text[], varchar[], bpchar[], name[]
    2951,                   // uuid[]
    1182, 1115, 1185,       // date[], timestamp[], timestamptz[]
};

bool holdsNul(const std::string &text)
{
    return text.find('\0') != std::string::npos;
}

// Whether the select list is columns of the relation only, each of a type the server writes as
// the database's aggregate would.
bool plainColumnsWrittenHere(const Relation &relation, const ParsedQuery &query)
{
    if (!query.embedded.isEmpty() || (query.hasSelect && query.select.isEmpty()))
        return false;
    static const QList<SelectNode> star = {SelectNode{SelectField{QString(), QStringLiteral("*"), std::nullopt}}};
    const QList<SelectNode> &nodes = query.select.isEmpty() ? star : query.select;
    return std::all_of(nodes.begin(), nodes.end(), [](const SelectNode &node) { return std::holds_alternative<SelectField>(node.item); }) &&
           fieldsWrittenHere(relation, nodes);
}

struct InsertShape
{
    QByteArray sql;
    std::vector<PgParams::Oid> types;                  // of the values, one per column
    std::vector<std::optional<QByteArray>> fixed;      // the select list's own parameters, after them
    std::vector<PgParams::Oid> fixedTypes;
};

// The text a column's type reads for a JSON value, as json_populate_record hands it to the type:
// a string's characters, json and jsonb columns the value's JSON text, an array of scalars for an
// array column of a built-in element type as an array literal, any other value its JSON text;
// none inside for null. Nothing when the column reads the value some other way (composite
// columns, arrays of json or of rows, nested arrays) or the text would not reach the database
// whole (a string holding U+0000).
std::optional<std::optional<QByteArray>> insertValue(const SchemaCache::Column &column, const nlohmann::json &value)
{
    if (value.is_null())
        return std::optional<QByteArray>();
    if (column.isJson)
        return std::optional<QByteArray>(QByteArray::fromStdString(value.dump()));
    if (column.category == 'C')
        return std::nullopt;
    if (column.category == 'A' && value.is_array()) {
        if (std::find(std::begin(scalarArrayTypes), std::end(scalarArrayTypes), column.type) == std::end(scalarArrayTypes))
            return std::nullopt;
        for (const auto &element : value) {
            if (element.is_array() || element.is_object() || (element.is_string() && holdsNul(element.get_ref<const std::string &>())))
                return std::nullopt;
        }
        return std::optional<QByteArray>(jsonArrayLiteral(value));
    }
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        if (holdsNul(text))
            return std::nullopt;
        return std::optional<QByteArray>(QByteArray(text.data(), qsizetype(text.size())));
    }
    return std::optional<QByteArray>(QByteArray::fromStdString(value.dump()));
}

struct ThreadInsertShapes
{
    std::shared_ptr<const SchemaCache> schema; // held, so that its address names no other snapshot
    QHash<QByteArray, InsertShape> shapes;
};

} // namespace

std::optional<QByteArray> InsertStatements::insert(const std::shared_ptr<const SchemaCache> &schema, const Relation &relation,
                                                   const ParsedQuery &query, const nlohmann::json &row,
                                                   SqlBuilder::Conflict conflict, bool representation, PgParams &params)
{
    if (!row.is_object() || params.size() != 0 || (representation && !plainColumnsWrittenHere(relation, query)))
        return std::nullopt;
    for (const QString &name : query.onConflict)
        if (!relation.column(name))
            return std::nullopt;

    ShapeKey shapeKey;
    shapeKey.key.reserve(128);
    shapeKey.name(relation.name);
    shapeKey.flag(representation ? 'r' : 'm');
    shapeKey.flag(char('0' + static_cast<int>(conflict)));
    shapeKey.flag(query.hasSelect ? 's' : '-');
    shapeKey.flag('[');
    for (const QString &name : query.onConflict)
        shapeKey.name(name);
    shapeKey.flag(']');
    if (representation)
        shapeKey.select(query.select);
    shapeKey.flag('|');
    QStringList columns;
    std::vector<std::optional<QByteArray>> values;
    values.reserve(row.size());
    for (const auto &[name, value] : row.items()) {
        const QString column = QString::fromStdString(name);
        const SchemaCache::Column *found = relation.column(column);
        if (!found)
            return std::nullopt;
        std::optional<std::optional<QByteArray>> text = insertValue(*found, value);
        if (!text)
            return std::nullopt;
        shapeKey.name(column);
        columns.append(column);
        values.push_back(std::move(*text));
    }

    thread_local ThreadInsertShapes cache;
    if (cache.schema != schema) {
        cache.shapes.clear();
        cache.schema = schema;
    }
    const auto found = cache.shapes.constFind(shapeKey.key);
    if (found != cache.shapes.constEnd()) {
        params.reserve(int(values.size() + found->fixed.size()));
        for (size_t i = 0; i < values.size(); ++i)
            params.add(values[i], found->types[i]);
        for (size_t i = 0; i < found->fixed.size(); ++i)
            params.add(found->fixed[i], found->fixedTypes[i]);
        return found->sql;
    }

    SqlBuilder builder(*schema, params);
    QByteArray sql = builder.insertRow(relation, query, columns, values, conflict, {representation});
    // The values are the first parameters, in the columns' order; the select list's follow.
    InsertShape shape;
    shape.sql = sql;
    const auto &types = params.types();
    const auto &built = params.values();
    const auto valuesEnd = qsizetype(values.size());
    shape.types.assign(types.begin(), types.begin() + valuesEnd);
    shape.fixed.assign(built.begin() + valuesEnd, built.end());
    shape.fixedTypes.assign(types.begin() + valuesEnd, types.end());
    if (cache.shapes.size() >= maxShapes)
        cache.shapes.clear();
    cache.shapes.insert(shapeKey.key, std::move(shape));
    return sql;
}

} // namespace quorvane::backend::rest

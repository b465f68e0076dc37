/*
 * Builds the SQL of REST reads, writes and function calls: names are checked against the schema
 * cache and quoted, while most values go into a shared PgParams whose placeholders are put in the
 * text. Reads and returned rows share selectList, which descends into embeds through embedSelect
 * and comes back for their children; whereClause and orderClause serve each level. A statement and
 * the parameters added while building it belong together. ReadStatements::read keeps statements
 * per thread by ShapeKey, and learn finds out, with a second build on marker values, which request
 * value feeds each parameter.
 */
#include "rest/SqlBuilder.h"

#include "core/ApiError.h"
#include "db/PgConnection.h"

namespace quorvane::backend::rest {

namespace {

using Relation = SchemaCache::Relation;
using ForeignKey = SchemaCache::ForeignKey;

// The schema is fixed to public and always written out, so the session's search_path plays no
// part.
QByteArray qualified(const Relation &relation)
{
    return "\"public\"." + quoteIdentifier(relation.name.toUtf8());
}

QByteArray quoted(const QString &name)
{
    return quoteIdentifier(name.toUtf8());
}

} // namespace

// One foreign key as seen from the parent of an embed. The pointers borrow from the schema cache,
// which must outlive it.
struct SqlBuilder::Relationship
{
    const ForeignKey *key = nullptr;
    // True when the parent's table holds the foreign key, so at most one target row matches; false
    // when the target's rows point at the parent.
    bool toOne = true;
    const Relation *target = nullptr;
};

namespace {

using Relationship = SqlBuilder::Relationship;

// Gives texts such as "many-to-one using orders(customer_id) and customers(id)
// (orders_customer_fkey)" for the details of the ambiguity error.
QString describe(const Relationship &relationship)
{
    return QStringLiteral("%1 using %2(%3) and %4(%5)")
        .arg(relationship.toOne ? QStringLiteral("many-to-one") : QStringLiteral("one-to-many"),
             relationship.key->table, relationship.key->columns.join(QLatin1Char(',')),
             relationship.key->targetTable, relationship.key->targetColumns.join(QLatin1Char(',')))
        + QStringLiteral(" (%1)").arg(relationship.key->name);
}

// Never returns, so relationshipOf can call it where it has no candidate and go on without a
// fallback value.
[[noreturn]] void noRelationship(const QString &parent, const QString &target)
{
    throw ApiError::rest(400, QStringLiteral("PGRST200"),
                         QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache").arg(parent, target),
                         QStringLiteral("Searched for a foreign key relationship between '%1' and '%2' in the schema 'public', "
                                        "but no matches were found.").arg(parent, target));
}

} // namespace

namespace {

// One double-quoted array element, with " and \ escaped.
void appendElement(QByteArray &literal, const QByteArray &text)
{
    // With each element in quotes, commas, braces, blanks and the word NULL inside it stay plain
    // text.
    literal += '"';
    for (char c : text) {
        if (c == '"' || c == '\\')
            literal += '\\';
        literal += c;
    }
    literal += '"';
}

} // namespace

// Judges the plain fields of one level only. Embeds are passed over, so true says nothing about
// the columns of their children.
bool fieldsWrittenHere(const SchemaCache::Relation &relation, const QList<SelectNode> &nodes)
{
    for (const SelectNode &node : nodes) {
        const auto *field = std::get_if<SelectField>(&node.item);
        if (!field)
            continue;
        if (field->column == QLatin1String("*")) {
            if (!std::all_of(relation.columns.begin(), relation.columns.end(),
                             [](const SchemaCache::Column &column) { return writesAsJson(column.type); }))
                return false;
            continue;
        }
        const SchemaCache::Column *column = relation.column(field->column);
        if (!column)
            return false; // the aggregate's statement throws the error
        // An element taken out of a json or jsonb column has that column's type again, so an
        // indexed field asks for one of these two; a field without an index asks for a type the
        // row writer knows.
        if (field->jsonIndex ? column->type != PgOid::Json && column->type != PgOid::Jsonb : !writesAsJson(column->type))
            return false;
    }
    return true;
}

// Makes one array parameter out of a list: a and b,c become {"a","b,c"}. An empty list gives {},
// and there is no way to pass a null element here.
QByteArray arrayLiteral(const QStringList &values)
{
    QByteArray literal = "{";
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            literal += ',';
        appendElement(literal, values[i].toUtf8());
    }
    literal += '}';
    return literal;
}

// Nested arrays become nested braces, null becomes a bare NULL, and anything else is quoted,
// non-strings by their JSON text: [[1,null],["x","NULL"]] gives {{"1",NULL},{"x","NULL"}}, where
// the last element is text and not a null.
QByteArray jsonArrayLiteral(const nlohmann::json &array)
{
    QByteArray literal = "{";
    bool first = true;
    for (const auto &element : array) {
        if (!first)
            literal += ',';
        first = false;
        if (element.is_null()) {
            literal += "NULL";
        } else if (element.is_array()) {
            literal += jsonArrayLiteral(element);
        } else {
            appendElement(literal, QByteArray::fromStdString(element.is_string() ? element.get<std::string>() : element.dump()));
        }
    }
    literal += '}';
    return literal;
}

// Both references are kept, so the cache and the parameters must outlive the builder. Each build
// adds to params, which are then sent with the returned text.
SqlBuilder::SqlBuilder(const SchemaCache &schema, PgParams &params)
    : m_schema(schema)
    , m_params(params)
{
}

// 42703 is PostgreSQL's own code for an undefined column, so the caller sees the same error
// whether the cache or the database finds it.
void SqlBuilder::unknownColumn(const QString &relation, const QString &column)
{
    throw ApiError::rest(400, QStringLiteral("42703"), QStringLiteral("column %1.%2 does not exist").arg(relation, column));
}

// Gives a column of the relation or throws, so what callers quote into the SQL is a name the
// relation really has.
const SchemaCache::Column &SqlBuilder::column(const Relation &relation, const QString &name) const
{
    const SchemaCache::Column *found = relation.column(name);
    if (!found)
        unknownColumn(relation.name, name);
    return *found;
}

// One counter serves all kinds, so a statement may hold "_t1", "_s2" and "_e3" but no number
// twice. It is raised before use, which leaves "_t0" to the root table.
QByteArray SqlBuilder::nextAlias(char kind)
{
    return "\"_" + QByteArray(1, kind) + QByteArray::number(++m_aliasCounter) + '"';
}

// Returns the keys of one JSON object in the object's own order and throws at the first that is no
// column. An empty object gives an empty list, which insert and update handle as a case of its
// own.
QStringList SqlBuilder::payloadColumns(const Relation &relation, const nlohmann::json &object)
{
    QStringList columns;
    for (const auto &[key, value] : object.items()) {
        const QString name = QString::fromStdString(key);
        if (!relation.column(name))
            throw ApiError::rest(400, QStringLiteral("PGRST204"),
                                 QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(name, relation.name));
        columns.append(name);
    }
    return columns;
}

// Turns one filter into a boolean expression on tableAlias. The value becomes a parameter with the
// column's type, so the database compares in that type and can use an index on the column.
QByteArray SqlBuilder::filterSql(const Relation &relation, const QByteArray &tableAlias, const Filter &filter)
{
    const SchemaCache::Column &col = column(relation, filter.column);
    const QByteArray ref = tableAlias + '.' + quoted(col.name);
    QByteArray sql;
    auto compare = [&](const char *op) { sql = ref + ' ' + op + ' ' + m_params.add(filter.value, col.type); };
    switch (filter.op) {
    case FilterOp::Eq: compare("="); break;
    case FilterOp::Neq: compare("<>"); break;
    case FilterOp::Gt: compare(">"); break;
    case FilterOp::Gte: compare(">="); break;
    case FilterOp::Lt: compare("<"); break;
    case FilterOp::Lte: compare("<="); break;
    case FilterOp::Like:
    case FilterOp::Ilike: {
        // Category S is PostgreSQL's group of string types; a column of another category is cast,
        // because LIKE works on text.
        const QByteArray target = col.category == 'S' ? ref : ref + "::text";
        sql = target + (filter.op == FilterOp::Like ? " LIKE " : " ILIKE ") + m_params.add(filter.value, PgOid::Text);
        break;
    }
    case FilterOp::In:
        // The whole list is one array parameter, so the text is the same for two values and for
        // two hundred, and statements can be reused across list lengths. A type without an array
        // type is compared by its text form.
        if (col.arrayType != 0)
            sql = ref + " = ANY(" + m_params.add(arrayLiteral(filter.values), col.arrayType) + ')';
        else
            sql = ref + "::text = ANY(" + m_params.add(arrayLiteral(filter.values), PgOid::TextArray) + ')';
        break;
    case FilterOp::Is:
        // IS takes a keyword and not a parameter, so the value selects the text here.
        // ShapeKey::filter puts the value into its key for the same reason.
        if (filter.value == QLatin1String("null"))
            sql = ref + " IS NULL";
        else if (filter.value == QLatin1String("not_null"))
            sql = ref + " IS NOT NULL";
        else if (filter.value == QLatin1String("true"))
            sql = ref + " IS TRUE";
        else if (filter.value == QLatin1String("false"))
            sql = ref + " IS FALSE";
        else
            sql = ref + " IS UNKNOWN";
        break;
    case FilterOp::Cs: compare("@>"); break;
    case FilterOp::Cd: compare("<@"); break;
    case FilterOp::Ov: compare("&&"); break;
    }
    // The parentheses make NOT cover the whole comparison. A null column still matches neither
    // form, since NOT of an unknown result is unknown.
    return filter.negated ? "NOT (" + sql + ')' : sql;
}

// Writes a group in parentheses and calls itself for nested groups, so an OR group keeps its
// meaning when whereClause joins it with AND: an or of two filters gives (a = .. OR b > ..).
QByteArray SqlBuilder::treeSql(const Relation &relation, const QByteArray &tableAlias, const LogicTree &tree)
{
    QByteArray sql = "(";
    for (qsizetype i = 0; i < tree.items.size(); ++i) {
        if (i > 0)
            sql += tree.isOr ? " OR " : " AND ";
        const auto &item = tree.items[i].item;
        if (const auto *filter = std::get_if<Filter>(&item))
            sql += filterSql(relation, tableAlias, *filter);
        else
            sql += treeSql(relation, tableAlias, *std::get<std::shared_ptr<LogicTree>>(item));
    }
    sql += ')';
    return tree.negated ? "NOT " + sql : sql;
}

// Returns the conditions without the word WHERE, because embedSelect has to put them behind AND
// and other callers behind WHERE. Empty text means that there is no condition.
QByteArray SqlBuilder::whereClause(const Relation &relation, const QByteArray &tableAlias, const ScopedConditions *scope)
{
    if (!scope)
        return {};
    QByteArray sql;
    for (const Filter &filter : scope->filters)
        sql += (sql.isEmpty() ? "" : " AND ") + filterSql(relation, tableAlias, filter);
    for (const LogicTree &tree : scope->trees)
        sql += (sql.isEmpty() ? "" : " AND ") + treeSql(relation, tableAlias, tree);
    return sql;
}

// Starts with its own " ORDER BY " or is empty, so callers append it without a test.
QByteArray SqlBuilder::orderClause(const Relation &relation, const QByteArray &tableAlias, const ScopedConditions *scope)
{
    if (!scope || scope->order.isEmpty())
        return {};
    QByteArray sql = " ORDER BY ";
    for (qsizetype i = 0; i < scope->order.size(); ++i) {
        const OrderTerm &term = scope->order[i];
        if (i > 0)
            sql += ", ";
        sql += tableAlias + '.' + quoted(column(relation, term.column).name);
        sql += term.descending ? " DESC" : " ASC";
        // Without a wish for nulls PostgreSQL's default holds: last for ASC, first for DESC.
        if (term.nullsFirst)
            sql += *term.nullsFirst ? " NULLS FIRST" : " NULLS LAST";
    }
    return sql;
}

// Gathers the foreign keys that could link the parent with the embed and insists on exactly one:
// none gives a 400, several a 300 that lists them. A target that names a relation is taken as
// such, even if the parent has a column of that name.
SqlBuilder::Relationship SqlBuilder::relationshipOf(const Relation &parent, const SelectEmbed &embed) const
{
    QList<Relationship> candidates;
    if (const Relation *target = m_schema.relation(embed.target)) {
        for (const ForeignKey &key : m_schema.foreignKeys()) {
            // A key from a table to itself passes both tests and so yields two candidates, one for
            // each direction.
            if (key.table == parent.name && key.targetTable == target->name)
                candidates.append({&key, true, target});
            if (key.targetTable == parent.name && key.table == target->name)
                candidates.append({&key, false, target});
        }
        if (!embed.hint.isEmpty()) {
            // A hint matches the name of the key or its column. A key over several columns can be
            // hinted by name only, as its list never equals a list of one.
            candidates.removeIf([&](const Relationship &r) {
                return r.key->name != embed.hint && r.key->columns != QStringList{embed.hint};
            });
            // A self-reference hinted by its column names both directions; the column is the
            // parent's own foreign key, so the to-one reading is the one meant.
            const bool anyToOne = std::any_of(candidates.begin(), candidates.end(), [](const Relationship &r) { return r.toOne; });
            if (anyToOne && target->name == parent.name)
                candidates.removeIf([](const Relationship &r) { return !r.toOne; });
        }
    } else if (parent.column(embed.target)) {
        // alias:fk_column(...): the to-one relationship through that column of the parent.
        for (const ForeignKey &key : m_schema.foreignKeys()) {
            // The hint is optional here and may be the key's name or its target table, which tells
            // apart two keys on the same column.
            if (key.table == parent.name && key.columns == QStringList{embed.target} &&
                (embed.hint.isEmpty() || embed.hint == key.name || embed.hint == key.targetTable))
                if (const Relation *target = m_schema.relation(key.targetTable))
                    candidates.append({&key, true, target});
        }
    } else {
        noRelationship(parent.name, embed.target);
    }
    if (candidates.isEmpty())
        noRelationship(parent.name, embed.target);
    if (candidates.size() > 1) {
        QStringList found;
        for (const Relationship &r : candidates)
            found.append(describe(r));
        throw ApiError::rest(300, QStringLiteral("PGRST201"),
                             QStringLiteral("Could not embed because more than one relationship was found for '%1' and '%2'")
                                 .arg(parent.name, embed.target),
                             found.join(QStringLiteral("; ")),
                             QStringLiteral("Try changing '%1' to one of the following: %2. Find the desired relationship in the "
                                            "'details' key.")
                                 .arg(embed.target, [&] {
                                     // Offers each candidate as target!key, for instance
                                     // customers!orders_billing_fkey, the form that the hint is
                                     // matched against above.
                                     QStringList hints;
                                     for (const Relationship &r : candidates)
                                         hints.append(embed.target + QLatin1Char('!') + r.key->name);
                                     return hints.join(QStringLiteral(", "));
                                 }()));
    }
    return candidates.first();
}

// Builds the select of an embed's rows for one parent row. It refers to parentAlias from inside,
// so it has to stand in a LATERAL join of a query that has this alias. *subAlias receives a fresh
// alias for wrapping the select.
QByteArray SqlBuilder::embedSelect(const QByteArray &parentAlias, const Relationship &relationship, const SelectEmbed &embed,
                                   const QString &path, const ParsedQuery &query, QByteArray *subAlias)
{
    const Relation &target = *relationship.target;
    const QByteArray targetAlias = nextAlias('t');
    *subAlias = nextAlias('s');

    QByteArray condition;
    // Picks the two sides of the key by direction: for to-one the parent holds the referencing
    // columns, for to-many the referenced ones. Columns pair up by position, so a key over two
    // columns gives two equalities joined by AND.
    const QStringList &parentColumns = relationship.toOne ? relationship.key->columns : relationship.key->targetColumns;
    const QStringList &targetColumns = relationship.toOne ? relationship.key->targetColumns : relationship.key->columns;
    for (qsizetype i = 0; i < parentColumns.size(); ++i) {
        if (i > 0)
            condition += " AND ";
        condition += targetAlias + '.' + quoted(targetColumns[i]) + " = " + parentAlias + '.' + quoted(parentColumns[i]);
    }

    // Marks the path as present in the select; checkScopesUsed later rejects conditions on a path
    // that was never marked.
    m_usedScopes.insert(path);
    const ScopedConditions *scope = query.findScope(path);
    QByteArray joins;
    // An inner embed below this one limits the rows of this embed through joins. The separate list
    // serves the total of the root table, so it is not needed at this depth.
    QByteArray ignoredInner;
    const QByteArray items = selectList(target, targetAlias, embed.children, path, joins, ignoredInner, query);
    const QByteArray where = whereClause(target, targetAlias, scope);
    return "SELECT " + items + " FROM " + qualified(target) + " AS " + targetAlias + joins + " WHERE " + condition +
           (where.isEmpty() ? QByteArray() : " AND " + where) + orderClause(target, targetAlias, scope);
}

// Wraps an embed's rows into a lateral select with a single column j holding its JSON, and reports
// through *inner which kind of join the caller has to write.
QByteArray SqlBuilder::embedJoin(const Relation &parent, const QByteArray &parentAlias, const SelectEmbed &embed,
                                 const QString &path, bool *inner, const ParsedQuery &query)
{
    const Relationship relationship = relationshipOf(parent, embed);
    QByteArray subAlias;
    const QByteArray innerSelect = embedSelect(parentAlias, relationship, embed, path, query, &subAlias);
    QByteArray lateral;
    // A to-one select gives no row without a match, and a left join then yields null. An aggregate
    // without GROUP BY gives one row even for no children, hence '[]' for an outer embed; HAVING
    // removes that row for an inner one, so that the join drops the parent.
    if (relationship.toOne)
        lateral = "SELECT row_to_json(" + subAlias + ") AS j FROM (" + innerSelect + ") AS " + subAlias;
    else if (embed.inner)
        lateral = "SELECT json_agg(" + subAlias + ") AS j FROM (" + innerSelect + ") AS " + subAlias + " HAVING count(*) > 0";
    else
        lateral = "SELECT coalesce(json_agg(" + subAlias + "), '[]') AS j FROM (" + innerSelect + ") AS " + subAlias;
    *inner = embed.inner;
    return lateral;
}

// Returns the output columns of one level and appends the joins they need to joins, with the inner
// ones also in innerJoins. When rows names an embed, that one gets no column and no join here: its
// select and its place go into *rows instead.
QByteArray SqlBuilder::selectList(const Relation &relation, const QByteArray &tableAlias, const QList<SelectNode> &nodes,
                                  const QString &path, QByteArray &joins, QByteArray &innerJoins, const ParsedQuery &query,
                                  RowsEmbed *rows)
{
    static const QList<SelectNode> star = {SelectNode{SelectField{QString(), QStringLiteral("*"), std::nullopt}}};
    // An empty list stands for all columns only at the root of a request without a select; for an
    // embed it stays empty.
    const QList<SelectNode> &list = nodes.isEmpty() && path.isEmpty() && !query.hasSelect ? star : nodes;
    QByteArray items;
    int columns = 0;
    auto add = [&items, &columns](const QByteArray &item) {
        if (!items.isEmpty())
            items += ", ";
        items += item;
        ++columns;
    };
    for (const SelectNode &node : list) {
        if (const auto *field = std::get_if<SelectField>(&node.item)) {
            if (field->column == QLatin1String("*")) {
                // Every column, on the hot path of most reads: appended in place.
                qsizetype length = items.size();
                // Three more bytes per column hold the ", " and the dot.
                for (const auto &col : relation.columns)
                    length += tableAlias.size() + col.quotedName.size() + 3;
                items.reserve(length);
                for (const auto &col : relation.columns) {
                    if (!items.isEmpty())
                        items += ", ";
                    items += tableAlias;
                    items += '.';
                    // The relation that rpc puts together sets only the names of its columns, so
                    // the quoting is done here for those.
                    items += col.quotedName.isEmpty() ? quoted(col.name) : col.quotedName;
                }
                columns += int(relation.columns.size());
                continue;
            }
            const SchemaCache::Column &col = column(relation, field->column);
            QByteArray item = tableAlias + '.' + quoted(col.name);
            // As an int4 the parameter makes -> pick an array element; a text would look up an
            // object's key. The index is not traced back to the request, so ShapeKey::select puts
            // it into the key.
            if (field->jsonIndex)
                item += " -> " + m_params.add(QByteArray::number(*field->jsonIndex), PgOid::Int4);
            // The alias is always written, because an expression with -> would otherwise have no
            // useful name to become a JSON key.
            add(item + " AS " + quoted(field->alias.isEmpty() ? col.name : field->alias));
            continue;
        }
        const auto &embed = std::get<SelectEmbed>(node.item);
        const QString key = embed.alias.isEmpty() ? embed.target : embed.alias;
        const QString childPath = path.isEmpty() ? key : path + QLatin1Char('.') + key;
        // Compares addresses, so rows->embed must point into the same list that is walked here and
        // not into a copy of the query.
        if (rows && rows->embed == &embed) {
            // Its rows join the parent's, one result row each, for the server to write as its list.
            QByteArray subAlias;
            rows->select = embedSelect(tableAlias, relationshipOf(relation, embed), embed, childPath, query, &subAlias);
            // The number of columns so far is the place of the list: for id, orders(*), name it is
            // 1, and parentColumns ends up as 2.
            rows->layout.at = columns;
            rows->layout.key = key.toUtf8();
            continue;
        }
        bool inner = false;
        const QByteArray lateral = embedJoin(relation, tableAlias, embed, childPath, &inner, query);
        const QByteArray alias = nextAlias('e');
        // The link to the parent is a condition inside the lateral select, so the join itself
        // needs none and says ON TRUE.
        const QByteArray join = (inner ? " INNER JOIN LATERAL (" : " LEFT JOIN LATERAL (") + lateral + ") AS " + alias + " ON TRUE";
        joins += join;
        if (inner)
            innerJoins += join;
        add(alias + ".j AS " + quoted(key));
    }
    if (rows)
        rows->layout.parentColumns = columns;
    return items;
}

// Finds the first to-many embed of the root whose rows may be joined to the parents instead of
// aggregated, or null if the read must keep the aggregate. Further embeds stay ordinary lateral
// joins.
const SelectEmbed *SqlBuilder::childRowsEmbed(const Relation &relation, const ParsedQuery &query) const
{
    // The parents are numbered in a column of this name; a table of its own with one keeps the aggregate.
    if (relation.column(QStringLiteral("_n")))
        return nullptr;
    const SelectEmbed *found = nullptr;
    for (const SelectNode &node : query.select) {
        const auto *embed = std::get_if<SelectEmbed>(&node.item);
        if (!embed)
            continue;
        // An inner embed decides which parents there are: the parents are not paged apart from it.
        if (embed->inner)
            return nullptr;
        // The loop goes on after a find, since a later inner embed or a faulty one still rules the
        // whole form out.
        if (found)
            continue;
        try {
            if (!relationshipOf(relation, *embed).toOne)
                found = embed;
        } catch (const ApiError &) {
            // The read's own build names the first fault of its select in the select's order.
            return nullptr;
        }
    }
    return found;
}

// Has to run after selectList, which marks the paths it visits. A filter on orders without orders
// in the select then fails instead of being silently ignored.
void SqlBuilder::checkScopesUsed(const ParsedQuery &query) const
{
    for (const auto &[path, conditions] : query.embedded) {
        if (!m_usedScopes.contains(path))
            throw ApiError::rest(400, QStringLiteral("PGRST108"),
                                 QStringLiteral("'%1' is not an embedded resource in this request").arg(path), std::nullopt,
                                 QStringLiteral("Verify that '%1' is included in the 'select' query parameter.").arg(path));
    }
}

// Chooses between several forms: a bare count, numbered parents joined with child rows, plain
// rows, or one row with the body, the number of rows on the page and the total. Callers that asked
// for rows only must look at childRows() to know how to read the result.
QByteArray SqlBuilder::read(const Relation &relation, const ParsedQuery &query, const Page &page, bool withBody,
                            bool withTotal)
{
    const QByteArray alias = "\"_t0\"";
    QByteArray joins;
    QByteArray innerJoins;
    // Clears the layout of an earlier build, so childRows() speaks of this statement only.
    m_childRows.reset();
    const SelectEmbed *childEmbed = m_rowsOnly && withBody && !withTotal ? childRowsEmbed(relation, query) : nullptr;
    RowsEmbed rows{childEmbed, {}, {}};
    const QByteArray items = selectList(relation, alias, query.select, QString(), joins, innerJoins, query,
                                        childEmbed ? &rows : nullptr);
    checkScopesUsed(query);
    const QByteArray whereText = whereClause(relation, alias, &query.root);
    // This text may appear twice in one statement, for the page and for the total. Both places use
    // the same placeholders, so its parameters are added once.
    const QByteArray where = whereText.isEmpty() ? QByteArray() : " WHERE " + whereText;
    const QByteArray order = orderClause(relation, alias, &query.root);
    QByteArray paging;
    if (page.limit)
        paging += " LIMIT " + m_params.add(QByteArray::number(*page.limit), PgOid::Int8);
    if (page.offset > 0)
        paging += " OFFSET " + m_params.add(QByteArray::number(page.offset), PgOid::Int8);
    // Each inner join is also in joins, so an empty joins means that no embed decides which rows
    // count.
    if (!withBody && withTotal && paging.isEmpty() && joins.isEmpty()) {
        // A count without rows (HEAD with count=exact) and without paging: the rows it would
        // return are exactly the counted ones, so the table is scanned once, not once for the rows
        // and again for the total.
        return "SELECT ''::text, \"_c\".n, \"_c\".n FROM (SELECT count(*) AS n FROM " + qualified(relation) + " AS " + alias +
               innerJoins + where + ") AS \"_c\"";
    }
    // The parents keep all their columns in the inner selects, since an embed's condition may use
    // a key column that is not among the selected ones. Filters, order and paging apply to the
    // parents before any child row is joined, so a limit of 10 means ten parents, however many
    // children they have.
    if (childEmbed) {
        // The page of parents, numbered in their order, each joined by its embedded rows (numbered
        // in theirs, none: one row without them), in the order the writer groups them by.
        const QByteArray parents = "SELECT " + alias + ".*, row_number() OVER () AS \"_n\" FROM (SELECT " + alias + ".* FROM " +
                                   qualified(relation) + " AS " + alias + where + order + paging + ") AS " + alias;
        const QByteArray childAlias = nextAlias('c');
        // SQL counts output columns from 1: with two parent columns "_n" is the third and "_ci"
        // the fourth. Sorting by both keeps each parent's rows together, which parentsWithChildren
        // relies on.
        const int ordinal = rows.layout.parentColumns + 1;
        m_childRows = rows.layout;
        return "SELECT " + items + (items.isEmpty() ? "" : ", ") + alias + ".\"_n\", " + childAlias + ".* FROM (" + parents +
               ") AS " + alias + joins + " LEFT JOIN LATERAL (SELECT row_number() OVER () AS \"_ci\", \"_s\".* FROM (" +
               rows.select + ") AS \"_s\") AS " + childAlias + " ON TRUE ORDER BY " + QByteArray::number(ordinal) + ", " +
               QByteArray::number(ordinal + 1);
    }
    QByteArray inner;
    // The order is written twice: inside it decides which rows are on the page, outside it sorts
    // the answer, since a join need not keep the order of its input.
    if (!paging.isEmpty() && innerJoins.isEmpty() && !joins.isEmpty()) {
        // Page the parent rows first and embed into that page only: otherwise PostgreSQL may
        // build every row's embeds before it sorts and cuts. (An !inner embed decides which
        // rows exist, so then the embeds must come first.)
        inner = "SELECT " + items + " FROM (SELECT " + alias + ".* FROM " + qualified(relation) + " AS " + alias + where +
                order + paging + ") AS " + alias + joins + order;
    } else {
        inner = "SELECT " + items + " FROM " + qualified(relation) + " AS " + alias + joins + where + order + paging;
    }
    // Bare rows without json_agg or counts, for a caller that writes the JSON itself.
    if (m_rowsOnly && withBody && !withTotal)
        return inner;

    QByteArray sql = "SELECT ";
    // Without a body an empty text takes its place, so that the count and the total stay in the
    // second and third column.
    sql += withBody ? "coalesce(json_agg(\"_r\"), '[]')::text" : "''::text";
    sql += ", count(*), ";
    // Counts all matching rows without the limit and offset. Only inner joins are repeated,
    // because a left join to a lateral select of at most one row neither drops nor doubles a
    // parent.
    if (withTotal)
        sql += "(SELECT count(*) FROM " + qualified(relation) + " AS " + alias + innerJoins + where + ")";
    else
        sql += "NULL::bigint";
    sql += " FROM (" + inner + ") AS \"_r\"";
    return sql;
}

// Finishes a write by selecting from the rows it returned. They must come from "pgrst_source": a
// select on the table in the same statement would still see it as it was before the write.
QByteArray SqlBuilder::returningSelect(const Relation &relation, const ParsedQuery &query, const Returning &returning)
{
    // count(*) still works here, as the write returns the constant 1 for each row it touched.
    if (!returning.representation)
        return "SELECT ''::text, count(*), NULL::bigint FROM \"pgrst_source\"";
    const QByteArray alias = "\"_t0\"";
    QByteArray joins;
    QByteArray innerJoins;
    const QByteArray items = selectList(relation, alias, query.select, QString(), joins, innerJoins, query);
    checkScopesUsed(query);
    return "SELECT coalesce(json_agg(\"_r\"), '[]')::text, count(*), NULL::bigint FROM (SELECT " + items +
           " FROM \"pgrst_source\" AS " + alias + joins + ") AS \"_r\"";
}

// Builds the ON CONFLICT part, or empty text when no resolution was asked for. Names are checked
// before that early return.
QByteArray SqlBuilder::conflictClause(const Relation &relation, const ParsedQuery &query, const QStringList &columns,
                                      Conflict conflict)
{
    // on_conflict names columns even when no resolution was asked for: every name is checked.
    for (const QString &name : query.onConflict)
        column(relation, name);
    if (conflict == Conflict::None)
        return {};
    // Without on_conflict the primary key is the target, which may be an empty list for a table
    // that has none.
    QStringList target = query.onConflict.isEmpty() ? relation.primaryKey : query.onConflict;
    QByteArray targetList;
    for (const QString &name : target)
        targetList += (targetList.isEmpty() ? "" : ", ") + quoted(column(relation, name).name);
    // Merge needs a column to set, so an empty payload goes on to DO NOTHING. EXCLUDED is the row
    // that was proposed for insertion, so each column sent overwrites the stored one, while
    // columns not sent keep their values.
    if (conflict == Conflict::Merge && !columns.isEmpty()) {
        if (targetList.isEmpty())
            throw ApiError::rest(400, QStringLiteral("PGRST100"),
                                 QStringLiteral("An upsert on '%1' needs on_conflict columns").arg(relation.name));
        QByteArray clause = " ON CONFLICT (" + targetList + ") DO UPDATE SET ";
        for (qsizetype i = 0; i < columns.size(); ++i)
            clause += (i > 0 ? ", " : "") + quoted(columns[i]) + " = EXCLUDED." + quoted(columns[i]);
        return clause;
    }
    // Without a target PostgreSQL skips the row on a conflict with any unique constraint.
    return targetList.isEmpty() ? QByteArray(" ON CONFLICT DO NOTHING") : " ON CONFLICT (" + targetList + ") DO NOTHING";
}

// Inserts a whole JSON array with one statement and one parameter. The keys of the first object
// set the column list, so rows must not be empty; columns not listed get their defaults.
QByteArray SqlBuilder::insert(const Relation &relation, const ParsedQuery &query, const nlohmann::json &rows,
                              Conflict conflict, const Returning &returning)
{
    const QStringList columns = payloadColumns(relation, rows.front());
    QByteArray columnList;
    for (const QString &name : columns)
        columnList += (columnList.isEmpty() ? "" : ", ") + quoted(name);
    const QByteArray onConflict = conflictClause(relation, query, columns, conflict);

    QByteArray source = "INSERT INTO " + qualified(relation) + " AS \"_t0\"";
    if (columns.isEmpty()) {
        // DEFAULT VALUES makes exactly one row, so several empty objects cannot be expressed by
        // it.
        if (rows.size() != 1)
            throw ApiError::rest(400, QStringLiteral("PGRST102"), QStringLiteral("Empty objects can only be inserted one at a time"));
        source += " DEFAULT VALUES";
    } else {
        // json_populate_recordset converts each field to the type of the table's column, and the
        // same list on both sides of the select keeps values and columns aligned.
        source += " (" + columnList + ") SELECT " + columnList + " FROM json_populate_recordset(NULL::" + qualified(relation) +
                  ", " + m_params.add(QByteArray::fromStdString(rows.dump()), PgOid::Json) + ") AS \"_p\"";
    }
    source += onConflict;
    source += returning.representation ? " RETURNING \"_t0\".*" : " RETURNING 1";
    return "WITH \"pgrst_source\" AS (" + source + ") " + returningSelect(relation, query, returning);
}

// Inserts one row with a parameter per column, where values[i] belongs to columns[i], so both
// lists need the same length. There is no CTE and no JSON aggregate: the RETURNING rows are the
// result itself.
QByteArray SqlBuilder::insertRow(const Relation &relation, const ParsedQuery &query, const QStringList &columns,
                                 const std::vector<std::optional<QByteArray>> &values, Conflict conflict,
                                 const Returning &returning)
{
    QByteArray source = "INSERT INTO " + qualified(relation) + " AS \"_t0\"";
    if (columns.isEmpty()) {
        source += " DEFAULT VALUES";
    } else {
        QByteArray columnList;
        QByteArray placeholders;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const SchemaCache::Column &col = column(relation, columns[i]);
            columnList += (i > 0 ? ", " : "") + quoted(col.name);
            placeholders += (i > 0 ? ", " : "") + m_params.add(values[size_t(i)], col.type);
        }
        source += " (" + columnList + ") VALUES (" + placeholders + ')';
    }
    source += conflictClause(relation, query, columns, conflict);
    if (!returning.representation)
        return source + " RETURNING 1";
    QByteArray joins;
    QByteArray innerJoins;
    const QByteArray items = selectList(relation, "\"_t0\"", query.select, QString(), joins, innerJoins, query);
    // Embeds need joins, for which RETURNING has no place, and an empty list would leave RETURNING
    // without an expression.
    if (!joins.isEmpty() || items.isEmpty())
        throw ApiError::rest(400, QStringLiteral("PGRST100"), QStringLiteral("A one-row insert returns plain columns only"));
    checkScopesUsed(query);
    return source + " RETURNING " + items;
}

// Sets the columns named in the body, and no others, on each row the filters match. The filters
// are built before the body is looked at, so an unknown column in them is reported for an empty
// body too.
QByteArray SqlBuilder::update(const Relation &relation, const ParsedQuery &query, const nlohmann::json &body,
                              const Returning &returning)
{
    const QStringList columns = payloadColumns(relation, body);
    const QByteArray alias = "\"_t0\"";
    const QByteArray whereText = whereClause(relation, alias, &query.root);
    QByteArray source;
    // Nothing to set: a select without rows stands in for the update, so the answer is an empty
    // list with count 0 and the table is not written.
    if (columns.isEmpty()) {
        source = "SELECT " + alias + ".* FROM " + qualified(relation) + " AS " + alias + " WHERE FALSE";
    } else {
        source = "UPDATE " + qualified(relation) + " AS " + alias + " SET ";
        for (qsizetype i = 0; i < columns.size(); ++i)
            source += (i > 0 ? ", " : "") + quoted(columns[i]) + " = \"_p\"." + quoted(columns[i]);
        // "_p" is a single row, so joining it without a condition gives each matched row the same
        // new values. A null in the body sets the column to null, while a key that is absent is
        // not in SET at all.
        source += " FROM (SELECT * FROM json_populate_record(NULL::" + qualified(relation) + ", " +
                  m_params.add(QByteArray::fromStdString(body.dump()), PgOid::Json) + ")) AS \"_p\"";
        if (!whereText.isEmpty())
            source += " WHERE " + whereText;
        source += returning.representation ? " RETURNING " + alias + ".*" : QByteArray(" RETURNING 1");
    }
    return "WITH \"pgrst_source\" AS (" + source + ") " + returningSelect(relation, query, returning);
}

// The deleted rows are taken from RETURNING, the one place in the statement that hands them on to
// the select around it.
QByteArray SqlBuilder::remove(const Relation &relation, const ParsedQuery &query, const Returning &returning)
{
    const QByteArray alias = "\"_t0\"";
    const QByteArray whereText = whereClause(relation, alias, &query.root);
    QByteArray source = "DELETE FROM " + qualified(relation) + " AS " + alias;
    if (!whereText.isEmpty())
        source += " WHERE " + whereText;
    source += returning.representation ? " RETURNING " + alias + ".*" : QByteArray(" RETURNING 1");
    return "WITH \"pgrst_source\" AS (" + source + ") " + returningSelect(relation, query, returning);
}

// Puts `call`, the finished text of the function call, into one of three forms: void with an empty
// body, a single scalar as its JSON, or rows as a list. All three answer with body, count and
// total in the same columns as read().
QByteArray SqlBuilder::rpc(const SchemaCache::Function &function, const QByteArray &call, const ParsedQuery &query)
{
    const QByteArray alias = "\"_f\"";
    if (function.returnsVoid)
        return "SELECT ''::text, 0::bigint, NULL::bigint FROM (SELECT " + call + ") AS " + alias;
    // A function that returns SQL null makes to_json null as well, so coalesce supplies the JSON
    // word null as the body.
    if (!function.returnsSet && !function.returnsComposite)
        return "SELECT coalesce(to_json(" + call + ")::text, 'null'), 1::bigint, NULL::bigint";

    // Result rows can be narrowed, filtered, ordered and paged like a table's; the columns are
    // the function's declared result columns (types are inferred from them by PostgreSQL).
    Relation result;
    // A relation made up from the function's result columns lets selectList, whereClause and
    // orderClause check names as they do for a table. The index is taken before the append, so it
    // is the column's position.
    result.name = function.name;
    for (const QString &name : function.resultColumns) {
        result.columnIndex.insert(name, static_cast<int>(result.columns.size()));
        SchemaCache::Column column;
        column.name = name;
        result.columns.append(column);
    }
    const bool scalarRows = !function.returnsComposite;
    QByteArray items;
    // Scalars have no column name of their own; the alias list added below calls theirs "v".
    if (scalarRows) {
        items = alias + ".\"v\"";
    } else if (!query.hasSelect && result.columns.isEmpty()) {
        // Without a select and without declared columns there is no name to check, and the rows
        // pass through whole.
        items = alias + ".*";
    } else {
        if (result.columns.isEmpty())
            throw ApiError::rest(400, QStringLiteral("PGRST100"),
                                 QStringLiteral("The result columns of %1 are not known").arg(function.name));
        QByteArray joins;
        QByteArray innerJoins;
        for (const SelectNode &node : query.select)
            if (std::holds_alternative<SelectEmbed>(node.item))
                throw ApiError::rest(400, QStringLiteral("PGRST100"),
                                     QStringLiteral("Embedding is not supported on function results"));
        items = selectList(result, alias, query.select, QString(), joins, innerJoins, query);
    }
    // Embeds are not built for functions, so no path is marked here and conditions on one are
    // refused.
    if (!query.embedded.isEmpty())
        checkScopesUsed(query);
    const bool conditions = !query.root.filters.isEmpty() || !query.root.trees.isEmpty() || !query.root.order.isEmpty();
    if (scalarRows && conditions)
        throw ApiError::rest(400, QStringLiteral("PGRST100"),
                             QStringLiteral("Filters need named result columns; %1 returns scalars").arg(function.name));
    QByteArray inner = "SELECT " + items + " FROM " + call + " AS " + alias + (scalarRows ? "(\"v\")" : "");
    if (!scalarRows) {
        const QByteArray where = whereClause(result, alias, &query.root);
        if (!where.isEmpty())
            inner += " WHERE " + where;
        inner += orderClause(result, alias, &query.root);
    }
    if (query.limit)
        inner += " LIMIT " + m_params.add(QByteArray::number(*query.limit), PgOid::Int8);
    if (query.offset)
        inner += " OFFSET " + m_params.add(QByteArray::number(*query.offset), PgOid::Int8);
    // Aggregating the column instead of the row gives [1,2] and not [{"v":1},{"v":2}].
    const QByteArray aggregate = scalarRows ? "json_agg(\"_r\".\"v\")" : "json_agg(\"_r\")";
    return "SELECT coalesce(" + aggregate + ", '[]')::text, count(*), NULL::bigint FROM (" + inner + ") AS \"_r\"";
}

namespace {

// Where a parameter of a shape's statement comes from.
struct ParamSource
{
    // Fixed covers what does not vary within a shape, such as a JSON index or the empty list {}.
    // The other kinds are read from the request on each use.
    enum Kind { Fixed, Value, Values, Limit, Offset } kind = Fixed;
    int slot = 0;                   // Value, Values: the filter, in the order of ShapeKey's walk
    std::optional<QByteArray> fixed; // Fixed
};

// What is kept for one key. sources and types run in parallel, one entry per parameter in the
// order they were added. An entry that is not reusable is kept too, and tells read() not to learn
// the shape again.
struct Shape
{
    bool reusable = false;
    QByteArray sql;
    std::vector<ParamSource> sources;
    std::vector<PgParams::Oid> types;
    size_t valueFilters = 0; // the filters whose values the shape takes
    std::optional<ChildRowsLayout> childRows;
};

} // namespace

// The length in front keeps neighbouring names apart: ab and c give 2:ab1:c, while a and bc give
// 1:a2:bc.
void ShapeKey::name(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    key += QByteArray::number(utf8.size());
    key += ':';
    key += utf8;
}

// The filters are collected in the order of the walk, and the place in that list is the slot used
// by ParamSource and the markers. The pointers lead into the query, which must live as long as the
// key is used.
void ShapeKey::filter(const Filter &f)
{
    key += 'f';
    name(f.column);
    key += char('A' + static_cast<int>(f.op));
    key += f.negated ? '!' : '.';
    // The value of "is" is part of the statement's text, the others are parameters.
    if (f.op == FilterOp::Is)
        name(f.value);
    else
        filters.push_back(&f);
    // An empty list is a fixed parameter ("{}"), any other a list of values.
    if (f.op == FilterOp::In)
        key += f.values.isEmpty() ? '0' : 'n';
}

void ShapeKey::tree(const LogicTree &t)
{
    key += t.isOr ? "(|" : "(&";
    key += t.negated ? '!' : '.';
    for (const LogicItem &item : t.items) {
        if (const auto *f = std::get_if<Filter>(&item.item))
            filter(*f);
        else
            tree(*std::get<std::shared_ptr<LogicTree>>(item.item));
    }
    key += ')';
}

// Order terms have no values, so they go into the key completely. The last letter has three
// states, because a missing wish for nulls gives different text from either choice.
void ShapeKey::scope(const ScopedConditions &conditions)
{
    key += '{';
    for (const Filter &f : conditions.filters)
        filter(f);
    for (const LogicTree &t : conditions.trees)
        tree(t);
    for (const OrderTerm &term : conditions.order) {
        key += 'o';
        name(term.column);
        key += term.descending ? 'd' : 'a';
        key += !term.nullsFirst ? '-' : *term.nullsFirst ? 'f' : 'l';
    }
    key += '}';
}

// Aliases, targets, hints and the order of the nodes all shape the text, so they are all in the
// key. The JSON index is there by value: elements 0 and 1 of the same column are two shapes.
void ShapeKey::select(const QList<SelectNode> &nodes)
{
    key += '[';
    for (const SelectNode &node : nodes) {
        if (const auto *field = std::get_if<SelectField>(&node.item)) {
            key += 'c';
            name(field->alias);
            name(field->column);
            if (field->jsonIndex)
                key += QByteArray::number(*field->jsonIndex);
            key += '\x1f';
            continue;
        }
        const auto &embed = std::get<SelectEmbed>(node.item);
        key += embed.inner ? 'E' : 'e';
        name(embed.alias);
        name(embed.target);
        name(embed.hint);
        select(embed.children);
    }
    key += ']';
}

namespace {

// Both markers fit into a signed 64-bit number, which learn needs when it sets them on the page,
// and they differ so that a limit can be told from an offset.
QByteArray limitMarker() { return QByteArrayLiteral("1000000000000000007"); }
QByteArray offsetMarker() { return QByteArrayLiteral("1000000000000000013"); }
// Names the slot and the element, with -1 for a filter's single value: the first list element of
// slot 2 is 2.0 between two \x01 bytes.
QString valueMarker(int slot, int element)
{
    return QStringLiteral("\x01%1.%2\x01").arg(slot).arg(element);
}

// The query and page with every left-out value replaced by its marker.
struct Probe
{
    ParsedQuery query;
    SqlBuilder::Page page;
};

// Takes one slot per filter, however many values it has. "is" filters take none, because
// ShapeKey::filter does not collect them; counting them here would shift the slots that follow.
void markFilter(Filter &f, int &slot)
{
    if (f.op == FilterOp::Is)
        return;
    f.value = valueMarker(slot, -1);
    for (qsizetype i = 0; i < f.values.size(); ++i)
        f.values[i] = valueMarker(slot, static_cast<int>(i));
    ++slot;
}

void markTree(LogicTree &t, int &slot)
{
    for (LogicItem &item : t.items) {
        if (auto *f = std::get_if<Filter>(&item.item)) {
            markFilter(*f, slot);
        } else {
            // The tree is shared with the request's query: the probe gets its own copy.
            auto copy = std::make_shared<LogicTree>(*std::get<std::shared_ptr<LogicTree>>(item.item));
            markTree(*copy, slot);
            item.item = copy;
        }
    }
}

// The same walk as ShapeKey, so that slot numbers agree.
void markScope(ScopedConditions &conditions, int &slot)
{
    for (Filter &f : conditions.filters)
        markFilter(f, slot);
    for (LogicTree &t : conditions.trees)
        markTree(t, slot);
}

// Gives the current request's value for one parameter. Reading *page.limit is sound because the
// key records whether there is a limit, so a shape with a Limit source is found only for a page
// that has one.
std::optional<QByteArray> valueOf(const std::vector<const Filter *> &filters, const ParamSource &source,
                                  const SqlBuilder::Page &page)
{
    switch (source.kind) {
    case ParamSource::Fixed: return source.fixed;
    case ParamSource::Value: return filters[static_cast<size_t>(source.slot)]->value.toUtf8();
    case ParamSource::Values: return arrayLiteral(filters[static_cast<size_t>(source.slot)]->values);
    case ParamSource::Limit: return QByteArray::number(*page.limit);
    case ParamSource::Offset: return QByteArray::number(page.offset);
    }
    return std::nullopt;
}

// Adds the parameters in the order in which the builder added them, which the placeholders in the
// stored text depend on.
void appendParams(PgParams &params, const Shape &shape, const std::vector<const Filter *> &filters, const SqlBuilder::Page &page)
{
    for (size_t i = 0; i < shape.sources.size(); ++i) {
        const std::optional<QByteArray> value = valueOf(filters, shape.sources[i], page);
        if (value)
            params.append(*value, shape.types[i]);
        else
            params.addNull(shape.types[i]);
    }
}

// Traces every parameter of the marked build back to its marker; a shape it cannot trace, or
// whose text the values change, is not reused.
Shape learn(const SchemaCache &schema, const SchemaCache::Relation &relation, const ParsedQuery &query,
            const SqlBuilder::Page &page, bool withBody, bool withTotal, const QByteArray &sql, const PgParams &params,
            const std::vector<const Filter *> &filters, bool rowsOnly)
{
    // Each early return hands back this shape with reusable still false.
    Shape shape;
    Probe probe{query, page};
    int slot = 0;
    // The order of ShapeKey's walk: the root's conditions, then each embed's in the query's order.
    markScope(probe.query.root, slot);
    for (auto &[path, conditions] : probe.query.embedded)
        markScope(conditions, slot);
    // A different count means the two walks disagree, and the slots could not be matched to the
    // filters.
    if (slot != static_cast<int>(filters.size()))
        return shape;
    // Only a limit or offset that is present is replaced; adding one would change the text and not
    // just a value.
    if (probe.page.limit)
        probe.page.limit = limitMarker().toLongLong();
    if (probe.page.offset > 0)
        probe.page.offset = offsetMarker().toLongLong();
    PgParams marked;
    SqlBuilder builder(schema, marked);
    builder.setRowsOnly(rowsOnly);
    const QByteArray markedSql = builder.read(relation, probe.query, probe.page, withBody, withTotal);
    // Equal text under different values shows that no value was written into the statement itself.
    // Count and types must agree too, as the parameters are matched by position.
    if (markedSql != sql || marked.size() != params.size() || marked.types() != params.types())
        return shape;
    shape.childRows = builder.childRows();

    // Maps the bytes a parameter would hold after the marked build to where they come from. A list
    // is looked up as its whole array literal, since that is how filterSql passes it.
    QHash<QByteArray, ParamSource> markers;
    for (int k = 0; k < static_cast<int>(filters.size()); ++k) {
        markers.insert(valueMarker(k, -1).toUtf8(), {ParamSource::Value, k, std::nullopt});
        QStringList elements;
        for (qsizetype i = 0; i < filters[static_cast<size_t>(k)]->values.size(); ++i)
            elements.append(valueMarker(k, static_cast<int>(i)));
        // An empty list has no marker: its "{}" becomes a Fixed parameter, and the key keeps empty
        // and filled lists apart.
        if (!elements.isEmpty())
            markers.insert(arrayLiteral(elements), {ParamSource::Values, k, std::nullopt});
    }
    markers.insert(limitMarker(), {ParamSource::Limit, 0, std::nullopt});
    markers.insert(offsetMarker(), {ParamSource::Offset, 0, std::nullopt});
    for (int i = 0; i < marked.size(); ++i) {
        const std::optional<QByteArray> &value = marked.values()[static_cast<size_t>(i)];
        // A null parameter has no text to look up and is recorded as Fixed without a value.
        const auto found = value ? markers.constFind(*value) : markers.constEnd();
        if (found != markers.constEnd())
            shape.sources.push_back(*found);
        else if (value && value->contains('\x01'))
            return shape; // a marker the builder changed on its way into a parameter
        else
            shape.sources.push_back({ParamSource::Fixed, 0, value});
    }
    shape.sql = sql;
    shape.types = params.types();
    shape.valueFilters = filters.size();
    // The request's own parameters, rebuilt from the shape, must be what the builder gave.
    PgParams rebuilt;
    appendParams(rebuilt, shape, filters, page);
    // The last proof: a source that was traced wrongly, or a fixed value that differs between the
    // two builds, shows up as a difference here.
    shape.reusable = rebuilt.values() == params.values();
    return shape;
}

struct ThreadShapes
{
    std::shared_ptr<const SchemaCache> schema; // held, so that its address names no other snapshot
    QHash<QByteArray, Shape> shapes;
};

} // namespace

// Returns the statement for a read and fills params to go with it, either from a learned shape or
// through a full build. *childRows is set on both paths, so the caller need not know which was
// taken.
QByteArray ReadStatements::read(const std::shared_ptr<const SchemaCache> &schema, const SchemaCache::Relation &relation,
                                const ParsedQuery &query, const SqlBuilder::Page &page, bool withBody, bool withTotal,
                                PgParams &params, bool rowsOnly, std::optional<ChildRowsLayout> *childRows)
{
    // Each thread keeps its own shapes, so no lock is needed, and each learns a shape for itself.
    thread_local ThreadShapes cache;
    // Statements hold names and types from one schema snapshot, so another snapshot drops them
    // all.
    if (cache.schema != schema) {
        cache.shapes.clear();
        cache.schema = schema;
    }
    ShapeKey shape;
    shape.key.reserve(128);
    shape.name(relation.name);
    shape.flag(withBody ? 'b' : '-');
    shape.flag(withTotal ? 't' : '-');
    // Presence alone goes into the key: limits of 10 and 20 share a shape, while a read without a
    // limit has another. Whatever changes the text must be in the key, and values that become
    // traced parameters must stay out.
    shape.flag(page.limit ? 'l' : '-');
    shape.flag(page.offset > 0 ? 'o' : '-');
    shape.flag(query.hasSelect ? 's' : '-');
    shape.flag(rowsOnly ? 'r' : '-');
    shape.select(query.select);
    shape.scope(query.root);
    for (const auto &[path, conditions] : query.embedded) {
        shape.name(path);
        shape.scope(conditions);
    }

    const auto found = cache.shapes.constFind(shape.key);
    // The count of filters is compared once more, because appendParams uses the slots as indexes
    // into this list.
    if (found != cache.shapes.constEnd() && found->reusable && found->valueFilters == shape.filters.size()) {
        appendParams(params, *found, shape.filters, page);
        if (childRows)
            *childRows = found->childRows;
        return found->sql;
    }
    SqlBuilder builder(*schema, params);
    builder.setRowsOnly(rowsOnly);
    QByteArray sql = builder.read(relation, query, page, withBody, withTotal);
    if (childRows)
        *childRows = builder.childRows();
    // The entry exists but cannot be reused, so a second marked build would be wasted work.
    if (found != cache.shapes.constEnd())
        return sql; // a shape that is built every time
    // A full cache is emptied as a whole, which bounds its memory without tracking how often each
    // shape is used.
    if (cache.shapes.size() >= maxShapes)
        cache.shapes.clear();
    Shape learnt;
    try {
        learnt = learn(*schema, relation, query, page, withBody, withTotal, sql, params, shape.filters, rowsOnly);
    } catch (const std::exception &) {
        // The marked build failed where the request's did not: the shape is built every time.
    }
    // The stored layout has to be the one this request got, as rowsAsJson nests the rows by it.
    // After a failed marked build learnt is still empty and not reusable.
    if (learnt.childRows != builder.childRows())
        learnt.reusable = false;
    cache.shapes.insert(shape.key, std::move(learnt));
    return sql;
}

} // namespace quorvane::backend::rest

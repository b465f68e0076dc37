#pragma once

#include "db/PgParams.h"
#include "db/SchemaCache.h"
#include "rest/QueryAst.h"
#include "rest/RowsJson.h"

#include <QByteArray>
#include <QSet>

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvane::backend::rest {

// Turns a parsed query into one SQL statement that returns its answer as JSON text built by
// PostgreSQL itself. Every name is looked up in the schema cache first (unknown names throw
// the REST error that the reference service gives) and quoted; every value is a bound
// parameter typed as its column.
//
// Every statement returns one row: (body text, row count bigint, total bigint or null).
class SqlBuilder
{
public:
    SqlBuilder(const SchemaCache &schema, PgParams &params);

    struct Page
    {
        std::optional<qint64> limit;
        qint64 offset = 0;
    };

    // With rows only, read() with a body and no total gives the selected rows themselves, one
    // result row each, for an answer the server writes from them.
    void setRowsOnly(bool rowsOnly) { m_rowsOnly = rowsOnly; }

    // With rows only, a read that embeds a list of child rows (the first to-many embed, when no
    // embed is inner) selects the page of parents each joined by its children, as the layout says,
    // for the server to write the list itself; none for every other read.
    const std::optional<ChildRowsLayout> &childRows() const { return m_childRows; }

    // GET/HEAD. withBody false leaves the body empty (HEAD, counts only).
    QByteArray read(const SchemaCache::Relation &relation, const ParsedQuery &query, const Page &page, bool withBody,
                    bool withTotal);

    enum class Conflict { None, Merge, Ignore };
    struct Returning
    {
        bool representation = false; // else minimal: body empty, rows counted
    };

    // POST. rows: a JSON array of objects that all have the same keys.
    QByteArray insert(const SchemaCache::Relation &relation, const ParsedQuery &query, const nlohmann::json &rows,
                      Conflict conflict, const Returning &returning);
    // POST of one row, each value its own parameter typed as its column (values in the order of
    // columns; none: NULL), returning the select list's plain columns themselves (one result row)
    // rather than their aggregate, or with returning minimal a 1 for the row.
    QByteArray insertRow(const SchemaCache::Relation &relation, const ParsedQuery &query, const QStringList &columns,
                         const std::vector<std::optional<QByteArray>> &values, Conflict conflict, const Returning &returning);
    // PATCH. body: a JSON object of the columns to set.
    QByteArray update(const SchemaCache::Relation &relation, const ParsedQuery &query, const nlohmann::json &body,
                      const Returning &returning);
    // DELETE.
    QByteArray remove(const SchemaCache::Relation &relation, const ParsedQuery &query, const Returning &returning);

    // POST rpc/<function>: call is the function call with its bound arguments.
    QByteArray rpc(const SchemaCache::Function &function, const QByteArray &call, const ParsedQuery &query);

    // The columns of a JSON object body: every key must be a column (PGRST204 otherwise).
    static QStringList payloadColumns(const SchemaCache::Relation &relation, const nlohmann::json &object);

    // Error texts shared with the RPC handler.
    [[noreturn]] static void unknownColumn(const QString &relation, const QString &column);

    struct Relationship;

private:
    struct Scope;
    // The embed whose rows are joined to the parents', its select and where it stands.
    struct RowsEmbed
    {
        const SelectEmbed *embed = nullptr;
        QByteArray select;
        ChildRowsLayout layout;
    };
    QByteArray selectList(const SchemaCache::Relation &relation, const QByteArray &tableAlias,
                          const QList<SelectNode> &nodes, const QString &path, QByteArray &joins,
                          QByteArray &innerJoins, const ParsedQuery &query, RowsEmbed *rows = nullptr);
    const SelectEmbed *childRowsEmbed(const SchemaCache::Relation &relation, const ParsedQuery &query) const;
    Relationship relationshipOf(const SchemaCache::Relation &parent, const SelectEmbed &embed) const;
    QByteArray embedSelect(const QByteArray &parentAlias, const Relationship &relationship, const SelectEmbed &embed,
                           const QString &path, const ParsedQuery &query, QByteArray *subAlias);
    QByteArray embedJoin(const SchemaCache::Relation &parent, const QByteArray &parentAlias, const SelectEmbed &embed,
                         const QString &path, bool *inner, const ParsedQuery &query);
    QByteArray whereClause(const SchemaCache::Relation &relation, const QByteArray &tableAlias,
                           const ScopedConditions *scope);
    QByteArray filterSql(const SchemaCache::Relation &relation, const QByteArray &tableAlias, const Filter &filter);
    QByteArray treeSql(const SchemaCache::Relation &relation, const QByteArray &tableAlias, const LogicTree &tree);
    QByteArray orderClause(const SchemaCache::Relation &relation, const QByteArray &tableAlias,
                           const ScopedConditions *scope);
    QByteArray conflictClause(const SchemaCache::Relation &relation, const ParsedQuery &query, const QStringList &columns,
                              Conflict conflict);
    QByteArray returningSelect(const SchemaCache::Relation &relation, const ParsedQuery &query,
                               const Returning &returning);
    const SchemaCache::Column &column(const SchemaCache::Relation &relation, const QString &name) const;
    QByteArray nextAlias(char kind);
    void checkScopesUsed(const ParsedQuery &query) const;

    const SchemaCache &m_schema;
    PgParams &m_params;
    int m_aliasCounter = 0;
    bool m_rowsOnly = false;
    std::optional<ChildRowsLayout> m_childRows;
    QSet<QString> m_usedScopes;
};

// The shape of a statement as text (names, operators, flags, without the values), and the
// filters whose values it leaves out, in order: the key under which a worker thread keeps a
// statement built once and reused with each request's values.
class ShapeKey
{
public:
    QByteArray key;
    std::vector<const Filter *> filters;

    // Names come from the client and may hold any character, so each is written with its length:
    // no two different shapes give one key.
    void name(const QString &text);
    void flag(char c) { key += c; }
    void filter(const Filter &f);
    void tree(const LogicTree &t);
    void scope(const ScopedConditions &conditions);
    void select(const QList<SelectNode> &nodes);
};

// The statement of a read built once per query shape (what is selected, filtered, ordered and
// paged, without the values) and reused with each request's values: the same text and the same
// parameters as SqlBuilder::read(). Each worker thread keeps its own bounded set of shapes for
// one schema snapshot; a new snapshot starts it afresh.
//
// A shape's statement is learnt from the builder itself: built once with the request's values
// and once with markers in their place, it must come out as the same text, and every parameter
// must be traced to a marker (or be the same in both); a shape where that fails is built anew
// every time.
class ReadStatements
{
public:
    // childRows, with rowsOnly: the layout of a read of parents joined by their children (SqlBuilder::childRows).
    static QByteArray read(const std::shared_ptr<const SchemaCache> &schema, const SchemaCache::Relation &relation,
                           const ParsedQuery &query, const SqlBuilder::Page &page, bool withBody, bool withTotal,
                           PgParams &params, bool rowsOnly = false, std::optional<ChildRowsLayout> *childRows = nullptr);

    // Shapes kept per thread; past this the set starts afresh.
    static constexpr int maxShapes = 256;
};

// Whether every field of a select list names a column of the relation of a type the server writes
// as the database's aggregate would (a json element: of a json column). Embeds are left to the caller.
bool fieldsWrittenHere(const SchemaCache::Relation &relation, const QList<SelectNode> &nodes);

// A PostgreSQL array literal ({"a","b"}) of texts, each quoted and escaped.
QByteArray arrayLiteral(const QStringList &values);
// The same from a JSON array: null elements become NULL, nested arrays nest, objects and
// scalars travel as their text.
QByteArray jsonArrayLiteral(const nlohmann::json &array);

} // namespace quorvane::backend::rest

/*
 * Reads the public schema from PostgreSQL's catalog as three JSON documents, builds lookup tables
 * from them and hands the outcome to threads as shared snapshots. load() fills relations first,
 * then keys, then functions. The holder keeps the full snapshot beside the sets of hidden names; a
 * reload or a change to those sets goes through publishLocked(), which puts a snapshot in place
 * under a new number. current() compares that number with the one its thread saw last, and takes
 * the mutex when they differ or nothing is published yet.
 */
#include "db/SchemaCache.h"

#include "db/PgConnection.h"

#include <nlohmann/json.hpp>

namespace quorvane::backend {

namespace {

// Columns of every relation of the exposed schema. Domains resolve to their base type's
// category so that a text domain still counts as text.
constexpr const char *relationsSql = R"SQL(
SELECT json_agg(json_build_object(
         'name', c.relname, 'kind', c.relkind,
         'columns', (SELECT coalesce(json_agg(json_build_object(
             'name', a.attname, 'type', a.atttypid::int8,
             'array_type', coalesce(nullif(t.typarray, 0), bt.typarray, 0)::int8,
             'type_name', format_type(a.atttypid, a.atttypmod),
             'category', coalesce(bt.typcategory, t.typcategory),
             'is_json', coalesce(bt.oid, t.oid) IN ('json'::regtype, 'jsonb'::regtype),
             'not_null', a.attnotnull, 'has_default', a.atthasdef OR a.attidentity <> '' OR a.attgenerated <> '')
             ORDER BY a.attnum), '[]')
           FROM pg_attribute a
           JOIN pg_type t ON t.oid = a.atttypid
           LEFT JOIN pg_type bt ON t.typtype = 'd' AND bt.oid = t.typbasetype
           WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped)))::text
FROM pg_class c
JOIN pg_namespace n ON n.oid = c.relnamespace
WHERE n.nspname = 'public' AND c.relkind IN ('r', 'v', 'm', 'f', 'p')
)SQL";

// Primary keys, and foreign keys whose target is in the public schema too. WITH ORDINALITY keeps
// the order of the key, so the two column lists pair up by position: FOREIGN KEY (a, b) REFERENCES
// t (x, y) gives [a, b] and [x, y], where a goes with x and b with y.
constexpr const char *constraintsSql = R"SQL(
SELECT json_agg(json_build_object(
         'name', con.conname, 'type', con.contype, 'table', c.relname,
         'columns', (SELECT json_agg(a.attname ORDER BY k.i) FROM unnest(con.conkey) WITH ORDINALITY k(n, i)
                     JOIN pg_attribute a ON a.attrelid = con.conrelid AND a.attnum = k.n),
         'target', fc.relname,
         'target_columns', (SELECT json_agg(a.attname ORDER BY k.i) FROM unnest(con.confkey) WITH ORDINALITY k(n, i)
                            JOIN pg_attribute a ON a.attrelid = con.confrelid AND a.attnum = k.n)))::text
FROM pg_constraint con
JOIN pg_class c ON c.oid = con.conrelid
JOIN pg_namespace n ON n.oid = c.relnamespace
LEFT JOIN pg_class fc ON fc.oid = con.confrelid
LEFT JOIN pg_namespace fn ON fn.oid = fc.relnamespace
WHERE n.nspname = 'public' AND con.contype IN ('p', 'f') AND (con.contype = 'p' OR fn.nspname = 'public')
)SQL";

// Plain functions only: prokind 'f' leaves out procedures, aggregates and window functions.
// proallargtypes and proargmodes are null when a function has nothing but IN arguments, hence the
// fallback to proargtypes and mode 'i'. ret_columns is null unless the return type has a row
// type's column list in pg_attribute.
constexpr const char *functionsSql = R"SQL(
SELECT json_agg(json_build_object(
         'name', p.proname, 'oid', p.oid::int8, 'ndefaults', p.pronargdefaults, 'nargs', p.pronargs,
         'args', (SELECT coalesce(json_agg(json_build_object(
                      'name', coalesce(p.proargnames[u.i], ''), 'type', u.t::int8, 'type_name', format_type(u.t, NULL),
                      'mode', coalesce(p.proargmodes[u.i], 'i'),
                      'is_json', coalesce(bt.oid, at.oid) IN ('json'::regtype, 'jsonb'::regtype),
                      'is_array', coalesce(bt.typcategory, at.typcategory) = 'A') ORDER BY u.i), '[]')
                  FROM unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) WITH ORDINALITY u(t, i)
                  JOIN pg_type at ON at.oid = u.t
                  LEFT JOIN pg_type bt ON at.typtype = 'd' AND bt.oid = at.typbasetype),
         'ret', p.prorettype::int8, 'ret_name', format_type(p.prorettype, NULL), 'ret_set', p.proretset,
         'ret_typtype', rt.typtype, 'volatility', p.provolatile,
         'ret_columns', CASE WHEN rt.typrelid <> 0 THEN
             (SELECT json_agg(a.attname ORDER BY a.attnum) FROM pg_attribute a
              WHERE a.attrelid = rt.typrelid AND a.attnum > 0 AND NOT a.attisdropped) END))::text
FROM pg_proc p
JOIN pg_namespace n ON n.oid = p.pronamespace
JOIN pg_type rt ON rt.oid = p.prorettype
WHERE n.nspname = 'public' AND p.prokind = 'f'
)SQL";

nlohmann::json loadJson(PgConnection &connection, const char *sql)
{
    const PgResult result = connection.exec(sql);
    // json_agg over no rows still returns one row, holding NULL. An empty array lets the loops in
    // load() simply do nothing.
    if (result.rows() == 0 || result.isNull(0, 0))
        return nlohmann::json::array();
    const auto text = result.view(0, 0);
    return nlohmann::json::parse(text.begin(), text.end());
}

QString str(const nlohmann::json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

QStringList strList(const nlohmann::json &value)
{
    QStringList list;
    if (value.is_array())
        for (const auto &item : value)
            list.append(str(item));
    return list;
}

// Catalog codes such as relkind arrive as one-letter strings; a JSON null or an empty string gives
// the fallback.
char firstChar(const nlohmann::json &value, char fallback)
{
    const std::string text = value.is_string() ? value.get<std::string>() : std::string();
    return text.empty() ? fallback : text.front();
}

} // namespace

// The pointer leads into this relation's own list, so it is valid only while the caller holds the
// snapshot. columnIndex must match the positions in columns, which is why without() rebuilds it.
const SchemaCache::Column *SchemaCache::Relation::column(const QString &name) const
{
    const auto it = columnIndex.constFind(name);
    return it == columnIndex.constEnd() ? nullptr : &columns[*it];
}

// Pointers into arguments, in declaration order; they must not outlive the Function.
QList<const SchemaCache::Argument *> SchemaCache::Function::inputArguments() const
{
    QList<const Argument *> inputs;
    for (const auto &argument : arguments)
        if (argument.isInput())
            inputs.append(&argument);
    return inputs;
}

const SchemaCache::Relation *SchemaCache::relation(const QString &name) const
{
    const auto it = m_relations.constFind(name);
    return it == m_relations.constEnd() ? nullptr : &*it;
}

const QList<SchemaCache::Function> *SchemaCache::functions(const QString &name) const
{
    const auto it = m_functions.constFind(name);
    return it == m_functions.constEnd() ? nullptr : &*it;
}

std::shared_ptr<SchemaCache> SchemaCache::load(PgConnection &connection)
{
    auto cache = std::make_shared<SchemaCache>();

    for (const auto &item : loadJson(connection, relationsSql)) {
        Relation relation;
        relation.name = str(item["name"]);
        relation.kind = firstChar(item["kind"], 'r');
        for (const auto &c : item["columns"]) {
            Column column;
            column.name = str(c["name"]);
            // The SQL casts oids to int8 because PostgreSQL writes an oid into JSON as a quoted
            // string, which get<Oid>() would reject by throwing.
            column.type = c["type"].get<Oid>();
            column.arrayType = c["array_type"].get<Oid>();
            column.typeName = str(c["type_name"]);
            column.category = firstChar(c["category"], 'U');
            column.isJson = c["is_json"].get<bool>();
            column.notNull = c["not_null"].get<bool>();
            column.hasDefault = c["has_default"].get<bool>();
            column.quotedName = quoteIdentifier(column.name.toUtf8());
            // The size before the append is the position the column is about to take. attnum would
            // not do, since dropped columns leave gaps: attnums 1 and 3 become positions 0 and 1.
            relation.columnIndex.insert(column.name, static_cast<int>(relation.columns.size()));
            relation.columns.append(std::move(column));
        }
        cache->m_relations.insert(relation.name, std::move(relation));
    }

    // Needs the relations in place, because a primary key is stored on its relation.
    for (const auto &item : loadJson(connection, constraintsSql)) {
        const char type = firstChar(item["type"], 'p');
        if (type == 'p') {
            if (auto it = cache->m_relations.find(str(item["table"])); it != cache->m_relations.end())
                it->primaryKey = strList(item["columns"]);
        } else {
            cache->m_foreignKeys.append({str(item["name"]), str(item["table"]), strList(item["columns"]),
                                         str(item["target"]), strList(item["target_columns"])});
        }
    }

    for (const auto &item : loadJson(connection, functionsSql)) {
        Function function;
        function.name = str(item["name"]);
        function.oid = item["oid"].get<Oid>();
        function.returnType = item["ret"].get<Oid>();
        function.returnTypeName = str(item["ret_name"]);
        function.returnsSet = item["ret_set"].get<bool>();
        function.returnsVoid = function.returnTypeName == QLatin1String("void");
        function.volatility = firstChar(item["volatility"], 'v');
        const char typtype = firstChar(item["ret_typtype"], 'b');
        // record is a pseudo-type, not typtype 'c', so it is recognised by name.
        function.returnsComposite = typtype == 'c' || function.returnTypeName == QLatin1String("record");
        function.resultColumns = strList(item["ret_columns"]);
        for (const auto &a : item["args"]) {
            Argument argument;
            argument.name = str(a["name"]);
            argument.type = a["type"].get<Oid>();
            argument.typeName = str(a["type_name"]);
            argument.mode = firstChar(a["mode"], 'i');
            argument.isJson = a["is_json"].get<bool>();
            argument.isArray = a["is_array"].get<bool>();
            function.arguments.append(std::move(argument));
        }
        // A record has no columns in the catalog, so they come from the OUT, INOUT and TABLE
        // arguments: RETURNS TABLE(id int, total int) gives [id, total]. A bare record without
        // such arguments stays empty, meaning unknown.
        if (function.returnsComposite && function.resultColumns.isEmpty())
            for (const auto &argument : function.arguments)
                if (argument.mode == 'o' || argument.mode == 'b' || argument.mode == 't')
                    function.resultColumns.append(argument.name);
        // The last pronargdefaults input arguments have defaults.
        int defaults = item["ndefaults"].get<int>();
        // Walks backwards and skips pure outputs, which do not count. For (a, b DEFAULT 1, OUT c,
        // d DEFAULT 2) with two defaults, d is marked, c passed over, b marked, and the loop ends
        // before a.
        for (auto it = function.arguments.rbegin(); it != function.arguments.rend() && defaults > 0; ++it) {
            if (it->isInput()) {
                it->hasDefault = true;
                --defaults;
            }
        }
        // Overloads share a name, so each is appended to that name's list rather than replacing
        // the one before.
        cache->m_functions[function.name].append(std::move(function));
    }
    return cache;
}

std::shared_ptr<SchemaCache> SchemaCache::without(const QSet<QString> &relations, const QSet<QString> &columns,
                                                  const QSet<QString> &functions) const
{
    // Qt's containers share their data until written to, so the copy is cheap and the changes
    // below leave this snapshot as it was.
    auto copy = std::make_shared<SchemaCache>(*this);
    for (const auto &name : relations)
        copy->m_relations.remove(name);
    for (const auto &qualified : columns) {
        // Splits at the first dot: "orders.total" is column total of orders. A column whose
        // relation was just removed is not found and is skipped.
        const qsizetype dot = qualified.indexOf(QLatin1Char('.'));
        auto it = copy->m_relations.find(qualified.left(dot));
        if (it == copy->m_relations.end())
            continue;
        const QString column = qualified.mid(dot + 1);
        it->columns.removeIf([&](const Column &c) { return c.name == column; });
        // Removing a column shifts those after it, so the positions are counted afresh: with the
        // second of three gone, the third moves from 2 to 1.
        it->columnIndex.clear();
        for (int i = 0; i < it->columns.size(); ++i)
            it->columnIndex.insert(it->columns[i].name, i);
        // A foreign key goes when the hidden column is on either side of it, since it could no
        // longer be joined on in full.
        copy->m_foreignKeys.removeIf([&](const ForeignKey &key) {
            return (key.table == it->name && key.columns.contains(column)) ||
                   (key.targetTable == it->name && key.targetColumns.contains(column));
        });
    }
    copy->m_foreignKeys.removeIf([&](const ForeignKey &key) {
        return relations.contains(key.table) || relations.contains(key.targetTable);
    });
    for (const auto &name : functions)
        copy->m_functions.remove(name);
    return copy;
}

namespace {

// Shared by all holders, so no two publications carry the same number. The first is 1, which
// leaves 0 to mean that nothing was published.
std::atomic<quint64> lastPublished{0};

} // namespace

std::shared_ptr<const SchemaCache> SchemaCacheHolder::current() const
{
    // Every request asks for the snapshot. Copying the one shared pointer from every worker
    // would have them all take the same lock and bump the same counter; a thread's own handle
    // (which keeps the shared snapshot alive) costs no more than a load while nothing changes.
    struct Local
    {
        quint64 published = 0;
        std::shared_ptr<const SchemaCache> snapshot;
    };
    // One per thread, not per holder. When a thread turns from a holder at number 1 to another at
    // number 2, the numbers differ and it fetches the right snapshot.
    thread_local Local local;
    const quint64 published = m_published.load(std::memory_order_acquire);
    if (published != 0 && local.published == published)
        return local.snapshot;
    std::lock_guard lock(m_mutex);
    // Number and snapshot are read under the lock that publishLocked() runs under, so they belong
    // together; the mutex gives the ordering, and relaxed is enough.
    local.published = m_published.load(std::memory_order_relaxed);
    // The new shared_ptr has a reference count of its own, so copies made by this thread do not
    // touch the shared one. Its deleter frees nothing itself: it holds keep, and destroying it
    // releases this handle's share of the snapshot. An idle thread therefore keeps an old snapshot
    // alive until it calls again or ends.
    local.snapshot = m_current ? std::shared_ptr<const SchemaCache>(m_current.get(), [keep = m_current](const SchemaCache *) {})
                               : nullptr;
    return local.snapshot;
}

void SchemaCacheHolder::reload(PgConnection &connection)
{
    // The catalog is read before the lock is taken, so readers do not wait for the queries. If
    // load() throws, the snapshot in use stays.
    auto loaded = SchemaCache::load(connection);
    std::lock_guard lock(m_mutex);
    m_loaded = std::move(loaded);
    publishLocked();
}

// The caller must hold m_mutex. m_loaded stays complete, so showing an object again needs no new
// catalog read. Before the first load nothing is published, but the hidden names are kept and
// apply once reload() succeeds.
void SchemaCacheHolder::publishLocked()
{
    if (!m_loaded)
        return;
    if (m_hiddenRelations.isEmpty() && m_hiddenColumns.isEmpty() && m_hiddenFunctions.isEmpty())
        m_current = m_loaded;
    else
        m_current = m_loaded->without(m_hiddenRelations, m_hiddenColumns, m_hiddenFunctions);
    // Stored last, once m_current is set; the new number is what makes each thread drop its own
    // handle at its next current().
    m_published.store(++lastPublished, std::memory_order_release);
}

void SchemaCacheHolder::setRelationHidden(const QString &relation, bool hidden)
{
    std::lock_guard lock(m_mutex);
    hidden ? void(m_hiddenRelations.insert(relation)) : void(m_hiddenRelations.remove(relation));
    publishLocked();
}

void SchemaCacheHolder::setColumnHidden(const QString &relation, const QString &column, bool hidden)
{
    std::lock_guard lock(m_mutex);
    // The same "table.column" form that without() takes apart.
    const QString key = relation + QLatin1Char('.') + column;
    hidden ? void(m_hiddenColumns.insert(key)) : void(m_hiddenColumns.remove(key));
    publishLocked();
}

void SchemaCacheHolder::setFunctionHidden(const QString &function, bool hidden)
{
    std::lock_guard lock(m_mutex);
    hidden ? void(m_hiddenFunctions.insert(function)) : void(m_hiddenFunctions.remove(function));
    publishLocked();
}

void SchemaCacheHolder::clearHidden()
{
    // The three sets are emptied under one lock and published once, so no thread sees a partly
    // cleared overlay.
    std::lock_guard lock(m_mutex);
    m_hiddenRelations.clear();
    m_hiddenColumns.clear();
    m_hiddenFunctions.clear();
    publishLocked();
}

} // namespace quorvane::backend

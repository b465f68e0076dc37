#pragma once

#include "db/PgParams.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

namespace quorvane::backend {

class PgConnection;

// What the exposed schema ("public") holds, read from pg_catalog. Every identifier that comes
// from a request is looked up here before it reaches SQL. Snapshots are immutable and shared
// between threads; reloading makes a new one.
class SchemaCache
{
public:
    using Oid = PgParams::Oid;

    struct Column
    {
        QString name;
        Oid type = 0;
        Oid arrayType = 0;    // the type of an array of this column's type, for "in" filters
        QString typeName;     // format_type(), e.g. "timestamp with time zone", "text[]"
        char category = 'U';  // pg_type.typcategory of the base type: 'S' string, 'A' array, ...
        bool isJson = false;  // json or jsonb (also through a domain)
        bool notNull = false;
        bool hasDefault = false;
        QByteArray quotedName; // the name as an SQL identifier, made once rather than per request
    };

    struct ForeignKey
    {
        QString name;         // the constraint name, usable as an embedding hint
        QString table;        // the referencing table
        QStringList columns;
        QString targetTable;  // the referenced table
        QStringList targetColumns;
    };

    struct Relation
    {
        QString name;
        char kind = 'r';      // 'r' table, 'v' view, 'm' materialized view, 'f' foreign, 'p' partitioned
        QList<Column> columns;
        QHash<QString, int> columnIndex;
        QStringList primaryKey;

        const Column *column(const QString &name) const;
        bool isTable() const { return kind == 'r' || kind == 'p' || kind == 'f'; }
    };

    struct Argument
    {
        QString name;
        Oid type = 0;
        QString typeName;
        char mode = 'i';      // i in, o out, b inout, v variadic, t table column
        bool isJson = false;
        bool isArray = false;
        bool hasDefault = false;
        bool isInput() const { return mode == 'i' || mode == 'b' || mode == 'v'; }
    };

    struct Function
    {
        QString name;
        Oid oid = 0;
        QList<Argument> arguments;   // all of them, in declaration order
        Oid returnType = 0;
        QString returnTypeName;
        bool returnsSet = false;
        bool returnsVoid = false;
        bool returnsComposite = false; // a row type, OUT/TABLE columns, or record
        QStringList resultColumns;     // known columns of a composite result; empty when unknown
        char volatility = 'v';         // i immutable, s stable, v volatile

        QList<const Argument *> inputArguments() const;
    };

    const Relation *relation(const QString &name) const;
    const QList<Function> *functions(const QString &name) const; // every overload of a name
    const QList<ForeignKey> &foreignKeys() const { return m_foreignKeys; }

    // Reads the catalog. Throws PgError.
    static std::shared_ptr<SchemaCache> load(PgConnection &connection);

    // A copy without the hidden objects (test hooks hide columns, relations and functions to
    // mimic a database that lacks them).
    std::shared_ptr<SchemaCache> without(const QSet<QString> &relations, const QSet<QString> &columns,
                                         const QSet<QString> &functions) const;

private:
    QHash<QString, Relation> m_relations;
    QHash<QString, QList<Function>> m_functions;
    QList<ForeignKey> m_foreignKeys;
};

// The current schema snapshot, shared by all workers, with the hidden-object overlay.
class SchemaCacheHolder
{
public:
    std::shared_ptr<const SchemaCache> current() const;   // null until first loaded
    void reload(PgConnection &connection);                 // throws PgError

    // Hidden objects: relation "name", column "table.column", function "name".
    void setRelationHidden(const QString &relation, bool hidden);
    void setColumnHidden(const QString &relation, const QString &column, bool hidden);
    void setFunctionHidden(const QString &function, bool hidden);
    void clearHidden();

private:
    void publishLocked();

    mutable std::mutex m_mutex;
    std::shared_ptr<SchemaCache> m_loaded;
    std::shared_ptr<const SchemaCache> m_current;
    // Which m_current is published, unique across holders: each thread keeps its own handle to
    // the snapshot and takes the lock only when this moved.
    std::atomic<quint64> m_published{0};
    QSet<QString> m_hiddenRelations;
    QSet<QString> m_hiddenColumns;
    QSet<QString> m_hiddenFunctions;
};

} // namespace quorvane::backend

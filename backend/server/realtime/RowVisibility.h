#pragma once

#include "realtime/PhoenixMessage.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane::backend {
struct Caller;
class PgConnection;
class ServerServices;
} // namespace quorvane::backend

namespace quorvane::backend::realtime {

// What the change fan-out needs to know of a published table, read from the catalog.
struct TableInfo
{
    QString name;        // in public
    Json columns;        // [{name, type}] with the type's pg_type name, as change events carry it
    QSet<QString> columnNames;
    QStringList primaryKey; // column names; empty when the table has none
};

// Decides which changed rows a subscriber may see: the table's row-level security, evaluated in
// a transaction as that subscriber (role and JWT claims) against the row exactly as the change
// carries it (the new row of an insert or update, the old row of a delete). Judging the captured
// row rather than looking the row up again means that a row which moved between companies or
// vanished since is judged by the content that is about to be sent. Policies that consult other
// rows see those rows as they are at the check; a child whose parent was deleted in the same
// transaction therefore fails closed. Any database error counts as "sees nothing".
class RowVisibility
{
public:
    RowVisibility(PgConnection &connection, const ServerServices &services);

    // Forgets the policies read for the previous batch of changes.
    void beginBatch() { m_policies.clear(); }

    // The positions of `records` that the caller may see.
    QSet<int> visible(const Caller &caller, const TableInfo &table, const QList<const Json *> &records);

    // The catalog entries of those of `names` that are published tables of public.
    QList<TableInfo> tables(const QStringList &names); // throws PgError

private:
    // How row-level security treats one role on one table.
    struct Policy
    {
        bool readable = false;     // the role holds SELECT on the table
        bool unrestricted = false; // no row-level security for this role (off, bypass, owner)
        QByteArray predicate;      // permissive policies OR-ed, restrictive ones AND-ed; empty: no row
    };

    std::optional<Policy> policyFor(const QString &table, const QByteArray &role);

    PgConnection &m_connection;
    const ServerServices &m_services;
    QHash<QString, Policy> m_policies; // by role and table
};

} // namespace quorvane::backend::realtime

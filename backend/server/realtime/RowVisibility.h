#pragma once

#include "db/CallerTransaction.h"
#include "realtime/PhoenixMessage.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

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
    QStringList primaryKey;
    QSet<QString> columnNames;
};

// Decides which changed rows a subscriber may see, in one transaction as that subscriber (their
// role and JWT claims), so that row-level security decides exactly as it does for a REST read.
// Any database error counts as "sees nothing": a change is never delivered on a failed check.
class RowVisibility
{
public:
    RowVisibility(PgConnection &connection, const ServerServices &services);

    // Rows that still exist: the positions of `records` whose row, looked up by primary key,
    // the caller can SELECT now.
    QSet<int> visibleByKey(const Caller &caller, const TableInfo &table, const QList<const Json *> &records);

    // Deleted rows: the positions of `records` (old records) that the table's SELECT policies
    // for the caller's role would have let through. The policy expressions come from the
    // catalog and are evaluated against the old record in place of the vanished row, so a
    // policy that looks at other rows (a parent deleted in the same transaction) fails closed.
    QSet<int> visibleOldRecords(const Caller &caller, const TableInfo &table, const QList<const Json *> &records);

    // Reads the catalog entry of published tables of public; missing ones are left out.
    QList<TableInfo> tables(const QStringList &names);

private:
    CallerTransaction::Settings settings() const; // read per transaction: the clock may move

    PgConnection &m_connection;
    const ServerServices &m_services;
};

} // namespace quorvane::backend::realtime

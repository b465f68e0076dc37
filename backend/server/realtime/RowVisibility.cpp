/*
 * Decides which changed rows a subscriber may see by evaluating the table's row-level security
 * policies against the rows as JSON, without reading them from the table. visible() gets a
 * per-role summary from policyFor(), which reads the catalogs once and keeps the result in
 * m_policies, and then runs the combined policy expression in a transaction of the caller. When
 * the policies cannot be read or the check fails, no row is visible. tables() separately describes
 * the published tables. All three work on the one connection they share, each in its own
 * transaction.
 */
#include "realtime/RowVisibility.h"

#include "core/Caller.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgConnection.h"
#include "db/PgError.h"
#include "db/PgParams.h"

#include <QDebug>

namespace quorvane::backend::realtime {

namespace {

// Yields the indices 0 to count - 1, in the same form as a checked result.
QSet<int> all(qsizetype count)
{
    QSet<int> visible;
    for (int i = 0; i < count; ++i)
        visible.insert(i);
    return visible;
}

} // namespace

RowVisibility::RowVisibility(PgConnection &connection, const ServerServices &services)
    : m_connection(connection), m_services(services)
{
}

// Returns nullopt only when the catalogs could not be read, which is not cached, so the next call
// tries again. A cached policy is returned without a query; a changed policy or grant therefore
// takes effect here only once its entry has left m_policies.
std::optional<RowVisibility::Policy> RowVisibility::policyFor(const QString &table, const QByteArray &role)
{
    // The role is part of the key because privileges, bypass rights and the applicable policies
    // all differ by role for the same table.
    const QString key = QString::fromUtf8(role) + QLatin1Char('/') + table;
    if (const auto found = m_policies.constFind(key); found != m_policies.constEnd())
        return *found;
    try {
        CallerTransaction transaction(m_connection, serviceRoleCaller(), m_services.transactionSettings());
        // Deparsed with an empty search_path, the policy expressions name every object fully, so
        // they mean the same in the subscriber's transaction. Their references to the row itself
        // come out bare or as <table>.<column>: they resolve against the checked row, which
        // takes the table's name as its alias.
        transaction.exec("SELECT pg_catalog.set_config('search_path', '', true)");
        PgParams params;
        const QByteArray name = params.add(table, PgOid::Text);
        const QByteArray roleName = params.add(role, PgOid::Text);
        const PgResult info = transaction.execAndCommit(
            "SELECT c.relrowsecurity,"
            " pg_catalog.has_table_privilege(" + roleName + ", c.oid, 'SELECT'),"
            " r.rolbypassrls OR r.rolsuper OR"
            "  (pg_catalog.pg_has_role(" + roleName + ", c.relowner, 'USAGE') AND NOT c.relforcerowsecurity),"
            " coalesce((SELECT pg_catalog.json_agg(pg_catalog.json_build_object('permissive', p.polpermissive,"
            "   'qual', pg_catalog.pg_get_expr(p.polqual, p.polrelid)))"
            "  FROM pg_catalog.pg_policy p WHERE p.polrelid = c.oid AND p.polcmd IN ('r', '*')"
            "  AND EXISTS (SELECT 1 FROM pg_catalog.unnest(p.polroles) AS pr(oid)"
            "   WHERE pr.oid = 0 OR pg_catalog.pg_has_role(" + roleName + ", pr.oid, 'MEMBER'))), '[]')"
            " FROM pg_catalog.pg_class c JOIN pg_catalog.pg_roles r ON r.rolname = " + roleName +
            " WHERE c.relname = " + name + " AND c.relnamespace = 'public'::pg_catalog.regnamespace",
            params);
        Policy policy;
        // No row means that public has no such table or that the role does not exist; the policy
        // then keeps its default values and is cached as such.
        if (info.rows() == 1) {
            policy.readable = info.toBool(0, 1);
            // Policies do not matter when row-level security is off, or when the role bypasses it,
            // is a superuser, or has the owner's rights on a table that does not force it. The
            // SELECT privilege stays a separate condition.
            policy.unrestricted = !info.toBool(0, 0) || info.toBool(0, 2);
            const Json policies = Json::parse(info.view(0, 3), nullptr, false);
            // Permissive expressions are joined with OR and restrictive ones with AND. Permissive
            // P1 and P2 with restrictive R1 give ((P1) OR (P2)) AND (R1); R1 alone gives an empty
            // predicate, which hides everything.
            QByteArray permissive;
            QByteArray restrictive;
            for (const Json &entry : policies.is_array() ? policies : Json::array()) {
                // A policy without USING lets no row be read.
                if (!entry.value("qual", Json()).is_string())
                    continue;
                // The parentheses keep an OR inside one policy from binding to its neighbours when
                // the texts are joined.
                const QByteArray qual = "(" + QByteArray::fromStdString(entry["qual"].get<std::string>()) + ")";
                if (entry.value("permissive", true))
                    permissive += (permissive.isEmpty() ? "" : " OR ") + qual;
                else
                    restrictive += " AND " + qual;
            }
            // Without a permissive policy, row-level security shows nothing.
            if (!permissive.isEmpty())
                policy.predicate = "(" + permissive + ")" + restrictive;
        }
        m_policies.insert(key, policy);
        return policy;
    } catch (const PgError &error) {
        qWarning().noquote() << "realtime: cannot read the policies of" << table << ":" << error.message();
        m_connection.rollbackQuietly();
        return std::nullopt;
    }
}

// The result holds positions in records, not keys, so the caller must keep the list in the same
// order. The early returns settle the cases that need no query: nothing to check, no SELECT
// privilege, no restriction, or no permissive policy.
QSet<int> RowVisibility::visible(const Caller &caller, const TableInfo &table, const QList<const Json *> &records)
{
    if (records.isEmpty())
        return {};
    const std::optional<Policy> policy = policyFor(table.name, caller.roleName());
    if (!policy || !policy->readable)
        return {};
    if (policy->unrestricted)
        return all(records.size());
    if (policy->predicate.isEmpty())
        return {};

    Json array = Json::array();
    for (const Json *record : records)
        array.push_back(*record);
    PgParams params;
    // Invalid UTF-8 is replaced instead of making dump() throw, so one damaged string does not
    // stop the check of the whole batch.
    const QByteArray rows = params.add(QByteArray::fromStdString(array.dump(-1, ' ', false, Json::error_handler_t::replace)),
                                       PgOid::Jsonb);
    const QByteArray relation = quoteIdentifier(table.name.toUtf8());
    // Each JSON record becomes a typed row under the table's own name, which is what the policy's
    // column references resolve against; keys missing from the record become NULL. Ordinals start
    // at 1, hence the subtraction: if the second and third of three records pass, the result is
    // {1, 2}. The _rt_ names keep the helper columns apart from the table's.
    const QByteArray sql =
        "SELECT _rt_change._rt_ordinal - 1 FROM pg_catalog.jsonb_array_elements(" + rows +
        ") WITH ORDINALITY AS _rt_change(_rt_record, _rt_ordinal) CROSS JOIN LATERAL "
        "pg_catalog.jsonb_populate_record(NULL::public." + relation + ", _rt_change._rt_record) AS " + relation +
        " WHERE " + policy->predicate;
    try {
        // Runs as the subscriber, not as the service role, so that policy expressions which ask
        // for the current user or its settings see the subscriber's.
        CallerTransaction transaction(m_connection, caller, m_services.transactionSettings());
        const PgResult result = transaction.execAndCommit(sql, params);
        QSet<int> visible;
        for (int row = 0; row < result.rows(); ++row)
            visible.insert(static_cast<int>(result.toInt(row, 0)));
        return visible;
    } catch (const PgError &error) {
        // One error hides the whole batch, since a single statement checks all its rows. The
        // rollback readies the shared connection for the next transaction.
        qWarning().noquote() << "realtime: visibility check on" << table.name << "failed:" << error.message();
        m_connection.rollbackQuietly();
        return {};
    }
}

// Names that are not published, or are not ordinary tables in public, are simply missing from the
// result. The query sets no row order and a repeated name yields one entry, so match results by
// name, not by position. Database errors are not caught here, unlike in the two methods above.
QList<TableInfo> RowVisibility::tables(const QStringList &names)
{
    QList<TableInfo> tables;
    if (names.isEmpty())
        return tables;
    Json list = Json::array();
    for (const QString &name : names)
        list.push_back(name.toStdString());
    PgParams params;
    const QByteArray array = params.add(QByteArray::fromStdString(list.dump()), PgOid::Jsonb);
    CallerTransaction transaction(m_connection, serviceRoleCaller(), m_services.transactionSettings());
    const PgResult result = transaction.execAndCommit(
        "SELECT c.relname,"
        " coalesce((SELECT json_agg(json_build_object('name', a.attname, 'type', t.typname) ORDER BY a.attnum)"
        "  FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid"
        "  WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped), '[]'),"
        " coalesce((SELECT json_agg(a.attname ORDER BY k.ord) FROM pg_catalog.pg_index i"
        "  CROSS JOIN LATERAL unnest(i.indkey) WITH ORDINALITY AS k(attnum, ord)"
        "  JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum"
        "  WHERE i.indrelid = c.oid AND i.indisprimary), '[]')"
        " FROM realtime.published_tables p JOIN pg_catalog.pg_class c ON c.relname = p.table_name"
        "  AND c.relnamespace = 'public'::regnamespace AND c.relkind = 'r'"
        " WHERE p.table_name IN (SELECT jsonb_array_elements_text(" + array + "))",
        params);
    for (int row = 0; row < result.rows(); ++row) {
        TableInfo table;
        table.name = result.text(row, 0);
        // Parsing without exceptions gives a discarded value on bad input, which is not an array
        // and so becomes an empty column list.
        table.columns = Json::parse(result.view(row, 1), nullptr, false);
        if (!table.columns.is_array())
            table.columns = Json::array();
        for (const Json &column : table.columns)
            table.columnNames.insert(QString::fromStdString(column.value("name", std::string())));
        const Json key = Json::parse(result.view(row, 2), nullptr, false);
        // Key columns arrive in index order, not table order: PRIMARY KEY (b, a) gives b, then a.
        // A table without a primary key gets an empty list.
        for (const Json &column : key.is_array() ? key : Json::array()) {
            if (column.is_string())
                table.primaryKey << QString::fromStdString(column.get<std::string>());
        }
        tables << std::move(table);
    }
    return tables;
}

} // namespace quorvane::backend::realtime

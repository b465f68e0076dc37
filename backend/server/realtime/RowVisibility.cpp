#include "realtime/RowVisibility.h"

#include "core/Caller.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/PgConnection.h"
#include "db/PgError.h"
#include "db/PgParams.h"

#include <QDebug>

namespace quorvane::backend::realtime {

namespace {

QByteArray tableSql(const TableInfo &table)
{
    return "public." + quoteIdentifier(table.name.toUtf8());
}

QByteArray recordArray(const QList<const Json *> &records, const QStringList &onlyColumns = {})
{
    Json array = Json::array();
    for (const Json *record : records) {
        if (onlyColumns.isEmpty() || !record->is_object()) {
            array.push_back(*record);
            continue;
        }
        Json key = Json::object();
        for (const QString &column : onlyColumns) {
            const std::string name = column.toStdString();
            key[name] = record->value(name, Json());
        }
        array.push_back(std::move(key));
    }
    return QByteArray::fromStdString(array.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QSet<int> positions(const PgResult &result)
{
    QSet<int> visible;
    for (int row = 0; row < result.rows(); ++row)
        visible.insert(static_cast<int>(result.toInt(row, 0)));
    return visible;
}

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

CallerTransaction::Settings RowVisibility::settings() const
{
    return m_services.transactionSettings();
}

QSet<int> RowVisibility::visibleByKey(const Caller &caller, const TableInfo &table, const QList<const Json *> &records)
{
    if (records.isEmpty())
        return {};
    if (caller.isServiceRole())
        return all(records.size());
    if (table.primaryKey.isEmpty())
        return visibleOldRecords(caller, table, records);

    QByteArray match;
    for (const QString &column : table.primaryKey) {
        const QByteArray name = quoteIdentifier(column.toUtf8());
        if (!match.isEmpty())
            match += " AND ";
        match += "_rt_row." + name + " = _rt_key." + name;
    }
    PgParams params;
    const QByteArray array = params.add(recordArray(records, table.primaryKey), PgOid::Jsonb);
    const QByteArray sql =
        "SELECT _rt_change._rt_ordinal - 1 FROM jsonb_array_elements(" + array + ") WITH ORDINALITY AS "
        "_rt_change(_rt_record, _rt_ordinal) CROSS JOIN LATERAL jsonb_populate_record(NULL::" + tableSql(table) +
        ", _rt_change._rt_record) AS _rt_key WHERE EXISTS (SELECT 1 FROM " + tableSql(table) + " AS _rt_row WHERE " +
        match + ")";
    try {
        CallerTransaction transaction(m_connection, caller, settings());
        return positions(transaction.execAndCommit(sql, params));
    } catch (const PgError &error) {
        qWarning().noquote() << "realtime: visibility check on" << table.name << "failed:" << error.message();
        m_connection.rollbackQuietly();
        return {};
    }
}

QSet<int> RowVisibility::visibleOldRecords(const Caller &caller, const TableInfo &table,
                                           const QList<const Json *> &records)
{
    if (records.isEmpty())
        return {};
    if (caller.isServiceRole())
        return all(records.size());
    try {
        CallerTransaction transaction(m_connection, caller, settings());
        // Deparsed with an empty search_path, the policy expressions name every object fully;
        // their references to the row itself come out as <table>.<column> or bare columns, which
        // resolve against the old record given the table's name as its alias.
        transaction.exec("SELECT set_config('search_path', '', true)");
        PgParams infoParams;
        const QByteArray name = infoParams.add(table.name, PgOid::Text);
        const PgResult info = transaction.exec(
            "SELECT c.relrowsecurity,"
            " pg_catalog.has_table_privilege(c.oid, 'SELECT'),"
            " r.rolbypassrls OR r.rolsuper OR (pg_catalog.pg_has_role(c.relowner, 'USAGE') AND NOT c.relforcerowsecurity),"
            " coalesce((SELECT pg_catalog.json_agg(pg_catalog.json_build_object('permissive', p.polpermissive,"
            "   'qual', pg_catalog.pg_get_expr(p.polqual, p.polrelid)))"
            "  FROM pg_catalog.pg_policy p WHERE p.polrelid = c.oid AND p.polcmd IN ('r', '*')"
            "  AND EXISTS (SELECT 1 FROM pg_catalog.unnest(p.polroles) AS pr(oid)"
            "   WHERE pr.oid = 0 OR pg_catalog.pg_has_role(pr.oid, 'MEMBER'))), '[]')"
            " FROM pg_catalog.pg_class c JOIN pg_catalog.pg_roles r ON r.rolname = current_user"
            " WHERE c.relname = " + name + " AND c.relnamespace = 'public'::pg_catalog.regnamespace",
            infoParams);
        if (info.rows() != 1 || !info.toBool(0, 1)) {
            transaction.rollback();
            return {};
        }
        const bool rowSecurity = info.toBool(0, 0);
        const bool bypass = info.toBool(0, 2);
        if (!rowSecurity || bypass) {
            transaction.rollback();
            return all(records.size());
        }
        const Json policies = Json::parse(info.view(0, 3), nullptr, false);
        QByteArray permissive;
        QByteArray restrictive;
        if (policies.is_array()) {
            for (const Json &policy : policies) {
                // A policy without USING grants no reads.
                if (!policy.value("qual", Json()).is_string())
                    continue;
                const QByteArray qual = "(" + QByteArray::fromStdString(policy["qual"].get<std::string>()) + ")";
                if (policy.value("permissive", true))
                    permissive += (permissive.isEmpty() ? "" : " OR ") + qual;
                else
                    restrictive += " AND " + qual;
            }
        }
        if (permissive.isEmpty()) { // row-level security without a permissive policy shows nothing
            transaction.rollback();
            return {};
        }
        PgParams params;
        const QByteArray array = params.add(recordArray(records), PgOid::Jsonb);
        const QByteArray sql =
            "SELECT _rt_change._rt_ordinal - 1 FROM pg_catalog.jsonb_array_elements(" + array +
            ") WITH ORDINALITY AS _rt_change(_rt_record, _rt_ordinal) CROSS JOIN LATERAL "
            "pg_catalog.jsonb_populate_record(NULL::" + tableSql(table) + ", _rt_change._rt_record) AS " +
            quoteIdentifier(table.name.toUtf8()) + " WHERE (" + permissive + ")" + restrictive;
        QSet<int> visible = positions(transaction.exec(sql, params));
        transaction.rollback();
        return visible;
    } catch (const PgError &error) {
        qWarning().noquote() << "realtime: visibility check of deleted rows of" << table.name
                             << "failed:" << error.message();
        m_connection.rollbackQuietly();
        return {};
    }
}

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
    CallerTransaction transaction(m_connection, serviceRoleCaller(), settings());
    const PgResult result = transaction.execAndCommit(
        "SELECT c.relname,"
        " coalesce((SELECT json_agg(json_build_object('name', a.attname, 'type', t.typname) ORDER BY a.attnum)"
        "  FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid"
        "  WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped), '[]'),"
        " coalesce((SELECT json_agg(a.attname ORDER BY k.ord)"
        "  FROM pg_catalog.pg_index i CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord)"
        "  JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum"
        "  WHERE i.indrelid = c.oid AND i.indisprimary), '[]')"
        " FROM realtime.published_tables p JOIN pg_catalog.pg_class c ON c.relname = p.table_name"
        "  AND c.relnamespace = 'public'::regnamespace AND c.relkind = 'r'"
        " WHERE p.table_name IN (SELECT jsonb_array_elements_text(" + array + "))",
        params);
    for (int row = 0; row < result.rows(); ++row) {
        TableInfo table;
        table.name = result.text(row, 0);
        table.columns = Json::parse(result.view(row, 1), nullptr, false);
        if (!table.columns.is_array())
            table.columns = Json::array();
        for (const Json &column : table.columns)
            table.columnNames.insert(QString::fromStdString(column.value("name", std::string())));
        const Json key = Json::parse(result.view(row, 2), nullptr, false);
        if (key.is_array()) {
            for (const Json &column : key)
                table.primaryKey << QString::fromStdString(column.get<std::string>());
        }
        tables << std::move(table);
    }
    return tables;
}

} // namespace quorvane::backend::realtime

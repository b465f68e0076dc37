#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace quorvane::backend {

// Bound parameters of one statement, in text format. add() returns the placeholder ("$3") to
// put in the SQL text, so builders never paste a value into SQL.
class PgParams
{
public:
    using Oid = unsigned int; // PostgreSQL's type oid; 0 lets the server infer the type

    QByteArray add(const QByteArray &value, Oid type = 0);
    QByteArray add(const QString &value, Oid type = 0) { return add(value.toUtf8(), type); }
    QByteArray addNull(Oid type = 0);
    QByteArray add(const std::optional<QByteArray> &value, Oid type = 0)
    {
        return value ? add(*value, type) : addNull(type);
    }

    // The same as add() for a statement whose text numbers its placeholders itself.
    void append(const QByteArray &value, Oid type = 0);

    void reserve(int count)
    {
        m_types.reserve(size_t(count));
        m_values.reserve(size_t(count));
    }

    int size() const { return static_cast<int>(m_values.size()); }
    const std::vector<Oid> &types() const { return m_types; }
    const std::vector<std::optional<QByteArray>> &values() const { return m_values; }

private:
    std::vector<Oid> m_types;
    std::vector<std::optional<QByteArray>> m_values;
};

// Well-known built-in type oids (pg_type.h), for parameters whose type is not a column's.
namespace PgOid {
constexpr PgParams::Oid Bool = 16;
constexpr PgParams::Oid Int8 = 20;
constexpr PgParams::Oid Int4 = 23;
constexpr PgParams::Oid Text = 25;
constexpr PgParams::Oid Json = 114;
constexpr PgParams::Oid Jsonb = 3802;
constexpr PgParams::Oid TextArray = 1009;
constexpr PgParams::Oid Uuid = 2950;
constexpr PgParams::Oid Timestamptz = 1184;
} // namespace PgOid

} // namespace quorvane::backend

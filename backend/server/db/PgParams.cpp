#include "db/PgParams.h"

namespace quorvane::backend {

QByteArray PgParams::add(const QByteArray &value, Oid type)
{
    append(value, type);
    return '$' + QByteArray::number(size());
}

void PgParams::append(const QByteArray &value, Oid type)
{
    m_types.push_back(type);
    // A null QByteArray would reach libpq as SQL NULL; an empty text is a value.
    m_values.emplace_back(value.isNull() ? QByteArray("") : value);
}

QByteArray PgParams::addNull(Oid type)
{
    m_types.push_back(type);
    m_values.emplace_back(std::nullopt);
    return '$' + QByteArray::number(size());
}

} // namespace quorvane::backend

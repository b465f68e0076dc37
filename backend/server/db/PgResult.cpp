/*
 * Reads the cells and column facts of one owned libpq result and converts the text to Qt and C++
 * types. view() is the base of the cell readers: bytes() and text() copy what it points at, while
 * toInt() and toBool() parse it in place.
 */
#include "db/PgResult.h"

#include <libpq-fe.h>

#include <charconv>

namespace quorvane::backend {

void PgResult::Deleter::operator()(pg_result *result) const
{
    PQclear(result);
}

PgResult::PgResult(pg_result *result)
    : m_result(result)
{
}

int PgResult::rows() const
{
    return m_result ? PQntuples(m_result.get()) : 0;
}

int PgResult::columns() const
{
    return m_result ? PQnfields(m_result.get()) : 0;
}

bool PgResult::isNull(int row, int column) const
{
    return PQgetisnull(m_result.get(), row, column) != 0;
}

// An SQL NULL gives an empty view, just as an empty text does; only isNull() tells them apart.
std::string_view PgResult::view(int row, int column) const
{
    return {PQgetvalue(m_result.get(), row, column),
            static_cast<size_t>(PQgetlength(m_result.get(), row, column))};
}

QByteArray PgResult::bytes(int row, int column) const
{
    const auto value = view(row, column);
    return QByteArray(value.data(), static_cast<qsizetype>(value.size()));
}

QString PgResult::text(int row, int column) const
{
    const auto value = view(row, column);
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

qint64 PgResult::toInt(int row, int column, qint64 fallback) const
{
    if (isNull(row, column))
        return fallback;
    const auto value = view(row, column);
    qint64 number = fallback;
    // from_chars leaves number alone when the text does not start with a number or overflows, so
    // the fallback stands. Trailing text is ignored: "12.7" gives 12.
    std::from_chars(value.data(), value.data() + value.size(), number);
    return number;
}

bool PgResult::toBool(int row, int column) const
{
    const auto value = view(row, column);
    return value == "t" || value == "true";
}

int PgResult::column(const char *name) const
{
    return PQfnumber(m_result.get(), name);
}

unsigned int PgResult::type(int column) const
{
    return PQftype(m_result.get(), column);
}

const char *PgResult::name(int column) const
{
    return PQfname(m_result.get(), column);
}

} // namespace quorvane::backend

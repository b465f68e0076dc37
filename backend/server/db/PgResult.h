#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <string_view>

struct pg_result;

namespace quorvane::backend {

// Owns one libpq result (text format).
class PgResult
{
public:
    PgResult() = default;
    explicit PgResult(pg_result *result);

    int rows() const;
    int columns() const;
    bool isNull(int row, int column) const;
    std::string_view view(int row, int column) const; // valid while the result lives
    QByteArray bytes(int row, int column) const;
    QString text(int row, int column) const;
    qint64 toInt(int row, int column, qint64 fallback = 0) const;
    bool toBool(int row, int column) const; // "t"
    int column(const char *name) const;     // -1 when absent
    unsigned int type(int column) const;    // the column's type oid
    const char *name(int column) const;     // the column's name as the database sent it
    pg_result *raw() const { return m_result.get(); }

private:
    struct Deleter { void operator()(pg_result *result) const; };
    std::unique_ptr<pg_result, Deleter> m_result;
};

} // namespace quorvane::backend

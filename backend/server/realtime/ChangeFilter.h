#pragma once

#include "realtime/PhoenixMessage.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane::backend::realtime {

// The filter of a postgres_changes binding, "<column>=<operator>.<value>", applied by the server
// to the record of each change (the old record for a DELETE). Values compare as text, as the
// hosted service compares them, except that two numbers compare as numbers. A null column value
// matches nothing, as in SQL. Operators: eq, neq, lt, lte, gt, gte, in.(a,b,"c,d").
class ChangeFilter
{
public:
    enum class Operator { Eq, Neq, Lt, Lte, Gt, Gte, In };

    // Parses a filter; on failure returns nothing and says why in error.
    static std::optional<ChangeFilter> parse(const QString &text, QString *error);

    const QString &column() const { return m_column; }
    Operator op() const { return m_operator; }
    const QStringList &values() const { return m_values; }

    bool matches(const Json &record) const;

private:
    QString m_column;
    Operator m_operator = Operator::Eq;
    QStringList m_values; // one, or the list of "in"
};

} // namespace quorvane::backend::realtime

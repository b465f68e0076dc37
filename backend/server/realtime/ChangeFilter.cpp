/*
 * Parses a filter text into a column, an operator and its operands, and tests change records
 * against them. parse leaves exactly one value for every operator but "in", and matches relies on
 * that. matches turns the column's JSON value into text and leaves the ordering to compare, which
 * decides between numeric and text comparison.
 */
#include "realtime/ChangeFilter.h"

#include <array>
#include <utility>

namespace quorvane::backend::realtime {

namespace {

// Names are matched exactly, including case.
constexpr std::array<std::pair<const char *, ChangeFilter::Operator>, 7> operators{{
    {"eq", ChangeFilter::Operator::Eq},
    {"neq", ChangeFilter::Operator::Neq},
    {"lt", ChangeFilter::Operator::Lt},
    {"lte", ChangeFilter::Operator::Lte},
    {"gt", ChangeFilter::Operator::Gt},
    {"gte", ChangeFilter::Operator::Gte},
    {"in", ChangeFilter::Operator::In},
}};

// "(a,b,\"c,d\")": the values of an "in" list; quotes protect commas, backslash escapes.
std::optional<QStringList> parseList(const QString &text)
{
    // The shortest list is "()", which yields no values and so a filter that matches nothing.
    if (text.size() < 2 || !text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const QString body = text.mid(1, text.size() - 2);
    QStringList values;
    QString current;
    bool quoted = false;
    bool wasQuoted = false;
    // A quote opens a quoted value only as its first character; elsewhere it is plain text. For
    // (a, b,"c,d") the values are a, b without its space, and c,d, whose comma is kept because
    // quoted is set when it is reached.
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < body.size())
                current += body[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"') && current.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            // Quoted values keep their outer spaces; others are trimmed.
            values << (wasQuoted ? current : current.trimmed());
            current.clear();
            wasQuoted = false;
        } else {
            current += c;
        }
    }
    // The closing quote is missing, so the list is refused.
    if (quoted)
        return std::nullopt;
    // The last value has no comma after it and is added here. A body ending in a comma therefore
    // ends with an empty value: (a,) gives a and an empty string.
    if (!body.isEmpty())
        values << (wasQuoted ? current : current.trimmed());
    return values;
}

// The text form PostgreSQL gives a JSON scalar; nothing for null, objects and arrays.
std::optional<QString> filterText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_number())
        return QString::fromStdString(value.dump());
    return std::nullopt;
}

// <0, 0, >0; numbers as numbers when both sides are numbers.
int compare(const Json &value, const QString &valueText, const QString &operand)
{
    if (value.is_number()) {
        bool ok = false;
        const double right = operand.toDouble(&ok);
        if (ok) {
            const double left = value.get<double>();
            return left < right ? -1 : (left > right ? 1 : 0);
        }
    }
    return QString::compare(valueText, operand, Qt::CaseSensitive);
}

} // namespace

std::optional<ChangeFilter> ChangeFilter::parse(const QString &text, QString *error)
{
    // Splits at the first equals sign and the first dot after it, so the value may contain both:
    // price=gt.1.5 gives column price, operator gt and value 1.5. An equals sign at position 0
    // would leave no column and is refused.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    const qsizetype dot = equals < 0 ? -1 : text.indexOf(QLatin1Char('.'), equals + 1);
    if (equals <= 0 || dot < 0) {
        *error = QStringLiteral("invalid filter \"%1\": expected <column>=<operator>.<value>").arg(text.left(200));
        return std::nullopt;
    }
    ChangeFilter filter;
    filter.m_column = text.left(equals).trimmed();
    const QString op = text.mid(equals + 1, dot - equals - 1);
    const QString value = text.mid(dot + 1);
    bool known = false;
    for (const auto &[name, kind] : operators) {
        if (op == QLatin1String(name)) {
            filter.m_operator = kind;
            known = true;
        }
    }
    if (!known) {
        *error = QStringLiteral("invalid filter \"%1\": unknown operator \"%2\"").arg(text.left(200), op.left(20));
        return std::nullopt;
    }
    if (filter.m_operator == Operator::In) {
        auto values = parseList(value);
        if (!values) {
            *error = QStringLiteral("invalid filter \"%1\": in expects a list such as in.(a,b)").arg(text.left(200));
            return std::nullopt;
        }
        filter.m_values = std::move(*values);
    } else {
        filter.m_values = QStringList{value};
    }
    return filter;
}

bool ChangeFilter::matches(const Json &record) const
{
    if (!record.is_object())
        return false;
    const auto found = record.find(m_column.toStdString());
    if (found == record.end())
        return false;
    // Leaves before the operators are looked at, so a null, object or array value fails even neq,
    // as does a missing column above.
    const std::optional<QString> text = filterText(*found);
    if (!text)
        return false;
    switch (m_operator) {
    case Operator::Eq: return compare(*found, *text, m_values.first()) == 0;
    case Operator::Neq: return compare(*found, *text, m_values.first()) != 0;
    case Operator::Lt: return compare(*found, *text, m_values.first()) < 0;
    case Operator::Lte: return compare(*found, *text, m_values.first()) <= 0;
    case Operator::Gt: return compare(*found, *text, m_values.first()) > 0;
    case Operator::Gte: return compare(*found, *text, m_values.first()) >= 0;
    case Operator::In:
        for (const QString &value : m_values) {
            if (compare(*found, *text, value) == 0)
                return true;
        }
        return false;
    }
    return false;
}

} // namespace quorvane::backend::realtime

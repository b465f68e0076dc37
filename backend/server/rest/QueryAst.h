#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

namespace quorvane::backend::rest {

// The parsed form of a REST query string: what to select, how to filter, order and page.
// Names are still unchecked here; the SQL builder looks every one up in the schema cache.

struct SelectNode;

struct SelectField
{
    QString alias;                  // empty: the column's own name
    QString column;                 // "*" for all columns
    std::optional<int> jsonIndex;   // column->N
};

struct SelectEmbed
{
    QString alias;                  // empty: the relation (or column) name
    QString target;                 // a relation name, or a to-one foreign-key column of the parent
    QString hint;                   // !hint: a foreign-key name or column
    bool inner = false;             // !inner
    QList<SelectNode> children;
};

struct SelectNode
{
    std::variant<SelectField, SelectEmbed> item;
};

enum class FilterOp { Eq, Neq, Gt, Gte, Lt, Lte, Like, Ilike, In, Is, Cs, Cd, Ov };

struct Filter
{
    QString column;
    FilterOp op = FilterOp::Eq;
    bool negated = false;
    QString value;                  // like/ilike already with * turned into %
    QStringList values;             // in
};

struct LogicTree;

struct LogicItem
{
    std::variant<Filter, std::shared_ptr<LogicTree>> item;
};

struct LogicTree
{
    bool isOr = false;
    bool negated = false;
    QList<LogicItem> items;
};

struct OrderTerm
{
    QString column;
    bool descending = false;
    std::optional<bool> nullsFirst; // none: PostgreSQL's default for the direction
};

// Filters, trees and order that belong to one embed, keyed by its path ("a" or "a.b").
struct ScopedConditions
{
    QList<Filter> filters;
    QList<LogicTree> trees;
    QList<OrderTerm> order;
};

struct ParsedQuery
{
    QList<SelectNode> select;       // empty: "*"
    ScopedConditions root;
    QList<std::pair<QString, ScopedConditions>> embedded; // path -> conditions
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    QStringList onConflict;
    bool hasSelect = false;

    ScopedConditions &scope(const QString &path);
    const ScopedConditions *findScope(const QString &path) const;
};

} // namespace quorvane::backend::rest

#pragma once

#include "http/HttpRequest.h"
#include "rest/QueryAst.h"

namespace quorvane::backend::rest {

// Parses the REST query grammar: select lists with aliases, JSON indexes and embeds (with
// !hint and !inner), filters (column=op.value, not., embedded path.column=...), or=/and= trees
// with quoted values, order, limit, offset and on_conflict. Syntax errors throw ApiError
// 400 PGRST100. Parsing never touches the database; names are checked later.
//
// Nesting is bounded while parsing (400 PGRST100 past a limit): each level of an embed or a
// logic tree is a level of recursion here and a subquery in the database, and a few hundred
// embeds make one statement need gigabytes.
struct QueryLimits
{
    int maxEmbedDepth = 16; // embeds within embeds
    int maxEmbeds = 20;     // embeds in the whole select
    int maxLogicDepth = 32; // and()/or() within and()/or()
};

class QueryParser
{
public:
    static ParsedQuery parse(const QList<HttpRequest::QueryItem> &items, const QueryLimits &limits = {});

    static QList<SelectNode> parseSelect(const QString &text, const QueryLimits &limits = {});
    // "eq.5", "not.is.null", "in.(a,\"b c\")" for the given column.
    static Filter parseFilter(const QString &column, const QString &operatorAndValue);
    // "(a.eq.1,and(b.lt.2,c.is.null))"
    static LogicTree parseLogic(bool isOr, bool negated, const QString &text, const QueryLimits &limits = {});
    static QList<OrderTerm> parseOrder(const QString &text);
};

} // namespace quorvane::backend::rest

/*
 * Checks the parser by printing what it parsed as short text and comparing that with an expected
 * text, so one table row pins a whole tree. Overloads of one printing function serve select lists,
 * single filters and logic trees, and their tables hand each input straight to the matching parse
 * function. The last two tests go through the whole-query entry point instead: one checks which
 * scope a key lands in, the other that malformed input is thrown as an API error. The parser gets
 * no schema here, so the names in the inputs need not exist anywhere.
 */
#include "core/ApiError.h"
#include "rest/QueryParser.h"

#include <gtest/gtest.h>

namespace quorvane::backend::rest {
namespace {

// A compact text form of a parsed select list, to compare whole trees in one line.
QString describe(const QList<SelectNode> &nodes)
{
    QStringList parts;
    for (const SelectNode &node : nodes) {
        if (const auto *field = std::get_if<SelectField>(&node.item)) {
            QString text = field->alias.isEmpty() ? field->column : field->alias + QLatin1Char(':') + field->column;
            // Tests that an index is present, not its value, so element 0 would print as "->0"
            // too.
            if (field->jsonIndex)
                text += QStringLiteral("->%1").arg(*field->jsonIndex);
            parts.append(text);
        } else {
            // A node that is not a field must be an embed; std::get throws on anything else, so a
            // new kind of node cannot be printed wrongly unnoticed.
            const auto &embed = std::get<SelectEmbed>(node.item);
            QString text = embed.alias.isEmpty() ? embed.target : embed.alias + QLatin1Char(':') + embed.target;
            // The hint is printed before "!inner" whatever order the input had, so
            // "trucks!inner!fk(a)" comes out as "trucks!fk!inner(a)".
            if (!embed.hint.isEmpty())
                text += QLatin1Char('!') + embed.hint;
            if (embed.inner)
                text += QStringLiteral("!inner");
            // The parentheses stay even with no children, which tells the embed "b()" from a plain
            // column "b".
            parts.append(text + QLatin1Char('(') + describe(embed.children) + QLatin1Char(')'));
        }
    }
    return parts.join(QLatin1Char(','));
}

QString describe(const Filter &filter)
{
    // Indexed by the numeric value of FilterOp, so the names must stand in the order of its
    // enumerators, and a new operator needs its entry here.
    static const char *ops[] = {"eq", "neq", "gt", "gte", "lt", "lte", "like", "ilike", "in", "is", "cs", "cd", "ov"};
    QString text = filter.column + QLatin1Char('.') + (filter.negated ? QStringLiteral("not.") : QString()) +
                   QLatin1String(ops[static_cast<int>(filter.op)]) + QLatin1Char('.');
    // The list operator keeps its items in values, the others one string in value. The brackets
    // make an empty operand visible: "in.()" prints as "id.in.[]" and "eq." as "s.eq.<>".
    return filter.op == FilterOp::In ? text + QLatin1Char('[') + filter.values.join(QLatin1Char('|')) + QLatin1Char(']')
                                     : text + QLatin1Char('<') + filter.value + QLatin1Char('>');
}

QString describe(const LogicTree &tree)
{
    QStringList items;
    for (const LogicItem &item : tree.items) {
        // An item is either a filter or a shared pointer to a nested tree, and the nested tree is
        // printed by recursion, to whatever depth the input had.
        if (const auto *filter = std::get_if<Filter>(&item.item))
            items.append(describe(*filter));
        else
            items.append(describe(*std::get<std::shared_ptr<LogicTree>>(item.item)));
    }
    return (tree.negated ? QStringLiteral("not.") : QString()) + (tree.isOr ? QStringLiteral("or(") : QStringLiteral("and(")) +
           items.join(QLatin1Char(',')) + QLatin1Char(')');
}

TEST(QueryParser, selectLists)
{
    // Spaces around commas are dropped and a quoted name loses its quotes. An embed's target is
    // kept as written, even where it looks like a column, as in "trailer:trailer_id(...)".
    const std::pair<const char *, const char *> cases[] = {
        {"*", "*"},
        {"id, company_id , invoice_number", "id,company_id,invoice_number"},
        {"coverage_status:distance_coverage_status", "coverage_status:distance_coverage_status"},
        {"trip_id,second_point:route_polyline->1", "trip_id,second_point:route_polyline->1"},
        {"*,invoice_line_items(*)", "*,invoice_line_items(*)"},
        {"*,customer_label_assignments(label_id,customer_labels(*))", "*,customer_label_assignments(label_id,customer_labels(*))"},
        {"*,companies!company_invitations_company_id_fkey(name)", "*,companies!company_invitations_company_id_fkey(name)"},
        {"*,trailer:trucks!trailer_id(plate_number)", "*,trailer:trucks!trailer_id(plate_number)"},
        {"*,trailer:trailer_id(plate_number)", "*,trailer:trailer_id(plate_number)"},
        {"id,invoices!inner(payment_type)", "id,invoices!inner(payment_type)"},
        {"x,trucks!inner!fk(a)", "x,trucks!fk!inner(a)"},
        {"*,change_preview:audit_event_changes(field_path,is_sensitive,sort_order)",
         "*,change_preview:audit_event_changes(field_path,is_sensitive,sort_order)"},
        {"\"odd name\"", "odd name"},
        {"a,b()", "a,b()"},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(describe(QueryParser::parseSelect(QString::fromUtf8(input))), QString::fromUtf8(expected)) << input;
}

TEST(QueryParser, filters)
{
    // For the pattern operators "*" becomes "%", while a "%" or a backslash escape already there
    // stays: "*2025\_0*" gives "%2025\_0%". Quotes in a list protect commas and are removed, and
    // an overlap list in parentheses is rewritten as an array literal, "(a,b)" to "{a,b}". Later
    // dots belong to the value, as the fractional seconds show.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"id", "eq.abc", "id.eq.<abc>"},
        {"company_name", "eq.ACME Ltd", "company_name.eq.<ACME Ltd>"},
        {"updated_at", "eq.2025-03-01T08:11:12.123456+00:00", "updated_at.eq.<2025-03-01T08:11:12.123456+00:00>"},
        {"n", "ilike.*2025\\_0*", "n.ilike.<%2025\\_0%>"},
        {"n", "like.202503-%", "n.like.<202503-%>"},
        {"id", "in.(a,b,c)", "id.in.[a|b|c]"},
        {"id", "in.(\"a,1\",\"b\\\"2\",c d)", "id.in.[a,1|b\"2|c d]"},
        {"id", "in.()", "id.in.[]"},
        {"x", "is.null", "x.is.<null>"},
        {"x", "not.is.null", "x.not.is.<null>"},
        {"x", "is.NULL", "x.is.<null>"},
        {"trip_ids", "cs.{t1}", "trip_ids.cs.<{t1}>"},
        {"ids", "ov.(a,b)", "ids.ov.<{a,b}>"},
        {"s", "eq.", "s.eq.<>"},
    };
    for (const auto &[column, value, expected] : cases)
        EXPECT_EQ(describe(QueryParser::parseFilter(QString::fromUtf8(column), QString::fromUtf8(value))), QString::fromUtf8(expected))
            << value;
}

TEST(QueryParser, logicTrees)
{
    // Commas inside quotes, parentheses or braces do not end an item, so "trip_ids.cs.{a,b}" stays
    // one filter. Within quotes a backslash is consumed only before a quote or another backslash;
    // in "50\%" it stays, since the pattern still needs it.
    const std::pair<const char *, const char *> cases[] = {
        {"(vehicle_type.eq.truck,vehicle_type.is.null)", "or(vehicle_type.eq.<truck>,vehicle_type.is.<null>)"},
        {"(is_deleted.eq.false,merged_into_customer_id.not.is.null)", "or(is_deleted.eq.<false>,merged_into_customer_id.not.is.<null>)"},
        {"(created_at.lt.2025-03-01T10:00:00.123456+00:00,and(created_at.eq.2025-03-01T10:00:00.123456+00:00,id.lt.7))",
         "or(created_at.lt.<2025-03-01T10:00:00.123456+00:00>,and(created_at.eq.<2025-03-01T10:00:00.123456+00:00>,id.lt.<7>))"},
        {"(a.ilike.\"%pat%\",b.ilike.\"%x\\\\y\\\"z,)%\")", "or(a.ilike.<%pat%>,b.ilike.<%x\\y\"z,)%>)"},
        {"(a.ilike.\"50\\%\")", "or(a.ilike.<50\\%>)"},
        {"(id.in.(1,2),trip_ids.cs.{a,b})", "or(id.in.[1|2],trip_ids.cs.<{a,b}>)"},
        {"(and(or(and(entity_type.eq.\"trip\",entity_id.eq.\"ID\"),and(parent_entity_type.eq.\"trip\",parent_entity_id.eq.\"ID\")),"
         "or(summary.ilike.\"%s%\",target_label.ilike.\"%s%\"),or(occurred_at.lt.\"T\",and(occurred_at.eq.\"T\",id.lt.\"I\"))))",
         "or(and(or(and(entity_type.eq.<trip>,entity_id.eq.<ID>),and(parent_entity_type.eq.<trip>,parent_entity_id.eq.<ID>)),"
         "or(summary.ilike.<%s%>,target_label.ilike.<%s%>),or(occurred_at.lt.<T>,and(occurred_at.eq.<T>,id.lt.<I>))))"},
        {"(not.and(a.eq.1,b.eq.2),c.eq.3)", "or(not.and(a.eq.<1>,b.eq.<2>),c.eq.<3>)"},
    };
    // The two flags are the tree's isOr and negated, which the key would otherwise supply; the
    // input holds just the parenthesised list.
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(describe(QueryParser::parseLogic(true, false, QString::fromUtf8(input))), QString::fromUtf8(expected)) << input;
}

TEST(QueryParser, queryStringsRouteToTheirScopes)
{
    // A prefix before the dot names the scope: the alias "change_preview" for an embed that has
    // one. "invoices" gets a scope although the select list does not embed it, and "not.or" is a
    // negated tree of the root, not a scope called "not".
    const ParsedQuery query = QueryParser::parse({{QStringLiteral("select"), QStringLiteral("*,change_preview:audit_event_changes(*)")},
                                                  {QStringLiteral("occurred_at"), QStringLiteral("lte.Z1")},
                                                  {QStringLiteral("occurred_at"), QStringLiteral("gte.Z0")},
                                                  {QStringLiteral("change_preview.order"), QStringLiteral("sort_order.asc.nullslast")},
                                                  {QStringLiteral("invoices.payment_type"), QStringLiteral("eq.credit")},
                                                  {QStringLiteral("not.or"), QStringLiteral("(a.eq.1)")},
                                                  {QStringLiteral("order"), QStringLiteral("occurred_at.desc.nullslast,id")},
                                                  {QStringLiteral("limit"), QStringLiteral("201")},
                                                  {QStringLiteral("apikey"), QStringLiteral("ignored")}});
    // A repeated key adds a filter rather than replacing the earlier one, so both bounds on
    // occurred_at count, while "apikey" adds none.
    EXPECT_EQ(query.root.filters.size(), 2);
    EXPECT_EQ(query.root.trees.size(), 1);
    EXPECT_TRUE(query.root.trees[0].negated);
    // Fatal on a mismatch, because the lines below index into the list.
    ASSERT_EQ(query.root.order.size(), 2);
    EXPECT_TRUE(query.root.order[0].descending);
    // An explicit "nullslast" is stored as a set value of false, which differs from leaving the
    // placement out.
    EXPECT_EQ(query.root.order[0].nullsFirst, std::optional<bool>(false));
    EXPECT_FALSE(query.root.order[1].descending);
    // Tests that the optional is empty: one holding false would convert to true and fail here.
    EXPECT_FALSE(query.root.order[1].nullsFirst);
    ASSERT_NE(query.findScope(QStringLiteral("change_preview")), nullptr);
    EXPECT_EQ(query.findScope(QStringLiteral("change_preview"))->order.size(), 1);
    ASSERT_NE(query.findScope(QStringLiteral("invoices")), nullptr);
    EXPECT_EQ(query.findScope(QStringLiteral("invoices"))->filters.first().column, QStringLiteral("payment_type"));
    EXPECT_EQ(query.limit, std::optional<qint64>(201));
}

TEST(QueryParser, syntaxErrorsArePgrst100)
{
    // Each row breaks one rule, such as an unclosed parenthesis or quote, an unknown operator, a
    // second direction, a JSON index that is not a number, or a negative offset. An empty "order"
    // is an error too, unlike the empty filter value accepted above.
    const std::pair<const char *, const char *> cases[] = {
        {"select", "a,,b"},     {"select", "a(b"},         {"select", "a->>b"},      {"select", "a::text"},
        {"select", "...a(b)"},  {"select", "a->x"},        {"select", "a!hint"},     {"x", "eq"},
        {"x", "between.1"},     {"x", "is.maybe"},         {"x", "in.(a,b"},         {"x", "in.(a)b"},
        {"or", "(a.eq.1"},      {"or", "a.eq.1"},          {"or", "(a.eq.\"open)"},  {"or", "(a)"},
        {"order", "a.up"},      {"order", "a.desc.asc"},   {"order", "a(b).asc"},    {"order", ""},
        {"limit", "ten"},       {"offset", "-1"},
    };
    for (const auto &[key, value] : cases) {
        try {
            QueryParser::parse({{QString::fromUtf8(key), QString::fromUtf8(value)}});
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << key << "=" << value << " parsed";
        } catch (const ApiError &error) {
            EXPECT_EQ(error.response().status, 400) << value;
            // indexOf gives -1 when the text is absent, so this requires the code somewhere in the
            // body without fixing the rest of the message.
            EXPECT_NE(error.response().body.indexOf("PGRST100"), -1) << value;
        }
    }
}

} // namespace
} // namespace quorvane::backend::rest

/*
 * Turns a request's query items into a ParsedQuery by recursive descent. QueryParser::parse sorts
 * each item by its key and hands the value to the parser for a select list, a filter, a logic tree
 * or an order; filters, trees and orders land in the scope of their path. The first three walk the
 * value with a Cursor, which holds the position, the nesting depth and the embed count. The first
 * fault throws a 400 error, so no partial query is returned. Names are taken as written and not
 * looked up here.
 */
#include "rest/QueryParser.h"

#include "core/ApiError.h"

namespace quorvane::backend::rest {

namespace {

// Both arguments go into one arg() call, which replaces them in a single pass: a "%2" inside the
// request's text stays text and is not taken for a placeholder.
[[noreturn]] void syntaxError(const QString &what, const QString &text, const QString &details)
{
    throw ApiError::rest(400, QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse %1 (%2)\"").arg(what, text),
                         details);
}

// Only these four characters count as blanks; a no-break space, for one, stays part of a name or
// value.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// A cursor over one parameter value.
class Cursor
{
public:
    // Keeps a reference to the text, so the string must outlive the cursor.
    Cursor(const QString &text, QString what, QueryLimits limits = {})
        : m_text(text)
        , m_what(std::move(what))
        , m_limits(limits)
    {
    }

    // Entering one level of an embed or a logic tree; fails past the limit.
    void enter(int maxDepth, const char *what)
    {
        // The parser calls itself once per level, so this also bounds the call stack. With a limit
        // of 2, the third open level fails. A failure needs no leave(), as the throw ends the
        // parse.
        if (++m_depth > maxDepth)
            fail(QStringLiteral("%1 nested deeper than %2 levels").arg(QLatin1String(what)).arg(maxDepth));
    }
    void leave() { --m_depth; }
    void countEmbed()
    {
        // Never lowered, so it counts siblings and nested embeds alike over the whole select list,
        // where the depth only counts the levels open at once.
        if (++m_embeds > m_limits.maxEmbeds)
            fail(QStringLiteral("more than %1 embedded resources").arg(m_limits.maxEmbeds));
    }
    const QueryLimits &limits() const { return m_limits; }

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const
    {
        // Past the end this answers a null character, so comparing it with a delimiter simply
        // fails and callers need no atEnd() test first.
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : QChar();
    }
    // sliced() needs a position no greater than the length. The methods that advance keep to that,
    // as they step only over characters they have found.
    bool lookingAt(QLatin1String token) const { return QStringView(m_text).sliced(m_pos).startsWith(token); }
    bool accept(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    bool accept(QLatin1String token)
    {
        if (!lookingAt(token))
            return false;
        m_pos += token.size();
        return true;
    }
    void expect(QChar c)
    {
        // Positions in messages count from 1, while m_pos counts from 0.
        if (!accept(c))
            fail(QStringLiteral("expected \"%1\" at position %2").arg(c).arg(m_pos + 1));
    }
    void skipBlanks()
    {
        while (!atEnd() && isBlank(peek()))
            ++m_pos;
    }
    [[noreturn]] void fail(const QString &details) const { syntaxError(m_what, m_text, details); }
    qsizetype position() const { return m_pos; }

    // "..." with \" and \\ unescaped; any other backslash pair is kept (so \% and \_ reach LIKE).
    QString quoted()
    {
        expect(QLatin1Char('"'));
        QString value;
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("unterminated quoted value"));
            const QChar c = m_text[m_pos++];
            if (c == QLatin1Char('"'))
                return value;
            // Only an escaped quote or backslash loses its backslash. In any other pair the
            // backslash is added below and the next pass adds the character after it. A backslash
            // at the very end leaves the quote open and fails.
            if (c == QLatin1Char('\\') && !atEnd()) {
                const QChar next = m_text[m_pos];
                if (next == QLatin1Char('"') || next == QLatin1Char('\\')) {
                    value += next;
                    ++m_pos;
                    continue;
                }
            }
            value += c;
        }
    }

    // An identifier: quoted, or a run up to a delimiter, "->" or "::".
    QString name()
    {
        if (peek() == QLatin1Char('"'))
            return quoted();
        const qsizetype start = m_pos;
        // "data->0" stops after "data", while the hyphen in "a-b" stays in the name, since only
        // "->" ends it. A dot does not end a name either.
        while (!atEnd()) {
            const QChar c = peek();
            if (c == QLatin1Char(',') || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('!') ||
                c == QLatin1Char('"') || isBlank(c) || lookingAt(QLatin1String("->")) || lookingAt(QLatin1String("::")) ||
                (c == QLatin1Char(':')))
                break;
            ++m_pos;
        }
        if (m_pos == start)
            fail(QStringLiteral("expected a name at position %1").arg(start + 1));
        return m_text.mid(start, m_pos - start);
    }

    // Up to the next unquoted "," or ")" (not consumed); {...} travels as one piece.
    QString bareValue()
    {
        // "{1,2},x" gives "{1,2}", because commas inside braces do not count. A "}" with none open
        // is an ordinary character, and an unclosed "{" runs to the end of the text. The result
        // may be empty.
        const qsizetype start = m_pos;
        int braces = 0;
        while (!atEnd()) {
            const QChar c = peek();
            if (c == QLatin1Char('{'))
                ++braces;
            else if (c == QLatin1Char('}') && braces > 0)
                --braces;
            else if (braces == 0 && (c == QLatin1Char(',') || c == QLatin1Char(')')))
                break;
            ++m_pos;
        }
        return m_text.mid(start, m_pos - start);
    }

    QString rest()
    {
        const QString value = m_text.mid(m_pos);
        m_pos = m_text.size();
        return value;
    }

    QString upTo(QChar c)
    {
        // The delimiter is consumed but not returned: from "eq.5" a call with "." gives "eq" and
        // leaves "5".
        const qsizetype end = m_text.indexOf(c, m_pos);
        if (end < 0)
            fail(QStringLiteral("expected \"%1\"").arg(c));
        const QString value = m_text.mid(m_pos, end - m_pos);
        m_pos = end + 1;
        return value;
    }

private:
    const QString &m_text;
    QString m_what;
    QueryLimits m_limits;
    qsizetype m_pos = 0;
    int m_depth = 0;
    int m_embeds = 0;
};

QList<SelectNode> selectList(Cursor &cursor, bool nested);

// Reads one entry, either a field or an embed. "total:orders!inner(id)" becomes an embed with
// alias "total", target "orders", inner set and one child. Which of the two it is shows only at
// the "(", so alias and hints are read first.
SelectNode selectItem(Cursor &cursor)
{
    cursor.skipBlanks();
    if (cursor.accept(QLatin1Char('*')))
        return {SelectField{QString(), QStringLiteral("*"), std::nullopt}};
    if (cursor.lookingAt(QLatin1String("...")))
        cursor.fail(QStringLiteral("spread embeds are not supported"));
    QString alias;
    QString name = cursor.name();
    cursor.skipBlanks();
    // A single colon follows an alias, a double one starts a cast. "a::text" therefore skips this
    // branch and is refused further down.
    if (cursor.peek() == QLatin1Char(':') && cursor.peek(1) != QLatin1Char(':')) {
        cursor.accept(QLatin1Char(':'));
        cursor.skipBlanks();
        alias = name;
        name = cursor.name();
        cursor.skipBlanks();
    }
    QString hint;
    bool inner = false;
    bool hinted = false;
    // "inner" and "left" set the kind of join, the last one winning; any other word is the hint,
    // and a second such word fails.
    while (cursor.accept(QLatin1Char('!'))) {
        const QString word = cursor.name();
        if (word == QLatin1String("inner"))
            inner = true;
        else if (word == QLatin1String("left"))
            inner = false;
        else if (hint.isEmpty())
            hint = word;
        else
            cursor.fail(QStringLiteral("more than one hint for \"%1\"").arg(name));
        hinted = true;
        cursor.skipBlanks();
    }
    if (cursor.accept(QLatin1Char('('))) {
        cursor.countEmbed();
        cursor.enter(cursor.limits().maxEmbedDepth, "embeds");
        // The nested list stops at its ")" without consuming it, which is why expect follows. The
        // embed is counted and the level entered before the recursion, so a limit fails before
        // anything deeper is read.
        SelectEmbed embed{alias, name, hint, inner, selectList(cursor, true)};
        cursor.expect(QLatin1Char(')'));
        cursor.leave();
        return {std::move(embed)};
    }
    if (hinted)
        cursor.fail(QStringLiteral("a hint needs an embedded resource: \"%1\"").arg(name));
    SelectField field{alias, name, std::nullopt};
    // Has to be tested before "->", which is a prefix of it and would match first.
    if (cursor.lookingAt(QLatin1String("->>")))
        cursor.fail(QStringLiteral("->> is not supported"));
    // Reads one index, so "items->-1" gives -1. An empty or lone "-" and a number too large for
    // int fail in toInt. A second "->" is not read here and fails in the caller as unexpected
    // text.
    if (cursor.accept(QLatin1String("->"))) {
        const qsizetype start = cursor.position();
        QString digits;
        if (cursor.accept(QLatin1Char('-')))
            digits += QLatin1Char('-');
        while (cursor.peek().isDigit()) {
            digits += cursor.peek();
            cursor.accept(cursor.peek());
        }
        bool ok = false;
        const int index = digits.toInt(&ok);
        if (!ok)
            cursor.fail(QStringLiteral("only integer JSON indexes are supported (position %1)").arg(start + 1));
        field.jsonIndex = index;
    }
    if (cursor.lookingAt(QLatin1String("::")))
        cursor.fail(QStringLiteral("casts are not supported"));
    return {std::move(field)};
}

// Stops at the first thing that is not a comma and leaves it to the caller, who decides whether it
// may stand there. Only a nested list may be empty: at the top level an empty text, like a
// trailing comma, fails for want of a name.
QList<SelectNode> selectList(Cursor &cursor, bool nested)
{
    QList<SelectNode> nodes;
    cursor.skipBlanks();
    if (nested && cursor.peek() == QLatin1Char(')'))
        return nodes; // "embed()" selects nothing of the embed, as the reference service allows
    for (;;) {
        nodes.append(selectItem(cursor));
        cursor.skipBlanks();
        if (!cursor.accept(QLatin1Char(',')))
            break;
    }
    return nodes;
}

// Names are matched in lower case only. The Eq returned for an unknown name means nothing, so the
// caller must look at ok.
FilterOp operatorNamed(const QString &name, bool *ok)
{
    static const QHash<QString, FilterOp> operators = {
        {QStringLiteral("eq"), FilterOp::Eq},     {QStringLiteral("neq"), FilterOp::Neq},
        {QStringLiteral("gt"), FilterOp::Gt},     {QStringLiteral("gte"), FilterOp::Gte},
        {QStringLiteral("lt"), FilterOp::Lt},     {QStringLiteral("lte"), FilterOp::Lte},
        {QStringLiteral("like"), FilterOp::Like}, {QStringLiteral("ilike"), FilterOp::Ilike},
        {QStringLiteral("in"), FilterOp::In},     {QStringLiteral("is"), FilterOp::Is},
        {QStringLiteral("cs"), FilterOp::Cs},     {QStringLiteral("cd"), FilterOp::Cd},
        {QStringLiteral("ov"), FilterOp::Ov},
    };
    const auto it = operators.constFind(name);
    *ok = it != operators.constEnd();
    return *ok ? *it : FilterOp::Eq;
}

// Reads "(a, \"b,c\")" as the two values a and b,c: quotes protect a comma, and blanks around bare
// values are dropped. "()" gives an empty list, while "(1,)" gives 1 and an empty value.
QStringList inList(Cursor &cursor)
{
    cursor.expect(QLatin1Char('('));
    QStringList values;
    cursor.skipBlanks();
    if (cursor.accept(QLatin1Char(')')))
        return values;
    for (;;) {
        cursor.skipBlanks();
        values.append(cursor.peek() == QLatin1Char('"') ? cursor.quoted() : cursor.bareValue().trimmed());
        cursor.skipBlanks();
        if (cursor.accept(QLatin1Char(')')))
            return values;
        cursor.expect(QLatin1Char(','));
    }
}

// The part after "column.": [not.]op.value. inTree: the value ends at "," or ")" and may be quoted.
Filter filterBody(Cursor &cursor, const QString &column, bool inTree)
{
    Filter filter;
    filter.column = column;
    QString op = cursor.upTo(QLatin1Char('.'));
    // "not.gte.5" sets negated and reads "gte" as the operator. Only one "not." is taken; a second
    // is looked up as an operator and fails.
    if (op == QLatin1String("not")) {
        filter.negated = true;
        op = cursor.upTo(QLatin1Char('.'));
    }
    bool known = false;
    filter.op = operatorNamed(op, &known);
    if (!known)
        cursor.fail(QStringLiteral("unknown operator \"%1\"").arg(op));
    // Returns early because a list has its own syntax: value stays empty, and the rewriting below
    // does not touch the items.
    if (filter.op == FilterOp::In) {
        filter.values = inList(cursor);
        return filter;
    }
    // Outside a tree the whole remainder is the value, so "eq.a,b" compares with "a,b" and quotes
    // are kept as characters. In a tree the same comma would begin the next item.
    if (inTree)
        filter.value = cursor.peek() == QLatin1Char('"') ? cursor.quoted() : cursor.bareValue();
    else
        filter.value = cursor.rest();
    switch (filter.op) {
    case FilterOp::Like:
    case FilterOp::Ilike:
        filter.value.replace(QLatin1Char('*'), QLatin1Char('%'));
        break;
    case FilterOp::Is: {
        // The keyword is stored in lower case, so "is.NULL" and "is.null" give the same filter.
        const QString lowered = filter.value.toLower();
        if (lowered != QLatin1String("null") && lowered != QLatin1String("not_null") &&
            lowered != QLatin1String("true") && lowered != QLatin1String("false") &&
            lowered != QLatin1String("unknown"))
            cursor.fail(QStringLiteral("is accepts null, not_null, true, false or unknown"));
        filter.value = lowered;
        break;
    }
    case FilterOp::Ov:
        // Rewrites "(1,2)" as the array literal "{1,2}". Both tests passing means at least two
        // characters, so the length given to mid cannot be negative.
        if (filter.value.startsWith(QLatin1Char('(')) && filter.value.endsWith(QLatin1Char(')')))
            filter.value = QLatin1Char('{') + filter.value.mid(1, filter.value.size() - 2) + QLatin1Char('}');
        break;
    default:
        break;
    }
    return filter;
}

void logicItems(Cursor &cursor, LogicTree &tree);

// The opening parenthesis is consumed here with its keyword and the closing one by logicItems, so
// the two must stay paired.
std::shared_ptr<LogicTree> nestedTree(Cursor &cursor)
{
    auto tree = std::make_shared<LogicTree>();
    if (cursor.accept(QLatin1String("not.")))
        tree->negated = true;
    if (cursor.accept(QLatin1String("or(")))
        tree->isOr = true;
    else if (!cursor.accept(QLatin1String("and(")))
        cursor.fail(QStringLiteral("expected and( or or("));
    cursor.enter(cursor.limits().maxLogicDepth, "logic trees");
    logicItems(cursor, *tree);
    cursor.leave();
    return tree;
}

void logicItems(Cursor &cursor, LogicTree &tree)
{
    for (;;) {
        cursor.skipBlanks();
        // The parenthesis is part of the test, so a column called "or" still works: "or.eq.1" is
        // read as a filter.
        if (cursor.lookingAt(QLatin1String("and(")) || cursor.lookingAt(QLatin1String("or(")) ||
            cursor.lookingAt(QLatin1String("not.and(")) || cursor.lookingAt(QLatin1String("not.or("))) {
            tree.items.append({nestedTree(cursor)});
        } else {
            QString column;
            // Quoting lets a column name hold a dot, which would otherwise end it.
            if (cursor.peek() == QLatin1Char('"')) {
                column = cursor.quoted();
                cursor.expect(QLatin1Char('.'));
            } else {
                column = cursor.upTo(QLatin1Char('.'));
            }
            if (column.trimmed().isEmpty())
                cursor.fail(QStringLiteral("expected a column"));
            tree.items.append({filterBody(cursor, column.trimmed(), true)});
        }
        cursor.skipBlanks();
        if (cursor.accept(QLatin1Char(')')))
            return;
        cursor.expect(QLatin1Char(','));
    }
}

// Blanks around the number are allowed and 0 passes. A negative number, an empty text or one too
// large for 64 bits is a syntax error.
std::optional<qint64> nonNegative(const QString &key, const QString &value)
{
    bool ok = false;
    const qint64 number = value.trimmed().toLongLong(&ok);
    if (!ok || number < 0)
        syntaxError(key, value, QStringLiteral("expected a non-negative integer"));
    return number;
}

} // namespace

// Creates the scope on first use. The reference points into a list that grows, so it must not be
// kept across another call with a new path.
ScopedConditions &ParsedQuery::scope(const QString &path)
{
    if (path.isEmpty())
        return root;
    for (auto &[key, conditions] : embedded)
        if (key == path)
            return conditions;
    embedded.append({path, ScopedConditions()});
    return embedded.last().second;
}

// Unlike scope(), this adds nothing: null means that no condition was given for the path.
const ScopedConditions *ParsedQuery::findScope(const QString &path) const
{
    if (path.isEmpty())
        return &root;
    for (const auto &[key, conditions] : embedded)
        if (key == path)
            return &conditions;
    return nullptr;
}

QList<SelectNode> QueryParser::parseSelect(const QString &text, const QueryLimits &limits)
{
    Cursor cursor(text, QStringLiteral("select parameter"), limits);
    QList<SelectNode> nodes = selectList(cursor, false);
    // The list ends quietly at whatever it cannot read, so leftovers such as a stray ")" have to
    // be refused here.
    cursor.skipBlanks();
    if (!cursor.atEnd())
        cursor.fail(QStringLiteral("unexpected \"%1\" at position %2").arg(cursor.peek()).arg(cursor.position() + 1));
    return nodes;
}

Filter QueryParser::parseFilter(const QString &column, const QString &operatorAndValue)
{
    Cursor cursor(operatorAndValue, QStringLiteral("filter"));
    // Tested before the cursor reads on, so that the message can show the column too, as in
    // "age=5".
    if (!operatorAndValue.contains(QLatin1Char('.')))
        syntaxError(QStringLiteral("filter"), column + QLatin1Char('=') + operatorAndValue, QStringLiteral("expected operator.value"));
    Filter filter = filterBody(cursor, column, false);
    // Only a list can leave text behind, as in "in.(1,2)x"; the other operators take the remainder
    // whole.
    if (filter.op == FilterOp::In && !cursor.atEnd())
        cursor.fail(QStringLiteral("unexpected text after the list"));
    return filter;
}

// The operator and the negation come from the parameter's key, and the text holds only the
// parenthesised items. For "(a.eq.1,or(b.gt.2,c.is.null))" the result has a filter and a nested
// tree. The outermost level does not count towards maxLogicDepth.
LogicTree QueryParser::parseLogic(bool isOr, bool negated, const QString &text, const QueryLimits &limits)
{
    Cursor cursor(text, QStringLiteral("logic tree"), limits);
    LogicTree tree;
    tree.isOr = isOr;
    tree.negated = negated;
    cursor.skipBlanks();
    cursor.expect(QLatin1Char('('));
    logicItems(cursor, tree);
    cursor.skipBlanks();
    if (!cursor.atEnd())
        cursor.fail(QStringLiteral("unexpected text after the tree"));
    return tree;
}

QList<OrderTerm> QueryParser::parseOrder(const QString &text)
{
    QList<OrderTerm> terms;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString term = part.trimmed();
        // Splitting an empty text gives one empty term, so an empty order fails here just as a
        // trailing comma does.
        if (term.isEmpty())
            syntaxError(QStringLiteral("order"), text, QStringLiteral("empty order term"));
        if (term.contains(QLatin1Char('(')))
            syntaxError(QStringLiteral("order"), text, QStringLiteral("ordering by embedded columns is not supported"));
        const QStringList words = term.split(QLatin1Char('.'));
        OrderTerm order;
        order.column = words.first();
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QString &word = words[i];
            // "due.desc.nullslast" is accepted and "due.nullslast.desc" is not, as the direction
            // must directly follow the column. The nulls tests ask whether nullsFirst is set, not
            // whether it is true, so a second nulls word fails even after "nullslast".
            if (word == QLatin1String("asc") && i == 1)
                order.descending = false;
            else if (word == QLatin1String("desc") && i == 1)
                order.descending = true;
            else if (word == QLatin1String("nullsfirst") && !order.nullsFirst)
                order.nullsFirst = true;
            else if (word == QLatin1String("nullslast") && !order.nullsFirst)
                order.nullsFirst = false;
            else
                syntaxError(QStringLiteral("order"), text, QStringLiteral("unexpected \"%1\"").arg(word));
        }
        terms.append(order);
    }
    return terms;
}

ParsedQuery QueryParser::parse(const QList<HttpRequest::QueryItem> &items, const QueryLimits &limits)
{
    ParsedQuery query;
    // A repeated select, limit or offset replaces the earlier one, while filters, trees, orders
    // and conflict columns add up: "age=gte.18" and "age=lt.65" both apply.
    for (const auto &[key, value] : items) {
        if (key == QLatin1String("select")) {
            query.select = parseSelect(value, limits);
            query.hasSelect = true;
        } else if (key == QLatin1String("limit")) {
            query.limit = nonNegative(key, value);
        } else if (key == QLatin1String("offset")) {
            query.offset = nonNegative(key, value);
        } else if (key == QLatin1String("on_conflict")) {
            for (const QString &column : value.split(QLatin1Char(',')))
                if (!column.trimmed().isEmpty())
                    query.onConflict.append(column.trimmed());
        } else if (key == QLatin1String("columns") || key == QLatin1String("apikey")) {
            // Not part of what this service answers; the key travels in a header too.
        } else {
            // [path.]order, [path.](not.)or / and, or [path.]column
            QString path;
            QString name = key;
            bool negated = false;
            // "orders.not.or" becomes "orders.or" with negated set, so the split below sees an
            // ordinary path and name. Before anything but "or" and "and", the "not." is left where
            // it is.
            if (name.startsWith(QLatin1String("not.")) || name.contains(QLatin1String(".not."))) {
                const qsizetype at = name.indexOf(QLatin1String("not."));
                const QString after = name.mid(at + 4);
                if (after == QLatin1String("or") || after == QLatin1String("and")) {
                    negated = true;
                    name = name.left(at) + after;
                }
            }
            // Splits at the last dot, as paths may have several parts: "a.b.id" is the column "id"
            // in the scope "a.b".
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0) {
                path = name.left(dot);
                name = name.mid(dot + 1);
            }
            // Refuses keys such as "a." with no name and "a..b" with an empty part in the path.
            if (name.isEmpty() || path.endsWith(QLatin1Char('.')) || path.startsWith(QLatin1Char('.')))
                syntaxError(QStringLiteral("filter"), key, QStringLiteral("malformed parameter name"));
            // The reference is used for this one item only, and the parsers called below do not
            // touch the query, so it stays valid.
            ScopedConditions &scope = query.scope(path);
            // "order", "or" and "and" are taken as keywords in every scope, so a plain parameter
            // cannot filter on a column with one of these names.
            if (name == QLatin1String("order"))
                scope.order.append(parseOrder(value));
            else if (name == QLatin1String("or") || name == QLatin1String("and"))
                scope.trees.append(parseLogic(name == QLatin1String("or"), negated, value, limits));
            else
                scope.filters.append(parseFilter(name, value));
        }
    }
    return query;
}

} // namespace quorvane::backend::rest

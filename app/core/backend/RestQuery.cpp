/*
 * Turns chained calls into one HTTP request for the REST interface and decodes the answer. The
 * chained methods only record state: parameters in call order, method, body, expected row shape
 * and preferences. buildRequest() reads that state without changing it, and the sending coroutines
 * pass its result to the client's sendWithSession(). Text inside a list or logic tree is quoted
 * because delimiters separate its items there, while a plain filter has a whole parameter to
 * itself and stays unquoted. Percent-encoding comes last, when the URL is put together.
 */
#include "core/backend/RestQuery.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"

namespace quorvane {

// "50%_a" becomes "50\%\_a". The backslash is escaped as well, since a bare one in the input would
// otherwise escape the character after it.
QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

namespace {

// With this media type the server itself insists on exactly one row and answers 406 otherwise;
// buildRequest() chooses when to ask for it.
constexpr char kObjectAccept[] = "application/vnd.pgrst.object+json";
constexpr char kJsonAccept[] = "application/json";

// Gives "age.gte.18" for age, gte and 18. The value goes in as it is, so callers quote it first
// where it can hold delimiters.
QString conditionText(const QString& column, const char* op, const QString& value)
{
    return column + QLatin1Char('.') + QLatin1String(op) + QLatin1Char('.') + value;
}

// Quotes each item by itself, so a comma inside one does not split it: a and "b,c" give (a,"b,c").
QString listText(const QList<RestValue>& values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (const RestValue& value : values)
        parts.append(rest::quoteValue(value.text()));
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Members are joined without further quoting, because each condition quoted its own value and a
// nested group must keep its parentheses bare.
QString groupText(const QList<RestCondition>& conditions)
{
    QStringList parts;
    parts.reserve(conditions.size());
    for (const RestCondition& condition : conditions)
        parts.append(condition.text());
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Containment operands: arrays of scalars as array literals, objects (and arrays holding
// objects) as JSON text, texts as they are (ranges, literals the caller wrote).
QString containmentText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_array()) {
        // An empty array counts as all scalars and becomes {}. Nulls are primitive too, and
        // arrayLiteral() writes them as NULL.
        const bool scalars = std::all_of(value.begin(), value.end(),
            [](const Json& item) { return item.is_primitive(); });
        if (scalars)
            return rest::arrayLiteral(value);
    }
    return QString::fromStdString(value.dump());
}

Json parseResponseBody(const BackendResponse& response)
{
    return rest::decodeBody(response.body, response.statusCode);
}

// Builds on the client the same error code and 406 status the server uses, so callers handle
// several rows alike whichever side noticed them.
BackendException noSingleRow(qint64 rows)
{
    return BackendException(QStringLiteral("PGRST116"),
        QStringLiteral("JSON object requested, multiple (or no) rows returned"),
        QStringLiteral("The result contains %1 rows").arg(rows).toStdString(), std::nullopt, 406);
}

} // namespace

// The JSON writer gives the shortest text that reads back as the same number, independent of
// locale. NaN and the infinities come out as "null".
RestValue::RestValue(double value)
    : m_text(QString::fromStdString(Json(value).dump()))
{
}

// A JSON string is unwrapped, since dump() would put its quotes into the filter value. Other kinds
// keep their JSON text, so a JSON null becomes "null".
RestValue::RestValue(const Json& value)
{
    if (value.is_string())
        m_text = QString::fromStdString(value.get<std::string>());
    else
        m_text = QString::fromStdString(value.dump());
}

// Quotes the value, unlike the filters of RestQuery, because a comma or parenthesis would end the
// condition within its group: "Smith, J" gives name.eq."Smith, J".
RestCondition RestCondition::compare(const QString& column, const char* op, const RestValue& value)
{
    return RestCondition(conditionText(column, op, rest::quoteValue(value.text())));
}

RestCondition RestCondition::eq(const QString& c, const RestValue& v) { return compare(c, "eq", v); }
RestCondition RestCondition::neq(const QString& c, const RestValue& v) { return compare(c, "neq", v); }
RestCondition RestCondition::gt(const QString& c, const RestValue& v) { return compare(c, "gt", v); }
RestCondition RestCondition::gte(const QString& c, const RestValue& v) { return compare(c, "gte", v); }
RestCondition RestCondition::lt(const QString& c, const RestValue& v) { return compare(c, "lt", v); }
RestCondition RestCondition::lte(const QString& c, const RestValue& v) { return compare(c, "lte", v); }
RestCondition RestCondition::like(const QString& c, const RestValue& v) { return compare(c, "like", v); }
RestCondition RestCondition::ilike(const QString& c, const RestValue& v) { return compare(c, "ilike", v); }

RestCondition RestCondition::in(const QString& column, const QList<RestValue>& values)
{
    return RestCondition(conditionText(column, "in", listText(values)));
}

RestCondition RestCondition::isNull(const QString& column)
{
    return RestCondition(conditionText(column, "is", QStringLiteral("null")));
}

RestCondition RestCondition::notNull(const QString& column)
{
    return RestCondition(conditionText(column, "not.is", QStringLiteral("null")));
}

RestCondition RestCondition::any(const QList<RestCondition>& conditions)
{
    return RestCondition(QStringLiteral("or") + groupText(conditions));
}

RestCondition RestCondition::all(const QList<RestCondition>& conditions)
{
    return RestCondition(QStringLiteral("and") + groupText(conditions));
}

RestQuery::RestQuery(BackendClient* client, QString relation)
    : m_client(client)
    , m_path(std::move(relation))
{
}

// The call is a POST, but m_procedure keeps isWrite() false, so no "return" preference is sent and
// maybeSingle() is resolved on the client as for a read. Null arguments become {}, so the request
// still has a JSON body.
RestQuery RestQuery::procedure(BackendClient* client, QString name, Json arguments)
{
    RestQuery query(client, QStringLiteral("rpc/") + name);
    query.m_procedure = true;
    query.m_method = "POST";
    query.m_body = arguments.is_null() ? Json::object() : std::move(arguments);
    return query;
}

// Appends without looking for an equal key, so two filters on one column both stay: gte and then
// lt on a date give a range.
RestQuery& RestQuery::addParam(const QString& key, const QString& value)
{
    m_params.append({key, value});
    return *this;
}

// Finds the value of a parameter that may occur once, adding an empty one if it is absent. The
// reference points into m_params, so use it before anything else is added to the list.
QString& RestQuery::paramValue(const QString& key)
{
    for (auto& [name, value] : m_params) {
        if (name == key)
            return value;
    }
    m_params.append({key, QString()});
    return m_params.last().second;
}

RestQuery& RestQuery::addFilter(const QString& column, const QString& expression)
{
    return addParam(column, expression);
}

// Decides whether a "return" preference is sent and which side enforces maybeSingle().
bool RestQuery::isWrite() const
{
    return !m_procedure && m_method != "GET" && m_method != "HEAD";
}

// A later call replaces the column list. m_selected is what makes a write return its rows when
// returning() has not set a mode.
RestQuery& RestQuery::select(const QString& columns)
{
    paramValue(QStringLiteral("select")) = rest::compactSelect(columns);
    m_selected = true;
    return *this;
}

// In these filters the value runs to the end of its parameter, so commas and parentheses need no
// quotes; quotes added here would be compared as part of the text.
RestQuery& RestQuery::eq(const QString& c, const RestValue& v) { return addFilter(c, "eq." + v.text()); }
RestQuery& RestQuery::neq(const QString& c, const RestValue& v) { return addFilter(c, "neq." + v.text()); }
RestQuery& RestQuery::gt(const QString& c, const RestValue& v) { return addFilter(c, "gt." + v.text()); }
RestQuery& RestQuery::gte(const QString& c, const RestValue& v) { return addFilter(c, "gte." + v.text()); }
RestQuery& RestQuery::lt(const QString& c, const RestValue& v) { return addFilter(c, "lt." + v.text()); }
RestQuery& RestQuery::lte(const QString& c, const RestValue& v) { return addFilter(c, "lte." + v.text()); }
RestQuery& RestQuery::like(const QString& c, const RestValue& v) { return addFilter(c, "like." + v.text()); }
RestQuery& RestQuery::ilike(const QString& c, const RestValue& v) { return addFilter(c, "ilike." + v.text()); }

RestQuery& RestQuery::in(const QString& column, const QList<RestValue>& values)
{
    return addFilter(column, QStringLiteral("in.") + listText(values));
}

RestQuery& RestQuery::isNull(const QString& column)
{
    return addFilter(column, QStringLiteral("is.null"));
}

RestQuery& RestQuery::notNull(const QString& column)
{
    return addFilter(column, QStringLiteral("not.is.null"));
}

RestQuery& RestQuery::contains(const QString& column, const Json& value)
{
    return addFilter(column, QStringLiteral("cs.") + containmentText(value));
}

RestQuery& RestQuery::overlaps(const QString& column, const Json& value)
{
    return addFilter(column, QStringLiteral("ov.") + containmentText(value));
}

// The value is not quoted or wrapped, so an operator that takes a list needs its parentheses
// already in the text.
RestQuery& RestQuery::filter(const QString& column, const QString& op, const RestValue& value)
{
    return addFilter(column, op + QLatin1Char('.') + value.text());
}

// Each call adds a parameter of its own, so a second group does not widen the first; a row has to
// satisfy both.
RestQuery& RestQuery::anyOf(const QList<RestCondition>& conditions, const QString& referencedTable)
{
    const QString key = referencedTable.isEmpty() ? QStringLiteral("or") : referencedTable + ".or";
    return addParam(key, groupText(conditions));
}

RestQuery& RestQuery::order(const QString& column, const RestOrder& options)
{
    QString term = column + (options.ascending() ? QStringLiteral(".asc") : QStringLiteral(".desc"));
    if (const auto nullsFirst = options.nullsFirstSetting())
        term += *nullsFirst ? QStringLiteral(".nullsfirst") : QStringLiteral(".nullslast");
    const QString key = options.referencedTable().isEmpty() ? QStringLiteral("order")
                                                            : options.referencedTable() + ".order";
    // Repeated calls extend one parameter, the first key sorting first: a, then b descending with
    // nulls last, gives "a.asc,b.desc.nullslast".
    QString& value = paramValue(key);
    value = value.isEmpty() ? term : value + QLatin1Char(',') + term;
    return *this;
}

// The last call wins for each table, as the existing value is overwritten; offset() works the same
// way.
RestQuery& RestQuery::limit(qint64 count, const QString& referencedTable)
{
    const QString key = referencedTable.isEmpty() ? QStringLiteral("limit") : referencedTable + ".limit";
    paramValue(key) = QString::number(count);
    return *this;
}

RestQuery& RestQuery::offset(qint64 count, const QString& referencedTable)
{
    const QString key =
        referencedTable.isEmpty() ? QStringLiteral("offset") : referencedTable + ".offset";
    paramValue(key) = QString::number(count);
    return *this;
}

RestQuery& RestQuery::range(qint64 from, qint64 to)
{
    // Both ends count, hence the + 1: 25 to 49 gives offset 25 and limit 25.
    offset(from);
    return limit(to - from + 1);
}

RestQuery& RestQuery::count()
{
    m_count = true;
    return *this;
}

RestQuery& RestQuery::head()
{
    m_method = "HEAD";
    return *this;
}

RestQuery& RestQuery::single()
{
    m_shape = Shape::Single;
    return *this;
}

RestQuery& RestQuery::maybeSingle()
{
    m_shape = Shape::MaybeSingle;
    return *this;
}

RestQuery& RestQuery::insert(Json rows)
{
    m_method = "POST";
    m_body = std::move(rows);
    // Drops the settings of an earlier upsert(), which would otherwise still add on_conflict and a
    // resolution preference to this insert.
    m_upsert.reset();
    return *this;
}

RestQuery& RestQuery::upsert(Json rows, const QString& onConflict, RestResolution resolution)
{
    m_method = "POST";
    m_body = std::move(rows);
    // Sent as a POST just like an insert; the presence of m_upsert is what makes buildRequest()
    // add the conflict handling.
    m_upsert = Upsert{onConflict, resolution};
    return *this;
}

RestQuery& RestQuery::update(Json values)
{
    m_method = "PATCH";
    m_body = std::move(values);
    return *this;
}

RestQuery& RestQuery::remove()
{
    m_method = "DELETE";
    // A body left from an earlier call would otherwise be sent with the DELETE.
    m_body.reset();
    return *this;
}

RestQuery& RestQuery::returning(RestReturn mode)
{
    m_return = mode;
    return *this;
}

BackendRequest RestQuery::buildRequest() const
{
    BackendRequest request;
    request.method = m_method;

    QByteArray query;
    auto appendParam = [&query](const QString& key, const QString& value) {
        if (!query.isEmpty())
            query += '&';
        query += rest::encodeQueryPart(key) + '=' + rest::encodeQueryPart(value);
    };
    for (const auto& [key, value] : m_params)
        appendParam(key, value);
    if (m_upsert && !m_upsert->onConflict.isEmpty())
        appendParam(QStringLiteral("on_conflict"), m_upsert->onConflict);

    // Segments are encoded one by one so that the slash in "rpc/name" remains a separator;
    // encoding the whole path would turn it into %2F.
    QByteArray path = "/rest/v1";
    for (const QString& segment : m_path.split(QLatin1Char('/')))
        path += '/' + QUrl::toPercentEncoding(segment);
    request.url = m_client->endpoint(path, query);

    // A maybeSingle() read asks for a plain list, because the object type would turn zero rows
    // into an error; executeResult() then reduces the list. A write uses the object type, so the
    // server refuses several rows before the change is committed.
    const bool objectAccept = m_shape == Shape::Single
        || (m_shape == Shape::MaybeSingle && isWrite());
    request.setHeader("Accept", objectAccept ? kObjectAccept : kJsonAccept);

    QStringList prefer;
    if (isWrite()) {
        // A mode set through returning() wins over select(). With neither, no "return" preference
        // is sent and the server's default applies.
        RestReturn mode = m_return;
        if (mode == RestReturn::Default && m_selected)
            mode = RestReturn::Representation;
        if (mode == RestReturn::Representation)
            prefer.append(QStringLiteral("return=representation"));
        else if (mode == RestReturn::Minimal)
            prefer.append(QStringLiteral("return=minimal"));
    }
    if (m_upsert)
        prefer.append(m_upsert->resolution == RestResolution::ignoreDuplicates
                ? QStringLiteral("resolution=ignore-duplicates")
                                                 : QStringLiteral("resolution=merge-duplicates"));
    if (m_count)
        prefer.append(QStringLiteral("count=exact"));
    // All preferences share one header, for example
    // "return=representation,resolution=merge-duplicates,count=exact".
    if (!prefer.isEmpty())
        request.setHeader("Prefer", prefer.join(QLatin1Char(',')).toLatin1());

    if (m_body) {
        request.setHeader("Content-Type", "application/json");
        request.body = QByteArray::fromStdString(m_body->dump());
    }
    return request;
}

QCoro::Task<Json> RestQuery::execute() const
{
    RestResult result = co_await executeResult();
    // The explicit move is needed: a member of a local is not moved implicitly on return, and the
    // decoded body may be large.
    co_return std::move(result.data);
}

QCoro::Task<qint64> RestQuery::countRows() const
{
    // Works on a copy, so the caller's builder keeps its method and can still fetch the rows with
    // the same filters.
    RestQuery query = *this;
    query.head().count();
    RestResult result = co_await query.executeResult();
    // A missing total is an error rather than 0, which a caller would take for an empty result.
    if (!result.count)
        throw BackendException(QString::number(result.status),
            QStringLiteral("The backend answered without a row count"), Json(), std::nullopt,
            result.status);
    co_return *result.count;
}

QCoro::Task<RestResult> RestQuery::executeResult() const
{
    // Everything the exchange needs is copied into this frame: the builder may be a temporary.
    BackendClient* client = m_client;
    BackendRequest request = buildRequest();
    const Shape shape = m_shape;
    const bool write = isWrite();

    BackendResponse response = co_await client->sendWithSession(std::move(request));
    if (response.statusCode < 200 || response.statusCode >= 300) {
        // PGRST116 stands for no row as well as several, so the details text tells them apart. The
        // blank before the 0 matters: "10 rows" contains "0 rows" but not " 0 rows".
        BackendException error = BackendException::fromResponse(
            response.statusCode, response.reasonPhrase, response.body);
        // A write asked for at most one row that found none answers 406 PGRST116.
        if (shape == Shape::MaybeSingle && write && error.code() == QLatin1String("PGRST116")
            && error.detailsText().contains(QLatin1String(" 0 rows")))
            co_return RestResult{Json(), std::nullopt, response.statusCode};
        throw error;
    }

    RestResult result;
    result.status = response.statusCode;
    result.count = rest::totalFromContentRange(response.header("Content-Range"));
    result.data = parseResponseBody(response);
    // No row becomes null, one row becomes that object, and more fail. An answer that is not an
    // array, such as a procedure's single value, passes through unchanged.
    if (shape == Shape::MaybeSingle && !write && result.data.is_array()) {
        const auto rows = static_cast<qint64>(result.data.size());
        if (rows > 1)
            throw noSingleRow(rows);
        result.data = rows == 1 ? Json(std::move(result.data[0])) : Json();
    }
    co_return result;
}

// Applies no row shape: a maybeSingle() read yields the array as sent, and the caller has to
// reduce it.
QCoro::Task<QByteArray> RestQuery::executeBody() const
{
    BackendClient* client = m_client;
    BackendRequest request = buildRequest();
    BackendResponse response = co_await client->sendWithSession(std::move(request));
    if (response.statusCode < 200 || response.statusCode >= 300)
        throw BackendException::fromResponse(response.statusCode, response.reasonPhrase, response.body);
    co_return std::move(response.body);
}

namespace rest {

// Uses nothing but its arguments. An empty body, as after a HEAD or a minimal write, is a valid
// null; text that fails to parse throws with the HTTP status as its code.
Json decodeBody(QByteArrayView body, int statusCode)
{
    if (body.isEmpty())
        return Json();
    Json parsed = parseJsonOrDiscarded(body);
    if (parsed.is_discarded())
        throw BackendException(QString::number(statusCode),
            QStringLiteral("The backend answered with a body that is not JSON"), Json(),
            std::nullopt, statusCode);
    return parsed;
}

QString quoteValue(const QString& value)
{
    static const QString delimiters = QStringLiteral(",()\"\\");
    // The empty test must come first, as front() and back() need at least one character. Blanks
    // inside the text need no quotes, so "a b" stays bare while "a,b" is quoted.
    const bool needsQuotes = value.isEmpty() || value.front().isSpace() || value.back().isSpace()
        || std::any_of(value.begin(), value.end(),
            [](QChar c) { return delimiters.contains(c); });
    if (!needsQuotes)
        return value;
    QString quoted;
    quoted.reserve(value.size() + 2);
    quoted += QLatin1Char('"');
    for (QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

// The strings a, "b c" and "null", then a real null and 3, give {a,"b c","null",NULL,3}.
QString arrayLiteral(const Json& array)
{
    QStringList items;
    for (const Json& item : array) {
        if (item.is_null()) {
            items.append(QStringLiteral("NULL"));
            continue;
        }
        const QString text = item.is_string() ? QString::fromStdString(item.get<std::string>())
                                              : QString::fromStdString(item.dump());
        // The word null is quoted in any letter case, since PostgreSQL reads it bare as a missing
        // element. Unlike quoteValue(), a blank anywhere forces quotes.
        const bool needsQuotes = text.isEmpty()
            || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0
            || std::any_of(text.begin(), text.end(), [](QChar c) {
                   return c.isSpace() || QStringLiteral("{},\"\\").contains(c);
               });
        if (!needsQuotes) {
            items.append(text);
            continue;
        }
        QString quoted = QStringLiteral("\"");
        for (QChar c : text) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        items.append(quoted + QLatin1Char('"'));
    }
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

// 'id, "my col"' becomes 'id,"my col"'. Each double quote flips the state, so blanks after an
// unclosed one are kept to the end.
QString compactSelect(const QString& columns)
{
    QString compact;
    compact.reserve(columns.size());
    bool quoted = false;
    for (QChar c : columns) {
        if (c.isSpace() && !quoted)
            continue;
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        compact += c;
    }
    return compact;
}

// "eq.a&b" becomes "eq.a%26b", so a value cannot begin a second parameter, and "+" becomes %2B, so
// it is not read as a blank.
QByteArray encodeQueryPart(const QString& text)
{
    // Only characters that mean nothing to the URL's query syntax are left bare; the
    // grammar parses the decoded text, so quoting (not encoding) is what guards its delimiters.
    return QUrl::toPercentEncoding(text, ",.:()*!");
}

std::optional<qint64> totalFromContentRange(const QByteArray& header)
{
    const qsizetype slash = header.lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 total = header.mid(slash + 1).trimmed().toLongLong(&ok);
    if (!ok || total < 0)
        return std::nullopt;
    return total;
}

} // namespace rest

} // namespace quorvane

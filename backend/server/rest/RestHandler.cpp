#include "rest/RestHandler.h"

#include "core/ApiError.h"
#include "core/Caller.h"
#include "core/JsonLimits.h"
#include "core/ServerServices.h"
#include "db/PgConnection.h"
#include "db/PgError.h"
#include "db/SchemaCache.h"
#include "http/RequestContext.h"
#include "rest/InsertStatements.h"
#include "rest/Preferences.h"
#include "rest/QueryParser.h"
#include "rest/RowsJson.h"
#include "rest/SqlBuilder.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorvane::backend::rest {

namespace {

const QByteArray objectMediaType = "application/vnd.pgrst.object+json";

bool wantsObject(const HttpRequest &request)
{
    return request.header("accept").contains(objectMediaType);
}

[[noreturn]] void notSingular(qint64 rows)
{
    throw ApiError::rest(406, QStringLiteral("PGRST116"),
                         QStringLiteral("JSON object requested, multiple (or no) rows returned"),
                         QStringLiteral("The result contains %1 rows").arg(rows));
}

[[noreturn]] void invalidBody(const QString &message)
{
    throw ApiError::rest(400, QStringLiteral("PGRST102"), message);
}

// The first element of the one-element array that json_agg produced.
QByteArray singleObject(const QByteArray &array)
{
    return array.mid(1, array.size() - 2);
}

nlohmann::json parseBody(const QByteArray &body, const JsonLimits &limits)
{
    if (const QString tooLarge = jsonLimitError(body, limits); !tooLarge.isEmpty())
        invalidBody(tooLarge);
    auto json = nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (json.is_discarded())
        invalidBody(QStringLiteral("Empty or invalid json"));
    return json;
}

// The rows of an insert: an object, or an array of objects that all carry the same keys.
nlohmann::json insertRows(const QByteArray &body, const JsonLimits &limits)
{
    nlohmann::json json = parseBody(body, limits);
    if (json.is_object())
        return nlohmann::json::array({std::move(json)});
    if (!json.is_array())
        invalidBody(QStringLiteral("Empty or invalid json"));
    std::optional<std::set<std::string>> keys;
    for (const auto &row : json) {
        if (!row.is_object())
            invalidBody(QStringLiteral("All array elements must be objects"));
        std::set<std::string> rowKeys;
        for (const auto &item : row.items())
            rowKeys.insert(item.key());
        if (keys && *keys != rowKeys)
            invalidBody(QStringLiteral("All object keys must match"));
        keys = std::move(rowKeys);
    }
    return json;
}

struct Range
{
    qint64 start = 0;
    std::optional<qint64> end; // inclusive
};

// Range: a-b (Range-Unit: items), intersected with limit and offset, and never more than
// maxRows rows: a read that names no end gets maxRows.
SqlBuilder::Page pageOf(const HttpRequest &request, const ParsedQuery &query, qint64 maxRows)
{
    Range range;
    const QByteArray header = request.header("range").trimmed();
    if (!header.isEmpty()) {
        static const QRegularExpression pattern(QStringLiteral("^(?:items=)?(\\d{1,15})-(\\d{0,15})$"));
        const auto match = pattern.match(QString::fromLatin1(header));
        if (!match.hasMatch())
            throw ApiError::rest(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                                 QStringLiteral("The Range header must be \"first-last\""));
        range.start = match.captured(1).toLongLong();
        if (!match.captured(2).isEmpty())
            range.end = match.captured(2).toLongLong();
        if (range.end && *range.end < range.start)
            throw ApiError::rest(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                                 QStringLiteral("The last item comes before the first"));
    }
    const qint64 offset = query.offset.value_or(0);
    const qint64 start = std::max(range.start, offset);
    std::optional<qint64> end = range.end;
    if (query.limit) {
        const qint64 limitEnd = offset + *query.limit - 1;
        end = end ? std::min(*end, limitEnd) : limitEnd;
    }
    SqlBuilder::Page page;
    page.offset = start;
    if (end)
        page.limit = std::max<qint64>(0, *end - start + 1);
    if (!page.limit || *page.limit > maxRows)
        page.limit = maxRows;
    return page;
}

// An answer larger than the server hands out in one piece is refused rather than sent.
void checkAnswerSize(const QByteArray &body, const Config &config)
{
    if (body.size() <= config.restMaxAnswerBytes)
        return;
    throw ApiError::rest(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                         QStringLiteral("The answer would be larger than %1 MiB: read fewer rows (Range or limit) or columns")
                             .arg(config.restMaxAnswerBytes / (1024 * 1024)));
}

struct Outcome
{
    QByteArray body;
    qint64 rows = 0;
    std::optional<qint64> total;
};

Outcome outcomeOf(const PgResult &result)
{
    Outcome outcome;
    outcome.body = result.bytes(0, 0);
    outcome.rows = result.toInt(0, 1);
    if (!result.isNull(0, 2))
        outcome.total = result.toInt(0, 2);
    return outcome;
}

// A read the server answers by writing the JSON of the rows itself: columns whose every type it
// writes as the database's aggregate would, and embeds of relations by name whose own fields are
// such columns (their deeper embeds come as the database's json).
bool rowsWrittenHere(const SchemaCache &schema, const SchemaCache::Relation &relation, const ParsedQuery &query)
{
    if (query.select.isEmpty()) {
        static const QList<SelectNode> star = {SelectNode{SelectField{QString(), QStringLiteral("*"), std::nullopt}}};
        return !query.hasSelect && fieldsWrittenHere(relation, star);
    }
    if (!fieldsWrittenHere(relation, query.select))
        return false;
    for (const SelectNode &node : query.select) {
        const auto *embed = std::get_if<SelectEmbed>(&node.item);
        if (!embed)
            continue;
        const SchemaCache::Relation *target = schema.relation(embed->target);
        if (!target || !fieldsWrittenHere(*target, embed->children))
            return false;
    }
    return true;
}

std::optional<Outcome> writtenOutcome(RequestContext &context, const std::shared_ptr<const SchemaCache> &schema,
                                      const SchemaCache::Relation &relation, const ParsedQuery &query,
                                      const SqlBuilder::Page &page)
{
    PgParams params;
    std::optional<ChildRowsLayout> childRows;
    const QByteArray sql = ReadStatements::read(schema, relation, query, page, true, false, params, true, &childRows);
    auto transaction = context.transaction(context.caller());
    transaction.setCacheStatements(true);
    PgResult rows;
    try {
        rows = transaction.execAndCommit(sql, params);
    } catch (const PgError &error) {
        // A kept statement whose columns changed type under it ("cached plan must not change
        // result type"); the connection forgot it, and the aggregate's statement answers now.
        if (error.sqlState() == "0A000")
            return std::nullopt;
        throw;
    }
    Outcome outcome;
    std::optional<QByteArray> body = rowsAsJson(rows, true, childRows ? &*childRows : nullptr, &outcome.rows);
    if (!body)
        return std::nullopt;
    outcome.body = std::move(*body);
    return outcome;
}

const SchemaCache::Relation &relationOrThrow(const SchemaCache &schema, const QString &name)
{
    const SchemaCache::Relation *relation = schema.relation(name);
    if (!relation)
        throw ApiError::rest(404, QStringLiteral("PGRST205"),
                             QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(name));
    return *relation;
}

void refusePaging(const ParsedQuery &query)
{
    // A limit that the statement ignored would change more rows than the caller meant.
    if (query.limit || query.offset)
        throw ApiError::rest(400, QStringLiteral("PGRST100"),
                             QStringLiteral("limit and offset are not supported on updates and deletes"));
}

HttpResponse jsonResponse(int status, QByteArray body)
{
    return HttpResponse::json(status, std::move(body));
}

QueryLimits queryLimits(const RequestContext &context)
{
    const Config &config = context.services().config();
    return {config.maxEmbedDepth, config.maxEmbeds, config.maxLogicDepth};
}

// Only public is exposed. A request that names another schema gets a refusal rather than an
// answer from public that it would take for one from the schema it asked for.
void checkProfile(const HttpRequest &request)
{
    for (const char *header : {"accept-profile", "content-profile"}) {
        if (!request.hasHeader(header))
            continue;
        if (request.header(header) != "public")
            throw ApiError::rest(406, QStringLiteral("PGRST106"),
                                 QStringLiteral("The schema must be one of the following: public"));
    }
}

// Runs a write as the caller. A singular write answered with its row must write exactly one:
// otherwise it is undone. rowsOf counts the rows of the result.
PgResult runWrite(RequestContext &context, const SchemaCache::Relation &relation, const QByteArray &sql,
                  const PgParams &params, bool singularRow, qint64 (*rowsOf)(const PgResult &))
{
    auto transaction = context.transaction(context.caller());
    transaction.setCacheStatements(true);
    try {
        if (!singularRow)
            return transaction.execAndCommit(sql, params);
        PgResult result = transaction.exec(sql, params);
        if (const qint64 rows = rowsOf(result); rows != 1) {
            transaction.rollback();
            notSingular(rows);
        }
        transaction.commit();
        return result;
    } catch (const PgError &error) {
        // A view the database cannot write through does not allow the method: 405, not a
        // server failure.
        if (error.sqlState() == "55000" && !relation.isTable())
            throw ApiError::fromPg(error, context.caller().isAnon(), 405);
        throw;
    }
}

// A one-row insert through its kept statement, its answer written from the returned row; nothing
// when the statement was kept by the connection for columns that changed type since (nothing was
// written then): the insert goes the general way.
std::optional<HttpResponse> insertOneRow(RequestContext &context, const SchemaCache::Relation &relation,
                                         const QByteArray &sql, const PgParams &params, bool singular, bool representation)
{
    PgResult result;
    try {
        result = runWrite(context, relation, sql, params, singular && representation,
                          [](const PgResult &rows) { return qint64(rows.rows()); });
    } catch (const PgError &error) {
        if (error.sqlState() == "0A000")
            return std::nullopt;
        throw;
    }
    if (!representation)
        return HttpResponse::empty(201);
    // A column of a type the server does not write comes only from a schema changed since its
    // snapshot was read: its values are written as their text, as the aggregate writes most such.
    const std::optional<QByteArray> body = rowsAsJson(result, true, nullptr, nullptr, true);
    HttpResponse response = jsonResponse(201, singular ? singleObject(*body) : *body);
    if (singular)
        response.setHeader("Content-Type", "application/vnd.pgrst.object+json; charset=utf-8");
    return response;
}

} // namespace

HttpResponse RestHandler::handle(RequestContext &context)
{
    checkProfile(context.request());
    const QByteArray &tail = context.pathTail();
    const QString path = HttpRequest::percentDecode(tail);
    if (path.startsWith(QLatin1String("rpc/")) && path.size() > 4 && !path.mid(4).contains(QLatin1Char('/')))
        return rpc(context, path.mid(4));
    if (path.isEmpty() || path.contains(QLatin1Char('/')))
        return HttpResponse::json(404, QByteArray(R"({"message":"no Route matched with those values"})"));
    return relation(context, path);
}

HttpResponse RestHandler::relation(RequestContext &context, const QString &name)
{
    const HttpRequest &request = context.request();
    const Caller &caller = context.caller();
    const auto schema = context.schema();
    const SchemaCache::Relation &relation = relationOrThrow(*schema, name);
    const ParsedQuery query = QueryParser::parse(request.queryItems(), queryLimits(context));
    const Preferences preferences = Preferences::parse(request.header("prefer"));
    const bool singular = wantsObject(request);
    const QByteArray &method = request.method;

    PgParams params;
    SqlBuilder builder(*schema, params);

    if (method == "GET" || method == "HEAD") {
        const SqlBuilder::Page page = pageOf(request, query, context.services().config().restMaxRows);
        const bool head = method == "HEAD";
        std::optional<Outcome> written;
        if (!head && !preferences.exactCount && rowsWrittenHere(*schema, relation, query) && context.db().dateStyleIso())
            written = writtenOutcome(context, schema, relation, query, page);
        Outcome outcome;
        if (written) {
            outcome = std::move(*written);
        } else {
            // Also when the rows came back in a type the server does not write (the schema
            // changed since it was read): read again with the database's aggregate.
            const QByteArray sql = ReadStatements::read(schema, relation, query, page, !head, preferences.exactCount, params);
            auto transaction = context.transaction(caller);
            transaction.setCacheStatements(true);
            outcome = outcomeOf(transaction.execAndCommit(sql, params));
        }
        if (singular && outcome.rows != 1)
            notSingular(outcome.rows);
        checkAnswerSize(outcome.body, context.services().config());

        const QByteArray total = outcome.total ? QByteArray::number(*outcome.total) : QByteArray("*");
        // HEAD fetches no rows, so it names no range, only the count.
        const QByteArray contentRange = outcome.rows == 0 || head
                                            ? "*/" + total
                                            : QByteArray::number(page.offset) + '-' +
                                                  QByteArray::number(page.offset + outcome.rows - 1) + '/' + total;
        const bool partial = outcome.total && outcome.rows < *outcome.total;
        HttpResponse response = jsonResponse(partial && !singular ? 206 : 200,
                                             head ? QByteArray() : singular ? singleObject(outcome.body) : outcome.body);
        response.setHeader("Content-Range", contentRange);
        if (singular)
            response.setHeader("Content-Type", "application/vnd.pgrst.object+json; charset=utf-8");
        return response;
    }

    const bool representation = preferences.returning == Preferences::Return::Representation;
    QByteArray sql;
    int successStatus = 200;
    if (method == "POST") {
        const nlohmann::json rows = insertRows(request.body, JsonLimits::of(context.services().config()));
        successStatus = 201;
        if (rows.empty()) {
            if (singular && representation)
                notSingular(0);
            return representation ? jsonResponse(201, "[]") : HttpResponse::empty(201);
        }
        SqlBuilder::Conflict conflict = SqlBuilder::Conflict::None;
        if (preferences.resolution == Preferences::Resolution::MergeDuplicates)
            conflict = SqlBuilder::Conflict::Merge;
        else if (preferences.resolution == Preferences::Resolution::IgnoreDuplicates)
            conflict = SqlBuilder::Conflict::Ignore;
        // One row, the usual save: its values as parameters and its answer written here.
        if (rows.size() == 1 && (!representation || context.db().dateStyleIso())) {
            PgParams rowParams;
            if (const auto rowSql = InsertStatements::insert(schema, relation, query, rows.front(), conflict, representation, rowParams))
                if (auto response = insertOneRow(context, relation, *rowSql, rowParams, singular, representation))
                    return std::move(*response);
        }
        sql = builder.insert(relation, query, rows, conflict, {representation});
    } else if (method == "PATCH") {
        const nlohmann::json body = parseBody(request.body, JsonLimits::of(context.services().config()));
        if (!body.is_object())
            invalidBody(QStringLiteral("The body of an update must be a JSON object"));
        refusePaging(query);
        sql = builder.update(relation, query, body, {representation});
    } else if (method == "DELETE") {
        refusePaging(query);
        sql = builder.remove(relation, query, {representation});
    } else {
        return HttpResponse::json(405, QByteArray(R"({"message":"Method not allowed"})"));
    }

    // One row or nothing: a singular write that touched several rows is undone.
    const Outcome outcome = outcomeOf(runWrite(context, relation, sql, params, singular && representation,
                                               [](const PgResult &result) { return result.toInt(0, 1); }));

    if (!representation)
        return HttpResponse::empty(method == "POST" ? 201 : 204);
    HttpResponse response = jsonResponse(successStatus, singular ? singleObject(outcome.body) : outcome.body);
    if (singular)
        response.setHeader("Content-Type", "application/vnd.pgrst.object+json; charset=utf-8");
    return response;
}

HttpResponse RestHandler::rpc(RequestContext &context, const QString &name)
{
    const HttpRequest &request = context.request();
    if (request.method != "POST")
        return HttpResponse::json(405, QByteArray(R"({"message":"Procedures are called with POST"})"));
    const Caller &caller = context.caller();
    const auto schema = context.schema();

    nlohmann::json arguments = request.body.trimmed().isEmpty() ? nlohmann::json::object() : parseBody(request.body, JsonLimits::of(context.services().config()));
    if (!arguments.is_object())
        invalidBody(QStringLiteral("The arguments of a procedure must be a JSON object"));

    QStringList keys;
    for (const auto &item : arguments.items())
        keys.append(QString::fromStdString(item.key()));
    keys.sort();

    // Found by name and the set of argument names; arguments with defaults may be left out.
    QList<const SchemaCache::Function *> matches;
    if (const auto *overloads = schema->functions(name)) {
        for (const SchemaCache::Function &function : *overloads) {
            bool fits = true;
            QSet<QString> inputs;
            for (const SchemaCache::Argument *argument : function.inputArguments()) {
                if (argument->name.isEmpty() || argument->mode == 'v') {
                    fits = false;
                    break;
                }
                inputs.insert(argument->name);
                if (!argument->hasDefault && !arguments.contains(argument->name.toStdString()))
                    fits = false;
            }
            for (const QString &key : keys)
                fits = fits && inputs.contains(key);
            if (fits)
                matches.append(&function);
        }
    }
    if (matches.isEmpty()) {
        const QString signature = keys.isEmpty() ? QStringLiteral("public.%1 without parameters").arg(name)
                                                 : QStringLiteral("public.%1(%2)").arg(name, keys.join(QStringLiteral(", ")));
        throw ApiError::rest(404, QStringLiteral("PGRST202"),
                             QStringLiteral("Could not find the function %1 in the schema cache").arg(signature),
                             QStringLiteral("Searched for the function public.%1 with parameters %2, but no matches were found "
                                            "in the schema cache.")
                                 .arg(name, keys.isEmpty() ? QStringLiteral("(none)") : keys.join(QStringLiteral(", "))));
    }
    if (matches.size() > 1)
        throw ApiError::rest(300, QStringLiteral("PGRST203"),
                             QStringLiteral("Could not choose the best candidate function between several overloads of public.%1")
                                 .arg(name));
    const SchemaCache::Function &function = *matches.first();

    PgParams params;
    QByteArray call = "\"public\"." + quoteIdentifier(function.name.toUtf8()) + '(';
    bool first = true;
    for (const SchemaCache::Argument *argument : function.inputArguments()) {
        const auto value = arguments.find(argument->name.toStdString());
        if (value == arguments.end())
            continue;
        QByteArray placeholder;
        if (value->is_null())
            placeholder = params.addNull(argument->type);
        else if (argument->isJson)
            placeholder = params.add(QByteArray::fromStdString(value->dump()), argument->type);
        else if (argument->isArray && value->is_array())
            placeholder = params.add(jsonArrayLiteral(*value), argument->type);
        else if (value->is_string())
            placeholder = params.add(QByteArray::fromStdString(value->get<std::string>()), argument->type);
        else
            placeholder = params.add(QByteArray::fromStdString(value->dump()), argument->type);
        call += (first ? "" : ", ") + quoteIdentifier(argument->name.toUtf8()) + " := " + placeholder;
        first = false;
    }
    call += ')';

    const ParsedQuery query = QueryParser::parse(request.queryItems(), queryLimits(context));
    const Config &config = context.services().config();
    // A procedure's set is not cut to max-rows: the procedures page with arguments of their own
    // (ranges of ids, chunk sizes) and a cut set would lose rows silently. Its answer is held to
    // the size of one answer like a read's.
    SqlBuilder builder(*schema, params);
    const QByteArray sql = builder.rpc(function, call, query);
    auto transaction = context.transaction(caller);
    transaction.setCacheStatements(true);
    const Outcome outcome = outcomeOf(transaction.execAndCommit(sql, params));
    checkAnswerSize(outcome.body, config);

    if (function.returnsVoid)
        return HttpResponse::empty(204);
    if (!function.returnsSet && function.returnsComposite)
        return jsonResponse(200, outcome.rows == 1 ? singleObject(outcome.body) : QByteArray("null"));
    return jsonResponse(200, outcome.body);
}

} // namespace quorvane::backend::rest

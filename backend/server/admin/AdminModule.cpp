/*
 * Adds HTTP hooks with which a test steers the running server: mail outbox, clock, faults, hidden
 * schema objects, auth settings, users, SQL and jobs. registerAdminModule wraps each hook so that
 * requireOperator runs before its handler, which then acts on the shared ServerServices or the
 * AuthService. Refusals are thrown as the ApiError that hookError builds. Faults take a second
 * path: addFault stores a rule, and interceptFault, installed on the router, looks for a matching
 * one on requests outside the hook prefix. What a hook changes outlasts its request, so a test has
 * to undo it.
 */
#include "admin/AdminModule.h"

#include "auth/AuthService.h"
#include "core/ApiError.h"
#include "core/Caller.h"
#include "core/FaultInjector.h"
#include "core/JobRegistry.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgConnection.h"
#include "http/RequestContext.h"
#include "http/RequestValues.h"
#include "http/Router.h"

#include <QDateTime>

#include <libpq-fe.h>
#include <openssl/crypto.h>

namespace quorvane::backend {

namespace {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

// interceptFault lets requests under this prefix through unfaulted, so a new hook path must start
// with it. The literal paths in registerAdminModule repeat the text and have to change along with
// it.
constexpr QByteArrayView hookPrefix = "/_standin/";

// Only builds the exception; the caller has to throw it.
ApiError hookError(int status, const QString &message)
{
    OJson body;
    body["message"] = message.toStdString();
    return ApiError(HttpResponse::json(status, body));
}

// The hooks change what every caller sees: only the service key, and only from this machine.
void requireOperator(const RequestContext &ctx)
{
    // The key is checked before the peer, so a wrong key gives 401 from any machine, and 403 is
    // seen only with the right key.
    const QByteArray key = CallerResolver::apiKeyOf(ctx.request());
    const QByteArray &serviceKey = ctx.services().config().serviceKey;
    // An empty configured key matches nothing; otherwise a request with an empty key would equal
    // it. The sizes are compared first because CRYPTO_memcmp reads key.size() bytes from both
    // buffers. Its running time does not depend on where the two differ.
    const bool isServiceKey = !serviceKey.isEmpty() && key.size() == serviceKey.size()
        && CRYPTO_memcmp(key.constData(), serviceKey.constData(), static_cast<size_t>(key.size())) == 0;
    if (!isServiceKey)
        throw hookError(401, QStringLiteral("The test hooks need the service key"));
    if (!ctx.request().peer.isLoopback())
        throw hookError(403, QStringLiteral("The test hooks answer only on the loopback interface"));
}

// Handlers can call value on the result without testing its type first; on anything but an object,
// nlohmann's value throws.
Json parseBody(const RequestContext &ctx)
{
    auto body = jsonObjectBody(ctx.request(), JsonLimits::of(ctx.services().config()));
    if (!body)
        throw hookError(400, QStringLiteral("The body must be a JSON object"));
    return std::move(*body);
}

QString text(const Json &body, const char *key)
{
    return textMember(body, key);
}

// --- outbox ---

OJson messageJson(const auth::OutboxMessage &m)
{
    OJson json;
    json["id"] = m.id.toStdString();
    json["kind"] = m.kind.toStdString();
    json["to"] = m.to.toStdString();
    json["subject"] = m.subject.toStdString();
    json["text"] = m.text.toStdString();
    // Set before the loop, so a message without links still has the member, as [].
    json["links"] = OJson::array();
    for (const QString &link : m.links)
        json["links"].push_back(link.toStdString());
    json["created_at"] = QDateTime::fromMSecsSinceEpoch(m.createdAtMs, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
    return json;
}

// --- clock ---

HttpResponse clockState(const ServerServices &services)
{
    OJson body;
    // This time already includes the offset; subtract offset_ms to get the unshifted time.
    body["now"] = QDateTime::fromMSecsSinceEpoch(services.clock().nowMs(), Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
    body["offset_ms"] = services.clock().offsetMs();
    return HttpResponse::json(200, body);
}

// The first member that applies wins, in the order reset, now, advance_seconds, offset_ms, and the
// rest of the body is ignored. advance_seconds adds to the present offset while offset_ms replaces
// it: with an offset of 5000, advancing by 1.5 gives 6500, but an offset_ms of 1500 gives 1500.
// Neither is checked for its sign here.
HttpResponse setClock(RequestContext &ctx)
{
    const Json body = parseBody(ctx);
    ServerClock &clock = ctx.services().clock();
    if (body.value("reset", false)) {
        clock.setOffsetMs(0);
    } else if (body.contains("now")) {
        // Text without a zone is parsed as local time, so its instant would depend on the machine;
        // it is refused like text that is no date. An example for the sum below: the clock reads
        // 1005000 with an offset of 5000, so unshifted it is 1000000, and a target of 1600000
        // gives an offset of 600000.
        const QDateTime target = QDateTime::fromString(text(body, "now"), Qt::ISODateWithMs);
        if (!target.isValid() || target.timeSpec() == Qt::LocalTime)
            throw hookError(400, QStringLiteral("now must be an ISO instant with a zone, e.g. 2026-11-01T10:00:00Z"));
        // The offset that makes the clock read `target` now: what it reads unshifted is now minus its offset.
        clock.setOffsetMs(target.toMSecsSinceEpoch() - (clock.nowMs() - clock.offsetMs()));
    } else if (body.contains("advance_seconds") && body["advance_seconds"].is_number()) {
        // Fractions count down to the millisecond and the cast drops the rest: 0.0015 adds 1 ms.
        clock.setOffsetMs(clock.offsetMs() + static_cast<qint64>(body["advance_seconds"].get<double>() * 1000.0));
    } else if (body.contains("offset_ms") && body["offset_ms"].is_number_integer()) {
        // A string or a number with a fraction, such as 1500.5, does not enter this branch and
        // ends in the 400 below.
        clock.setOffsetMs(body["offset_ms"].get<qint64>());
    } else {
        throw hookError(400, QStringLiteral("Give now, advance_seconds, offset_ms or reset"));
    }
    return clockState(ctx.services());
}

// --- faults ---

struct KnownCode
{
    const char *code;
    // 0 means no fixed status: forcedError then goes on to ApiError::statusForSqlState.
    int status;
    const char *message;
};

// The answers of the conditions the client must survive, as the hosted service words them.
constexpr KnownCode knownCodes[] = {
    {"PGRST000", 503, "Could not connect with the database due to an incorrect db-uri or due to the PostgreSQL service not running."},
    {"PGRST001", 503, "Database client error. Retrying the connection."},
    {"PGRST002", 503, "Could not query the database for the schema cache. Retrying."},
    {"PGRST003", 504, "Timed out acquiring connection from connection pool."},
    {"57014", 0, "canceling statement due to statement timeout"},
    {"53200", 0, "out of memory"},
    {"53300", 0, "sorry, too many clients already"},
    {"53400", 0, "configuration limit exceeded"},
    {"40001", 0, "could not serialize access due to concurrent update"},
};

// Fills in what the rule leaves open: its own status and message come first, then the table, then
// general defaults. PGRST003 alone gives 504 and the pool text; 57014 finds 0 in the table and
// gets its status from statusForSqlState; an unlisted PGRST999 gives 500 with "injected fault".
HttpResponse forcedError(const FaultInjector::Rule &rule)
{
    int status = rule.status;
    QString message = rule.message;
    for (const KnownCode &known : knownCodes) {
        if (rule.code == known.code) {
            if (status == 0)
                status = known.status;
            if (message.isEmpty())
                message = QString::fromLatin1(known.message);
        }
    }
    if (status == 0)
        status = rule.code.startsWith("PGRST") ? 500 : ApiError::statusForSqlState(rule.code, false);
    if (message.isEmpty())
        message = QStringLiteral("injected fault");
    HttpResponse response = ApiError::rest(status, QString::fromLatin1(rule.code), message).response();
    // The delay is handed on in the response here, whereas a Delay fault waits inside
    // interceptFault and then lets the real handler answer.
    response.delayMs = rule.delayMs;
    return response;
}

// Gives the spelling that addFault accepts, so a new kind needs its name in both places. The
// switch has no default, which lets a compiler warn about a missing enumerator; the last return
// covers a value outside the enumeration.
const char *kindName(FaultInjector::Kind kind)
{
    switch (kind) {
    case FaultInjector::Kind::Error: return "error";
    case FaultInjector::Kind::Delay: return "delay";
    case FaultInjector::Kind::Drop: return "drop";
    case FaultInjector::Kind::DropAfterCommit: return "drop_after_commit";
    case FaultInjector::Kind::RealtimeJoinError: return "realtime_join_error";
    }
    return "error";
}

// Every check comes before add, so a refused body arms nothing. A rule without times is armed for
// one use.
HttpResponse addFault(RequestContext &ctx)
{
    const Json body = parseBody(ctx);
    const QString kind = text(body, "kind");
    FaultInjector::Rule rule;
    if (kind == QLatin1String("error"))
        rule.kind = FaultInjector::Kind::Error;
    else if (kind == QLatin1String("delay"))
        rule.kind = FaultInjector::Kind::Delay;
    else if (kind == QLatin1String("drop"))
        rule.kind = FaultInjector::Kind::Drop;
    else if (kind == QLatin1String("drop_after_commit"))
        rule.kind = FaultInjector::Kind::DropAfterCommit;
    else if (kind == QLatin1String("realtime_join_error"))
        rule.kind = FaultInjector::Kind::RealtimeJoinError;
    else
        throw hookError(400, QStringLiteral("kind must be error, delay, drop, drop_after_commit or realtime_join_error"));
    // Stored in upper case, as methods stand in a request, so "post" in the body becomes POST.
    rule.method = text(body, "method").toUpper().toLatin1();
    // pathPrefix has two uses: a request path prefix, or the topic for realtime_join_error. A
    // topic need not begin with a slash, so the next check leaves that kind out. listFaults shows
    // either one as path.
    rule.pathPrefix = (rule.kind == FaultInjector::Kind::RealtimeJoinError ? text(body, "topic") : text(body, "path")).toUtf8();
    if (rule.kind != FaultInjector::Kind::RealtimeJoinError && !rule.pathPrefix.startsWith('/'))
        throw hookError(400, QStringLiteral("path must be a path prefix such as /rest/v1/trips"));
    // A shorter prefix such as / passes this check, but interceptFault skips the hook paths by
    // itself, so the hook that clears the faults stays reachable.
    if (rule.pathPrefix.startsWith(hookPrefix.toByteArray()))
        throw hookError(400, QStringLiteral("The test hooks themselves cannot be faulted"));
    rule.code = text(body, "code").toLatin1();
    if (rule.kind == FaultInjector::Kind::Error && rule.code.isEmpty())
        throw hookError(400, QStringLiteral("An error fault needs a code"));
    // 0 stands for "not given"; forcedError then works out a status from the code.
    rule.status = body.value("status", 0);
    if (rule.status != 0 && (rule.status < 100 || rule.status > 599))
        throw hookError(400, QStringLiteral("status must be an HTTP status"));
    rule.message = text(body, "message");
    // Stored for any kind, but of the kinds interceptFault handles only error and delay make use
    // of it.
    rule.delayMs = body.value("delay_ms", 0);
    if (rule.delayMs < 0 || rule.delayMs > 120'000)
        throw hookError(400, QStringLiteral("delay_ms must be 0 to 120000"));
    if (rule.kind == FaultInjector::Kind::Delay && rule.delayMs == 0)
        throw hookError(400, QStringLiteral("A delay fault needs delay_ms"));
    rule.remaining = body.value("times", 1);
    if (rule.remaining == 0)
        throw hookError(400, QStringLiteral("times must not be 0 (negative: until cleared)"));
    OJson answer;
    answer["id"] = ctx.services().faults().add(rule);
    return HttpResponse::json(201, answer);
}

HttpResponse listFaults(RequestContext &ctx)
{
    OJson rules = OJson::array();
    for (const auto &rule : ctx.services().faults().rules()) {
        OJson json;
        json["id"] = rule.id;
        json["kind"] = kindName(rule.kind);
        json["method"] = rule.method.toStdString();
        json["path"] = rule.pathPrefix.toStdString();
        json["code"] = rule.code.toStdString();
        json["status"] = rule.status;
        json["message"] = rule.message.toStdString();
        json["delay_ms"] = rule.delayMs;
        json["times"] = rule.remaining;
        rules.push_back(std::move(json));
    }
    OJson body;
    body["faults"] = std::move(rules);
    return HttpResponse::json(200, body);
}

// Springs the armed faults on every request but the hooks' own.
std::optional<HttpResponse> interceptFault(RequestContext &ctx)
{
    // An empty return lets the request go on to its handler; a response returned here becomes the
    // answer in its place.
    const HttpRequest &request = ctx.request();
    if (request.path.startsWith(hookPrefix.toByteArray()))
        return std::nullopt;
    // Realtime join rules are not asked for, because their pathPrefix holds a topic and must not
    // be compared with request paths. Their case in the switch below only completes the
    // enumeration.
    auto rule = ctx.services().faults()
                    .take(request.method, request.path,
                          {FaultInjector::Kind::Error, FaultInjector::Kind::Delay, FaultInjector::Kind::Drop,
                           FaultInjector::Kind::DropAfterCommit});
    if (!rule)
        return std::nullopt;
    switch (rule->kind) {
    case FaultInjector::Kind::Drop: {
        HttpResponse dropped;
        dropped.dropConnection = true;
        return dropped;
    }
    case FaultInjector::Kind::DropAfterCommit:
        // The handler still has to run and do its work, so the request is only marked. The client
        // loses the answer although the change may be stored, unlike Drop, where the handler is
        // not reached.
        ctx.dropAnswerAfterHandling();
        return std::nullopt;
    case FaultInjector::Kind::Delay:
        // The real answer follows the wait. This holds the worker thread, which is what a slow
        // database does too; clearing the faults ends the wait.
        ctx.services().faults().hold(rule->delayMs);
        return std::nullopt;
    case FaultInjector::Kind::Error:
        return forcedError(*rule);
    case FaultInjector::Kind::RealtimeJoinError:
        break;
    }
    return std::nullopt;
}

// Acts on the first of relation, column and function that is present, so one call changes one
// object. hidden defaults to true; sending false shows the object again.
HttpResponse hideSchemaObject(RequestContext &ctx)
{
    const Json body = parseBody(ctx);
    const bool hidden = body.value("hidden", true);
    SchemaCacheHolder &schema = ctx.services().schema();
    if (body.contains("relation")) {
        schema.setRelationHidden(text(body, "relation"), hidden);
    } else if (body.contains("column")) {
        const QString column = text(body, "column");
        // Splits at the first dot and needs text on both sides: trips.driver_id gives trips and
        // driver_id. A missing dot gives -1 and a leading one 0, both caught by dot <= 0; in
        // "trips." the dot is at 5, the last index, and is refused too.
        const qsizetype dot = column.indexOf(QLatin1Char('.'));
        if (dot <= 0 || dot == column.size() - 1)
            throw hookError(400, QStringLiteral("column must be table.column"));
        schema.setColumnHidden(column.left(dot), column.mid(dot + 1), hidden);
    } else if (body.contains("function")) {
        schema.setFunctionHidden(text(body, "function"), hidden);
    } else {
        throw hookError(400, QStringLiteral("Give relation, column (table.column) or function"));
    }
    return HttpResponse::json(200, QByteArray(R"({"ok":true})"));
}

// --- auth ---

auth::RateLimiter::Rule rateRule(const Json &json, auth::RateLimiter::Rule fallback)
{
    // A rule missing from the body arrives as a null Json, which is no object, so the present rule
    // stays.
    if (!json.is_object())
        return fallback;
    auth::RateLimiter::Rule rule = fallback;
    rule.limit = json.value("limit", fallback.limit);
    // Seconds outside, milliseconds inside: a window_seconds of 2.5 becomes 2500. A body with only
    // a limit keeps the present window.
    rule.windowMs = static_cast<qint64>(json.value("window_seconds", fallback.windowMs / 1000.0) * 1000.0);
    if (rule.limit < 0 || rule.windowMs < 0)
        throw hookError(400, QStringLiteral("A rate limit needs a limit and window_seconds of 0 or more"));
    return rule;
}

// Names and units must match what the POST branch of authSettings reads, so that an answer can be
// edited and posted back. Dividing by 1000.0 keeps fractions: 1500 ms is shown as 1.5.
OJson authSettingsJson(const auth::AuthService::Settings &s)
{
    OJson body;
    body["autoconfirm"] = s.autoConfirm;
    body["access_token_seconds"] = s.accessTokenSeconds;
    body["refresh_reuse_seconds"] = s.refreshReuseSeconds;
    body["email_rate"] = OJson{{"limit", s.emailRate.limit}, {"window_seconds", s.emailRate.windowMs / 1000.0}};
    body["token_rate"] = OJson{{"limit", s.tokenRate.limit}, {"window_seconds", s.tokenRate.windowMs / 1000.0}};
    body["signup_email_rate"] = OJson{{"limit", s.signupEmailRate.limit}, {"window_seconds", s.signupEmailRate.windowMs / 1000.0}};
    body["signup_peer_rate"] = OJson{{"limit", s.signupPeerRate.limit}, {"window_seconds", s.signupPeerRate.windowMs / 1000.0}};
    body["signin_backoff"] = OJson{{"free_failures", s.signInBackoff.freeFailures},
                                   {"base_seconds", s.signInBackoff.baseMs / 1000.0},
                                   {"max_seconds", s.signInBackoff.maxMs / 1000.0}};
    return body;
}

HttpResponse authSettings(RequestContext &ctx, auth::AuthService &service)
{
    // A copy, stored only by setSettings at the end, so a value refused halfway leaves the service
    // as it was.
    auth::AuthService::Settings settings = service.settings();
    if (ctx.request().method == "POST") {
        const Json body = parseBody(ctx);
        // Each default is the copy's own value, so members left out of the body stay unchanged.
        settings.autoConfirm = body.value("autoconfirm", settings.autoConfirm);
        settings.accessTokenSeconds = body.value("access_token_seconds", settings.accessTokenSeconds);
        settings.refreshReuseSeconds = body.value("refresh_reuse_seconds", settings.refreshReuseSeconds);
        if (settings.accessTokenSeconds < 1 || settings.refreshReuseSeconds < 0)
            throw hookError(400, QStringLiteral("Token lifetimes must be positive"));
        settings.emailRate = rateRule(body.value("email_rate", Json()), settings.emailRate);
        settings.tokenRate = rateRule(body.value("token_rate", Json()), settings.tokenRate);
        settings.signupEmailRate = rateRule(body.value("signup_email_rate", Json()), settings.signupEmailRate);
        settings.signupPeerRate = rateRule(body.value("signup_peer_rate", Json()), settings.signupPeerRate);
        if (const Json backoff = body.value("signin_backoff", Json()); backoff.is_object()) {
            auth::SignInBackoff::Rule &rule = settings.signInBackoff;
            rule.freeFailures = backoff.value("free_failures", rule.freeFailures);
            // The range check below sees the converted value: a base_seconds of 0.0004 becomes 0
            // ms and is refused.
            rule.baseMs = static_cast<qint64>(backoff.value("base_seconds", rule.baseMs / 1000.0) * 1000.0);
            rule.maxMs = static_cast<qint64>(backoff.value("max_seconds", rule.maxMs / 1000.0) * 1000.0);
            if (rule.freeFailures < 0 || rule.baseMs < 1 || rule.maxMs < rule.baseMs)
                throw hookError(400, QStringLiteral("The sign-in back-off needs free_failures of 0 or more and "
                                                    "0 < base_seconds <= max_seconds"));
        }
        // Comes last, so it discards the other settings in the same body, though they have been
        // checked by then and can still cause a 400.
        if (body.value("defaults", false))
            settings = auth::AuthService::Settings{};
        // Setting the rules also forgets the counted events.
        service.setSettings(settings);
    }
    // Read back from the service, so GET and POST both show the settings in force.
    return HttpResponse::json(200, authSettingsJson(service.settings()));
}

HttpResponse createUser(RequestContext &ctx, auth::AuthService &service)
{
    const Json body = parseBody(ctx);
    auth::AuthService::NewUser user;
    user.email = text(body, "email");
    user.password = text(body, "password");
    user.confirmed = body.value("confirmed", true);
    // A null or any other non-string leaves bannedUntil unset, while the metadata members below
    // are passed on with whatever JSON type they have.
    if (body.contains("banned_until") && body["banned_until"].is_string())
        user.bannedUntil = text(body, "banned_until");
    if (body.contains("user_metadata"))
        user.userMetadata = body["user_metadata"];
    if (body.contains("app_metadata"))
        user.appMetadata = body["app_metadata"];
    return HttpResponse::json(201, service.createUser(ctx, user));
}

// --- seeding ---

OJson rowsOf(const PgResult &result)
{
    OJson rows = OJson::array();
    for (int row = 0; row < result.rows(); ++row) {
        OJson item = OJson::object();
        for (int column = 0; column < result.columns(); ++column) {
            const std::string name = PQfname(result.raw(), column);
            // Values stay text whatever their column type, so the number 5 comes back as "5"; only
            // SQL null becomes JSON null, which keeps it apart from an empty string. Columns of
            // the same name share one member and the last one wins, so a query should give them
            // aliases.
            item[name] = result.isNull(row, column) ? OJson() : OJson(std::string(result.view(row, column)));
        }
        rows.push_back(std::move(item));
    }
    return rows;
}

// An array under params, even an empty one, selects the single statement whose rows are returned;
// otherwise the text runs as a script and rows stays empty. The commit is the last step, so an
// exception on the way leaves without it.
HttpResponse runSql(RequestContext &ctx)
{
    const Json body = parseBody(ctx);
    const QByteArray sql = text(body, "sql").toUtf8();
    if (sql.trimmed().isEmpty())
        throw hookError(400, QStringLiteral("Give the SQL to run as sql"));
    CallerTransaction tx = ctx.transaction(serviceRoleCaller());
    OJson answer;
    const auto params = body.find("params");
    if (params != body.end() && params->is_array()) {
        // One statement with bound values; its rows come back as text.
        PgParams bound;
        // Values are bound as text: 5 becomes 5 and true becomes true, while an object or array
        // becomes its JSON text, so a PostgreSQL array has to be sent as a string such as {1,2}.
        // Strings do not go through dump, which would put quotes around them.
        for (const auto &value : *params) {
            if (value.is_null())
                bound.addNull();
            else if (value.is_string())
                bound.add(QByteArray::fromStdString(value.get<std::string>()));
            else
                bound.add(QByteArray::fromStdString(value.dump()));
        }
        answer["rows"] = rowsOf(tx.exec(sql, bound));
    } else {
        // A script of several statements, in the one transaction.
        tx.exec("select 1");
        tx.connection().execScript(sql);
        answer["rows"] = OJson::array();
    }
    tx.commit();
    return HttpResponse::json(200, answer);
}

} // namespace

void registerAdminModule(ModuleContext &module)
{
    Router &router = module.router;
    ServerServices &services = module.services;
    router.intercept(interceptFault);

    // Register hooks through this or prefixHook, since these put requireOperator in front; a plain
    // router.route would leave the check out. The handler is moved into the stored closure, which
    // therefore holds no reference to locals of this function.
    const auto hook = [&router](const QByteArray &method, const QByteArray &path, Router::Handler handler) {
        router.route(method, path, [handler = std::move(handler)](RequestContext &ctx) {
            requireOperator(ctx);
            return handler(ctx);
        });
    };
    const auto prefixHook = [&router](const QByteArray &method, const QByteArray &path, Router::Handler handler) {
        router.prefix(method, path, [handler = std::move(handler)](RequestContext &ctx) {
            requireOperator(ctx);
            return handler(ctx);
        });
    };

    // The closures below hold copies of this shared_ptr, so the service lives at least as long as
    // they do.
    const std::shared_ptr<auth::AuthService> authService = auth::AuthService::of(services);

    hook("GET", "/_standin/outbox", [authService](RequestContext &ctx) {
        OJson messages = OJson::array();
        for (const auto &message : authService->outbox().list(queryValue(ctx.request(), QLatin1String("to"))))
            messages.push_back(messageJson(message));
        return HttpResponse::json(200, OJson{{"messages", std::move(messages)}});
    });
    // The trailing slash sets this apart from the list route above; the path after it is the
    // message id.
    prefixHook("GET", "/_standin/outbox/", [authService](RequestContext &ctx) {
        const auto message = authService->outbox().read(QString::fromLatin1(ctx.pathTail()));
        if (!message)
            throw hookError(404, QStringLiteral("No such message"));
        return HttpResponse::json(200, messageJson(*message));
    });
    hook("DELETE", "/_standin/outbox", [authService](RequestContext &) {
        return HttpResponse::json(200, OJson{{"removed", authService->outbox().clear()}});
    });

    hook("GET", "/_standin/clock", [](RequestContext &ctx) { return clockState(ctx.services()); });
    hook("POST", "/_standin/clock", setClock);

    hook("GET", "/_standin/faults", listFaults);
    hook("POST", "/_standin/faults", addFault);
    // Also shows the hidden schema objects again, so one call undoes both. The clock offset and
    // the auth settings are left as they are.
    hook("DELETE", "/_standin/faults", [](RequestContext &ctx) {
        ctx.services().faults().clear();
        ctx.services().schema().clearHidden();
        return HttpResponse::json(200, QByteArray(R"({"ok":true})"));
    });
    hook("POST", "/_standin/schema/hide", hideSchemaObject);
    hook("POST", "/_standin/schema/reload", [](RequestContext &ctx) {
        ctx.services().reloadSchema(ctx.db());
        return HttpResponse::json(200, QByteArray(R"({"ok":true})"));
    });

    // Both methods share authSettings, which changes something only on POST.
    hook("GET", "/_standin/auth/settings", [authService](RequestContext &ctx) { return authSettings(ctx, *authService); });
    hook("POST", "/_standin/auth/settings", [authService](RequestContext &ctx) { return authSettings(ctx, *authService); });
    hook("POST", "/_standin/users", [authService](RequestContext &ctx) { return createUser(ctx, *authService); });
    hook("POST", "/_standin/sql", runSql);

    hook("GET", "/_standin/jobs", [](RequestContext &ctx) {
        OJson names = OJson::array();
        for (const QString &name : ctx.services().jobs().names())
            names.push_back(name.toStdString());
        return HttpResponse::json(200, OJson{{"jobs", std::move(names)}});
    });
    // The job runs within the request and on its ctx.db(), so the answer comes only after the job
    // has finished.
    prefixHook("POST", "/_standin/jobs/", [](RequestContext &ctx) {
        // Names are decoded before the lookup: sync%20all in the path finds the job "sync all".
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(ctx.pathTail()));
        const auto job = ctx.services().jobs().find(name);
        if (!job)
            throw hookError(404, QStringLiteral("No such job: %1").arg(name.left(100)));
        JobRegistry::Context context{ctx.services(), ctx.db()};
        OJson answer;
        answer["job"] = name.toStdString();
        // The way through text turns the JSON type that the job returns into OJson.
        answer["result"] = OJson::parse((*job)(context).dump());
        return HttpResponse::json(200, answer);
    });
}

} // namespace quorvane::backend

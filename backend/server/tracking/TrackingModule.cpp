/*
 * Serves a shared vehicle link to visitors who have no account: an HTML shell, its script, a JSON
 * state and document downloads. The shell and the state first go through pageState, which checks
 * the token's shape and asks the database for the link's page. For the state, spokenState then
 * adds labels and written-out values, and withDocumentLinks swaps each file number for a
 * short-lived signed link. A click on such a link reaches documentFile, which checks the signature
 * with the same derived key before it asks the database again. Every answer passes through
 * guarded, which sets the shared headers.
 */
#include "tracking/TrackingModule.h"

#include "core/ApiError.h"
#include "core/Jwt.h"
#include "core/Module.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "http/HttpRequest.h"
#include "http/HttpResponse.h"
#include "http/RequestContext.h"
#include "http/Router.h"
#include "storage/StorageService.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace quorvane::backend {

namespace {

// The page carries its token only in the address; its script reads it from there. Its texts come
// in the link's language; the script fills in what the state says.
QByteArray pageHtml(bool bulgarian)
{
    const QByteArray lang = bulgarian ? "bg" : "en";
    const QByteArray title = bulgarian ? "Проследяване на живо" : "Live tracking";
    const QByteArray loading = bulgarian ? "Зареждане..." : "Loading...";
    // The ids here are the ones kScript looks up, so a renamed id must change in both. The script
    // tag stands after the main element, so those elements exist when it runs. The inserted texts
    // are the fixed ones above and nothing comes from the request, so no escaping is needed.
    return "<!doctype html>\n<html lang=\"" + lang + "\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"referrer\" content=\"no-referrer\"><title>" + title + "</title></head>\n"
           "<body><main id=\"tracking\"><h1 id=\"vehicle\">" + title + "</h1><p id=\"status\">" + loading +
           "</p><dl id=\"details\"></dl>\n<ol id=\"stops\"></ol><ul id=\"documents\"></ul></main>"
           "<script src=\"/track/v1/page.js\"></script></body></html>\n";
}

// Loads the state at once and then every 30 seconds, clearing and refilling the lists each time.
// Values are written through textContent, so markup inside an address or a document name shows as
// plain text. A document becomes a link when its url starts with the page's own document route;
// otherwise its name stands alone. Any failed load, a network error included, shows the "gone"
// text and ends the polling until the page is opened again.
constexpr char kScript[] = R"((function () {
  var query = new URLSearchParams(window.location.search);
  var token = query.get('token') || '';
  var lang = query.get('lang') === 'bg' ? 'bg' : 'en';
  var gone = lang === 'bg' ? 'Тази връзка за проследяване вече не е достъпна.' : 'This tracking link is no longer available.';
  function text(id, value) { document.getElementById(id).textContent = value; }
  function row(list, term, value) {
    if (value === null || value === undefined || value === '') return;
    var dt = document.createElement('dt'); dt.textContent = term;
    var dd = document.createElement('dd'); dd.textContent = String(value);
    list.appendChild(dt); list.appendChild(dd);
  }
  function show(state) {
    var t = state.texts;
    text('vehicle', state.vehicleName + (state.plateNumber ? ' · ' + state.plateNumber : ''));
    var details = document.getElementById('details'); details.textContent = '';
    var p = state.position;
    text('status', p ? p.statusText : t.noPosition);
    if (p) {
      row(details, t.position, p.positionText);
      row(details, t.address, p.address);
      row(details, t.speed, p.speedText);
      row(details, t.updated, p.updatedText);
    }
    if (state.eta) row(details, t.eta, state.eta.arrivalText);
    var stops = document.getElementById('stops'); stops.textContent = '';
    if (state.workOrder) {
      row(details, t.workOrder, state.workOrder.number);
      state.workOrder.stops.forEach(function (s) {
        var li = document.createElement('li');
        li.textContent = (s.typeText || '') + ': ' + (s.address || '') + (s.timeText ? ' · ' + s.timeText : '') + (s.done ? ' ✓' : '');
        stops.appendChild(li);
      });
    }
    var documents = document.getElementById('documents'); documents.textContent = '';
    (state.documents || []).forEach(function (d) {
      var li = document.createElement('li');
      var name = d.label || d.name;
      if (typeof d.url === 'string' && d.url.indexOf('/track/v1/document?') === 0) {
        var a = document.createElement('a'); a.href = d.url; a.textContent = name; a.rel = 'noreferrer'; li.appendChild(a);
      } else {
        li.textContent = name;
      }
      documents.appendChild(li);
    });
  }
  function load() {
    fetch('/track/v1/state?token=' + encodeURIComponent(token) + '&lang=' + lang, {cache: 'no-store', credentials: 'omit'})
      .then(function (r) { if (!r.ok) throw new Error('gone'); return r.json(); })
      .then(show)
      .catch(function () { text('status', gone); clearInterval(timer); });
  }
  var timer = setInterval(load, 30000);
  load();
})();
)";

// The headers of every answer of the page: nothing cached, no referrer, nothing from elsewhere.
HttpResponse guarded(HttpResponse response)
{
    response.setHeader("Cache-Control", "no-store");
    // The token sits in the page's address, and a referrer would carry it along to wherever the
    // visitor goes next.
    response.setHeader("Referrer-Policy", "no-referrer");
    // With script-src 'self' an inline script would not run, which is why the script has its own
    // route; connect-src 'self' is what permits its fetch of the state.
    response.setHeader("Content-Security-Policy",
                       "default-src 'none'; script-src 'self'; connect-src 'self'; img-src 'self'; style-src 'self'; "
                       "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    // With nosniff a browser refuses a script that is not sent under a JavaScript type, so the
    // type on the page.js route matters.
    response.setHeader("X-Content-Type-Options", "nosniff");
    return response;
}

HttpResponse notFound()
{
    // One body for every cause, so a caller cannot tell a malformed token from an ended link or a
    // missing document.
    return guarded(HttpResponse::json(404, QByteArray(R"({"error":"Not found"})")));
}

// Declared ahead because tokenOf and isBulgarian call it above its definition.
QString queryValueOf(const RequestContext &ctx, QLatin1String key);

QString tokenOf(const RequestContext &ctx)
{
    return queryValueOf(ctx, QLatin1String("token"));
}

bool isTokenShape(const QString &token)
{
    // Tested before any database work, so a malformed or absent token costs no transaction. The
    // permitted characters also need no escaping in a URL, which withDocumentLinks relies on when
    // it joins the token into a link.
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    return shape.match(token).hasMatch();
}

bool isTokenShape(const QString &token);

// How long a document link of the page opens its file.
constexpr qint64 kDocumentLinkSeconds = 300;

// A document link is signed for its share token alone: the key joins the server's secret and the
// token, so it never passes for a user's token, nor for another link's document.
QByteArray documentKey(const ServerServices &services, const QString &token)
{
    return services.config().jwtSecret + "\ntracking-document\n" + token.toUtf8();
}

// The page's documents open through links of five minutes, each naming the document's place in
// the page's list; the place itself leaves the answer.
QByteArray withDocumentLinks(const ServerServices &services, qint64 nowSeconds, const QString &token, const QByteArray &state)
{
    nlohmann::ordered_json page = nlohmann::ordered_json::parse(state.constData(), state.constData() + state.size());
    const auto documents = page.find("documents");
    // A page without a list of documents goes out exactly as it came in.
    if (documents == page.end() || !documents->is_array())
        return state;
    for (auto &document : *documents) {
        const auto file = document.find("file");
        if (file == document.end())
            continue;
        // The expiry is a point in time: signed at second 1000, the link carries exp 1300. An open
        // page asks for the state every 30 seconds and so receives new links long before the old
        // ones run out.
        const nlohmann::json claims = {{"file", file->get<qint64>()}, {"exp", nowSeconds + kDocumentLinkSeconds}};
        const QByteArray signature = Jwt::sign(claims, documentKey(services, token));
        // The number is already copied into the claims, because erasing invalidates the iterator
        // `file`.
        document.erase(file);
        document["url"] = ("/track/v1/document?token=" + token.toUtf8() + "&file=" + signature).toStdString();
    }
    return QByteArray::fromStdString(page.dump());
}

// Within this age a position is live: five minutes for a moving truck, a day for one standing
// still, as the live route monitor takes a position; older, it is the last known position.
constexpr qint64 kMovingFreshSeconds = 300;
constexpr qint64 kStandingFreshSeconds = 86400;


bool isBulgarian(const RequestContext &ctx)
{
    // Any value but exactly "bg", a missing one included, means English; kScript applies the same
    // rule to its own texts.
    return queryValueOf(ctx, QLatin1String("lang")) == QLatin1String("bg");
}

// An instant or a wall time of the page as its language writes it, in the company's time zone.
std::string dateTimeText(const QDateTime &at, bool bulgarian)
{
    // An unreadable time becomes an empty text, and the script's row() leaves out empty values, so
    // no line appears for it.
    if (!at.isValid())
        return {};
    return at.toString(bulgarian ? QStringLiteral("dd.MM.yyyy HH:mm") : QStringLiteral("d/M/yyyy HH:mm")).toStdString();
}

std::string instantText(const std::string &iso, bool bulgarian)
{
    // The text needs a "Z" or an offset, or Qt reads it as the server's local time.
    // "2024-01-15T10:00:00Z" is 12:00 in Sofia in winter and comes out as "15.01.2024 12:00" in
    // Bulgarian, "15/1/2024 12:00" in English.
    const QDateTime at = QDateTime::fromString(QString::fromStdString(iso), Qt::ISODate);
    return dateTimeText(at.toTimeZone(QTimeZone("Europe/Sofia")), bulgarian);
}

std::string numberText(double value, int decimals, bool bulgarian)
{
    // QString::number writes a decimal point whatever the server's locale, so the replacement
    // below finds it: 42.69771 with five decimals becomes "42,69771" in Bulgarian.
    QString text = QString::number(value, 'f', decimals);
    if (bulgarian)
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text.toStdString();
}

// The page's state as its language shows it: its labels, and each value written out, beside the
// values themselves. A position older than its freshness is the last known one, never live.
QByteArray spokenState(const QByteArray &state, bool bulgarian, qint64 nowSeconds)
{
    nlohmann::ordered_json page = nlohmann::ordered_json::parse(state.constData(), state.constData() + state.size());
    const auto say = [bulgarian](const char *english, const char *inBulgarian) {
        return std::string(bulgarian ? inBulgarian : english);
    };
    page["language"] = bulgarian ? "bg" : "en";
    // show() in kScript reads these keys by name, so a key renamed here must be renamed there too.
    page["texts"] = {{"noPosition", say("No position yet", "Все още няма позиция")},
                     {"position", say("Position", "Позиция")},
                     {"address", say("Address", "Адрес")},
                     {"speed", say("Speed", "Скорост")},
                     {"updated", say("Updated", "Обновено")},
                     {"eta", say("ETA", "Очаквано пристигане")},
                     {"workOrder", say("Work order", "Заявка")}};
    const auto position = page.find("position");
    if (position != page.end() && position->is_object()) {
        auto &p = *position;
        const std::string status = p.value("status", std::string());
        std::string gpsTime;
        if (const auto at = p.find("gpsTime"); at != p.end() && at->is_string())
            gpsTime = at->get<std::string>();
        const QDateTime at = QDateTime::fromString(QString::fromStdString(gpsTime), Qt::ISODate);
        // A missing or unreadable time counts as infinitely old, so such a position is shown as
        // the last known one.
        const qint64 age = at.isValid() ? nowSeconds - at.toSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        // Every status other than "moving", an unknown one included, gets the limit of a day. A
        // moving position 300 seconds old is still live; at 301 it is not, while an idle one of
        // that age is.
        const qint64 fresh = status == "moving" ? kMovingFreshSeconds : kStandingFreshSeconds;
        const bool live = age <= fresh;
        p["live"] = live;
        if (!live)
            p["statusText"] = say("Last known position", "Последна известна позиция");
        else if (status == "moving")
            p["statusText"] = say("Moving", "В движение");
        else if (status == "idle")
            p["statusText"] = say("Standing, engine on", "На място, двигателят работи");
        else
            p["statusText"] = say("Stopped", "Спрян");
        // When the position was taken, never when it was written.
        p["updatedText"] = instantText(gpsTime, bulgarian);
        // value() with a null default covers an absent key, a null and a wrong type in one test;
        // then the text is left out and the script shows no such line.
        if (p.value("latitude", nlohmann::ordered_json()).is_number() && p.value("longitude", nlohmann::ordered_json()).is_number())
            p["positionText"] = numberText(p["latitude"].get<double>(), 5, bulgarian) + ", "
                + numberText(p["longitude"].get<double>(), 5, bulgarian);
        // Halves round away from zero: 87.5 becomes "88 km/h".
        if (p.value("speed", nlohmann::ordered_json()).is_number())
            p["speedText"] = numberText(std::round(p["speed"].get<double>()), 0, bulgarian) + say(" km/h", " км/ч");
    }
    const auto eta = page.find("eta");
    if (eta != page.end() && eta->is_object() && eta->value("arrivalAt", nlohmann::ordered_json()).is_string())
        (*eta)["arrivalText"] = instantText((*eta)["arrivalAt"].get<std::string>(), bulgarian);
    const auto workOrder = page.find("workOrder");
    if (workOrder != page.end() && workOrder->is_object()) {
        auto stops = workOrder->find("stops");
        if (stops != workOrder->end() && stops->is_array()) {
            // Stop times are not shifted to Sofia time as instantText would do. Only the first 19
            // characters are read, which drops an offset: "2024-03-05T08:30:00+01:00" is shown as
            // 08:30.
            for (auto &stop : *stops) {
                const std::string type = stop.value("type", nlohmann::ordered_json()).is_string() ? stop["type"].get<std::string>() : "";
                stop["typeText"] = type == "loading" ? say("Loading", "Товарене")
                    : type == "unloading"            ? say("Unloading", "Разтоварване")
                                                     : say("Stop", "Спирка");
                // A stop's time is the wall time of its place, as written on the work order.
                if (stop.value("time", nlohmann::ordered_json()).is_string())
                    stop["timeText"] = dateTimeText(
                        QDateTime::fromString(QString::fromStdString(stop["time"].get<std::string>()).left(19), Qt::ISODate), bulgarian);
            }
        }
    }
    return QByteArray::fromStdString(page.dump());
}

QString queryValueOf(const RequestContext &ctx, QLatin1String key)
{
    // The first item of that name wins when a key is repeated. An absent key gives an empty text,
    // which fails the token's shape and means English for the language.
    for (const auto &[name, value] : ctx.request().queryItems())
        if (name == key)
            return value;
    return {};
}

// The live link's page state, or none.
std::optional<QByteArray> pageState(RequestContext &ctx, const QString &token)
{
    if (!isTokenShape(token))
        return std::nullopt;
    // The visitor has no user of their own, so the query runs as the service role and the token
    // passed to the database function is what limits the answer.
    auto tx = ctx.transaction(serviceRoleCaller());
    PgParams p;
    const PgResult state = tx.execAndCommit("select app.shared_tracking_page(" + p.add(token) + ")::text", p);
    // A scalar function that finds nothing still yields one row holding null, so the null test is
    // needed beside the row count.
    if (state.rows() == 0 || state.isNull(0, 0))
        return std::nullopt;
    return state.bytes(0, 0);
}

// The file of a page's document link while the link is live and the document still chosen; one
// 404 for every other request.
HttpResponse documentFile(RequestContext &ctx, ServerServices &services, storage::StorageService &storage)
{
    const QString token = tokenOf(ctx);
    if (!isTokenShape(token))
        return notFound();
    // The key is built from the token in this same request, so a signature issued under another
    // link's token does not verify. The clock is the one withDocumentLinks took the expiry from.
    const auto verified = Jwt::verify(queryValueOf(ctx, QLatin1String("file")).toUtf8(), documentKey(services, token),
                                      services.clock().nowSeconds());
    if (!verified)
        return notFound();
    const auto file = verified->claims.find("file");
    if (file == verified->claims.end() || !file->is_number_integer())
        return notFound();
    // A valid signature does not suffice: the database is asked again, so a link stopped within
    // the five minutes opens nothing. The transaction stays open because serveChecked below works
    // in it.
    auto tx = ctx.transaction(serviceRoleCaller());
    PgParams p;
    const PgResult object = tx.exec("select bucket, path from app.shared_tracking_document(" + p.add(token) + ", " +
                                        p.add(QString::number(file->get<qint64>())) + ")",
                                    p);
    if (object.rows() == 0)
        return notFound();
    try {
        HttpResponse answer = storage.serveChecked(tx, object.text(0, 0), object.text(0, 1), {});
        // Any status but 200 turns into the common 404, as does an ApiError, so storage details do
        // not reach the visitor.
        if (answer.status != 200)
            return notFound();
        // Makes the browser save the file instead of rendering an uploaded document under the
        // page's own origin.
        answer.setHeader("Content-Disposition", "attachment");
        return guarded(std::move(answer));
    } catch (const ApiError &) {
        return notFound();
    }
}

} // namespace

void registerTrackingModule(ModuleContext &module)
{
    module.router.route("GET", "/track", [](RequestContext &ctx) {
        // The state is fetched here just to learn whether the link is live; the script requests
        // its content separately.
        if (!pageState(ctx, tokenOf(ctx)))
            return guarded(HttpResponse::text(404, "Not found\n"));
        return guarded(HttpResponse::text(200, pageHtml(isBulgarian(ctx)), "text/html; charset=utf-8"));
    }, {.requireApiKey = false});
    // Needs no token, since the script is the same for every link and holds nothing about any of
    // them.
    module.router.route("GET", "/track/v1/page.js", [](RequestContext &) {
        return guarded(HttpResponse::text(200, QByteArray(kScript), "text/javascript; charset=utf-8"));
    }, {.requireApiKey = false});
    ServerServices &services = module.services;
    module.router.route("GET", "/track/v1/state", [&services](RequestContext &ctx) {
        const QString token = tokenOf(ctx);
        const std::optional<QByteArray> state = pageState(ctx, token);
        if (!state)
            return notFound();
        // Read once, so the position's age and the links' expiry are measured from the same
        // second.
        const qint64 now = services.clock().nowSeconds();
        return guarded(HttpResponse::json(200, withDocumentLinks(services, now, token, spokenState(*state, isBulgarian(ctx), now))));
    }, {.requireApiKey = false});
    // The storage service is looked up once, at registration, and kept by the handler; `services`
    // is held by reference and must outlive the router.
    module.router.route("GET", "/track/v1/document", [&services, storage = storage::StorageService::of(services)](RequestContext &ctx) {
        return documentFile(ctx, services, *storage);
    }, {.requireApiKey = false});
}

} // namespace quorvane::backend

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

#include <QRegularExpression>

namespace quorvane::backend {

namespace {

// The page carries its token only in the address; its script reads it from there.
constexpr char kPage[] = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="referrer" content="no-referrer"><title>Live tracking</title></head>
<body><main id="tracking"><h1 id="vehicle">Live tracking</h1><p id="status">Loading...</p><dl id="details"></dl>
<ol id="stops"></ol><ul id="documents"></ul></main><script src="/track/v1/page.js"></script></body></html>
)";

constexpr char kScript[] = R"((function () {
  var token = new URLSearchParams(window.location.search).get('token') || '';
  function text(id, value) { document.getElementById(id).textContent = value; }
  function row(list, term, value) {
    if (value === null || value === undefined || value === '') return;
    var dt = document.createElement('dt'); dt.textContent = term;
    var dd = document.createElement('dd'); dd.textContent = String(value);
    list.appendChild(dt); list.appendChild(dd);
  }
  function show(state) {
    text('vehicle', state.vehicleName + (state.plateNumber ? ' · ' + state.plateNumber : ''));
    var details = document.getElementById('details'); details.textContent = '';
    var p = state.position;
    text('status', p ? p.status : 'No position yet');
    if (p) {
      row(details, 'Position', p.latitude.toFixed(5) + ', ' + p.longitude.toFixed(5));
      row(details, 'Address', p.address);
      row(details, 'Speed', p.speed === null ? '' : Math.round(p.speed) + ' km/h');
      row(details, 'Updated', p.updatedAt);
    }
    if (state.eta) row(details, 'ETA', state.eta.arrivalAt);
    var stops = document.getElementById('stops'); stops.textContent = '';
    if (state.workOrder) {
      row(details, 'Work order', state.workOrder.number);
      state.workOrder.stops.forEach(function (s) {
        var li = document.createElement('li');
        li.textContent = (s.type || '') + ': ' + (s.address || '') + (s.time ? ' · ' + s.time : '') + (s.done ? ' ✓' : '');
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
    fetch('/track/v1/state?token=' + encodeURIComponent(token), {cache: 'no-store', credentials: 'omit'})
      .then(function (r) { if (!r.ok) throw new Error('gone'); return r.json(); })
      .then(show)
      .catch(function () { text('status', 'This tracking link is no longer available.'); clearInterval(timer); });
  }
  var timer = setInterval(load, 30000);
  load();
})();
)";

// The headers of every answer of the page: nothing cached, no referrer, nothing from elsewhere.
HttpResponse guarded(HttpResponse response)
{
    response.setHeader("Cache-Control", "no-store");
    response.setHeader("Referrer-Policy", "no-referrer");
    response.setHeader("Content-Security-Policy",
                       "default-src 'none'; script-src 'self'; connect-src 'self'; img-src 'self'; style-src 'self'; "
                       "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    response.setHeader("X-Content-Type-Options", "nosniff");
    return response;
}

HttpResponse notFound()
{
    return guarded(HttpResponse::json(404, QByteArray(R"({"error":"Not found"})")));
}

QString queryValueOf(const RequestContext &ctx, QLatin1String key);

QString tokenOf(const RequestContext &ctx)
{
    return queryValueOf(ctx, QLatin1String("token"));
}

bool isTokenShape(const QString &token)
{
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
    if (documents == page.end() || !documents->is_array())
        return state;
    for (auto &document : *documents) {
        const auto file = document.find("file");
        if (file == document.end())
            continue;
        const nlohmann::json claims = {{"file", file->get<qint64>()}, {"exp", nowSeconds + kDocumentLinkSeconds}};
        const QByteArray signature = Jwt::sign(claims, documentKey(services, token));
        document.erase(file);
        document["url"] = ("/track/v1/document?token=" + token.toUtf8() + "&file=" + signature).toStdString();
    }
    return QByteArray::fromStdString(page.dump());
}

QString queryValueOf(const RequestContext &ctx, QLatin1String key)
{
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
    auto tx = ctx.transaction(serviceRoleCaller());
    PgParams p;
    const PgResult state = tx.execAndCommit("select app.shared_tracking_page(" + p.add(token) + ")::text", p);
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
    const auto verified = Jwt::verify(queryValueOf(ctx, QLatin1String("file")).toUtf8(), documentKey(services, token),
                                      services.clock().nowSeconds());
    if (!verified)
        return notFound();
    const auto file = verified->claims.find("file");
    if (file == verified->claims.end() || !file->is_number_integer())
        return notFound();
    auto tx = ctx.transaction(serviceRoleCaller());
    PgParams p;
    const PgResult object = tx.exec("select bucket, path from app.shared_tracking_document(" + p.add(token) + ", " +
                                        p.add(QString::number(file->get<qint64>())) + ")",
                                    p);
    if (object.rows() == 0)
        return notFound();
    try {
        HttpResponse answer = storage.serveChecked(tx, object.text(0, 0), object.text(0, 1), {});
        if (answer.status != 200)
            return notFound();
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
        if (!pageState(ctx, tokenOf(ctx)))
            return guarded(HttpResponse::text(404, "Not found\n"));
        return guarded(HttpResponse::text(200, QByteArray(kPage), "text/html; charset=utf-8"));
    }, {.requireApiKey = false});
    module.router.route("GET", "/track/v1/page.js", [](RequestContext &) {
        return guarded(HttpResponse::text(200, QByteArray(kScript), "text/javascript; charset=utf-8"));
    }, {.requireApiKey = false});
    ServerServices &services = module.services;
    module.router.route("GET", "/track/v1/state", [&services](RequestContext &ctx) {
        const QString token = tokenOf(ctx);
        const std::optional<QByteArray> state = pageState(ctx, token);
        if (!state)
            return notFound();
        return guarded(HttpResponse::json(200, withDocumentLinks(services, services.clock().nowSeconds(), token, *state)));
    }, {.requireApiKey = false});
    module.router.route("GET", "/track/v1/document", [&services, storage = storage::StorageService::of(services)](RequestContext &ctx) {
        return documentFile(ctx, services, *storage);
    }, {.requireApiKey = false});
}

} // namespace quorvane::backend

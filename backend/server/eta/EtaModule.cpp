/*
 * Wires arrival prediction into the server: configuration becomes one EtaSettings, one refresher
 * is built from it, and the on-demand function and the periodic job both hold that refresher. A
 * request passes from the shape of its body to the caller's role and then to the work order's
 * company and truck before a refresh starts. The refresh goes through refreshFollowed, so the
 * target asked for is also picked up by the job's later passes. The settings are moved into the
 * refresher, so they have to be complete before it is made.
 */
#include "eta/EtaModule.h"

#include "core/Config.h"
#include "core/JobRegistry.h"
#include "core/SealingKey.h"
#include "core/ServerServices.h"
#include "db/PgResult.h"
#include "eta/EtaRefresh.h"
#include "functions/FunctionRegistry.h"
#include "gps/EurowagRelay.h"
#include "gps/GpsProviderAccounts.h"
#include "http/RequestContext.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <chrono>
#include <memory>

namespace quorvane::backend {

namespace {

using Json = nlohmann::json;
constexpr char kMonitorJob[] = "eta-monitor";

// The ok flag is false here and true in the success answer, so a client can tell them apart from
// the body alone.
HttpResponse failed(int status, const QString &message)
{
    const Json body{{"ok", false}, {"error", message.toStdString()}};
    return HttpResponse::json(status, QByteArray::fromStdString(body.dump()));
}

// Checked before the text reaches a ::uuid cast in SQL, where malformed text would raise a
// database error instead of a 400 answer.
bool isUuid(const QString &text)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return uuid.match(text).hasMatch();
}

// A missing key and a value that is not a string both come back as an empty string, which isUuid
// then refuses.
QString bodyText(const Json &body, const char *key)
{
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

HttpResponse refreshPredictiveEta(FunctionContext &ctx, const eta::EtaRefresher &refresher)
{
    const Json &body = ctx.body();
    if (!body.is_object())
        return failed(400, QStringLiteral("The request is a JSON object"));
    // The run reason may be left out; when sent, it has to be the string on_demand.
    const auto reason = body.find("runReason");
    if (reason != body.end() && !(reason->is_string() && reason->get<std::string>() == "on_demand"))
        return failed(400, QStringLiteral("Unknown run reason"));
    const QString tripId = bodyText(body, "tripId");
    const QString truckId = bodyText(body, "truckId");
    const auto index = body.find("targetActivityIndex");
    // The tests run left to right, so the index is read only once it is known to exist and to be
    // an integer. The range 0 to 1000 makes the later cast to int lossless; 2.5, -1 and 1001 are
    // refused.
    if (!isUuid(tripId) || !isUuid(truckId) || index == body.end() || !index->is_number_integer()
        || index->get<qint64>() < 0 || index->get<qint64>() > 1000)
        return failed(400, QStringLiteral("tripId, truckId and targetActivityIndex are required"));
    const GpsFunctionCaller caller = gpsFunctionCaller(ctx);
    if (!caller.isOffice())
        return failed(403, QStringLiteral("Only office members of the company can refresh predictions"));
    {
        // The block ends this service-role transaction before the refresh, which opens
        // transactions of its own and waits on outside providers.
        auto asService = ctx.asService();
        PgParams p;
        const PgResult trip = asService.exec("select truck_id::text from public.trips where id = " + p.add(tripId) +
                                                 "::uuid and company_id = " + p.add(caller.companyId) + "::uuid",
                                             p);
        asService.commit();
        // Another company's work order is answered as a missing one.
        if (trip.rows() == 0)
            return failed(404, QStringLiteral("Work order not found"));
        // A work order without a truck is answered like one with a different truck.
        if (trip.isNull(0, 0) || trip.text(0, 0) != truckId)
            return failed(404, QStringLiteral("The truck is not on this work order"));
    }
    // A target that was skipped still gives status 200 with ok true; the reason is found under
    // skippedReasons in the stats.
    eta::EtaRunStats stats;
    refresher.refreshFollowed(ctx.request().db(), {caller.companyId, tripId, truckId, int(index->get<qint64>())}, stats);
    const Json answer{{"ok", true}, {"stats", stats.toJson()}};
    return HttpResponse::json(200, QByteArray::fromStdString(answer.dump()));
}

} // namespace

void registerEtaModule(ModuleContext &module)
{
    ServerServices &services = module.services;
    const Config &config = services.config();
    eta::EtaSettings settings;
    try {
        // Without a configured key file the key is kept as sealing.key in the data directory.
        const QString path = config.sealingKeyFile.isEmpty() ? QDir(config.dataDir).filePath(QStringLiteral("sealing.key"))
                                                             : config.sealingKeyFile;
        settings.key = std::make_shared<const SealingKey>(SealingKey::loadOrCreate(path));
    } catch (const std::exception &error) {
        // Without the key no stored login opens: every target is skipped for its position.
        qWarning().noquote() << "eta: the sealing key is unavailable:" << error.what();
    }
    EurowagSettings eurowag;
    eurowag.host = QUrl(config.eurowagHost.trimmed());
    eurowag.timeout = std::chrono::milliseconds(config.gpsRelayTimeoutMs);
    settings.relay = std::make_shared<EurowagRelay>(eurowag);
    // A blank host becomes an empty URL after trimming, and rangeGpsPosition takes that as no
    // provider to ask.
    settings.gps.rangeGps = QUrl(config.rangeGpsHost.trimmed());
    settings.gps.advanceGps = QUrl(config.advanceGpsHost.trimmed());
    settings.gps.timeout = std::chrono::milliseconds(config.gpsRelayTimeoutMs);
    settings.ptvHost = QUrl(config.ptvHost.trimmed());
    settings.ptvKey = config.ptvApiKey;
    settings.tomTomHost = QUrl(config.tomTomHost.trimmed());
    settings.tomTomKey = config.tomTomApiKey;
    settings.hereRouting = config.hereRouting != 0;
    settings.hereHost = QUrl(config.hereHost.trimmed());
    settings.hereKey = config.hereApiKey;
    settings.google = googleSettingsOf(config);
    const auto refresher = std::make_shared<eta::EtaRefresher>(services, std::move(settings));

    // Access::User lets in signed-in callers; the office role is checked inside
    // refreshPredictiveEta.
    FunctionRegistry::of(services).add(QStringLiteral("refresh-predictive-eta"), FunctionRegistry::Access::User,
                                       [refresher](FunctionContext &ctx) { return refreshPredictiveEta(ctx, *refresher); });
    // Every --eta-monitor-interval-s seconds.
    services.jobs().every(QString::fromLatin1(kMonitorJob), std::chrono::seconds(config.etaMonitorIntervalSeconds),
                          [refresher](JobRegistry::Context &job) { return refresher->monitor(job.connection); });
}

} // namespace quorvane::backend

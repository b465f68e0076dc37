#include "tachograph/data/TachoSync.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/FunctionsClient.h"
#include "core/backend/RestQuery.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Instant.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace quorvane {
namespace tachoSyncTexts {
constexpr TextPair done{"Tachograph sync completed: %1 days updated using %2 API calls.",
    "Синхронизирането на тахографа завърши: обновени дни — %1; API заявки — %2."};
constexpr TextPair current{"Tachograph data is already current. The 15-minute sync cooldown is active.",
    "Данните от тахографа вече са актуални. Активен е 15-минутният интервал между синхронизациите."};
constexpr TextPair eurowagSuspended{"Eurowag data is temporarily unavailable.", "Данните от Eurowag временно не са достъпни."};
constexpr TextPair syncError{"SYNC ERROR", "ГРЕШКА ПРИ СИНХРОНИЗАЦИЯ"};
constexpr TextPair noVehicles{"No linked vehicles", "Няма свързани превозни средства"};
constexpr TextPair noSync{"No completed sync", "Няма завършена синхронизация"};
constexpr TextPair stale{"STALE", "СТАРО"};
constexpr TextPair upToDate{"CURRENT", "АКТУАЛНО"};
constexpr TextPair historyAvailable{"Activity history supported", "Поддържа история на дейностите"};
constexpr TextPair liveOnly{"Live snapshots only; activity history unavailable",
    "Само моментни данни; история на дейностите не е налична"};
constexpr TextPair notEntitled{"Activity history is not enabled on this provider account",
    "Историята на дейностите не е активирана за този GPS акаунт"};
constexpr TextPair nextUpdate{"Next update", "Следващо обновяване"};
} // namespace tachoSyncTexts

namespace {

int countOf(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number())
        return 0;
    return int(std::trunc(it->get<double>()));
}

std::optional<QString> textOf(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QString providerName(const QString& provider)
{
    if (provider == u"range_gps")
        return QStringLiteral("RangeGPS");
    if (provider == u"advance_gps")
        return QStringLiteral("AdvanceGPS");
    if (provider == u"eurowag")
        return QStringLiteral("Eurowag");
    return QStringLiteral("GPS");
}

QString shortLocalTime(Instant instant, Language language)
{
    const QLocale locale(language == Language::english ? QLocale::English : QLocale::Bulgarian);
    return locale.toString(instant.toDateTime().toLocalTime(), QStringLiteral("dd MMM HH:mm"));
}

} // namespace

TachoSyncResult tachoSyncResultFromJson(const Json& body)
{
    const Json object = body.is_null() ? Json::object() : body;
    if (!object.is_object())
        throw FormatError(QStringLiteral("Tachograph sync answered without an object"));
    return TachoSyncResult{.accountsProcessed = countOf(object, "accountsProcessed"),
        .recordsUpserted = countOf(object, "recordsUpserted"),
        .apiCalls = countOf(object, "apiCalls"),
        .skippedAccounts = countOf(object, "skippedAccounts")};
}

QString tachoSyncFailureText(int httpStatus, const Json& body)
{
    const Json object = body.is_object() ? body : Json::object();
    const int failed = countOf(object, "failedAccounts");
    if (failed >= 1)
        return QStringLiteral("Tachograph sync failed for %1 provider account(s).").arg(failed);
    if (const std::optional<QString> error = textOf(object, "error"))
        return *error;
    return QStringLiteral("Tachograph sync failed (%1).").arg(httpStatus);
}

QCoro::Task<TachoSyncResult> syncTachographNow(BackendClient& client)
{
    Json body = Json::object();
    body["runReason"] = std::string("on_demand");
    std::optional<FunctionResponse> answer;
    std::optional<QString> refusal;
    try {
        answer = co_await client.functions().invoke(QStringLiteral("sync-tachograph"), std::move(body));
    } catch (const FunctionException& error) {
        refusal = tachoSyncFailureText(error.httpStatus(), error.body());
    }
    if (refusal)
        throw FormatError(*refusal);
    co_return tachoSyncResultFromJson(answer->data);
}

QCoro::Task<QList<TachoSyncHealthRow>> fetchTachoSyncHealth(BackendClient& client, QString companyId)
{
    Json arguments = Json::object();
    arguments["p_company_id"] = companyId.toStdString();
    const Json rows = co_await client.rpc(QStringLiteral("get_tacho_sync_health"), std::move(arguments)).execute();
    QList<TachoSyncHealthRow> out;
    if (!rows.is_array())
        throw FormatError(QStringLiteral("Tachograph sync health answered without a list"));
    for (const Json& row : rows) {
        if (!row.is_object())
            continue;
        out.append(TachoSyncHealthRow{.provider = textOf(row, "provider").value_or(QString()),
            .status = textOf(row, "status"),
            .reason = textOf(row, "reason"),
            .finishedAt = textOf(row, "finished_at"),
            .nextSyncAt = textOf(row, "next_sync_at"),
            .historicalCapability = textOf(row, "historical_capability")});
    }
    co_return out;
}

QString tachoSyncHealthLine(const TachoSyncHealthRow& row, Instant now, Language language)
{
    using namespace tachoSyncTexts;
    std::optional<Instant> finished;
    if (row.finishedAt)
        finished = Instant::parseIso(*row.finishedAt);
    constexpr qint64 staleAfterMicros = 30LL * 3600 * 1000000;
    const bool isStale = !finished || now.toUtc().microsSinceEpoch() - finished->toUtc().microsSinceEpoch() > staleAfterMicros;
    TextPair state = upToDate;
    if (row.reason == u"eurowag_api_temporarily_suspended")
        state = eurowagSuspended;
    else if (row.status == u"failed")
        state = syncError;
    else if (row.reason == u"no_linked_vehicles")
        state = noVehicles;
    else if (!row.status)
        state = noSync;
    else if (row.status == u"skipped" || isStale)
        state = stale;
    TextPair capability = noSync;
    if (row.historicalCapability == u"available")
        capability = historyAvailable;
    else if (row.historicalCapability == u"live_only")
        capability = liveOnly;
    else if (row.historicalCapability == u"not_entitled")
        capability = notEntitled;
    QString line = providerName(row.provider) + QStringLiteral(" · ") + state.pick(language) + QStringLiteral(" · ")
                   + capability.pick(language);
    if (finished)
        line += QStringLiteral(" · ") + shortLocalTime(*finished, language);
    if (row.nextSyncAt) {
        if (const std::optional<Instant> next = Instant::parseIso(*row.nextSyncAt))
            line += u'\n' + nextUpdate.pick(language) + QStringLiteral(": ") + shortLocalTime(*next, language);
    }
    return line;
}

QString tachoSyncDoneText(const TachoSyncResult& result, Language language)
{
    using namespace tachoSyncTexts;
    if (result.accountsProcessed == 0 && result.skippedAccounts > 0)
        return current.pick(language);
    return done.pick(language).arg(result.recordsUpserted).arg(result.apiCalls);
}

} // namespace quorvane

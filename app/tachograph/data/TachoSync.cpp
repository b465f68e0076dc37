/*
 * Starts a tachograph sync, reads how the syncs are doing, and words both for the user.
 * syncTachographNow calls the backend function and its result goes to tachoSyncDoneText;
 * fetchTachoSyncHealth gives rows that tachoSyncHealthLine words one by one; loadSyncRunById gives
 * the notice that tachoSyncRunNoticeLines turns into lines. Times stay as text in the health rows
 * and are parsed only when worded, while a notice already holds instants. An answer that should be
 * a list and is not raises a FormatError, except in the account lookup, which merely adds detail.
 */
#include "tachograph/data/TachoSync.h"

#include "core/shell/CommonTexts.h"
#include "tachograph/api/TachoSyncRunNotice.h"
#include "tachograph/data/TachoSnapshots.h"
#include "tachograph/data/TachographSharedTexts.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/FunctionsClient.h"
#include "core/backend/RestQuery.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Instant.h"
#include "core/runtime/JsonReader.h"
#include "core/util/Guards.h"
#include "core/util/SofiaTime.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace quorvane {
namespace tachoSyncTexts {
// Both languages need both markers: tachoSyncDoneText fills %1 with the updated days and %2 with
// the API calls.
constexpr TextPair done{"Tachograph sync completed: %1 days updated using %2 API calls.",
    "Синхронизирането на тахографа завърши: обновени дни — %1; API заявки — %2."};
constexpr TextPair current{"Tachograph data is already current. The 15-minute sync cooldown is active.",
    "Данните от тахографа вече са актуални. Активен е 15-минутният интервал между синхронизациите."};
constexpr TextPair eurowagSuspended{"Eurowag data is temporarily unavailable.", "Данните от Eurowag временно не са достъпни."};
constexpr TextPair noVehicles{"No linked vehicles", "Няма свързани превозни средства"};
// Also the starting text for a capability or a run status that matches none of the known values.
constexpr TextPair noSync{"No completed sync", "Няма завършена синхронизация"};
constexpr TextPair historyAvailable{"Activity history supported", "Поддържа история на дейностите"};
constexpr TextPair liveOnly{"Live snapshots only; activity history unavailable",
    "Само моментни данни; история на дейностите не е налична"};
constexpr TextPair notEntitled{"Activity history is not enabled on this provider account",
    "Историята на дейностите не е активирана за този GPS акаунт"};
constexpr TextPair nextUpdate{"Next update", "Следващо обновяване"};
} // namespace tachoSyncTexts

namespace {

QString shortLocalTime(Instant instant, Language language)
{
    const QLocale locale(language == Language::english ? QLocale::English : QLocale::Bulgarian);
    return locale.toString(sofiaWallDateTime(instant), QStringLiteral("dd MMM HH:mm"));
}

} // namespace

TachoSyncResult TachoSyncResult::jsonNotAnObject(const Json& body)
{
    // A null body counts as a result with its fields at their defaults; an array, a text or a
    // number is refused.
    if (!body.is_null())
        throw FormatError(QStringLiteral("Tachograph sync answered without an object"));
    return TachoSyncResult{};
}

QString tachoSyncFailureText(int httpStatus, const Json& body)
{
    const Json object = body.is_object() ? body : Json::object();
    // The count of failed accounts outranks the body's error text, and the HTTP status is the last
    // resort. {"failedAccounts":2,"error":"x"} names 2 accounts; a null body with status 500 gives
    // "Tachograph sync failed (500)."
    const int failed = int(JsonReader(object).integer("failedAccounts", JsonReader::IntegerOf::wholePartOfAnyNumber).value_or(0));
    if (failed >= 1)
        return QStringLiteral("Tachograph sync failed for %1 provider account(s).").arg(failed);
    if (const std::optional<QString> error = JsonReader(object).text("error"))
        return *error;
    return QStringLiteral("Tachograph sync failed (%1).").arg(httpStatus);
}

QCoro::Task<TachoSyncResult> syncTachographNow(BackendClient& client)
{
    Json body = Json::object();
    body["runReason"] = std::string("on_demand");
    std::optional<FunctionResponse> answer;
    std::optional<QString> refusal;
    // Only a FunctionException is reworded; other exceptions reach the caller unchanged.
    try {
        answer = co_await client.functions().invoke(QStringLiteral("sync-tachograph"), std::move(body));
    } catch (const FunctionException& error) {
        refusal = tachoSyncFailureText(error.httpStatus(), error.body());
    }
    // Thrown once the handler has ended. Past this point answer holds a value, because the call
    // either filled it or led to a refusal.
    if (refusal)
        throw FormatError(*refusal);
    co_return records::fromJson<TachoSyncResult>(answer->data);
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
        // An entry that is no object is passed over, so it does not cost the user the other
        // providers' rows.
        if (!row.is_object())
            continue;
        const JsonReader fields(row);
        // Absent fields stay empty optionals rather than empty texts; tachoSyncHealthLine relies
        // on this to tell a provider that has no status yet.
        out.append(TachoSyncHealthRow{.provider = fields.textOr("provider"),
            .status = fields.text("status"),
            .reason = fields.text("reason"),
            .finishedAt = fields.text("finished_at"),
            .nextSyncAt = fields.text("next_sync_at"),
            .historicalCapability = fields.text("historical_capability")});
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
    // Without a readable finish time the row counts as stale. Otherwise the limit is strict:
    // exactly 30 hours is still current, one microsecond more is stale.
    const bool isStale = !finished || now.toUtc().microsSinceEpoch() - finished->toUtc().microsSinceEpoch() > staleAfterMicros;
    TextPair state = tachographSharedTexts::current;
    // The first match wins, so the order carries meaning. A suspended Eurowag API is named even
    // when the status is failed, and a failure hides the reason no_linked_vehicles. Age comes
    // last: a "success" finished 31 hours ago reads as stale, but a failed one of the same age
    // still reads as an error. An empty optional equals none of these texts.
    if (row.reason == u"eurowag_api_temporarily_suspended")
        state = eurowagSuspended;
    else if (row.status == u"failed")
        state = tachographSharedTexts::syncError;
    else if (row.reason == u"no_linked_vehicles")
        state = noVehicles;
    else if (!row.status)
        state = noSync;
    else if (row.status == u"skipped" || isStale)
        state = tachographSharedTexts::stale;
    TextPair capability = noSync;
    if (row.historicalCapability == u"available")
        capability = historyAvailable;
    else if (row.historicalCapability == u"live_only")
        capability = liveOnly;
    else if (row.historicalCapability == u"not_entitled")
        capability = notEntitled;
    // A finished row reads like "RangeGPS · No linked vehicles · Activity history supported · 05
    // Mar 08:30", with the next update on a second line if its time parses.
    QString line = tachoSnapshotProviderLabel(row.provider) + QStringLiteral(" · ") + state.pick(language) + QStringLiteral(" · ")
                   + capability.pick(language);
    if (finished)
        line += QStringLiteral(" · ") + shortLocalTime(*finished, language);
    if (row.nextSyncAt) {
        if (const std::optional<Instant> next = Instant::parseIso(*row.nextSyncAt))
            line += u'\n' + nextUpdate.pick(language) + QStringLiteral(": ") + shortLocalTime(*next, language);
    }
    return line;
}

QStringList tachoSyncRunNoticeLines(const TachoSyncRunNotice& run, Language language)
{
    using namespace tachoSyncTexts;
    const std::pair<const char16_t*, TextPair> states[] = {{u"failed", tachographSharedTexts::syncError}, {u"partial", commonTexts::tachographSyncPartiallyCompleted}, {u"success", tachographSharedTexts::current}};
    // Kept when the status is none of the three above, for instance for a run still under way.
    TextPair state = noSync;
    for (const auto& [status, text] : states)
        if (run.status == QStringView(status))
            state = text;
    QStringList lines{run.label + QStringLiteral(" · ") + state.pick(language)};
    // The start time stands in for a run without a finish time; with neither, the line is left
    // out.
    if (const std::optional<Instant> at = run.finishedAt ? run.finishedAt : run.startedAt) {
        const QLocale locale(language == Language::english ? QLocale::English : QLocale::Bulgarian);
        lines << locale.toString(sofiaWallDateTime(*at), QStringLiteral("dd MMM yyyy HH:mm"));
    }
    // A message of blanks alone adds no line, not even the fallback text.
    if (run.errorMessage && !run.errorMessage->trimmed().isEmpty())
        lines << safeNotificationErrorText(run.errorMessage, commonTexts::syncFallback.pick(language));
    return lines;
}

QString tachoSyncDoneText(const TachoSyncResult& result, Language language)
{
    using namespace tachoSyncTexts;
    // Accounts that were all skipped mean the cooldown held the sync back. With 0 processed and 2
    // skipped this text is shown; with 0 and 0 the completed text follows, with its counts.
    if (result.accountsProcessed == 0 && result.skippedAccounts > 0)
        return current.pick(language);
    // Each arg replaces the lowest marker left, so the days must be passed before the calls.
    return done.pick(language).arg(result.recordsUpserted).arg(result.apiCalls);
}

QCoro::Task<std::optional<TachoSyncRunNotice>> loadSyncRunById(BackendClient& client, QString companyId, QString syncRunId)
{
    // Ids that are not UUIDs give no notice and send no request.
    if (!isUuid(std::optional<QString>(syncRunId)) || !isUuid(std::optional<QString>(companyId)))
        co_return std::nullopt;
    const Json rows = co_await client.from(QStringLiteral("tacho_sync_runs"))
                                 .select(QStringLiteral("id,provider_account_id,provider,status,started_at,finished_at,error_message"))
                                 .eq(QStringLiteral("company_id"), companyId)
                                 .eq(QStringLiteral("id"), syncRunId)
                                 .limit(1)
                                 .execute();
    if (!rows.is_array())
        throw FormatError(QStringLiteral("Tachograph sync run answered without a list"));
    // Since the query is bound to the company, another company's run looks the same here as one
    // that does not exist: no notice, and no error.
    if (rows.empty() || !rows.front().is_object())
        co_return std::nullopt;
    const Json& run = rows.front();
    // The run names its account; the account gives the provider and its label.
    QString provider = JsonReader(run).textOr("provider");
    QString accountLabel;
    if (const std::optional<QString> accountId = JsonReader(run).text("provider_account_id"); accountId && isUuid(accountId)) {
        const Json accounts = co_await client.from(QStringLiteral("gps_geofence_accounts"))
                                         .select(QStringLiteral("provider,label"))
                                         .eq(QStringLiteral("company_id"), companyId)
                                         .eq(QStringLiteral("id"), *accountId)
                                         .limit(1)
                                         .execute();
        // An unusable account answer is tolerated: the provider from the run itself stays and the
        // label remains empty. A request that throws still ends the whole load.
        if (accounts.is_array() && !accounts.empty() && accounts.front().is_object()) {
            provider = JsonReader(accounts.front()).text("provider").value_or(provider);
            accountLabel = JsonReader(accounts.front()).textOr("label").trimmed();
        }
    }
    QString label = tachoSnapshotProviderLabel(provider);
    if (!accountLabel.isEmpty())
        label += QStringLiteral(" · ") + accountLabel;
    // Missing and unreadable times both become empty. The captured run points into rows, which the
    // coroutine keeps until it returns.
    const auto instantOf = [&run](const char* key) -> std::optional<Instant> {
        const std::optional<QString> text = JsonReader(run).text(key);
        return text ? Instant::parseIso(*text) : std::nullopt;
    };
    co_return TachoSyncRunNotice{.id = JsonReader(run).text("id").value_or(syncRunId),
        .status = JsonReader(run).textOr("status"),
        .label = label,
        .startedAt = instantOf("started_at"),
        .finishedAt = instantOf("finished_at"),
        .errorMessage = JsonReader(run).text("error_message")};
}

QString safeNotificationErrorText(const std::optional<QString>& text, const QString& fallback)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return fallback;
    // Only the comparison uses the lower-case copy, so the listed fragments must be lower-case
    // themselves, and a text that passes keeps its capitals. "Duplicate key value" gives the
    // fallback, "Timeout" comes back as it is.
    const QString lower = trimmed.toLower();
    for (const char* technical : {"duplicate key", "unique constraint", "violates constraint", "postgrest", "sqlstate"})
        if (lower.contains(QLatin1StringView(technical)))
            return fallback;
    return trimmed;
}

} // namespace quorvane

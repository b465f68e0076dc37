/*
 * Works out which screen a notification leads to by checking that the rows it names exist, and
 * writes that screen's route. NotificationTargetResolver takes the ids from the item, lets through
 * only UUIDs and asks its source for rows of the given company. The source builds findings and
 * sync runs on top of fetchCompanyRow, which the backend source answers with a time-limited query.
 * A missing row ends as no target, whereas a timeout or a row without a required field is thrown,
 * so callers can tell the cases apart. Between look-ups a lifetime ticket is tested, because the
 * objects may be gone after a wait.
 */
#include "messaging/NotificationTargets.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/TimeLimit.h"
#include "core/runtime/OwnerGone.h"
#include "core/util/Guards.h"

#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <memory>
#include <utility>

namespace quorvane {

namespace {

// The trimmed text under `key` of the item's data; none for anything else.
std::optional<QString> dataId(const Json& data, const char* key)
{
    // Link rows from linkedTripIds come through here as well as item data, so a value that is not
    // an object gives none.
    if (!data.is_object())
        return std::nullopt;
    const auto value = data.find(key);
    // Ids are not converted: a number under the key counts as no id.
    if (value == data.end() || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>()).trimmed();
}

// Malformed ids end here as none, so the resolver treats them like missing ones and sends no query
// for them.
std::optional<QString> usable(std::optional<QString> id)
{
    if (!isUuid(id))
        return std::nullopt;
    return id;
}

QCoro::Task<Json> readWithin(RestQuery query, Clock& clock)
{
    // The reading shares ownership of the answer, so it would still have a valid place to write to
    // if it outlasted this function.
    auto answer = std::make_shared<Json>();
    // The lambda captures nothing and takes its state as parameters. Parameters are kept in the
    // coroutine's frame, whereas captures would die with the temporary lambda while the coroutine
    // is suspended.
    auto reading = [](RestQuery q, std::shared_ptr<Json> into) -> QCoro::Task<void> {
        *into = co_await q.execute();
    }(std::move(query), answer);
    const bool read = co_await waitWithin(std::move(reading), clock, BackendNotificationTargetSource::kReadLimit);
    // Throwing keeps a slow answer apart from a missing row, which the callers report as none.
    if (!read)
        throw TimeoutError(QStringLiteral("The notification's target did not load in time."),
                           BackendNotificationTargetSource::kReadLimit);
    co_return *answer;
}

// The row's text under `key`, or none.
std::optional<QString> rowText(const Json& row, const char* key)
{
    // Unlike dataId, this keeps the text untrimmed; null and numbers count as none.
    const auto value = row.find(key);
    if (value == row.end() || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

// Throws FormatError for a missing or non-string value, for example "The compliance finding has no
// subject_id." An empty string passes.
QString requiredText(const Json& row, const char* key, const char* what)
{
    std::optional<QString> text = rowText(row, key);
    if (!text)
        throw FormatError(QStringLiteral("The %1 has no %2.").arg(QLatin1String(what), QLatin1String(key)));
    return *text;
}

// A missing time and one that does not parse both give none; requiredInstant turns either into an
// error.
std::optional<Instant> rowInstant(const Json& row, const char* key)
{
    const std::optional<QString> text = rowText(row, key);
    return text ? Instant::parseIso(*text) : std::nullopt;
}

Instant requiredInstant(const Json& row, const char* key, const char* what)
{
    std::optional<Instant> at = rowInstant(row, key);
    if (!at)
        throw FormatError(QStringLiteral("The %1 has no readable %2.").arg(QLatin1String(what), QLatin1String(key)));
    return *at;
}

std::optional<qint64> rowMinutes(const Json& row, const char* key)
{
    const auto value = row.find(key);
    if (value == row.end() || !value->is_number())
        return std::nullopt;
    // Fractions are rounded to the nearest minute, halves away from zero: 90.5 becomes 91. A
    // number stored as a string was already turned away above.
    return qint64(std::llround(value->get<double>()));
}

} // namespace

// A missing or unknown provider keeps the plain "GPS". The label is trimmed, so " Main " gives
// "GPS · Main", and a blank one adds no separator.
QString tachoSyncProviderLabel(const std::optional<QString>& provider, const QString& label)
{
    QString out = QStringLiteral("GPS");
    if (provider == u"range_gps")
        out = QStringLiteral("RangeGPS");
    else if (provider == u"advance_gps")
        out = QStringLiteral("AdvanceGPS");
    else if (provider == u"eurowag")
        out = QStringLiteral("Eurowag");
    const QString trimmed = label.trimmed();
    if (!trimmed.isEmpty())
        out += QStringLiteral(" · ") + trimmed;
    return out;
}

QCoro::Task<std::optional<TachoSyncRunSummary>> NotificationTargetSource::loadSyncRun(QString companyId, QString runId)
{
    // The ticket is taken before the first wait, so that afterwards it can tell whether this
    // source still lives.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const std::optional<Json> run = co_await fetchCompanyRow(QStringLiteral("tacho_sync_runs"), companyId, runId,
        QStringLiteral("id,provider_account_id,status,started_at,finished_at,error_message"));
    // Returning none uses no member, so it can come before the lifetime test; the next look-up
    // goes through the source and cannot.
    if (!run)
        co_return std::nullopt;
    if (!alive)
        throw OwnerGoneError();
    // The account only serves the label. If the run names none, or its row is missing, the run is
    // still returned with the plain provider label.
    std::optional<Json> account;
    if (const std::optional<QString> accountId = rowText(*run, "provider_account_id"))
        account = co_await fetchCompanyRow(QStringLiteral("gps_geofence_accounts"), companyId, *accountId,
                                           QStringLiteral("provider,label"));
    std::optional<QString> provider;
    QString label;
    if (account) {
        provider = rowText(*account, "provider");
        label = rowText(*account, "label").value_or(QString());
    }
    // The status is required and its absence throws; the times and the error message may be none.
    co_return TachoSyncRunSummary{.id = runId,
        .status = requiredText(*run, "status", "synchronisation run"),
        .providerLabel = tachoSyncProviderLabel(provider, label),
        .startedAt = rowInstant(*run, "started_at"),
        .finishedAt = rowInstant(*run, "finished_at"),
        .errorMessage = rowText(*run, "error_message")};
}

QCoro::Task<std::optional<TachoComplianceFinding>> NotificationTargetSource::loadFinding(QString companyId,
                                                                                        QString findingId)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const std::optional<Json> row = co_await fetchCompanyRow(QStringLiteral("tacho_compliance_findings"), companyId,
        findingId,
        QStringLiteral("id,subject_id,rule_code,severity,assessment,title,description,period_start,period_end,"
                       "measured_minutes,limit_minutes,status,created_at"));
    if (!row)
        co_return std::nullopt;
    const char* what = "compliance finding";
    const QString subjectId = requiredText(*row, "subject_id", what);
    TachoComplianceFinding finding{.id = findingId,
        .subjectId = subjectId,
        .subjectName = QString(),
        .ruleCode = rowText(*row, "rule_code").value_or(QStringLiteral("UNKNOWN")),
        .severity = rowText(*row, "severity").value_or(QStringLiteral("warning")),
        .assessment = rowText(*row, "assessment").value_or(QStringLiteral("potential")),
        .periodStart = requiredInstant(*row, "period_start", what),
        .periodEnd = requiredInstant(*row, "period_end", what),
        .measuredMinutes = rowMinutes(*row, "measured_minutes"),
        .limitMinutes = rowMinutes(*row, "limit_minutes"),
        .status = requiredText(*row, "status", what)};
    // The value is dropped and the call made for its check: a row without a readable created_at is
    // rejected like one without a period.
    requiredInstant(*row, "created_at", what);
    if (!alive)
        throw OwnerGoneError();
    const std::optional<Json> subject = co_await fetchCompanyRow(QStringLiteral("tacho_subjects"), companyId, subjectId,
                                                                 QStringLiteral("display_name"));
    // A missing subject row leaves the name empty and does not lose the finding.
    if (subject)
        finding.subjectName = rowText(*subject, "display_name").value_or(QString());
    co_return finding;
}

QCoro::Task<std::optional<Json>> BackendNotificationTargetSource::fetchCompanyRow(QString table, QString companyId,
                                                                                  QString id, QString columns)
{
    RestQuery query = m_client.from(table);
    // Both filters must match, so a row of another company looks the same as one that does not
    // exist.
    query.select(columns).eq(QStringLiteral("company_id"), companyId).eq(QStringLiteral("id"), id).maybeSingle();
    const Json row = co_await readWithin(std::move(query), m_clock);
    std::optional<Json> found;
    // An answer that is not a JSON object is passed on as none.
    if (row.is_object())
        found = row;
    co_return found;
}

QCoro::Task<QStringList> BackendNotificationTargetSource::linkedTripIds(QString companyId, QString truckId,
                                                                        QString geofenceId)
{
    RestQuery query = m_client.from(QStringLiteral("trip_geofence_links"));
    // One row more than the limit is asked for, so that a full answer can be told from one that
    // was cut off.
    query.select(QStringLiteral("trip_id"))
        .eq(QStringLiteral("company_id"), companyId)
        .eq(QStringLiteral("truck_id"), truckId)
        .eq(QStringLiteral("geofence_id"), geofenceId)
        .limit(kLinkLimit + 1);
    const Json rows = co_await readWithin(std::move(query), m_clock);
    QStringList trips;
    // Past the limit the list is returned empty, not partial: a cut list might show a single trip
    // where there are several, and resolve would then open that trip.
    if (!rows.is_array() || rows.size() > std::size_t(kLinkLimit))
        co_return trips;
    // Several links may name the same trip. Links to A, A and B give A and B, in order of first
    // appearance, and two links to A count as one trip for resolve.
    QSet<QString> seen;
    for (const Json& row : rows) {
        const std::optional<QString> trip = dataId(row, "trip_id");
        if (trip && !seen.contains(*trip)) {
            seen.insert(*trip);
            trips.append(*trip);
        }
    }
    co_return trips;
}

QCoro::Task<bool> NotificationTargetResolver::exists(QString table, QString companyId, QString id)
{
    const std::optional<Json> row = co_await m_source.fetchCompanyRow(std::move(table), std::move(companyId),
                                                                      std::move(id), QStringLiteral("id"));
    co_return row.has_value();
}

// Gives a target only when the id is a UUID and the company has such a trip; otherwise none.
QCoro::Task<std::optional<NotificationTarget>> NotificationTargetResolver::tripTarget(QString companyId,
                                                                                      std::optional<QString> tripId)
{
    const std::optional<QString> trip = usable(std::move(tripId));
    if (!trip)
        co_return std::nullopt;
    if (!co_await exists(QStringLiteral("trips"), companyId, *trip))
        co_return std::nullopt;
    co_return NotificationTarget{NotificationDestinationKind::trip, *trip, std::nullopt};
}

QCoro::Task<std::optional<NotificationTarget>> NotificationTargetResolver::resolve(NotificationItem item, QString companyId)
{
    // Each look-up after the first goes through the resolver and its source only while they live.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // The reference stays valid across the waits, because `item` is a by-value parameter and lives
    // in the coroutine's frame.
    const QString& type = item.type;
    if (type == u"traffic_ban_alert") {
        auto target = tripTarget(companyId, dataId(item.data, "trip_id"));
        co_return co_await std::move(target);
    }
    if (type == u"predictive_eta_late") {
        // The id is accepted with or without its prefix, but what remains must be a UUID.
        QString alertId = item.id;
        if (alertId.startsWith(u"predictive-eta:"))
            alertId = alertId.mid(int(qstrlen("predictive-eta:")));
        if (!isUuid(alertId))
            co_return std::nullopt;
        // The alert's row is read again: the item's own trip id may be stale.
        const std::optional<Json> alert = co_await m_source.fetchCompanyRow(QStringLiteral("gps_eta_late_alerts"),
            companyId, alertId, QStringLiteral("trip_id"));
        if (!alert)
            co_return std::nullopt;
        if (!alive)
            throw OwnerGoneError();
        auto target = tripTarget(companyId, dataId(*alert, "trip_id"));
        co_return co_await std::move(target);
    }
    if (type == u"geofence_alert") {
        const std::optional<QString> truck = usable(dataId(item.data, "truck_id"));
        const std::optional<QString> geofence = usable(dataId(item.data, "geofence_id"));
        if (!truck || !geofence)
            co_return std::nullopt;
        // The truck and the geofence must both exist before the links are read, as the map target
        // at the end relies on both.
        if (!co_await exists(QStringLiteral("trucks"), companyId, *truck))
            co_return std::nullopt;
        if (!alive)
            throw OwnerGoneError();
        if (!co_await exists(QStringLiteral("geofences"), companyId, *geofence))
            co_return std::nullopt;
        if (!alive)
            throw OwnerGoneError();
        const QStringList trips = co_await m_source.linkedTripIds(companyId, *truck, *geofence);
        // Only a single linked trip is opened. With none, with several, or when that one trip no
        // longer exists, the target is the map with the truck and geofence.
        if (trips.size() == 1) {
            if (!alive)
                throw OwnerGoneError();
            auto single = tripTarget(companyId, trips.first());
            if (std::optional<NotificationTarget> target = co_await std::move(single))
                co_return target;
        }
        co_return NotificationTarget{NotificationDestinationKind::gps, *truck, *geofence};
    }
    if (type == u"tacho_compliance") {
        const std::optional<QString> finding = usable(dataId(item.data, "finding_id"));
        if (!finding)
            co_return std::nullopt;
        // The whole finding is read though only its presence is used, so a row lacking a required
        // field throws here, before a navigation.
        if (!co_await m_source.loadFinding(companyId, *finding))
            co_return std::nullopt;
        co_return NotificationTarget{NotificationDestinationKind::finding, *finding, std::nullopt};
    }
    if (type == u"tacho_sync") {
        const std::optional<QString> run = usable(dataId(item.data, "sync_run_id"));
        if (!run)
            co_return std::nullopt;
        // As with findings, the run is read in full and then dropped; one without a status throws.
        if (!co_await m_source.loadSyncRun(companyId, *run))
            co_return std::nullopt;
        co_return NotificationTarget{NotificationDestinationKind::syncRun, *run, std::nullopt};
    }
    // A type with no branch above has no target.
    co_return std::nullopt;
}

QString notificationTargetRoute(const NotificationTarget& target)
{
    switch (target.kind) {
    case NotificationDestinationKind::trip:
        return QStringLiteral("/transport/work-orders/edit-trip/") + target.id;
    case NotificationDestinationKind::gps: {
        QUrlQuery query;
        // The value is percent-encoded first so that special characters cannot split the query.
        // UUIDs consist of hex digits and hyphens, which the encoding leaves unchanged.
        query.addQueryItem(QStringLiteral("truckId"), QString::fromLatin1(QUrl::toPercentEncoding(target.id)));
        if (target.geofenceId)
            query.addQueryItem(QStringLiteral("geofenceId"),
                               QString::fromLatin1(QUrl::toPercentEncoding(*target.geofenceId)));
        return QStringLiteral("/gps/dashboard?") + query.toString(QUrl::FullyEncoded);
    }
    // The id is appended as it stands, here and for sync runs, which relies on the resolver having
    // accepted only UUIDs.
    case NotificationDestinationKind::finding:
        return QStringLiteral("/tacho?findingId=") + target.id;
    case NotificationDestinationKind::syncRun:
        return QStringLiteral("/tacho?syncRunId=") + target.id;
    }
    // Reached only by a kind without a case above; the route is then empty.
    return {};
}

} // namespace quorvane

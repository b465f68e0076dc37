/*
 * Downloads the traffic-ban calendar, checks it and replaces the cached row in the database in one
 * statement. refreshTrafficBanCalendar drives the steps: fetchCalendar brings the bytes, the
 * parser limits their nesting, and checkCalendar tests the shape and derives the date range and
 * entry count stored beside the payload. Each step reports a bad source or answer by throwing
 * RefreshError, which is caught at the end and turned into a report. The write comes last, so a
 * refused calendar leaves the stored row untouched.
 */
#include "trafficbans/TrafficBanRefresh.h"

#include "core/OutsideCall.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgParams.h"
#include "db/PgResult.h"

#include <QDateTime>
#include <QDebug>
#include <QTimeZone>

#include <chrono>

namespace quorvane::backend::trafficbans {

namespace {

// The calendar is a flat list of days; anything nested deeper is not a calendar, and refusing it
// early keeps a hostile answer from exhausting the parser's stack.
constexpr int kMaxJsonDepth = 16;

// Accepts a bare date or one followed by a time: "2025-01-06" and "2025-01-06T00:00:00Z" both give
// 6 January, while "2025-01-0612" is refused. What follows the separator is neither checked nor
// used, so an offset does not move the day.
std::optional<QDate> isoDate(const nlohmann::json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid() || (text.size() > 10 && text.at(10) != u'T' && text.at(10) != u' '))
        return std::nullopt;
    return date;
}

} // namespace

QByteArray fetchCalendar(const QUrl &source, int timeoutMs)
{
    if (!isWebAddress(source))
        throw RefreshError("the traffic-ban source is not an http or https address");
    OutsideRequest call;
    call.url = source;
    call.setHeader("User-Agent", "quorvane-backend");
    // The silence limit alone would let a trickling source hold the job: the deadline bounds the
    // whole answer.
    call.deadline = std::chrono::milliseconds(timeoutMs);
    call.silence = std::chrono::milliseconds(timeoutMs);
    call.maxAnswerBytes = kMaxCalendarBytes;
    call.maxRedirects = 3;
    // The job may be called from a server worker, whose loop must not run other requests' events
    // in the middle of this one.
    call.ownThread = true;
    const OutsideAnswer answer = outsideCall(call);
    // The particular causes are tested before the general one, so the report names the most exact
    // reason. Status 0 means no HTTP answer came. Any status but 200 is refused, other 2xx codes
    // included, and a 200 still fails when the call reports a failure.
    QString failure;
    if (answer.redirectRefused)
        failure = QStringLiteral("the source redirected away from http and https");
    else if (answer.tooLarge)
        failure = QStringLiteral("the calendar is larger than %1 bytes").arg(kMaxCalendarBytes);
    else if (answer.timedOut)
        failure = QStringLiteral("the source did not answer within %1 ms").arg(timeoutMs);
    else if (answer.status != 0 && answer.status != 200)
        failure = QStringLiteral("the source answered HTTP %1").arg(answer.status);
    else if (!answer.failure.isEmpty() || answer.status == 0)
        failure = QStringLiteral("the source could not be reached (%1)").arg(answer.failure);
    if (!failure.isEmpty())
        throw RefreshError(failure.toStdString());
    return answer.body;
}

CalendarSummary checkCalendar(const nlohmann::json &payload)
{
    if (!payload.is_object())
        throw RefreshError("the calendar is not a JSON object");
    const auto days = payload.find("days");
    if (days == payload.end() || !days->is_array())
        throw RefreshError("the calendar has no list of days");
    // An empty list is refused so that both ends of the summary's range are set whenever this
    // function returns.
    if (days->empty())
        throw RefreshError("the calendar has no days");
    if (days->size() > size_t(kMaxCalendarDays))
        throw RefreshError("the calendar has too many days");
    CalendarSummary summary;
    for (const nlohmann::json &day : *days) {
        if (!day.is_object())
            throw RefreshError("a day of the calendar is not an object");
        // A day without the key yields null here, which isoDate refuses like any other value that
        // is not a string.
        const std::optional<QDate> date = isoDate(day.value("date", nlohmann::json()));
        if (!date)
            throw RefreshError("a day of the calendar has no ISO date");
        // An invalid QDate stands for "not set yet", so the first day sets both ends. Days may
        // come in any order: 8, 1 and 9 March with 2, 0 and 1 restrictions give 1 to 9 March and
        // an itemCount of 3. Gaps and repeated dates are accepted.
        if (!summary.validFrom.isValid() || *date < summary.validFrom)
            summary.validFrom = *date;
        if (!summary.validTo.isValid() || *date > summary.validTo)
            summary.validTo = *date;
        const auto restrictions = day.find("restrictions");
        // A day without bans must still carry its list, which may be empty.
        if (restrictions == day.end() || !restrictions->is_array())
            throw RefreshError("a day of the calendar has no list of restrictions");
        // Together with the limit on days this caps itemCount at 1000 × 100 = 100,000, well within
        // an int.
        if (restrictions->size() > size_t(kMaxRestrictionsPerDay))
            throw RefreshError("a day of the calendar has too many restrictions");
        for (const nlohmann::json &country : *restrictions) {
            if (!country.is_object())
                throw RefreshError("a restriction of the calendar is not an object");
            ++summary.itemCount;
        }
    }
    return summary;
}

nlohmann::json refreshTrafficBanCalendar(ServerServices &services, PgConnection &connection)
{
    const Config &config = services.config();
    // Ends before any network or database work, so a row stored earlier stays as it is.
    if (config.trafficBanSourceUrl.isEmpty())
        return nlohmann::json{{"status", "not_configured"}};
    const QUrl source(config.trafficBanSourceUrl);
    try {
        // The download is finished before the transaction below opens, so a slow source does not
        // keep one open.
        const QByteArray body = fetchCalendar(source, config.trafficBanTimeoutMs);
        nlohmann::json payload;
        try {
            payload = nlohmann::json::parse(body.constBegin(), body.constEnd(),
                [](int depth, nlohmann::json::parse_event_t, nlohmann::json &) {
                    // RefreshError is not a JSON exception, so it passes the inner catch and keeps
                    // its own message on the way to the outer one. Returning true tells the parser
                    // to keep the value.
                    if (depth > kMaxJsonDepth)
                        throw RefreshError("the calendar is nested too deeply");
                    return true;
                });
        } catch (const nlohmann::json::exception &) {
            // Translated because the outer catch takes RefreshError alone; a JSON exception would
            // otherwise leave the function and no report would be made.
            throw RefreshError("the calendar is not valid JSON");
        }
        const CalendarSummary summary = checkCalendar(payload);
        CallerTransaction tx(connection, serviceRoleCaller(), services.transactionSettings());
        PgParams p;
        const QByteArray fetchedAt =
            QDateTime::fromMSecsSinceEpoch(services.clock().nowMs(), Qt::UTC).toString(Qt::ISODateWithMs).toUtf8();
        // The table holds one row per language, and the conflict clause needs a unique constraint
        // on that column. The source is stored without user info, query and fragment, the places
        // where an address may carry credentials. All columns change in one statement, so the
        // payload and its dates cannot drift apart.
        const QByteArray sql =
            "insert into public.traffic_ban_cache (language, source_url, payload, fetched_at, valid_from, valid_to, item_count) "
            "values ('en', " + p.add(source.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment), PgOid::Text) +
            ", " + p.add(QByteArray::fromStdString(payload.dump()), PgOid::Jsonb) + ", " + p.add(fetchedAt, PgOid::Timestamptz) +
            ", " + p.add(summary.validFrom.toString(Qt::ISODate)) + "::date, " + p.add(summary.validTo.toString(Qt::ISODate)) +
            "::date, " + p.add(QByteArray::number(summary.itemCount), PgOid::Int4) +
            ") on conflict (language) do update set source_url = excluded.source_url, payload = excluded.payload, "
            "fetched_at = excluded.fetched_at, valid_from = excluded.valid_from, valid_to = excluded.valid_to, "
            "item_count = excluded.item_count";
        tx.execAndCommit(sql, p);
        return nlohmann::json{{"status", "stored"}, {"days", payload["days"].size()}, {"item_count", summary.itemCount},
                              {"valid_from", summary.validFrom.toString(Qt::ISODate).toStdString()},
                              {"valid_to", summary.validTo.toString(Qt::ISODate).toStdString()}};
    } catch (const RefreshError &error) {
        // A failed refresh ends as an ordinary result with status "kept", also when no calendar
        // was ever stored. Exceptions of other types are not caught here and reach the caller.
        qWarning().noquote() << "traffic bans: the calendar was not refreshed, the last one stays:" << error.what();
        return nlohmann::json{{"status", "kept"}, {"error", error.what()}};
    }
}

} // namespace quorvane::backend::trafficbans

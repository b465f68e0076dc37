/*
 * Brings a driver's activity totals from two GPS providers into one form, minutes per activity and
 * day, and stores such days. One fetch asks a gateway for a chart of several days and leaves its
 * answer to a tolerant reader; the other turns a set of running totals into a single day. Both
 * return an outcome that holds either an error or a list of days, which may be empty. The store
 * step sends its list to the database in one call.
 */
#include "tachograph/TachoProviderDays.h"

#include "db/CallerTransaction.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "gps/GpsProviderVehicles.h"
#include "gps/format/RangeGpsAnswers.h"

#include <QDateTime>
#include <QMap>

namespace quorvane::backend {

namespace {

using Json = nlohmann::json;

// The activity a total's name counts to: lower-case letters only ("Other work" is otherwork).
int *activityTotal(TachoProviderDay &day, const std::string &name)
{
    // Blanks, digits and signs drop out, so "Driving time" and "driving_time" both become
    // drivingtime.
    QString key;
    for (const QChar c : QString::fromStdString(name))
        if (c.isLetter())
            key.append(c.toLower());
    if (key == u"driving" || key == u"drive" || key == u"drivingtime")
        return &day.drivingMinutes;
    if (key == u"work" || key == u"working" || key == u"otherwork")
        return &day.workMinutes;
    if (key == u"availability" || key == u"available")
        return &day.availabilityMinutes;
    if (key == u"rest" || key == u"resting" || key == u"break")
        return &day.restMinutes;
    // For an unknown name the reader below skips the minutes instead of adding them to some other
    // activity.
    return nullptr;
}

// Keeps the milliseconds, and the trailing Z fixes the instant whatever the session's time zone.
QByteArray stampUtc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toUtf8();
}

} // namespace

QList<TachoProviderDay> readEurowagChartDays(const Json &answer)
{
    // Keyed by date, so the list comes out in date order, and a later entry for the same date
    // replaces the earlier one whole instead of adding to it.
    QMap<QDate, TachoProviderDay> byDay;
    if (!answer.is_object())
        return {};
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_object())
        return {};
    const auto days = data->find("days");
    if (days == data->end() || !days->is_array())
        return {};
    for (const Json &entry : *days) {
        if (!entry.is_object())
            continue;
        const auto dayText = entry.find("day");
        if (dayText == entry.end() || !dayText->is_string())
            continue;
        // Only the first ten characters count, so 2024-03-05T23:30:00Z is 2024-03-05, with no
        // shift between time zones.
        const QDate date = QDate::fromString(QString::fromStdString(dayText->get<std::string>()).left(10), Qt::ISODate);
        const auto summary = entry.find("activitiesSummary");
        if (!date.isValid() || summary == entry.end() || !summary->is_object())
            continue;
        const auto durations = summary->find("durations");
        if (durations == summary->end() || !durations->is_object())
            continue;
        TachoProviderDay day;
        day.day = date;
        // Set once a name and its minutes are both understood. A day without any such pair is left
        // out, while one with a readable 0 is kept.
        bool known = false;
        // Several names can share one total, as rest and break do, so minutes add up and stop at
        // the length of a day: 900 and 700 give 1440, not 1600.
        for (auto it = durations->begin(); it != durations->end(); ++it) {
            int *total = activityTotal(day, it.key());
            const std::optional<int> minutes = gpsCounterMinutes(it.value());
            if (!total || !minutes)
                continue;
            *total = qMin(1440, *total + *minutes);
            known = true;
        }
        if (known)
            byDay.insert(date, day);
    }
    return byDay.values();
}

TachoProviderDaysOutcome fetchRangeGpsDriverToday(const GpsProviderLogin &login, const GpsProviderHosts &hosts,
                                                  const QString &driverId, qint64 nowMs)
{
    const GpsProviderDriverTotals totals = fetchRangeGpsDriverTotals(login, hosts, driverId);
    TachoProviderDaysOutcome outcome;
    if (totals.error) {
        outcome.error = totals.error;
        return outcome;
    }
    // No totals at all means no day and no error. One known total is enough for a day, and the
    // others then count as 0.
    if (!totals.drivingMinutes && !totals.workMinutes && !totals.breakMinutes && !totals.restMinutes)
        return outcome;
    TachoProviderDay day;
    // The date is that of nowMs in UTC: 00:30 on 2 July at UTC+2 still counts to 1 July.
    day.day = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).date();
    day.drivingMinutes = totals.drivingMinutes.value_or(0);
    day.workMinutes = totals.workMinutes.value_or(0);
    // Break and rest share one total here too: 45 and 660 minutes give 705.
    day.restMinutes = qMin(1440, totals.breakMinutes.value_or(0) + totals.restMinutes.value_or(0));
    outcome.days.append(day);
    return outcome;
}

TachoProviderDaysOutcome fetchEurowagDriverDays(EurowagRelay &eurowag, const GpsProviderLogin &login,
                                                const QString &driverId, qint64 nowMs)
{
    EurowagGatewayCall call;
    call.endpoint = QStringLiteral("worktime-driver-daily-chart");
    call.driverId = driverId;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC);
    // The range opens at midnight UTC, so its first day is asked for whole, while today reaches
    // only as far as nowMs.
    call.body = Json{{"range", {{"dateFrom", QDateTime(now.date().addDays(-kTachoProviderDaysBack), QTime(0, 0), Qt::UTC)
                                                 .toString(Qt::ISODate).toStdString()},
                                   {"dateTo", now.toString(Qt::ISODate).toStdString()}}},
        {"timeZone", "Europe/Amsterdam"}, {"includeActivities", Json::array({"activities"})}};
    const EurowagRelayOutcome relayed = eurowag.gateway(login, call);
    TachoProviderDaysOutcome outcome;
    // The relay's error is passed on unchanged; status 403 also sets notEntitled, which sets a
    // missing right apart from other failures.
    if (relayed.error) {
        outcome.error = relayed.error;
        outcome.notEntitled = relayed.error->status == 403;
        return outcome;
    }
    // The gateway's own refusal comes inside its envelope.
    if (relayed.answer && relayed.answer->value("ok", true) == false) {
        // Without a status the default is null, which is no integer, so notEntitled stays false.
        // The error reported is 502 either way, even when the envelope says 403.
        const Json status = relayed.answer->value("status", Json());
        outcome.notEntitled = status.is_number_integer() && status.get<int>() == 403;
        outcome.error = EurowagRelayError{502, QStringLiteral("EW_GATEWAY_REFUSED"),
                                          QStringLiteral("Eurowag did not give the driver's activity days")};
        return outcome;
    }
    // A missing answer becomes a null Json, which the reader turns into an empty list, so the
    // outcome then has neither days nor error.
    outcome.days = readEurowagChartDays(relayed.answer.value_or(Json()));
    return outcome;
}

int storeTachoProviderDays(CallerTransaction &tx, const QString &companyId, const QString &subjectId,
                           const QString &provider, const QString &driverName, const QList<TachoProviderDay> &days,
                           qint64 updatedMs)
{
    if (days.isEmpty())
        return 0;
    Json rows = Json::array();
    for (const TachoProviderDay &day : days)
        rows.push_back(Json{{"day", day.day.toString(Qt::ISODate).toStdString()}, {"driving", day.drivingMinutes},
            {"rest", day.restMinutes}, {"work", day.workMinutes}, {"availability", day.availabilityMinutes}});
    // The name as the provider writes it: its first word the first name, the rest the last.
    const QString name = driverName.simplified().left(200);
    // The split relies on simplified, which trims the ends and reduces each run of blanks to one:
    // "A  B C" becomes "A" and "B C".
    const qsizetype blank = name.indexOf(u' ');
    const QString firstName = blank < 0 ? name : name.left(blank);
    const QString lastName = blank < 0 ? QString() : name.mid(blank + 1);
    PgParams p;
    // An empty part of the name is sent as null, not as empty text; a one-word name thus has a
    // null last name.
    const QByteArray sql = "select app.store_tacho_provider_days(" + p.add(companyId, PgOid::Uuid) + ", " +
        p.add(subjectId, PgOid::Uuid) + ", " + p.add(provider) + ", " + (firstName.isEmpty() ? p.addNull() : p.add(firstName)) +
        ", " + (lastName.isEmpty() ? p.addNull() : p.add(lastName)) + ", " + p.add(QByteArray::fromStdString(rows.dump())) +
        "::jsonb, " + p.add(stampUtc(updatedMs)) + "::timestamptz)";
    // The result is the number the database function answers, not the size of the list; text that
    // is no number gives 0.
    return tx.exec(sql, p).text(0, 0).toInt();
}

} // namespace quorvane::backend

#include "tachograph/TachoProviderDays.h"

#include "db/CallerTransaction.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "gps/GpsProviderVehicles.h"

#include <QDateTime>
#include <QMap>

namespace quorvane::backend {

namespace {

using Json = nlohmann::json;

// The activity a total's name counts to: lower-case letters only ("Other work" is otherwork).
int *activityTotal(TachoProviderDay &day, const std::string &name)
{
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
    return nullptr;
}

QByteArray stampUtc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toUtf8();
}

} // namespace

QList<TachoProviderDay> readEurowagChartDays(const Json &answer)
{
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
        const QDate date = QDate::fromString(QString::fromStdString(dayText->get<std::string>()).left(10), Qt::ISODate);
        const auto summary = entry.find("activitiesSummary");
        if (!date.isValid() || summary == entry.end() || !summary->is_object())
            continue;
        const auto durations = summary->find("durations");
        if (durations == summary->end() || !durations->is_object())
            continue;
        TachoProviderDay day;
        day.day = date;
        bool known = false;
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
    if (!totals.drivingMinutes && !totals.workMinutes && !totals.breakMinutes && !totals.restMinutes)
        return outcome;
    TachoProviderDay day;
    day.day = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).date();
    day.drivingMinutes = totals.drivingMinutes.value_or(0);
    day.workMinutes = totals.workMinutes.value_or(0);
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
    call.body = Json{{"range", {{"dateFrom", QDateTime(now.date().addDays(-kTachoProviderDaysBack), QTime(0, 0), Qt::UTC)
                                                 .toString(Qt::ISODate).toStdString()},
                                   {"dateTo", now.toString(Qt::ISODate).toStdString()}}},
        {"timeZone", "Europe/Amsterdam"}, {"includeActivities", Json::array({"activities"})}};
    const EurowagRelayOutcome relayed = eurowag.gateway(login, call);
    TachoProviderDaysOutcome outcome;
    if (relayed.error) {
        outcome.error = relayed.error;
        outcome.notEntitled = relayed.error->status == 403;
        return outcome;
    }
    // The gateway's own refusal comes inside its envelope.
    if (relayed.answer && relayed.answer->value("ok", true) == false) {
        const Json status = relayed.answer->value("status", Json());
        outcome.notEntitled = status.is_number_integer() && status.get<int>() == 403;
        outcome.error = EurowagRelayError{502, QStringLiteral("EW_GATEWAY_REFUSED"),
                                          QStringLiteral("Eurowag did not give the driver's activity days")};
        return outcome;
    }
    outcome.days = readEurowagChartDays(relayed.answer.value_or(Json()));
    return outcome;
}

int storeTachoProviderDays(CallerTransaction &tx, const QString &companyId, const QString &subjectId,
                           const QString &provider, const QList<TachoProviderDay> &days, qint64 updatedMs)
{
    if (days.isEmpty())
        return 0;
    Json rows = Json::array();
    for (const TachoProviderDay &day : days)
        rows.push_back(Json{{"day", day.day.toString(Qt::ISODate).toStdString()}, {"driving", day.drivingMinutes},
            {"rest", day.restMinutes}, {"work", day.workMinutes}, {"availability", day.availabilityMinutes}});
    PgParams p;
    const QByteArray company = p.add(companyId, PgOid::Uuid);
    const QByteArray subject = p.add(subjectId, PgOid::Uuid);
    const QByteArray source = p.add(provider);
    const PgResult written = tx.exec(
        "with days as (select * from jsonb_to_recordset(" + p.add(QByteArray::fromStdString(rows.dump())) +
            "::jsonb) as d(day date, driving integer, rest integer, work integer, availability integer)), "
            "replaced as (delete from public.tacho_daily_records r using days where r.company_id = " + company +
            " and r.subject_id = " + subject + " and r.source_type = " + source +
            " and r.import_id is null and r.record_date = days.day) "
            "insert into public.tacho_daily_records (company_id, subject_id, record_date, total_driving_minutes, "
            "total_rest_minutes, total_work_minutes, total_availability_minutes, source_type, source_priority, "
            "coverage_status, source_updated_at) select " + company + ", " + subject + ", days.day, days.driving, days.rest, "
            "days.work, days.availability, " + source + ", " + p.add(QByteArray::number(kTachoProviderDayPriority)) + "::integer, 'partial', " +
            p.add(stampUtc(updatedMs)) + "::timestamptz from days returning 1",
        p);
    return written.rows();
}

} // namespace quorvane::backend

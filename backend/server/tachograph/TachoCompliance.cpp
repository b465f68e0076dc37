/*
 * Runs the driving rules over the stored days of each subject and saves what they find. For each
 * subject id, one query reads a window of days in date order, the rows are gathered into one rules
 * input, and every resulting finding goes to a database function with its title, severity and
 * period. All statements use the transaction passed in, which is not committed here.
 */
#include "tachograph/TachoCompliance.h"

#include "db/CallerTransaction.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "tachograph/rules/DrivingRules.h"
#include "tachograph/rules/StoredActivities.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace quorvane::backend {

namespace {

// The stored title of each finding (the application shows its own texts per rule code).
QString findingTitle(const QString &ruleCode)
{
    using namespace tachorules::rule;
    static const std::pair<const char *, const char *> titles[] = {
        {kDailyDriving10h, "Daily driving exceeded 10 hours"},
        {kDailyExtensionCount, "Too many extended driving days"},
        {kWeeklyDriving56h, "Weekly driving exceeded 56 hours"},
        {kFortnightDriving90h, "Fortnight driving exceeded 90 hours"},
        {kContinuousDriving4h30, "Continuous driving exceeded 4h 30m"},
        {kDailyRest, "Daily rest is insufficient"},
        {kReducedDailyRestCount, "Too many reduced daily rests"},
        {kWeeklyRest, "Weekly rest is insufficient"},
        {kWeeklyRestCompensation, "Reduced weekly rest not compensated"},
        {kWeeklyWork60h, "Weekly working time exceeded 60 hours"},
        {kAverageWeeklyWork48h, "Average weekly working time exceeded 48 hours"},
        {kDailyWorkBreak, "Working-time breaks are insufficient"},
        {kContinuousWork6h, "More than six hours worked without a break"},
        {kDrivingWithoutCard, "Driving without a card"},
    };
    for (const auto &[code, title] : titles)
        if (ruleCode == QLatin1String(code))
            return QString::fromLatin1(title);
    // A rule code outside the table still gets this general title, so its finding can be stored.
    return QStringLiteral("Tachograph compliance finding");
}

// Qt ends a UTC time with Z, so the instant does not depend on the time zone of the database
// session.
QByteArray isoUtc(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(Qt::ISODate).toUtf8();
}

constexpr int kCheckedDays = 17 * 7;

} // namespace

ComplianceCheckCount checkTachoCompliance(CallerTransaction &tx, const QString &companyId,
                                          const QStringList &subjectIds, qint64 nowUtcSeconds)
{
    ComplianceCheckCount count;
    for (const QString &subjectId : subjectIds) {
        PgParams p;
        const QByteArray company = p.add(companyId, PgOid::Uuid);
        const QByteArray subject = p.add(subjectId, PgOid::Uuid);
        const QByteArray days = p.add(QByteArray::number(kCheckedDays), PgOid::Int4);
        // The window ends at the subject's latest row in tacho_daily_records, not at today. The
        // strict > makes it 119 days with that day included: a latest day of 30 April in a
        // non-leap year reads from 2 January. With no row there, max is null, the comparison is
        // never true and nothing is read.
        const PgResult rows = tx.exec(
            "select to_char(r.record_date, 'YYYY-MM-DD'), r.activities::text "
            "from public.tacho_effective_daily_records r "
            "where r.company_id = " + company + " and r.subject_id = " + subject +
            " and r.record_date > (select max(x.record_date) from public.tacho_daily_records x "
            "where x.company_id = " + company + " and x.subject_id = " + subject + ") - " + days +
            " order by r.record_date", p);
        // Counted before the test for rows, so a subject without days is in the count too.
        ++count.subjects;
        if (rows.rows() == 0)
            continue;
        tachorules::RulesInput input;
        input.nowUtc = nowUtcSeconds;
        // This relies on the query's order: the first row sets the start of coverage and the last
        // one leaves its end, the midnight after that day. A day missing in between lies inside
        // the coverage but not in recordedDays.
        for (int row = 0; row < rows.rows(); ++row) {
            const QDateTime day(QDate::fromString(rows.text(row, 0), Qt::ISODate), QTime(0, 0), QTimeZone::utc());
            if (row == 0)
                input.coverageStartUtc = day.toSecsSinceEpoch();
            input.coverageEndUtc = day.toSecsSinceEpoch() + 86400;
            input.recordedDays.append(day.toSecsSinceEpoch());
            input.activities += tachorules::driverPeriodsFromStored(QJsonDocument::fromJson(rows.bytes(row, 1)).array());
        }
        const tachorules::RulesResult result = tachorules::checkDrivingRules(input);
        for (const tachorules::Finding &f : result.findings) {
            PgParams q;
            const QByteArray sql = "select app.upsert_tacho_finding(" + q.add(companyId, PgOid::Uuid) + ", " +
                q.add(subjectId, PgOid::Uuid) + ", " + q.add(f.ruleCode, PgOid::Text) + ", " +
                q.add(tachorules::severityOf(f.ruleCode), PgOid::Text) + ", " + q.add(findingTitle(f.ruleCode), PgOid::Text) +
                ", " + q.add(isoUtc(f.periodStartUtc), PgOid::Timestamptz) + ", " +
                q.add(isoUtc(f.periodEndUtc), PgOid::Timestamptz) + ", " + q.add(QByteArray::number(f.measured), PgOid::Int4) +
                ", " + q.add(QByteArray::number(f.limit), PgOid::Int4) + ")";
            // The function's boolean answer decides the count, so an upsert that answers false
            // adds nothing.
            if (tx.exec(sql, q).toBool(0, 0))
                ++count.findingsWritten;
        }
    }
    return count;
}

} // namespace quorvane::backend

/*
 * Asks the GPS providers of a company for tachograph data and stores what they answer. For each
 * company a first transaction loads the active accounts, their cooldown state, truck links and
 * logins, and commits. Each account is then asked over the network with no transaction open, its
 * answers gathered in memory as vehicle reports. A second transaction per account writes vehicle
 * bindings, driver snapshots, day records and the run row together. The run row also drives the
 * cooldown, since the next pass looks there for a recent good run.
 */
#include "tachograph/TachoProviderSync.h"

#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "gps/GpsProviderAccounts.h"
#include "gps/GpsProviderVehicles.h"
#include "tachograph/TachoProviderDays.h"

#include <QDateTime>
#include <QHash>
#include <QDebug>
#include <QSet>

#include <nlohmann/json.hpp>

#include <optional>

namespace quorvane::backend {

namespace {

// What the first transaction learns about one account, so that the network phase needs no
// database. An empty `login` alone does not mean a failure: it is also left empty for an account
// that is cooling down or has no linked truck, so those two cases must be tested first.
struct AccountToSync
{
    QString id;
    QString provider;
    bool coolingDown = false;
    // Provider vehicle id -> the linked truck.
    QHash<QString, QString> linkedTrucks;
    std::optional<GpsProviderLogin> login;
};

// Milliseconds since the epoch as ISO text in UTC; 0 gives 1970-01-01T00:00:00.000Z. The trailing
// Z makes the `::timestamptz` casts independent of the session's time zone.
QByteArray syncStampUtc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toUtf8();
}

// The outcome of one account as it builds up during the calls. `status` ends as "skipped",
// "failed", "success" or "partial"; the last replaces an earlier "success" when the vehicle list
// came but a later call failed.
struct RunRecord
{
    QString status;
    int apiCalls = 0;
    int recordsUpserted = 0;
    QString error;
    nlohmann::json details = nlohmann::json::object();
};

// Writes the run row inside the caller's transaction, so it commits or vanishes together with the
// data it describes. A later pass reads `status` and `finished_at` from here to decide the
// cooldown.
void recordRun(CallerTransaction &tx, const QString &companyId, const AccountToSync &account, const QString &runReason,
               qint64 startedMs, qint64 finishedMs, const RunRecord &run)
{
    PgParams p;
    // Each `p.add` puts its placeholder where its value belongs, so the text and the parameters
    // stay paired in whatever order the operands are evaluated. An empty error is stored as null,
    // not as an empty string.
    const QByteArray sql = "insert into public.tacho_sync_runs (company_id, provider_account_id, provider, run_reason, status, "
                           "started_at, finished_at, error_message, api_calls, records_upserted, details) values (" +
        p.add(companyId, PgOid::Uuid) + ", " + p.add(account.id, PgOid::Uuid) + ", " + p.add(account.provider) + ", " +
        p.add(runReason) + ", " + p.add(run.status) + ", " + p.add(syncStampUtc(startedMs)) + "::timestamptz, " +
        p.add(syncStampUtc(finishedMs)) + "::timestamptz, " +
        (run.error.isEmpty() ? p.addNull() : p.add(run.error)) + ", " + p.add(QByteArray::number(run.apiCalls)) +
        "::integer, " + p.add(QByteArray::number(run.recordsUpserted)) + "::integer, " +
        p.add(QByteArray::fromStdString(run.details.dump())) + "::jsonb)";
    tx.exec(sql, p);
}

// The snapshot's name of a provider's activity word; empty for a word it does not know.
const char *snapshotActivity(const QString &workType)
{
    // Only the start of the word counts, after trimming and upper-casing: " Driving" and "DRIVE"
    // both give "driving", and a break counts as rest.
    const QString word = workType.trimmed().toUpper();
    if (word.startsWith(QLatin1String("DRIV")))
        return "driving";
    if (word.startsWith(QLatin1String("WORK")))
        return "work";
    if (word.startsWith(QLatin1String("REST")) || word.startsWith(QLatin1String("BREAK")))
        return "rest";
    if (word.startsWith(QLatin1String("AVAIL")))
        return "availability";
    return "";
}

// The driving a driver may do before a break is due: four and a half hours since the last one.
constexpr int kDrivingBeforeBreakMinutes = 270;

// Turns a driver's reported state into the snapshot's JSON. A counter the provider did not give is
// left out and not written as 0, so a reader can tell "unknown" from "none driven".
nlohmann::json snapshotCounters(const GpsProviderDriverState &driver)
{
    nlohmann::json counters = nlohmann::json::object();
    // An unknown activity comes back as an empty string, never null, so the first character
    // decides whether the key is written.
    if (const char *activity = snapshotActivity(driver.workType); *activity)
        counters["current_activity"] = activity;
    if (driver.dailyDrivingMinutes)
        counters["daily_driving_minutes"] = *driver.dailyDrivingMinutes;
    if (driver.weeklyDrivingMinutes)
        counters["weekly_driving_minutes"] = *driver.weeklyDrivingMinutes;
    // Derived, not reported: 200 minutes since the last break leave 270 - 200 = 70, while 300
    // minutes give 0 and not -30.
    if (driver.drivingSinceBreakMinutes)
        counters["minutes_until_break"] = qMax(0, kDrivingBeforeBreakMinutes - *driver.drivingSinceBreakMinutes);
    // The provider's own codes go into an object of their own, so none of them can overwrite a key
    // set above. A code that repeats keeps its last text.
    if (!driver.providerCounters.isEmpty()) {
        nlohmann::json raw = nlohmann::json::object();
        for (const auto &[code, text] : driver.providerCounters)
            raw[code.toStdString()] = text.toStdString();
        counters["provider_counters"] = std::move(raw);
    }
    return counters;
}

// A reported card number as a driver subject's key, the way a download writes it: letters and
// digits only, upper case ("bg 1234-5678-9012" is BG123456789012); empty when it cannot be one.
QString cardNumberKey(const QString &reported)
{
    QString card;
    for (const QChar c : reported) {
        if (c == u' ' || c == u'-')
            continue;
        // One unexpected character rejects the whole number instead of being dropped, because a
        // shortened key could name another driver's card. A Cyrillic letter that looks Latin is
        // rejected this way too.
        if (!(c.isDigit() || (c.unicode() < 128 && c.isLetter())))
            return {};
        card.append(c.toUpper());
    }
    // The length is checked after separators are removed, so spaces and hyphens do not count
    // towards the 32.
    if (card.size() > 32)
        return {};
    return card;
}

// What a provider reported about one vehicle's drivers, and when; the days it gave for each
// driver (by the driver's provider id), when it was asked for them.
struct VehicleReport
{
    QString vehicleId;
    // When the provider observed the vehicle; 0 or less means no time was given, and the time of
    // storing is used instead.
    qint64 atMs = 0;
    QList<GpsProviderDriverState> drivers;
    // A driver who was not asked, or whose call failed, has no entry here; the lookup then yields
    // an empty list and no day is written for that driver.
    QHash<QString, QList<TachoProviderDay>> daysByDriver;
};

// What was kept for drivers whose savepoint was released. `subjects` holds each subject once, even
// when several vehicles report the same driver.
struct StoredReports
{
    int snapshots = 0;
    int days = 0;
    QStringList subjects;
};

// The drivers a linked vehicle reports: each card's driver subject (found by its number or
// discovered, following its merges) bound to the account, given the reported counters as its
// live snapshot (an older observation never replaces a newer one) and the provider's days as its
// day records. A driver whose subject cannot be resolved is left out and the rest go on.
StoredReports storeDriverReports(CallerTransaction &tx, const QString &companyId, const AccountToSync &account,
                                 const QList<VehicleReport> &reports, qint64 seenMs)
{
    StoredReports stored;
    for (const VehicleReport &report : reports) {
        // A provider may list vehicles the company has not linked to a truck; their drivers are
        // not stored.
        if (!account.linkedTrucks.contains(report.vehicleId))
            continue;
        for (const GpsProviderDriverState &driver : report.drivers) {
            const QString card = cardNumberKey(driver.cardNumber);
            if (card.isEmpty())
                continue;
            // Postgres refuses further statements in a transaction after one fails. The savepoint
            // limits that to a single driver, so the other drivers and the run row can still be
            // written.
            tx.exec("savepoint tacho_driver");
            try {
                PgParams sp;
                // A driver without a name is entered under the card number, and a long name is cut
                // to 200 characters. The returned id is used for all the writes below.
                const QString subject =
                    tx.exec("select (app.resolve_tacho_subject(" + sp.add(companyId, PgOid::Uuid) + ", " + sp.add(card) + ", " +
                                sp.add(driver.name.isEmpty() ? card : driver.name.left(200)) + ", null, " +
                                sp.add(account.provider) + ")).id::text",
                            sp)
                        .text(0, 0);
                PgParams p;
                const QByteArray company = p.add(companyId, PgOid::Uuid);
                const QByteArray subjectId = p.add(subject, PgOid::Uuid);
                const QByteArray provider = p.add(account.provider);
                // One statement does two writes: Postgres runs the `bound` insert to its end
                // although the main insert never reads it. The "driver:" prefix separates driver
                // ids from vehicle ids within an account, so driver 42 is stored as "driver:42"
                // and vehicle 42 as "42". When the stored snapshot is newer, the `where` blocks
                // the update and no row returns, yet the binding's last_seen_at is still
                // refreshed.
                const PgResult rows = tx.exec(
                    "with bound as (insert into public.tacho_source_bindings (company_id, subject_id, provider, "
                    "provider_account_id, external_id, last_seen_at) values (" + company + ", " + subjectId + ", " + provider +
                        ", " + p.add(account.id, PgOid::Uuid) + ", " +
                        p.add(QStringLiteral("driver:") + (driver.id.isEmpty() ? card : driver.id)) + ", " +
                        p.add(syncStampUtc(seenMs)) + "::timestamptz) "
                        "on conflict on constraint tacho_source_bindings_unique do update set subject_id = excluded.subject_id, "
                        "last_seen_at = excluded.last_seen_at, updated_at = now()) "
                        "insert into public.tacho_live_snapshots (company_id, subject_id, provider, captured_at, counters) "
                        "values (" + company + ", " + subjectId + ", " + provider + ", " +
                        p.add(syncStampUtc(report.atMs > 0 ? report.atMs : seenMs)) + "::timestamptz, " +
                        p.add(QByteArray::fromStdString(snapshotCounters(driver).dump())) +
                        "::jsonb) on conflict on constraint tacho_live_snapshots_subject_unique do update set "
                        "provider = excluded.provider, captured_at = excluded.captured_at, counters = excluded.counters, "
                        "updated_at = now() where public.tacho_live_snapshots.captured_at <= excluded.captured_at returning 1",
                    p);
                // Runs within the same savepoint, so a failure here also undoes this driver's
                // binding and snapshot.
                const int days = storeTachoProviderDays(tx, companyId, subject, account.provider, driver.name,
                                                        report.daysByDriver.value(driver.id), seenMs);
                // The release comes before the counters change, so a driver that throws leaves no
                // trace in `stored`.
                tx.exec("release savepoint tacho_driver");
                stored.snapshots += rows.rows();
                stored.days += days;
                if (!stored.subjects.contains(subject))
                    stored.subjects.append(subject);
            } catch (const std::exception &error) {
                // Undoes this driver's writes and makes the transaction usable again; the loop
                // then goes on with the next driver.
                tx.exec("rollback to savepoint tacho_driver");
                qWarning().noquote() << "tachograph: a provider driver's data was not stored:" << error.what();
            }
        }
    }
    return stored;
}

} // namespace

// Works in three steps: load all accounts, call the provider of one account, store that account's
// result, the last two repeating per account. `asService` must give a new transaction at each
// call. Since every account commits on its own, an exception while storing one leaves the earlier
// accounts' results in place.
TachoProviderSyncCounts syncTachoProviderAccounts(ServerServices &services, const GeofenceAccountFunctionsSetup &setup,
                                                  const std::function<CallerTransaction()> &asService,
                                                  const QString &companyId, const QString &runReason,
                                                  qint64 nextScheduledMs)
{
    TachoProviderSyncCounts counts;
    const qint64 nowMs = services.clock().nowMs();
    QList<AccountToSync> accounts;
    {
        CallerTransaction tx = asService();
        PgParams p;
        const QByteArray company = p.add(companyId, PgOid::Uuid);
        // The start of the cooldown window, 900 seconds back: a run finished at 10:00 holds the
        // account until 10:15. Only "success" and "partial" runs count in the query, so a failed
        // or skipped account may be tried again at once.
        const QByteArray since = p.add(syncStampUtc(nowMs - kTachoSyncCooldownSeconds * 1000));
        const PgResult rows = tx.exec(
            "select a.id::text, a.provider, exists (select 1 from public.tacho_sync_runs r where r.company_id = a.company_id "
            "and r.provider_account_id = a.id and r.status in ('success', 'partial') and r.finished_at > " + since +
                "::timestamptz) from public.gps_geofence_accounts a where a.company_id = " + company +
                " and a.is_active order by a.provider, a.id",
            p);
        // Postgres sends a boolean as the text "t" or "f". Links and login are filled in below.
        for (int row = 0; row < rows.rows(); ++row)
            accounts.append({rows.text(row, 0), rows.text(row, 1), rows.text(row, 2) == QLatin1String("t"), {}, {}});
        PgParams lp;
        // One query fetches the links of all the company's accounts, and the loop below hands them
        // out by account id. Links without an account are left out, as they could match none.
        const PgResult links = tx.exec(
            "select l.geofence_account_id::text, l.provider_vehicle_id, l.truck_id::text from public.gps_truck_provider_links l "
            "where l.company_id = " + lp.add(companyId, PgOid::Uuid) + " and l.is_active and l.geofence_account_id is not null",
            lp);
        for (AccountToSync &account : accounts) {
            for (int row = 0; row < links.rows(); ++row)
                if (links.text(row, 0) == account.id)
                    account.linkedTrucks.insert(links.text(row, 1), links.text(row, 2));
            // A login is opened only for accounts that will be asked. It has to happen here, while
            // the transaction that reads it is still open.
            if (!account.coolingDown && !account.linkedTrucks.isEmpty())
                account.login = loadGpsProviderLogin(
                    [&tx](const QByteArray &sql, const PgParams &bound) { return tx.exec(sql, bound); }, setup.key.get(),
                    account.id, companyId, account.provider);
        }
        // Ends the loading before the first network call, so a slow provider does not hold a
        // database transaction open.
        tx.commit();
    }

    for (const AccountToSync &account : accounts) {
        // No run row is written for a cooling account. It is the only case counted in
        // `skippedAccounts`; a run with the status "skipped" counts as processed further down.
        if (account.coolingDown) {
            ++counts.skippedAccounts;
            continue;
        }
        const qint64 startedMs = services.clock().nowMs();
        RunRecord run;
        // The vehicle ids in the provider's list. It stays empty when the account was not asked or
        // the list failed, and then no vehicle binding is touched.
        QSet<QString> reported;
        // The drivers the provider reported, when it was asked for them.
        std::optional<QList<VehicleReport>> reports;
        // Shared by all vehicles of the account, so a driver named on two of them costs one call.
        QSet<QString> askedDrivers;
        // The drivers of a linked vehicle whose days are asked for: each with an id and a card,
        // once a run.
        const auto driversToAsk = [&](const QString &vehicleId, const QList<GpsProviderDriverState> &drivers) {
            QList<GpsProviderDriverState> asked;
            if (!account.linkedTrucks.contains(vehicleId))
                return asked;
            for (const GpsProviderDriverState &driver : drivers) {
                // Without an id the provider cannot be asked, and without a usable card the days
                // could not be stored under a subject.
                if (driver.id.isEmpty() || cardNumberKey(driver.cardNumber).isEmpty() || askedDrivers.contains(driver.id))
                    continue;
                // Marked before the call is made, so a driver whose call fails is not asked again
                // under another vehicle in this run.
                askedDrivers.insert(driver.id);
                asked.append(driver);
            }
            return asked;
        };
        // Holds the last failure of a driver's days; an earlier one is overwritten.
        std::optional<EurowagRelayError> daysError;
        bool notEntitled = false;
        // Must come before the login test: an account without links never had its login loaded and
        // would otherwise be recorded as failed.
        if (account.linkedTrucks.isEmpty()) {
            run.status = QStringLiteral("skipped");
            run.details["reason"] = "no_linked_vehicles";
        } else if (!account.login) {
            run.status = QStringLiteral("failed");
            run.error = QStringLiteral("The GPS login of this account could not be opened");
        } else {
            // The one outside call, with no transaction open.
            ++run.apiCalls;
            // The result decides the rest of the run: on an error nothing more is asked, and on
            // success its vehicle ids permit the bindings below.
            const GpsProviderVehiclesOutcome outcome = listGpsProviderVehicles(*account.login, setup.hosts, *setup.relay);
            if (outcome.error) {
                run.status = QStringLiteral("failed");
                run.error = outcome.error->message;
                run.details["error_code"] = outcome.error->code.toStdString();
            } else {
                run.status = QStringLiteral("success");
                for (const GpsProviderVehicle &vehicle : outcome.vehicles)
                    reported.insert(vehicle.id);
                // Eurowag's vehicle list names each vehicle's driver with the tachograph's
                // counters, and each of those drivers' days are asked for; RangeGPS reports the
                // counters with the live positions and each driver's current day as totals, with
                // no activity history.
                if (account.provider == QLatin1String("eurowag")) {
                    // Set even when the list has no vehicles, so the run then records zero live
                    // snapshots instead of leaving the entry out.
                    reports.emplace();
                    bool daysGiven = false;
                    for (const GpsProviderVehicle &vehicle : outcome.vehicles) {
                        VehicleReport report{vehicle.id, vehicle.reportedAtMs, vehicle.drivers, {}};
                        // Each linked vehicle's driver's days (once a driver): one call each.
                        for (const GpsProviderDriverState &driver : driversToAsk(vehicle.id, vehicle.drivers)) {
                            // Counted before the call, so failed calls are included in the run's
                            // total.
                            ++run.apiCalls;
                            const TachoProviderDaysOutcome days =
                                fetchEurowagDriverDays(*setup.relay, *account.login, driver.id, services.clock().nowMs());
                            // Tested before the error so that a refused entitlement is recorded as
                            // a capability of the account and does not turn the run into
                            // "partial".
                            if (days.notEntitled) {
                                notEntitled = true;
                            } else if (days.error) {
                                daysError = days.error;
                            } else {
                                daysGiven = true;
                                // Stored even when the list is empty: an answer without days still
                                // shows that the account gives history.
                                report.daysByDriver.insert(driver.id, days.days);
                            }
                        }
                        reports->append(std::move(report));
                    }
                    // Whether the account gives activity history, as its drivers' days answered
                    // (unknown while no driver was asked or the asking failed).
                    if (daysGiven)
                        run.details["historical_capability"] = "available";
                    else if (notEntitled)
                        run.details["historical_capability"] = "not_entitled";
                    // One driver's answer is enough to keep the run at "success": if two of three
                    // drivers answer and one fails, the status does not change. It becomes
                    // "partial" only when a call failed and none answered.
                    if (daysError && !daysGiven) {
                        run.status = QStringLiteral("partial");
                        run.error = daysError->message;
                        run.details["error_code"] = daysError->code.toStdString();
                    }
                } else if (account.provider == QLatin1String("advance_gps")) {
                    // AdvanceGPS's vehicle list names each vehicle's first driver with the
                    // tachograph's counters; it gives no activity history.
                    run.details["historical_capability"] = "live_only";
                    reports.emplace();
                    for (const GpsProviderVehicle &vehicle : outcome.vehicles)
                        reports->append({vehicle.id, vehicle.reportedAtMs, vehicle.drivers, {}});
                } else if (account.provider == QLatin1String("range_gps")) {
                    // A second call is needed because the drivers come with the positions and not
                    // with the vehicle list.
                    ++run.apiCalls;
                    const GpsProviderPositionsOutcome positions = listGpsProviderPositions(*account.login, setup.hosts);
                    run.details["historical_capability"] = "live_only";
                    // `reports` stays unset here, so no driver data is stored, but the vehicle
                    // list was good and the linked vehicles are still bound.
                    if (positions.error) {
                        run.status = QStringLiteral("partial");
                        run.error = positions.error->message;
                        run.details["error_code"] = positions.error->code.toStdString();
                    } else {
                        reports.emplace();
                        for (const GpsProviderPosition &position : positions.positions) {
                            VehicleReport report{position.vehicleId, position.atMs, position.drivers, {}};
                            // Each linked vehicle's driver's current day totals (once a driver).
                            for (const GpsProviderDriverState &driver : driversToAsk(position.vehicleId, position.drivers)) {
                                ++run.apiCalls;
                                const TachoProviderDaysOutcome today = fetchRangeGpsDriverToday(
                                    *account.login, setup.hosts, driver.id, services.clock().nowMs());
                                if (today.error)
                                    daysError = today.error;
                                else
                                    report.daysByDriver.insert(driver.id, today.days);
                            }
                            reports->append(std::move(report));
                        }
                        // Here a single failed driver is enough for "partial", unlike the Eurowag
                        // branch. The snapshots and the days that did arrive are stored all the
                        // same.
                        if (daysError) {
                            run.status = QStringLiteral("partial");
                            run.error = daysError->message;
                            run.details["error_code"] = daysError->code.toStdString();
                        }
                    }
                }
            }
        }
        // Taken after the last call. It is the run's end, from which the cooldown counts, and also
        // the last_seen_at of the bindings written below.
        const qint64 finishedMs = services.clock().nowMs();
        if (run.status != QLatin1String("failed") && nextScheduledMs > 0)
            run.details["next_sync_at"] = syncStampUtc(nextScheduledMs).toStdString();

        // Bindings, snapshots, days and the run row share this transaction, so a run is never
        // recorded as good without its data.
        CallerTransaction tx = asService();
        int bound = 0;
        for (auto link = account.linkedTrucks.cbegin(); link != account.linkedTrucks.cend(); ++link) {
            // A linked vehicle the provider no longer lists keeps its old binding and
            // last_seen_at.
            if (!reported.contains(link.key()))
                continue;
            PgParams p;
            // Selecting from the subjects means that a truck without an active vehicle subject
            // inserts nothing and adds 0 to `bound`. With several, the oldest is taken. An
            // existing binding is moved to the subject found now, which follows a truck link that
            // was changed.
            const PgResult rows = tx.exec(
                "insert into public.tacho_source_bindings (company_id, subject_id, provider, provider_account_id, external_id, "
                "last_seen_at) select s.company_id, s.id, " + p.add(account.provider) + ", " + p.add(account.id, PgOid::Uuid) +
                    ", " + p.add(link.key()) + ", " + p.add(syncStampUtc(finishedMs)) +
                    "::timestamptz from public.tacho_subjects s where s.company_id = " + p.add(companyId, PgOid::Uuid) +
                    " and s.truck_id = " + p.add(link.value(), PgOid::Uuid) +
                    " and s.subject_type = 'vehicle' and s.is_active order by s.created_at limit 1 "
                    "on conflict on constraint tacho_source_bindings_unique do update set subject_id = excluded.subject_id, "
                    "last_seen_at = excluded.last_seen_at, updated_at = now() returning 1",
                p);
            bound += rows.rows();
        }
        if (run.status != QLatin1String("failed") && run.status != QLatin1String("skipped"))
            run.details["bound_vehicles"] = bound;
        // Drivers are stored after the vehicles, and only when the provider's driver data was
        // obtained.
        if (reports) {
            const StoredReports stored = storeDriverReports(tx, companyId, account, *reports, finishedMs);
            run.details["live_snapshots"] = stored.snapshots;
            // Counts day records only; snapshots and bindings are reported in the details.
            run.recordsUpserted = stored.days;
            // The same driver may appear under several accounts but is passed on once.
            for (const QString &subject : stored.subjects)
                if (!counts.touchedSubjects.contains(subject))
                    counts.touchedSubjects.append(subject);
        }
        // Comes last because the row includes the counts gathered above.
        recordRun(tx, companyId, account, runReason, startedMs, finishedMs, run);
        tx.commit();

        // The totals grow only after the commit, so they never include an account whose writes
        // were rolled back.
        counts.apiCalls += run.apiCalls;
        counts.recordsUpserted += run.recordsUpserted;
        if (run.status == QLatin1String("failed")) {
            ++counts.failedAccounts;
            if (counts.firstError.isEmpty())
                counts.firstError = run.error;
        } else {
            ++counts.accountsProcessed;
        }
    }
    return counts;
}

nlohmann::json syncTachoProvidersOfAllCompanies(ServerServices &services, const GeofenceAccountFunctionsSetup &setup,
                                                PgConnection &connection, qint64 nextScheduledMs)
{
    // Every transaction of the pass uses the one `connection`, which is why companies and accounts
    // are handled one after another.
    const auto asService = [&] { return CallerTransaction(connection, serviceRoleCaller(), services.transactionSettings()); };
    QStringList companies;
    {
        // The list is read and its transaction closed before the first company starts.
        CallerTransaction tx = asService();
        const PgResult rows =
            tx.execAndCommit("select distinct a.company_id::text from public.gps_geofence_accounts a where a.is_active order by 1");
        for (int row = 0; row < rows.rows(); ++row)
            companies.append(rows.text(row, 0));
    }
    // Only the numbers are summed; `firstError` and `touchedSubjects` are not carried over from
    // the companies.
    TachoProviderSyncCounts total;
    int failedCompanies = 0;
    for (const QString &company : companies) {
        // A company's counters reach the totals only when its whole call returns.
        try {
            const TachoProviderSyncCounts counts =
                syncTachoProviderAccounts(services, setup, asService, company, QStringLiteral("scheduled"), nextScheduledMs);
            total.accountsProcessed += counts.accountsProcessed;
            total.recordsUpserted += counts.recordsUpserted;
            total.apiCalls += counts.apiCalls;
            total.skippedAccounts += counts.skippedAccounts;
            total.failedAccounts += counts.failedAccounts;
        } catch (const std::exception &error) {
            ++failedCompanies;
            qWarning().noquote() << "tachograph: the scheduled sync of a company failed:" << error.what();
        }
    }
    return nlohmann::json{{"companies", companies.size()}, {"failedCompanies", failedCompanies},
        {"accountsProcessed", total.accountsProcessed}, {"recordsUpserted", total.recordsUpserted}, {"apiCalls", total.apiCalls},
        {"skippedAccounts", total.skippedAccounts}, {"failedAccounts", total.failedAccounts}};
}

} // namespace quorvane::backend

/*
 * Runs one monitoring pass: it picks the logins to ask, spreads their companies over worker
 * threads and compares each truck's geofences now with the set stored for it. run selects and
 * groups the logins, and runCompany takes each one through readLogin, the provider's positions,
 * one transaction per changed truck and finally mailEvent. The stored set is the memory between
 * passes, so entries and exits are differences against it. Workers share the company index and the
 * report; each counts into a part of its own, which is added to the report under a mutex.
 */
#include "geofences/GeofenceMonitor.h"

#include "core/MemberGmail.h"
#include "core/SealingKey.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "geofences/GeofenceGeometry.h"
#include "gps/GpsProviderAccounts.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <vector>

namespace quorvane::backend::geofences {

namespace {

using Json = nlohmann::json;

// SQL null gives JSON null, and malformed text gives a discarded value instead of an exception.
// Neither is an array or an object, so the type checks further on turn both away.
Json parsedText(const PgResult &result, int row, int column)
{
    if (result.isNull(row, column))
        return Json();
    const std::string_view text = result.view(row, column);
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

QString jsonString(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// Only a real JSON boolean counts: the text "true" or the number 1 gives the fallback, like an
// absent key.
bool jsonFlag(const Json &object, const char *key, bool fallback)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

// The report must already be a JSON object, because value() throws on a JSON null.
void count(Json &report, const char *key, int n = 1)
{
    report[key] = report.value(key, 0) + n;
}

struct TruckState
{
    // Tells a truck with a stored row from one never written; a default TruckState stands for the
    // latter.
    bool stored = false;
    QStringList inside;
};

struct Event
{
    // Points into the geofences of the LoginPicture, which must outlive the event and keep its
    // vector unchanged.
    const MonitoredGeofence *geofence = nullptr;
    bool entry = true;
    QString truckId;
    QString plate;
    qint64 atMs = 0;
};

// One company's login as read in one transaction: its opened login, vehicles' trucks, active
// geofences and the trucks' stored sets.
struct LoginPicture
{
    // Empty when no login could be loaded; runCompany then counts a failure and asks the provider
    // nothing.
    std::optional<GpsProviderLogin> login;
    QHash<QString, QString> truckOfVehicle;
    QHash<QString, QString> plateOfTruck;
    std::vector<MonitoredGeofence> geofences;
    QHash<QString, TruckState> states;
};

// Reads everything a login's pass needs in one transaction and commits it before returning, so
// that none stays open while the provider is asked. Every query is bound to the company, and the
// links to the login's account as well.
LoginPicture readLogin(PgConnection &connection, ServerServices &services, const SealingKey *key, const QString &accountId,
                       const QString &company, const QString &provider)
{
    LoginPicture picture;
    CallerTransaction tx(connection, serviceRoleCaller(), services.transactionSettings());
    picture.login = loadGpsProviderLogin([&tx](const QByteArray &sql, const PgParams &bound) { return tx.exec(sql, bound); },
                                         key, accountId, company, provider);
    PgParams p;
    const QByteArray account = p.add(accountId, PgOid::Uuid);
    const QByteArray companyId = p.add(company, PgOid::Uuid);
    const PgResult links = tx.exec("select l.provider_vehicle_id, l.truck_id::text, t.plate_number from public.gps_truck_provider_links l "
                                   "join public.trucks t on t.id = l.truck_id and t.company_id = l.company_id "
                                   "where l.geofence_account_id = " + account + " and l.company_id = " + companyId + " and l.is_active",
                                   p);
    for (int row = 0; row < links.rows(); ++row) {
        picture.truckOfVehicle.insert(links.text(row, 0), links.text(row, 1));
        picture.plateOfTruck.insert(links.text(row, 1), links.text(row, 2));
    }
    PgParams q;
    const QByteArray companyOnly = q.add(company, PgOid::Uuid);
    const PgResult fences = tx.exec("select id::text, name, type, coordinates::text, radius, array_to_json(assigned_truck_ids)::text, "
                                    "alert_settings::text from public.geofences where company_id = " + companyOnly + " and is_active",
                                    q);
    for (int row = 0; row < fences.rows(); ++row) {
        std::optional<double> radius;
        if (!fences.isNull(row, 4))
            radius = fences.text(row, 4).toDouble();
        std::optional<MonitoredGeofence> geofence =
            monitoredGeofence(fences.text(row, 0), fences.text(row, 1), fences.text(row, 2), parsedText(fences, row, 3), radius);
        // A shape that cannot be tested is left out and the other geofences still work. A truck
        // whose stored set names it will then count as having left it.
        if (!geofence)
            continue;
        // A null column parses to JSON null, which has no elements. The set stays empty, and for
        // appliesTo that means every truck.
        for (const Json &truck : parsedText(fences, row, 5)) {
            if (truck.is_string())
                geofence->assignedTruckIds.insert(QString::fromStdString(truck.get<std::string>()));
        }
        geofence->alertSettings = parsedText(fences, row, 6);
        picture.geofences.push_back(std::move(*geofence));
    }
    PgParams r;
    const QByteArray stateCompany = r.add(company, PgOid::Uuid);
    const PgResult states = tx.exec("select truck_id::text, array_to_json(inside_geofence_ids)::text from public.truck_geofence_state "
                                    "where company_id = " + stateCompany,
                                    r);
    for (int row = 0; row < states.rows(); ++row) {
        TruckState state{true, {}};
        for (const Json &id : parsedText(states, row, 1)) {
            if (id.is_string())
                state.inside.append(QString::fromStdString(id.get<std::string>()));
        }
        // Sorted like the result of insideGeofences, because runCompany compares the two lists by
        // ==.
        state.inside.sort();
        picture.states.insert(states.text(row, 0), state);
    }
    tx.commit();
    return picture;
}

// Writes a PostgreSQL array literal, such as {a,b}, or {} for no ids. The ids are not quoted,
// which holds for uuids since they contain no commas, braces or spaces.
QByteArray uuidArray(const QStringList &ids)
{
    return (QStringLiteral("{") + ids.join(u',') + QStringLiteral("}")).toUtf8();
}

} // namespace

// The services are kept by reference and must outlive the monitor. The key may be null, in which
// case a null pointer is passed on wherever it is used.
GeofenceMonitor::GeofenceMonitor(ServerServices &services, std::shared_ptr<const SealingKey> key, MonitorSettings settings)
    : m_services(services), m_key(std::move(key)), m_settings(std::move(settings))
{
}

Json GeofenceMonitor::run(PgConnection &connection)
{
    Json report{{"logins", 0}, {"logins_later", 0}, {"login_failures", 0}, {"positions", 0}, {"stale", 0}, {"changed", 0},
                {"entries", 0}, {"exits", 0}, {"stamped", 0}, {"emailed", 0}, {"email_failed", 0}};
    PgResult logins;
    {
        CallerTransaction tx(connection, serviceRoleCaller(), m_services.transactionSettings());
        // Logins without an active truck link are not asked, as none of their positions could be
        // matched to a truck. The order by company is needed by the grouping below, which compares
        // a row only with the last company added.
        logins = tx.execAndCommit(
            "select a.id::text, a.company_id::text, a.provider from public.gps_geofence_accounts a where a.is_active "
            "and exists (select 1 from public.gps_truck_provider_links l where l.geofence_account_id = a.id "
            "and l.company_id = a.company_id and l.is_active) order by a.company_id, a.id");
    }
    // Each company's logins up to the cap; past it, each pass starts a step further on, so that
    // every login is asked within a few passes.
    const qint64 pass = m_passes.fetch_add(1);
    // At least one login per company, so that a setting of 0 or less does not stop the monitor.
    const int cap = std::max(1, m_settings.loginsPerCompany);
    QList<std::pair<QString, QList<Login>>> companies;
    for (int row = 0; row < logins.rows(); ++row) {
        const QString company = logins.text(row, 1);
        if (companies.isEmpty() || companies.last().first != company)
            companies.append({company, {}});
        companies.last().second.append(Login{logins.text(row, 0), logins.text(row, 2)});
    }
    for (auto &[company, all] : companies) {
        if (all.size() <= cap)
            continue;
        QList<Login> taken;
        // With a cap of 20 and 50 logins, successive passes start at 0, 20, 40 and 10; the third
        // takes 40 to 49 and then 0 to 9. As the list is longer than the cap here, wrapping round
        // takes no login twice in a pass.
        const qsizetype start = qsizetype((pass * cap) % all.size());
        for (int i = 0; i < cap; ++i)
            taken.append(all[(start + i) % all.size()]);
        count(report, "logins_later", int(all.size() - cap));
        all = std::move(taken);
    }

    // Companies side by side, a bounded number at once, each worker on its own connection (this
    // one for the first); a company's logins run one after the other within its worker.
    std::mutex merging;
    std::atomic<qsizetype> next{0};
    const auto work = [&](PgConnection &own) {
        // fetch_add hands each index to one worker only, so no company is worked on twice in a
        // pass, and a worker that finishes early takes the next company.
        for (qsizetype i = next.fetch_add(1); i < companies.size(); i = next.fetch_add(1)) {
            // Starts as an object rather than null for the sake of count(). The part is filled
            // without the lock, which is held only for the adding up.
            Json part = Json::object();
            runCompany(own, companies[i].first, companies[i].second, part);
            const std::lock_guard<std::mutex> lock(merging);
            for (auto it = part.begin(); it != part.end(); ++it)
                count(report, it.key().c_str(), it.value().get<int>());
        }
    };
    // The calling thread is a worker too, hence the minus one: 4 at once with 2 companies makes 1
    // helper. Without companies the result is -1 and the loop starts none.
    const int helpers = int(std::min<qsizetype>(std::max(1, m_settings.companiesAtOnce), companies.size())) - 1;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < helpers; ++i) {
        threads.emplace_back(QThread::create([this, &work] {
            // An exception leaving the thread's function would end the process. A helper that
            // cannot connect has taken no index yet, so its share falls to the other workers.
            try {
                PgConnection own(m_services.appConnInfo());
                work(own);
            } catch (const std::exception &error) {
                qWarning().noquote() << "geofence-monitor: a worker stopped:" << error.what();
            }
        }));
        threads.back()->start();
    }
    work(connection);
    // The helpers use this function's locals by reference, so they must have ended before it
    // returns.
    for (const auto &thread : threads)
        thread->wait();
    return report;
}

void GeofenceMonitor::runCompany(PgConnection &connection, const QString &company, const QList<Login> &logins, Json &report)
{
    for (const Login &entry : logins) {
        const QString &accountId = entry.accountId;
        count(report, "logins");
        // Each login fails on its own: an exception is logged and counted, and the loop goes on to
        // the next login. Trucks committed before it keep their new state.
        try {
            const LoginPicture picture = readLogin(connection, m_services, m_key.get(), accountId, company, entry.provider);
            if (!picture.login) {
                count(report, "login_failures");
                continue;
            }
            const GpsProviderPositionsOutcome outcome = listGpsProviderPositions(*picture.login, m_settings.hosts);
            if (outcome.error) {
                qWarning().noquote() << "geofence-monitor: the positions of a login failed:" << outcome.error->code;
                count(report, "login_failures");
                continue;
            }
            const qint64 now = m_services.clock().nowMs();
            std::vector<Event> events;
            for (const GpsProviderPosition &position : outcome.positions) {
                // Vehicles without an active link give an empty id and are passed over without
                // being counted.
                const QString truck = picture.truckOfVehicle.value(position.vehicleId);
                if (truck.isEmpty())
                    continue;
                // With the default of 600,000 ms, a position 11 minutes old is skipped. The
                // truck's stored set stays as it was, so silence from a vehicle is not taken for
                // an exit.
                if (now - position.atMs > m_settings.freshForMs) {
                    count(report, "stale");
                    continue;
                }
                count(report, "positions");
                const QStringList inside = insideGeofences(picture.geofences, truck, {position.lat, position.lng});
                const TruckState before = picture.states.value(truck);
                // A truck without a row is compared with the empty set: outside every geofence it
                // gets no row, while inside one it counts as entering.
                if (before.inside == inside && (before.stored || inside.isEmpty()))
                    continue;
                // If the stored set is A, B and the truck is now in B, C, then C is entered and A
                // exited; B appears in neither list.
                QStringList entered, exited;
                for (const QString &id : inside) {
                    if (!before.inside.contains(id))
                        entered.append(id);
                }
                for (const QString &id : before.inside) {
                    if (!inside.contains(id))
                        exited.append(id);
                }
                // The new set and the stamps are committed together. If either fails, both roll
                // back and a later pass can find the same difference again.
                CallerTransaction tx(connection, serviceRoleCaller(), m_services.transactionSettings());
                PgParams p;
                const QByteArray truckId = p.add(truck, PgOid::Uuid);
                const QByteArray companyId = p.add(company, PgOid::Uuid);
                const QByteArray ids = p.add(uuidArray(inside));
                const QByteArray at = p.add(QByteArray::number(now));
                // The final where keeps a row that belongs to another company from being
                // overwritten; in that case the statement changes nothing.
                tx.exec("insert into public.truck_geofence_state (truck_id, company_id, inside_geofence_ids, updated_at) values (" +
                            truckId + ", " + companyId + ", " + ids + "::uuid[], to_timestamp(" + at + "::bigint / 1000.0)) "
                            "on conflict (truck_id) do update set inside_geofence_ids = excluded.inside_geofence_ids, "
                            "updated_at = excluded.updated_at where truck_geofence_state.company_id = excluded.company_id",
                        p);
                // A work order's arrival geofence is entered once: after its links are stamped, another
                // entry (the truck left and came back) keeps the first arrival and is told to nobody.
                QStringList arrivedBefore;
                if (!entered.isEmpty()) {
                    PgParams a;
                    const QByteArray linkTruck = a.add(truck, PgOid::Uuid);
                    const QByteArray linkCompany = a.add(company, PgOid::Uuid);
                    const QByteArray linkFences = a.add(uuidArray(entered));
                    // Must run before the update below, after which all these links would be
                    // stamped and a first arrival would look like a repeat. A geofence with one
                    // stamped and one unstamped link is not returned, and neither is one without
                    // active links, so both entries are still told.
                    const PgResult arrived = tx.exec(
                        "select geofence_id::text from public.trip_geofence_links where company_id = " + linkCompany +
                            " and truck_id = " + linkTruck + " and geofence_id = any(" + linkFences +
                            "::uuid[]) and is_active group by geofence_id having bool_and(triggered_at is not null)",
                        a);
                    for (int row = 0; row < arrived.rows(); ++row)
                        arrivedBefore.append(arrived.text(row, 0));
                }
                if (!entered.isEmpty()) {
                    PgParams s;
                    const QByteArray stampTruck = s.add(truck, PgOid::Uuid);
                    const QByteArray stampCompany = s.add(company, PgOid::Uuid);
                    const QByteArray fences = s.add(uuidArray(entered));
                    const QByteArray stamp = s.add(QByteArray::number(position.atMs));
                    // The stamp is the time of the position, not of the pass. The returned ids are
                    // there to be counted through rows().
                    const PgResult stamped = tx.exec(
                        "update public.trip_geofence_links set triggered_at = to_timestamp(" + stamp + "::bigint / 1000.0) "
                        "where company_id = " + stampCompany + " and truck_id = " + stampTruck + " and geofence_id = any(" +
                            fences + "::uuid[]) and is_active and triggered_at is null returning id",
                        s);
                    count(report, "stamped", stamped.rows());
                }
                tx.commit();
                count(report, "changed");
                count(report, "entries", int(entered.size()));
                count(report, "exits", int(exited.size()));
                const QString plate = picture.plateOfTruck.value(truck);
                // Only geofences that are still active and testable are in the picture. An exit
                // from one that has since been switched off is therefore counted above but makes
                // no event.
                for (const MonitoredGeofence &geofence : picture.geofences) {
                    if (entered.contains(geofence.id) && !arrivedBefore.contains(geofence.id, Qt::CaseInsensitive))
                        events.push_back({&geofence, true, truck, plate, position.atMs});
                    else if (exited.contains(geofence.id))
                        events.push_back({&geofence, false, truck, plate, position.atMs});
                }
            }
            // Mail goes out after the trucks' transactions have committed, so it reports nothing
            // that was rolled back and holds no row locks while sending.
            for (const Event &event : events)
                mailEvent(connection, company, event.geofence->name, event.geofence->alertSettings, event.entry, event.plate,
                          event.atMs, report);
        } catch (const std::exception &error) {
            qWarning().noquote() << "geofence-monitor: a login's pass failed:" << error.what();
            count(report, "login_failures");
        }
    }
}

void GeofenceMonitor::mailEvent(PgConnection &connection, const QString &company, const QString &geofenceName,
                                const nlohmann::json &alerts, bool entry, const QString &plate, qint64 atMs, nlohmann::json &report)
{
    // Mail has to be switched on explicitly, while the two directions are on unless set to false:
    // with only emailNotification true, both entries and exits are mailed.
    if (!alerts.is_object() || !jsonFlag(alerts, "emailNotification", false)
        || !jsonFlag(alerts, entry ? "alertOnEnter" : "alertOnExit", true))
        return;
    const QString sender = jsonString(alerts, "emailSenderUserId");
    const auto listed = alerts.find("notifyEmails");
    const QStringList recipients = alertMailRecipients(listed != alerts.end() ? *listed : Json());
    // Without a sender or recipients the event is dropped, counting neither as emailed nor as
    // failed.
    if (sender.isEmpty() || recipients.isEmpty())
        return;
    const QString name = oneMailLine(geofenceName);
    const QString truck = plate.trimmed().isEmpty() ? QStringLiteral("A truck") : oneMailLine(plate);
    const QString truckBg = plate.trimmed().isEmpty() ? QStringLiteral("Камион") : oneMailLine(plate);
    const QString when = QDateTime::fromMSecsSinceEpoch(atMs, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
    // The two-argument form of arg() fills both places in one go, so a "%2" within a plate is not
    // taken for a placeholder. The HTML body below relies on the same with three.
    const QString english = entry ? QStringLiteral("%1 entered %2").arg(truck, name) : QStringLiteral("%1 exited %2").arg(truck, name);
    const QString bulgarian =
        entry ? QStringLiteral("%1 влезе в %2").arg(truckBg, name) : QStringLiteral("%1 излезе от %2").arg(truckBg, name);
    OutgoingMail mail;
    mail.subject = english + QStringLiteral(" / ") + bulgarian;
    // Plates and geofence names are free text and are escaped for the HTML; the subject is plain
    // text and takes them unescaped. The time comes from a fixed pattern and needs no escaping.
    mail.htmlBody = QStringLiteral("<!DOCTYPE html><html><body><p>%1 (%3)</p><p>%2 (%3)</p></body></html>")
                        .arg(english.toHtmlEscaped(), bulgarian.toHtmlEscaped(), when);
    const MemberMailTally tally =
        mailFromMemberGmail(connection, m_services, m_key.get(), m_settings.google, company, sender, recipients, std::move(mail));
    count(report, "emailed", tally.sent);
    count(report, "email_failed", tally.failed);
}

} // namespace quorvane::backend::geofences

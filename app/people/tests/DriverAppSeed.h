/*
 * Fills the tables for one driver's trip in the order in which the rows refer to each other and
 * gives back the generated ids, so that tests can address single rows. The worker's id goes into
 * the trip, both go into the assignment, its id into the route versions, and these into the stops
 * and unlock requests; scans, the problem and the finance row come last. Ages are offsets from the
 * database's own now(), so they come out alike whenever a test runs.
 */
#pragma once

// Driver-app rows of one work order, written as the phone app would leave them: two route
// versions (the second current), stops in each server state, unlock requests, scans, a problem,
// a failed finance update and phone positions.

#include "core/tests/auth/AccountTestBackend.h"

#include <QString>

namespace quorvane::testing {

// Holds plain copies of ids as text. It does not own the rows: destroying it deletes nothing.
struct DriverAppSeed {
    QString companyId;
    QString workerId;
    QString tripId;
    QString tripNumber;
    // The active assignment. The completed and the cancelled one written beside it have no id
    // here.
    QString assignmentId;
    // Version 1, which the driver acknowledged; version 2 is fetched but not yet acknowledged.
    QString oldVersionId;
    QString currentVersionId;
    QString problemId;
    QString financeId;
    QString pendingScanId;
    QString recoveryScanId;

    // Takes the value without checking for one, so the statement must give back a row, as an
    // insert with returning does.
    static QString one(AccountSeed& seed, const QString& sql, const nlohmann::json& params)
    {
        return *seed.value(sql, params);
    }

    // `minutesAgo` sets how old the phone's last sync is.
    static DriverAppSeed create(AccountSeed& seed, const QString& companyId, const QString& tripNumber,
        const QString& workerName = QStringLiteral("Ivan Driverov"))
    {
        using nlohmann::json;
        DriverAppSeed s;
        s.companyId = companyId;
        s.tripNumber = tripNumber;
        const json company = companyId.toStdString();
        s.workerId = one(seed, QStringLiteral("insert into public.workers (company_id, name) values ($1, $2) returning id::text"),
            json::array({company, workerName.toStdString()}));
        s.tripId = one(seed, QStringLiteral("insert into public.trips (company_id, trip_number, driver_id) values ($1, $2, $3) "
                                            "returning id::text"),
            json::array({company, tripNumber.toStdString(), s.workerId.toStdString()}));
        const json trip = s.tripId.toStdString();
        const json worker = s.workerId.toStdString();
        // An older assignment and a newer cancelled one: neither is the one the panel shows.
        seed.exec(QStringLiteral("insert into public.driver_assignments (company_id, trip_id, worker_id, status, assigned_at) "
                                 "values ($1, $2, $3, 'completed', now() - interval '3 days'), "
                                 "($1, $2, $3, 'cancelled', now())"),
            json::array({company, trip, worker}));
        // By date it lies between the completed assignment of three days ago and the cancelled one
        // of now, so it has to be chosen by its status; taking the newest or the oldest would pick
        // a wrong one.
        s.assignmentId = one(seed, QStringLiteral("insert into public.driver_assignments (company_id, trip_id, worker_id, status, "
                                                  "assigned_at, last_synced_at) values ($1, $2, $3, 'active', "
                                                  "now() - interval '1 day', now() - interval '2 hours') returning id::text"),
            json::array({company, trip, worker}));
        const json assignment = s.assignmentId.toStdString();
        // The versions need the assignment's id and the assignment points back at its versions.
        // That circle is why the assignment is inserted first and updated once both versions
        // exist.
        s.oldVersionId = one(seed, QStringLiteral("insert into public.driver_route_versions (company_id, assignment_id, version_number) "
                                                  "values ($1, $2, 1) returning id::text"),
            json::array({company, assignment}));
        s.currentVersionId = one(seed, QStringLiteral("insert into public.driver_route_versions (company_id, assignment_id, "
                                                      "version_number) values ($1, $2, 2) returning id::text"),
            json::array({company, assignment}));
        const json current = s.currentVersionId.toStdString();
        const json old = s.oldVersionId.toStdString();
        // The phone has fetched version 2 but the driver has acknowledged version 1, so the
        // current route counts as not yet accepted.
        seed.exec(QStringLiteral("update public.driver_assignments set current_route_version_id = $2, "
                                 "acknowledged_route_version_id = $3, fetched_route_version_id = $2, "
                                 "fetched_at = now() - interval '40 minutes' where id = $1"),
            json::array({assignment, current, old}));
        // Inserted with activity indexes 2, 0, 1, so a reader that does not sort shows them out of
        // order. stop-a exists in both versions, so one that does not filter by version finds it
        // twice.
        seed.exec(QStringLiteral("insert into public.driver_stop_confirmations (company_id, assignment_id, route_version_id, stop_id, "
                                 "activity_index, state, arrival_radius_m) values "
                                 "($1, $2, $3, 'stop-c', 2, 'locked', 750), ($1, $2, $3, 'stop-a', 0, 'locked', null), "
                                 "($1, $2, $3, 'stop-b', 1, 'completed', null), ($1, $2, $4, 'stop-a', 0, 'locked', null)"),
            json::array({company, assignment, current, old}));
        // Two requests belong to the current version and one to the old. The old one names stop-a
        // too, so matching by stop alone would wrongly bring it up.
        seed.exec(QStringLiteral("insert into public.driver_stop_unlock_requests (company_id, assignment_id, route_version_id, stop_id, "
                                 "reason, requested_at) values ($1, $2, $3, 'stop-a', 'Gate is closed', now() - interval '25 minutes'), "
                                 "($1, $2, $3, 'stop-c', 'Wrong pin', now() - interval '20 minutes'), "
                                 "($1, $2, $4, 'stop-a', 'Old version', now() - interval '2 days')"),
            json::array({company, assignment, current, old}));
        // Company, then trip: a test that wants a scan to have a real file must upload it under
        // this same path.
        const QString folder = companyId + QStringLiteral("/") + s.tripId;
        // Gives no review status, so the column's default applies, and this is the scan that waits
        // for a decision.
        s.pendingScanId = one(seed, QStringLiteral("insert into public.driver_document_uploads (company_id, trip_id, assignment_id, "
                                                   "worker_id, document_kind, file_name, bucket, object_path, stop_number, driver_note, "
                                                   "created_at) values ($1, $2, $3, $4, 'cmr', 'CMR stop 1.pdf', 'driver_documents', $5, 1, "
                                                   "'Signed at the gate', now() - interval '30 minutes') returning id::text"),
            json::array({company, trip, assignment, worker, (folder + QStringLiteral("/cmr-1.pdf")).toStdString()}));
        // Already sent back, with the reviewer's note. Its stop number is 0, which must be shown
        // as a number and not taken for missing. No test is handed its id.
        seed.exec(QStringLiteral("insert into public.driver_document_uploads (company_id, trip_id, assignment_id, worker_id, "
                                 "document_kind, file_name, bucket, object_path, stop_number, review_status, review_note, created_at) "
                                 "values ($1, $2, $3, $4, 'delivery_note', 'Delivery note.pdf', 'driver_documents', $5, 0, 'retake', "
                                 "'The page is blurred', now() - interval '29 minutes')"),
            json::array({company, trip, assignment, worker, (folder + QStringLiteral("/note.pdf")).toStdString()}));
        // Lies in a different bucket from the other two scans and has no stop number; both flags
        // are set, so it is a recovery upload and evidence of a problem at once.
        s.recoveryScanId = one(seed, QStringLiteral("insert into public.driver_document_uploads (company_id, trip_id, assignment_id, "
                                                    "worker_id, document_kind, file_name, bucket, object_path, is_recovery, "
                                                    "is_problem_evidence, created_at) values ($1, $2, $3, $4, 'photo', 'Damage.pdf', "
                                                    "'driver_recovery_documents', $5, true, true, now() - interval '28 minutes') "
                                                    "returning id::text"),
            json::array({company, trip, assignment, worker, (folder + QStringLiteral("/damage.pdf")).toStdString()}));
        s.problemId = one(seed, QStringLiteral("insert into public.driver_problems (company_id, trip_id, assignment_id, worker_id, "
                                               "reason_code, note, reported_at) values ($1, $2, $3, $4, 'breakdown', 'Flat tyre', "
                                               "now() - interval '10 minutes') returning id::text"),
            json::array({company, trip, assignment, worker}));
        // Refers to the trip and the worker but to no assignment, so it has to be found through
        // the trip.
        s.financeId = one(seed, QStringLiteral("insert into public.driver_finance_followups (company_id, trip_id, worker_id, status, "
                                               "last_error, created_at) values ($1, $2, $3, 'failed', 'ledger timeout', "
                                               "now() - interval '5 minutes') returning id::text"),
            json::array({company, trip, worker}));
        return s;
    }
};

} // namespace quorvane::testing

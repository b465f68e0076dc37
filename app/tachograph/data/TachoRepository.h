#pragma once

// The saved tachograph downloads of the signed-in company in the backend.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/TachographRecords.h"
#include "tachograph/api/TachoComplianceFinding.h"
#include "tachograph/data/TachoDataHealth.h"
#include "tachograph/data/TachoDriverHours.h"
#include "tachograph/data/TachoRangeFiles.h"
#include "tachograph/data/WorkOrderTachoSummary.h"
#include "tachograph/api/TachoImportRecord.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <QByteArray>
#include <QDate>
#include <QStringList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvane {

class BackendClient;
class CompanyDocumentStorage;

// The most import summaries one read asks for: the cards of a list page, in one request whose
// head their ids fit.
inline constexpr qsizetype kTachoSummariesPerRead = 100;

// A saved import's days and totals, as its list card shows them.
struct TachoImportSummary {
    QString importId;
    int dayCount = 0;
    std::optional<QDate> firstDay;
    std::optional<QDate> lastDay;
    qint64 drivingMinutes = 0;
    qint64 restMinutes = 0;
    qint64 workMinutes = 0;
    qint64 availabilityMinutes = 0;
    std::optional<double> distanceKm;
    std::optional<QString> vin;
};

struct TachoSaveResult {
    QString importId;
    bool created = false;
};

class TachoRepository {
public:
    TachoRepository(BackendClient& client, CompanyDocumentStorage& storage);

    // Stores the file in tacho-files, then saves the import with its days and vehicles in one
    // backend call. A file the company already holds answers the existing import. A failed save
    // removes the object this call stored. Nothing on any failure (its cause goes to the log).
    QCoro::Task<std::optional<TachoSaveResult>> saveImport(QByteArray bytes, TachoFile file);

    // The saved import with its days (newest first) and vehicles; nothing when it cannot be read
    // (gone, unreachable, malformed), with the cause in the log.
    QCoro::Task<std::optional<TachoFile>> loadImportDetail(QString importId);

    // Up to `limit` (at most 200) imports of the kind whose texts or linked worker's name hold the
    // trimmed search whatever its case, newest first (one instant's by id), after `after` when
    // given: the backend searches and pages. Fails with the cause.
    QCoro::Task<QList<TachoImportRecord>> fetchImportsPage(TachoImportFilter kind, QString search,
        std::optional<TachoImportRecord> after, int limit);

    // The list's counts for the kind and search (see TachoImportCounts). Fails with the cause.
    QCoro::Task<TachoImportCounts> fetchImportCounts(TachoImportFilter kind, QString search);

    // These imports, 100 ids a request, newest first; an import the company has not is absent.
    QCoro::Task<QList<TachoImportRecord>> fetchImportsByIds(QStringList importIds);

    // The summaries of the imports a list shows, at most kTachoSummariesPerRead of them in one
    // request (more fail with an ArgumentError, asking nothing); an import the backend has not is
    // absent.
    QCoro::Task<QList<TachoImportSummary>> fetchImportSummaries(QStringList importIds);

    // The saved imports' days summed by the backend for driver cards and vehicle units apart,
    // over the range (over all of them without one), as summarizeTachoRange sums them. Fails with
    // the cause.
    QCoro::Task<TachoRangeSummary> fetchSavedRangeSummary(std::optional<TachoDayRange> range);

    // The days of every saved import that lie in the range, newest first, by import id (an import
    // without days in it is absent), in pages. Fails with the cause.
    QCoro::Task<QHash<QString, QList<TachoDailyRecord>>> fetchSavedDaysInRange(TachoDayRange range);

    // The work order's tachograph figures: the effective days from `start` to `end` of the
    // company's driver subject of the worker; none without a subject or days. Fails with the cause.
    QCoro::Task<std::optional<WorkOrderTachoSummary>> fetchWorkOrderTachoSummary(QString companyId, QString workerId, QDate start, QDate end);

    // Deletes the import with its rows, then its stored file; false when the import could not be
    // deleted. A file left behind is logged.
    QCoro::Task<bool> deleteImport(QString importId);

    // The company's open and reviewed findings, newest first, at most 50, each with its subject's
    // name ("Driver" without one); `now` stands in for a missing period. Fails with the cause.
    QCoro::Task<QList<TachoComplianceFinding>> fetchComplianceFindings(Instant now);
    // The company's exception evidence of every status, newest first, at most 30.
    QCoro::Task<QList<TachoExceptionEvidence>> fetchExceptionEvidence(Instant now);

    // Every driver subject's hours at `now`, read in pages of 100 (by subject id), in that order.
    // Fails with the cause.
    QCoro::Task<QList<TachoDriverHours>> fetchDriverHours(Instant now);

    // The health of each of the company's active subjects, in the order of their names (descending):
    // at most four reads whatever their number, the figures of
    // their downloads and recent days summed by the backend. Fails with the cause.
    QCoro::Task<QList<TachoSubjectHealth>> fetchDataHealth(QString companyId);

    // The company's archived provider counters observed from `start` (included) to `end`, newest
    // first, at most kTachoSnapshotPageSize, each with its subject's name and linked worker.
    QCoro::Task<Json> fetchSnapshotHistory(QString companyId, Instant start, Instant end);

    // Reviews go through the backend's procedures: owners and admins only, the reviewer being the
    // signed-in user. Each fails with the backend's error.
    QCoro::Task<> markFindingReviewed(QString findingId, std::optional<QString> note = std::nullopt);
    // Pending evidence for the finding, and the finding reviewed, in one transaction.
    QCoro::Task<> saveExceptionEvidence(QString findingId, QString exceptionType, QString note);
    QCoro::Task<> reviewExceptionEvidence(QString evidenceId, bool accepted);

    // Links go through the backend's procedures (owners and admins of the import's company, the
    // worker or truck of the same company); each changes the import and its identity together and
    // fails with the backend's error. A truck link clears the worker link of both.
    QCoro::Task<> linkImportWorker(QString importId, QString workerId);
    QCoro::Task<> unlinkImportWorker(QString importId);
    QCoro::Task<> linkSubjectWorker(QString subjectId, QString workerId);
    QCoro::Task<> unlinkSubjectWorker(QString subjectId);
    QCoro::Task<> linkImportTruck(QString importId, QString truckId);
    QCoro::Task<> unlinkImportTruck(QString importId);

private:
    QCoro::Task<> callLinkProcedure(QString procedure, Json arguments);

    // The repository ends with its account, also while one of its coroutines waits for an answer:
    // each takes the client and the company into its frame before it first waits, and touches
    // the storage after a wait only while `m_lifetime`'s ticket holds.
    BackendClient& m_client;
    CompanyDocumentStorage& m_storage;
    AsyncGuard m_lifetime;
    // Owns the waits for the answers of days read on the pool's threads: a read whose repository
    // went with its account ends there.
    std::unique_ptr<QObject> m_answerReads;
};

extern const Provider<TachoRepository> tachoRepositoryProvider;

} // namespace quorvane

#pragma once

// The writes of the company's work orders: the editor's saves (created under a drawn or typed
// number, or updated under the revision check) through row writes that survive a lost answer, the
// quick edit, and the writes beside them (the PDF address, the driven route and distance, the
// driver instructions, the stops marked done, the status, the deletion and the completion of the
// work orders an invoice covers), with the hooks where other features enter. TripsRepository owns
// one and answers these writes through it; it gives the company, the encryption, the search
// tokens' store and the caches each write empties.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/TripSavePayload.h"
#include "work_orders/api/TripsRepositoryTypes.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripsRepositoryShared;

class BackendClient;
class Clock;
class FieldEncryption;

class WorkOrderWrites {
public:
    WorkOrderWrites(TripsRepositoryShared& shared, BackendClient& client, FieldEncryption& encryption, Clock& clock);

    // What TripsRepository's functions of the same names say.
    QCoro::Task<Trip> createTripWithUniqueNumber(TripSaveValues values);
    QCoro::Task<Trip> createTripWithNumber(TripSaveValues values, QString number);
    QCoro::Task<Trip> createTripThroughProcedure(QString procedure, Json arguments, TripSaveValues values,
        QString invalidAnswer);
    QCoro::Task<Trip> updateTrip(TripSaveValues values, QString id, QString number,
        std::optional<Instant> expectedUpdatedAt, bool writeSupplierContractorId, bool alwaysWriteCustomerId);
    QCoro::Task<void> ensureTripRevision(QString id, Instant expectedUpdatedAt);
    QCoro::Task<Trip> setStopCompletion(QString id, std::optional<int> stopIndex, bool completed);
    QCoro::Task<Trip> writeTripActivityCompletion(QList<TripActivity> stops, QString status, Trip read);
    QCoro::Task<bool> deleteTrip(QString id);
    QCoro::Task<Trip> updateTripStatus(QString tripId, QString newStatus);
    QCoro::Task<Trip> completeTrip(QString tripId);
    QCoro::Task<void> completeInvoicedWorkOrders(QList<QString> ids);
    QCoro::Task<QString> resolveTruck(std::optional<QString> truckId, std::optional<QString> typedPlate);
    QCoro::Task<Trip> updateTripPdfUrl(QString id, QString url);
    QCoro::Task<Trip> storeTripPdfUrl(QString id, QString reference);
    QCoro::Task<void> saveActualRoutePolyline(QList<QList<double>> pairs, QString id);
    QCoro::Task<void> saveActualDistance(Instant capturedAt, QString id, double meters);
    QCoro::Task<Trip> saveDriverBriefUrls(QString bgUrl, QString enUrl, Instant generatedAt, Instant sourceUpdatedAt,
        QString id);
    QCoro::Task<Json> insertTripRow(Json row);
    QCoro::Task<Json> updateTripRow(QString id, Json row, std::optional<Instant> expectedUpdatedAt);
    QCoro::Task<Trip> saveQuickEdit(Trip opened, Trip edited, std::optional<int> stopIndex);

    // Where other features enter: what TripsRepository's setters of the same names say.
    void setAfterSave(std::function<void(const Trip&)> afterSave) { m_afterSave = std::move(afterSave); }
    void setBeforeDelete(std::function<QCoro::Task<void>(QString id)> beforeDelete) { m_beforeDelete = std::move(beforeDelete); }
    void setReleaseStopGeofences(ReleaseStopGeofences release) { m_releaseStopGeofences = std::move(release); }
    void setDeactivateTripGeofences(DeactivateTripGeofences deactivate)
    {
        m_deactivateTripGeofences = std::move(deactivate);
    }

private:
    QCoro::Task<Trip> createTrip(TripSaveValues values, std::optional<QString> number);
    QCoro::Task<Json> insertRowOnce(Json row);
    QCoro::Task<std::optional<Json>> confirmTripRowExists(QString id);
    QCoro::Task<Json> encryptRow(Json row);
    // The work order of a row just stored (`plain`, the same row decrypted), once its search
    // tokens are stored; then, while the repository lives, the caches emptied and, with
    // `afterSave`, the after-save hook told.
    QCoro::Task<Trip> takeSavedRow(Json stored, Json plain, bool afterSave);
    QCoro::Task<Trip> completeWorkOrderWithoutProcedure(QString id);
    void releaseStopGeofences(const QList<TripActivity>& stops, const QString& id);
    // Each row of the completion procedure's answer: its id and its stops.
    void releaseStopGeofencesForRows(const Json& rows);

    TripsRepositoryShared& m_shared;
    BackendClient& m_client;
    FieldEncryption& m_encryption;
    Clock& m_clock;
    std::function<void(const Trip&)> m_afterSave = [](const Trip&) {};
    ReleaseStopGeofences m_releaseStopGeofences = [](QString, QList<TripActivity>) -> QCoro::Task<void> {
        co_return;
    };
    std::function<QCoro::Task<void>(QString)> m_beforeDelete = [](QString) -> QCoro::Task<void> { co_return; };
    DeactivateTripGeofences m_deactivateTripGeofences = [](Trip) -> QCoro::Task<void> { co_return; };
};

} // namespace quorvane

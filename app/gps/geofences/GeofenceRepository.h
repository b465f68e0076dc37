#pragma once

// The company's geofences on the backend (table geofences): the record's row form, with the alert
// options kept as their camelCase object, and the reads and writes the screens and the arrival
// geofences go through. Reads carry no company filter: the backend returns the caller's company.

#include "core/runtime/Json.h"
#include "domain/catalogue/GpsRecords.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// The record as a row (a row reads through records::fromJson<Geofence>): every column but id,
// company_id (when none) and the two times; the alert options with all seven keys, null for a
// missing sender or web address.
Json geofenceToRowJson(const Geofence& geofence);

class GeofenceRepository {
public:
    explicit GeofenceRepository(BackendClient& client) : m_client(client) {}

    QCoro::Task<std::optional<Geofence>> fetchGeofenceById(QString id);
    // Every geofence of the caller's company (or the active ones), newest first, read in pages.
    QCoro::Task<QList<Geofence>> fetchGeofences();
    QCoro::Task<QList<Geofence>> fetchActiveGeofences();
    // The stored geofence with the backend's id and times; the company is the caller's.
    QCoro::Task<Geofence> createGeofence(Geofence geofence);
    // Fails when the row is not there or may not be changed (the read-back is exactly one row).
    QCoro::Task<Geofence> updateGeofence(Geofence geofence);
    QCoro::Task<Geofence> setGeofenceActive(QString id, bool active);
    // StateError when nothing was deleted (gone, or row security kept it).
    QCoro::Task<void> deleteGeofence(QString id);
    // One request for all of them (id=in.(...)); StateError naming how many went when row
    // security kept some.
    QCoro::Task<void> deleteGeofences(QList<QString> ids);

private:
    QCoro::Task<QList<Geofence>> readNewestFirst(bool activeOnly);

    BackendClient& m_client;
};

} // namespace quorvane

// Compiled once, with the rows' forms, in GeofenceRepository.cpp.
QUORVANE_RECORD_JSON_EXTERN(quorvane::GeofenceAlertSettings)
QUORVANE_RECORD_JSON_EXTERN(quorvane::Geofence)

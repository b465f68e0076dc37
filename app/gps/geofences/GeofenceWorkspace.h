#pragma once

// What the geofence screens share below their widgets: the company's geofence list and its
// changes, the list's filter and sort, radius texts, and the circle draft a dispatcher places on
// the map with its save checks and the geofence a save stores.

#include "core/runtime/FutureProvider.h"
#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsRecords.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class GeofenceRepository;
class ProviderContainer;

extern const Provider<GeofenceRepository> geofenceRepositoryProvider;
// The company's geofences, newest first: loading, data or the failure. GeofenceListNotifier
// reads it again.
extern const FutureProvider<QList<Geofence>> geofenceListProvider;
// The company's active geofences, for the views that draw them; read again after an invalidation.
extern const FutureProvider<QList<Geofence>> activeGeofencesProvider;

// The list's changes: each awaits its write and then the list's new read. A failed write reaches
// the caller and nothing is read again.
class GeofenceListNotifier {
public:
    explicit GeofenceListNotifier(ProviderContainer& account) : m_account(account) {}

    // Reads the list again (the state goes back to loading); never fails.
    QCoro::Task<void> refresh();
    QCoro::Task<Geofence> createGeofence(Geofence geofence);
    QCoro::Task<Geofence> updateGeofence(Geofence geofence);
    QCoro::Task<void> deleteGeofence(QString id);
    // One request for all of them: all deleted or none.
    QCoro::Task<void> deleteGeofences(QList<QString> ids);
    QCoro::Task<void> setGeofenceActive(QString id, bool active);

private:
    ProviderContainer& m_account;
};
extern const Provider<GeofenceListNotifier> geofenceListNotifierProvider;

// "2.0 km" from 1000 m on (one decimal), else whole metres "500 m"; none counts as 0.
QString formatGeofenceRadius(std::optional<double> meters);

// The geofences whose lower-cased name holds the trimmed, lower-cased search, of the status,
// the last changed first (updatedAt, else createdAt, else the epoch).
QList<Geofence> filterAndSortGeofences(const QList<Geofence>& geofences, const QString& search, GeofenceStatusFilter status);

// "Polygon · 6 points • 2 trucks" or "2.0 km • 1 trucks".
QString geofenceShapeSummary(const Geofence& geofence, Language language);

inline constexpr double kDefaultGeofenceRadius = 2000;
inline constexpr double kGeofenceRadiusPresets[] = {500, 1000, 2000, 5000};

// The circle a dispatcher places on the map for chosen trucks.
struct GeofenceCircleDraft {
    QList<QString> truckIds;
    std::optional<QPair<double, double>> center;
    double radius = kDefaultGeofenceRadius;
    bool push = true;
    bool email = false;
    QList<QString> recipients;
    friend bool operator==(const GeofenceCircleDraft&, const GeofenceCircleDraft&) = default;
};
// False only for the default draft.
bool hasUnsavedDraft(const GeofenceCircleDraft& draft);
// Switching e-mail off empties the recipients.
void setDraftEmail(GeofenceCircleDraft& draft, bool on);

// The trucks a geofence may be drawn for: the fleet's trucks (no trailers) by plate number.
QList<Truck> selectableGeofenceTrucks(const QList<Truck>& vehicles);

inline constexpr TextPair kGeofenceTruckRequired{"Please select at least one truck.", "Моля, изберете поне един камион."};
inline constexpr TextPair kGeofenceCenterRequired{
    "Please select a point on the map for the geofence.", "Моля, изберете точка на картата за геозоната."};

// The first of the save's checks before the Gmail one that fails: trucks, centre, recipients.
std::optional<TextPair> circleDraftProblem(const GeofenceCircleDraft& draft);
// "dd.MM.yyyy HH:mm" of a local time.
QString geofenceNameTimestamp(const QDateTime& local);
// The stored form of the draft: "GF " with the truck label ("multi", the plate, or "truck" when
// every chosen truck left the fleet) and the time; alerts on entry and exit; the sender and the
// recipients only with e-mail on.
Geofence geofenceFromCircleDraft(const GeofenceCircleDraft& draft, const QList<Truck>& selectable, const QDateTime& local,
    const std::optional<QString>& senderUserId);
// The narrow workspace's draft as it is kept between its visits: the circle and the optional name.
struct MobileGeofenceDraft {
    QString name;
    GeofenceCircleDraft circle;
    bool hasDraft = false;
    friend bool operator==(const MobileGeofenceDraft&, const MobileGeofenceDraft&) = default;
};
// The signed-in account's one narrow draft: it lives in the account's container, so that a
// sign-out or a company switch drops its trucks and addresses with the account.
extern const Provider<MobileGeofenceDraft> mobileGeofenceDraftProvider;
class MobileGeofenceDraftStore {
public:
    explicit MobileGeofenceDraftStore(ProviderContainer& account) : m_account(account) {}
    const MobileGeofenceDraft& draft() const;
    bool hasDraft() const { return draft().hasDraft; }
    // Stores these values as the draft (has draft from now on); listeners of the provider hear it.
    void update(QString name, GeofenceCircleDraft circle);
    // The default draft again.
    void reset();

private:
    ProviderContainer& m_account;
};

// The draft circle appended to the list while a centre is placed ("draft-geofence").
QList<Geofence> mapGeofencesWithDraft(const QList<Geofence>& geofences, const GeofenceCircleDraft& draft, Language language);

} // namespace quorvane

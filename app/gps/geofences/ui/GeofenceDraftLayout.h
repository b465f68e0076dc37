#pragma once

// What both layouts of the page "/gps/geofences" share.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsRecords.h"
#include "gps/geofences/GeofenceWorkspace.h"
#include "gps/links/GeofenceAlertForm.h"
#endif

#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quorvane {

class GeofenceListView;
class ProviderContainer;
class TileMapWidget;

// What both layouts of "/gps/geofences" share: the circle draft and the Gmail status beside it,
// the truck picker, the save and its checks, and the actions on stored geofences with their
// messages. Each layout draws the draft its own way.
class GeofenceDraftLayout : public QWidget {
    Q_OBJECT
public:
    GeofenceDraftLayout(ProviderContainer& account, QWidget* parent);

    const GeofenceCircleDraft& draft() const { return m_draft; }
    bool canCreate() const;

protected:
    // The draft or the Gmail status changed: draw them again.
    virtual void redraw() = 0;
    // The user changed the draft.
    virtual void draftEdited() { redraw(); }
    // Every draft field back to its default; the Gmail status stays.
    virtual void resetCircleDraft();
    // The name typed for the geofence; empty: the generated one.
    virtual QString draftName() const { return {}; }

    QList<Truck> selectableTrucks() const;
    // The picker over a copy of the chosen trucks; Save replaces them.
    void pickGeofenceTrucks(bool offerAll);
    void setEmail(bool on);
    // The Gmail line and the recipient editor, while e-mail alerts are on.
    void addEmailRows(QVBoxLayout* layout, QWidget* parent);
    // "Coverage" with the current radius, and the radius chips while it is open.
    void addCoverageRows(QVBoxLayout* layout, QWidget* parent, const QString& name);
    QString trucksText() const;
    void drawGeofences(TileMapWidget& map, const AsyncValue<QList<Geofence>>& state) const;
    // Runs the list's actions: switch, edit, delete, bulk delete, select is the layout's own.
    void wireList(GeofenceListView* list);
    QCoro::Task<void> refreshGmailStatus();
    // With e-mail alerts on, Gmail read afresh: whether it is connected and `userId` names the
    // signed-in user (always, with e-mail off). False as well when the layout or its account
    // ended meanwhile, which the caller learns from its own ticket.
    QCoro::Task<bool> gmailReadyForAlerts(std::optional<QString> userId);
    QCoro::Task<void> saveCircleGeofence();
    QCoro::Task<bool> confirmDiscard();
    QCoro::Task<void> editGeofenceWithDialog(Geofence geofence);
    QCoro::Task<void> confirmDeleteGeofence(Geofence geofence);
    // Each runs its change, says a failure ("Error: ") and reads the list again.
    QCoro::Task<void> switchGeofenceActive(Geofence geofence, bool active);
    // One request for all of them.
    QCoro::Task<void> deleteGeofencesById(QList<QString> ids);
    QCoro::Task<void> runChange(std::function<QCoro::Task<void>()> change);
    // A create or an edit stored through `store`: a failure says so; stored, the active geofences
    // are read again, `stored` (none: nothing) runs and "saved" says so.
    QCoro::Task<void> storeGeofence(std::function<QCoro::Task<Geofence>()> store, std::function<void()> stored);
    // The layout's map in `parent`: over Bulgaria at first; a right click offers a named circle at
    // that point, stored as soon as it is created. The layout takes the map's taps itself.
    TileMapWidget* addGeofenceMap(const QString& objectName, QWidget* parent);
    // A tapped point as the draft's centre: only on the Create tab and only a point on the globe.
    // False where it is not taken.
    bool takeCenter(GeofenceWorkspaceTab tab, double latitude, double longitude);
    QCoro::Task<void> createGeofenceHere(double latitude, double longitude);
    void showGeofenceSnack(const QString& text, bool error = false);

    ProviderContainer& m_account;
    GeofenceCircleDraft m_draft;
    bool m_gmailConnected = false;
    bool m_gmailChecking = false;
    std::optional<QString> m_gmailAddress;
    bool m_coverageOpen = false;

private:
    QMetaObject::Connection m_trucksChanged;
};

} // namespace quorvane

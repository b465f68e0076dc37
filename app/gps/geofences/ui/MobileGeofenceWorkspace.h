/*
 * Declares a Qt widget that plugs into the shared draft layout by overriding its redraw, edit,
 * reset and naming hooks, and that keeps its own tab, selection and sheet state beside pointers to
 * its child widgets. The includes inside the Q_MOC_RUN block are skipped by moc and read by the
 * compiler alone.
 */
#pragma once

// The narrow layout of the page "/gps/geofences".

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
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>
#include "gps/geofences/ui/GeofenceDraftLayout.h"

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class GeofenceWorkspacePanel;
class ProviderContainer;
class ProviderSubscription;
class TileMapWidget;

// The narrow layout: the workspace switcher, the Create tab's map with its create sheet and the
// Manage tab's list. Its draft is the account's stored one, so that it comes back with the page.
class MobileGeofenceWorkspace : public GeofenceDraftLayout {
    Q_OBJECT
public:
    MobileGeofenceWorkspace(ProviderContainer& account, std::function<void(const QString&)> navigate, QWidget* parent = nullptr);
    // Has to be defined where ProviderSubscription is a complete type, since destroying the
    // unique_ptr below deletes one and this header merely forward-declares it.
    ~MobileGeofenceWorkspace() override;

    // Null until m_map has been assigned.
    TileMapWidget* map() const { return m_map; }
    void placeCenter(double latitude, double longitude);
    bool isSheetExpanded() const;
    void toggleSheet();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void redraw() override;
    void draftEdited() override;
    void resetCircleDraft() override;
    QString draftName() const override;

private:
    void retranslate();
    void buildCreateSheet();
    void showGeofences();
    void placeSheet();
    void setTab(GeofenceWorkspaceTab tab);
    void showGeofenceOnMap(const Geofence& geofence);
    QCoro::Task<void> discardDraft();

    std::function<void(const QString&)> m_navigate;
    GeofenceWorkspaceTab m_tab = GeofenceWorkspaceTab::create;
    std::optional<QString> m_selectedId;
    double m_sheetSize = 0.34;
    bool m_notificationsOpen = false;
    bool m_resetting = false;

    // These pointers start null, so a handler that runs before they are assigned can test for
    // that.
    QLabel* m_title = nullptr;
    QPushButton* m_menuButton = nullptr;
    QList<QPushButton*> m_switcher;
    GeofenceWorkspacePanel* m_panel = nullptr;
    QWidget* m_createArea = nullptr;
    TileMapWidget* m_map = nullptr;
    QLabel* m_hint = nullptr;
    QProgressBar* m_progress = nullptr;
    QFrame* m_sheet = nullptr;
    QWidget* m_sheetToggle = nullptr;
    QWidget* m_sheetContent = nullptr;
    QVBoxLayout* m_sheetLayout = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_create = nullptr;
    GeofenceListView* m_list = nullptr;
    // Declared last and so destroyed first of the members, which ends the subscription before the
    // QWidget base destructor deletes the child widgets.
    std::unique_ptr<ProviderSubscription> m_listHold;
};

} // namespace quorvane

#pragma once

// The geofence screens: the list of the company's geofences with its search, status filter and
// bulk delete; the "Edit Geofence" dialog; and the page "/gps/geofences", where a dispatcher
// places a circle on the map for chosen trucks and manages the stored geofences in a side panel.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsRecords.h"
#include "gps/geofences/GeofenceWorkspace.h"
#include "gps/links/GeofenceAlertForm.h"
#endif

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quorvane {

class Clock;
class GeofenceRowsModel;
class ItemListView;
class ProviderContainer;
class ProviderSubscription;
class TileMapWidget;
class MapTileSource;

// The searchable list of geofences; every action goes out as a signal to the owner, which writes
// and passes the new list in.
class GeofenceListView : public QWidget {
    Q_OBJECT
public:
    explicit GeofenceListView(QWidget* parent = nullptr);

    void setGeofences(AsyncValue<QList<Geofence>> geofences);
    // A new id other than the previous one highlights it; none leaves the highlight.
    void setSelectedGeofenceId(const std::optional<QString>& id);
    // What "Delete selected" runs after its confirmation; awaited before the selection ends.
    void setBulkDelete(std::function<QCoro::Task<void>(QList<QString>)> run) { m_bulkDelete = std::move(run); }

    const QSet<QString>& selectedIds() const { return m_selected; }
    bool selectionMode() const { return m_selectionMode; }
    const std::optional<QString>& highlightedId() const { return m_highlighted; }
    QList<Geofence> visibleGeofences() const;
    // The rows, drawn by their delegate (no widget per row), and the row's "More" menu.
    ItemListView* rowsView() const { return m_view; }
    QMenu* rowMenu() const { return m_menu; }
    // The row of a geofence among the shown ones, or -1.
    int rowOf(const QString& id) const;

signals:
    void toggleActiveRequested(const quorvane::Geofence& geofence, bool active);
    void editRequested(const quorvane::Geofence& geofence);
    void deleteRequested(const quorvane::Geofence& geofence);
    void geofenceSelected(const quorvane::Geofence& geofence);
    void retryRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void rebuildRows();
    void rowTapped(const QModelIndex& index, int area);
    void deleteSelected();

    AsyncValue<QList<Geofence>> m_geofences = AsyncValue<QList<Geofence>>::loading();
    std::optional<QString> m_passedId;
    std::optional<QString> m_highlighted;
    GeofenceStatusFilter m_status = GeofenceStatusFilter::all;
    bool m_selectionMode = false;
    QSet<QString> m_selected;
    std::function<QCoro::Task<void>(QList<QString>)> m_bulkDelete;
    QLineEdit* m_search = nullptr;
    QWidget* m_controls = nullptr;
    QVBoxLayout* m_controlsLayout = nullptr;
    QWidget* m_stateBox = nullptr;
    QVBoxLayout* m_statusLayout = nullptr;
    ItemListView* m_view = nullptr;
    GeofenceRowsModel* m_model = nullptr;
    QMenu* m_menu = nullptr;
    bool m_rebuildQueued = false;
};

// "Edit Geofence": the name, a circle's radius and the alert settings; accepted with the changed
// geofence (result()), which the caller stores.
class EditGeofenceDialog : public QDialog {
    Q_OBJECT
public:
    EditGeofenceDialog(Geofence geofence, bool gmailConnected, std::optional<QString> userId, const Clock& clock,
        QWidget* parent = nullptr);
    const std::optional<Geofence>& result() const { return m_result; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void save();
    void retranslate();
    void rebuildAlerts();

    GeofenceAlertForm m_form;
    const Clock& m_clock;
    bool m_gmailConnected;
    bool m_circle;
    QLabel* m_heading = nullptr;
    QLabel* m_nameCaption = nullptr;
    QLabel* m_radiusCaption = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_radius = nullptr;
    QWidget* m_alerts = nullptr;
    QVBoxLayout* m_alertsLayout = nullptr;
    QLabel* m_error = nullptr;
    std::optional<Geofence> m_result;
};

// The page "/gps/geofences" in a window of 600 px and more.
class GeofenceManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit GeofenceManagementScreen(ProviderContainer& account, QWidget* parent = nullptr);
    ~GeofenceManagementScreen() override;

    const GeofenceCircleDraft& draft() const { return m_draft; }
    bool canCreate() const;
    TileMapWidget* map() const { return m_map; }

    // A tap on the map: on the Create tab the centre goes there.
    void placeCenter(double latitude, double longitude);

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildPanel();
    void retranslate();
    void rebuildCreate();
    void showGeofences();
    void setTab(GeofenceWorkspaceTab tab);
    void selectGeofence(const QString& id);
    void pickTrucks();
    void setEmail(bool on);
    QCoro::Task<void> refreshGmailStatus();
    QCoro::Task<void> saveCircle();
    QCoro::Task<void> closeWorkspace();
    QCoro::Task<void> editGeofence(Geofence geofence);
    QCoro::Task<void> confirmDelete(Geofence geofence);
    QCoro::Task<void> runChange(QString operation, std::function<QCoro::Task<void>()> change);
    void message(const QString& text, bool error);
    QList<Truck> selectableTrucks() const;

    ProviderContainer& m_account;
    GeofenceCircleDraft m_draft;
    bool m_gmailConnected = false;
    bool m_gmailChecking = false;
    std::optional<QString> m_gmailAddress;
    bool m_panelShown = true;
    GeofenceWorkspaceTab m_tab = GeofenceWorkspaceTab::create;
    std::optional<QString> m_selectedId;
    int m_focusSerial = 0;
    bool m_coverageOpen = false;

    QLabel* m_title = nullptr;
    QPushButton* m_integrations = nullptr;
    QPushButton* m_panelToggle = nullptr;
    QPushButton* m_refresh = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_loadError = nullptr;
    TileMapWidget* m_map = nullptr;
    QWidget* m_panel = nullptr;
    QLabel* m_panelTitle = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_createTab = nullptr;
    QPushButton* m_manageTab = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_createContent = nullptr;
    QVBoxLayout* m_createLayout = nullptr;
    GeofenceListView* m_list = nullptr;
    QWidget* m_footer = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_create = nullptr;
    std::unique_ptr<ProviderSubscription> m_listHold;
    QMetaObject::Connection m_trucksChanged;
};

} // namespace quorvane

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
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class Clock;
class GeofenceRowsModel;
class GeofenceWorkspacePanel;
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
    // The row's "More" menu (the rows are drawn by their delegate: no widget per row).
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
    QCoro::Task<void> saveCircleGeofence();
    QCoro::Task<bool> confirmDiscard();
    QCoro::Task<void> editGeofenceWithDialog(Geofence geofence);
    QCoro::Task<void> confirmDeleteGeofence(Geofence geofence);
    // Each runs its change, says a failure ("Error: ") and reads the list again.
    QCoro::Task<void> switchGeofenceActive(Geofence geofence, bool active);
    // One request for all of them.
    QCoro::Task<void> deleteGeofencesById(QList<QString> ids);
    QCoro::Task<void> runChange(std::function<QCoro::Task<void>()> change);
    // A right click on `map` offers a named circle at that point, stored as soon as it is created.
    void offerCreateHere(TileMapWidget* map);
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

class MobileGeofenceWorkspace;

// The page "/gps/geofences": from 600 px of window width the map with the side panel, below it
// the narrow workspace in its place (this layout's draft and panel wait meanwhile).
class GeofenceManagementScreen : public GeofenceDraftLayout {
    Q_OBJECT
public:
    GeofenceManagementScreen(ProviderContainer& account, std::function<void(const QString&)> navigate, QWidget* parent = nullptr);
    ~GeofenceManagementScreen() override;

    TileMapWidget* map() const { return m_map; }

    // A tap on the map: on the Create tab the centre goes there.
    void placeCenter(double latitude, double longitude);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void redraw() override;

private:
    void buildPanel();
    void retranslate();
    void buildCreateSection();
    void showGeofences();
    void setTab(GeofenceWorkspaceTab tab);
    void selectGeofence(const QString& id);
    void chooseLayout();
    // A chip for each connected GPS account, which switches it on or off.
    void showAccountChips();
    QCoro::Task<void> closeWorkspace();

    std::function<void(const QString&)> m_navigate;
    bool m_panelShown = true;
    GeofenceWorkspaceTab m_tab = GeofenceWorkspaceTab::create;
    std::optional<QString> m_selectedId;
    int m_focusSerial = 0;

    QWidget* m_wide = nullptr;
    MobileGeofenceWorkspace* m_narrow = nullptr;
    QLabel* m_title = nullptr;
    QHBoxLayout* m_accountChips = nullptr;
    QPushButton* m_integrations = nullptr;
    QPushButton* m_panelToggle = nullptr;
    QPushButton* m_refresh = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_loadError = nullptr;
    TileMapWidget* m_map = nullptr;
    GeofenceWorkspacePanel* m_panel = nullptr;
    QWidget* m_createContent = nullptr;
    QVBoxLayout* m_createLayout = nullptr;
    GeofenceListView* m_list = nullptr;
    std::unique_ptr<ProviderSubscription> m_listHold;
    std::unique_ptr<ProviderSubscription> m_accountsHold;
};

// The narrow layout: the workspace switcher, the Create tab's map with its create sheet and the
// Manage tab's list. Its draft is the account's stored one, so that it comes back with the page.
class MobileGeofenceWorkspace : public GeofenceDraftLayout {
    Q_OBJECT
public:
    MobileGeofenceWorkspace(ProviderContainer& account, std::function<void(const QString&)> navigate, QWidget* parent = nullptr);
    ~MobileGeofenceWorkspace() override;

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
    std::unique_ptr<ProviderSubscription> m_listHold;
};

} // namespace quorvane

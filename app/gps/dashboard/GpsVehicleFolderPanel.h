#pragma once

// The "Vehicles" panel of the GPS dashboard: the live vehicles grouped by the company's GPS
// folders (one section per folder in the folders' order, then the vehicles in no folder), the
// search, the four orders of the sort menu, a row's move to another folder (drag or chooser) with
// Retry after a refused move, each folder's collapse, Edit and Delete, and the selection mode that
// ticks many vehicles and moves them together (the bar's Move, or a drag of a ticked row).

#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/gps/GpsFolders.h"
#include "gps/folders/GpsFolderWrites.h"
#include "gps/folders/GpsVehicleOrdering.h"
#endif

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class GpsFolderGroupsNotifier;
class GpsVehicleSearchFieldState;
class ProviderContainer;
class ProviderSubscription;

// The folder ids with the one at `from` taken out and put at `to` (its place after the removal);
// none when either is out of range or they are the same.
std::optional<QList<QString>> reorderedFolderIds(QList<QString> ids, qsizetype from, qsizetype to);

class GpsVehicleFolderPanel : public QWidget {
    Q_OBJECT
public:
    explicit GpsVehicleFolderPanel(ProviderContainer& account, QWidget* parent = nullptr);
    ~GpsVehicleFolderPanel() override;

    void setVehicles(QList<GpsVehicle> vehicles, std::optional<QString> selectedKey);
    const GpsVehicleOrdering& ordering() const { return m_ordering; }
    // Starts the move of `vehicles` to `target` (none: Unassigned) with its messages; vehicles
    // whose move is still running are left out. A move of several that succeeds ends the selection.
    void moveVehiclesWithFeedback(QList<GpsVehicle> vehicles, QString folderName, std::optional<QString> target);

Q_SIGNALS:
    void vehicleSelected(const QString& key);
    void selectionCleared();
    // A row's right-click menu: "Details", "Share Location", "Geofences" of that vehicle.
    void detailsRequested(const GpsVehicle& vehicle);
    void shareRequested(const GpsVehicle& vehicle);
    void geofencesRequested(const QString& key);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The parts the constructor lays out, top to bottom: the title with its controls, the search,
    // the selection bar, the scrolled sections; and the timer of a row's long press.
    QWidget* buildHeader();
    QWidget* buildSearch();
    QWidget* buildSelectionBar();
    void prepareLongPress();
    QWidget* buildBody();
    void watchFolders();
    void rebuild();
    void rebuildHeader();
    QWidget* sectionWidget(const GpsFolderWithVehicles* group, const QList<GpsVehicle>& vehicles, bool searching);
    QWidget* rowWidget(const GpsVehicle& vehicle, const std::optional<QString>& folderId);
    void chooseFolderAndMove(const GpsVehicle& vehicle, const std::optional<QString>& currentFolder);
    void confirmDeleteFolder(const GpsFolder& folder);
    void dropOn(const QString& sectionId, const QStringList& keys);
    // Of the dragged `keys`, the vehicles a drop on the section would move: into a folder those not
    // in it yet, to Unassigned those in some folder; none whose move is running.
    QList<GpsVehicle> vehiclesToDrop(const QString& sectionId, const QStringList& keys) const;
    // The section a drag would drop on (none: no section): its border and "Move here".
    void showDropTarget(const std::optional<QString>& sectionId, int draggedCount);
    // A folder dragged by its handle onto another folder's section takes that one's place.
    void reorderFolderOnto(const QString& folderId, const QString& ontoId);
    // Selection mode on or off; off empties the selection.
    void setSelectionMode(bool on);
    void toggleTicked(const QString& key);
    // The keys of the vehicles the search shows whose move is not running.
    QSet<QString> selectableVisibleKeys() const;
    // What a drag of the row of `key` carries: the vehicle alone outside selection mode; in it the
    // whole selection (in the panel's order) from a ticked row, nothing from another.
    QList<GpsVehicle> dragVehicles(const QString& key) const;
    // The bar's "Move": the chooser of every folder and Unassigned for the selected vehicles.
    void moveSelection();
    void showRowMenu(QWidget* row, const QString& key);
    // The folder chooser titled `title`; the chosen destination takes `vehicles`.
    void chooseAndMove(const QString& title, bool offerUnassigned, const QList<GpsFolderWithVehicles>& offered,
        const QList<GpsVehicle>& vehicles);
    const QList<GpsFolderWithVehicles>* loadedGroups() const;
    QString folderName(const std::optional<QString>& target) const;

    // The section of the vehicles in no folder, and the start of a folder's reorder handle's name.
    static constexpr QStringView kUnassignedId = u"unassigned";
    static constexpr QStringView kReorderHandlePrefix = u"gps-folder-reorder-handle-";

    ProviderContainer& m_account;
    GpsFolderGroupsNotifier* m_folders = nullptr;
    std::unique_ptr<ProviderSubscription> m_subscription;
    std::unique_ptr<GpsVehicleSearchFieldState> m_searchState;
    std::unique_ptr<ProviderSubscription> m_searchHold;
    QMetaObject::Connection m_folderChanges;
    QList<GpsVehicle> m_vehicles;
    std::optional<QString> m_selectedKey;
    GpsVehicleOrdering m_ordering;
    QSet<QString> m_pendingKeys;
    bool m_selectionMode = false;
    QSet<QString> m_selectedKeys;
    QPoint m_dragStart;
    std::optional<QString> m_dropTargetId;
    int m_dropCount = 0;
    // A row held for 500 ms starts selection mode with its vehicle ticked; the click that ends
    // that press does nothing more.
    QTimer* m_longPress = nullptr;
    QString m_longPressKey;
    bool m_longPressDone = false;

    QToolButton* m_back = nullptr;
    QLabel* m_leading = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    QToolButton* m_sort = nullptr;
    QToolButton* m_create = nullptr;
    QLineEdit* m_search = nullptr;
    QAction* m_searchIcon = nullptr;
    QToolButton* m_selectToggle = nullptr;
    QWidget* m_selectionBar = nullptr;
    QLabel* m_selectionCount = nullptr;
    QToolButton* m_selectAll = nullptr;
    QPushButton* m_selectionMove = nullptr;
    QToolButton* m_selectionCancel = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
};

} // namespace quorvane

#pragma once

// The searchable list of the company's geofences, with its status filter and bulk delete.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsRecords.h"
#include "gps/geofences/GeofenceWorkspace.h"
#include "gps/links/GeofenceAlertForm.h"
#endif

#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QMenu;
class QModelIndex;
class QVBoxLayout;

namespace quorvane {

class GeofenceRowsModel;
class ItemListView;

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

} // namespace quorvane

#pragma once

// The live GPS vehicles a new geofence watches, ticked one by one in a searchable list: only a
// vehicle linked to a fleet truck can be ticked, the others say that they need the link first.
// The ticks belong to the owner: a tap asks for the change (`toggled`) and the owner gives the
// selector its new ticks.

#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsProviderRecords.h"
#endif

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace quorvane {

class GeofenceVehicleSelector : public QWidget {
    Q_OBJECT
public:
    // The box grows with its rows up to this height and scrolls beyond it.
    static constexpr int kMaxListHeight = 210;

    explicit GeofenceVehicleSelector(QWidget* parent = nullptr);

    // The vehicles in their order, the ticked vehicle keys and which keys are linked to a fleet
    // truck (a key without an entry is not).
    void setVehicles(const QList<GpsVehicle>& vehicles, const QSet<QString>& selectedKeys, const QHash<QString, bool>& linkedByKey);
    const QString& query() const { return m_query; }

signals:
    // A tap on an enabled row.
    void toggled(const GpsVehicle& vehicle);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    QList<GpsVehicle> m_vehicles;
    QSet<QString> m_selected;
    QHash<QString, bool> m_linked;
    QString m_query;
    QLabel* m_heading = nullptr;
    QLineEdit* m_search = nullptr;
    QAction* m_searchIcon = nullptr;
    QScrollArea* m_box = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
};

} // namespace quorvane

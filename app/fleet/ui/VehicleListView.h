#pragma once

// moc cannot expand the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif

#include <QList>
#include <QScrollArea>

#include <functional>

namespace quorvane {

// A scrolling view built afresh from the vehicles it is given, which it only shows and opens. The
// same list again changes nothing; a language or theme change builds it again.
class VehicleListView : public QScrollArea {
    Q_OBJECT
public:
    void setVehicles(const QList<Truck>& vehicles);

protected:
    VehicleListView(const QString& objectName, std::function<void(const Truck&)> onOpen, QWidget* parent);

    // Fills `content`, a fresh widget inside the view; the previous one is gone from the tree.
    virtual void build(QWidget* content) = 0;
    // Called before the build that follows a new list.
    virtual void vehiclesChanged() {}
    // Derived classes call it once at the end of their constructor.
    void rebuild();
    void changeEvent(QEvent* event) override;

    const QList<Truck>& vehicles() const { return m_vehicles; }
    // Opens `vehicle` through the owner's action, if any.
    std::function<void()> opener(const Truck& vehicle) const;
    const std::function<void(const Truck&)>& openAction() const { return m_onOpen; }

private:
    std::function<void(const Truck&)> m_onOpen;
    QList<Truck> m_vehicles;
};

} // namespace quorvane

#pragma once

// Where the vehicle forms and the fleet screens create, update and delete vehicles: each operation
// moves the state to loading and then to its outcome, which it also returns, and never throws.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif

#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TrucksRepository;
struct VehicleValues;

struct TruckState {
    enum class Kind { initial, loading, success, deleted, error };
    Kind kind = Kind::initial;
    // The vehicle as stored after a create or an update.
    std::optional<Truck> truck;
    // The failure's text after an error.
    QString message;
};

class TruckActionsController : public QObject {
    Q_OBJECT
public:
    explicit TruckActionsController(TrucksRepository& repository, QObject* parent = nullptr);

    const TruckState& state() const { return m_state; }

    QCoro::Task<TruckState> create(VehicleValues values);
    QCoro::Task<TruckState> update(QString id, VehicleValues values);
    // Ends in deleted, or in error when nothing was deleted.
    QCoro::Task<TruckState> deleteTruck(QString id);

signals:
    void stateChanged();

private:
    void setState(TruckState state);
    // Takes the outcome as the state once it is known, while the controller lives.
    QCoro::Task<TruckState> settle(QCoro::Task<TruckState> outcome);

    TrucksRepository& m_repository;
    TruckState m_state;
};

} // namespace quorvane

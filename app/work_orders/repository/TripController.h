#pragma once

// The state holder of one work order for the screens that change it in place: deletion (which
// then takes the work order out of every list that may still show it) and the quick completion
// of one stop.

// The record macros are more than moc's preprocessor reads.
#ifndef Q_MOC_RUN
#include "domain/catalogue/TripState.h"
#endif

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripsRepository;

class TripController : public QObject {
    Q_OBJECT
public:
    // `removeFromLists` takes a deleted work order out of the loaded lists (the paged list, the
    // app-wide list); `replaceInLists` puts a changed one in.
    TripController(TripsRepository& repository, std::function<void(const QString&)> removeFromLists,
        std::function<void(const Trip&)> replaceInLists, QObject* parent = nullptr);

    const TripState& state() const { return m_state; }

    // Never fails: a failure becomes the error state and the lists stay as they were.
    QCoro::Task<void> deleteTrip(QString id);
    // Whether the change was stored; a failure becomes the error state.
    QCoro::Task<bool> setActivityCompleted(QString id, int stopIndex, bool completed);

signals:
    void stateChanged();

private:
    void publish(TripState state);

    TripsRepository& m_repository;
    std::function<void(const QString&)> m_removeFromLists;
    std::function<void(const Trip&)> m_replaceInLists;
    TripState m_state = TripStateInitial{};
};

} // namespace quorvane

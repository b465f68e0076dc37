#pragma once

// The newest work orders of the company with the total count: the first page, reloaded on every
// refresh of the work-order caches, changed in place when a work order is saved, added or
// deleted elsewhere. A failed load keeps what was loaded and shows the failure's text.

// The record macros are more than moc's preprocessor reads.
#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripsRepository;

struct TripListState {
    QList<Trip> items;
    bool isLoading = false;
    bool hasMore = true;
    std::optional<QString> error;
    qint64 totalCount = 0;
    std::optional<Instant> cursorCreatedAt;
    std::optional<QString> cursorId;

    // Every field not given keeps its value, except the error, which is the given one or none.
    struct Changes {
        std::optional<QList<Trip>> items{};
        std::optional<bool> isLoading{};
        std::optional<bool> hasMore{};
        std::optional<QString> error{};
        std::optional<qint64> totalCount{};
        std::optional<Instant> cursorCreatedAt{};
        std::optional<QString> cursorId{};
        bool clearCursor = false;
    };
    TripListState copyWith(const Changes& changes) const;
};

// `trip` with only the stop at `stopIndex` done (at `now`) or not, and the status its stops give;
// none when there is no such stop.
std::optional<Trip> withStopCompletion(const Trip& trip, int stopIndex, bool completed, Instant now);

class TripListController : public QObject {
    Q_OBJECT
public:
    explicit TripListController(TripsRepository& repository, QObject* parent = nullptr);

    const TripListState& state() const { return m_state; }

    // Reads the first page again. Of reloads that overlap only the one started last is shown; an
    // earlier one ends once it is.
    QCoro::Task<void> refresh();
    // A failure leaves the count as it was.
    QCoro::Task<void> refreshTotalCount();

    void replaceTrip(const Trip& trip);
    // The stop at `stopIndex` of the loaded work order `id` done (at `now`) or not, the status
    // following the stops, shown at once before the backend has answered; nothing for an unknown
    // work order or stop.
    void applyStopCompletion(const QString& id, int stopIndex, bool completed, Instant now);
    void addTrip(const Trip& trip);
    void removeWorkOrder(const QString& id);

signals:
    void stateChanged();
    // The newest reload's rows or failure are shown.
    void reloadEnded();

private:
    void publish(TripListState state);

    TripsRepository& m_repository;
    TripListState m_state;
    void endReload(quint64 reload);

    // The numbers of the last reload started and of the last one whose outcome was shown.
    quint64 m_reloads = 0;
    quint64 m_endedReload = 0;
};

} // namespace quorvane

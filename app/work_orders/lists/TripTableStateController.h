#pragma once

// What the work-order table shows besides its query: the rows selected, the work order open in the
// detail panel, the open panels and the expanded rows; and the selection that bulk actions act on
// (rows picked one by one, or every work order matching a query). Work orders that no longer exist
// are forgotten by both.

// The record and enum macros are more than moc's preprocessor reads.
#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/WorkOrderListQuery.h"
#endif

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvane {

class TripTableStateController : public QObject {
    Q_OBJECT
public:
    explicit TripTableStateController(QObject* parent = nullptr);

    const TripTableState& state() const { return m_state; }
    // The table's own selection of rows (what the table sets when rows are clicked); the panels
    // and the focused row start over.
    void setSelectedTripIds(QSet<QString> ids);
    void openDetail(const QString& id);
    void setExpanded(const QString& id, bool expanded);

    // Closes the detail and both panels; the selection and the expanded rows stay.
    void reset();
    // Empties the selection; the detail work order and its panel stay.
    void clearSelection();
    // Forgets work orders that no longer exist: out of the selection, the expanded rows and the
    // detail. An empty set changes nothing.
    void removeTripIds(const QSet<QString>& ids);

signals:
    void stateChanged();

private:
    void publish(TripTableState state);

    TripTableState m_state;
};

struct TripListSelection {
    TripListSelectionMode mode = TripListSelectionMode::explicitIds;
    // In matchingQuery mode: every id that matched when the selection was made.
    QSet<QString> ids;
    std::optional<WorkOrderListQuery> query;
    qint64 matchingCount = 0;
};

class TripListSelectionController : public QObject {
    Q_OBJECT
public:
    explicit TripListSelectionController(QObject* parent = nullptr);

    const TripListSelection& state() const { return m_state; }
    void selectIds(QSet<QString> ids);
    void selectAllMatching(WorkOrderListQuery query, qint64 count, QSet<QString> ids);
    // Back to no ids picked one by one.
    void clear();

signals:
    void stateChanged();

private:
    TripListSelection m_state;
};

} // namespace quorvane

#pragma once

// Every work order of the company for the dashboards, read afresh when the feed opens and after
// every change of a work order (changes during a read queue one more read). A failed read is
// reported and followed by the last good list, so that listeners keep showing data.

// The record macros are more than moc's preprocessor reads.
#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif
#include "core/util/CoalescingRefresher.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;
class RealtimeChannel;
class TripsRepository;

class DashboardTripSnapshotFeed : public QObject {
    Q_OBJECT
public:
    DashboardTripSnapshotFeed(TripsRepository& repository, Clock& clock, QObject* parent = nullptr);
    ~DashboardTripSnapshotFeed() override;

    // Starts the first read and listens for changes.
    void open();
    const std::optional<QList<Trip>>& latest() const { return m_latest.value(); }

signals:
    void snapshot(const QList<Trip>& trips);
    void failed(const QString& message);
    void subscribed();

private:
    QCoro::Task<void> refresh();

    TripsRepository& m_repository;
    CoalescingRefresher m_refresher;
    LatestValueHolder<QList<Trip>> m_latest;
    QPointer<RealtimeChannel> m_channel;
    bool m_closed = false;
};

} // namespace quorvane

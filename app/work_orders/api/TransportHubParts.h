#pragma once

// What the transport hub takes of the fleet and insights areas. Optional: without the error card
// the hub shows a card whose list could not be loaded as it is; without the statistics nothing of
// the transport dashboard is dropped when work orders change; without the truck documents it lists
// none due for a reminder.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif
#include "core/runtime/MeetingPoint.h"

#include <QDate>
#include <QList>

#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class ProviderContainer;

// The hub's stand-in for a card whose list could not be loaded, with its retry.
class TransportHubLoadErrorCard {
public:
    virtual ~TransportHubLoadErrorCard() = default;
    virtual QWidget* make(std::function<void()> retry, QWidget* parent) const = 0;
};

inline const OptionalPoint<TransportHubLoadErrorCard> transportHubLoadErrorCardPoint{"transportHubLoadErrorCard"};

// Drops the transport dashboard's statistics (their scope, the backend figures and their load
// progress) when work orders changed.
class TransportStatisticsRefresh {
public:
    virtual ~TransportStatisticsRefresh() = default;
    virtual void invalidate(ProviderContainer& account) const = 0;
};

inline const OptionalPoint<TransportStatisticsRefresh> transportStatisticsRefreshPoint{"transportStatisticsRefresh"};

// The fleet's truck documents due for a reminder.
class TransportHubTruckDocuments {
public:
    virtual ~TransportHubTruckDocuments() = default;
    // The signed-in company's first `limit` active documents whose reminder window has begun by
    // `today` (the expiry day no later than `today` plus its reminder days), the earliest expiry
    // first. Call from a provider's create function with its `ref`, which then reloads when the
    // fleet's pages change a document.
    virtual QCoro::Task<QList<TruckDocument>> dueForReminder(Ref& ref, QDate today, int limit) const = 0;
};

inline const OptionalPoint<TransportHubTruckDocuments> transportHubTruckDocumentsPoint{"transportHubTruckDocuments"};

} // namespace quorvane

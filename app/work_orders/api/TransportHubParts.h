#pragma once

// What the transport hub takes of the fleet and insights areas. Optional: without the error card
// the hub shows a card whose list could not be loaded as it is; without the statistics nothing of
// the transport dashboard is dropped when work orders change.

#include "core/runtime/MeetingPoint.h"

#include <functional>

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

} // namespace quorvane

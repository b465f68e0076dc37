#pragma once

// What the partners' screens show of other areas: the connections of a saved truck of the
// company's own fleet, which the fleet module implements; without it the saved trucks offer no
// connections button.

#include "core/runtime/MeetingPoint.h"

class QWidget;

namespace quorvane {

struct CustomerTruck;

class PartnersExtensions {
public:
    virtual ~PartnersExtensions() = default;
    // Opens the connections of a saved truck that belongs to the company's own fleet, over
    // `context`.
    virtual void openTruckAssignment(QWidget* context, ProviderContainer& account, const CustomerTruck& truck) const = 0;
};

inline const OptionalPoint<PartnersExtensions> partnersExtensionsPoint{"partnersExtensions"};

} // namespace quorvane

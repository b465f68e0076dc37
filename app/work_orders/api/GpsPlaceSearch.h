#pragma once

// What the GPS area takes of the work orders' address input: the field the quick route planner's
// stops are typed into, with the place suggestions of the address book and the place search,
// declared by the work orders that offer it. None registered: the stops take typed coordinates
// only.

#include "core/models/LatLng.h"
#include "core/runtime/MeetingPoint.h"

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace quorvane {

class ProviderContainer;

// A place chosen from the suggestions (or a typed coordinate pair confirmed): its text, its
// position when the place has one, and its country.
struct GpsPlaceChoice {
    QString label;
    std::optional<LatLng> position;
    std::optional<QString> countryCode;
};

// The field made for a stop: the widget to place and the line edit inside it that holds the text.
struct GpsPlaceInput {
    QWidget* field = nullptr;
    QLineEdit* input = nullptr;
};

class GpsPlaceSearchFields {
public:
    virtual ~GpsPlaceSearchFields() = default;
    // An address input over the account's address book and place search; `chosen` hears every
    // completed choice. The field belongs to `parent`.
    virtual GpsPlaceInput make(ProviderContainer& account, std::function<void(const GpsPlaceChoice&)> chosen,
        QWidget* parent) const = 0;
};

inline const OptionalPoint<GpsPlaceSearchFields> gpsPlaceSearchFieldsPoint{"gpsPlaceSearchFields"};

} // namespace quorvane

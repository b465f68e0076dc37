/*
 * Adapts the work-order address search field to the planner's general place input. The make method
 * builds the field and turns its placeSelected signal into a GpsPlaceChoice for the caller's
 * callback, and the register function binds a factory for this adapter to the planner's extension
 * point.
 */
#include "work_orders/ui/GpsPlannerAddressInput.h"

#include "core/shell/AppModules.h"
#include "work_orders/api/GpsPlaceSearch.h"
#include "work_orders/ui/AddressSearchField.h"

#include <QLineEdit>

namespace quorvane {

namespace {

class PlannerAddressFields : public GpsPlaceSearchFields {
public:
    GpsPlaceInput make(ProviderContainer& account, std::function<void(const GpsPlaceChoice&)> chosen,
        QWidget* parent) const override
    {
        auto* field = new AddressSearchField(account, parent);
        // The field is both sender and context, so the stored callback is released together with
        // it.
        QObject::connect(field, &AddressSearchField::placeSelected, field, [chosen = std::move(chosen)](const AddressSelection& place) {
            GpsPlaceChoice choice;
            choice.label = place.description;
            // A place without both numbers has no position.
            if (place.lat && place.lng)
                choice.position = LatLng{*place.lat, *place.lng};
            choice.countryCode = place.countryCode;
            chosen(choice);
        });
        return GpsPlaceInput{field, field->input()};
    }
};

} // namespace

void registerGpsPlannerAddressInput(AppModules& modules)
{
    modules.implement(gpsPlaceSearchFieldsPoint, [](Ref&) { return std::make_unique<PlannerAddressFields>(); });
}

} // namespace quorvane

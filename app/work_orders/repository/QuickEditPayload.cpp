/*
 * Compares two states of a trip group by group and collects the edited values of the groups that
 * differ into one JSON object. Columns that belong together are written together, so a stored id
 * never ends up beside another record's name or phone.
 */
#include "work_orders/repository/QuickEditPayload.h"

#include "core/util/PlateNumbers.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/repository/PayloadFields.h"

namespace quorvane {

Json buildQuickEditUpdatePayload(const Trip& saved, const Trip& changed)
{
    Json payload = Json::object();
    // A new id or a new name opens the group; the contact columns and the client's term then go
    // along even where they are equal.
    if (saved.customerId != changed.customerId || saved.customerName != changed.customerName) {
        payload["customer_id"] = payloadFields::text(changed.customerId);
        payload["customer_name"] = payloadFields::text(changed.customerName);
        payload["contractor_id"] = payloadFields::text(changed.contractorId);
        payload["contractor_name"] = payloadFields::text(changed.contractorName);
        payload["contractor_phone"] = payloadFields::text(changed.contractorPhone);
        payload["contractor_email"] = payloadFields::text(changed.contractorEmail);
        payload["client_payment_term_days"] = payloadFields::orNull(changed.clientPaymentTermDays);
        // Unlike the columns above, these three are written only on a real difference, so an
        // untouched one is not sent back with its loaded value.
        if (saved.supplierPaymentTermDays != changed.supplierPaymentTermDays)
            payload["supplier_payment_term_days"] = payloadFields::orNull(changed.supplierPaymentTermDays);
        if (saved.paymentTermDays != changed.paymentTermDays)
            payload["payment_term_days"] = payloadFields::orNull(changed.paymentTermDays);
        if (saved.supplierName != changed.supplierName)
            payload["supplier_name"] = payloadFields::text(changed.supplierName);
    }
    if (saved.truckId != changed.truckId || saved.truckPlateNumber != changed.truckPlateNumber) {
        payload["truck_id"] = payloadFields::text(changed.truckId);
        payload["truck_plate_number"] = changed.truckPlateNumber.toStdString();
        // The key is derived from the edited plate and sent with it, so the two cannot drift
        // apart.
        payload["truck_plate_dashboard_key"] = payloadFields::text(normalizePlateKey(changed.truckPlateNumber));
    }
    if (saved.trailerId != changed.trailerId || saved.trailerPlateNumber != changed.trailerPlateNumber) {
        payload["trailer_id"] = payloadFields::text(changed.trailerId);
        payload["trailer_plate_number"] = payloadFields::text(changed.trailerPlateNumber);
    }
    // Changing just the phone still sends all three driver columns.
    if (saved.driverId != changed.driverId || saved.driverName != changed.driverName || saved.driverPhone != changed.driverPhone) {
        payload["driver_id"] = payloadFields::text(changed.driverId);
        payload["driver_name"] = payloadFields::text(changed.driverName);
        payload["driver_phone"] = payloadFields::text(changed.driverPhone);
    }
    // Going from a value to none also counts as a difference and sends null, which is not the same
    // as leaving the key out.
    if (saved.totalDistance != changed.totalDistance)
        payload["total_distance"] = payloadFields::orNull(changed.totalDistance);
    // The configuration is compared and replaced as a whole; one changed field inside it sends the
    // entire block.
    if (saved.pricingConfiguration != changed.pricingConfiguration)
        payload["pricing_configuration"] =
            changed.pricingConfiguration ? pricingConfigurationToJson(*changed.pricingConfiguration) : Json();
    if (saved.supplierPrice != changed.supplierPrice)
        payload["supplier_price"] = payloadFields::orNull(changed.supplierPrice);
    if (saved.clientPrice != changed.clientPrice)
        payload["client_price"] = payloadFields::orNull(changed.clientPrice);
    if (saved.forwarderProfit != changed.forwarderProfit)
        payload["forwarder_profit"] = payloadFields::orNull(changed.forwarderProfit);
    // Without any difference this is an empty object, not null.
    return payload;
}

} // namespace quorvane

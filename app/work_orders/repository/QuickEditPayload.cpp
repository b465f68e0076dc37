#include "work_orders/repository/QuickEditPayload.h"

#include "core/util/PlateNumbers.h"
#include "work_orders/records/TripJson.h"

namespace quorvane {

namespace {

Json text(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json();
}

template <typename T>
Json orNull(const std::optional<T>& value)
{
    return value ? Json(*value) : Json();
}

} // namespace

Json buildQuickEditUpdatePayload(const Trip& saved, const Trip& changed)
{
    Json payload = Json::object();
    if (saved.customerId != changed.customerId || saved.customerName != changed.customerName) {
        payload["customer_id"] = text(changed.customerId);
        payload["customer_name"] = text(changed.customerName);
        payload["contractor_id"] = text(changed.contractorId);
        payload["contractor_name"] = text(changed.contractorName);
        payload["contractor_phone"] = text(changed.contractorPhone);
        payload["contractor_email"] = text(changed.contractorEmail);
        payload["client_payment_term_days"] = orNull(changed.clientPaymentTermDays);
        if (saved.supplierPaymentTermDays != changed.supplierPaymentTermDays)
            payload["supplier_payment_term_days"] = orNull(changed.supplierPaymentTermDays);
        if (saved.paymentTermDays != changed.paymentTermDays)
            payload["payment_term_days"] = orNull(changed.paymentTermDays);
        if (saved.supplierName != changed.supplierName)
            payload["supplier_name"] = text(changed.supplierName);
    }
    if (saved.truckId != changed.truckId || saved.truckPlateNumber != changed.truckPlateNumber) {
        payload["truck_id"] = text(changed.truckId);
        payload["truck_plate_number"] = changed.truckPlateNumber.toStdString();
        payload["truck_plate_dashboard_key"] = text(normalizePlateKey(changed.truckPlateNumber));
    }
    if (saved.trailerId != changed.trailerId || saved.trailerPlateNumber != changed.trailerPlateNumber) {
        payload["trailer_id"] = text(changed.trailerId);
        payload["trailer_plate_number"] = text(changed.trailerPlateNumber);
    }
    if (saved.driverId != changed.driverId || saved.driverName != changed.driverName || saved.driverPhone != changed.driverPhone) {
        payload["driver_id"] = text(changed.driverId);
        payload["driver_name"] = text(changed.driverName);
        payload["driver_phone"] = text(changed.driverPhone);
    }
    if (saved.totalDistance != changed.totalDistance)
        payload["total_distance"] = orNull(changed.totalDistance);
    if (saved.pricingConfiguration != changed.pricingConfiguration)
        payload["pricing_configuration"] =
            changed.pricingConfiguration ? pricingConfigurationToJson(*changed.pricingConfiguration) : Json();
    if (saved.supplierPrice != changed.supplierPrice)
        payload["supplier_price"] = orNull(changed.supplierPrice);
    if (saved.clientPrice != changed.clientPrice)
        payload["client_price"] = orNull(changed.clientPrice);
    if (saved.forwarderProfit != changed.forwarderProfit)
        payload["forwarder_profit"] = orNull(changed.forwarderProfit);
    return payload;
}

} // namespace quorvane

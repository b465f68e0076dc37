/*
 * Builds the short text forms of the address records, each by passing the record's name and a few
 * chosen fields through a TextFormBuilder in a fixed order.
 */
#include "domain/catalogue/AddressRecords.h"

namespace quorvane {

QString Address::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("id", id)
        .add("companyName", companyName)
        .add("address", address)
        .add("preferredLoadingTime", preferredLoadingTime)
        .add("usageCount", usageCount)
        .finish();
}

QString AddressCustomerUsage::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("id", id)
        .add("addressId", addressId)
        .add("customerId", customerId)
        .add("activityType", activityType)
        .add("usageCount", usageCount)
        .finish();
}

QString CustomerSavedAddress::ownTextForm() const
{
    // The printed label is companyName although the field is locationCompanyName, so renaming the
    // field must not change the label.
    return records::TextFormBuilder(recordName)
        .add("id", id)
        .add("address", address)
        .add("companyName", locationCompanyName)
        .add("usageCount", usageCount)
        .finish();
}

} // namespace quorvane

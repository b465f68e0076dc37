#include "domain/customers/CustomerRows.h"

#include "core/models/RecordJson.h"

namespace quorvane {

Customer customerFromRow(const Json& row)
{
    if (!row.is_object())
        return records::fromJson<Customer>(row);
    Json copy = row;
    copy.erase("labels");
    Customer customer = records::fromJson<Customer>(copy);
    customer.labels.clear();
    if (const auto assignments = row.find("customer_label_assignments"); assignments != row.end()) {
        if (!assignments->is_array())
            throw records::RecordJsonException("customer_label_assignments", "is not an array");
        for (const Json& assignment : *assignments) {
            if (!assignment.is_object())
                throw records::RecordJsonException("customer_label_assignments", "holds a value that is not an object");
            const auto label = assignment.find("customer_labels");
            if (label != assignment.end() && !label->is_null())
                customer.labels.append(customerLabelFromRow(*label));
        }
    }
    return customer;
}

CustomerLabel customerLabelFromRow(const Json& row)
{
    return records::fromJson<CustomerLabel>(row);
}

CustomerContractor customerContractorFromRow(const Json& row)
{
    return records::fromJson<CustomerContractor>(row);
}

CustomerMol customerMolFromRow(const Json& row)
{
    return records::fromJson<CustomerMol>(row);
}

const EncryptedFieldSchema& customerEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema =
        EncryptedFieldSchema::text({"iban", "eik", "address", "phone_number", "email", "responsible_person"});
    return schema;
}

} // namespace quorvane

/*
 * Reads customer rows into records, taking the labels out of the embedded assignments with a
 * mapping of its own, and names the columns that are encrypted.
 */
#include "domain/customers/CustomerRows.h"

#include "core/models/RecordJson.h"

// The labels of the row's embedded assignments, in their order; a "labels" member of the row is
// not read.
template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::Customer::LabelAssignmentsForm, Dependent> {
    static void read(const Json& row, QList<CustomerLabel>& out)
    {
        // Cleared first, so that a row without assignments yields an empty list and not what the
        // list held before.
        out.clear();
        const auto assignments = row.find("customer_label_assignments");
        if (assignments == row.end())
            return;
        if (!assignments->is_array())
            throw RecordJsonException("customer_label_assignments", "is not an array");
        for (const Json& assignment : *assignments) {
            if (!assignment.is_object())
                throw RecordJsonException("customer_label_assignments", "holds a value that is not an object");
            const auto label = assignment.find("customer_labels");
            if (label != assignment.end() && !label->is_null())
                out.append(fromJson<CustomerLabel>(*label));
        }
    }
};

namespace quorvane {

const EncryptedFieldSchema& customerEncryptedFieldSchema()
{
    // Built once, on first use. The name and VAT number are not listed and stay readable to the
    // backend, which CustomersRepository needs to order by name and filter by VAT number.
    static const EncryptedFieldSchema schema =
        EncryptedFieldSchema::text({"iban", "eik", "address", "phone_number", "email", "responsible_person"});
    return schema;
}

} // namespace quorvane

// These follow the label mapping because a specialisation must be declared before the first use
// that would instantiate it.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::Customer)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::CustomerLabel)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::CustomerContractor)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::CustomerMol)

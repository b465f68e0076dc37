#pragma once

// The backend rows of customers, their labels, contact persons and remembered managers.

#include "core/encryption/EncryptedFieldSchema.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/CustomerRecords.h"

namespace quorvane {

// A responsible manager (MOL) remembered for a customer: one row of `customer_mols`.
struct CustomerMol {
    QUORVANE_RECORD(CustomerMol,
        (QString) id,
        (QString) customerId,
        (QString) mol,
        (std::optional<Instant>) lastUsedAt,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt)
};

// `email` is required (an empty text is allowed); `is_deleted` defaults to false; the labels come
// from the embedded `customer_label_assignments` array (assignments without a label are skipped)
// and are never written.
Customer customerFromRow(const Json& row);

CustomerLabel customerLabelFromRow(const Json& row);
CustomerContractor customerContractorFromRow(const Json& row);
CustomerMol customerMolFromRow(const Json& row);

// The encrypted columns of a customer row.
const EncryptedFieldSchema& customerEncryptedFieldSchema();

} // namespace quorvane

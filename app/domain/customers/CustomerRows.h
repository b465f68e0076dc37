#pragma once

// The backend rows of customers, their labels, contact persons and remembered managers, read with
// records::fromJson (core/models/RecordJson.h), their mappings compiled once in CustomerRows.cpp.
//
// A customer's `email` is required (an empty text is allowed); `is_deleted` defaults to false; the
// labels come from the embedded `customer_label_assignments` array only (assignments without a
// label are skipped; assignments that are no array, null among them, or hold a value that is no
// object fail the row) and are never written.

#include "core/encryption/EncryptedFieldSchema.h"
#include "core/models/RecordJsonOptions.h"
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

// The encrypted columns of a customer row.
const EncryptedFieldSchema& customerEncryptedFieldSchema();

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::Customer)
QUORVANE_RECORD_JSON_EXTERN(quorvane::CustomerLabel)
QUORVANE_RECORD_JSON_EXTERN(quorvane::CustomerContractor)
QUORVANE_RECORD_JSON_EXTERN(quorvane::CustomerMol)

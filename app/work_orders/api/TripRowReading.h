#pragma once

// One `trips` row as the backend returns it, read into a work order by other areas that page
// through the table themselves: its encrypted columns decrypted with the company key, then read
// by the strict reader. A value that does not decrypt stays as stored.

#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderRecords.h"

namespace quorvane {

class FieldEncryption;

Trip readTripRow(const FieldEncryption& encryption, Json row);

} // namespace quorvane

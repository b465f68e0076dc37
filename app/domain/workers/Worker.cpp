/*
 * Names the encrypted columns of the two row kinds by their database spelling, and compiles the
 * JSON mapping of a worker here once.
 */
#include "domain/workers/Worker.h"

#include "core/encryption/EncryptedJsonForms.h"
#include "core/models/RecordJson.h"

namespace quorvane {

const EncryptedFieldSchema& workerEncryptedFieldSchema()
{
    // Built on the first call and shared by reference afterwards.
    static const EncryptedFieldSchema schema = EncryptedFieldSchema::text({"phone", "email", "job_title"});
    return schema;
}

const EncryptedFieldSchema& driverAdvanceEncryptedFieldSchema()
{
    static const EncryptedFieldSchema schema = EncryptedFieldSchema::text({"note"});
    return schema;
}

} // namespace quorvane

QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::Worker)

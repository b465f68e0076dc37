#include "domain/workers/Worker.h"

#include "core/encryption/EncryptedJsonForms.h"
#include "core/models/RecordJson.h"

namespace quorvane {

Worker workerFromRow(const Json& row)
{
    return records::fromJson<Worker>(row);
}

Json workerToRow(const Worker& worker)
{
    return records::toJson(worker);
}

} // namespace quorvane

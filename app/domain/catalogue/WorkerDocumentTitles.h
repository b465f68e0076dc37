#pragma once

#include "domain/catalogue/WorkerEnums.h"

#include <QString>

#include <optional>

namespace quorvane {

// What a worker's document is called wherever it shows: its type's name, or for a custom one the
// name it was given ("Custom Document" without one).
QString workerDocumentTypeTitle(WorkerDocumentType type, const std::optional<QString>& customName, Language language);

} // namespace quorvane

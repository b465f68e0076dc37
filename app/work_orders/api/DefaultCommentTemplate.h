#pragma once

// The company's default comment template for work orders made elsewhere (the table imports).

#include "domain/catalogue/WorkOrderRecords.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

// The template flagged default that changed last; none without one. Throws when it cannot be read.
QCoro::Task<std::optional<CommentTemplate>> fetchDefaultCommentTemplate(ProviderContainer& account);

} // namespace quorvane

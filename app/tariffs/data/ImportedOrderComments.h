#pragma once

// The comment the table imports give their work orders: the company's default comment template.

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

// The default template's content; none without a template. Throws when it cannot be read.
QCoro::Task<std::optional<QString>> defaultImportComment(ProviderContainer& account);

} // namespace quorvane

#pragma once

#include <QByteArray>

namespace quorvane::backend::testing {

// The smallest recurring-invoice template the server takes: one page with the
// "recurring_number" text field, and `comment` as a comment line, for tests that store a
// template without rendering a real one.
QByteArray recurringTemplateStandIn(const QByteArray &comment = "template");

} // namespace quorvane::backend::testing

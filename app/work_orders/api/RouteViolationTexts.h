#pragma once

// The texts of a truck-access restriction reported on a route leg, shared by the routing engine,
// which stores them with the leg, and the screens, which show stored ones.

#include <QString>

#include <optional>

namespace quorvane {

// The English text of a stored violation code without a message of its own ("Route constraint
// violation" for any code it does not know).
QString routeViolationMessage(const std::optional<QString>& code);

// The violation's own message when it has one, else its code's text.
QString routeViolationDisplayMessage(const std::optional<QString>& code, const QString& message);

} // namespace quorvane

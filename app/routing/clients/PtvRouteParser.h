#pragma once

// The reading of a PTV Developer route object (routing/v1/routes) into the route model. An answer
// is untrusted: a member of the wrong kind throws FormatError, a missing one never does.

#include "core/runtime/Json.h"
#include "routing/api/RouteResult.h"

#include <QString>

#include <optional>

namespace quorvane {

RouteDetails parsePtvRouteDetails(const Json& route);
// The route with its id, details, tolls and guided navigation; provider and toll source "ptv".
RouteResult routeResultFromPtvRoute(const Json& route);

// The English text of a PTV restriction code.
QString ptvViolationText(const QString& code);
// "WEIGHT: limit 7500 kg: 40000" for one of PTV's violated vehicle properties.
QString vehiclePropertyText(const Json& property);
// The canonical JSON text of a violation object (keys sorted, event links and lines dropped, the
// vehicle properties in a fixed order), equal for the same restriction on two routes.
QString violationSignature(const Json& violation);

// Base64 text decoded as UTF-8 (PTV's guided-navigation code); none for absent or empty text,
// invalid Base64 or invalid UTF-8.
std::optional<QString> decodeBase64Text(const std::optional<QString>& text);

} // namespace quorvane

#pragma once

// What other areas meet of the GPS area's ties between fleet trucks and GPS vehicles.

namespace quorvane {

// The password and Customer API key a Eurowag connection sends to keep the login the server
// already stores for that username (the server reads the same text).
inline constexpr char kKeepStoredGpsCredentials[] = "__keep_stored_credentials__";

} // namespace quorvane

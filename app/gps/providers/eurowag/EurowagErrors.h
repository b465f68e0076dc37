#pragma once

// The Eurowag account id the client may name (a UUID the backend gave the account), the error
// record every failed server-function call becomes, and the texts a failed sign-in keeps.

#include "core/runtime/Json.h"
#include "domain/catalogue/DomainErrors.h"

#include <QString>

#include <exception>

namespace quorvane {

inline constexpr char kEurowagAccountIdMessage[] = "Eurowag account ID must be a persisted UUID";

// A text that is a UUID of versions 1 to 5 (variant 8, 9, a or b), letters in either case.
bool isPersistedAccountId(const QString& text);
// The trimmed id; ArgumentError (accountId) with kEurowagAccountIdMessage otherwise.
QString requirePersistedEurowagAccountId(const QString& accountId);

// A map body as it is; any other body as {"error": its text} (null stays null).
Json decodeFunctionErrorDetails(const Json& body);
// The stable code of the body's texts (else the server's own code, else EUROWAG_REQUEST_FAILED),
// the call's status and the asked wait.
EurowagRequestException parseEurowagFunctionError(const Json& details, int status);
// What a failed sign-in keeps as its text.
QString eurowagLoginErrorText(const std::exception_ptr& error);

} // namespace quorvane

#pragma once

#include <QString>

namespace quorvane::backend::auth {

// Proof Key for Code Exchange (RFC 7636).
namespace Pkce {

enum class Method { S256, Plain };

// Parses "s256"/"S256"/"plain" (the client lower-cases the method); false for anything else.
bool parseMethod(const QString &text, Method &method);

// A challenge or verifier is 43 to 128 characters of [A-Za-z0-9-._~] (RFC 7636, 4.1).
bool isWellFormed(const QString &value);

// True when the verifier answers the challenge, compared in constant time.
bool verify(const QString &challenge, Method method, const QString &verifier);

} // namespace Pkce

} // namespace quorvane::backend::auth

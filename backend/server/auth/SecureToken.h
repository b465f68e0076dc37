#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane::backend::auth {

// Opaque random tokens (refresh tokens, e-mail link tokens, PKCE auth codes). The database keeps
// only their SHA-256, so a copy of the tables does not hand out live credentials.
namespace SecureToken {

// `bytes` random bytes from the system's CSPRNG, base64url without padding.
QString generate(int bytes = 32);
// Lower-case hex SHA-256 of the token's text, the form it is stored and looked up under.
QString digest(const QString &token);
// Constant-time equality of two byte strings.
bool equal(const QByteArray &a, const QByteArray &b);

} // namespace SecureToken

} // namespace quorvane::backend::auth

#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace quorvane {

// The password-recovery link of the product's URL scheme, as a second start of the program may
// hand it to the running one: "quorvane://auth/reset-password", optionally followed by a query or
// a fragment, at most 16384 bytes of URI characters with well-formed percent escapes. The scheme
// and host compare without case, the path exactly.
bool isValidRecoveryLink(QByteArrayView link);

// A forwarded payload: the link's bytes followed by one zero byte (2 to 16385 bytes in all).
bool isValidRecoveryLinkData(QByteArrayView data);

// The installation identity: 64-bit FNV-1a over the UTF-16 code units of the lower-cased
// executable path, in decimal. The same folder reached with other letter case has one identity.
quint64 fnv1a64Utf16(QStringView text);
QString installationIdentity(const QString& executablePath);

} // namespace quorvane

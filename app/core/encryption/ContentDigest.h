#pragma once

#include <QByteArrayView>
#include <QString>

namespace quorvane {

// The SHA-256 digest of the bytes as 64 lower-case hex digits, through OpenSSL, whose digest uses
// the processor's SHA instructions (several times Qt's own). The application's areas reach OpenSSL
// only through core: the run form keeps OpenSSL's archive inside its executable, for core alone.
QString sha256Hex(QByteArrayView bytes);

} // namespace quorvane

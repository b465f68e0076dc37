#pragma once

#include "core/encryption/EncryptionService.h"

#include <QByteArray>

namespace quorvane::testing {

// A fixed 32-byte key whose bytes all equal `fill`.
inline QByteArray testKey(char fill = 0x11)
{
    return QByteArray(EncryptionService::kKeyBytes, fill);
}

} // namespace quorvane::testing

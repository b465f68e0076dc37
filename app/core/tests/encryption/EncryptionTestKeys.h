#pragma once

#include "core/encryption/CiphertextCache.h"
#include "core/encryption/EncryptionService.h"

#include <QByteArray>

namespace quorvane::testing {

// A fixed 32-byte key whose bytes all equal `fill`.
inline QByteArray testKey(char fill = 0x11)
{
    return QByteArray(EncryptionService::kKeyBytes, fill);
}

// The process-wide key holder and cache start each test empty and end it empty.
class KeyHolderReset {
public:
    KeyHolderReset() { reset(); }
    ~KeyHolderReset() { reset(); }
    static void reset()
    {
        EncryptionService::instance().clear();
        CiphertextCache::instance().clear();
    }
};

} // namespace quorvane::testing

/*
 * Keeps key-value pairs in a hash behind the asynchronous store interface.
 */
#include "core/backend/SecureKeyValueStore.h"

namespace quorvane {

QCoro::Task<std::optional<QString>> MemorySecureKeyValueStore::read(QString key)
{
    // The end iterator tells a missing key from one stored with an empty text.
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> MemorySecureKeyValueStore::write(QString key, QString value)
{
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<bool> MemorySecureKeyValueStore::remove(QString key)
{
    m_values.remove(key);
    co_return true;
}

} // namespace quorvane

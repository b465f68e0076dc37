#pragma once

#include "core/backend/SecureKeyValueStore.h"

namespace quorvane {

// The platform's secret service through qtkeychain, never with its plain-text fallback. Where no
// secret service answers (a headless machine, CI), values are kept in memory for this run only:
// nothing secret is written in the clear, and the user signs in again next time.
class KeychainSecureKeyValueStore final : public SecureKeyValueStore {
public:
    explicit KeychainSecureKeyValueStore(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    void fallBackToMemory(const QString& reason);

    QString m_service;
    bool m_memoryOnly = false;
    MemorySecureKeyValueStore m_memory;
};

} // namespace quorvane

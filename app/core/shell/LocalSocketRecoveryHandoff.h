#pragma once

#include "core/runtime/Clock.h"
#include "core/shell/RecoveryLinkHandoff.h"

#include <chrono>
#include <memory>

class QLocalServer;

namespace quorvane {

// The hand-off over a local socket and a lock file, both named by the installation identity and
// kept in the user's private runtime folder, so that other users and other installations never
// meet them. Message: the 4-byte message id 0x402, the 4-byte payload length, then the link's
// bytes and one zero byte (all big-endian); answer: one byte, 1 accepted, 0 refused.
class LocalSocketRecoveryHandoff final : public RecoveryLinkHandoff {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds searchLimit{3000};
    static constexpr std::chrono::milliseconds retryDelay{50};
    static constexpr std::chrono::milliseconds sendLimit{2000};

    // `folder`: where the socket and the lock live (the runtime folder when empty).
    LocalSocketRecoveryHandoff(QString identity, Clock& clock, QString folder = {}, QObject* parent = nullptr);
    ~LocalSocketRecoveryHandoff() override;

    // For the running executable.
    static QString identityOfThisExecutable();

    Guard acquire() override;
    QCoro::Task<Outcome> forward(QStringList arguments, bool alreadyRunning) override;
    bool startAccepting() override;
    bool isAccepting() const override;

    QString socketPath() const;

private:
    void acceptConnection();

    QString m_identity;
    Clock& m_clock;
    QString m_folder;
    int m_lockFd = -1; // the installation's lock, while this start holds it
    QLocalServer* m_server = nullptr;
};

} // namespace quorvane

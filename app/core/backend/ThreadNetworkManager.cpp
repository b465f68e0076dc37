#include "core/backend/ThreadNetworkManager.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QThread>

#include <map>
#include <memory>

namespace quorvane {

namespace {

struct ThreadManagers {
    std::map<QByteArray, std::unique_ptr<QNetworkAccessManager>> managers;
    bool releaseArranged = false;
};

thread_local ThreadManagers t_managers;

void releaseThreadManagers()
{
    t_managers.managers.clear();
    t_managers.releaseArranged = false;
}

// The managers go while Qt still runs on their thread: once the application object or the thread's
// event dispatcher is gone, a manager cannot end its connections cleanly. A thread that Qt did not
// start releases them when it exits.
void arrangeRelease()
{
    if (t_managers.releaseArranged)
        return;
    t_managers.releaseArranged = true;
    const QCoreApplication* application = QCoreApplication::instance();
    QThread* thread = QThread::currentThread();
    if (application && application->thread() == thread)
        qAddPostRoutine(releaseThreadManagers);
    else if (thread)
        QObject::connect(thread, &QThread::finished, thread, releaseThreadManagers, Qt::DirectConnection);
}

QByteArray trustKey(const std::optional<QList<QSslCertificate>>& trustedRoots)
{
    if (!trustedRoots)
        return QByteArrayLiteral("system");
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const QSslCertificate& root : *trustedRoots)
        digest.addData(QCryptographicHash::hash(root.toDer(), QCryptographicHash::Sha256));
    return "roots:" + digest.result().toHex();
}

} // namespace

QNetworkAccessManager& threadNetworkManager(const std::optional<QList<QSslCertificate>>& trustedRoots)
{
    auto& slot = t_managers.managers[trustKey(trustedRoots)];
    if (!slot) {
        arrangeRelease();
        slot = std::make_unique<QNetworkAccessManager>();
    }
    return *slot;
}

} // namespace quorvane

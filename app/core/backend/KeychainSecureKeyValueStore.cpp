/*
 * Stores secrets through one qtkeychain job per call and switches to an in-memory store once an
 * error suggests that no secret service works. The switch is one-way for the life of the object:
 * m_memoryOnly is never reset, and later calls skip the keychain. Values already in the service
 * are not copied to memory. Errors outside that group, except a missing entry and a refused
 * delete, reach the caller as std::runtime_error.
 */
#include "core/backend/KeychainSecureKeyValueStore.h"

#include <QDebug>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace quorvane {

namespace {

// Runs a job to its end; the job deletes itself afterwards.
template<typename JobType>
QCoro::Task<void> runJob(JobType* job)
{
    // The callers still read error() and the text after the job has finished, so their unique_ptr
    // owns it instead.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    auto finished = qCoro(job, &QKeychain::Job::finished);
    co_await std::move(finished);
}

// OtherError counts as a missing service too, so an unspecific failure also moves the store to
// memory; a denied access is not listed and is thrown by the callers.
bool serviceMissing(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
        || error == QKeychain::OtherError;
}

} // namespace

KeychainSecureKeyValueStore::KeychainSecureKeyValueStore(QString service)
    : m_service(std::move(service))
{
}

void KeychainSecureKeyValueStore::fallBackToMemory(const QString& reason)
{
    // Calls that overlap can each fail; just the first one logs.
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    // Expected on a machine without a secret service (a headless one): one plain line, no
    // warning, and the library's reason only when it says more than that the service is missing.
    const bool plain = reason.isEmpty() || reason.contains(QLatin1String("Unknown error"), Qt::CaseInsensitive);
    qInfo().noquote() << QStringLiteral("No secret service: the session is kept for this run only%1.")
                             .arg(plain ? QString() : QStringLiteral(" (%1)").arg(reason));
}

QCoro::Task<std::optional<QString>> KeychainSecureKeyValueStore::read(QString key)
{
    if (m_memoryOnly) {
        std::optional<QString> value = co_await m_memory.read(key);
        co_return value;
    }
    // The coroutine may resume inside the job's own `finished` signal, so the job is released
    // through deleteLater rather than deleted while it is still emitting.
    std::unique_ptr<QKeychain::ReadPasswordJob, void (*)(QObject*)> job(
        new QKeychain::ReadPasswordJob(m_service), [](QObject* o) { o->deleteLater(); });
    job->setKey(key);
    co_await runJob(job.get());
    switch (job->error()) {
    case QKeychain::NoError:
        co_return job->textData();
    case QKeychain::EntryNotFound:
        co_return std::nullopt;
    default:
        if (serviceMissing(job->error())) {
            fallBackToMemory(job->errorString());
            std::optional<QString> value = co_await m_memory.read(key);
            co_return value;
        }
        throw std::runtime_error("Secure storage read failed: " + job->errorString().toStdString());
    }
}

QCoro::Task<void> KeychainSecureKeyValueStore::write(QString key, QString value)
{
    if (m_memoryOnly) {
        co_await m_memory.write(key, value);
        co_return;
    }
    std::unique_ptr<QKeychain::WritePasswordJob, void (*)(QObject*)> job(
        new QKeychain::WritePasswordJob(m_service), [](QObject* o) { o->deleteLater(); });
    job->setKey(key);
    job->setTextData(value);
    co_await runJob(job.get());
    if (job->error() == QKeychain::NoError)
        co_return;
    if (serviceMissing(job->error())) {
        fallBackToMemory(job->errorString());
        // The value that failed to reach the service is kept here, so the caller sees a successful
        // write.
        co_await m_memory.write(key, value);
        co_return;
    }
    throw std::runtime_error("Secure storage write failed: " + job->errorString().toStdString());
}

QCoro::Task<bool> KeychainSecureKeyValueStore::remove(QString key)
{
    // A value that went to memory before the service failed is dropped as well.
    co_await m_memory.remove(key);
    if (m_memoryOnly)
        co_return true;
    std::unique_ptr<QKeychain::DeletePasswordJob, void (*)(QObject*)> job(
        new QKeychain::DeletePasswordJob(m_service), [](QObject* o) { o->deleteLater(); });
    job->setKey(key);
    co_await runJob(job.get());
    switch (job->error()) {
    case QKeychain::NoError:
    // An entry that was never there counts as removed, which makes repeated removal harmless.
    case QKeychain::EntryNotFound:
        co_return true;
    case QKeychain::CouldNotDeleteEntry:
        co_return false;
    default:
        if (serviceMissing(job->error())) {
            fallBackToMemory(job->errorString());
            co_return true;
        }
        throw std::runtime_error("Secure storage delete failed: " + job->errorString().toStdString());
    }
}

} // namespace quorvane

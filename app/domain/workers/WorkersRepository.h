#pragma once

// The company's workers as the shared lists read them.

#include "domain/workers/Worker.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;

class WorkersRepository {
public:
    WorkersRepository(BackendClient& client, FieldEncryption& encryption) : m_client(client), m_encryption(encryption) {}
    BackendClient& client() const { return m_client; }
    // Every worker the caller's company has (row-level security scopes the read), newest first,
    // decrypted.
    QCoro::Task<QList<Worker>> fetchWorkers();
    // One worker, or none when it is missing or the read fails.
    QCoro::Task<std::optional<Worker>> fetchWorker(QString id);
    // The number of the company's workers (HEAD with an exact count).
    QCoro::Task<qint64> countWorkers();
    // A new active worker without a truck; job title, e-mail and phone stored encrypted. The
    // stamps are the server's, so they never depend on this machine's zone.
    QCoro::Task<Worker> createWorker(QString name, std::optional<QString> jobTitle, std::optional<QString> email,
        std::optional<QString> phone);
    // Writes the name and every given value; an absent value keeps what is stored.
    QCoro::Task<Worker> updateWorker(QString id, QString name, std::optional<QString> jobTitle,
        std::optional<QString> email, std::optional<QString> phone, std::optional<double> perKmRate,
        std::optional<double> perTripRate, std::optional<double> perDayRate);
    QCoro::Task<void> deleteWorker(QString id);

private:
    // The repository ends with its account, also while one of its coroutines waits for an answer:
    // each takes the client and the encryption into its frame before it first waits.
    BackendClient& m_client;
    FieldEncryption& m_encryption;
};

} // namespace quorvane

#pragma once

// Older work orders were stored before their truck's plate was kept as a plain key beside the
// encrypted plate; the fleet figures compare those keys, so the company's missing keys are filled
// in once while the application runs. New and edited work orders get theirs when they are saved.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/ProviderContainer.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;
class TripsRepository;

class TruckPlateKeyBackfill {
public:
    TruckPlateKeyBackfill(BackendClient& client, const FieldEncryption& encryption, TripsRepository& trips);

    // Fills the keys of the company's work orders that have a plate and no key, 250 at a time in
    // id order. A second call while one runs waits for the same run; once a run completed the
    // company is done for this run of the application. Failures are dropped (the next call tries
    // again).
    QCoro::Task<void> run(QString companyId);
    bool isDone(const QString& companyId) const { return m_done.contains(companyId); }

private:
    struct Running;
    QCoro::Task<void> fill(QString companyId);

    BackendClient& m_client;
    const FieldEncryption& m_encryption;
    TripsRepository& m_trips;
    QSet<QString> m_done;
    QHash<QString, std::shared_ptr<Running>> m_running;
    // Ends with the account: a run that resumes afterwards touches nothing of it. Last, so that
    // its tickets expire first.
    AsyncGuard m_lifetime;
};

// Started before the fleet figures are read.
extern const Provider<TruckPlateKeyBackfill> truckPlateKeyBackfillProvider;

} // namespace quorvane

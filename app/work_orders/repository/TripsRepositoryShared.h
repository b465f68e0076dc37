#pragma once

// What the families of the work-order repository share (the reads by id, the list, the window and
// direct reads, the writes): the signed-in user's company, the encryption's readiness, the
// company's own name, the threads that decode large answers, the ranges of ids large reads are cut
// into, the invoiced work orders, the store of search tokens and the clearing of every cache.
// TripsRepository owns one and hands it to each family; it is also the context their work on the
// decoder threads and their owned tasks run in.

#include "core/encryption/CompanyKeyLoader.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;
class FieldEncryption;
class RestQuery;
class TripsRepository;

class TripsRepositoryShared : public QObject {
public:
    TripsRepositoryShared(TripsRepository& owner, BackendClient& client, FieldEncryption& encryption, Clock& clock);
    ~TripsRepositoryShared() override;

    // StateError "Encryption is not initialized for trip access" when no company key can be held.
    QCoro::Task<void> ensureEncryptionReady();
    // The signed-in user's company, remembered for 60 s per user; StateError without one.
    QCoro::Task<QString> currentCompanyId();
    // ensureEncryptionReady, then currentCompanyId: where most reads and writes start.
    QCoro::Task<QString> readyCompanyId();
    // Valid while the repository lives. It ends with its account (a sign-out, a restart): its
    // families' coroutines take one before they first wait and check it after each wait before
    // they touch the repository again (OwnerGoneError once it has gone). The families live and
    // go with this object, so that one ticket speaks for all of them.
    AsyncGuard::Ticket lifetime() const { return m_lifetime.ticket(); }
    // The signed-in user and `companyId`: the scope cached results belong to.
    QString scopeText(const QString& companyId) const;
    // A cache holds one scope's results at a time: a read for another scope empties it first, so
    // that no account or company is answered from another's rows.
    template<typename Cache>
    static void emptyOnScopeChange(Cache& cache, QString& cacheScope, const QString& scope)
    {
        if (scope == cacheScope)
            return;
        cache.invalidate();
        cacheScope = scope;
    }

    // The company's own name: the other party of its own work orders in table rows and search.
    void setCompanyName(std::optional<QString> name) { m_companyName = std::move(name); }
    const std::optional<QString>& companyName() const { return m_companyName; }

    // Every cache of the repository (what TripsRepository::clearAllCaches empties).
    void clearAllCaches();

    // The company's work orders on an outgoing invoice that is not cancelled.
    QCoro::Task<QSet<QString>> loadInvoicedTripIds(QString companyId);

    // The ranges of ids a large read is cut into, and how many of them are read at a time.
    static constexpr int kIdRanges = 16;
    static constexpr int kIdRangesInFlight = 8;

    // The threads that decode large answers.
    QThreadPool& decoders() { return m_decoders; }
    // The work orders of an answer's body, decoded on a worker thread from now on.
    QCoro::Task<QList<Trip>> decodeTripsOffThread(QByteArray body);

    // Stores the search tokens of a work order just written (`stored` as the backend answered,
    // `plain` the same row decrypted), guarded by its stored values; a failure leaves the work
    // order without tokens, which the search reads as before.
    QCoro::Task<void> rememberSearchTokens(Json stored, Json plain);

private:
    TripsRepository& m_owner;
    BackendClient& m_client;
    Clock& m_clock;
    FieldEncryption& m_encryption;
    CompanyKeyLoader m_loader;
    std::optional<QString> m_companyId;
    QString m_companyUser;
    Instant m_companyFetchedAt;
    std::optional<QString> m_companyName;
    // The backend answered that it has no procedure storing search tokens: not asked again.
    bool m_tokenStoreMissing = false;
    // Declared after what the decodes read, so that it is destroyed before it: its destructor
    // waits for the decodes still running, which read the encryption.
    QThreadPool m_decoders;
    // What lifetime() hands out tickets of; declared last, so that they expire first.
    AsyncGuard m_lifetime;
};

} // namespace quorvane

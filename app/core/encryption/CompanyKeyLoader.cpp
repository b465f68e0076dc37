/*
 * Loads the company key as one shared flight per key holder. ensureCompanyKeyLoaded joins the
 * flight stored in the service or starts a new one, runFlight drives the loader and then resumes
 * the waiters with its result. User, owners and key epoch can change at every suspension, so
 * loadOrThrow checks them again before it acts on what it awaited.
 */
#include "core/encryption/CompanyKeyLoader.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/JsonReader.h"

#include <QPointer>

#include <coroutine>
#include <memory>
#include <vector>

namespace quorvane {

namespace {

bool stillSignedIn(BackendClient& client, const QString& userId)
{
    return signedInUserId(client) == userId;
}

} // namespace

// The key load in flight for one key holder, with what it was started for.
struct KeyLoadFlight {
    // Becomes null when the client is destroyed, so a later client at the same address does not
    // match this flight.
    QPointer<BackendClient> client;
    QString userId;
    std::int64_t epoch = 0;
    bool done = false;
    bool result = false;
    std::vector<std::coroutine_handle<>> waiters;
};

namespace {

class FlightAwaiter {
public:
    explicit FlightAwaiter(std::shared_ptr<KeyLoadFlight> flight) : m_flight(std::move(flight)) {}
    // A caller that arrives after the end goes on at once; queued, it would never be resumed,
    // because the waiters have already been taken.
    bool await_ready() const noexcept { return m_flight->done; }
    void await_suspend(std::coroutine_handle<> waiting) { m_flight->waiters.push_back(waiting); }
    bool await_resume() const noexcept { return m_flight->result; }

private:
    std::shared_ptr<KeyLoadFlight> m_flight;
};

// Owns the loader it runs on, so that the load outlives the caller that started it.
QCoro::Task<> runFlight(std::shared_ptr<KeyLoadFlight> flight, std::shared_ptr<CompanyKeyLoader> loader,
    AuthSession session)
{
    const bool result = co_await loader->load(flight->epoch, std::move(session), flight->userId);
    // The key holder or the client may have gone while the load waited (the account's containers
    // ended): then the answer is dropped and neither is touched; the waiters hear false.
    const bool ownersAlive = loader->store().ownersAlive();
    // Result and done are set before any resume(), which runs the waiter right inside the loop
    // below.
    flight->result = result && ownersAlive;
    flight->done = true;
    if (ownersAlive) {
        std::shared_ptr<KeyLoadFlight>& inFlight = loader->service().keyLoadInFlight();
        // A newer flight may have taken the slot meanwhile and must stay. Emptying it before the
        // waiters resume lets one that retries after a failure start a fresh load instead of
        // rereading this result.
        if (inFlight == flight)
            inFlight.reset();
    }
    const auto waiters = std::move(flight->waiters);
    for (auto waiter : waiters)
        waiter.resume();
}

QCoro::Task<bool> waitFor(std::shared_ptr<KeyLoadFlight> flight)
{
    // A named awaiter: GCC 12 mishandles awaiter temporaries in co_await.
    FlightAwaiter awaiter(std::move(flight));
    co_return co_await awaiter;
}

} // namespace

QCoro::Task<std::optional<QString>> CompanyKeyLoader::loadProfileCompanyId(QString userId)
{
    try {
        const Json row = co_await client()
                             .from(QStringLiteral("profiles"))
                             .select(QStringLiteral("company_id"))
                             .eq(QStringLiteral("id"), userId)
                             .maybeSingle()
                             .execute();
        if (auto companyId = JsonReader(row).nonEmptyText("company_id"))
            co_return companyId;
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<bool> CompanyKeyLoader::load(std::int64_t epoch, AuthSession session, QString userId)
{
    // runFlight relies on no exception leaving here: one would skip its done flag and leave the
    // waiters suspended for good.
    try {
        co_return co_await loadOrThrow(epoch, std::move(session), std::move(userId));
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<bool> CompanyKeyLoader::loadOrThrow(std::int64_t epoch, AuthSession session, QString userId)
{
    EncryptionService& service = this->service();
    const std::optional<QString> companyId = co_await loadProfileCompanyId(userId);
    // ownersAlive() comes before client() and service are used, since either owner may have gone
    // during the read.
    if (!companyId || !m_store.ownersAlive())
        co_return false;
    if (!stillSignedIn(client(), userId) || service.keyEpoch() != epoch)
        co_return false;

    if (service.holdsKeyFor(*companyId, userId)) {
        if (const auto key = service.copyKeyBytes())
            co_await m_store.ensureDistributionKey(*key, *companyId);
    } else {
        // The key held belongs to another company or user. The epoch is read again afterwards, so
        // that the next check compares with the state this load left behind, not with the one it
        // started from.
        if (service.hasKey())
            service.clear();
        const std::int64_t keyEpoch = service.keyEpoch();
        const bool exists = co_await m_store.companyKeyExists(*companyId);
        if (!m_store.ownersAlive() || !stillSignedIn(client(), userId) || service.keyEpoch() != keyEpoch)
            co_return false;
        // A new key is made only when the company has none; a member whose copy cannot be loaded
        // gets false, not a second key.
        if (exists) {
            const auto key = co_await m_store.loadUserCopy(session.accessToken, *companyId, userId);
            if (!key)
                co_return false;
            co_await m_store.ensureDistributionKey(*key, *companyId);
        } else {
            co_await m_store.createCompanyKey(*companyId, userId);
        }
    }
    // Covers the awaits of both branches, and success is judged by what the service now holds
    // rather than by the steps taken.
    co_return m_store.ownersAlive() && stillSignedIn(client(), userId) && service.holdsKeyFor(*companyId, userId);
}

QCoro::Task<bool> ensureCompanyKeyLoaded(CompanyKeyLoader& loader)
{
    BackendClient& client = loader.client();
    const auto& session = client.auth().currentSession();
    if (!session)
        co_return false;
    const QString userId = session->user.id;
    EncryptionService& service = loader.service();
    const std::int64_t epoch = service.keyEpoch();

    std::shared_ptr<KeyLoadFlight> flight = service.keyLoadInFlight();
    // If a flight began at epoch 4 and the service is now at 5, a new one replaces it; the old one
    // still answers its own waiters.
    if (!flight || flight->userId != userId || flight->epoch != epoch || flight->client != &client) {
        flight = std::make_shared<KeyLoadFlight>();
        flight->client = &client;
        flight->userId = userId;
        flight->epoch = epoch;
        // Stored before the task starts: if the load ran through without suspending, storing it
        // afterwards would leave a finished flight in the slot.
        service.keyLoadInFlight() = flight;
        startOwnedTask(AsyncGuard::ticketFor(&client) & service.lifetime(), QStringLiteral("companyKeyLoad"),
            [flight, loader = std::make_shared<CompanyKeyLoader>(client, service), session = *session] {
                // Passed by value, so the coroutine's frame owns all three and does not depend on
                // the lambda's captures.
                return runFlight(flight, loader, session);
            });
    }
    co_return co_await waitFor(std::move(flight));
}

QCoro::Task<void> preloadCompanyKey(CompanyKeyLoader& loader)
{
    // Any held key ends the preload, whichever company or user it is for; only the load itself
    // compares them.
    if (loader.service().hasKey())
        co_return;
    try {
        auto loading = ensureCompanyKeyLoaded(loader);
        co_await std::move(loading);
    } catch (...) {
        // The screens that need the key load it themselves and report what fails.
    }
}

} // namespace quorvane

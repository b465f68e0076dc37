#pragma once

// The real local backend for the account tests: one throw-away cluster and server per test
// binary, clients of the application's own backend client on it, and seeding of companies,
// members and users through the test hooks.

#include "core/backend/BackendClient.h"
#include "harness/BackendHarness.h"
#include "standin/StandinHooks.h"
#include "testing/WaitUntil.h"

#include <QHash>
#include <QList>
#include <QUrl>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane::testing {

backend::testing::BackendHarness& accountBackend();

// The test hooks of the shared backend, with the seeding the account tests repeat.
class AccountSeed {
public:
    AccountSeed();
    backend::testing::StandinHooks& hooks() { return m_hooks; }

    // A confirmed (or not) user; returns its id.
    QString createUser(const QString& email, const QString& password, bool confirmed = true,
        const nlohmann::json& extra = nlohmann::json::object());
    QString createCompany(const QString& name);
    void addMember(const QString& companyId, const QString& userId, const QString& role = QStringLiteral("owner"));
    // Signs `client` in as a new user (an address made from `emailTag`) who is a `role` of
    // `companyId` with a profile named `profileName` there; returns the user's id.
    QString signInMember(BackendClient& client, const QString& companyId, const QString& emailTag,
        const QString& profileName = QStringLiteral("Dispatcher"), const QString& role = QStringLiteral("owner"));
    // The same without a profile; with no `companyId`, a user of no company.
    QString signInUser(BackendClient& client, const QString& companyId, const QString& emailTag,
        const QString& role = QStringLiteral("owner"));
    // One value of the first row of a statement run as the service role (past row-level security).
    std::optional<QString> value(const QString& sql, const nlohmann::json& params = nlohmann::json::array());
    nlohmann::json rows(const QString& sql, const nlohmann::json& params = nlohmann::json::array());
    void exec(const QString& sql, const nlohmann::json& params = nlohmann::json::array());

    void fault(const nlohmann::json& rule);
    void clearFaults() { m_hooks.clearFaults(); }

private:
    backend::testing::StandinHooks m_hooks;
};

// Opens a copy sealed for the shared backend's jobs with that backend's own key file, as its
// job does; none when it does not open.
std::optional<nlohmann::json> openBackendSeal(const QString& sealedBase64);

// Counts the requests that pass by method and path ("GET /rest/v1/profiles"), to see loads
// being shared, keeps their addresses, to see what they asked for, and counts those not yet
// ended (answered or failed), to see them end.
class CountingHttpClient final : public BackendHttpClient {
public:
    explicit CountingHttpClient(std::shared_ptr<BackendHttpClient> next) : m_next(std::move(next)) {}
    QCoro::Task<BackendResponse> send(BackendRequest request) override;
    QHash<QByteArray, int> counts;
    QHash<QByteArray, int> inFlight;
    QList<QUrl> urls;

private:
    std::shared_ptr<BackendHttpClient> m_next;
};

// Runs the event loop until no request that passed `counted` is on its way, and none more was
// sent from one look to the next (at least one event apart), so that what was posted before the
// wait has run too: the reads a closed screen left behind have ended. False after `limit` (a
// safety net only).
bool untilRequestsEnded(const CountingHttpClient& counted, std::chrono::milliseconds limit = std::chrono::seconds(20));

// A backend client of the application's kind (the whole client chain) on the shared backend;
// `http` replaces the chain when given.
std::unique_ptr<BackendClient> newBackendClient(std::shared_ptr<BackendHttpClient> http = nullptr);

// The first link of the newest message of `kind` ("signup", "recovery") to `to` in the backend's
// outbox.
QString outboxLink(const backend::testing::BackendHarness& backend, const QString& to, const QString& kind);
// Opens a link of an e-mail as a browser would; returns where it sends the browser.
QByteArray followLink(const backend::testing::BackendHarness& backend, const QString& link);

// Runs the server job `job` through the test hook of the shared backend while this thread's event
// loop keeps running (so fakes on it answer); the job's result, after checking the answer was 200.
nlohmann::json runBackendJob(const QString& job);

// A unique address for one test.
QString uniqueEmail(const QString& tag);

inline const QString kTestPassword = QStringLiteral("Correct-Horse-Battery-9");

} // namespace quorvane::testing

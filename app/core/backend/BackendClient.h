#pragma once

// The one client of the backend: REST query builder, remote procedures, authentication,
// storage, realtime and server functions, all HTTP through one client chain.

#include "core/backend/BackendHttp.h"
#include "core/backend/RestQuery.h"
#include "core/runtime/Json.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>
#include <unordered_map>

namespace quorvane {

class AuthClient;
class AuthPkceStorage;
class AuthSessionStorage;
class Clock;
class FunctionsClient;
class RealtimeClient;
class StorageClient;

struct BackendConfig {
    // The backend's base address ("https://abc.example.co", "http://127.0.0.1:54321").
    QUrl url;
    // The anonymous key: the apikey of every request and the bearer while signed out.
    QString anonKey;
};

struct BackendClientOptions {
    // Where the session and the PKCE verifier live; none: in memory only.
    AuthSessionStorage* sessionStorage = nullptr;
    AuthPkceStorage* pkceStorage = nullptr;
    bool autoRefreshToken = true;
};

class BackendClient : public QObject {
    Q_OBJECT
public:
    // `http` is the outermost layer of the client chain. `clock` runs the session's expiry and
    // refresh timers, the realtime heartbeats and back-off, and gives the sessions their times; it
    // outlives the client and the calls it started.
    BackendClient(BackendConfig config, std::shared_ptr<BackendHttpClient> http, Clock& clock,
        BackendClientOptions options = {}, QObject* parent = nullptr);
    ~BackendClient() override;

    const BackendConfig& config() const { return m_config; }
    Clock& clock() const { return *m_clock; }

    RestQuery from(const QString& relation) { return RestQuery(this, relation); }
    // A remote procedure with named arguments; `{}` when it takes none.
    RestQuery rpc(const QString& name, Json arguments = Json::object())
    {
        return RestQuery::procedure(this, name, std::move(arguments));
    }

    AuthClient& auth() { return *m_auth; }
    StorageClient& storage() { return *m_storage; }
    FunctionsClient& functions() { return *m_functions; }
    RealtimeClient& realtime() { return *m_realtime; }

    // The base address joined with an encoded path ("/rest/v1/trips") and query.
    QUrl endpoint(QByteArrayView encodedPath, QByteArrayView encodedQuery = {}) const;

    // Sends through the chain with the apikey and the bearer of the current session (the
    // anonymous key while signed out); a session about to expire is refreshed first. A request
    // that carries its own Authorization keeps it.
    QCoro::Task<BackendResponse> sendWithSession(BackendRequest request);
    // Sends through the chain with the apikey only added.
    QCoro::Task<BackendResponse> send(BackendRequest request);

    // Ends every request in flight through this client now, with the aborted form of the HTTP
    // client error: for the owner of what awaits them, before it tears that down, so that no reply
    // resumes into freed objects. Later requests go out as usual. The client does the same, and
    // refuses later requests, when it is destroyed.
    void abortInFlight() { m_inFlight.abortAll(); }
    // The same for the requests sent with `userId`'s session: for the end of that user's account,
    // whose objects await them.
    void abortRequestsOf(const QString& userId);

private:
    BackendConfig m_config;
    std::shared_ptr<BackendHttpClient> m_http;
    Clock* m_clock;
    AuthClient* m_auth;
    std::unique_ptr<StorageClient> m_storage;
    std::unique_ptr<FunctionsClient> m_functions;
    RealtimeClient* m_realtime;
    AbortGroup m_inFlight;
    std::unordered_map<QString, std::unique_ptr<AbortGroup>> m_sessionRequests; // by user id
};

} // namespace quorvane

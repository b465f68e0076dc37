#pragma once

// The client of one AdvanceGPS account: one CGI endpoint ("/cgi-bin/s.cgi") answering CSV or JSON,
// user name and password in every query. Signs in with the first of two parameter sets the provider
// accepts, lists vehicles through its request coordinator, reads history in five-day windows
// through its history coordinator (2 at a time) and estimates fuel use from the daily statistics.

#include "core/backend/ServiceClient.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/gps/GpsProviderClient.h"
#include "gps/history/GpsHistoryCoordinator.h"
#include "gps/history/GpsRequestCoordinator.h"

#include <QHash>
#include <QList>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace quorvane {

class AdvanceGpsClient final : public GpsProviderClient {
public:
    static constexpr int kHistoryLimit = 2;

    AdvanceGpsClient(std::unique_ptr<ServiceClient> http, Clock& clock);
    ~AdvanceGpsClient() override;

    GpsProvider provider() const override { return GpsProvider::advanceGps; }
    bool isSignedIn() const override;
    void bindAccount(QString accountId, QString accountLabel) override;
    QCoro::Task<bool> login(QString username, QString password) override;
    QCoro::Task<QList<GpsVehicle>> fetchVehicles() override;
    QCoro::Task<GpsHistoryProgress> streamHistory(GpsHistoryQuery query, GpsHistoryListening listening) override;
    QCoro::Task<std::optional<GpsFuelSummary>> fuelSummary(QString vehicleId, Instant from, Instant to) override;
    QCoro::Task<std::optional<double>> fuelUsed(QString vehicleId, Instant from, Instant to) override;
    QCoro::Task<std::optional<double>> fuelLast30Days(QString vehicleId) override;
    QCoro::Task<std::optional<GpsOdometerSummary>> odometerSummary(QString vehicleId, Instant from, Instant to) override;
    void clearSession() override;
    void signOut() override;
    void dispose() override;

    // The endpoint's address with these query parameters, each percent-encoded.
    QUrl advanceGpsUrl(const QList<std::pair<QString, QString>>& parameters) const;
    // One history window with its three attempts, 2 s and then 4 s apart, or as long as a 429 or 503
    // asks by Retry-After (one asking past the base's longest wait ends the window at once).
    QCoro::Task<QList<GpsHistoryPoint>> fetchHistoryChunk(QString vehicleId, GpsHistoryInterval window, QString fields,
        bool preferDbid);
    // The cached DBID of a vehicle id, or the id itself when it is a known DBID.
    std::optional<QString> resolveDbid(const QString& vehicleIdOrDbid) const;

    GpsHistoryCoordinator& historyCoordinator() { return m_history; }

private:
    QCoro::Task<BackendResponse> get(QList<std::pair<QString, QString>> parameters, std::chrono::milliseconds deadline);
    QCoro::Task<QList<AdvanceGpsExtendedVehicle>> vehicleRows();
    QCoro::Task<QList<AdvanceGpsExtendedVehicle>> sendVehicleRequest(QList<std::pair<QString, QString>> parameters);
    QCoro::Task<QString> lookUpDbid(QString vehicleId);
    QCoro::Task<BackendResponse> historyRequest(QString vehicleId, std::int64_t startWall, std::int64_t endWall,
        std::optional<QString> fields, std::optional<QString> dbid);
    QCoro::Task<QList<GpsHistoryPoint>> fetchHistoryOnce(QString vehicleId, GpsHistoryInterval window, QString fields,
        bool preferDbid);
    QString withoutCredentials(QString text) const;

    std::unique_ptr<ServiceClient> m_http;
    Clock& m_clock;
    GpsRequestCoordinator m_requests;
    GpsHistoryCoordinator m_history;
    QHash<QString, QString> m_dbids;
    bool m_signedIn = false;
    std::optional<QString> m_username;
    std::optional<QString> m_password;
    QString m_accountId;
    QString m_accountLabel;
    AsyncGuard m_guard;
};

} // namespace quorvane

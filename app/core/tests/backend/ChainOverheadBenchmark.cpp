// What the client chain costs: 1,000 single-row reads one after another and 1,000 with 8 in
// flight, through the backend client (builder, chain, JSON) and through a bare
// QNetworkAccessManager sending the same request, against the local backend. Prints the times
// and the chain's overhead.
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/ConnectionMonitor.h"
#include "standin/StandinHooks.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <ctime>
#include <cstdio>

using namespace quorvane;
using backend::testing::BackendHarness;
using backend::testing::StandinHooks;
using quorvane::testing::median;

namespace {

constexpr int kReads = 1000;
constexpr int kBlock = 100;
constexpr int kRounds = 7;

QCoro::Task<void> chainWorker(BackendClient& client, QString id, int reads)
{
    for (int i = 0; i < reads; ++i) {
        const Json row = co_await client.from("client_notes").select("id,body").eq("id", id).single().execute();
        if (!row.is_object())
            throw std::runtime_error("no row");
    }
}

QCoro::Task<void> bareWorker(QNetworkAccessManager& manager, QNetworkRequest request, int reads)
{
    for (int i = 0; i < reads; ++i) {
        QNetworkReply* reply = manager.get(request);
        co_await reply;
        const QByteArray body = reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        const Json row = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
        if (status != 200 || !row.is_object())
            throw std::runtime_error("no row");
    }
}

double cpuMs()
{
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// The client process's CPU time of the last timedMs call, all threads.
double lastCpuMs = 0;

template<typename MakeWorker>
double timedMs(int reads, int inFlight, MakeWorker makeWorker)
{
    const double cpuStart = cpuMs();
    QElapsedTimer timer;
    timer.start();
    auto all = [](int reads, int inFlight, MakeWorker makeWorker) -> QCoro::Task<void> {
        std::vector<QCoro::Task<void>> workers;
        for (int i = 0; i < inFlight; ++i)
            workers.push_back(makeWorker(reads / inFlight + (i < reads % inFlight ? 1 : 0)));
        for (auto& worker : workers)
            co_await worker;
    };
    testing::runTask(all(reads, inFlight, makeWorker), std::chrono::minutes(5));
    lastCpuMs = cpuMs() - cpuStart;
    return timer.nsecsElapsed() / 1e6;
}

// A base client that answers at once, to time the chain's own work without the network.
class InstantHttpClient final : public BackendHttpClient {
public:
    explicit InstantHttpClient(QByteArray body) : m_body(std::move(body)) {}
    QCoro::Task<BackendResponse> send(BackendRequest request) override
    {
        BackendResponse response;
        response.statusCode = 200;
        response.body = m_body;
        response.url = request.url;
        co_return response;
    }

private:
    QByteArray m_body;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BackendHarness::Options options;
    options.extraMigrationDirs = {QDir(testing::sourceDir()).filePath("app/core/tests/backend/fixtures/migrations")};
    auto backend = BackendHarness::start(options);
    StandinHooks hooks(*backend);
    hooks.relaxAuth();
    const QString email = StandinHooks::uniqueEmail("bench");
    hooks.createUser(email, "Correct-Horse-Battery-9");

    BackendConfig config{QUrl(backend->baseUrl()), QString::fromLatin1(backend->anonKey())};
    ConnectionMonitor monitor(std::make_shared<ConnectionProbe>(config.url, config.anonKey, testing::systemClock()),
        testing::systemClock());
    BackendClient client(config, buildBackendHttpClient(&monitor, testing::systemClock()), testing::systemClock());
    testing::runTask(client.auth().signInWithPassword(email, "Correct-Horse-Battery-9"));
    const Json row = testing::runTask(
        client.from("client_notes").insert({{"body", "benchmark row"}}).select("id").single().execute());
    const QString id = row["id"].get<QString>();

    // The bare request: the very URL and headers the chain sends.
    BackendRequest built = client.from("client_notes").select("id,body").eq("id", id).single().buildRequest();
    QNetworkRequest bare(built.url);
    for (const auto& [name, value] : built.headers)
        bare.setRawHeader(name, value);
    bare.setRawHeader("apikey", config.anonKey.toUtf8());
    bare.setRawHeader(kClientBuildHeader, kDefaultClientBuildTag);
    bare.setRawHeader("Authorization", "Bearer " + client.auth().currentSession()->accessToken.toUtf8());
    QNetworkAccessManager manager;

    auto chain = [&](int reads) { return chainWorker(client, id, reads); };
    auto plain = [&](int reads) { return bareWorker(manager, bare, reads); };
    timedMs(kReads, 8, chain); // warm both paths: connections, caches
    timedMs(kReads, 8, plain);

    // The machine is shared: the two sides alternate in blocks of 100 reads, so that a change of
    // load hits both, and each round's 1,000 reads per side are summed. The median and the best
    // round are printed.
    for (int inFlight : {1, 8}) {
        std::vector<double> chainTimes;
        std::vector<double> bareTimes;
        std::vector<double> overheads;
        double chainCpu = 0;
        double bareCpu = 0;
        for (int round = 0; round < kRounds; ++round) {
            double c = 0;
            double b = 0;
            for (int block = 0; block < kReads / kBlock; ++block) {
                if (block % 2 == 0) {
                    c += timedMs(kBlock, inFlight, chain);
                    chainCpu += lastCpuMs;
                    b += timedMs(kBlock, inFlight, plain);
                    bareCpu += lastCpuMs;
                } else {
                    b += timedMs(kBlock, inFlight, plain);
                    bareCpu += lastCpuMs;
                    c += timedMs(kBlock, inFlight, chain);
                    chainCpu += lastCpuMs;
                }
            }
            chainTimes.push_back(c);
            bareTimes.push_back(b);
            overheads.push_back((c - b) / b * 100);
        }
        const double c = median(chainTimes);
        const double b = median(bareTimes);
        std::printf("%d reads, %d in flight (median of %d rounds): chain %.1f ms (%.1f us/read), bare "
                    "QNetworkAccessManager %.1f ms (%.1f us/read); overhead median %+.1f %%, best round %+.1f %%\n",
            kReads, inFlight, kRounds, c, c * 1000 / kReads, b, b * 1000 / kReads, median(overheads),
            *std::min_element(overheads.begin(), overheads.end()));
        std::printf("    client CPU per read: chain %.1f us, bare %.1f us\n", chainCpu * 1000 / (kReads * kRounds),
            bareCpu * 1000 / (kReads * kRounds));
    }

    // The chain's own work per read: builder, session header, the five layers with the deadline
    // timer, JSON; the base answers at once.
    BackendChainOptions instant;
    instant.baseClient = std::make_shared<InstantHttpClient>(QByteArray::fromStdString(row.dump()));
    BackendClient offline(config, buildBackendHttpClient(&monitor, testing::systemClock(), instant), testing::systemClock());
    auto local = [&](int reads) { return chainWorker(offline, id, reads); };
    timedMs(kReads, 1, local);
    const double wall = timedMs(10 * kReads, 1, local);
    std::printf("chain alone (base answering at once): %.1f us wall, %.1f us CPU per read\n",
        wall * 1000 / (10 * kReads), lastCpuMs * 1000 / (10 * kReads));
    return 0;
}

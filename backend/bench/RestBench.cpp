// Requests per second and median latency of three REST calls through quorvane-backend, with 1
// and 16 keep-alive clients, next to the same statements run directly with libpq on the same
// cluster: once with the SQL and per-request transaction of the database's JSON aggregate (the
// transaction spelt out, and as the server's CallerTransaction sends it), once bare, and for a read or insert whose JSON the server writes from the rows, once with the very statement
// the server sends (and that statement again, each request paced to the HTTP round's median, so
// that the database's CPU for the same bytes with the same pauses between them can be set beside
// its CPU behind the server). The difference is the cost of the HTTP and REST layer. Ends with the
// server's memory after the runs (more than 10,000 requests).
//
// The HTTP figure uses a plain blocking socket client, as lean as libpq is on its side, so that
// the difference is the server's and not the test client's (the harness's Qt client costs tens
// of microseconds a request of its own).
//
// The ways take turns, round after round, so that drift in the machine's load falls on
// all of them alike; each figure is the median over the rounds, and the load average is printed
// with the table.
//
//   backend_rest_bench [requests per client, default 2000] [only the calls whose name has this text]
//                      [server worker threads, default 16] [rounds, default 5]
#include "core/Caller.h"
#include "core/Config.h"
#include "db/CallerTransaction.h"
#include "db/PgConnection.h"
#include "db/SchemaCache.h"
#include "harness/BackendClient.h"
#include "harness/BackendHarness.h"
#include "http/HttpRequest.h"
#include "paths/BuildPaths.h"
#include "rest/InsertStatements.h"
#include "rest/QueryParser.h"
#include "rest/SqlBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace quorvane::backend;
using namespace quorvane::backend::testing;
using Clock = std::chrono::steady_clock;

namespace {

const QString company = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString user = QStringLiteral("11111111-0000-4000-8000-00000000000a");
const QString customer = QStringLiteral("c0000000-0000-4000-8000-000000000001");

struct Result
{
    double requestsPerSecond = 0;
    double medianMicros = 0;
    double p99Micros = 0;
};

// Runs `work(client index, request index)` on `clients` threads, `perClient` times each.
Result measure(int clients, int perClient, const std::function<void(int)> &prepare, const std::function<void(int, int)> &work)
{
    std::vector<std::vector<double>> latencies(clients);
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            prepare(c);
            latencies[c].reserve(perClient);
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < perClient; ++i) {
                const auto start = Clock::now();
                work(c, i);
                latencies[c].push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            }
        });
    }
    while (ready.load() < clients)
        std::this_thread::yield();
    const auto start = Clock::now();
    go = true;
    for (auto &thread : threads)
        thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto &list : latencies)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    return {static_cast<double>(all.size()) / seconds, all[all.size() / 2], all[all.size() * 99 / 100]};
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    const QList<QByteArray> parts = file.readAll().split(' ');
    return parts.size() >= 3 ? parts[0] + ' ' + parts[1] + ' ' + parts[2] : QByteArray("?");
}

// The median of each figure over the rounds.
Result medianOf(std::vector<Result> rounds)
{
    const auto median = [&](double Result::*field) {
        std::vector<double> values;
        for (const Result &r : rounds)
            values.push_back(r.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    return {median(&Result::requestsPerSecond), median(&Result::medianMicros), median(&Result::p99Micros)};
}

// CPU time the process's threads have run so far, in microseconds (the scheduler's own count,
// finer than the clock ticks of /proc/PID/stat).
double cpuMicros(int pid)
{
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task) + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            total += schedstat.readAll().split(' ').first().toDouble() / 1000.0;
    }
    return total;
}

// Context switches of the process's threads so far: the times they slept (voluntary, a wait for
// a socket or the event loop, each ended by a wake-up) and the times they were put off the
// processor while they could run (involuntary: preempted, or yielding).
struct Switches
{
    double voluntary = 0;
    double involuntary = 0;
    Switches operator-(const Switches &other) const { return {voluntary - other.voluntary, involuntary - other.involuntary}; }
    Switches &operator+=(const Switches &other)
    {
        voluntary += other.voluntary;
        involuntary += other.involuntary;
        return *this;
    }
};

Switches switchesOf(int pid)
{
    Switches total;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task) + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                total.voluntary += line.mid(24).trimmed().toDouble();
            else if (line.startsWith("nonvoluntary_ctxt_switches:"))
                total.involuntary += line.mid(27).trimmed().toDouble();
        }
    }
    return total;
}

// The processes whose parent is pid.
std::vector<int> childrenOf(int pid)
{
    std::vector<int> children;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const int child = entry.toInt(&numeric);
        if (!numeric)
            continue;
        QFile stat(proc.filePath(entry) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the name may hold blanks, so read from its closing bracket.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == pid)
            children.push_back(child);
    }
    return children;
}

// The processes of the database cluster the server started: its postmaster and every backend.
std::vector<int> databaseProcesses(int serverPid)
{
    std::vector<int> processes;
    for (int postmaster : childrenOf(serverPid)) {
        processes.push_back(postmaster);
        for (int backend : childrenOf(postmaster))
            processes.push_back(backend);
    }
    return processes;
}

// CPU time of the database cluster the server started.
double databaseCpuMicros(int serverPid)
{
    double total = 0;
    for (int pid : databaseProcesses(serverPid))
        total += cpuMicros(pid);
    return total;
}

// Context switches of the database cluster the server started.
Switches databaseSwitches(int serverPid)
{
    Switches total;
    for (int pid : databaseProcesses(serverPid))
        total += switchesOf(pid);
    return total;
}

long residentKiB(int pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// One keep-alive HTTP/1.1 connection over a blocking socket: the request in one send, the answer
// read until its Content-Length is complete.
class LeanHttpClient
{
public:
    LeanHttpClient(quint16 port, QByteArray fixedHeaders)
        : m_fixedHeaders(std::move(fixedHeaders))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            std::perror("connect");
            std::abort();
        }
    }
    ~LeanHttpClient() { ::close(m_fd); }

    // The status of the answer; its body is left in body().
    int request(const QByteArray &method, const QByteArray &target, const QList<std::pair<QByteArray, QByteArray>> &headers,
                const QByteArray &body)
    {
        QByteArray out = method + ' ' + target + " HTTP/1.1\r\n" + m_fixedHeaders;
        for (const auto &[name, value] : headers)
            out += name + ": " + value + "\r\n";
        if (!body.isEmpty())
            out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        out += "\r\n" + body;
        for (qsizetype sent = 0; sent < out.size();) {
            const ssize_t n = ::send(m_fd, out.constData() + sent, static_cast<size_t>(out.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                fail("send");
            sent += n;
        }
        m_buffer.clear();
        qsizetype headEnd = -1;
        qint64 length = -1;
        for (;;) {
            if (headEnd < 0 && (headEnd = m_buffer.indexOf("\r\n\r\n")) >= 0) {
                const qsizetype at = m_buffer.toLower().indexOf("\r\ncontent-length:");
                length = at >= 0 && at < headEnd ? m_buffer.mid(at + 17, m_buffer.indexOf('\r', at + 17) - at - 17).trimmed().toLongLong() : 0;
            }
            if (headEnd >= 0 && m_buffer.size() >= headEnd + 4 + length)
                break;
            char chunk[16384];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                fail("recv");
            m_buffer.append(chunk, n);
        }
        m_body = m_buffer.mid(headEnd + 4, length);
        return m_buffer.mid(9, 3).toInt();
    }

    const QByteArray &body() const { return m_body; }

private:
    [[noreturn]] static void fail(const char *what)
    {
        std::perror(what);
        std::abort();
    }

    int m_fd = -1;
    QByteArray m_fixedHeaders;
    QByteArray m_buffer;
    QByteArray m_body;
};

// The request's transaction spelt out, as a plain libpq client would send it: BEGIN, the
// caller's role, claims and limits for this transaction, the statement and COMMIT, in one
// round trip, each statement prepared once per connection. The server's own transaction
// (CallerTransaction) sends less where it can, so it is timed beside this one.
std::vector<PgConnection::Statement> requestTransaction(const QByteArray &sql, const PgParams &params)
{
    static const QByteArray begin("BEGIN");
    static const QByteArray commit("COMMIT");
    static const QByteArray setup = "SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
                                    "set_config('request.jwt.claim.sub', $3, true), set_config('request.jwt.claim.role', $4, true), "
                                    "set_config('statement_timeout', $5, true), set_config('work_mem', $6, true), "
                                    "set_config('app.clock_now', $7, true), set_config('app.max_document_lines', $8, true), "
                                    "set_config('app.max_recurring_schedules', $9, true)";
    static const PgParams values = [] {
        PgParams p;
        p.append("authenticated");
        p.append(QByteArray::fromStdString(nlohmann::json{{"sub", user.toStdString()}, {"role", "authenticated"}}.dump()));
        p.append(user.toUtf8());
        p.append("authenticated");
        p.append("15000");
        p.append("4096kB");
        p.append(QByteArray());
        p.append("2000");
        p.append("1000");
        return p;
    }();
    return {{begin, {}, true}, {setup, values, true}, {sql, params, true}, {commit, {}, true}};
}

struct Scenario
{
    const char *name;
    QByteArray method;
    QByteArray target;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray bareSql; // the plain statement for the bare libpq figure ($1 = a customer id when used)
    // The server answers this read or insert with JSON it writes from the rows, so the statement
    // it sends returns the rows rather than their aggregate: timed with libpq as well.
    bool rowsWrittenByServer = false;
};

// The command line: [requests per client] [only the calls whose name has this text]
// [server worker threads] [rounds].
struct BenchOptions
{
    int perClient = 2000;
    int rounds = 5;
    int workers = 16;
    std::optional<QByteArray> only;
};

BenchOptions benchOptions(int argc, char **argv)
{
    BenchOptions options;
    if (argc > 1)
        options.perClient = std::max(100, std::atoi(argv[1]));
    if (argc > 4)
        options.rounds = std::max(1, std::atoi(argv[4]));
    // quorvane-backend's own default: with fewer workers than clients, requests queue behind a
    // worker that waits for the database while libpq's clients each have a connection.
    if (argc > 3)
        options.workers = std::max(1, std::atoi(argv[3]));
    if (argc > 2)
        options.only = QByteArray(argv[2]);
    return options;
}

// The server with the benchmark's fixture tables; none when the checkout is not found.
std::unique_ptr<BackendHarness> startBackend(const BenchOptions &bench)
{
    BackendHarness::Options options;
    options.workers = bench.workers;
    // All clients are one user: let that user's requests fill every worker, as a company's many
    // users would.
    options.serverArguments = {QStringLiteral("--max-requests-per-user"), QString::number(std::max(16, options.workers))};
    QString sourceError;
    const QString source = quorvane::buildpaths::sourceDir(&sourceError);
    if (source.isEmpty()) {
        std::fprintf(stderr, "backend_rest_bench: %s; set QUORVANE_SOURCE_DIR to the checkout\n", qPrintable(sourceError));
        return nullptr;
    }
    options.extraMigrationDirs = {source + QStringLiteral("/backend/tests/fixtures/migrations")};
    return BackendHarness::start(options);
}

void seedRows(BackendHarness &backend)
{
    auto db = backend.superuser();
    db->execScript(R"SQL(
INSERT INTO auth.users (id, email) VALUES ('11111111-0000-4000-8000-00000000000a', 'a@example.test');
INSERT INTO public.companies (id, name) VALUES ('aaaaaaaa-0000-4000-8000-000000000001', 'Bench');
INSERT INTO public.company_members (company_id, user_id, role)
  VALUES ('aaaaaaaa-0000-4000-8000-000000000001', '11111111-0000-4000-8000-00000000000a', 'owner');
INSERT INTO public.sample_customers (id, company_id, name, rank, tags, metadata)
  VALUES ('c0000000-0000-4000-8000-000000000001', 'aaaaaaaa-0000-4000-8000-000000000001', 'Bench customer', 1, '{a,b}', '{"k":1}');
INSERT INTO public.sample_customers (company_id, name, rank)
  SELECT 'aaaaaaaa-0000-4000-8000-000000000001', 'customer ' || n, n FROM generate_series(1, 2000) n;
INSERT INTO public.sample_invoices (company_id, customer_id, invoice_number, total, created_at)
  SELECT 'aaaaaaaa-0000-4000-8000-000000000001', 'c0000000-0000-4000-8000-000000000001', 'INV-' || n, n,
         now() - n * interval '1 minute' FROM generate_series(1, 1000) n;
INSERT INTO public.sample_invoice_lines (invoice_id, description, sort_order)
  SELECT i.id, 'line ' || k, k FROM public.sample_invoices i, generate_series(1, 2) k;
ANALYZE;
)SQL");
}

QList<Scenario> scenarios()
{
    return {
        {"1-row select by id", "GET", "/rest/v1/sample_customers?select=*&id=eq." + customer.toLatin1(), {}, {},
         "SELECT row_to_json(c)::text FROM public.sample_customers c WHERE c.id = $1", true},
        {"50-row page, one embed", "GET",
         "/rest/v1/sample_invoices?select=*,sample_invoice_lines(*)&order=created_at.desc,id.desc&limit=50", {}, {},
         "SELECT json_agg(r)::text FROM (SELECT i.*, (SELECT json_agg(l) FROM public.sample_invoice_lines l WHERE l.invoice_id = i.id) "
         "AS lines FROM public.sample_invoices i ORDER BY i.created_at DESC, i.id DESC LIMIT 50) r"},
        {"insert, return=representation", "POST", "/rest/v1/sample_customers?select=*", R"({"name":"inserted","rank":7})",
         {{"Prefer", "return=representation"}, {"Content-Type", "application/json"}},
         "INSERT INTO public.sample_customers (company_id, name, rank) VALUES ('aaaaaaaa-0000-4000-8000-000000000001', 'inserted', 7) "
         "RETURNING row_to_json(sample_customers)::text", true},
    };
}

Caller benchCaller()
{
    Caller caller;
    caller.role = Caller::Role::Authenticated;
    caller.userId = user;
    caller.claims = {{"sub", user.toStdString()}, {"role", "authenticated"}};
    caller.claimsJson = QByteArray::fromStdString(caller.claims.dump());
    return caller;
}

// A scenario's statements exactly as the server builds them, for the libpq figure with the same SQL.
struct Built
{
    QByteArray sql;
    PgParams params;
    QByteArray serverSql; // the statement the server sends, when not sql (see rowsWrittenByServer)
    PgParams serverParams;
};

Built buildStatements(const std::shared_ptr<SchemaCache> &schema, const Scenario &scenario)
{
    HttpRequest request;
    const qsizetype question = scenario.target.indexOf('?');
    request.rawQuery = scenario.target.mid(question + 1);
    const QString relation = QString::fromLatin1(scenario.target.mid(9, question - 9));
    const rest::ParsedQuery query = rest::QueryParser::parse(request.queryItems());
    Built b;
    rest::SqlBuilder builder(*schema, b.params);
    if (scenario.method == "GET") {
        rest::SqlBuilder::Page page;
        // Paged as the server pages a read that names no limit: its most rows (the default of
        // --rest-max-rows), a parameter of the statement.
        page.limit = query.limit ? query.limit : std::optional<qint64>(Config{}.restMaxRows);
        b.sql = builder.read(*schema->relation(relation), query, page, true, false);
        if (scenario.rowsWrittenByServer)
            b.serverSql = rest::ReadStatements::read(schema, *schema->relation(relation), query, page, true, false,
                                                     b.serverParams, true);
    } else {
        const nlohmann::json row = nlohmann::json::parse(scenario.body.toStdString());
        b.sql = builder.insert(*schema->relation(relation), query, nlohmann::json::array({row}),
                               rest::SqlBuilder::Conflict::None, {true});
        if (scenario.rowsWrittenByServer)
            b.serverSql = rest::InsertStatements::insert(schema, *schema->relation(relation), query, row,
                                                         rest::SqlBuilder::Conflict::None, true, b.serverParams)
                              .value_or(QByteArray());
    }
    return b;
}

std::vector<Built> buildStatements(BackendHarness &backend, const QList<Scenario> &all)
{
    std::shared_ptr<SchemaCache> schema;
    {
        PgConnection connection(backend.authenticatorConnInfo());
        schema = SchemaCache::load(connection);
    }
    std::vector<Built> built;
    for (const Scenario &scenario : all)
        built.push_back(buildStatements(schema, scenario));
    return built;
}

// What the runs share: the server, the caller and its token, the requests per client.
struct Bench
{
    BackendHarness &backend;
    QByteArray token;
    Caller caller;
    int perClient;
};

// One scenario with one number of clients: the connections each way keeps over the rounds, and
// each way's figures, a value a round.
struct ScenarioRun
{
    const Scenario &scenario;
    const Built &built;
    int clients;
    std::vector<std::unique_ptr<LeanHttpClient>> http;
    std::vector<std::unique_ptr<PgConnection>> pg;
    std::vector<std::unique_ptr<PgConnection>> superuser;
    std::vector<std::unique_ptr<BackendClient>> harnessClients;
    std::vector<Result> viaHttp, viaHarnessClient, sameSql, serverTransaction, serverStatement, bare;
    std::vector<Result> serverStatementPaced;
    std::vector<Switches> serverSwitches, databaseSwitchesViaHttp;
    std::vector<double> serverCpu, databaseCpuViaHttp, databaseCpuSameSql, databaseCpuServerStatement,
        databaseCpuServerStatementPaced;

    ScenarioRun(const Scenario &scenario, const Built &built, int clients)
        : scenario(scenario), built(built), clients(clients), http(clients), pg(clients), superuser(clients),
          harnessClients(clients)
    {
    }
};

// Through quorvane-backend with the lean client, with the server's and the database's CPU time
// and context switches over the round.
void timeHttp(const Bench &bench, ScenarioRun &run)
{
    BackendHarness &backend = bench.backend;
    const int clients = run.clients;
    const int perClient = bench.perClient;
    const double cpuBefore = cpuMicros(backend.serverPid());
    const double databaseBefore = databaseCpuMicros(backend.serverPid());
    const Switches switchesBefore = switchesOf(backend.serverPid());
    const Switches databaseSwitchesBefore = databaseSwitches(backend.serverPid());
    run.viaHttp.push_back(measure(
        clients, perClient,
        [&](int c) {
            if (!run.http[c])
                run.http[c] = std::make_unique<LeanHttpClient>(
                    backend.port(), "Host: 127.0.0.1\r\napikey: " + backend.anonKey() + "\r\nAuthorization: Bearer " + bench.token + "\r\n");
        },
        [&](int c, int) {
            const int status = run.http[c]->request(run.scenario.method, run.scenario.target, run.scenario.headers, run.scenario.body);
            if (status >= 300 || status < 200) {
                std::fprintf(stderr, "unexpected answer %d: %s\n", status, run.http[c]->body().constData());
                std::abort();
            }
        }));
    run.serverCpu.push_back((cpuMicros(backend.serverPid()) - cpuBefore) / (clients * perClient));
    const double requests = clients * perClient;
    const Switches serverDelta = switchesOf(backend.serverPid()) - switchesBefore;
    const Switches databaseDelta = databaseSwitches(backend.serverPid()) - databaseSwitchesBefore;
    run.serverSwitches.push_back({serverDelta.voluntary / requests, serverDelta.involuntary / requests});
    run.databaseSwitchesViaHttp.push_back({databaseDelta.voluntary / requests, databaseDelta.involuntary / requests});
    run.databaseCpuViaHttp.push_back((databaseCpuMicros(backend.serverPid()) - databaseBefore) / (clients * perClient));
}

void timeHarnessClient(const Bench &bench, ScenarioRun &run)
{
    run.viaHarnessClient.push_back(measure(
        run.clients, bench.perClient,
        [&](int c) {
            if (!run.harnessClients[c]) {
                run.harnessClients[c] = std::make_unique<BackendClient>(bench.backend);
                run.harnessClients[c]->setBearer(bench.token);
            }
        },
        [&](int c, int) {
            const TestResponse response =
                run.harnessClients[c]->request(run.scenario.method, run.scenario.target, run.scenario.headers, run.scenario.body);
            if (response.status >= 300) {
                std::fprintf(stderr, "unexpected answer %d: %s\n", response.status, response.body.constData());
                std::abort();
            }
        }));
}

// libpq with the same SQL, as a plain client's transaction and as the server's.
void timeSameSql(const Bench &bench, ScenarioRun &run)
{
    const int clients = run.clients;
    const int perClient = bench.perClient;
    const double databaseBeforeSameSql = databaseCpuMicros(bench.backend.serverPid());
    run.sameSql.push_back(measure(
        clients, perClient,
        [&](int c) {
            if (!run.pg[c])
                run.pg[c] = std::make_unique<PgConnection>(bench.backend.authenticatorConnInfo());
        },
        [&](int c, int) { run.pg[c]->pipeline(requestTransaction(run.built.sql, run.built.params)); }));
    run.databaseCpuSameSql.push_back((databaseCpuMicros(bench.backend.serverPid()) - databaseBeforeSameSql) / (clients * perClient));
    run.serverTransaction.push_back(measure(
        clients, perClient, [](int) {},
        [&](int c, int) {
            CallerTransaction transaction(*run.pg[c], bench.caller, {15000, {}});
            transaction.setCacheStatements(true);
            transaction.execAndCommit(run.built.sql, run.built.params);
        }));
}

// libpq with the statement the server sends, for a call whose JSON the server writes.
void timeServerStatement(const Bench &bench, ScenarioRun &run)
{
    const int clients = run.clients;
    const int perClient = bench.perClient;
    const double databaseBeforeServerStatement = databaseCpuMicros(bench.backend.serverPid());
    run.serverStatement.push_back(measure(
        clients, perClient, [](int) {},
        [&](int c, int) {
            CallerTransaction transaction(*run.pg[c], bench.caller, {15000, {}});
            transaction.setCacheStatements(true);
            transaction.execAndCommit(run.built.serverSql, run.built.serverParams);
        }));
    run.databaseCpuServerStatement.push_back((databaseCpuMicros(bench.backend.serverPid()) - databaseBeforeServerStatement) /
                                             (clients * perClient));
    // The same, each client sending its next request only once the HTTP round's
    // median latency has passed since the last one began: the database then
    // waits between statements as long as behind the server, and what its work
    // costs more for those pauses (wake-ups, caches gone cold) shows apart from
    // what the server sends.
    const double pace = run.viaHttp.back().medianMicros;
    const double databaseBeforePaced = databaseCpuMicros(bench.backend.serverPid());
    run.serverStatementPaced.push_back(measure(
        clients, perClient, [](int) {},
        [&](int c, int) {
            const auto begun = Clock::now();
            CallerTransaction transaction(*run.pg[c], bench.caller, {15000, {}});
            transaction.setCacheStatements(true);
            transaction.execAndCommit(run.built.serverSql, run.built.serverParams);
            while (std::chrono::duration<double, std::micro>(Clock::now() - begun).count() < pace)
                std::this_thread::yield();
        }));
    run.databaseCpuServerStatementPaced.push_back((databaseCpuMicros(bench.backend.serverPid()) - databaseBeforePaced) /
                                                  (clients * perClient));
}

void timeBareStatement(const Bench &bench, ScenarioRun &run)
{
    run.bare.push_back(measure(
        run.clients, bench.perClient,
        [&](int c) {
            if (!run.superuser[c])
                run.superuser[c] = std::make_unique<PgConnection>(bench.backend.superuserConnInfo());
        },
        [&](int c, int) {
            PgParams params;
            if (run.scenario.bareSql.contains("$1"))
                params.add(customer);
            run.superuser[c]->exec(run.scenario.bareSql, params, true);
        }));
}

// Each sleep of a thread ends in a wake-up, dear on a virtual machine whose idle cores
// halt: these say how many a request costs on either side.
Switches medianSwitches(std::vector<Switches> rounds)
{
    std::vector<double> voluntary, involuntary;
    for (const Switches &s : rounds) {
        voluntary.push_back(s.voluntary);
        involuntary.push_back(s.involuntary);
    }
    std::sort(voluntary.begin(), voluntary.end());
    std::sort(involuntary.begin(), involuntary.end());
    return Switches{voluntary[voluntary.size() / 2], involuntary[involuntary.size() / 2]};
}

// The scenario's lines of the table: each way's median over the rounds.
void printFigures(ScenarioRun &run)
{
    const char *name = run.scenario.name;
    const int clients = run.clients;
    const Result http1 = medianOf(run.viaHttp);
    const Result same1 = medianOf(run.sameSql);
    for (const auto &[label, result] : {std::pair{"HTTP through quorvane-backend", http1},
                                        std::pair{"same, the harness's Qt client", medianOf(run.viaHarnessClient)},
                                        std::pair{"libpq, same SQL and transaction", same1},
                                        std::pair{"libpq, as the server's transaction", medianOf(run.serverTransaction)},
                                        std::pair{"libpq, bare statement", medianOf(run.bare)}})
        std::printf("%-32s %-32s %8d %12.0f %10.0f %10.0f\n", name, label, clients, result.requestsPerSecond, result.medianMicros,
                    result.p99Micros);
    std::printf("%-32s %-32s %8d %11.0f%% %9.2fx\n", name, "HTTP against same SQL", clients,
                100.0 * http1.requestsPerSecond / same1.requestsPerSecond, http1.medianMicros / same1.medianMicros);
    if (!run.serverStatement.empty()) {
        const Result own = medianOf(run.serverStatement);
        std::printf("%-32s %-32s %8d %12.0f %10.0f %10.0f\n", name, "libpq, the server's statement", clients, own.requestsPerSecond,
                    own.medianMicros, own.p99Micros);
        std::printf("%-32s %-32s %8d %11.0f%% %9.2fx\n", name, "HTTP against server's statement", clients,
                    100.0 * http1.requestsPerSecond / own.requestsPerSecond, http1.medianMicros / own.medianMicros);
    }
    std::sort(run.serverCpu.begin(), run.serverCpu.end());
    std::printf("%-32s %-32s %8d %10.1f us of server CPU a request\n", name, "HTTP, server's own work", clients,
                run.serverCpu[run.serverCpu.size() / 2]);
    const Switches serverPer = medianSwitches(run.serverSwitches);
    const Switches databasePer = medianSwitches(run.databaseSwitchesViaHttp);
    std::printf("%-32s %-32s %8d %10.2f sleeps and %.2f preemptions or yields of the server a request, "
                "%.2f and %.2f of the database\n",
                name, "HTTP, context switches", clients, serverPer.voluntary, serverPer.involuntary, databasePer.voluntary,
                databasePer.involuntary);
    // With the machine's cores all busy, requests per second follow CPU time per request:
    // these say how much of the difference is the database's and how much the server's.
    std::sort(run.databaseCpuViaHttp.begin(), run.databaseCpuViaHttp.end());
    std::sort(run.databaseCpuSameSql.begin(), run.databaseCpuSameSql.end());
    std::printf("%-32s %-32s %8d %10.1f us of database CPU a request via HTTP, %.1f us with libpq\n", name, "database's work",
                clients, run.databaseCpuViaHttp[run.databaseCpuViaHttp.size() / 2],
                run.databaseCpuSameSql[run.databaseCpuSameSql.size() / 2]);
    if (!run.databaseCpuServerStatement.empty()) {
        std::sort(run.databaseCpuServerStatement.begin(), run.databaseCpuServerStatement.end());
        std::printf("%-32s %-32s %8d %10.1f us of database CPU a request with libpq and the server's statement\n", name,
                    "database's work", clients, run.databaseCpuServerStatement[run.databaseCpuServerStatement.size() / 2]);
        std::sort(run.databaseCpuServerStatementPaced.begin(), run.databaseCpuServerStatementPaced.end());
        std::printf("%-32s %-32s %8d %10.1f us of database CPU a request, the same paced as HTTP (%.0f us a request)\n", name,
                    "database's work", clients, run.databaseCpuServerStatementPaced[run.databaseCpuServerStatementPaced.size() / 2],
                    medianOf(run.serverStatementPaced).medianMicros);
    }
    std::fflush(stdout);
}

// The ways take turns, round after round; returns the requests sent through the server.
int runScenario(const Bench &bench, const Scenario &scenario, const Built &built, int clients, int rounds)
{
    ScenarioRun run(scenario, built, clients);
    int served = 0;
    for (int round = 0; round < rounds; ++round) {
        timeHttp(bench, run);
        timeHarnessClient(bench, run);
        served += 2 * clients * bench.perClient;
        timeSameSql(bench, run);
        if (!built.serverSql.isEmpty())
            timeServerStatement(bench, run);
        timeBareStatement(bench, run);
    }
    printFigures(run);
    return served;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const BenchOptions options = benchOptions(argc, argv);
    auto backend = startBackend(options);
    if (!backend)
        return 1;
    seedRows(*backend);
    const Bench bench{*backend, backend->userToken(user, nlohmann::json::object(), 3600 * 24), benchCaller(), options.perClient};
    const QList<Scenario> all = scenarios();
    const std::vector<Built> built = buildStatements(*backend, all);

    std::printf("quorvane-backend REST layer vs libpq, %d requests per client, %d alternating rounds, server with %d "
                "workers, load average %s\n\n",
                options.perClient, options.rounds, options.workers, loadAverage().constData());
    std::printf("%-32s %-32s %8s %12s %10s %10s\n", "call", "path", "clients", "requests/s", "median us", "p99 us");
    const long rssStart = residentKiB(backend->serverPid());
    int served = 0;
    for (size_t s = 0; s < static_cast<size_t>(all.size()); ++s) {
        const Scenario &scenario = all[static_cast<qsizetype>(s)];
        if (options.only && !QByteArray(scenario.name).contains(*options.only))
            continue;
        for (int clients : {1, 16})
            served += runScenario(bench, scenario, built[s], clients, options.rounds);
    }
    std::printf("\nserver memory (VmRSS): %ld KiB at start, %ld KiB after %d requests; load average %s\n", rssStart,
                residentKiB(backend->serverPid()), served, loadAverage().constData());
    return 0;
}

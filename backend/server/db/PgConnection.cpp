#include "db/PgConnection.h"

#include "db/PgError.h"

#include <libpq-fe.h>

#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cstring>

#include <sched.h>

namespace quorvane::backend {

namespace {

// Appends the parameters' texts and lengths to `values` and `lengths`, as libpq takes them.
template <typename Values, typename Lengths>
void appendParams(const PgParams &params, Values &values, Lengths &lengths)
{
    for (const auto &value : params.values()) {
        // Text parameters end at a NUL byte, and PostgreSQL text cannot hold one: refuse it
        // rather than compare or store a silently shortened value.
        if (value && value->contains('\0'))
            throw PgError("22021", QStringLiteral("invalid byte sequence for encoding \"UTF8\": 0x00"));
        values.push_back(value ? value->constData() : nullptr);
        lengths.push_back(value ? static_cast<int>(value->size()) : 0);
    }
}

struct ParamArrays
{
    std::vector<const char *> values;
    std::vector<int> lengths;

    explicit ParamArrays(const PgParams &params)
    {
        values.reserve(params.values().size());
        lengths.reserve(params.values().size());
        appendParams(params, values, lengths);
    }
};

// An error after which the connection is gone is a connection failure whatever the server said
// last (for example 57P01 when an administrator terminated the session).
PgError errorOf(pg_conn *conn, const PGresult *result)
{
    PgError error = PgError::fromResult(result, QString::fromUtf8(PQerrorMessage(conn)));
    if (PQstatus(conn) != CONNECTION_OK && !error.isConnectionFailure())
        return PgError("08006", error.message());
    return error;
}

bool isSuccess(ExecStatusType status)
{
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY;
}

} // namespace

QByteArray quoteIdentifier(QByteArrayView name)
{
    QByteArray quoted;
    quoted.reserve(name.size() + 2);
    quoted += '"';
    for (char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

PgConnection::PgConnection(const QByteArray &conninfo)
    : m_conn(PQconnectdb(conninfo.constData()))
{
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        PQfinish(m_conn);
        m_conn = nullptr;
        throw PgError("08001", message);
    }
    PQsetClientEncoding(m_conn, "UTF8");
    // Notices (for example "already exists, skipping" from idempotent migrations) are not errors.
    PQsetNoticeProcessor(m_conn, [](void *, const char *) {}, nullptr);
}

PgConnection::~PgConnection()
{
    if (m_conn)
        PQfinish(m_conn);
}

bool PgConnection::isHealthy() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

bool PgConnection::dateStyleIso() const
{
    const char *style = PQparameterStatus(m_conn, "DateStyle");
    return style && std::strncmp(style, "ISO", 3) == 0;
}

bool PgConnection::inTransaction() const
{
    const auto status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void PgConnection::throwConnectionError(const char *what) const
{
    m_settingsUnknown = true;
    throw PgError("08006", QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                         QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
}

PgResult PgConnection::exec(const QByteArray &sql, const PgParams &params, bool cache, Use use)
{
    if (cache) {
        std::vector<Statement> one;
        one.push_back({sql, params, true});
        return std::move(pipeline(one, use).front());
    }
    if (use == Use::Own)
        beginOwnUse();
    else
        settingsUnknown(); // a text the server does not keep: it may set anything
    try {
        return execOne(sql, params);
    } catch (...) {
        settingsUnknown();
        throw;
    }
}

PgResult PgConnection::execOne(const QByteArray &sql, const PgParams &params)
{
    const ParamArrays arrays(params);
    PgResult result(PQexecParams(m_conn, sql.constData(), params.size(),
                                 params.types().empty() ? nullptr : params.types().data(),
                                 arrays.values.data(), arrays.lengths.data(), nullptr, 0));
    if (!result.raw())
        throwConnectionError("query failed");
    if (!isSuccess(PQresultStatus(result.raw())))
        throw errorOf(m_conn, result.raw());
    return result;
}

void PgConnection::noteCallerSettings(quint64 generation, const QByteArray &resetSql)
{
    m_callerSettings = generation;
    m_settingsUnknown = false;
    m_resetSql = &resetSql;
}

void PgConnection::beginOwnUse()
{
    if (!m_settingsUnknown && m_callerSettings == 0)
        return;
    if (inTransaction()) {
        m_settingsUnknown = true;
        return;
    }
    if (m_resetSql) {
        PgResult reset(PQexec(m_conn, m_resetSql->constData()));
        if (!reset.raw())
            throwConnectionError("query failed");
        if (!isSuccess(PQresultStatus(reset.raw())))
            throw errorOf(m_conn, reset.raw());
    }
    m_callerSettings = 0;
    m_settingsUnknown = false;
}

void PgConnection::execScript(const QByteArray &sql)
{
    beginOwnUse();
    if (!PQsendQuery(m_conn, sql.constData()))
        throwConnectionError("query failed");
    std::optional<PgError> error;
    while (PGresult *raw = PQgetResult(m_conn)) {
        PgResult result(raw);
        if (!error && !isSuccess(PQresultStatus(raw)))
            error = errorOf(m_conn, raw);
    }
    if (error)
        throw *error;
    if (!isHealthy())
        throwConnectionError("connection lost");
}

namespace {

// The storage behind a byte array (data_ptr() has no const form; reading it does not detach).
const QByteArray::DataPointer &storageOf(const QByteArray &bytes)
{
    return const_cast<QByteArray &>(bytes).data_ptr();
}

} // namespace

QByteArrayView PgConnection::typesOf(const PgParams &params)
{
    return QByteArrayView(reinterpret_cast<const char *>(params.types().data()),
                          static_cast<qsizetype>(params.types().size() * sizeof(Oid)));
}

QByteArray PgConnection::findPrepared(const QByteArray &sql, QByteArrayView types)
{
    // Most statements are texts the server keeps (the transaction's own, the read statements
    // kept per query shape): the same bytes come again, and they are found by their storage
    // without reading, let alone hashing, the text. An entry holds a reference to the bytes, so
    // while it exists they can be neither freed nor changed, and equal storage means equal text.
    for (const Recent &recent : m_recent)
        if (storageOf(recent.sql).isSharedWith(storageOf(sql)) && recent.sql.constData() == sql.constData() &&
            recent.sql.size() == sql.size() && recent.types == types)
            return recent.name;
    const auto known = m_prepared.constFind(sql);
    if (known == m_prepared.constEnd())
        return {};
    for (const Prepared &prepared : *known) {
        if (prepared.types != types)
            continue;
        if (storageOf(sql).isMutable()) { // text in storage of its own (not raw data that may change)
            if (m_recent.size() < recentLimit)
                m_recent.append({sql, prepared.types, prepared.name});
            else
                m_recent[m_nextRecent++ % recentLimit] = {sql, prepared.types, prepared.name};
        }
        return prepared.name;
    }
    return {};
}

namespace {

// Connections that read for their answer (see setAnswerWait) and wait for one now.
std::atomic<int> waitingForAnswers{0};
// Pipelines that sleep at once after a wait that ran out.
constexpr int sleepsAfterLateAnswer = 16;

// A connection that reads for its answer counts while it waits for it, asleep or not, and until
// its pipeline has ended.
struct WaitingForAnswer
{
    const bool counted;
    const int others = counted ? waitingForAnswers.fetch_add(1, std::memory_order_relaxed) : 0;
    ~WaitingForAnswer()
    {
        if (counted)
            waitingForAnswers.fetch_sub(1, std::memory_order_relaxed);
    }
};

} // namespace

// What a pipeline sends, and what its answer has shown so far.
struct PgConnection::PipelineBatch
{
    // The values of all statements go in one pair of arrays, on the stack for the usual few.
    QVarLengthArray<const char *, 32> values;
    QVarLengthArray<int, 32> lengths;
    QVarLengthArray<qsizetype, 9> firstParam;
    // The statements the batch prepares, at their place in it.
    struct Pending
    {
        QByteArray sql;
        QByteArray types;
        QByteArray name;
    };
    QVarLengthArray<std::optional<Pending>, 8> prepares;
    // The batch's first failure.
    std::optional<PgError> error;
    // A kept statement whose rows changed type (a column altered under it) fails for good: it is
    // forgotten, so that the next run prepares it again.
    std::optional<size_t> changedShape;

    // Every parameter is checked before anything is sent.
    explicit PipelineBatch(const std::vector<Statement> &statements)
        : prepares(static_cast<qsizetype>(statements.size()))
    {
        for (const Statement &statement : statements) {
            firstParam.append(values.size());
            appendParams(statement.params, values, lengths);
        }
    }
};

std::vector<PgResult> PgConnection::pipeline(const std::vector<Statement> &statements, Use use)
{
    if (statements.size() == 1 && !statements.front().cache) {
        std::vector<PgResult> single;
        single.push_back(exec(statements.front().sql, statements.front().params, false, use));
        return single;
    }
    if (use == Use::Own)
        beginOwnUse();
    else if (std::any_of(statements.begin(), statements.end(), [](const Statement &s) { return !s.cache; }))
        settingsUnknown(); // texts the server does not keep: they may set anything
    restartPreparedWhenFull(statements.size());

    PipelineBatch batch(statements);
    sendPipeline(statements, batch);
    const WaitingForAnswer waiting{m_answerWait.count() > 0};
    if (waiting.counted)
        readForAnswer(waiting.others);
    std::vector<PgResult> results = readPipelineResults(statements, batch);
    endPipeline(statements, batch);
    return results;
}

void PgConnection::restartPreparedWhenFull(size_t adding)
{
    // A bounded cache: past the limit it starts again (prepared statements are not transactional,
    // so this is safe inside a transaction too).
    constexpr int cacheLimit = 1000;
    if (m_preparedCount + static_cast<qsizetype>(adding) > cacheLimit) {
        PQclear(PQexec(m_conn, "DEALLOCATE ALL"));
        m_prepared.clear();
        m_recent.clear();
        m_preparedCount = 0;
    }
}

void PgConnection::sendPipeline(const std::vector<Statement> &statements, PipelineBatch &batch)
{
    if (!PQenterPipelineMode(m_conn))
        throwConnectionError("cannot enter pipeline mode");
    for (size_t i = 0; i < statements.size(); ++i)
        sendStatement(statements, i, batch);
    if (!PQpipelineSync(m_conn))
        throwConnectionError("cannot send the pipeline");
}

QByteArray PgConnection::preparedNameInBatch(const std::vector<Statement> &statements, size_t i, PipelineBatch &batch)
{
    const Statement &statement = statements[i];
    const QByteArrayView typeBytes = typesOf(statement.params);
    QByteArray name = findPrepared(statement.sql, typeBytes);
    if (name.isEmpty()) {
        for (size_t j = 0; j < i && name.isEmpty(); ++j) // the same statement twice in one batch
            if (batch.prepares[j] && batch.prepares[j]->sql == statement.sql && batch.prepares[j]->types == typeBytes)
                name = batch.prepares[j]->name;
    }
    if (name.isEmpty()) {
        name = "qv" + QByteArray::number(++m_nextPrepared);
        // Kept as a key: a text over raw data (fromRawData) is copied, since its bytes
        // belong to the caller and may change.
        batch.prepares[i] = PipelineBatch::Pending{storageOf(statement.sql).isMutable()
                                                       ? statement.sql
                                                       : QByteArray(statement.sql.constData(), statement.sql.size()),
                                                   typeBytes.toByteArray(), name};
        const Oid *types = statement.params.types().empty() ? nullptr : statement.params.types().data();
        if (!PQsendPrepare(m_conn, name.constData(), statement.sql.constData(), statement.params.size(), types)) {
            PQexitPipelineMode(m_conn);
            throwConnectionError("cannot send a query");
        }
    }
    return name;
}

void PgConnection::sendStatement(const std::vector<Statement> &statements, size_t i, PipelineBatch &batch)
{
    const Statement &statement = statements[i];
    const char *const *paramValues = batch.values.constData() + batch.firstParam[static_cast<qsizetype>(i)];
    const int *paramLengths = batch.lengths.constData() + batch.firstParam[static_cast<qsizetype>(i)];
    const Oid *types = statement.params.types().empty() ? nullptr : statement.params.types().data();
    bool sent = false;
    if (statement.cache) {
        const QByteArray name = preparedNameInBatch(statements, i, batch);
        sent = PQsendQueryPrepared(m_conn, name.constData(), statement.params.size(), paramValues, paramLengths,
                                   nullptr, 0);
    } else {
        sent = PQsendQueryParams(m_conn, statement.sql.constData(), statement.params.size(), types, paramValues,
                                 paramLengths, nullptr, 0);
    }
    if (!sent) {
        PQexitPipelineMode(m_conn);
        throwConnectionError("cannot send a query");
    }
}

void PgConnection::readPrepareResult(size_t i, PipelineBatch &batch)
{
    PGresult *prepared = PQgetResult(m_conn);
    if (!prepared) {
        if (batch.error)
            throw *batch.error;
        throwConnectionError("connection lost");
    }
    const auto status = PQresultStatus(prepared);
    if (status == PGRES_COMMAND_OK) {
        m_prepared[batch.prepares[i]->sql].append({batch.prepares[i]->types, batch.prepares[i]->name});
        ++m_preparedCount;
    }
    else if (!batch.error && status != PGRES_PIPELINE_ABORTED)
        batch.error = errorOf(m_conn, prepared);
    PQclear(prepared);
    while (PGresult *extra = PQgetResult(m_conn))
        PQclear(extra);
}

std::vector<PgResult> PgConnection::readPipelineResults(const std::vector<Statement> &statements, PipelineBatch &batch)
{
    std::vector<PgResult> results;
    results.reserve(statements.size());
    for (size_t i = 0; i < statements.size(); ++i) {
        if (batch.prepares[i])
            readPrepareResult(i, batch);
        PGresult *raw = PQgetResult(m_conn);
        if (!raw) {
            if (batch.error)
                throw *batch.error;
            throwConnectionError("connection lost");
        }
        PgResult result(raw);
        const auto status = PQresultStatus(raw);
        if (!batch.error && status != PGRES_PIPELINE_ABORTED && !isSuccess(status)) {
            batch.error = errorOf(m_conn, raw);
            if (statements[i].cache && batch.error->sqlState() == "0A000")
                batch.changedShape = i;
        }
        while (PGresult *extra = PQgetResult(m_conn)) // the end-of-query marker is a null result
            PQclear(extra);
        results.push_back(std::move(result));
    }
    return results;
}

bool PgConnection::readPipelineSync(PipelineBatch &batch)
{
    PGresult *sync = PQgetResult(m_conn);
    if (sync && PQresultStatus(sync) == PGRES_FATAL_ERROR) {
        // The commit of the pipeline's implicit transaction failed (a deferred check): its
        // error comes before the sync, ended by a null result of its own.
        if (!batch.error)
            batch.error = errorOf(m_conn, sync);
        PQclear(sync);
        sync = PQgetResult(m_conn);
        if (!sync)
            sync = PQgetResult(m_conn);
    }
    const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    PQclear(sync);
    return synced;
}

void PgConnection::endPipeline(const std::vector<Statement> &statements, PipelineBatch &batch)
{
    const bool synced = readPipelineSync(batch);
    if (!synced || !PQexitPipelineMode(m_conn)) {
        settingsUnknown();
        if (batch.error && batch.error->isConnectionFailure())
            throw *batch.error;
        throwConnectionError("pipeline out of step");
    }
    if (batch.error) {
        // What the batch set went with its transaction.
        settingsUnknown();
        rollbackQuietly();
        if (batch.changedShape)
            forgetPrepared(statements[*batch.changedShape]);
        throw *batch.error;
    }
}

void PgConnection::readForAnswer(int othersWaiting)
{
    // On a busy machine the database's process is often woken on this very processor and has
    // answered before this thread runs again: one read then takes the answer without the poll
    // that a sleep begins with.
    if (!PQconsumeInput(m_conn) || !PQisBusy(m_conn))
        return;
    if (m_sleepsAhead > 0) {
        --m_sleepsAhead;
        return;
    }
    // With more requests in flight the processors are busy anyway: the time a read takes is the
    // database's, and the thread sleeps as it always did.
    if (othersWaiting > 1)
        return;
    const auto until = std::chrono::steady_clock::now() + m_answerWait;
    for (;;) {
        if (std::chrono::steady_clock::now() >= until) {
            m_sleepsAhead = sleepsAfterLateAnswer;
            return;
        }
        if (waitingForAnswers.load(std::memory_order_relaxed) > 2)
            return;
        // Gives the processor to whatever waits for it, the database's process among them when
        // it was woken on this one.
        sched_yield();
        if (!PQconsumeInput(m_conn) || !PQisBusy(m_conn))
            return; // the answer came, or a failure that PQgetResult reports
    }
}

void PgConnection::forgetPrepared(const Statement &statement)
{
    const auto known = m_prepared.find(statement.sql);
    if (known == m_prepared.end())
        return;
    const QByteArrayView types = typesOf(statement.params);
    for (qsizetype i = 0; i < known->size(); ++i) {
        if (known->at(i).types != types)
            continue;
        const QByteArray name = known->at(i).name;
        m_recent.removeIf([&name](const Recent &recent) { return recent.name == name; });
        PQclear(PQexec(m_conn, ("DEALLOCATE " + name).constData()));
        known->removeAt(i);
        --m_preparedCount;
        break;
    }
    if (known->isEmpty())
        m_prepared.erase(known);
}

void PgConnection::rollbackQuietly()
{
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
        // Settings made in the transaction go back to what they were before it.
        settingsUnknown();
        PQclear(PQexec(m_conn, "ROLLBACK"));
    }
}

} // namespace quorvane::backend

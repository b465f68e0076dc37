#include "work_orders/api/WorkOrderSearchTokenBackfill.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/backend/BackendClient.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/encryption/SearchTokenKey.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/WorkerThread.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"
#include "work_orders/records/TripRows.h"
#include "work_orders/records/TripSearchTokens.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/repository/TripsRepositoryInternal.h"

#include <QLoggingCategory>

#include <algorithm>
#include <memory>
#include <vector>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcTokenFill, "quorvane.workorders.tokens")

namespace {

using TokenRowOf = std::optional<Json> (*)(const Json& stored, const Json& plain, SearchTokenHasher& hasher);

// One kind of token kept beside the work orders: where the rows without it are read, where it is
// stored, and how a decrypted row's tokens are made.
struct TokenKind {
    QString sources;
    QString store;
    TokenRowOf rowOf;
    // Its key in the counts of the work orders left without tokens, and its name in the progress.
    const char* left;
    QString name;
};

const TokenKind kTokenKinds[] = {
    {u"get_work_order_search_token_sources"_s, u"set_work_order_search_tokens"_s, &searchTokenRow, "search",
        u"search tokens"_s},
    {u"get_work_order_cell_token_sources"_s, u"set_work_order_cell_tokens"_s, &cellTokenRow, "cells",
        u"table cell tokens"_s},
};
constexpr int kPage = 500;
// Ids are random: this many even shares of the id space are filled side by side.
constexpr int kRanges = 8;

// The rows to store: each read row's id and source values as read, with the tokens of its
// decrypted values. A row that does not decrypt is left out (it stays without tokens).
Json tokenRows(const FieldEncryption& encryption, const QByteArray& tokenKey, const Json& read, TokenRowOf rowOf)
{
    SearchTokenHasher hasher(tokenKey);
    Json out = Json::array();
    for (const Json& stored : read) {
        Json plain;
        try {
            plain = decryptTripRowNow(encryption, stored);
        } catch (...) {
            continue;
        }
        if (std::optional<Json> row = rowOf(stored, plain, hasher))
            out.push_back(std::move(*row));
    }
    return out;
}

} // namespace

WorkOrderTokenFillProgress workOrderTokenFillProgress(const SearchTokenFillProgress& progress)
{
    return WorkOrderTokenFillProgress{
        progress.pass == 0 ? WorkOrderTokenFillProgress::Pass::search : WorkOrderTokenFillProgress::Pass::tableCells,
        progress.done, progress.total};
}

// One kind's pass: how many of the work orders it started with are read and given their tokens.
struct WorkOrderSearchTokenBackfill::Tally {
    QString companyId;
    QString kind;
    qsizetype done = 0;
    qsizetype total = 0;

    void add(qsizetype read)
    {
        done += read;
        // Work orders written without tokens meanwhile are filled in too.
        total = std::max(total, done);
        qCInfo(lcTokenFill).noquote() << u"work orders of %1: %2 %3 of %4 filled in"_s.arg(companyId, kind).arg(done).arg(total);
    }
};

WorkOrderSearchTokenBackfill::WorkOrderSearchTokenBackfill(BackendClient& client, const FieldEncryption& encryption,
    TripsRepository& trips)
    : m_client(client), m_encryption(encryption), m_trips(trips)
{
    m_workers.setMaxThreadCount(4);
    connect(&m_runs, &SearchTokenFillRuns::progressChanged, this, &WorkOrderSearchTokenBackfill::progressChanged);
    // The table's pages and filter options were answered over the work orders that had their
    // tokens: the lists read them again, now over every one.
    connect(&m_runs, &SearchTokenFillRuns::completed, this, [this](const QString&, int stored) {
        if (stored > 0) {
            m_trips.clearAllCaches();
            emit m_trips.workOrdersChanged();
        }
    });
}

WorkOrderSearchTokenBackfill::~WorkOrderSearchTokenBackfill()
{
    m_workers.waitForDone();
}

QCoro::Task<int> WorkOrderSearchTokenBackfill::run(QString companyId)
{
    QCoro::Task<int> running = m_runs.run(companyId, [this, companyId] { return fill(companyId); });
    co_return co_await std::move(running);
}

std::optional<WorkOrderTokenFillProgress> WorkOrderSearchTokenBackfill::progressUnderWay() const
{
    const std::optional<SearchTokenFillProgress> progress = m_runs.progressUnderWay();
    if (!progress)
        return std::nullopt;
    return workOrderTokenFillProgress(*progress);
}

void WorkOrderSearchTokenBackfill::showProgress(const QString& companyId, int kind, const Tally& tally)
{
    m_runs.showProgress(companyId, SearchTokenFillProgress{kind, tally.done, tally.total});
}

QCoro::Task<void> WorkOrderSearchTokenBackfill::runInBackground(QString companyId)
{
    QCoro::Task<int> running = run(std::move(companyId));
    co_await std::move(running);
}

QCoro::Task<int> WorkOrderSearchTokenBackfill::fill(QString companyId)
{
    // The fill-in ends with its account; the client outlives it.
    BackendClient& client = m_client;
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(&m_lifetime);
    QCoro::Task<void> ready = m_trips.ensureEncryptionReady();
    co_await std::move(ready);
    // How many lack each kind: what the progress of each pass counts against.
    Json args = Json::object();
    args["p_company_id"] = companyId.toStdString();
    const RestQuery counting = client.rpc(u"count_work_orders_without_tokens"_s, std::move(args));
    QCoro::Task<Json> counted = counting.execute();
    const Json left = co_await std::move(counted);
    // The search's tokens first, then those of the table's cells, each kind in ranges side by side.
    int stored = 0;
    for (int kind = 0; kind < int(std::size(kTokenKinds)); ++kind) {
        if (!alive)
            throw OwnerGoneError();
        auto tally = std::make_shared<Tally>();
        tally->companyId = companyId;
        tally->kind = kTokenKinds[kind].name;
        tally->total = left.is_object() && left.value(kTokenKinds[kind].left, Json()).is_number_integer()
                           ? left.value(kTokenKinds[kind].left, Json()).get<qsizetype>()
                           : 0;
        if (tally->total == 0)
            continue;
        tally->add(0);
        showProgress(companyId, kind, *tally);
        std::vector<QCoro::Task<int>> ranges;
        for (int k = 0; k < kRanges; ++k)
            ranges.push_back(fillRange(companyId, k == 0 ? QString() : idShareLowerBound(k, kRanges),
                k + 1 == kRanges ? QString() : idShareLowerBound(k + 1, kRanges), kind, tally));
        // Every range is awaited, also after one failed: they run on this object's members.
        QCoro::Task<std::vector<int>> awaiting = awaitEvery(std::move(ranges));
        const std::vector<int> filled = co_await std::move(awaiting);
        for (const int range : filled)
            stored += range;
    }
    co_return stored;
}

QCoro::Task<int> WorkOrderSearchTokenBackfill::fillRange(QString companyId, QString from, QString to, int kind,
    std::shared_ptr<Tally> tally)
{
    const TokenKind& tokens = kTokenKinds[kind];
    const std::optional<QByteArray> tokenKey = companySearchTokenKey(m_encryption.service(), companyId);
    if (!tokenKey)
        throw std::runtime_error("The company key is not held");
    BackendClient& client = m_client;
    const FieldEncryption& encryption = m_encryption;
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(&m_lifetime);
    QString after;
    int stored = 0;
    for (;;) {
        Json args = Json::object();
        args["p_company_id"] = companyId.toStdString();
        args["p_after_id"] = after.isEmpty() ? Json() : Json(after.toStdString());
        args["p_id_from"] = from.isEmpty() ? Json() : Json(from.toStdString());
        args["p_id_to"] = to.isEmpty() ? Json() : Json(to.toStdString());
        args["p_limit"] = kPage;
        const RestQuery reading = client.rpc(tokens.sources, std::move(args));
        QCoro::Task<Json> read = reading.execute();
        Json rows = co_await std::move(read);
        if (!rows.is_array() || rows.empty())
            co_return stored;
        if (!alive)
            throw OwnerGoneError();
        after = QString::fromStdString(rows.back().value("id", std::string()));
        const qsizetype readCount = qsizetype(rows.size());
        const bool last = int(rows.size()) < kPage || after.isEmpty();
        const std::int64_t epoch = encryption.service().keyEpoch();
        QCoro::Task<Json> computing = onWorkerThread(m_workers, &m_lifetime,
            [&encryption, key = *tokenKey, rows = std::move(rows), rowOf = tokens.rowOf] {
                return tokenRows(encryption, key, rows, rowOf);
            });
        Json made = co_await std::move(computing);
        // Rows decrypted while the key changed would get tokens of what did not decrypt.
        encryption.service().checkKeyEpoch(epoch);
        if (!made.empty()) {
            Json store = Json::object();
            store["p_company_id"] = companyId.toStdString();
            store["p_rows"] = std::move(made);
            const RestQuery storing = client.rpc(tokens.store, std::move(store));
            QCoro::Task<Json> written = storing.execute();
            const Json count = co_await std::move(written);
            if (count.is_number_integer())
                stored += count.get<int>();
        }
        tally->add(readCount);
        if (!alive)
            throw OwnerGoneError();
        showProgress(companyId, kind, *tally);
        if (last)
            co_return stored;
    }
}

const Provider<WorkOrderSearchTokenBackfill> workOrderSearchTokenBackfillProvider{"workOrderSearchTokenBackfill",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<WorkOrderSearchTokenBackfill>(ref.watch(backendClientProvider),
            ref.watch(fieldEncryptionProvider), ref.watch(tripsRepositoryProvider));
    }};

} // namespace quorvane

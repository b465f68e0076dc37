/*
 * Keeps one company's list of saved imports in a shared state that the timer, the channel's
 * callbacks and the loads reach through weak pointers. The triggers all pass through requestLoad,
 * which lets one runLoads coroutine work at a time. Each pass copies the query, reads through
 * loadList, stores the answer if the generation is still the same, and then emits stateChanged.
 * start comes after construction, since it opens the channel and arms the tick; the destructor
 * marks the state disposed, which a load checks before it uses the repository again.
 */
#include "tachograph/live/TachoImportsLive.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/RealtimeClient.h"
#include "core/runtime/Clock.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppLifecycle.h"
#include "core/shell/ShellProviders.h"
#include "tachograph/data/TachoRepository.h"

#include <QHash>
#include <QLoggingCategory>
#include <QStringList>

#include <algorithm>

#include <atomic>

namespace quorvane {

Q_LOGGING_CATEGORY(lcTachoImportsLive, "quorvane.tachograph.live")

namespace {

// Shared by all instances, so two channels for the same company still get different names.
std::atomic<int> channelCounter{0};

// A failure that the next reload may not meet: the network's, a time-out, or a busy or restarting
// server (by its code or its HTTP status alike).
bool isPassingFailure(const std::exception_ptr& failure)
{
    if (isRetryableBackendError(failure))
        return true;
    // An exception_ptr shows its type only when thrown again. Anything that is not a
    // BackendException counts as lasting.
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException& error) {
        static const QStringList codes = {u"PGRST000"_qs, u"PGRST001"_qs, u"PGRST002"_qs};
        const int status = error.httpStatus();
        return status == 429 || status == 500 || status == 502 || status == 503 || status == 504 || codes.contains(error.code());
    } catch (...) {
        return false;
    }
}

} // namespace

// Owned by TachoImportsLive alone; a load locks it only between awaits, so it can end while a read
// is pending. The client, repository and clock are borrowed.
struct TachoImportsLive::State {
    State(BackendClient& c, TachoRepository& r, Clock& k, QString id, const AppLifecycle* l)
        : client(c), repository(r), clock(k), companyId(std::move(id)), lifecycle(l)
    {
    }
    // Reloads happen only in the foreground (or when nobody tells).
    bool mayReload() const { return !lifecycle || lifecycle->inForeground(); }
    BackendClient& client;
    TachoRepository& repository;
    Clock& clock;
    QString companyId;
    const AppLifecycle* lifecycle;
    TachoImportSignals signals_;
    // Stays null when start found no company id, so the destructor has to test it.
    RealtimeChannel* channel = nullptr;
    TimerHandle tick;
    // Unset means there is no list to show; an empty list means a load that matched nothing.
    std::optional<QList<TachoImportRecord>> imports;
    TachoImportCounts counts;
    // The list's kind and search, how many of its imports are wanted, and the query's generation:
    // an answer to an older query is dropped.
    TachoImportFilter kind = TachoImportFilter::all;
    QString search;
    int wanted = kTachoImportCardsPage;
    int generation = 0;
    QStringList followed;
    // Holds the followed imports that the loaded pages lack; each successful load fills it anew.
    QHash<QString, TachoImportRecord> followedRecords;
    std::exception_ptr error;
    // True from requestLoad until runLoads ends; a request made in between sets rerun instead of
    // starting a second load.
    bool running = false;
    bool rerun = false;
    bool disposed = false;
    bool liveUnavailable = false;
    bool refreshFailed = false;
    AsyncGuard guard;

    std::optional<TachoImportsLoadIssue> issue() const
    {
        // A failed refresh outranks lost live updates: when both hold, only the first is told.
        if (refreshFailed)
            return TachoImportsLoadIssue::refreshFailed;
        if (liveUnavailable)
            return TachoImportsLoadIssue::liveUpdatesUnavailable;
        return std::nullopt;
    }
};

namespace {

// One load's whole answer, gathered apart from the state so that screens never see new counts
// beside old pages.
struct LoadedList {
    QList<TachoImportRecord> imports;
    TachoImportCounts counts;
    QList<TachoImportRecord> followed;
};

// The counts, the wanted number of newest imports of the query in pages of up to 200, and the
// followed imports; nothing once the state ended (its repository may be gone with it).
QCoro::Task<std::optional<LoadedList>> loadList(std::weak_ptr<TachoImportsLive::State> weak, TachoImportFilter kind, QString search,
    int wanted, QStringList followed)
{
    // Asked again before each later read, because the state may have ended during the await. The
    // lock is dropped on return, so the pointer is meant for the very next call only.
    const auto repository = [&weak]() -> TachoRepository* {
        const std::shared_ptr<TachoImportsLive::State> state = weak.lock();
        return state && !state->disposed ? &state->repository : nullptr;
    };
    LoadedList loaded;
    TachoRepository* reader = repository();
    if (!reader)
        co_return std::nullopt;
    loaded.counts = co_await reader->fetchImportCounts(kind, search);
    std::optional<TachoImportRecord> after;
    // With 240 wanted this asks for 200 and then 40, each page continuing after the last record of
    // the one before.
    while (loaded.imports.size() < wanted) {
        if (!(reader = repository()))
            co_return std::nullopt;
        const int ask = std::min(200, int(wanted - loaded.imports.size()));
        const QList<TachoImportRecord> page = co_await reader->fetchImportsPage(kind, search, after, ask);
        loaded.imports.append(page);
        // A page shorter than asked is the last one. As ask is at least 1, an empty page stops
        // here too and never reaches last().
        if (page.size() < ask)
            break;
        after = page.last();
    }
    // Followed imports that already came with the pages need no read of their own.
    QStringList unread;
    for (const QString& id : followed)
        if (std::none_of(loaded.imports.cbegin(), loaded.imports.cend(), [&](const TachoImportRecord& r) { return r.id == id; }))
            unread.append(id);
    if (!unread.isEmpty()) {
        if (!(reader = repository()))
            co_return std::nullopt;
        loaded.followed = co_await reader->fetchImportsByIds(unread);
    }
    co_return loaded;
}

// One load after another while reruns were asked for; the state may end while a load awaits.
QCoro::Task<> runLoads(std::weak_ptr<TachoImportsLive::State> weak)
{
    for (;;) {
        std::shared_ptr<TachoImportsLive::State> state = weak.lock();
        if (!state || state->disposed)
            co_return;
        // Cleared before the query is copied: a request that arrives during the await sets it
        // again and so gets its own pass.
        state->rerun = false;
        const int generation = state->generation;
        const TachoImportFilter kind = state->kind;
        const QString search = state->search;
        const int wanted = state->wanted;
        const QStringList followed = state->followed;
        // Holding the state across the await would keep it alive after its owner is gone.
        state.reset();
        std::optional<LoadedList> loaded;
        std::exception_ptr failure;
        // An exception must not leave the loop: running would stay true, and every later request
        // would only set rerun.
        try {
            loaded = co_await loadList(weak, kind, search, wanted, followed);
        } catch (...) {
            failure = std::current_exception();
        }
        state = weak.lock();
        if (!state || state->disposed)
            co_return;
        // showMore leaves the generation alone, so an answer with the smaller count is still shown
        // while the rerun fetches the longer list.
        if (generation != state->generation) {
            // The list's query changed meanwhile: its own answer follows.
            state->rerun = true;
        } else if (loaded) {
            state->imports = std::move(loaded->imports);
            state->counts = loaded->counts;
            state->followedRecords.clear();
            for (TachoImportRecord& record : loaded->followed)
                state->followedRecords.insert(record.id, std::move(record));
            state->error = nullptr;
            state->refreshFailed = false;
        } else {
            // The type only: the error's text may carry what the server answered.
            qCDebug(lcTachoImportsLive).noquote() << QStringLiteral("Tachograph import read failed (%1)").arg(failureTypeName(failure));
            // failure is set here: an empty answer without an exception comes only from an ended
            // state, which has returned above. A first load has no list to keep, so even a passing
            // failure becomes the error.
            if (state->imports && isPassingFailure(failure)) {
                state->refreshFailed = true;
            } else {
                state->imports.reset();
                state->counts = {};
                state->error = failure;
                state->refreshFailed = false;
            }
        }
        // A dropped answer changed nothing on show, so it is not announced. A slot that asks for a
        // load during the emit finds running still true and sets rerun, which the next check sees.
        if (generation == state->generation)
            emit state->signals_.stateChanged();
        // In the background a rerun is given up, but running is still cleared so that a later
        // request can start a load.
        if (!state->rerun || !state->mayReload()) {
            state->running = false;
            co_return;
        }
    }
}

void requestLoad(const std::shared_ptr<TachoImportsLive::State>& state)
{
    if (state->disposed || !state->mayReload())
        return;
    if (state->running) {
        state->rerun = true;
        return;
    }
    // Set before the task starts, so a request made while it starts cannot begin a second one.
    state->running = true;
    std::weak_ptr<TachoImportsLive::State> weak = state;
    // runLoads takes the weak pointer by value: the coroutine has its own copy and does not depend
    // on the lambda's life.
    startOwnedTask(state->guard.ticket(), QStringLiteral("tachoImportsLoad"), [weak] { return runLoads(weak); });
}

// Each firing arms the next timer before it looks at the foreground, so the chain goes on through
// the background and loads resume with the first tick after it.
void scheduleTick(const std::shared_ptr<TachoImportsLive::State>& state)
{
    std::weak_ptr<TachoImportsLive::State> weak = state;
    state->tick = state->clock.startTimer(kTachoRefreshInterval, [weak] {
        if (auto s = weak.lock()) {
            scheduleTick(s);
            if (s->disposed || !s->mayReload())
                return;
            emit s->signals_.ticked();
            requestLoad(s);
        }
    });
}

} // namespace

TachoImportsLive::TachoImportsLive(BackendClient& client, TachoRepository& repository, Clock& clock, QString companyId,
                                   const AppLifecycle* lifecycle)
    : m_state(std::make_shared<State>(client, repository, clock, std::move(companyId), lifecycle))
{
}

// disposed is set first, so that a close reported by removeChannel finds it and emits nothing. A
// load that resumes later finds the state gone or disposed and stops.
TachoImportsLive::~TachoImportsLive()
{
    m_state->disposed = true;
    m_state->tick.cancel();
    if (m_state->channel)
        m_state->client.realtime().removeChannel(m_state->channel);
}

void TachoImportsLive::start()
{
    // Without a company the list counts as loaded and empty, so a page does not wait for an
    // answer.
    if (m_state->companyId.isEmpty()) {
        m_state->imports = QList<TachoImportRecord>();
        return;
    }
    std::weak_ptr<State> weak = m_state;
    const QString name = QStringLiteral("tacho-imports:%1:%2").arg(m_state->companyId).arg(++channelCounter);
    m_state->channel = m_state->client.realtime().channel(name);
    // The filter admits only this company's rows. What changed is ignored, as the whole list is
    // read again anyway.
    m_state->channel->onPostgresChanges(
        QStringLiteral("*"), QStringLiteral("tacho_imports"),
        [weak](const Json&) {
            if (auto state = weak.lock())
                requestLoad(state);
        },
        QStringLiteral("company_id=eq.") + m_state->companyId);
    m_state->channel->subscribe([weak](RealtimeSubscribeStatus status, const QString&) {
        // A channel closed while the list is still followed (the server ended it) is lost as
        // much as one that failed; the close of our own removal comes after disposal.
        auto state = weak.lock();
        if (!state || state->disposed)
            return;
        const bool joined = status == RealtimeSubscribeStatus::subscribed;
        if (!joined)
            qCDebug(lcTachoImportsLive).noquote() << QStringLiteral("Tachograph live updates unavailable (%1)").arg(realtimeSubscribeStatusName(status));
        state->liveUnavailable = !joined;
        emit state->signals_.stateChanged();
        // Changes made while the channel was not joined went unreported, so a join, also one after
        // a loss, reads the list again.
        if (joined)
            requestLoad(state);
    });
    scheduleTick(m_state);
    // Does not wait for the join, so the list appears even when live updates are unavailable.
    requestLoad(m_state);
}

void TachoImportsLive::refresh()
{
    requestLoad(m_state);
}

void TachoImportsLive::setQuery(TachoImportFilter kind, QString search)
{
    if (kind == m_state->kind && search == m_state->search)
        return;
    m_state->kind = kind;
    m_state->search = std::move(search);
    m_state->wanted = kTachoImportCardsPage;
    // Makes a load already under way drop its answer. The old list stays on show until the new
    // query is answered.
    ++m_state->generation;
    requestLoad(m_state);
}

// Does nothing while the list is shorter than wanted: either there is no more, or more is on its
// way. With 60 shown and 60 wanted it asks for 120; a second call before the answer finds 60 below
// 120 and returns.
void TachoImportsLive::showMore()
{
    if (!m_state->imports || m_state->imports->size() < m_state->wanted)
        return;
    m_state->wanted += kTachoImportCardsPage;
    requestLoad(m_state);
}

void TachoImportsLive::follow(QString importId)
{
    if (importId.isEmpty() || m_state->followed.contains(importId))
        return;
    // Kept even when the pages hold the import now, so that later loads still fetch it once newer
    // imports push it out.
    m_state->followed.append(importId);
    if (m_state->imports && !record(importId))
        requestLoad(m_state);
}

const std::optional<QList<TachoImportRecord>>& TachoImportsLive::imports() const
{
    return m_state->imports;
}

const TachoImportCounts& TachoImportsLive::counts() const
{
    return m_state->counts;
}

// The pointer leads into the state and holds only until the next load stores its answer; look the
// id up again after stateChanged.
const TachoImportRecord* TachoImportsLive::record(const QString& importId) const
{
    if (m_state->imports)
        for (const TachoImportRecord& record : *m_state->imports)
            if (record.id == importId)
                return &record;
    const auto it = m_state->followedRecords.constFind(importId);
    return it != m_state->followedRecords.constEnd() ? &*it : nullptr;
}

std::exception_ptr TachoImportsLive::error() const
{
    return m_state->error;
}

std::optional<TachoImportsLoadIssue> TachoImportsLive::issue() const
{
    return m_state->issue();
}

TachoImportSignals& TachoImportsLive::notifier()
{
    return m_state->signals_;
}

const Provider<TachoImportsLive> tachoImportsLiveProvider{"tachoImportsLive", ProviderScope::account, [](Ref& ref) {
    BackendClient& client = ref.watch(backendClientProvider);
    // A missing company id becomes an empty one, which start treats as a loaded, empty list.
    const QString companyId = ref.watch(profileCompanyIdProvider).value_or(QString());
    auto live = std::make_unique<TachoImportsLive>(client, ref.watch(tachoRepositoryProvider), client.clock(), companyId,
        &ref.read(appLifecycleProvider));
    live->start();
    return live;
}};

} // namespace quorvane

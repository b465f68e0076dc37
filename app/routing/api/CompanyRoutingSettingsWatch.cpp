/*
 * Keeps the signed-in company's routing settings row current and hands it to readers. The first
 * start() launches begin(), which looks up the membership, makes a row source for that company and
 * lets a LiveRowWatcher fetch and follow it. Rows and failures come back through setValue() and
 * setFailure(), which announce them with changed(). read() starts the watch if needed and waits on
 * that same signal until there is a row or a failure.
 */
#include "routing/api/CompanyRoutingSettingsWatch.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyRepository.h"
#include "core/backend/BackendClient.h"
#include "core/data/LiveRowWatcher.h"
#include "core/data/RealtimeRowStream.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/SignalWait.h"
#include "routing/api/CompanyRoutingSettings.h"

#include <QDebug>
#include <QPointer>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace company_routing_settings_watch {

const QString kUnavailable = u"Company routing settings are unavailable."_s;

// Accepts exactly one object: no row, two rows or something other than an array throws, so one row
// is never picked from several. Fetched and live lists both pass through here.
Json singleRow(const Json& rows)
{
    if (!rows.is_array() || rows.size() != 1 || !rows[0].is_object())
        throw StateError(kUnavailable);
    return rows[0];
}

} // namespace company_routing_settings_watch

namespace {
// The company's settings row: its routing provider, read and followed.
class RoutingSettingsRow : public LiveRowSource {
public:
    RoutingSettingsRow(BackendClient& client, QString companyId) : m_client(client), m_companyId(std::move(companyId)) {}

    QCoro::Task<Json> fetch() override
    {
        auto query = m_client.from(u"company_settings"_s)
                         .select(u"company_id,routing_provider,updated_at"_s)
                         .eq(u"company_id"_s, m_companyId)
                         .execute();
        const Json rows = co_await std::move(query);
        co_return company_routing_settings_watch::singleRow(rows);
    }

    std::unique_ptr<LiveRowStream> live() override
    {
        return std::make_unique<RealtimeRowStream>(m_client.realtime(), u"company_settings"_s, u"id"_s, u"company_id"_s, m_companyId);
    }

    Json readLive(const Json& rows) override { return company_routing_settings_watch::singleRow(rows); }

    void accept(const Json& row) override
    {
        // Parsing the whole record means that an unknown provider or a missing company id throws
        // here as well, besides a row of the wrong company.
        if (records::fromJson<CompanyRoutingSettings>(row).companyId != m_companyId)
            throw StateError(u"Routing settings belong to another company."_s);
    }

private:
    // Held by reference: the client has to outlive this source.
    BackendClient& m_client;
    QString m_companyId;
};
} // namespace

CompanyRoutingSettingsWatch::CompanyRoutingSettingsWatch(BackendClient& client, CompanyMembershipRepository& memberships,
    Clock& clock, QObject* parent)
    : QObject(parent), m_client(client), m_memberships(memberships), m_clock(clock)
{
}

CompanyRoutingSettingsWatch::~CompanyRoutingSettingsWatch()
{
    // Still null when begin() ended early or hasn't got past the membership lookup.
    if (m_watcher)
        m_watcher->close();
}

void CompanyRoutingSettingsWatch::start()
{
    if (m_started)
        return;
    // Set before the task is launched, so a second call can't begin another watcher while the
    // first still waits for the membership.
    m_started = true;
    startOwnedTask(this, u"companyRoutingSettings"_s, [this] { return begin(); });
}

QCoro::Task<void> CompanyRoutingSettingsWatch::begin()
{
    // The watch may be destroyed while the membership is being fetched; the ticket, taken before
    // that wait, tells whether its members may still be touched.
    const AsyncGuard::Ticket ticket = AsyncGuard::ticketFor(this);
    std::optional<CompanyMember> member;
    try {
        auto fetch = m_memberships.fetchCurrentCompanyMember();
        member = co_await std::move(fetch);
    } catch (...) {
        if (ticket)
            setFailure(std::current_exception());
        co_return;
    }
    if (!ticket)
        co_return;
    if (!member) {
        // Recorded as a failure so that a waiting read() ends with this error instead of waiting
        // on.
        setFailure(std::make_exception_ptr(StateError(u"Company membership is required for routing."_s)));
        co_return;
    }
    const QString companyId = member->companyId;
    LiveRowWatcher::Config config;
    config.source = std::make_unique<RoutingSettingsRow>(m_client, companyId);
    m_watcher = std::make_unique<LiveRowWatcher>(m_clock, std::move(config));
    // The connections are made before the watcher starts, so its first row or failure finds a
    // receiver.
    connect(m_watcher.get(), &LiveRowWatcher::valueArrived, this,
        [this](const Json& row) { setValue(records::fromJson<CompanyRoutingSettings>(row)); });
    connect(m_watcher.get(), &LiveRowWatcher::failed, this, &CompanyRoutingSettingsWatch::setFailure);
    // Losing live updates is only logged: the current row and the failure state stay as they are.
    connect(m_watcher.get(), &LiveRowWatcher::liveUnavailable, this, [](const RealtimeSubscriptionError& error) {
        qDebug().noquote() << "Company routing live updates unavailable: " + error.statusText()
                + ". Refreshing settings through HTTP.";
    });
    m_watcher->start();
}

void CompanyRoutingSettingsWatch::setValue(CompanyRoutingSettings value)
{
    // An equal row is silent, except after a failure: then the recovery is announced even though
    // the row is the same.
    const bool same = m_current && *m_current == value && !m_failure;
    m_current = std::make_unique<CompanyRoutingSettings>(std::move(value));
    m_failure = nullptr;
    if (!same)
        emit changed();
}

void CompanyRoutingSettingsWatch::setFailure(std::exception_ptr failure)
{
    // The last row stays in m_current, but read() looks at the failure first and rethrows it until
    // setValue() clears it.
    m_failure = failure;
    emit changed();
}

QCoro::Task<CompanyRoutingSettings> CompanyRoutingSettingsWatch::read()
{
    start();
    const AsyncGuard::Ticket ticket = AsyncGuard::ticketFor(this);
    // Once a row or a failure is there, the loop is skipped and the answer is what the watcher
    // last delivered, without a new request.
    while (!m_current && !m_failure) {
        // A watch that goes first (its account ended) ends the wait too, on a later turn.
        const bool changedNow = co_await nextSignal(this, &CompanyRoutingSettingsWatch::changed);
        if (!changedNow || !ticket)
            throw StateError(company_routing_settings_watch::kUnavailable);
    }
    if (m_failure)
        std::rethrow_exception(m_failure);
    // A copy: QCoro moves from an lvalue handed to co_return, which would empty the current row.
    CompanyRoutingSettings current = *m_current;
    co_return current;
}

const Provider<CompanyRoutingSettingsWatch> companyRoutingSettingsProvider{"companyRoutingSettings", ProviderScope::account,
    [](Ref& ref) {
        auto watch = std::make_unique<CompanyRoutingSettingsWatch>(
            ref.watch(backendClientProvider), ref.watch(companyMembershipRepositoryProvider), ref.clock());
        watch->start();
        return watch;
    }};

} // namespace quorvane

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
#include "routing/api/CompanyRoutingSettings.h"

#include <QDebug>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace company_routing_settings_watch {

const QString kUnavailable = u"Company routing settings are unavailable."_s;

Json singleRow(const Json& rows)
{
    if (!rows.is_array() || rows.size() != 1 || !rows[0].is_object())
        throw StateError(kUnavailable);
    return rows[0];
}

} // namespace company_routing_settings_watch

CompanyRoutingSettingsWatch::CompanyRoutingSettingsWatch(BackendClient& client, CompanyMembershipRepository& memberships,
    Clock& clock, QObject* parent)
    : QObject(parent), m_client(client), m_memberships(memberships), m_clock(clock)
{
}

CompanyRoutingSettingsWatch::~CompanyRoutingSettingsWatch()
{
    if (m_watcher)
        m_watcher->close();
}

void CompanyRoutingSettingsWatch::start()
{
    if (m_started)
        return;
    m_started = true;
    startOwnedTask(this, u"companyRoutingSettings"_s, [this] { return begin(); });
}

QCoro::Task<void> CompanyRoutingSettingsWatch::begin()
{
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
        setFailure(std::make_exception_ptr(StateError(u"Company membership is required for routing."_s)));
        co_return;
    }
    const QString companyId = member->companyId;
    BackendClient* client = &m_client;
    QPointer<CompanyRoutingSettingsWatch> self(this);
    LiveRowWatcher::Config config;
    config.fetch = [client, companyId]() -> QCoro::Task<Json> {
        auto query = client->from(u"company_settings"_s)
                         .select(u"company_id,routing_provider,updated_at"_s)
                         .eq(u"company_id"_s, companyId)
                         .execute();
        const Json rows = co_await std::move(query);
        co_return company_routing_settings_watch::singleRow(rows);
    };
    config.live = [client, companyId] {
        return std::make_unique<RealtimeRowStream>(client->realtime(), u"company_settings"_s, u"id"_s, u"company_id"_s, companyId);
    };
    config.readLive = [](const Json& rows) { return company_routing_settings_watch::singleRow(rows); };
    config.accept = [companyId](const Json& row) {
        if (records::fromJson<CompanyRoutingSettings>(row).companyId != companyId)
            throw StateError(u"Routing settings belong to another company."_s);
    };
    config.onValue = [self](const Json& row) {
        if (self)
            self->setValue(records::fromJson<CompanyRoutingSettings>(row));
    };
    config.onError = [self](std::exception_ptr error) {
        if (self)
            self->setFailure(error);
    };
    config.onLiveUnavailable = [](const RealtimeSubscriptionError& error) {
        qDebug().noquote() << "Company routing live updates unavailable: " + error.statusText()
                + ". Refreshing settings through HTTP.";
    };
    m_watcher = std::make_unique<LiveRowWatcher>(m_clock, std::move(config));
    m_watcher->start();
}

void CompanyRoutingSettingsWatch::setValue(CompanyRoutingSettings value)
{
    const bool same = m_current && *m_current == value && !m_failure;
    m_current = std::make_unique<CompanyRoutingSettings>(std::move(value));
    m_failure = nullptr;
    if (!same)
        emit changed();
}

void CompanyRoutingSettingsWatch::setFailure(std::exception_ptr failure)
{
    m_failure = failure;
    emit changed();
}

QCoro::Task<CompanyRoutingSettings> CompanyRoutingSettingsWatch::read()
{
    start();
    const AsyncGuard::Ticket ticket = AsyncGuard::ticketFor(this);
    while (!m_current && !m_failure) {
        co_await qCoro(this, &CompanyRoutingSettingsWatch::changed);
        if (!ticket)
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

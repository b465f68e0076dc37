/*
 * Holds the current company's settings in memory and signals when they may have changed. Values
 * arrive by two routes, a full read in `reload` and rows pushed by a watcher, and both are
 * interpreted by `readRows`. A generation counter shared by the two decides which result is
 * newest, so a slow read cannot overwrite later data. The watcher starts only after a read has
 * found the company. The setters call a server procedure and then reload, so the values shown come
 * from the server and not from the argument.
 */
#include "settings/data/CompanySettingsFeed.h"

#include "core/auth/CompanyRepository.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/data/LiveRowWatcher.h"
#include "core/data/RealtimeRowStream.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "domain/catalogue/RoutingEnums.h"

namespace quorvane {

bool attachmentPaymentTermsFromRows(const Json& rows, const QString& companyId)
{
    const std::string company = companyId.toStdString();
    // The order matters: `rows[0]` and its key are touched only after the earlier tests have shown
    // that they exist.
    const bool oneRowOfTheCompany = rows.is_array() && rows.size() == 1 && rows[0].is_object() &&
        rows[0].contains("company_id") && rows[0]["company_id"].is_string() && rows[0]["company_id"].get<std::string>() == company;
    if (!oneRowOfTheCompany)
        throw StateError(QStringLiteral("Company settings are unavailable."));
    const Json& row = rows[0];
    const auto it = row.find("attachment_payment_terms_enabled");
    // A missing column and a null fail alike; neither is read as "off".
    if (it == row.end() || !it->is_boolean())
        throw StateError(QStringLiteral("Attachment payment-term settings are unavailable."));
    return it->get<bool>();
}

CompanySettingsFeed::CompanySettingsFeed(BackendClient& client, CompanyMembershipRepository& memberships, Clock& clock,
    QObject* parent)
    : QObject(parent), m_client(client), m_memberships(memberships), m_clock(clock)
{
}

CompanySettingsFeed::~CompanySettingsFeed()
{
    // The watcher is null until the first successful read of a company.
    if (m_watcher)
        m_watcher->close();
}

// Both callers pass fresh defaults and an empty failure. For an empty array the provider stays
// ptv, the switch stays false and `attachmentFailure` becomes "Company settings are unavailable.",
// while the read as a whole still counts as successful.
void CompanySettingsFeed::readRows(const Json& rows, const QString& companyId, CompanySettingsValues& values,
    std::optional<QString>& attachmentFailure)
{
    // The routing provider keeps its default without a row; the payment-term dates are only ever
    // shown from a row that holds them.
    try {
        values.attachmentPaymentTermsEnabled = attachmentPaymentTermsFromRows(rows, companyId);
    } catch (const StateError& error) {
        attachmentFailure = error.message();
    }
    if (rows.is_array() && rows.size() == 1 && rows[0].is_object()) {
        const Json& row = rows[0];
        // The column's check keeps it to the three stored values; anything else reads as the default.
        if (const auto it = row.find("routing_provider"); it != row.end() && it->is_string())
            values.routingProvider =
                enumFromStored<RoutingProvider>(QString::fromStdString(it->get<std::string>())).value_or(RoutingProvider::ptv);
    }
}

QCoro::Task<void> CompanySettingsFeed::reload()
{
    // The feed may be destroyed during a wait; this pointer then turns null and the coroutine ends
    // without touching members.
    QPointer<CompanySettingsFeed> self(this);
    // Each read takes a number. If read 1 ends after read 2 has started, it finds the counter at 2
    // and drops its result.
    const std::uint64_t generation = ++m_generation;
    // The loading state shows only while no company is known; a later refresh leaves the present
    // values on screen until it ends.
    if (m_status != Status::loading && !m_companyId) {
        m_status = Status::loading;
        emit changed();
    }
    std::optional<QString> companyId;
    // Results are gathered in locals and copied to the members together, so a read that fails
    // halfway leaves no mixture.
    CompanySettingsValues values;
    std::optional<QString> attachmentFailure;
    bool failed = false;
    try {
        const std::optional<CompanyMember> member = co_await m_memberships.fetchCurrentCompanyMember();
        if (member) {
            companyId = member->companyId;
            const Json rows = co_await m_client.from(QStringLiteral("company_settings"))
                                  .select(QStringLiteral("company_id,routing_provider,attachment_payment_terms_enabled"))
                                  .eq(QStringLiteral("company_id"), member->companyId)
                                  .execute();
            readRows(rows, member->companyId, values, attachmentFailure);
        } else {
            // A user without a company ends in the failed state, the same as a read that threw.
            failed = true;
        }
    } catch (...) {
        failed = true;
    }
    // `self` is tested first because the generation is itself a member.
    if (!self || generation != m_generation)
        co_return;
    // After a failure the company is cleared, which makes the setters refuse and live rows be
    // ignored, but `m_values` keeps the last good values.
    m_companyId = failed ? std::nullopt : companyId;
    if (!failed)
        m_values = values;
    m_attachmentFailure = failed ? std::nullopt : attachmentFailure;
    m_status = failed ? Status::failed : Status::ready;
    if (m_companyId)
        follow(*m_companyId);
    emit changed();
}

namespace {
// The company's settings rows, read and followed; a row of another company is refused.
class SettingsRows : public LiveRowSource {
public:
    SettingsRows(BackendClient& client, QString companyId) : m_client(client), m_companyId(std::move(companyId)) {}

    // Must select the same columns as `reload`, since `readRows` interprets both results.
    QCoro::Task<Json> fetch() override
    {
        auto read = m_client.from(QStringLiteral("company_settings"))
                        .select(QStringLiteral("company_id,routing_provider,attachment_payment_terms_enabled"))
                        .eq(QStringLiteral("company_id"), m_companyId)
                        .execute();
        co_return co_await std::move(read);
    }

    std::unique_ptr<LiveRowStream> live() override
    {
        return std::make_unique<RealtimeRowStream>(m_client.realtime(), QStringLiteral("company_settings"), QStringLiteral("id"),
            QStringLiteral("company_id"), m_companyId);
    }

    Json readLive(const Json& rows) override { return rows; }

    // An empty array is accepted, because a company may have no settings row; one foreign or
    // malformed row refuses the whole batch.
    void accept(const Json& rows) override
    {
        if (!rows.is_array())
            throw StateError(QStringLiteral("Company settings are unavailable."));
        for (const Json& row : rows) {
            if (!row.is_object() || row.value("company_id", std::string()) != m_companyId.toStdString())
                throw StateError(QStringLiteral("Company settings are unavailable."));
        }
    }

private:
    BackendClient& m_client;
    QString m_companyId;
};
} // namespace

void CompanySettingsFeed::follow(const QString& companyId)
{
    // Each successful reload comes through here, so an unchanged company keeps its running watcher
    // and its subscription.
    if (m_watcher && m_followedCompany == companyId)
        return;
    if (m_watcher)
        m_watcher->close();
    m_followedCompany = companyId;
    // The old watcher's live state says nothing about the new one, so following counts as off
    // until the new watcher reports.
    m_subscribed = false;
    LiveRowWatcher::Config config;
    // The feed has just read the row; the watcher re-reads only while the live stream is down.
    config.readFirst = false;
    config.source = std::make_unique<SettingsRows>(m_client, companyId);
    m_watcher = std::make_unique<LiveRowWatcher>(m_clock, std::move(config));
    connect(m_watcher.get(), &LiveRowWatcher::valueArrived, this, &CompanySettingsFeed::applyLiveRows);
    // A failed re-read keeps the values as they were: the next one, or the live stream, follows.
    connect(m_watcher.get(), &LiveRowWatcher::liveStateChanged, this, [this](bool live) { m_subscribed = live; });
    // Started last, once both signals are connected, so that nothing it emits early is lost.
    m_watcher->start();
}

void CompanySettingsFeed::applyLiveRows(const Json& rows)
{
    // Rows are dropped when the last read failed, or when the current company is no longer the
    // followed one.
    if (!m_companyId || *m_companyId != m_followedCompany)
        return;
    // Newer than any read still in flight.
    ++m_generation;
    // Starts from the defaults and not from `m_values`, so a settings row that has disappeared
    // falls back to ptv.
    CompanySettingsValues values;
    std::optional<QString> attachmentFailure;
    readRows(rows, m_followedCompany, values, attachmentFailure);
    m_values = values;
    m_attachmentFailure = attachmentFailure;
    m_status = Status::ready;
    emit changed();
}

// Guards both setters: without a successfully read company there is no id to send.
QString CompanySettingsFeed::requireCompany() const
{
    if (!m_companyId)
        throw StateError(QStringLiteral("Company settings are unavailable."));
    return *m_companyId;
}

// `reload` turns its own failures into the failed status, so an exception from here comes from the
// missing company or from the change, not from reading back.
QCoro::Task<void> CompanySettingsFeed::setRoutingProvider(RoutingProvider provider)
{
    const QString companyId = requireCompany();
    QPointer<CompanySettingsFeed> self(this);
    co_await m_memberships.setCompanyRoutingProvider(companyId, storedValue(provider));
    if (self)
        co_await reload();
}

QCoro::Task<void> CompanySettingsFeed::setAttachmentPaymentTermsEnabled(bool enabled)
{
    const QString companyId = requireCompany();
    // The change is already made when the feed turns out to be gone; only the refresh is skipped
    // then.
    QPointer<CompanySettingsFeed> self(this);
    Json arguments = Json::object();
    arguments["p_company_id"] = companyId.toStdString();
    arguments["p_enabled"] = enabled;
    co_await m_client.rpc(QStringLiteral("set_company_attachment_payment_terms_enabled"), std::move(arguments)).execute();
    if (self)
        co_await reload();
}

} // namespace quorvane

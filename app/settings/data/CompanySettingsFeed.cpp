#include "settings/data/CompanySettingsFeed.h"

#include "core/auth/CompanyRepository.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "domain/catalogue/RoutingEnums.h"

namespace quorvane {

bool attachmentPaymentTermsFromRows(const Json& rows, const QString& companyId)
{
    const std::string company = companyId.toStdString();
    const bool oneRowOfTheCompany = rows.is_array() && rows.size() == 1 && rows[0].is_object() &&
        rows[0].contains("company_id") && rows[0]["company_id"].is_string() && rows[0]["company_id"].get<std::string>() == company;
    if (!oneRowOfTheCompany)
        throw StateError(QStringLiteral("Company settings are unavailable."));
    const Json& row = rows[0];
    const auto it = row.find("attachment_payment_terms_enabled");
    if (it == row.end() || !it->is_boolean())
        throw StateError(QStringLiteral("Attachment payment-term settings are unavailable."));
    return it->get<bool>();
}

CompanySettingsFeed::CompanySettingsFeed(BackendClient& client, CompanyMembershipRepository& memberships, QObject* parent)
    : QObject(parent), m_client(client), m_memberships(memberships)
{
}

CompanySettingsFeed::~CompanySettingsFeed()
{
    if (m_channel)
        m_client.realtime().removeChannel(m_channel);
}

QCoro::Task<void> CompanySettingsFeed::reload()
{
    QPointer<CompanySettingsFeed> self(this);
    const std::uint64_t generation = ++m_generation;
    if (m_status != Status::loading && !m_companyId) {
        m_status = Status::loading;
        emit changed();
    }
    std::optional<QString> companyId;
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
            // The routing provider keeps its default without a row; the payment-term dates are
            // only ever shown from a row that holds them.
            try {
                values.attachmentPaymentTermsEnabled = attachmentPaymentTermsFromRows(rows, member->companyId);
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
        } else {
            failed = true;
        }
    } catch (...) {
        failed = true;
    }
    if (!self || generation != m_generation)
        co_return;
    m_companyId = failed ? std::nullopt : companyId;
    if (!failed)
        m_values = values;
    m_attachmentFailure = failed ? std::nullopt : attachmentFailure;
    m_status = failed ? Status::failed : Status::ready;
    if (m_companyId)
        follow(*m_companyId);
    emit changed();
}

void CompanySettingsFeed::follow(const QString& companyId)
{
    if (m_channel && m_followedCompany == companyId)
        return;
    if (m_channel)
        m_client.realtime().removeChannel(m_channel);
    m_followedCompany = companyId;
    m_subscribed = false;
    m_channel = m_client.realtime().channel(QStringLiteral("company-settings-") + companyId);
    m_channel
        ->onPostgresChanges(QStringLiteral("*"), QStringLiteral("company_settings"),
            [this](const Json&) { startOwnedTask(this, QStringLiteral("companySettingsReload"), [this] { return reload(); }); },
            QStringLiteral("company_id=eq.") + companyId)
        .subscribe([this](RealtimeSubscribeStatus status, const QString&) {
            m_subscribed = status == RealtimeSubscribeStatus::subscribed;
        });
}

QString CompanySettingsFeed::requireCompany() const
{
    if (!m_companyId)
        throw StateError(QStringLiteral("Company settings are unavailable."));
    return *m_companyId;
}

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
    QPointer<CompanySettingsFeed> self(this);
    Json arguments = Json::object();
    arguments["p_company_id"] = companyId.toStdString();
    arguments["p_enabled"] = enabled;
    co_await m_client.rpc(QStringLiteral("set_company_attachment_payment_terms_enabled"), std::move(arguments)).execute();
    if (self)
        co_await reload();
}

} // namespace quorvane

#pragma once

// The company-wide settings of the signed-in user's company (routing provider, attachment dates
// for payment terms): read from `company_settings` and read again whenever that row changes,
// here or elsewhere, so every screen shows the live value (followed live, with re-reads while the
// live stream is down). Only the owner changes them, through
// procedures that check it again.

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>
#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;
class CompanyMembershipRepository;
class LiveRowWatcher;
// Declared opaquely: the full enumeration header carries macros moc cannot read
// (domain/catalogue/RoutingEnums.h).
enum class RoutingProvider : int;

struct CompanySettingsValues {
    // The zero member, ptv, until a settings row says otherwise.
    RoutingProvider routingProvider{};
    bool attachmentPaymentTermsEnabled = false;
    bool operator==(const CompanySettingsValues&) const = default;
};

// The attachment-dates value of a `company_settings` read for `companyId`: exactly one row of that
// company with a boolean value. A non-boolean value fails "Attachment payment-term settings are
// unavailable."; no row, several rows or another company's row fail "Company settings are unavailable.".
bool attachmentPaymentTermsFromRows(const nlohmann::ordered_json& rows, const QString& companyId);

class CompanySettingsFeed : public QObject {
    Q_OBJECT
public:
    enum class Status { loading, ready, failed };

    // `clock` times the re-reads that back the live stream; it must outlive the feed.
    CompanySettingsFeed(BackendClient& client, CompanyMembershipRepository& memberships, Clock& clock,
        QObject* parent = nullptr);
    ~CompanySettingsFeed() override;

    Status status() const { return m_status; }
    // The values once read; a company without a settings row has the defaults.
    const CompanySettingsValues& values() const { return m_values; }
    // None while loading, after a failure, or for a user without a company.
    const std::optional<QString>& companyId() const { return m_companyId; }
    // The live stream of the row is joined.
    bool isFollowing() const { return m_subscribed; }
    // Why the attachment-dates value could not be read although the rest could; none when it was.
    // The invoicing row then shows its load failure instead of the switch.
    const std::optional<QString>& attachmentPaymentTermsFailure() const { return m_attachmentFailure; }

    // Reads again; an older read that ends later never replaces a newer one.
    QCoro::Task<void> reload();
    // The owner-only changes; a failure propagates and leaves the values as they were.
    QCoro::Task<void> setRoutingProvider(RoutingProvider provider);
    QCoro::Task<void> setAttachmentPaymentTermsEnabled(bool enabled);

signals:
    void changed();

private:
    void follow(const QString& companyId);
    // The values of a read of the company's rows (none, or its one row).
    static void readRows(const nlohmann::ordered_json& rows, const QString& companyId, CompanySettingsValues& values,
        std::optional<QString>& attachmentFailure);
    void applyLiveRows(const nlohmann::ordered_json& rows);
    QString requireCompany() const;

    BackendClient& m_client;
    CompanyMembershipRepository& m_memberships;
    Status m_status = Status::loading;
    CompanySettingsValues m_values;
    std::optional<QString> m_companyId;
    std::optional<QString> m_attachmentFailure;
    std::uint64_t m_generation = 0;
    Clock& m_clock;
    std::unique_ptr<LiveRowWatcher> m_watcher;
    QString m_followedCompany;
    bool m_subscribed = false;
};

} // namespace quorvane

#pragma once

// The company section (details as printed on documents, the MOL and e-mail rows) and the bank
// accounts panel. Only the company owner gets the edit controls; the server refuses the others
// anyway.

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class CompanyAutoSaveField;
struct CompanyProfile;
class VatSetupForm;

class CompanySectionView : public QWidget {
public:
    // `compact`: the narrow layout, with a smaller logo.
    explicit CompanySectionView(ProviderContainer& account, bool compact = false, QWidget* parent = nullptr);
    ~CompanySectionView() override;

private:
    void rebuild();
    // The body in each state of the profile: the load's failure with a retry; the VAT setup card
    // without a profile; the profile's header, address and contact cards.
    void addLoadError(QVBoxLayout* column, const QString& text);
    void addSetupCard(QVBoxLayout* column);
    void addProfileHeader(QVBoxLayout* column, const CompanyProfile& profile, bool owner);
    void addAddressCard(QVBoxLayout* column, const CompanyProfile& profile, bool owner);
    void addContactCard(QVBoxLayout* column, const CompanyProfile& profile, bool owner, const QPointer<QWidget>& typing);
    bool isOwner() const;

    ProviderContainer& m_account;
    bool m_compact;
    QWidget* m_body = nullptr;
    // Kept across rebuilds while the profile is missing: a failed set-up restores the empty state
    // and the typed number must survive it.
    QPointer<VatSetupForm> m_setup;
    QPointer<CompanyAutoSaveField> m_mol;
    QPointer<CompanyAutoSaveField> m_email;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

class BankAccountsView : public QWidget {
public:
    explicit BankAccountsView(ProviderContainer& account, QWidget* parent = nullptr);
    ~BankAccountsView() override;

private:
    void rebuild();
    bool isOwner() const;

    ProviderContainer& m_account;
    QWidget* m_body = nullptr;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

} // namespace quorvane

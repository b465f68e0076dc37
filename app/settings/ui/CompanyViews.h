#pragma once

// The company section (details as printed on documents, the MOL and e-mail rows) and the bank
// accounts panel. Only the company owner gets the edit controls; the server refuses the others
// anyway.

#include <QWidget>

#include <memory>
#include <vector>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class CompanySectionView : public QWidget {
public:
    explicit CompanySectionView(ProviderContainer& account, QWidget* parent = nullptr);
    ~CompanySectionView() override;

private:
    void rebuild();
    bool isOwner() const;

    ProviderContainer& m_account;
    QWidget* m_body = nullptr;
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

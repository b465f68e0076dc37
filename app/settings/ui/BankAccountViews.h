#pragma once

// The billing section below 600 px: the signed-in user's bank accounts as cards that open the
// editor sheet on a tap (the owner's) and the actions (edit, delete) on a long press or the more
// button; the loading, error and empty views. Only the company owner gets the controls (the server
// refuses the others anyway). The wide panel is BankAccountsView (CompanyViews.h).

#include "core/models/CompanyRecords.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// Opens the compact editor sheet; none when it was closed without saving.
QCoro::Task<std::optional<BankAccount>> showBankAccountEditorSheet(QWidget* context, std::optional<BankAccount> account);

class BankAccountsPanel : public QWidget {
public:
    explicit BankAccountsPanel(ProviderContainer& account, QWidget* parent = nullptr);
    ~BankAccountsPanel() override;

    // Opens the sheet (add without an account) and saves its result.
    QCoro::Task<void> editAccount(std::optional<BankAccount> account);
    // Asks, then deletes.
    QCoro::Task<void> deleteAccount(QString accountId);

private:
    void rebuild();
    bool isOwner() const;
    QCoro::Task<void> showActions(BankAccount account);
    template<typename Make>
    void run(const char* name, Make make);

    ProviderContainer& m_account;
    QWidget* m_body = nullptr;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

} // namespace quorvane

#pragma once

// The platform administrators' review of company VAT claims: one card per pending claim with its
// requester, address and creation time, approved after a confirmation or rejected with an optional
// reason. Users who are not platform administrators see only a notice; the server decides anyway.

#include "core/runtime/AsyncGuard.h"
#include "team/api/CompanyVerificationService.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class CompanyVerificationView : public QWidget {
    Q_OBJECT
public:
    struct Prompts {
        std::function<QCoro::Task<bool>(QWidget* context, const CompanyVerificationClaim& claim)> confirmApproval;
        // The trimmed reason (maybe empty), or none when cancelled.
        std::function<QCoro::Task<std::optional<QString>>(QWidget* context)> askRejectionReason;
        std::function<void(QWidget* context, QString text, bool error)> showMessage;
    };
    static Prompts defaultPrompts();

    CompanyVerificationView(ProviderContainer& account, Prompts prompts, QWidget* parent = nullptr);
    ~CompanyVerificationView() override;

    void confirmAndApproveClaim(const CompanyVerificationClaim& claim);
    void askReasonAndRejectClaim(const CompanyVerificationClaim& claim);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QWidget* claimCard(const CompanyVerificationClaim& claim);
    QCoro::Task<void> runClaimAction(std::function<QCoro::Task<void>()> action, QString successText);

    ProviderContainer& m_account;
    Prompts m_prompts;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    QPushButton* m_refresh;
    QVBoxLayout* m_list;
    AsyncGuard m_guard;
    bool m_rebuildQueued = false;
};

} // namespace quorvane

#pragma once

// The team section: the company's members with their roles (owners and admins change roles of and
// remove the others, never an owner or themselves), the invite control and the pending invitations
// with their codes, expiry and revocation. It watches the account's team lists and own membership;
// the server decides every action again. TeamManagementView is the wide form (a menu per row and
// dialogs), TeamManagementCompactView the narrow one (cards and bottom sheets); both run the same
// actions.

#include "core/models/CompanyRecords.h"
#include "core/models/InvitationResults.h"
#include "core/runtime/AsyncGuard.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class ItemListView;
class ProviderContainer;
class ProviderSubscription;
class TeamMemberListModel;

// Whether the signed-in user (own row `self`) may change or remove `member`.
bool canManageMember(const std::optional<CompanyMember>& self, const CompanyMember& member);

// What the team section asks the user and tells them: the confirmation (true only for yes), the
// invitation form (e-mail trimmed and role, or none when cancelled), the dialog that shows a new
// code, a message, and the member actions sheet ("admin", "member", "remove" or none). The wide
// form's dialogs and the compact form's sheets are its two implementations.
class TeamPrompts {
public:
    virtual ~TeamPrompts() = default;
    virtual QCoro::Task<bool> confirm(QWidget* context, QString title, QString message, QString confirm) = 0;
    virtual QCoro::Task<std::optional<std::pair<QString, QString>>> askInvitation(QWidget* context) = 0;
    virtual QCoro::Task<void> showInvitationSent(QWidget* context, QString code, QString email) = 0;
    virtual void showMessage(QWidget* context, QString text, bool error) = 0;
    virtual QCoro::Task<std::optional<QString>> chooseMemberAction(QWidget* context, QString role) = 0;
};

class TeamManagementView : public QWidget {
    Q_OBJECT
public:
    // The wide form's dialogs.
    static std::shared_ptr<TeamPrompts> defaultPrompts();

    TeamManagementView(ProviderContainer& account, std::shared_ptr<TeamPrompts> prompts, QWidget* parent = nullptr);
    ~TeamManagementView() override;

    void refreshTeamData();
    void startInvitation();
    void changeMemberRole(const CompanyMember& member, const QString& role);
    void confirmAndRemoveMember(const CompanyMember& member);
    void confirmAndRevokeInvitation(const CompanyInvitation& invitation);

    // Compact form: the member's actions sheet, then the chosen action.
    void openMemberActions(const CompanyMember& member);
    // The members, a TeamMemberListModel drawn by TeamMemberDelegate.
    ItemListView* memberList() const { return m_memberList; }

protected:
    TeamManagementView(ProviderContainer& account, std::shared_ptr<TeamPrompts> prompts, bool compact, QWidget* parent);
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    // Wide form: the menu of the member's more button, below it.
    void showMemberMenu(const CompanyMember& member, const QRect& button);
    QWidget* invitationTile(const CompanyInvitation& invitation);
    QWidget* invitationCard(const CompanyInvitation& invitation);
    void addInvitationTrailing(QHBoxLayout* row, const CompanyInvitation& invitation, QWidget* owner);
    void run(QString operation, std::function<QCoro::Task<void>()> work);
    // One change of the team's: a failure is shown after `failed` with its reason; otherwise
    // `changed` marks what it touched stale and `done` is shown.
    QCoro::Task<void> applyChange(std::function<QCoro::Task<void>()> change, QString failed, std::function<void()> changed,
        QString done);
    // Fetches each listed member's stored picture once; a picture that cannot be read keeps the
    // initial.
    void fetchAvatars(const QList<CompanyMember>& members);
    QCoro::Task<void> fetchAvatar(QString address);

    ProviderContainer& m_account;
    std::shared_ptr<TeamPrompts> m_prompts;
    bool m_compact;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    QLabel* m_membersTitle;
    QPushButton* m_invite;
    QToolButton* m_refresh = nullptr;
    QVBoxLayout* m_members;
    TeamMemberListModel* m_memberModel;
    ItemListView* m_memberList;
    QWidget* m_pendingSection;
    QLabel* m_pendingTitle;
    QVBoxLayout* m_pending;
    std::optional<QList<CompanyMember>> m_lastMembers;
    std::optional<QList<CompanyInvitation>> m_lastInvitations;
    AsyncGuard m_guard;
    bool m_rebuildQueued = false;
    QSet<QString> m_requestedAvatars;
};

class TeamManagementCompactView : public TeamManagementView {
    Q_OBJECT
public:
    // The confirmations as sheets (showConfirmDialog), the form and the code as bottom sheets.
    static std::shared_ptr<TeamPrompts> defaultPrompts();
    TeamManagementCompactView(ProviderContainer& account, std::shared_ptr<TeamPrompts> prompts, QWidget* parent = nullptr);
};

} // namespace quorvane

#include "team/ui/TeamManagementView.h"

#include "core/auth/AccountError.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ItemListView.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "team/api/TeamProviders.h"
#include "team/logic/TeamFormat.h"
#include "team/ui/RoleBadge.h"
#include "team/ui/TeamDialogs.h"
#include "team/ui/TeamMemberDelegate.h"
#include "team/ui/TeamMemberListModel.h"
#include "team/ui/TeamSharedTexts.h"
#include "team/ui/TeamWidgets.h"

#include <QEvent>
#include <QImage>
#include <QUrl>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr TextPair kMembers{"Team Members", "Членове на екипа"};
constexpr TextPair kNoMembers{"No team members yet", "Все още няма членове на екипа"};
constexpr TextPair kPending{"Pending Invitations", "Чакащи покани"};
constexpr TextPair kNoPending{"No pending invitations", "Няма чакащи покани"};
constexpr TextPair kRemoveQuestionStart{"Are you sure you want to remove ", "Сигурни ли сте, че искате да премахнете "};
constexpr TextPair kRemoveQuestionEnd{" from the team?", " от екипа?"};
constexpr TextPair kRevoke{"Revoke Invitation", "Отмени поканата"};
constexpr TextPair kRevokeQuestion{"Are you sure you want to revoke the invitation for ", "Сигурни ли сте, че искате да отмените поканата за "};
constexpr TextPair kRevoked{"Invitation revoked", "Поканата е отменена"};
constexpr TextPair kRoleFailed{"Failed to update role: ", "Ролята не може да се промени: "};
constexpr TextPair kRemoveFailed{"Failed to remove member: ", "Членът не може да бъде премахнат: "};
constexpr TextPair kRevokeFailed{"Failed to revoke invitation: ", "Поканата не може да бъде отменена: "};
constexpr TextPair kInviteFailed{"Failed to create invitation: ", "Поканата не можа да бъде създадена: "};
constexpr TextPair kExpires{"Expires ", "Изтича "};
constexpr TextPair kCode{"Code: ", "Код: "};

QString displayName(const CompanyMember& member, const AppStrings& s)
{
    return member.name && !member.name->isEmpty() ? *member.name : s(commonTexts::user);
}

QFrame* card(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("teamCard"));
    frame->setStyleSheet(QStringLiteral("#teamCard { border: 1px solid %1; border-radius: 12px; }")
                             .arg(cssColor(themeOf(parent).scheme.outlineVariant)));
    return frame;
}

QWidget* stateBox(const QString& name, char16_t glyph, const QString& text, bool error, QWidget* parent)
{
    auto* box = card(parent);
    box->setObjectName(name);
    auto* layout = new QHBoxLayout(box);
    auto* icon = new MaterialIconLabel(glyph, 24, box);
    const ColorScheme& scheme = themeOf(parent).scheme;
    icon->setColor(error ? scheme.error : scheme.onSurfaceVariant);
    layout->addWidget(icon);
    auto* label = plainTextLabel(text, box);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; }").arg(name, cssColor(scheme.outlineVariant)));
    return box;
}

QWidget* spinner(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("teamLoading"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(160);
    return bar;
}

void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

QString errorTextOf(const std::exception_ptr& error)
{
    return withoutExceptionPrefix(failureText(error));
}

// Keeps the last list read, so that a refresh shows it instead of a spinner, and adds the
// section's error, spinner or empty state (objects "<name>Error", "<name>Empty"); true when the
// kept list has rows to show.
template <typename Row>
bool addTeamListState(QVBoxLayout* section, const AsyncValue<QList<Row>>& read, std::optional<QList<Row>>& last,
    const QString& name, char16_t emptyGlyph, const QString& emptyText, QWidget* parent)
{
    if (read.hasValue())
        last = read.value();
    if (read.hasError()) {
        section->addWidget(stateBox(name + QStringLiteral("Error"), materialIcon::error, errorTextOf(read.error()), true, parent));
        return false;
    }
    if (!last) {
        section->addWidget(spinner(parent), 0, Qt::AlignHCenter);
        return false;
    }
    if (last->isEmpty()) {
        section->addWidget(stateBox(name + QStringLiteral("Empty"), emptyGlyph, emptyText, false, parent));
        return false;
    }
    return true;
}
} // namespace

bool canManageMember(const std::optional<CompanyMember>& self, const CompanyMember& member)
{
    if (!self || (self->role != u"owner" && self->role != u"admin"))
        return false;
    return member.role != u"owner" && member.userId != self->userId;
}

namespace {
// The wide form: alert dialogs; the member actions come in their sheet all the same.
class DialogTeamPrompts : public TeamPrompts {
public:
    QCoro::Task<bool> confirm(QWidget* context, QString title, QString message, QString confirm) override
    {
        return askAlertConfirmation(context, title, message, confirm);
    }
    QCoro::Task<std::optional<std::pair<QString, QString>>> askInvitation(QWidget* context) override
    {
        return askInviteTeamMember(context);
    }
    QCoro::Task<void> showInvitationSent(QWidget* context, QString code, QString email) override
    {
        return showInvitationSentDialog(context, code, email);
    }
    void showMessage(QWidget* context, QString text, bool error) override { showTeamMessage(context, text, error); }
    QCoro::Task<std::optional<QString>> chooseMemberAction(QWidget* context, QString role) override
    {
        return quorvane::chooseMemberAction(context, role);
    }
};

// The compact form: the confirmations as sheets (showConfirmDialog), the form and the code as
// bottom sheets.
class SheetTeamPrompts : public DialogTeamPrompts {
public:
    QCoro::Task<bool> confirm(QWidget* context, QString title, QString message, QString confirm) override
    {
        const std::optional<bool> answer = co_await showConfirmDialog(context, title, message, confirm);
        co_return answer == true;
    }
    QCoro::Task<std::optional<std::pair<QString, QString>>> askInvitation(QWidget* context) override
    {
        return askInviteTeamMemberSheet(context);
    }
    QCoro::Task<void> showInvitationSent(QWidget* context, QString code, QString email) override
    {
        return showInvitationSentSheet(context, code, email);
    }
};
} // namespace

std::shared_ptr<TeamPrompts> TeamManagementView::defaultPrompts()
{
    return std::make_shared<DialogTeamPrompts>();
}

std::shared_ptr<TeamPrompts> TeamManagementCompactView::defaultPrompts()
{
    return std::make_shared<SheetTeamPrompts>();
}

TeamManagementView::TeamManagementView(ProviderContainer& account, std::shared_ptr<TeamPrompts> prompts, QWidget* parent)
    : TeamManagementView(account, std::move(prompts), false, parent)
{
}

TeamManagementCompactView::TeamManagementCompactView(ProviderContainer& account, std::shared_ptr<TeamPrompts> prompts, QWidget* parent)
    : TeamManagementView(account, std::move(prompts), true, parent)
{
    setObjectName(QStringLiteral("teamManagementCompactView"));
}

TeamManagementView::TeamManagementView(ProviderContainer& account, std::shared_ptr<TeamPrompts> prompts, bool compact, QWidget* parent)
    : QWidget(parent), m_account(account), m_prompts(std::move(prompts)), m_compact(compact)
{
    setObjectName(QStringLiteral("teamManagementView"));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    auto* column = new QWidget(page);
    if (!m_compact)
        column->setMaximumWidth(800);
    outer->addWidget(column);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(12);
    m_membersTitle = plainTextLabel(column);
    setHeadingLook(m_membersTitle);
    // The desktop's pull-to-refresh: a failed load of either list is tried again from here.
    m_refresh = iconToolButton(QStringLiteral("teamRefresh"), materialIcon::refresh, themeOf(this).scheme.primary, QString(), column);
    connect(m_refresh, &QToolButton::clicked, this, &TeamManagementView::refreshTeamData);
    if (m_compact) {
        // The invite control leads the list, filled and at the right.
        m_invite = variantButton(QStringLiteral("inviteTeamMember"), QString(), "filled", column);
        m_invite->setIcon(materialIconOf(materialIcon::personAdd, themeOf(this).scheme.onPrimary, 18));
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        actions->addWidget(m_refresh);
        actions->addWidget(m_invite);
        layout->addLayout(actions);
        layout->addWidget(m_membersTitle);
    } else {
        auto* header = new QHBoxLayout;
        header->addWidget(m_membersTitle, 1);
        header->addWidget(m_refresh);
        m_invite = variantButton(QStringLiteral("inviteTeamMember"), QString(), "text", column);
        m_invite->setIcon(materialIconOf(materialIcon::personAdd, themeOf(this).scheme.primary, 18));
        header->addWidget(m_invite);
        layout->addLayout(header);
    }
    connect(m_invite, &QPushButton::clicked, this, &TeamManagementView::startInvitation);
    m_members = new QVBoxLayout;
    m_members->setSpacing(m_compact ? 8 : 0);
    layout->addLayout(m_members);
    m_memberModel = new TeamMemberListModel(this);
    m_memberList = new ItemListView(column);
    m_memberList->setObjectName(QStringLiteral("membersList"));
    m_memberList->setModel(m_memberModel);
    m_memberList->setItemDelegate(new TeamMemberDelegate(m_compact ? TeamMemberDelegate::Form::card : TeamMemberDelegate::Form::row,
                                                         m_memberList));
    m_memberList->setFitsContents(true);
    if (m_compact) {
        m_memberList->setItemGap(8);
    } else {
        // Inside the list's frame, a divider with room on both sides between two rows.
        m_memberList->setItemMargins(QMargins(9, 9, 9, 9));
        m_memberList->setItemGap(15);
    }
    m_memberList->hide();
    layout->addWidget(m_memberList);
    connect(m_memberList, &ItemListView::tapped, this, [this](const QModelIndex& index, int area) {
        const CompanyMember member = m_memberModel->memberAt(index.row());
        if (!index.data(TeamMemberListModel::manageableRole).toBool())
            return;
        if (m_compact)
            openMemberActions(member);
        else if (area == TeamMemberDelegate::more)
            showMemberMenu(member, m_memberList->areaRect(index, area));
    });
    m_pendingSection = new QWidget(column);
    auto* pendingLayout = new QVBoxLayout(m_pendingSection);
    pendingLayout->setContentsMargins(0, 16, 0, 0);
    m_pendingTitle = plainTextLabel(m_pendingSection);
    setHeadingLook(m_pendingTitle);
    pendingLayout->addWidget(m_pendingTitle);
    m_pending = new QVBoxLayout;
    m_pending->setSpacing(m_compact ? 12 : 0);
    pendingLayout->addLayout(m_pending);
    layout->addWidget(m_pendingSection);
    layout->addStretch(1);
    scroll->setWidget(page);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scroll);

    const auto queue = [this] { runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); }); };
    m_subscriptions.push_back(m_account.listen(teamMembersProvider, queue));
    m_subscriptions.push_back(m_account.listen(pendingInvitationsProvider, queue));
    m_subscriptions.push_back(m_account.listen(currentCompanyMemberProvider, queue));
    rebuild();
}

TeamManagementView::~TeamManagementView() = default;

void TeamManagementView::refreshTeamData()
{
    m_account.invalidate(teamMembersProvider);
    m_account.invalidate(pendingInvitationsProvider);
    m_account.invalidate(currentCompanyMemberProvider);
}

void TeamManagementView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

void TeamManagementView::rebuild()
{
    const AppStrings& s = AppStrings::of(this);
    m_membersTitle->setText(s(kMembers));
    m_invite->setText(s(teamSharedTexts::inviteTeamMember));
    m_refresh->setToolTip(s(TextPair{"Refresh", "Обнови"}));
    m_pendingTitle->setText(s(kPending));

    const AsyncValue<std::optional<CompanyMember>>& own = m_account.read(currentCompanyMemberProvider);
    const std::optional<CompanyMember> self = own.hasValue() ? own.value() : std::nullopt;
    const bool manager = self && (self->role == u"owner" || self->role == u"admin");
    m_invite->setVisible(manager);
    m_pendingSection->setVisible(manager);

    clear(m_members);
    const bool listed = addTeamListState(m_members, m_account.read(teamMembersProvider), m_lastMembers, QStringLiteral("members"),
        materialIcon::people, s(kNoMembers), this);
    if (listed) {
        m_memberModel->setMembers(*m_lastMembers, self);
        fetchAvatars(*m_lastMembers);
    }
    m_memberList->setVisible(listed);

    clear(m_pending);
    if (!manager)
        return;
    if (!addTeamListState(m_pending, m_account.read(pendingInvitationsProvider), m_lastInvitations, QStringLiteral("invitations"),
            materialIcon::mail, s(kNoPending), this))
        return;
    if (m_compact) {
        for (const CompanyInvitation& invitation : *m_lastInvitations)
            m_pending->addWidget(invitationCard(invitation));
    } else {
        auto* list = card(this);
        list->setObjectName(QStringLiteral("invitationsList"));
        auto* listLayout = new QVBoxLayout(list);
        for (qsizetype i = 0; i < m_lastInvitations->size(); ++i) {
            if (i > 0) {
                auto* divider = new QFrame(list);
                divider->setFrameShape(QFrame::HLine);
                listLayout->addWidget(divider);
            }
            listLayout->addWidget(invitationTile(m_lastInvitations->at(i)));
        }
        m_pending->addWidget(list);
    }
}

void TeamManagementView::showMemberMenu(const CompanyMember& member, const QRect& button)
{
    const AppStrings& s = AppStrings::of(this);
    auto* menu = new QMenu(m_memberList);
    menu->setObjectName(QStringLiteral("memberMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (member.role == u"member") {
        QAction* promote = menu->addAction(s(teamSharedTexts::promoteToAdmin));
        promote->setObjectName(QStringLiteral("promoteToAdmin"));
        connect(promote, &QAction::triggered, this, [this, member] { changeMemberRole(member, QStringLiteral("admin")); });
    }
    if (member.role == u"admin") {
        QAction* demote = menu->addAction(s(teamSharedTexts::demoteToMember));
        demote->setObjectName(QStringLiteral("demoteToMember"));
        connect(demote, &QAction::triggered, this, [this, member] { changeMemberRole(member, QStringLiteral("member")); });
    }
    menu->addSeparator();
    QAction* remove = menu->addAction(s(commonTexts::remove));
    remove->setObjectName(QStringLiteral("removeMember"));
    connect(remove, &QAction::triggered, this, [this, member] { confirmAndRemoveMember(member); });
    menu->popup(m_memberList->viewport()->mapToGlobal(button.bottomLeft()));
}

void TeamManagementView::openMemberActions(const CompanyMember& member)
{
    run(QStringLiteral("memberActions"), [this, member]() -> QCoro::Task<void> {
        const auto ticket = m_guard.ticket();
        const QString role = member.role;
        const std::optional<QString> action = co_await m_prompts->chooseMemberAction(this, role);
        // The sheet has closed before the chosen action starts.
        if (!ticket || !action)
            co_return;
        if (*action == u"remove")
            confirmAndRemoveMember(member);
        else if (*action == u"admin" || *action == u"member")
            changeMemberRole(member, *action);
    });
}

QWidget* TeamManagementView::invitationTile(const CompanyInvitation& invitation)
{
    const AppStrings& s = AppStrings::of(this);
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("invitation_") + invitation.id);
    auto* row = new QHBoxLayout(tile);
    auto* icon = new MaterialIconLabel(materialIcon::mail, 24, tile);
    icon->setColor(themeOf(this).scheme.primary);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->addWidget(plainTextLabel(invitation.invitedEmail, tile));
    const Instant now = m_account.read(backendClientProvider).clock().now();
    auto* subtitle = plainTextLabel(s(kExpires) + formatInvitationExpiry(invitation.expiresAt, now, s.language()) + QStringLiteral(" - ")
            + s(kCode) + invitation.inviteCode,
        tile);
    subtitle->setObjectName(QStringLiteral("invitationSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.onSurfaceVariant)));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    addInvitationTrailing(row, invitation, tile);
    return tile;
}

QWidget* TeamManagementView::invitationCard(const CompanyInvitation& invitation)
{
    const AppStrings& s = AppStrings::of(this);
    auto* box = card(this);
    box->setObjectName(QStringLiteral("invitation_") + invitation.id);
    box->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; }")
                           .arg(box->objectName(), cssColor(themeOf(this).scheme.outlineVariant)));
    auto* row = new QHBoxLayout(box);
    auto* icon = new MaterialIconLabel(materialIcon::mail, 24, box);
    icon->setColor(themeOf(this).scheme.primary);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* email = plainTextLabel(box);
    email->setText(email->fontMetrics().elidedText(invitation.invitedEmail, Qt::ElideRight, 220));
    email->setToolTip(invitation.invitedEmail);
    texts->addWidget(email);
    auto* codeRow = new QHBoxLayout;
    auto* code = plainTextLabel(s(kCode) + invitation.inviteCode, box);
    code->setObjectName(QStringLiteral("invitationCode"));
    code->setFont(QFont(QStringLiteral("monospace")));
    codeRow->addWidget(code);
    const Instant now = m_account.read(backendClientProvider).clock().now();
    auto* expiry = plainTextLabel(formatInvitationExpiry(invitation.expiresAt, now, s.language()), box);
    expiry->setObjectName(QStringLiteral("invitationExpiry"));
    expiry->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.onSurfaceVariant)));
    codeRow->addWidget(expiry);
    codeRow->addStretch(1);
    texts->addLayout(codeRow);
    row->addLayout(texts, 1);
    addInvitationTrailing(row, invitation, box);
    return box;
}

void TeamManagementView::addInvitationTrailing(QHBoxLayout* row, const CompanyInvitation& invitation, QWidget* owner)
{
    row->addWidget(new RoleBadge(invitation.role == u"admin" ? QStringLiteral("admin") : QStringLiteral("member"), owner));
    auto* revoke = iconToolButton(QStringLiteral("revokeInvitation"), materialIcon::close, themeOf(this).scheme.error,
        AppStrings::of(this)(kRevoke), owner);
    connect(revoke, &QToolButton::clicked, this, [this, invitation] { confirmAndRevokeInvitation(invitation); });
    row->addWidget(revoke);
}

void TeamManagementView::fetchAvatars(const QList<CompanyMember>& members)
{
    for (const CompanyMember& member : members) {
        const QString address = member.avatarUrl.value_or(QString()).trimmed();
        const QUrl url(address);
        if (address.isEmpty() || m_requestedAvatars.contains(address) || (url.scheme() != u"https" && url.scheme() != u"http"))
            continue;
        m_requestedAvatars.insert(address);
        run(QStringLiteral("teamMemberAvatar"), [this, address] { return fetchAvatar(address); });
    }
}

QCoro::Task<void> TeamManagementView::fetchAvatar(QString address)
{
    const auto ticket = m_guard.ticket();
    QImage picture;
    try {
        BackendRequest request;
        request.method = "GET";
        request.url = QUrl(address);
        auto send = m_account.read(backendClientProvider).send(std::move(request));
        const BackendResponse response = co_await std::move(send);
        if (response.statusCode == 200)
            picture = QImage::fromData(response.body);
    } catch (...) {
        // The initial stays.
    }
    if (!ticket || picture.isNull())
        co_return;
    // A few times the circle is enough for any screen's scale.
    if (picture.width() > 160 || picture.height() > 160)
        picture = picture.scaled(160, 160, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    m_memberModel->setAvatar(address, std::move(picture));
}

void TeamManagementView::run(QString operation, std::function<QCoro::Task<void>()> work)
{
    startOwnedTask(m_guard.ticket(), std::move(operation), std::move(work));
}

QCoro::Task<void> TeamManagementView::applyChange(std::function<QCoro::Task<void>()> change, QString failed,
    std::function<void()> changed, QString done)
{
    const auto ticket = m_guard.ticket();
    std::exception_ptr failure;
    try {
        co_await change();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!ticket)
        co_return;
    if (failure) {
        m_prompts->showMessage(this, failed + errorTextOf(failure), true);
        co_return;
    }
    changed();
    m_prompts->showMessage(this, done, false);
}

void TeamManagementView::changeMemberRole(const CompanyMember& member, const QString& role)
{
    run(QStringLiteral("changeMemberRole"), [this, member, role]() -> QCoro::Task<void> {
        const AppStrings& s = AppStrings::of(this);
        const QString name = displayName(member, s);
        const QString label = joinedRoleLabel(role, s.language());
        const QString failed = s(kRoleFailed);
        const QString done = s.isEnglish() ? QStringLiteral("Updated %1 to %2").arg(name, label)
                                           : QStringLiteral("Ролята на %1 е променена на %2").arg(name, label);
        const std::function<QCoro::Task<void>()> change = [this, member, role] {
            return m_account.read(teamRepositoryProvider).updateMemberRole(member.id, role);
        };
        const std::function<void()> changed = [this] { m_account.invalidate(teamMembersProvider); };
        co_await applyChange(change, failed, changed, done);
    });
}

void TeamManagementView::confirmAndRemoveMember(const CompanyMember& member)
{
    run(QStringLiteral("removeMember"), [this, member]() -> QCoro::Task<void> {
        const auto ticket = m_guard.ticket();
        const AppStrings& s = AppStrings::of(this);
        const QString name = displayName(member, s);
        // Named, not temporaries of the co_await expression: g++ 12 may destroy those twice.
        const QString title = s(commonTexts::remove);
        const QString question = s(kRemoveQuestionStart) + name + s(kRemoveQuestionEnd);
        const bool yes = co_await m_prompts->confirm(this, title, question, title);
        if (!ticket || !yes)
            co_return;
        const QString failed = s(kRemoveFailed);
        const QString done = s.isEnglish() ? QStringLiteral("Removed %1 from team").arg(name)
                                           : QStringLiteral("%1 е премахнат от екипа").arg(name);
        const std::function<QCoro::Task<void>()> change = [this, member] {
            return m_account.read(teamRepositoryProvider).removeMember(member.id);
        };
        const std::function<void()> changed = [this] { m_account.invalidate(teamMembersProvider); };
        co_await applyChange(change, failed, changed, done);
    });
}

void TeamManagementView::confirmAndRevokeInvitation(const CompanyInvitation& invitation)
{
    run(QStringLiteral("revokeInvitation"), [this, invitation]() -> QCoro::Task<void> {
        const auto ticket = m_guard.ticket();
        const AppStrings& s = AppStrings::of(this);
        const QString title = s(kRevoke);
        const QString question = s(kRevokeQuestion) + invitation.invitedEmail + u'?';
        const bool yes = co_await m_prompts->confirm(this, title, question, title);
        if (!ticket || !yes)
            co_return;
        const QString failed = s(kRevokeFailed);
        const QString done = s(kRevoked);
        const std::function<QCoro::Task<void>()> change = [this, invitation] {
            return m_account.read(teamRepositoryProvider).revokeInvitation(invitation.id);
        };
        const std::function<void()> changed = [this] { m_account.invalidate(pendingInvitationsProvider); };
        co_await applyChange(change, failed, changed, done);
    });
}

void TeamManagementView::startInvitation()
{
    run(QStringLiteral("inviteTeamMember"), [this]() -> QCoro::Task<void> {
        const auto ticket = m_guard.ticket();
        const std::optional<std::pair<QString, QString>> form = co_await m_prompts->askInvitation(this);
        if (!ticket || !form)
            co_return;
        const AppStrings& s = AppStrings::of(this);
        std::optional<InvitationResult> result;
        std::exception_ptr failure;
        try {
            const QString email = form->first;
            const QString role = form->second;
            result = co_await m_account.read(teamRepositoryProvider).createInvitation(email, role);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!ticket)
            co_return;
        if (!result) {
            m_prompts->showMessage(this, s(kInviteFailed) + errorTextOf(failure), true);
            co_return;
        }
        if (const auto* error = std::get_if<InvitationResultError>(&*result)) {
            m_prompts->showMessage(this, error->error, true);
            co_return;
        }
        m_account.invalidate(pendingInvitationsProvider);
        const QString code = std::get<InvitationResultSuccess>(*result).inviteCode;
        const QString email = form->first;
        co_await m_prompts->showInvitationSent(this, code, email);
    });
}

} // namespace quorvane

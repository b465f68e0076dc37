#include "team/ui/TeamDialogs.h"

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "team/ui/TeamWidgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr TextPair kCancel{"Cancel", "Отказ"};
constexpr TextPair kInviteTitle{"Invite Team Member", "Покани член на екипа"};
constexpr TextPair kEmail{"Email Address", "Имейл адрес"};
constexpr TextPair kEmailHint{"colleague@company.com", "kolega@firma.bg"};
constexpr TextPair kRole{"Role", "Роля"};
constexpr TextPair kMember{"Member", "Член"};
constexpr TextPair kAdmin{"Admin", "Администратор"};
constexpr TextPair kAdminInfo{"Admins can invite and manage team members", "Администраторите могат да канят и управляват членове на екипа"};
constexpr TextPair kMemberInfo{"Members can view and edit company data", "Членовете могат да преглеждат и редактират данни на компанията"};
constexpr TextPair kSend{"Send Invitation", "Изпрати покана"};
constexpr TextPair kSent{"Invitation Sent", "Поканата е изпратена"};
constexpr TextPair kCreatedFor{"Invitation created for ", "Поканата е създадена за "};
constexpr TextPair kShare{"Share this code with the user:", "Споделете този код с потребителя:"};
constexpr TextPair kCopy{"Copy code", "Копирай кода"};
constexpr TextPair kCopied{"Code copied!", "Кодът е копиран!"};
constexpr TextPair kDone{"Done", "Готово"};

QDialog* dialogFor(QWidget* context, const QString& name)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    return dialog;
}
} // namespace

QCoro::Task<bool> askAlertConfirmation(QWidget* context, QString title, QString message, QString confirmLabel)
{
    const AppStrings& s = AppStrings::of(context);
    QDialog* dialog = dialogFor(context, QStringLiteral("teamConfirmDialog"));
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto* text = new QLabel(message, dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    addDialogFooter(dialog, layout, QStringLiteral("teamConfirmCancel"), s(kCancel), QStringLiteral("teamConfirmAccept"), confirmLabel);
    if (auto* accept = dialog->findChild<QPushButton*>(QStringLiteral("teamConfirmAccept")))
        accept->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                                  .arg(cssColor(themeOf(context).scheme.error), cssColor(themeOf(context).scheme.onError)));
    co_return co_await openAndAwait(dialog) == QDialog::Accepted;
}

InviteMemberDialog::InviteMemberDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("inviteMemberDialog"));
    const AppStrings& s = AppStrings::of(parent);
    setWindowTitle(s(kInviteTitle));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(s(kInviteTitle), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(new QLabel(s(kEmail), this));
    m_email = new QLineEdit(this);
    m_email->setObjectName(QStringLiteral("inviteEmail"));
    m_email->setPlaceholderText(s(kEmailHint));
    layout->addWidget(m_email);
    layout->addWidget(new QLabel(s(kRole), this));
    auto* roles = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    for (const auto& [value, label] : {std::pair{"member", kMember}, std::pair{"admin", kAdmin}}) {
        auto* button = variantButton(QStringLiteral("inviteRole_") + QString::fromLatin1(value), s(label), "outlined", this);
        button->setCheckable(true);
        button->setChecked(m_role == QLatin1String(value));
        group->addButton(button);
        connect(button, &QPushButton::clicked, this, [this, role = QString::fromLatin1(value)] {
            m_role = role;
            showRole();
        });
        roles->addWidget(button, 1);
    }
    group->setExclusive(true);
    layout->addLayout(roles);
    auto* info = new QLabel(this);
    info->setObjectName(QStringLiteral("inviteRoleInfo"));
    info->setWordWrap(true);
    layout->addWidget(info);
    addDialogFooter(this, layout, QStringLiteral("inviteCancel"), s(kCancel), QStringLiteral("inviteSend"), s(kSend));
    // Send closes only with a usable address.
    if (auto* sendButton = findChild<QPushButton*>(QStringLiteral("inviteSend"))) {
        sendButton->disconnect(this);
        connect(sendButton, &QPushButton::clicked, this, &InviteMemberDialog::send);
    }
    showRole();
}

void InviteMemberDialog::showRole()
{
    const AppStrings& s = AppStrings::of(parentWidget());
    if (auto* info = findChild<QLabel*>(QStringLiteral("inviteRoleInfo")))
        info->setText(s(m_role == u"admin" ? kAdminInfo : kMemberInfo));
}

void InviteMemberDialog::send()
{
    const QString email = m_email->text().trimmed();
    if (email.isEmpty() || !email.contains(u'@'))
        return;
    m_result = std::pair{email, m_role};
    accept();
}

QCoro::Task<std::optional<std::pair<QString, QString>>> askInviteTeamMember(QWidget* context)
{
    auto* dialog = new InviteMemberDialog(context ? context->window() : nullptr);
    dialog->setModal(true);
    QPointer<InviteMemberDialog> guard(dialog);
    const int code = co_await openAndAwait(dialog);
    std::optional<std::pair<QString, QString>> result = guard && code == QDialog::Accepted ? guard->result() : std::nullopt;
    if (guard)
        guard->deleteLater();
    co_return result;
}

QCoro::Task<void> showInvitationSentDialog(QWidget* context, QString code, QString email)
{
    const AppStrings& s = AppStrings::of(context);
    QDialog* dialog = dialogFor(context, QStringLiteral("invitationSentDialog"));
    dialog->setWindowTitle(s(kSent));
    auto* layout = new QVBoxLayout(dialog);
    auto* titleRow = new QHBoxLayout;
    auto* check = new MaterialIconLabel(materialIcon::checkCircle, 24, dialog);
    check->setColor(QColor(0x2E, 0x7D, 0x32));
    titleRow->addWidget(check);
    auto* title = new QLabel(s(kSent), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);
    layout->addWidget(new QLabel(s(kCreatedFor) + email, dialog));
    layout->addWidget(new QLabel(s(kShare), dialog));
    auto* box = new QFrame(dialog);
    box->setObjectName(QStringLiteral("invitationCodeBox"));
    box->setStyleSheet(QStringLiteral("#invitationCodeBox { background: %1; border-radius: 8px; }")
                           .arg(cssColor(themeOf(context).scheme.surfaceVariant)));
    auto* boxRow = new QHBoxLayout(box);
    auto* codeLabel = new QLabel(code, box);
    codeLabel->setObjectName(QStringLiteral("invitationSentCode"));
    QFont big(QStringLiteral("monospace"));
    big.setPixelSize(28);
    big.setBold(true);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    codeLabel->setFont(big);
    codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxRow->addWidget(codeLabel, 1);
    auto* copy = iconToolButton(QStringLiteral("copyInvitationCode"), teamIcons::contentCopy, themeOf(context).scheme.primary, s(kCopy), box);
    QObject::connect(copy, &QToolButton::clicked, dialog, [dialog, code, copied = s(kCopied)] {
        QApplication::clipboard()->setText(code);
        showSnackMessage(dialog, copied);
    });
    boxRow->addWidget(copy);
    layout->addWidget(box);
    auto* done = variantButton(QStringLiteral("invitationSentDone"), s(kDone), "filled", dialog);
    QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(done, 0, Qt::AlignRight);
    co_await openAndAwait(dialog);
}

} // namespace quorvane

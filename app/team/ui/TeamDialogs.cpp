#include "team/ui/TeamDialogs.h"

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "team/ui/InviteMemberDialog.h"
#include "team/ui/TeamDialogsParts.h"
#include "team/ui/TeamSharedTexts.h"
#include "team/ui/TeamWidgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using teamDialogsParts::dragHandle;
using teamDialogsParts::kAdmin;
using teamDialogsParts::kAdminInfo;
using teamDialogsParts::kCopied;
using teamDialogsParts::kCopy;
using teamDialogsParts::kCreatedFor;
using teamDialogsParts::kEmailHint;
using teamDialogsParts::kMember;
using teamDialogsParts::kMemberInfo;
using teamDialogsParts::kRemoveFromTeam;
using teamDialogsParts::kSent;
using teamDialogsParts::kShare;

// The new code in large monospace letters with its copy button.
QFrame* invitationCodeBox(QWidget* context, QWidget* owner, const QString& code)
{
    const AppStrings& s = AppStrings::of(context);
    auto* box = new QFrame(owner);
    box->setObjectName(QStringLiteral("invitationCodeBox"));
    box->setStyleSheet(QStringLiteral("#invitationCodeBox { background: %1; border-radius: 8px; }")
                           .arg(cssColor(themeOf(context).scheme.surfaceVariant)));
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(16, 16, 16, 16);
    auto* codeLabel = plainTextLabel(code, box);
    codeLabel->setObjectName(QStringLiteral("invitationSentCode"));
    QFont big(QStringLiteral("monospace"));
    big.setPixelSize(28);
    big.setBold(true);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    codeLabel->setFont(big);
    codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxRow->addWidget(codeLabel, 1);
    auto* copy = iconToolButton(QStringLiteral("copyInvitationCode"), materialIcon::contentCopy, themeOf(context).scheme.primary, s(kCopy), box);
    QObject::connect(copy, &QToolButton::clicked, box, [box, code, copied = s(kCopied)] {
        QApplication::clipboard()->setText(code);
        showSnackMessage(box, copied);
    });
    boxRow->addWidget(copy);
    return box;
}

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
    auto* heading = plainTextLabel(title, dialog);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto* text = plainTextLabel(message, dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    addDialogFooter(dialog, layout, QStringLiteral("teamConfirmCancel"), s(commonTexts::cancel), QStringLiteral("teamConfirmAccept"), confirmLabel);
    if (auto* accept = dialog->findChild<QPushButton*>(QStringLiteral("teamConfirmAccept")))
        accept->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                                  .arg(cssColor(themeOf(context).scheme.error), cssColor(themeOf(context).scheme.onError)));
    co_return co_await openAndAwait(dialog) == QDialog::Accepted;
}

std::optional<QString> usableInvitationEmail(const QString& typed)
{
    const QString email = typed.trimmed();
    if (email.isEmpty() || !email.contains(u'@'))
        return std::nullopt;
    return email;
}

InvitationForm::InvitationForm(QWidget* owner, QWidget* context, QBoxLayout* layout, bool tiles)
    : QObject(owner), m_context(context)
{
    const AppStrings& s = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    layout->addWidget(plainTextLabel(s(commonTexts::emailAddress), owner));
    m_email = new QLineEdit(owner);
    m_email->setObjectName(QStringLiteral("inviteEmail"));
    m_email->setPlaceholderText(s(kEmailHint));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_email->addAction(materialIconOf(materialIcon::mail, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    layout->addWidget(m_email);
    m_emailError = plainTextLabel(owner);
    m_emailError->setObjectName(QStringLiteral("inviteEmailError"));
    m_emailError->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    m_emailError->hide();
    layout->addWidget(m_emailError);
    // A message about an address goes once the address is changed.
    connect(m_email, &QLineEdit::textChanged, m_emailError, &QLabel::hide);
    layout->addWidget(plainTextLabel(s(teamSharedTexts::role), owner));
    auto* roles = new QHBoxLayout;
    roles->setSpacing(tiles ? 12 : 0);
    auto* group = new QButtonGroup(owner);
    group->setExclusive(true);
    for (const auto& [value, label, glyph] : {std::tuple{"member", kMember, materialIcon::personOutline},
             std::tuple{"admin", kAdmin, materialIcon::adminPanelSettings}}) {
        auto* button = variantButton(QStringLiteral("inviteRole_") + QString::fromLatin1(value), s(label), "outlined", owner);
        button->setCheckable(true);
        button->setChecked(m_role == QLatin1String(value));
        button->setProperty("roleValue", QString::fromLatin1(value));
        button->setProperty("roleGlyph", int(glyph));
        if (tiles)
            button->setMinimumHeight(72);
        else
            button->setProperty("segment", true);
        group->addButton(button);
        m_roles.append(button);
        connect(button, &QPushButton::clicked, this, [this, role = QString::fromLatin1(value)] {
            m_role = role;
            showRole();
        });
        roles->addWidget(button, 1);
    }
    layout->addLayout(roles);
    m_description = plainTextLabel(owner);
    m_description->setObjectName(QStringLiteral("inviteRoleInfo"));
    m_description->setWordWrap(true);
    m_description->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    layout->addWidget(m_description);
    showRole();
}

void InvitationForm::showRole()
{
    const AppTheme& theme = themeOf(m_context);
    for (QPushButton* button : m_roles) {
        const bool chosen = button->property("roleValue").toString() == m_role;
        button->setChecked(chosen);
        // The chosen role carries a check in place of its own icon.
        button->setIcon(materialIconOf(chosen ? materialIcon::check : char16_t(button->property("roleGlyph").toInt()),
            chosen ? theme.scheme.primary : theme.scheme.onSurfaceVariant, 18));
    }
    m_description->setText(AppStrings::of(m_context)(m_role == u"admin" ? kAdminInfo : kMemberInfo));
}

std::optional<std::pair<QString, QString>> InvitationForm::result() const
{
    const std::optional<QString> email = usableInvitationEmail(m_email->text());
    if (!email)
        return std::nullopt;
    return std::pair{*email, m_role};
}

std::optional<std::pair<QString, QString>> InvitationForm::submit()
{
    std::optional<std::pair<QString, QString>> chosen = result();
    if (!chosen) {
        const AppStrings& s = AppStrings::of(m_context);
        m_emailError->setText(m_email->text().trimmed().isEmpty() ? s(TextPair{"Enter your email address.", "Въведете имейл адреса си."})
                                                                  : s(TextPair{"Enter a valid email address.", "Въведете валиден имейл адрес."}));
        m_emailError->show();
    }
    return chosen;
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

QCoro::Task<std::optional<std::pair<QString, QString>>> askInviteTeamMemberSheet(QWidget* context)
{
    if (!context)
        co_return std::nullopt;
    AppBottomSheet::Options options;
    options.title = AppStrings::of(context)(teamSharedTexts::inviteTeamMember);
    options.showCancelButton = true;
    const std::optional<QVariant> value = co_await showAppBottomSheet(context, new InviteMemberSheet(context), options);
    const QStringList pair = value ? value->toStringList() : QStringList();
    if (pair.size() != 2)
        co_return std::nullopt;
    co_return std::pair{pair.at(0), pair.at(1)};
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
    auto* title = plainTextLabel(s(kSent), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);
    layout->addWidget(plainTextLabel(s(kCreatedFor) + email, dialog));
    layout->addWidget(plainTextLabel(s(kShare), dialog));
    layout->addWidget(invitationCodeBox(context, dialog, code));
    auto* done = variantButton(QStringLiteral("invitationSentDone"), s(commonTexts::done), "filled", dialog);
    QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(done, 0, Qt::AlignRight);
    co_await openAndAwait(dialog);
}

QCoro::Task<void> showInvitationSentSheet(QWidget* context, QString code, QString email)
{
    if (!context)
        co_return;
    const AppStrings& s = AppStrings::of(context);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("invitationSentSheet"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* check = new MaterialIconLabel(materialIcon::checkCircle, 48, content);
    check->setColor(QColor(0x2E, 0x7D, 0x32));
    layout->addWidget(check, 0, Qt::AlignHCenter);
    auto* title = plainTextLabel(s(kSent), content);
    setHeadingLook(title);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* createdFor = plainTextLabel(s(kCreatedFor) + email, content);
    createdFor->setWordWrap(true);
    createdFor->setAlignment(Qt::AlignCenter);
    layout->addWidget(createdFor);
    layout->addWidget(plainTextLabel(s(kShare), content), 0, Qt::AlignHCenter);
    layout->addWidget(invitationCodeBox(context, content, code));
    auto* done = variantButton(QStringLiteral("invitationSentDone"), s(commonTexts::done), "filled", content);
    done->setMinimumHeight(48);
    QObject::connect(done, &QPushButton::clicked, content, [content] {
        if (AppBottomSheet* sheet = enclosingSheet(content))
            sheet->done(true);
    });
    layout->addWidget(done);
    AppBottomSheet::Options options;
    options.showCloseButton = false;
    co_await showAppBottomSheet(context, content, options);
}

QCoro::Task<std::optional<QString>> chooseMemberAction(QWidget* context, QString role)
{
    if (!context)
        co_return std::nullopt;
    const AppStrings& s = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("memberActionsSheet"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dragHandle(context, content), 0, Qt::AlignHCenter);
    const auto entry = [&](const char* name, char16_t glyph, const QString& text, const QString& value, bool danger) {
        auto* button = new QPushButton(text, content);
        button->setObjectName(QString::fromLatin1(name));
        button->setFlat(true);
        button->setMinimumHeight(48);
        button->setIcon(materialIconOf(glyph, danger ? theme.scheme.error : theme.scheme.onSurface, 22));
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 12px; color: %1; }")
                                  .arg(cssColor(danger ? theme.scheme.error : theme.scheme.onSurface)));
        QObject::connect(button, &QPushButton::clicked, content, [content, value] {
            if (AppBottomSheet* sheet = enclosingSheet(content))
                sheet->done(value);
        });
        layout->addWidget(button);
    };
    if (role == u"member")
        entry("memberActionPromote", materialIcon::arrowUpward, s(teamSharedTexts::promoteToAdmin), QStringLiteral("admin"), false);
    if (role == u"admin")
        entry("memberActionDemote", materialIcon::arrowDownward, s(teamSharedTexts::demoteToMember), QStringLiteral("member"), false);
    entry("memberActionRemove", materialIcon::personRemove, s(kRemoveFromTeam), QStringLiteral("remove"), true);
    AppBottomSheet::Options options;
    options.showCloseButton = false;
    const std::optional<QVariant> value = co_await showAppBottomSheet(context, content, options);
    if (!value)
        co_return std::nullopt;
    co_return value->toString();
}

} // namespace quorvane

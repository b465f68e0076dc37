/*
 * Two front ends for inviting a member, a dialog and a bottom-sheet page, both built around an
 * `InvitationForm` that also checks the input. Either `send()` asks the form to submit and ends
 * only when a pair comes back. The dialog keeps that pair for `result()`, while the sheet passes
 * it to the sheet around it.
 */
#include "team/ui/InviteMemberDialog.h"

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "team/ui/TeamDialogs.h"
#include "team/ui/TeamDialogsParts.h"
#include "team/ui/TeamSharedTexts.h"
#include "team/ui/TeamWidgets.h"

#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using teamDialogsParts::dragHandle;
using teamDialogsParts::kSend;

} // namespace

InviteMemberDialog::InviteMemberDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("inviteMemberDialog"));
    // Wide enough for the address and the two role segments side by side.
    setMinimumWidth(440);
    const AppStrings& s = AppStrings::of(parent);
    setWindowTitle(s(teamSharedTexts::inviteTeamMember));
    auto* layout = new QVBoxLayout(this);
    auto* title = plainTextLabel(s(teamSharedTexts::inviteTeamMember), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    m_form = new InvitationForm(this, parent ? parent : this, layout, false);
    addDialogFooter(this, layout, QStringLiteral("inviteCancel"), s(commonTexts::cancel), QStringLiteral("inviteSend"), s(kSend));
    // Send closes only with a usable address.
    if (auto* sendButton = findChild<QPushButton*>(QStringLiteral("inviteSend"))) {
        // Drops what the footer connected from this button to the dialog, so that a click reaches
        // the dialog only through `send()` and cannot close it with an unusable address.
        sendButton->disconnect(this);
        connect(sendButton, &QPushButton::clicked, this, &InviteMemberDialog::send);
    }
}

void InviteMemberDialog::send()
{
    // An empty result leaves the dialog open for another attempt, and `result()` stays empty.
    m_result = m_form->submit();
    if (m_result)
        accept();
}

// Starts without a parent; `context` serves for look-ups such as the texts.
InviteMemberSheet::InviteMemberSheet(QWidget* context)
{
    setObjectName(QStringLiteral("inviteMemberSheet"));
    const AppStrings& s = AppStrings::of(context);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(dragHandle(context, this), 0, Qt::AlignHCenter);
    m_form = new InvitationForm(this, context, layout, true);
    auto* send = variantButton(QStringLiteral("inviteSend"), s(kSend), "filled", this);
    send->setMinimumHeight(48);
    connect(send, &QPushButton::clicked, this, &InviteMemberSheet::send);
    layout->addSpacing(8);
    layout->addWidget(send);
}

void InviteMemberSheet::send()
{
    const std::optional<std::pair<QString, QString>> result = m_form->submit();
    if (!result)
        return;
    // The order is the contract with the receiver of the sheet's result: e-mail first, role
    // second. Outside a sheet the pair is dropped.
    if (AppBottomSheet* sheet = enclosingSheet(this))
        sheet->done(QStringList{result->first, result->second});
}

} // namespace quorvane

/*
 * Shows platform admins the pending company claims as cards and lets them approve or reject each
 * one. The account's providers hold the data: the view listens to the admin flag and the claim
 * list, and rebuild recreates the list area from their current state. A card button opens a
 * prompt, and a confirmed answer goes through runClaimAction, which calls the service and then
 * invalidates the claim provider, so the decided claim is not removed from the list by hand.
 * Waiting steps hold a ticket of m_guard, since the view can be closed while a dialog or request
 * is open.
 */
#include "team/ui/CompanyVerificationView.h"

#include "core/auth/AccountError.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "team/api/TeamProviders.h"
#include "team/logic/TeamFormat.h"
#include "team/ui/TeamDialogs.h"
#include "team/ui/TeamWidgets.h"

#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr TextPair kNotAdmin{"Only platform admins can review company claims.",
    "Само платформени администратори могат да преглеждат заявките за компании."};
constexpr TextPair kEmpty{"No pending company verification claims", "Няма чакащи заявки за проверка на компании"};
constexpr TextPair kVatClaim{"VAT claim: ", "Заявка за ДДС: "};
constexpr TextPair kRequester{"Requester", "Заявител"};
constexpr TextPair kCreated{"Created", "Създадена"};
constexpr TextPair kApproveTitle{"Approve VAT claim", "Одобри заявката за ДДС"};
constexpr TextPair kRejectTitle{"Reject VAT claim", "Отхвърли заявката за ДДС"};
constexpr TextPair kReason{"Reason (optional)", "Причина (незадължително)"};
constexpr TextPair kReasonHint{"Duplicate company, invalid requester, etc.", "Дублирана фирма, невалиден заявител и др."};
constexpr TextPair kApproved{"Company approved", "Компанията е одобрена"};
constexpr TextPair kRejected{"Company rejected", "Компанията е отхвърлена"};

// Used for failures and for the notice to non-admins alike, so both appear in the theme's error
// colour.
QWidget* messageView(const QString& text, QWidget* parent)
{
    auto* label = plainTextLabel(text, parent);
    label->setObjectName(QStringLiteral("verificationMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(24, 24, 24, 24);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(parent).scheme.error)));
    return label;
}

// An empty value is drawn as a dash, which lets callers pass an empty string for missing data
// instead of leaving the row out.
QWidget* infoRow(char16_t glyph, const QString& label, const QString& value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new MaterialIconLabel(glyph, 18, row);
    icon->setColor(themeOf(parent).scheme.onSurfaceVariant);
    layout->addWidget(icon);
    auto* name = plainTextLabel(label + QStringLiteral(": "), row);
    QFont semi = name->font();
    semi.setWeight(QFont::DemiBold);
    name->setFont(semi);
    layout->addWidget(name);
    auto* text = plainTextLabel(value.isEmpty() ? QStringLiteral("—") : value, row);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    return row;
}

// A missing time gives an empty string, which infoRow turns into a dash. Otherwise the pattern
// pads with zeros: the fifth of March at 9:07 starts with 05.03 and ends with 09:07.
QString createdText(const std::optional<Instant>& created)
{
    if (!created)
        return QString();
    return sofiaWallDateTime(Instant::fromUtcMicros(created->microsSinceEpoch())).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}
} // namespace

// Supplies the real dialogs and messages. The view reaches them only through the Prompts object
// given to its constructor, so other functions can take their place.
CompanyVerificationView::Prompts CompanyVerificationView::defaultPrompts()
{
    Prompts prompts;
    prompts.confirmApproval = [](QWidget* context, const CompanyVerificationClaim& claim) {
        const AppStrings& s = AppStrings::of(context);
        // Both values go into a single arg call, which fills the markers in one pass. With a
        // company named "A%2" and the number "X1" the text reads "Approve A%2 and set X1"; two
        // chained calls would also replace the marker inside the name and give "AX1".
        const QString message = s.isEnglish()
            ? QStringLiteral("Approve %1 and set %2 as the verified VAT number?").arg(claim.companyName, claim.claimedVatNumber)
            : QStringLiteral("Да се одобри ли %1 и да се зададе ли %2 като проверен номер по ДДС?").arg(claim.companyName, claim.claimedVatNumber);
        return askAlertConfirmation(context, s(kApproveTitle), message, s(commonTexts::approve));
    };
    // The result has three cases: no value when the dialog is cancelled, an empty string when it
    // is confirmed without a reason, and otherwise the trimmed text. Callers must tell the first
    // two apart, because an empty reason still rejects the claim.
    prompts.askRejectionReason = [](QWidget* context) -> QCoro::Task<std::optional<QString>> {
        const AppStrings& s = AppStrings::of(context);
        auto* dialog = new QDialog(context ? context->window() : nullptr);
        dialog->setObjectName(QStringLiteral("rejectClaimDialog"));
        dialog->setModal(true);
        dialog->setWindowTitle(s(kRejectTitle));
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(plainTextLabel(s(kRejectTitle), dialog));
        layout->addWidget(plainTextLabel(s(kReason), dialog));
        auto* reason = new QPlainTextEdit(dialog);
        reason->setObjectName(QStringLiteral("rejectReason"));
        reason->setPlaceholderText(s(kReasonHint));
        // Leaves room for about four lines: with a line spacing of 16 pixels the height is 16 * 4
        // + 12 = 76.
        reason->setFixedHeight(reason->fontMetrics().lineSpacing() * 4 + 12);
        layout->addWidget(reason);
        addDialogFooter(dialog, layout, QStringLiteral("rejectCancel"), s(commonTexts::cancel), QStringLiteral("rejectConfirm"), s(commonTexts::reject));
        // The dialog is a child of the window and is destroyed with it, possibly during the await.
        // The QPointer then turns null, which also covers the reason field, a child of the dialog.
        QPointer<QDialog> guard(dialog);
        const int code = co_await openAndAwait(dialog);
        std::optional<QString> result;
        if (guard && code == QDialog::Accepted)
            result = reason->toPlainText().trimmed();
        // The field goes with its dialog as soon as it closed.
        if (guard)
            guard->deleteLater();
        co_return result;
    };
    prompts.showMessage = showTeamMessage;
    return prompts;
}

// Builds the fixed frame, a refresh button above a scrolling list, and leaves all content and the
// button's text to rebuild.
CompanyVerificationView::CompanyVerificationView(ProviderContainer& account, Prompts prompts, QWidget* parent)
    : QWidget(parent), m_account(account), m_prompts(std::move(prompts))
{
    setObjectName(QStringLiteral("companyVerificationView"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    m_refresh = variantButton(QStringLiteral("verificationRefresh"), QString(), "text", this);
    m_refresh->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.primary, 18));
    // The button only marks the claims as out of date. The new state comes back through the
    // listener registered below, which queues a rebuild.
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_account.invalidate(pendingCompanyClaimsProvider); });
    top->addWidget(m_refresh);
    layout->addLayout(top);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    m_list = new QVBoxLayout(page);
    m_list->setSpacing(16);
    scroll->setWidget(page);
    layout->addWidget(scroll, 1);

    // Both listeners share the m_rebuildQueued flag and put the rebuild off to a later turn, so
    // the widgets are not replaced in the middle of a provider's notification.
    const auto queue = [this] { runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); }); };
    m_subscriptions.push_back(m_account.listen(isPlatformAdminProvider, queue));
    m_subscriptions.push_back(m_account.listen(pendingCompanyClaimsProvider, queue));
    // The first fill is made directly, so the view has content without waiting for a provider to
    // change.
    rebuild();
}

CompanyVerificationView::~CompanyVerificationView() = default;

// Card and message texts are set when their widgets are created, so a language change recreates
// them all.
void CompanyVerificationView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

// Empties the list and fills it with exactly one kind of content: a spinner, a message, the empty
// notice or the cards. The admin state is settled first, and the claims are read here only for an
// admin.
void CompanyVerificationView::rebuild()
{
    const AppStrings& s = AppStrings::of(this);
    m_refresh->setText(s(commonTexts::refresh));
    // Taking an item out of the layout does not delete its widget, so both are released
    // separately. The widget goes through deleteLater because one of its own signals may still be
    // running. Items without a widget, such as the stretch added at the end, are only deleted.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const auto spinner = [this] {
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("verificationLoading"));
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedWidth(160);
        m_list->addWidget(bar, 0, Qt::AlignHCenter);
    };
    const AsyncValue<bool>& admin = m_account.read(isPlatformAdminProvider);
    // Loading and error are tested before value() is used, and the claims below follow the same
    // order.
    if (admin.isLoading()) {
        spinner();
    } else if (admin.hasError()) {
        m_list->addWidget(messageView(withoutExceptionPrefix(failureText(admin.error())), this));
    } else if (!admin.value()) {
        m_list->addWidget(messageView(s(kNotAdmin), this));
    } else {
        const AsyncValue<QList<CompanyVerificationClaim>>& claims = m_account.read(pendingCompanyClaimsProvider);
        if (claims.isLoading()) {
            spinner();
        } else if (claims.hasError()) {
            m_list->addWidget(messageView(withoutExceptionPrefix(failureText(claims.error())), this));
        } else if (claims.value().isEmpty()) {
            auto* empty = new QWidget(this);
            empty->setObjectName(QStringLiteral("noPendingClaims"));
            auto* emptyLayout = new QVBoxLayout(empty);
            auto* icon = new MaterialIconLabel(materialIcon::verified, 64, empty);
            icon->setColor(themeOf(this).scheme.onSurfaceVariant);
            emptyLayout->addWidget(icon, 0, Qt::AlignHCenter);
            auto* text = plainTextLabel(s(kEmpty), empty);
            text->setAlignment(Qt::AlignCenter);
            emptyLayout->addWidget(text);
            m_list->addWidget(empty);
        } else {
            for (const CompanyVerificationClaim& claim : claims.value())
                m_list->addWidget(claimCard(claim));
        }
    }
    // Takes up the spare height so the content stays at the top. It was removed with the other
    // items above, so repeated rebuilds do not pile up stretches.
    m_list->addStretch(1);
}

QWidget* CompanyVerificationView::claimCard(const CompanyVerificationClaim& claim)
{
    const AppStrings& s = AppStrings::of(this);
    const ColorScheme& scheme = themeOf(this).scheme;
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("claimCard"));
    // The cards share one object name, which the stylesheet selects by; this property tells which
    // company a card belongs to.
    card->setProperty("companyId", claim.companyId);
    card->setStyleSheet(QStringLiteral("#claimCard { border: 1px solid %1; border-radius: 12px; }").arg(cssColor(scheme.outlineVariant)));
    auto* layout = new QVBoxLayout(card);
    auto* header = new QHBoxLayout;
    auto* icon = new MaterialIconLabel(materialIcon::verifiedUser, 28, card);
    icon->setColor(scheme.primary);
    header->addWidget(icon);
    auto* titles = new QVBoxLayout;
    auto* name = plainTextLabel(claim.companyName, card);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    titles->addWidget(name);
    titles->addWidget(plainTextLabel(s(kVatClaim) + claim.claimedVatNumber, card));
    header->addLayout(titles, 1);
    auto* status = plainTextLabel(claimStatusText(claim.verificationStatus, s.language()), card);
    status->setObjectName(QStringLiteral("claimStatus"));
    // The badge uses one colour twice: at 12 percent opacity as the background and at full
    // strength for the text.
    QColor tint = scheme.primary;
    tint.setAlphaF(0.12);
    status->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; padding: 2px 8px; font-weight: 600; }")
                              .arg(cssColor(tint), cssColor(scheme.primary)));
    header->addWidget(status, 0, Qt::AlignTop);
    layout->addLayout(header);
    // Joins the name and e-mail that are present, in that order. With only one of them no bullet
    // appears, and with neither the joined text is empty, so infoRow draws a dash.
    QStringList requester;
    for (const auto& part : {claim.ownerName, claim.ownerEmail})
        if (part && !part->isEmpty())
            requester << *part;
    layout->addWidget(infoRow(materialIcon::person, s(kRequester), requester.join(QStringLiteral(" • ")), card));
    // A missing or blank address drops the whole row, unlike the requester and creation rows,
    // which stay and show a dash.
    if (claim.address && !claim.address->trimmed().isEmpty())
        layout->addWidget(infoRow(materialIcon::locationOn, s(commonTexts::address), *claim.address, card));
    layout->addWidget(infoRow(materialIcon::schedule, s(kCreated), createdText(claim.createdAt), card));
    auto* buttons = new QHBoxLayout;
    auto* approve = variantButton(QStringLiteral("approveClaim"), s(commonTexts::approve), "filled", card);
    approve->setIcon(materialIconOf(materialIcon::check, scheme.onPrimary, 18));
    // The claim is copied into the handler, because the reference points into the provider's list
    // and a reload can replace that list while the card still exists.
    connect(approve, &QPushButton::clicked, this, [this, claim] { confirmAndApproveClaim(claim); });
    buttons->addWidget(approve);
    auto* reject = variantButton(QStringLiteral("rejectClaim"), s(commonTexts::reject), "outlined", card);
    reject->setIcon(materialIconOf(materialIcon::close, scheme.error, 18));
    reject->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(cssColor(scheme.error)));
    connect(reject, &QPushButton::clicked, this, [this, claim] { askReasonAndRejectClaim(claim); });
    buttons->addWidget(reject);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return card;
}

// Shared end of both decisions: runs the action, then reports a failure or reloads the list and
// reports success. Both parameters are taken by value, so they stay in the coroutine frame until
// the action has finished.
QCoro::Task<void> CompanyVerificationView::runClaimAction(std::function<QCoro::Task<void>()> action, QString successText)
{
    const auto ticket = m_guard.ticket();
    // The account is held apart from the view, by its own reference and ticket. After the await
    // the view may be gone, and m_account could then no longer be read.
    ProviderContainer& account = m_account;
    const AsyncGuard::Ticket accountAlive = account.lifetimeTicket();
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed action leaves the list as it is. Its message needs the view, so it is dropped when
    // the view has been closed.
    if (failure) {
        if (ticket)
            m_prompts.showMessage(this, withoutExceptionPrefix(failureText(failure)), true);
        co_return;
    }
    // The list reloads even when the screen was closed meanwhile, while its account lasts.
    if (accountAlive)
        account.invalidate(pendingCompanyClaimsProvider);
    if (ticket)
        m_prompts.showMessage(this, successText, false);
}

void CompanyVerificationView::confirmAndApproveClaim(const CompanyVerificationClaim& claim)
{
    startOwnedTask(m_guard.ticket(), QStringLiteral("approveClaim"), [this, claim]() -> QCoro::Task<void> {
        // Taken before the prompt opens, so it shows afterwards whether the view outlived the
        // dialog. The members used below may be touched only if it did.
        const auto ticket = m_guard.ticket();
        const bool yes = co_await m_prompts.confirmApproval(this, claim);
        if (!ticket || !yes)
            co_return;
        CompanyVerificationService& service = m_account.read(companyVerificationServiceProvider);
        // Named, not temporaries of the co_await expression: g++ 12 may destroy those twice.
        std::function<QCoro::Task<void>()> action = [&service, id = claim.companyId] { return service.approveClaim(id); };
        // The text is fetched while the view is known to exist and handed on by value, so it is in
        // the language in use when the approval was confirmed.
        const QString success = AppStrings::of(this)(kApproved);
        co_await runClaimAction(std::move(action), success);
    });
}

void CompanyVerificationView::askReasonAndRejectClaim(const CompanyVerificationClaim& claim)
{
    startOwnedTask(m_guard.ticket(), QStringLiteral("rejectClaim"), [this, claim]() -> QCoro::Task<void> {
        const auto ticket = m_guard.ticket();
        const std::optional<QString> reason = co_await m_prompts.askRejectionReason(this);
        // Only a missing value stops here. An empty string passes, so the claim is rejected
        // without a stated reason.
        if (!ticket || !reason)
            co_return;
        CompanyVerificationService& service = m_account.read(companyVerificationServiceProvider);
        // The id and the reason are copied into the action, which runs later inside
        // runClaimAction. The service is held by reference and has to outlast that call.
        std::function<QCoro::Task<void>()> action = [&service, id = claim.companyId, reason = *reason] {
            return service.rejectClaim(id, reason);
        };
        const QString success = AppStrings::of(this)(kRejected);
        co_await runClaimAction(std::move(action), success);
    });
}

} // namespace quorvane

/*
 * Runs a tachograph sync on a click and shows the progress on the button itself. m_syncing and
 * m_compact decide the look: refresh() derives text, tooltip, icon and enabled state from them, so
 * a change to either flag must be followed by refresh(). runSync() holds m_syncing for the length
 * of the backend call and reports the outcome in a snack message.
 */
#include "tachograph/ui/TachoSyncButton.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "tachograph/data/TachoSync.h"
#include "tachograph/ui/TachoPageParts.h"

#include <QEvent>
#include <QPointer>

namespace quorvane {

namespace tachoSyncButtonTexts {
constexpr TextPair syncNow{"Sync now", "Синхронизирай сега"};
constexpr TextPair syncing{"Syncing...", "Синхронизиране..."};
constexpr TextPair syncTooltip{"Sync tachograph APIs", "Синхронизирай API на тахографа"};
constexpr TextPair syncingTooltip{"Syncing tachograph data", "Синхронизиране на данните от тахографа"};
constexpr TextPair failed{"Tachograph sync failed: ", "Синхронизирането на тахографа неуспешно: "};
} // namespace tachoSyncButtonTexts

TachoSyncButton::TachoSyncButton(ProviderContainer* account, std::function<void()> synced, QWidget* parent)
    : QPushButton(parent), m_account(account), m_synced(std::move(synced))
{
    setObjectName(QStringLiteral("tachoSyncButton"));
    // The member's role can change after the button is built, so visibility is worked out again on
    // each change. Without an account there is nothing to listen to and the button stays hidden.
    if (m_account)
        m_subscriptions.push_back(m_account->listen(currentCompanyMemberProvider, [this] { refresh(); }));
    connect(this, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("tachoSync"), [this] { return runSync(); });
    });
    refresh();
}

// Defined here because the header only forward-declares ProviderSubscription, and destroying the
// unique_ptrs needs the complete type.
TachoSyncButton::~TachoSyncButton() = default;

void TachoSyncButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
    QPushButton::changeEvent(event);
}

void TachoSyncButton::refresh()
{
    using namespace tachoSyncButtonTexts;
    setVisible(m_account && isTachoManager(*m_account));
    const AppStrings& s = AppStrings::of(this);
    if (m_compact) {
        setText(QString());
        setToolTip(s(m_syncing ? syncingTooltip : syncTooltip));
        setIcon(materialIconOf(m_syncing ? materialIcon::refresh : materialIcon::sync, palette().color(QPalette::ButtonText), 18));
    } else {
        setText(s(m_syncing ? syncing : syncNow));
        setToolTip(QString());
        setIcon(materialIconOf(m_syncing ? materialIcon::refresh : materialIcon::sync, palette().color(QPalette::ButtonText),
            m_syncing ? 16 : 18));
    }
    setEnabled(!m_syncing);
}

void TachoSyncButton::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    refresh();
}

QCoro::Task<void> TachoSyncButton::runSync()
{
    // The button can be destroyed while the request runs, so after the await no member may be
    // touched until `self` is found non-null.
    QPointer<TachoSyncButton> self(this);
    // Disabling the button stops clicks, but runSync() is public, so a second call during a run is
    // turned away here.
    if (!m_account || m_syncing)
        co_return;
    m_syncing = true;
    refresh();
    BackendClient& client = m_account->read(backendClientProvider);
    std::optional<TachoSyncResult> result;
    std::exception_ptr failure;
    try {
        result = co_await syncTachographNow(client);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_syncing = false;
    refresh();
    const AppStrings& s = AppStrings::of(this);
    // An empty result means the await threw, so `failure` is set on this path.
    if (!result) {
        showErrorSnackMessage(this, s(tachoSyncButtonTexts::failed) + failureText(failure));
        co_return;
    }
    if (m_synced)
        m_synced();
    showSnackMessage(this, tachoSyncDoneText(*result, s.language()));
}

} // namespace quorvane

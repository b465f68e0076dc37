/*
 * Shows either a waiting page, kept at index 0 of a stack, or one content page made for the
 * account's current company id. A change of that id runs follow(), which drops the old content and
 * builds new; a change in the truck list runs refreshText(), which only rewrites the summary
 * label. m_content and m_text are set and cleared together, so a null m_text tells refreshText()
 * that there is no label to fill.
 */
#include "fleet/ui/FleetOverviewHost.h"
#include "core/auth/AccountProviders.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetLiveLists.h"
#include "fleet/ui/FleetSharedViews.h"
#include "fleet/ui/dashboard/FleetDashboard.h"

#include <QEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvane {

FleetOverviewHost::FleetOverviewHost(ProviderContainer* account, AppRouter* router, QWidget* parent)
    : QWidget(parent), m_account(account), m_router(router)
{
    setObjectName(QStringLiteral("fleetOverviewHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(fleetWaitingPage(QStringLiteral("fleetOverviewWaiting")));
    layout->addWidget(m_pages);
    if (m_account) {
        m_subscriptions.push_back(m_account->listen(profileCompanyIdProvider, [this] { follow(); }));
        m_subscriptions.push_back(m_account->listen(fleetTrucksStreamProvider, [this] { refreshText(); }));
    }
    // The company may be known already, so the first state is read here. With no account or no
    // company, follow() returns early and the waiting page stays.
    follow();
}

FleetOverviewHost::~FleetOverviewHost() = default;

void FleetOverviewHost::follow()
{
    const std::optional<QString> company = m_account ? m_account->read(profileCompanyIdProvider) : std::nullopt;
    const QString now = company.value_or(QString());
    // The same id keeps the page already built, along with the dashboard's state.
    if (now == m_company && (m_content || now.isEmpty()))
        return;
    m_company = now;
    if (m_content) {
        // removeWidget() does not delete the page, so it is hidden and then deleted once control
        // is back in the event loop.
        m_pages->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
        // The label belongs to the old content and is destroyed with it.
        m_text = nullptr;
    }
    if (m_company.isEmpty()) {
        m_pages->setCurrentIndex(0);
        return;
    }
    // Another company gets a summary of its own, never the last one's.
    m_content = new QWidget;
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_text = new QLabel(m_content);
    m_text->setObjectName(QStringLiteral("fleetOverviewSummary"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    contentLayout->addWidget(m_text);
    contentLayout->addWidget(new FleetDashboardHost(m_account, m_router, m_company, m_content), 1);
    m_pages->addWidget(m_content);
    m_pages->setCurrentWidget(m_content);
    refreshFromScope(m_content);
    refreshText();
}

void FleetOverviewHost::refreshText()
{
    if (!m_text || !m_account)
        return;
    const AsyncValue<QList<Truck>>& state = m_account->read(fleetTrucksStreamProvider);
    // When the list has no value, the summary is made from an empty list.
    m_text->setText(fleetOverviewHtml(state.valueOrNull() ? *state.valueOrNull() : QList<Truck>(), AppStrings::of(this)));
}

void FleetOverviewHost::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refreshText();
    QWidget::changeEvent(event);
}

} // namespace quorvane

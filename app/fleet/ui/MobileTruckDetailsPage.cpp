/*
 * Shows one of three stacked views for a truck: a loading indicator, a missing or failed notice,
 * or the truck's content. Four provider subscriptions and the language change lead to the same
 * refresh(), which reads the providers again and picks the view, so no state is carried between
 * calls. The notice builds its widgets once without texts and fills them in retranslate(), where
 * it finds them by object name.
 */
#include "fleet/ui/MobileTruckDetailsPage.h"

#include "core/auth/AccountSession.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/ServiceDue.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetReload.h"
#include "fleet/ui/FleetAvailabilityWidgets.h"
#include "fleet/ui/FleetPageAccount.h"
#include "fleet/ui/FleetSectionTabBar.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/MobileTruckDetailsContent.h"
#include "fleet/ui/MobileTruckDetailsPageParts.h"
#include "fleet/ui/NextFullServiceCard.h"
#include "fleet/ui/RepairHistoryPanel.h"
#include "fleet/ui/TruckDetailsSectionView.h"
#include "fleet/ui/TruckDocumentsTab.h"
#include "fleet/ui/TruckFactCards.h"
#include "fleet/ui/TruckGpsLinkPanel.h"
#include "fleet/ui/inspector/VehicleSystemsPanel.h"
#include "fleet/ui/maintenance/MaintenanceActions.h"
#include "fleet/ui/maintenance/MaintenanceHistoryPanel.h"
#include "fleet/ui/maintenance/MaintenanceStatusPanels.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using mobileTruckDetailsPageParts::closer;
using mobileTruckDetailsPageParts::kTruckDetailsTitle;

} // namespace

// Widgets are made without texts here; retranslate() gives them their words, fonts and colours,
// both at the end of this constructor and on a language change.
TruckDetailsMissingPage::TruckDetailsMissingPage(AppRouter* router, QWidget* parent) : QWidget(parent), m_router(router)
{
    setObjectName(QStringLiteral("truckDetailsMissingPage"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(12);
    column->addStretch(1);
    auto* icon = new MaterialIconLabel(materialIcon::errorOutline, 48, body);
    icon->setObjectName(QStringLiteral("truckMissingIcon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = plainTextLabel(body);
    title->setObjectName(QStringLiteral("truckMissingTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    auto* text = plainTextLabel(body);
    text->setObjectName(QStringLiteral("truckMissingText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto* back = variantButton(QStringLiteral("truckMissingReturn"), QString(), "filled", body);
    // Without a router the button stays visible and a click does nothing.
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_router)
            m_router->go(QStringLiteral("/transport/fleet"));
    });
    column->addWidget(title);
    column->addWidget(text);
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(1);
    CompactPageScaffold::Options frame;
    frame.body = body;
    frame.onBack = closer(m_router);
    m_scaffold = new CompactPageScaffold(std::move(frame), m_router, nullptr, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
    // Must stay last: retranslate() uses m_scaffold and the results of findChild() unchecked, so
    // the scaffold has to exist and the body has to sit inside this page by now.
    retranslate();
}

// A value means the vehicle list failed to load; nullopt means the list loaded and the truck is
// not in it. The texts are rewritten at once.
void TruckDetailsMissingPage::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    retranslate();
}

void TruckDetailsMissingPage::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_scaffold->setTitle(strings(kTruckDetailsTitle));
    auto* title = findChild<QLabel*>(QStringLiteral("truckMissingTitle"));
    // The choice rests on whether an error is set, not on its text, so an empty error message
    // still gets the load failure title.
    title->setText(strings(m_error ? fleetTexts::truckDetailsLoadError : fleetTexts::truckNotFound));
    title->setFont(theme.font(TextStyleRole::titleLarge));
    findChild<QLabel*>(QStringLiteral("truckMissingText"))->setText(m_error ? *m_error : strings(fleetTexts::truckNotFoundText));
    findChild<MaterialIconLabel*>(QStringLiteral("truckMissingIcon"))->setColor(theme.scheme.error);
    auto* back = findChild<QPushButton*>(QStringLiteral("truckMissingReturn"));
    back->setText(strings(fleetTexts::returnToFleet));
    back->setIcon(materialIconOf(materialIcon::arrowBack, theme.scheme.onPrimary, 18));
}

void TruckDetailsMissingPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

MobileTruckDetailsPage::MobileTruckDetailsPage(PageContext context, QString truckId, TruckPageSection* section, QWidget* parent)
    : QWidget(parent), m_context(context), m_account(fleetAccount(context)),
      m_truckId(std::move(truckId))
{
    setObjectName(QStringLiteral("mobileTruckDetailsPage"));
    m_stack = new QStackedWidget(this);
    auto* spinnerHost = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerHost);
    auto* spinner = new QProgressBar(spinnerHost);
    spinner->setObjectName(QStringLiteral("mobileTruckLoading"));
    // An equal minimum and maximum of 0 makes Qt draw a busy indicator instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(140);
    spinnerLayout->addStretch(1);
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    spinnerLayout->addStretch(1);
    CompactPageScaffold::Options loading;
    loading.body = spinnerHost;
    loading.onBack = closer(m_context.router);
    // Made without a parent, as are the two pages below; addWidget() hands each of them to the
    // stack, which then owns it.
    m_loading = new CompactPageScaffold(std::move(loading), m_context.router, nullptr);
    m_stack->addWidget(m_loading);
    m_missing = new TruckDetailsMissingPage(m_context.router);
    m_stack->addWidget(m_missing);
    m_content = new MobileTruckDetailsContent(m_context, m_truckId, section);
    m_stack->addWidget(m_content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    if (m_account) {
        // The list of trucks decides which view is shown, and the other three providers call for
        // the same full refresh. The handles are members, so they are destroyed before QWidget
        // deletes the child widgets that refresh() writes to.
        m_subscriptions.push_back(m_account->listen(fleetTrucksStreamProvider, [this] { refresh(); }));
        m_subscriptions.push_back(m_account->listen(fleetMaintenanceOverviewProvider, [this] { refresh(); }));
        m_subscriptions.push_back(m_account->listen(truckMaintenanceWarningsProvider(m_truckId), [this] { refresh(); }));
        m_subscriptions.push_back(m_account->listen(fleetVehicleRowsProvider, [this] { refresh(); }));
    }
    refresh();
}

// Defined here because the header only forward declares ProviderSubscription, and destroying the
// unique_ptr handles needs the complete type.
MobileTruckDetailsPage::~MobileTruckDetailsPage() = default;

void MobileTruckDetailsPage::refresh()
{
    // Set before the account check, so the loading page has its title even when there is no
    // account to read from.
    m_loading->setTitle(AppStrings::of(this)(kTruckDetailsTitle));
    // Without an account the stack stays on the loading page, which was added first and is
    // therefore the current one.
    if (!m_account)
        return;
    const AsyncValue<QList<Truck>>& vehicles = m_account->read(fleetTrucksStreamProvider);
    // The error is tested before the value, so a failed list shows the notice even if the provider
    // still holds earlier vehicles.
    if (vehicles.hasError()) {
        m_missing->setError(failureText(vehicles.error()));
        m_stack->setCurrentWidget(m_missing);
        return;
    }
    // Neither an error nor a value yet: the list is still on its first load.
    if (!vehicles.hasValue()) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    const TruckPageData data = readTruckPageData(*m_account, m_truckId);
    if (!data.truck) {
        // Clears an error left by an earlier refresh; otherwise a truck that is not found would
        // still be reported as a load failure.
        m_missing->setError(std::nullopt);
        m_stack->setCurrentWidget(m_missing);
        return;
    }
    // The content gets its data before it is brought to the front, so it does not appear with old
    // figures.
    m_content->setData(data);
    m_stack->setCurrentWidget(m_content);
}

void MobileTruckDetailsPage::changeEvent(QEvent* event)
{
    // Renews the loading title and passes the data on again; the notice handles its own language
    // change.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

} // namespace quorvane

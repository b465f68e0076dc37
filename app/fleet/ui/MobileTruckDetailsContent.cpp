/*
 * Shows one vehicle on a narrow screen: a summary card, a tab bar and a stack holding one page per
 * section. The chosen section lives in the shared TruckPageSection; a tab press writes it there,
 * and its changed signal leads to showSection, which builds a page on first use and keeps it.
 * setData passes fresh figures to whatever has been built so far, and a newly built page is filled
 * by reading the data again. Recording maintenance and configuring schedules start from the "More"
 * sheet or from the cards of the history section.
 */
#include "fleet/ui/MobileTruckDetailsContent.h"

#include "core/auth/AccountSession.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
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
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/ui/FleetAvailabilityWidgets.h"
#include "fleet/ui/FleetPageAccount.h"
#include "fleet/ui/FleetSectionTabBar.h"
#include "fleet/ui/FleetTexts.h"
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
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using mobileTruckDetailsPageParts::closer;
using mobileTruckDetailsPageParts::kMobileActions;
using mobileTruckDetailsPageParts::kMobileRecordDetail;

} // namespace

// The section object is used without a null check, here and in the tab handler, so the caller must
// pass one that lives as long as this page. The account may be null; the page then opens without
// the parts that need it.
MobileTruckDetailsContent::MobileTruckDetailsContent(PageContext context, QString truckId, TruckPageSection* section,
    QWidget* parent)
    : QWidget(parent), m_context(context), m_account(fleetAccount(context)),
      m_truckId(std::move(truckId)), m_section(section)
{
    setObjectName(QStringLiteral("mobileTruckDetailsContent"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 8, 12, 0);
    column->setSpacing(8);
    m_summary = new MobileTruckSummaryCard(m_account, body);
    column->addWidget(m_summary);
    // The handler just stores the choice; the page itself follows through the changed signal, so a
    // change made elsewhere takes the same path.
    m_tabs = new FleetSectionTabBar(QStringLiteral("mobileTruckSection"),
        [this](const QVariant& value) { m_section->setMobile(MobileTruckDetailsTab(value.toInt())); }, body);
    column->addWidget(m_tabs);
    m_stack = new QStackedWidget(body);
    m_stack->setObjectName(QStringLiteral("mobileTruckSectionContent"));
    column->addWidget(m_stack, 1);

    auto* edit = iconToolButton(QStringLiteral("mobileTruckEdit"), materialIcon::edit, themeOf(this).scheme.onSurface, QString(), this);
    connect(edit, &QToolButton::clicked, this, [this] {
        if (m_context.router)
            m_context.router->go(QStringLiteral("/transport/fleet/edit/") + m_truckId);
    });
    auto* more = iconToolButton(QStringLiteral("mobileTruckMore"), materialIcon::moreHoriz, themeOf(this).scheme.onSurface,
        QString(), this);
    connect(more, &QToolButton::clicked, this,
        [this] { startOwnedTask(this, QStringLiteral("mobileTruckActions"), [this] { return showActions(); }); });
    // Without an account there is no notifier, and recordMaintenance and the history panel both
    // check for that.
    if (m_account) {
        m_maintenance = pageMaintenanceNotifier(this, *m_account);
    }
    CompactPageScaffold::Options frame;
    frame.body = body;
    frame.actions = {more, edit};
    frame.onBack = closer(m_context.router);
    frame.onRefresh = [this] { return pullToRefresh(); };
    m_scaffold = new CompactPageScaffold(std::move(frame), m_context.router, nullptr, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
    connect(m_section, &TruckPageSection::changed, this, &MobileTruckDetailsContent::showSection);
    // The tab items have to exist before showSection marks one of them as selected.
    retranslate();
    showSection();
}

MobileTruckDetailsContent::~MobileTruckDetailsContent() = default;

// Can be called at any time and repeatedly. Section widgets are null until their page has been
// built, hence the check before each one; data arriving earlier is not lost, because showSection
// reads it again after building. Data without a truck is ignored, so the page keeps showing the
// last known vehicle.
void MobileTruckDetailsContent::setData(const TruckPageData& data)
{
    if (!data.truck)
        return;
    m_data = data;
    m_scaffold->setTitle(data.truck->plateNumber);
    m_summary->setModel(data.model);
    // A null row tells the panel that there is no row for this vehicle.
    if (m_gps)
        m_gps->setRow(data.row ? &*data.row : nullptr);
    if (m_service)
        m_service->setFigures(data.maintenance, data.model, data.liveOdometerKm, data.today);
    // The history panel needs a truck to be constructed, so it is made here with the first data
    // rather than in showSection, which leaves only the column and a position for it. Later calls
    // update the same panel.
    if (m_historyColumn && m_account && m_maintenance) {
        if (!m_history) {
            m_history = new MaintenanceHistoryPanel(*m_account, *m_maintenance, *data.truck);
            // The remembered position lies right after the service card, so the panel lands above
            // the repair history added behind it. With an account that position is 2, and the
            // repair panel moves from 2 to 3.
            m_historyColumn->insertWidget(m_historyIndex, m_history);
        } else {
            m_history->setTruck(*data.truck);
        }
    }
    if (m_modelColumn && m_account) {
        // The narrow page records from its "More" sheet: the inspector offers no "Record service".
        if (!m_systems) {
            m_systems = new VehicleSystemsPanel(*m_account, *data.truck, {});
            // Position 0 puts the panel ahead of the stretch that already ends the column.
            m_modelColumn->insertWidget(0, m_systems);
        } else {
            m_systems->setTruck(*data.truck);
        }
    }
    if (m_status)
        m_status->setModel(data.model);
    if (m_tiles)
        m_tiles->setModel(data.model);
}

// Shared by the sheet, the status panel and the service card. It works with the truck and model of
// the last setData and does nothing while the account, the notifier or the truck is missing.
void MobileTruckDetailsContent::recordMaintenance()
{
    if (m_account && m_maintenance && m_data.truck)
        startRecordingMaintenance(this, *m_account, *m_maintenance, *m_data.truck, m_data.model);
}

void MobileTruckDetailsContent::configureSchedules()
{
    if (m_account)
        startConfiguringSchedules(this, *m_account, m_truckId);
}

// Opens a sheet with two entries and waits for the answer. Each button finishes the sheet with a
// short text value, and that value decides what runs afterwards; dismissing the sheet gives no
// value, and nothing runs.
QCoro::Task<void> MobileTruckDetailsContent::showActions()
{
    // The account may end (a sign-out) while the sheet is open: the chosen entry runs only while
    // both the page and the account live.
    AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this);
    if (m_account)
        alive = alive & m_account->lifetimeTicket();
    const AppStrings& strings = AppStrings::of(this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The label and its detail share one button as two lines of text. The references this lambda
    // captures are used only before the wait, while the value goes into the click handler as a
    // copy.
    const auto entry = [&](const char* name, const TextPair& label, const TextPair& detail, const QString& value) {
        QPushButton* button = variantButton(QString::fromLatin1(name), strings(label) + u"\n"_qs + strings(detail), "text", content);
        button->setMinimumHeight(56);
        connect(button, &QPushButton::clicked, content, [content, value] { finishEnclosingSheet(content, value); });
        column->addWidget(button);
    };
    // The values "record" and "configure" must match the comparisons after the wait; an unmatched
    // value would close the sheet without doing anything.
    entry("mobileTruckActionRecord", fleetSharedTexts::record, kMobileRecordDetail, QStringLiteral("record"));
    entry("mobileTruckActionConfigure", fleetSharedTexts::configure, fleetSharedTexts::maintenanceSchedules, QStringLiteral("configure"));
    AppBottomSheet::Options options;
    options.title = strings(kMobileActions);
    auto showing = showAppBottomSheet(this, content, options);
    const std::optional<QVariant> chosen = co_await std::move(showing);
    // The sheet has closed: the chosen entry runs on the page.
    if (!alive || !chosen)
        co_return;
    if (chosen->toString() == u"record")
        recordMaintenance();
    else if (chosen->toString() == u"configure")
        configureSchedules();
}

// Brings the page for the selected section to the front. On first use it builds the page, stores
// it in m_built under the tab's number and fills it; later visits show the same widget, so its
// scroll position and state remain.
void MobileTruckDetailsContent::showSection()
{
    // The two enums are converted through their numbers, so their values have to stay aligned.
    TruckDetailsTab tab = TruckDetailsTab(int(m_section->mobile()));
    // A section that is not on offer is shown as the overview, without changing the value stored
    // in m_section.
    if (!offeredTruckSections().contains(tab))
        tab = TruckDetailsTab::overview;
    m_tabs->setSelected(int(tab));
    QWidget* page = m_built.value(int(tab));
    if (!page) {
        // Made apart from the window: what the section writes as it is made is in the window's language.
        const AppStrings::BuildingIn building(this);
        const QString key = QStringLiteral("mobile-truck-") + enumName(MobileTruckDetailsTab(int(tab)));
        // The documents section goes into the stack directly, without the scroll area and margins
        // the other sections get. It receives the account and the truck id itself, and setData has
        // nothing to pass to it.
        if (tab == TruckDetailsTab::documents) {
            page = new TruckDocumentsTab(m_account, m_truckId, m_stack);
        } else {
            auto* content = new QWidget;
            auto* column = new QVBoxLayout(content);
            column->setContentsMargins(0, 4, 0, 16);
            column->setSpacing(12);
            if (tab == TruckDetailsTab::history) {
                if (m_account) {
                    m_status = new MaintenanceStatusPanel(*m_account, m_truckId, content);
                    connect(m_status, &MaintenanceStatusPanel::recordRequested, this, &MobileTruckDetailsContent::recordMaintenance);
                    column->addWidget(m_status);
                }
                m_service = new NextFullServiceCard(content);
                connect(m_service, &NextFullServiceCard::recordRequested, this, &MobileTruckDetailsContent::recordMaintenance);
                connect(m_service, &NextFullServiceCard::configureRequested, this, &MobileTruckDetailsContent::configureSchedules);
                column->addWidget(m_service);
                m_historyColumn = column;
                // Taken before the repair history is added, so that setData can insert the
                // maintenance history between the two.
                m_historyIndex = column->count();
                if (m_account)
                    column->addWidget(new RepairHistoryPanel(*m_account, m_truckId, content));
            } else if (tab == TruckDetailsTab::model) {
                // The column stays empty until setData, which has the truck the systems panel
                // needs.
                m_modelColumn = column;
            } else {
                m_tiles = new MaintenanceSummaryTiles(content);
                column->addWidget(m_tiles);
                column->addWidget(new TruckAvailabilityPanel(m_account, m_truckId, content));
                m_gps = new TruckGpsLinkPanel(m_account, m_context.router, true, content);
                column->addWidget(m_gps);
            }
            column->addStretch(1);
            auto* area = new QScrollArea(m_stack);
            area->setWidgetResizable(true);
            area->setFrameShape(QFrame::NoFrame);
            // The scroll area takes ownership of the content, which had no parent until now.
            area->setWidget(content);
            page = area;
        }
        page->setObjectName(key);
        m_built.insert(int(tab), page);
        m_stack->addWidget(page);
        // Runs after the section's pointers are set, so setData reaches the new widgets right away
        // instead of leaving them blank until the next update from outside. It refreshes the title
        // and the sections built earlier as well.
        if (m_account && tab != TruckDetailsTab::documents)
            setData(readTruckPageData(*m_account, m_truckId));
    }
    m_stack->setCurrentWidget(page);
}

// The last argument is true while the history tab is selected, judged at the moment of the pull.
// Nothing of the page is touched after the wait.
QCoro::Task<void> MobileTruckDetailsContent::pullToRefresh()
{
    auto task = reloadFleetVehicles(m_account, QPointer<QObject>(this), m_section->mobile() == MobileTruckDetailsTab::history);
    co_await std::move(task);
}

// Renews the tab names and the edit button's tooltip and icon colour. The button is looked up by
// its object name, so renaming it in the constructor would silently stop these updates.
void MobileTruckDetailsContent::retranslate()
{
    m_tabs->setItems(truckSectionItems(AppStrings::of(this)));
    if (auto* edit = findChild<QToolButton*>(QStringLiteral("mobileTruckEdit"))) {
        edit->setToolTip(AppStrings::of(this)(commonTexts::edit));
        edit->setIcon(materialIconOf(materialIcon::edit, themeOf(this).scheme.onSurface, 20));
    }
}

void MobileTruckDetailsContent::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quorvane

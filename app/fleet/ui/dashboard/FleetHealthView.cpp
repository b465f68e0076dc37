/*
 * Switches a company's dashboard between current health and cost analysis, and draws the health
 * page from lists that load independently. The host keeps one view at a time and gives it a
 * callback that asks for the other. In the health view a provider notification, a filter click or
 * a language change leads to rebuild(), which reads the providers again, keeps the last good lists
 * in members and replaces the whole content widget. The helpers that make the page's parts read
 * those members and parent their widgets to the current content, so they must run inside
 * rebuild(). Opening an item pushes its vehicle page and refreshes the lists after the return.
 */
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "domain/common/DomainRevisions.h"
#include "domain/fleet/FleetLiveLists.h"
#include "fleet/api/FleetGpsLinks.h"
#include "fleet/api/FleetHealthData.h"
#include "fleet/logic/FleetOperations.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/FleetVehicleRows.h"
#include "fleet/ui/DataSourceStatusLine.h"
#include "fleet/ui/FleetAvailabilitySummary.h"
#include "fleet/ui/dashboard/FleetDashboard.h"
#include "fleet/ui/dashboard/FleetDashboardParts.h"
#include "fleet/ui/dashboard/VehicleCostAnalysisView.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace healthTexts {
constexpr TextPair kCountsNote{"Counts show affected vehicles. Health reflects current conditions.",
    "Броят показва засегнатите МПС. Състоянието е към момента."};
constexpr TextPair kNoneInView{"No vehicles need attention in this view.", "Няма МПС, изискващи внимание в този изглед."};
constexpr TextPair kIncomplete{"No issues in the available data. Some sources are still unavailable.",
    "Няма проблеми в наличните данни. Някои източници все още не са достъпни."};
constexpr TextPair kNoLink{"No active saved GPS link. Open vehicle overview to manage the link.",
    "Няма активна запазена GPS връзка. Отворете прегледа на МПС, за да я управлявате."};
} // namespace healthTexts

// A failed source counts as busy just like a loading one, even when an older value of it is still
// held.
template<typename T>
bool busy(const AsyncValue<T>& state)
{
    return state.isLoading() || state.hasError();
}

// Joins the parts that the item has, and is empty when it has none. In English, a date of 5 March
// 2025 with 1499.6 km left gives "5 Mar 2025 · 1500 km remaining"; a negative remainder keeps its
// minus sign.
QString itemSubtitle(const FleetHealthItem& item, Language language)
{
    QStringList parts;
    if (item.date) {
        const QLocale locale(language == Language::english ? QLocale::English : QLocale::Bulgarian);
        parts.append(locale.toString(*item.date, QStringLiteral("d MMM yyyy")));
    }
    if (item.remainingKm) {
        const QString km = QString::number(qRound64(*item.remainingKm));
        parts.append(language == Language::english ? km + QStringLiteral(" km remaining")
                                                   : QStringLiteral("Остават ") + km + QStringLiteral(" км"));
    }
    if (item.kind == FleetAttentionKind::gps)
        parts.append(healthTexts::kNoLink.pick(language));
    return parts.join(QStringLiteral(" · "));
}

} // namespace

FleetDashboardHost::FleetDashboardHost(ProviderContainer* account, AppRouter* router, QString companyId, QWidget* parent)
    : QWidget(parent), m_account(account), m_router(router), m_companyId(std::move(companyId))
{
    setObjectName(QStringLiteral("fleetDashboardHost"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // m_showCosts is already false here, but with no view yet the early return does not apply and
    // the health view is built.
    showCostAnalysis(false);
}

// Replaces the current view by a new one, so filters and loaded lists held by the old view do not
// come back when the user returns to it. Asking for the view already shown changes nothing.
void FleetDashboardHost::showCostAnalysis(bool show)
{
    if (m_view && show == m_showCosts)
        return;
    m_showCosts = show;
    // The request usually comes from a button inside the view being replaced. Hiding it takes it
    // off the screen now, and deleteLater() keeps it alive until its click handler has returned.
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
    if (show)
        m_view = new VehicleCostAnalysisView(m_account, m_router, m_companyId, [this] { showCostAnalysis(false); }, this);
    else
        m_view = new FleetHealthView(m_account, m_router, m_companyId, [this] { showCostAnalysis(true); }, this);
    m_layout->addWidget(m_view);
    refreshFromScope(m_view);
}

FleetHealthView::FleetHealthView(ProviderContainer* account, AppRouter* router, QString companyId,
    std::function<void()> showCosts, QWidget* parent)
    : QWidget(parent), m_account(account), m_router(router), m_companyId(std::move(companyId)), m_showCosts(std::move(showCosts))
{
    setObjectName(QStringLiteral("fleetHealthView"));
    // The page keeps this refresh function, so it holds a guarded pointer and does nothing once
    // the view is gone.
    QPointer<FleetHealthView> self(this);
    m_body = dashboardScrollBody(this, QStringLiteral("fleet-health"), [self]() -> QCoro::Task<> {
        if (self)
            co_await self->refresh();
    });
    // A change in any of these five providers redraws the page. The subscriptions are owned by the
    // view and end with it. The operations snapshot has no status row of its own, but it takes
    // part in choosing the text for an empty list.
    if (m_account) {
        const auto later = [this] { rebuild(); };
        m_subscriptions.push_back(m_account->listen(fleetHealthTrucksProvider(m_companyId), later));
        m_subscriptions.push_back(m_account->listen(fleetHealthMaintenanceProvider(m_companyId), later));
        m_subscriptions.push_back(m_account->listen(fleetHealthDocumentsProvider(m_companyId), later));
        m_subscriptions.push_back(m_account->listen(fleetHealthGpsLinksProvider(m_companyId), later));
        m_subscriptions.push_back(m_account->listen(fleetOperationsSnapshotProvider, later));
    }
    // Draws the first page without waiting for data; without an account this is also where the
    // chips get their dashes.
    rebuild();
}

// Defined here because the header only declares ProviderSubscription, and destroying the
// unique_ptr members needs the complete type.
FleetHealthView::~FleetHealthView() = default;

QCoro::Task<void> FleetHealthView::refresh()
{
    if (!m_account)
        co_return;
    co_await refreshFleetHealth(*m_account, m_companyId);
}

// Does nothing without a router. The item's page goes on top of this view, which stays alive below
// it and gets a callback on the return.
void FleetHealthView::open(const FleetHealthItem& item)
{
    if (!m_router)
        return;
    m_openedRoute = fleetAttentionRoute(item);
    QPointer<FleetHealthView> self(this);
    openFleetAttentionItem(*m_router, item, this, [self] {
        // The refresh is left out when the view is gone or hidden by then, for example because the
        // navigation ended on another page.
        if (self && self->isVisible())
            startOwnedTask(self.data(), QStringLiteral("fleetHealthRefresh"), [self] { return self->refresh(); });
    });
}

// Waits for the return with a helper object that is the context of the connection and a child of
// `context`. If `context` is destroyed first, the helper and the connection go with it and
// `closed` does not run.
void openFleetAttentionItem(AppRouter& router, const FleetHealthItem& item, QObject* context, std::function<void()> closed)
{
    auto* watch = new QObject(context);
    AppRouter* shown = &router;
    // Connected before the push, so no navigation after it is missed. Navigations that leave
    // something to pop are passed over; the first one with nothing left to pop ends the wait.
    QObject::connect(shown, &AppRouter::navigated, watch, [watch, shown, closed = std::move(closed)] {
        if (shown->canPop())
            return;
        // Deferred, because the helper is the receiver of the signal being handled at this moment.
        watch->deleteLater();
        if (closed)
            closed();
    });
    router.push(fleetAttentionRoute(item));
}

// Redraws the whole page from the providers and the members. The order matters: the new content
// widget first, then the provider values, then the parts built from them.
void FleetHealthView::rebuild()
{
    // A call that arrives while a rebuild is running is dropped, not queued, which stops a
    // notification raised by the reads below from starting a second one inside the first.
    if (m_rebuilding || !m_body)
        return;
    m_rebuilding = true;
    // A rebuild can start from a chip or the "all" button inside the old content, so that content
    // is hidden now and deleted after the click handler has returned.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // m_content must point to the new widget before any helper is called, since they use it as the
    // parent of what they make.
    m_content = new QWidget;
    m_body->addWidget(m_content);
    auto* lines = new QVBoxLayout(m_content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    const AppStrings& strings = AppStrings::of(this);

    bool anyBusy = false;
    bool vehiclesLoading = false, vehiclesFailed = false;
    bool maintenanceLoading = false, maintenanceFailed = false;
    bool documentsLoading = false, documentsFailed = false;
    bool linksLoading = false, linksFailed = false;
    const FleetOperationsSnapshot* snapshot = nullptr;
    bool snapshotSettled = false;
    // Each member is overwritten only when its provider has a value. During a reload or after a
    // failure without one, the last good list stays on the page and the status row tells that it
    // is an earlier one.
    if (m_account) {
        const AsyncValue<QList<Truck>>& vehicles = m_account->read(fleetHealthTrucksProvider(m_companyId));
        if (const QList<Truck>* value = vehicles.valueOrNull())
            m_vehicles = *value;
        vehiclesLoading = vehicles.isLoading();
        vehiclesFailed = vehicles.hasError();
        const AsyncValue<QList<ServiceDueSummary>>& maintenance = m_account->read(fleetHealthMaintenanceProvider(m_companyId));
        if (const auto* value = maintenance.valueOrNull())
            m_maintenance = *value;
        maintenanceLoading = maintenance.isLoading();
        maintenanceFailed = maintenance.hasError();
        const AsyncValue<QList<TruckDocument>>& documents = m_account->read(fleetHealthDocumentsProvider(m_companyId));
        if (const auto* value = documents.valueOrNull())
            m_documents = *value;
        documentsLoading = documents.isLoading();
        documentsFailed = documents.hasError();
        const AsyncValue<std::optional<QSet<QString>>>& links = m_account->read(fleetHealthGpsLinksProvider(m_companyId));
        // There are two layers here: the provider may have no value, or a value that is an empty
        // optional. Both leave m_links as it was; an empty set, in contrast, is a real answer and
        // is stored.
        if (const auto* value = links.valueOrNull(); value && value->has_value())
            m_links = **value;
        linksLoading = links.isLoading();
        linksFailed = links.hasError();
        const AsyncValue<FleetOperationsSnapshot>& operations = m_account->read(fleetOperationsSnapshotProvider);
        // This points into the provider's state and is not a copy, so it is used within this call
        // and not kept in a member.
        snapshot = operations.valueOrNull();
        snapshotSettled = !busy(operations);
        // The operations snapshot is left out of this flag, because its state is handed on
        // separately as snapshotSettled.
        anyBusy = busy(vehicles) || busy(maintenance) || busy(documents) || busy(links);
    }

    QPointer<FleetHealthView> self(this);
    const std::function<void()> runRefresh = [self] {
        if (self)
            startOwnedTask(self.data(), QStringLiteral("fleetHealthRefresh"), [self] { return self->refresh(); });
    };
    lines->addLayout(makeHeader(runRefresh));
    lines->addWidget(new FleetAvailabilitySummary(m_account, m_router, m_content));

    // An unloaded list becomes an empty one here. Code that must tell the two apart asks
    // m_vehicles instead, as the chips do.
    const QList<Truck> vehicles = m_vehicles.value_or(QList<Truck>());
    // The day comes from the account's clock and the Sofia calendar, not from the machine's own
    // date. Without an account it is a null date.
    const QDate today = m_account ? sofiaCalendarDay(m_account->clock().now()) : QDate();
    // The items are built without the filter, so the chips keep their full counts while the list
    // below shows one kind.
    const QList<FleetHealthItem> items =
        buildFleetAttentionItems(m_documents, m_links, m_maintenance, vehicles, today);

    lines->addWidget(makeChips(items));
    auto* note = plainTextLabel(strings(healthTexts::kCountsNote), QStringLiteral("fleetHealthCountsNote"), m_content);
    note->setWordWrap(true);
    note->setEnabled(false);
    lines->addWidget(note);

    // One status row per source.
    const auto statusRow = [&](const char* name, TextPair label, bool loading, bool failed, bool previous,
                               std::function<void()> retry) {
        auto* row = new DataSourceStatusLine(QString::fromLatin1(name), std::move(retry), m_content);
        // `previous` tells the row that an earlier list is still held, so loading or failing does
        // not mean there is nothing on the page.
        row->setState(label, loading, failed, previous);
        lines->addWidget(row);
    };
    // The retry actions capture these copies and not the view, so they do not depend on its
    // members.
    ProviderContainer* account = m_account;
    const QString company = m_companyId;
    // The vehicles row retries with the full refresh of the page; the three rows after it renew
    // only what their own source needs.
    statusRow("fleetHealthVehiclesStatus", fleetSharedTexts::allVehicles, vehiclesLoading, vehiclesFailed, m_vehicles.has_value(),
        runRefresh);
    statusRow("fleetHealthMaintenanceStatus", TextPair{"Full Service due", "Предстоящо пълно обслужване"}, maintenanceLoading,
        maintenanceFailed, m_maintenance.has_value(), [account, company] {
            if (account) {
                // The revision is raised before the list is invalidated, so the reload starts with
                // the new revision in place.
                bumpRevision(*account, maintenanceRevisionProvider);
                account->invalidate(fleetHealthMaintenanceProvider(company));
            }
        });
    statusRow("fleetHealthDocumentsStatus", TextPair{"Document issues", "Проблеми с документи"}, documentsLoading,
        documentsFailed, m_documents.has_value(), [account, company] {
            if (account)
                account->invalidate(fleetHealthDocumentsProvider(company));
        });
    statusRow("fleetHealthLinksStatus", TextPair{"Missing GPS links", "Липсващи GPS връзки"}, linksLoading, linksFailed,
        m_links.has_value(), [account, company] {
            if (account) {
                // The vehicle rows are invalidated before the links, so the links are not reloaded
                // ahead of them.
                account->invalidate(fleetVehicleRowsProvider);
                account->invalidate(fleetHealthGpsLinksProvider(company));
            }
        });

    lines->addLayout(makeListHeading());
    // The filter is applied only at this point. With 3 vehicles due and 2 with document issues,
    // choosing documents lists 2 while the other chip still shows 3.
    const QList<QList<FleetHealthItem>> groups = groupFleetAttentionItems(items, m_filter);
    if (groups.isEmpty()) {
        FleetHealthSources sources;
        sources.vehicles = m_vehicles;
        sources.maintenance = m_maintenance;
        sources.documentsLoaded = m_documents.has_value();
        sources.linksLoaded = m_links.has_value();
        sources.anyLoadingOrFailed = anyBusy;
        sources.snapshot = snapshot;
        sources.snapshotSettled = snapshotSettled;
        // Starts from the cautious text and claims that nothing needs attention only when the
        // sources are complete. A complete but empty fleet gets the text for no vehicles instead.
        TextPair empty = healthTexts::kIncomplete;
        if (isFleetHealthComplete(sources))
            empty = vehicles.isEmpty() ? fleetSharedTexts::noTrucksYet : healthTexts::kNoneInView;
        auto* line = plainTextLabel(strings(empty), QStringLiteral("fleetHealthEmpty"), m_content);
        line->setWordWrap(true);
        lines->addWidget(line);
    }
    addAttentionCards(lines, groups);
    lines->addLayout(makeLinks());
    lines->addStretch(1);
    refreshFromScope(m_content);
    m_content->show();
    // Any new early return after the flag is set must clear it too, or later calls would all be
    // dropped and the page would stop changing.
    m_rebuilding = false;
}

// The returned layout has no parent yet; rebuild() gives it one by adding it to the page.
QHBoxLayout* FleetHealthView::makeHeader(const std::function<void()>& runRefresh)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* header = new QHBoxLayout;
    auto* title = plainTextLabel(strings(fleetSharedTexts::currentHealth), QStringLiteral("fleetHealthTitle"), m_content);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    header->addWidget(title, 1);
    auto* costs = variantButton(QStringLiteral("fleetHealthCostAnalysis"), strings(fleetSharedTexts::vehicleCostAnalysis), "outlined", m_content);
    // The callback makes the host replace this view, so nothing here may follow it that relies on
    // the view staying on the page.
    connect(costs, &QPushButton::clicked, this, [this] {
        if (m_showCosts)
            m_showCosts();
    });
    header->addWidget(costs);
    auto* refreshButton = variantButton(QStringLiteral("fleetHealthRefresh"), QString(), "text", m_content);
    refreshButton->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.primary, 20));
    refreshButton->setToolTip(strings(fleetSharedTexts::refreshDashboard));
    // The connection keeps its own copy of the function, so the reference to rebuild()'s local
    // need not outlive this call.
    connect(refreshButton, &QPushButton::clicked, this, runRefresh);
    header->addWidget(refreshButton);
    return header;
}

// Makes one checkable chip a kind, with the number of vehicles affected. At most one is checked,
// because all of them are drawn from the single m_filter.
QWidget* FleetHealthView::makeChips(const QList<FleetHealthItem>& items)
{
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    // The chips go on to a second line where the page is too narrow for all four side by side.
    auto* row = new QWidget(m_content);
    row->setObjectName(QStringLiteral("fleetHealthChips"));
    auto* chips = new FlowLayout(row, 8);
    for (FleetAttentionKind kind : {FleetAttentionKind::overdue, FleetAttentionKind::due, FleetAttentionKind::documents,
             FleetAttentionKind::gps}) {
        // Overdue and due both come from the maintenance list, so they share this starting value;
        // the other two kinds replace it with their own source.
        bool sourceLoaded = m_maintenance.has_value();
        if (kind == FleetAttentionKind::documents)
            sourceLoaded = m_documents.has_value();
        else if (kind == FleetAttentionKind::gps)
            sourceLoaded = m_links.has_value();
        // A count needs the vehicles as well as the kind's source. Until both have loaded once,
        // the chip shows a dash and cannot be chosen, so an unknown count is not taken for 0.
        const bool enabled = m_vehicles.has_value() && sourceLoaded;
        const QString count = enabled ? QString::number(fleetAttentionVehicleCount(items, kind)) : QStringLiteral("—");
        auto* chip = variantButton(QStringLiteral("fleetHealthChip_") + storedValue(kind),
            fleetAttentionKindLabel(kind, language) + QStringLiteral(": ") + count, "outlined", m_content);
        chip->setCheckable(true);
        chip->setChecked(m_filter == kind);
        chip->setEnabled(enabled);
        chip->setToolTip(strings(healthTexts::kCountsNote));
        // clicked comes from a press and not from setChecked(), so drawing the state does not set
        // the filter. Pressing the checked chip again clears it, and pressing another replaces it.
        connect(chip, &QPushButton::clicked, this, [this, kind](bool checked) {
            m_filter = checked ? std::optional(kind) : std::nullopt;
            rebuild();
        });
        chips->addWidget(chip);
    }
    return row;
}

QHBoxLayout* FleetHealthView::makeListHeading()
{
    const AppStrings& strings = AppStrings::of(this);
    auto* heading = new QHBoxLayout;
    auto* headingText = plainTextLabel(strings(fleetSharedTexts::needsAttention), QStringLiteral("fleetHealthNeedsAttention"), m_content);
    headingText->setStyleSheet(QStringLiteral("font-weight: 600;"));
    heading->addWidget(headingText);
    // The button that clears the filter is there only while one is set; clearing it also unchecks
    // the chip through the rebuild.
    if (m_filter) {
        auto* all = variantButton(QStringLiteral("fleetHealthAll"), strings(commonTexts::all), "text", m_content);
        connect(all, &QPushButton::clicked, this, [this] {
            m_filter.reset();
            rebuild();
        });
        heading->addWidget(all);
    }
    heading->addStretch(1);
    return heading;
}

// Adds a card for each group, and nothing when there are none. Each group must hold at least one
// item, since the plate is read from its first.
void FleetHealthView::addAttentionCards(QVBoxLayout* lines, const QList<QList<FleetHealthItem>>& groups)
{
    const Language language = AppStrings::of(this).language();
    for (const QList<FleetHealthItem>& group : groups) {
        auto* card = new QFrame(m_content);
        card->setObjectName(QStringLiteral("fleetHealthCard"));
        card->setFrameShape(QFrame::StyledPanel);
        auto* cardLines = new QVBoxLayout(card);
        auto* plate = plainTextLabel(group.first().vehicle.plateNumber, QStringLiteral("fleetHealthCardPlate"), card);
        plate->setStyleSheet(QStringLiteral("font-weight: 600;"));
        cardLines->addWidget(plate);
        for (const FleetHealthItem& item : group) {
            // An item with a document is named by the document's title, others by their kind. A
            // document "Insurance" dated 5 March 2025 reads "Insurance" with "5 Mar 2025" on a
            // second line.
            const QString itemTitle = item.document ? item.document->title : fleetAttentionKindLabel(item.kind, language);
            const QString subtitle = itemSubtitle(item, language);
            auto* row = variantButton(QStringLiteral("fleetHealthItem"),
                itemTitle + (subtitle.isEmpty() ? QString() : QStringLiteral("\n") + subtitle), "text", card);
            row->setStyleSheet(QStringLiteral("text-align: left;"));
            row->setIcon(materialIconOf(materialIcon::chevronRight, themeOf(this).scheme.onSurfaceVariant, 18));
            // The reversed direction puts the chevron on the right of the text, where a button
            // would otherwise have its icon on the left.
            row->setLayoutDirection(Qt::RightToLeft);
            // The same route that a click opens, readable from the widget without clicking it.
            row->setProperty("route", fleetAttentionRoute(item));
            // The item is captured by value, because the groups are local to rebuild() and are
            // gone by the time of the click.
            connect(row, &QPushButton::clicked, this, [this, item] { open(item); });
            cardLines->addWidget(row);
        }
        lines->addWidget(card);
    }
}

// These links leave with go() and not with push() as the items do, and they arrange no refresh for
// a return.
QHBoxLayout* FleetHealthView::makeLinks()
{
    const AppStrings& strings = AppStrings::of(this);
    auto* links = new QHBoxLayout;
    auto* transport = variantButton(QStringLiteral("fleetHealthTransport"), strings(commonTexts::transport), "text", m_content);
    transport->setIcon(materialIconOf(materialIcon::route, themeOf(this).scheme.primary, 18));
    connect(transport, &QPushButton::clicked, this, [this] {
        if (m_router)
            m_router->go(QStringLiteral("/transport"));
    });
    auto* finance = variantButton(QStringLiteral("fleetHealthFinance"), strings(commonTexts::finance), "text", m_content);
    finance->setIcon(materialIconOf(materialIcon::receipt, themeOf(this).scheme.primary, 18));
    connect(finance, &QPushButton::clicked, this, [this] {
        if (m_router)
            m_router->go(QStringLiteral("/finance"));
    });
    links->addWidget(transport);
    links->addWidget(finance);
    links->addStretch(1);
    return links;
}

void FleetHealthView::changeEvent(QEvent* event)
{
    // The texts are fixed when the widgets are made, so a new language needs a full rebuild. The
    // filter and the loaded lists are members and survive it.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

} // namespace quorvane

#include "work_orders/lists/ui/WorkOrderListPanel.h"
#include "work_orders/lists/ui/WorkOrderListPanelParts.h"

#include "core/shell/CommonTexts.h"
#include "work_orders/api/WorkOrderRouteViews.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/auth/AccountProviders.h"
#include "core/runtime/LocalPreferences.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/CompactWideSwitcher.h"
#include "core/ui/GenericTable.h"
#include "core/ui/KeyboardShortcutScope.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TableLoadingSkeleton.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/catalogue/TripState.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/api/WorkOrderRoutePlan.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/api/WorkOrderSearchTokenBackfill.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/lists/WorkOrderDeletion.h"
#include "work_orders/bulk/WorkOrderExport.h"
#include "core/spreadsheet/WorkbookFiles.h"
#include "core/ui/SystemOpener.h"
#include "work_orders/lists/TripGpsActuals.h"
#include "work_orders/lists/WorkOrderListTotals.h"
#include "work_orders/lists/WorkOrderColumnValuesRequest.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/lists/WorkOrderSelectionActions.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/repository/WorkOrderListInvalidation.h"
#include "work_orders/bulk/WorkOrderInvoicing.h"
#include "work_orders/pdf/WorkOrderEmail.h"
#include "work_orders/pdf/WorkOrderSendController.h"
#include "work_orders/lists/ui/BulkWorkOrderActions.h"
#include "work_orders/ui/DriverInstructionsSheet.h"
#include "work_orders/ui/UnassignedGoodsDialog.h"
#include "work_orders/ui/WorkOrderSendScreenHooks.h"
#include "work_orders/documents/WorkOrderAttachmentActions.h"
#include "work_orders/ui/WorkOrderAttachActions.h"
#include "domain/common/DomainRevisions.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "work_orders/lists/ui/LoadedOrdersSummaryPanel.h"
#include "work_orders/lists/WorkOrderSelectionTotals.h"
#include "work_orders/lists/ui/WorkOrderDataTable.h"
#include "work_orders/lists/ui/WorkOrderDetailSheet.h"
#include "work_orders/lists/ui/WorkOrderFilterChipBar.h"
#include "work_orders/lists/ui/WorkOrderListCard.h"
#include "work_orders/lists/ui/WorkOrderSelectionBar.h"
#include "work_orders/api/WorkOrderCreateWays.h"
#include "work_orders/lists/ui/NewWorkOrderOptionsSheet.h"
#include "work_orders/lists/ui/WorkOrderPdfActions.h"
#include "work_orders/lists/ui/WorkOrderSearchField.h"
#include "work_orders/lists/ui/WorkOrderSearchSortBar.h"
#include "work_orders/lists/ui/WorkOrderTokenFillNote.h"
#include "work_orders/lists/ui/WorkOrderTotalsBar.h"
#include "work_orders/lists/ui/WorkOrderCardPieces.h"
#include "work_orders/lists/ui/WorkOrderPreviewPanel.h"
#include "work_orders/ui/ScreenPickerCallbacks.h"
#include "work_orders/lists/ui/WorkOrderFilterSheet.h"
#include "work_orders/lists/ui/WorkOrderTableSelectionBar.h"
#include "work_orders/views/WorkOrderColumnLabels.h"
#include "work_orders/views/WorkOrderFilterChips.h"
#include "work_orders/views/WorkOrderSearch.h"
#include "partners/api/CustomerTrips.h"
#include "core/ui/FontSizes.h"

#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// A read's value to show: its own, the one before a refresh, or while it is read again from
// scratch (an invalidation starts it without its earlier value) the one kept from the same query.
template<typename T>
const T* valueToShow(const AsyncValue<T>& state, const WorkOrderListQuery& query, WorkOrderListQuery& keptQuery,
                     std::shared_ptr<const T>& kept)
{
    if (const T* value = state.valueOrNull()) {
        kept = std::make_shared<const T>(*value);
        keptQuery = query;
        return value;
    }
    if (state.previous() && state.previous()->hasValue())
        return &state.previous()->value();
    if (state.isLoading() && kept && keptQuery == query)
        return kept.get();
    return nullptr;
}

} // namespace

WorkOrderListPanel::WorkOrderListPanel(const PageContext& context, std::shared_ptr<WorkOrderListServices> services, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_account(*context.account),
      m_services(services ? std::move(services) : std::make_shared<WorkOrderListServices>(context))
{
    setObjectName(u"workOrderListPanel"_s);
    // The page paints its own background, so that it follows the theme wherever it is placed.
    setAutoFillBackground(true);
    // Keeps the realtime listener that empties the caches alive while the list is shown.
    m_keep.push_back(m_account.listen(workOrderListInvalidationProvider));
    m_keep.push_back(m_account.listen(workOrderListRestoreProvider, [this] { redraw(); }));
    m_account.read(workOrderListRestoreProvider);
    // The invoice marks follow every invoice change while the list is shown.
    if (const std::shared_ptr<WorkOrderInvoicing> invoicing = m_account.read(workOrderInvoicingPoint))
        m_keep.push_back(invoicing->listenInvoiceNumbers(m_account, [this] { QTimer::singleShot(0, this, [this] { loadInvoiceNumbers(); }); }));
    // The query's controller is made again when the account's scope arrives: follow the new one.
    const auto followController = [this] {
        connect(&m_account.read(workOrderListQueryProvider), &WorkOrderListQueryController::queryChanged, this, [this] {
            const WorkOrderListQuery previous = m_query;
            followQuery();
            const WorkOrderListQuery& next = m_account.read(workOrderListQueryProvider).query();
            if (records::toJson(previous.search) != records::toJson(next.search) || !sameWorkOrderTableFilters(previous.table, next.table))
                queryReplaced();
            redraw();
        });
    };
    followController();
    m_keep.push_back(m_account.listen(workOrderListQueryProvider, [this, followController] {
        QTimer::singleShot(0, this, [this, followController] {
            followController();
            followQuery();
            redraw();
        });
    }));
    connect(&m_account.read(tripTableStateProvider), &TripTableStateController::stateChanged, this, &WorkOrderListPanel::redraw);
    connect(&m_account.read(tripListSelectionProvider), &TripListSelectionController::stateChanged, this, &WorkOrderListPanel::redraw);
    connect(&m_account.read(tripControllerProvider), &TripController::stateChanged, this, &WorkOrderListPanel::onTripControllerChanged);
    followQuery();

    m_switcher = new CompactWideSwitcher(this, {[this] { return makeWide(); }, [this] { return makeCompact(); },
                                                   [this] { redraw(); }, [this](QWidget*) { redraw(); },
                                                   CompactWideSwitcher::WideForm::madeAnew});
    redraw();
}

WorkOrderListPanel::~WorkOrderListPanel() = default;

bool WorkOrderListPanel::isCompact() const { return m_switcher->layout() == PageLayout::compact; }

void WorkOrderListPanel::followQuery()
{
    m_query = m_account.read(workOrderListQueryProvider).query();
    m_pageSubscriptions.clear();
    const auto queue = [this] { QTimer::singleShot(0, this, [this] { redraw(); }); };
    m_account.read(workOrderListPageProvider(m_query));
    m_account.read(workOrderListTotalsProvider(m_query.forTotals()));
    m_account.read(workOrderListPageTripsProvider(m_query));
    m_pageSubscriptions.push_back(m_account.listen(workOrderListPageProvider(m_query), queue));
    m_pageSubscriptions.push_back(m_account.listen(workOrderListTotalsProvider(m_query.forTotals()), queue));
    m_pageSubscriptions.push_back(m_account.listen(workOrderListPageTripsProvider(m_query), queue));
    if (m_account.read(workOrderColumnValuesRequestedProvider)) {
        const ProviderFamily<AsyncValue<QList<std::pair<QString, QStringList>>>, WorkOrderListQuery>& options =
            workOrderColumnFilterOptionsProvider;
        m_account.read(options(m_query));
        m_pageSubscriptions.push_back(m_account.listen(options(m_query), queue));
    }
    m_pageSubscriptions.push_back(m_account.listen(workOrderSelectionTotalsProvider, queue));
}

void WorkOrderListPanel::queryReplaced()
{
    // A new search, filter or sort starts a fresh selection.
    m_account.read(tripTableStateProvider).clearSelection();
    m_account.read(tripListSelectionProvider).clear();
    m_selectionMode = false;
    m_selectionError = false;
}

void WorkOrderListPanel::refreshList()
{
    m_account.read(tripsRepositoryProvider).clearPageCaches();
    m_account.invalidate(workOrderListPageProvider(m_query));
    m_account.invalidate(workOrderListTotalsProvider(m_query.forTotals()));
    m_account.invalidate(workOrderListPageTripsProvider(m_query));
    followQuery();
    redraw();
}

void WorkOrderListPanel::loadMore()
{
    // The list grows as one window from the same offset.
    WorkOrderListQueryController& controller = m_account.read(workOrderListQueryProvider);
    const ListPagination paging = controller.query().pagination;
    controller.setPagination(paging.withLimit(paging.limit + 50));
}

void WorkOrderListPanel::selectAllMatching()
{
    ProviderContainer* account = &m_account;
    QSet<QString> loaded(m_loadedIds.cbegin(), m_loadedIds.cend());
    QPointer<WorkOrderListPanel> self(this);
    const MatchingIdsReader read = [services = m_services](WorkOrderListQuery query) { return services->readMatchingIds(std::move(query)); };
    // The narrow list's "All n" keeps nothing of a query that changed while its ids were read: its
    // actions would touch work orders the list no longer shows.
    const bool compact = isCompact();
    startOwnedTask(this, u"workOrderSelectAll"_s, [account, loaded, self, read, compact]() -> QCoro::Task<void> {
        bool complete = false;
        if (compact)
            complete = co_await selectAllMatchingWorkOrders(account->read(workOrderListQueryProvider),
                account->read(tripTableStateProvider), account->read(tripListSelectionProvider), loaded, read);
        else
            complete = co_await selectAllMatchingFromTable(account->read(workOrderListQueryProvider),
                account->read(tripTableStateProvider), account->read(tripListSelectionProvider), loaded, read);
        if (self) {
            self->m_selectionError = !complete;
            // The narrow list has no error line: it says so in a message.
            if (!complete && self->isCompact())
                if (MessageHost* host = MessageHost::of(self))
                    host->showMessage(AppStrings::of(self)(selectionLoadErrorText()), MessageHost::Tone::error, std::chrono::seconds(4));
            self->redraw();
        }
    });
}

bool WorkOrderListPanel::selectionActive() const
{
    const TripListSelection& selection = m_account.read(tripListSelectionProvider).state();
    return m_selectionMode || !selection.ids.isEmpty() || !m_account.read(tripTableStateProvider).state().selectedTripIds.isEmpty()
        || (selection.mode == TripListSelectionMode::matchingQuery && selection.query.has_value());
}

void WorkOrderListPanel::startNewWorkOrder()
{
    // The tariff tables' entries depend on settings read from the backend: they are read first,
    // so that the first chooser after a start offers them too.
    const std::shared_ptr<WorkOrderTariffImports> imports = m_account.read(workOrderTariffImportsPoint);
    if (!imports) {
        showNewWorkOrderOptions(this, m_context);
        return;
    }
    if (m_preparingNewWorkOrder)
        return;
    m_preparingNewWorkOrder = true;
    QPointer<WorkOrderListPanel> self(this);
    startOwnedTask(this, u"newWorkOrderOptions"_s, [self, imports, account = &m_account]() -> QCoro::Task<void> {
        QCoro::Task<void> preparing = imports->prepare(*account);
        co_await std::move(preparing);
        if (!self)
            co_return;
        self->m_preparingNewWorkOrder = false;
        showNewWorkOrderOptions(self, self->m_context);
    });
}

void WorkOrderListPanel::withLoadedTrip(const QString& id, std::function<void(const Trip&)> action)
{
    TripsRepository* repository = &m_account.read(tripsRepositoryProvider);
    QPointer<WorkOrderListPanel> self(this);
    startOwnedTask(this, u"workOrderRowAction"_s, [repository, id, self, action = std::move(action)]() -> QCoro::Task<void> {
        const std::optional<Trip> trip = co_await repository->fetchTrip(id);
        if (self && trip)
            action(*trip);
    });
}

void WorkOrderListPanel::confirmDeleteOne(const Trip& trip)
{
    ProviderContainer* account = &m_account;
    QPointer<WorkOrderListPanel> self(this);
    startOwnedTask(this, u"workOrderDeleteOne"_s, [account, self, trip]() -> QCoro::Task<void> {
        QCoro::Task<bool> asking = confirmWorkOrderCardDelete(self.data(), trip.tripNumber);
        const bool confirmed = co_await std::move(asking);
        if (!self || !confirmed)
            co_return;
        // The controller reports the outcome; the panel shows its error.
        co_await deleteWorkOrderConfirmed({}, *account, trip.id);
    });
}

void WorkOrderListPanel::deleteMany(QList<Trip> trips)
{
    BulkWorkOrderActions actions(this, m_account, {m_context.opener});
    startOwnedTask(this, u"workOrderBulkDelete"_s, [actions, trips = std::move(trips)]() mutable { return actions.deleteTrips(trips); });
}

void WorkOrderListPanel::editSelected()
{
    const QSet<QString>& ids = m_account.read(tripTableStateProvider).state().selectedTripIds;
    if (ids.size() == 1 && m_context.navigate)
        m_context.navigate(u"/transport/work-orders/edit-trip/"_s + *ids.cbegin(), true);
}

void WorkOrderListPanel::deleteSelected()
{
    const QSet<QString> ids = m_account.read(tripTableStateProvider).state().selectedTripIds;
    if (ids.isEmpty())
        return;
    TripsRepository* repository = &m_account.read(tripsRepositoryProvider);
    QPointer<WorkOrderListPanel> self(this);
    startOwnedTask(this, u"workOrderDeleteSelected"_s, [repository, ids, self]() -> QCoro::Task<void> {
        const QList<Trip> trips = co_await repository->fetchTripsByIds(QList<QString>(ids.cbegin(), ids.cend()));
        if (!self || trips.isEmpty())
            co_return;
        if (trips.size() == 1)
            self->confirmDeleteOne(trips.first());
        else
            self->deleteMany(trips);
    });
}

void WorkOrderListPanel::withSelectedTrips(const QString& operation, std::function<QCoro::Task<void>(QList<Trip>)> action)
{
    const EffectiveWorkOrderSelection selection =
        effectiveWorkOrderSelection(m_account.read(tripListSelectionProvider).state(), m_account.read(tripTableStateProvider).state().selectedTripIds);
    if (selection.ids.isEmpty())
        return;
    TripsRepository* repository = &m_account.read(tripsRepositoryProvider);
    QPointer<WorkOrderListPanel> self(this);
    startOwnedTask(this, operation, [repository, ids = selection.ids, self, action = std::move(action)]() -> QCoro::Task<void> {
        try {
            // The ids are read again under the company's rules: another company's id gives nothing.
            QCoro::Task<QList<Trip>> reading = repository->fetchTripsByIds(QList<QString>(ids.cbegin(), ids.cend()));
            QList<Trip> trips = co_await std::move(reading);
            if (!self || trips.isEmpty())
                co_return;
            QCoro::Task<void> acting = action(std::move(trips));
            co_await std::move(acting);
        } catch (...) {
            const QString error = failureText(std::current_exception());
            qDebug().noquote() << u"Work order selection action failed: "_s + error;
            if (self)
                if (MessageHost* host = MessageHost::of(self))
                    host->showMessage(AppStrings::of(self)(commonTexts::errorLoadingTrips), MessageHost::Tone::error, std::chrono::seconds(4));
        }
    });
}

void WorkOrderListPanel::deleteSelection()
{
    withSelectedTrips(u"workOrderDeleteSelection"_s, [this](QList<Trip> trips) -> QCoro::Task<void> {
        deleteMany(std::move(trips));
        co_return;
    });
}

void WorkOrderListPanel::updateSelectionStatus(const QString& status)
{
    ProviderContainer* account = &m_account;
    QPointer<WorkOrderListPanel> self(this);
    withSelectedTrips(u"workOrderSelectionStatus"_s, [account, self, status](QList<Trip> trips) -> QCoro::Task<void> {
        BulkWorkOrderActions actions(self, *account);
        QCoro::Task<void> run = actions.confirmBulkWorkOrderStatusUpdate(std::move(trips), status);
        co_await std::move(run);
    });
}

void WorkOrderListPanel::exportSelectionToExcel()
{
    if (!m_context.clock)
        return;
    WorkOrderExportService* service = &m_account.read(workOrderExportServiceProvider);
    WorkbookDestination destination;
    destination.documentsFolder = [services = m_services] { return services->documentsFolder(); };
    destination.clock = m_context.clock;
    if (SystemOpener* opener = m_context.opener)
        destination.openFile = [opener](const QString& path) { opener->openFile(path); };
    const QString language = AppStrings::of(this).language() == Language::english ? u"en"_s : u"bg"_s;
    QPointer<WorkOrderListPanel> self(this);
    const bool english = language == u"en"_s;
    ProviderContainer* account = &m_account;
    withSelectedTrips(u"workOrderSelectionExcel"_s, [service, destination, english, account, self](QList<Trip> trips) -> QCoro::Task<void> {
        const QString progressText = english ? u"Export Excel"_s : u"Експорт в Excel"_s;
        QPointer<QDialog> progress = showBlockingProgressDialog(self, progressText);
        const int count = int(trips.size());
        std::optional<QString> failure;
        try {
            QCoro::Task<QString> writing = exportWorkOrdersToExcel(*service, std::move(trips), english ? u"en"_s : u"bg"_s, destination);
            co_await std::move(writing);
        } catch (...) {
            failure = failureText(std::current_exception());
        }
        if (progress)
            progress->close();
        if (!self)
            co_return;
        MessageHost* host = MessageHost::of(self);
        if (failure) {
            if (host)
                host->showMessage((english ? u"Failed to export Excel: "_s : u"Неуспешен експорт в Excel: "_s) + *failure,
                    MessageHost::Tone::error, std::chrono::seconds(4));
            co_return;
        }
        account->read(tripListSelectionProvider).clear();
        account->read(tripTableStateProvider).clearSelection();
        if (host)
            host->showMessage(english ? u"Exported %1 work order(s) to Excel"_s.arg(count) : u"Експортирани %1 заявка(и) в Excel"_s.arg(count),
                MessageHost::Tone::success, std::chrono::seconds(4));
    });
}

void WorkOrderListPanel::exportWorkOrders(std::optional<WorkOrderListQuery> query)
{
    startOwnedTask(this, u"workOrderListExport"_s, [services = m_services, self = QPointer<QWidget>(this), query]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        QCoro::Task<void> exporting = services->exportWorkOrders(self, query);
        co_await std::move(exporting);
    });
}

void WorkOrderListPanel::exportSelectionToPdf()
{
    ProviderContainer* account = &m_account;
    QPointer<WorkOrderListPanel> self(this);
    SystemOpener* opener = m_context.opener;
    withSelectedTrips(u"workOrderSelectionPdf"_s, [account, self, opener](QList<Trip> trips) -> QCoro::Task<void> {
        BulkActionFiles files;
        files.opener = opener;
        BulkWorkOrderActions actions(self, *account, files);
        QCoro::Task<void> run = actions.exportPdfs(std::move(trips));
        co_await std::move(run);
    });
}

void WorkOrderListPanel::attachDocumentsToSelection()
{
    if (!m_services->offersAttachDocuments())
        return;
    QPointer<WorkOrderListPanel> self(this);
    withSelectedTrips(u"workOrderSelectionAttach"_s, [services = m_services, self](QList<Trip> trips) -> QCoro::Task<void> {
        QCoro::Task<void> run = services->attachDocuments(self, std::move(trips));
        co_await std::move(run);
    });
}

void WorkOrderListPanel::invoiceSelection()
{
    QPointer<WorkOrderListPanel> self(this);
    withSelectedTrips(u"workOrderSelectionInvoice"_s, [self](QList<Trip> trips) -> QCoro::Task<void> {
        if (self)
            self->invoiceTrips(std::move(trips));
        co_return;
    });
}

void WorkOrderListPanel::invoiceTrips(QList<Trip> trips)
{
    if (trips.isEmpty())
        return;
    const std::shared_ptr<WorkOrderInvoicing> invoicing = m_account.read(workOrderInvoicingPoint);
    if (!invoicing)
        return;
    // One work order opens without checks, billed as the drafts of several are.
    if (trips.size() == 1) {
        invoicing->openInvoiceEditor(m_context, buildInvoiceDraftFromTrip(trips.first(), invoiceTargetOf(trips.first())));
        return;
    }
    TripsRepository* repository = &m_account.read(tripsRepositoryProvider);
    QPointer<WorkOrderListPanel> self(this);
    const PageContext context = m_context;
    startOwnedTask(this, u"workOrderInvoiceSelection"_s, [repository, self, trips, invoicing, context]() -> QCoro::Task<void> {
        const auto say = [&self](const QString& text) {
            if (MessageHost* host = self ? MessageHost::of(self) : nullptr)
                host->showMessage(text, MessageHost::Tone::error, std::chrono::seconds(4));
        };
        try {
            QCoro::Task<QSet<QString>> reading = repository->loadInvoicedTripIds();
            const QSet<QString> invoiced = co_await std::move(reading);
            if (!self)
                co_return;
            const WorkOrderInvoicingPreparation preparation = prepareWorkOrdersForInvoicing(trips, invoiced);
            if (!isReadyForInvoicing(preparation)) {
                say(invoicingProblemText(preparation, AppStrings::of(self).language()));
                co_return;
            }
            invoicing->openInvoiceEditorForWorkOrders(context, preparation.drafts);
        } catch (...) {
            if (self)
                say(AppStrings::of(self)(workOrderListTexts::invoicingFailed));
        }
    });
}

bool WorkOrderListPanel::isLoadingMore() const
{
    return m_account.read(workOrderListPageTripsProvider(m_query)).isLoading();
}

void WorkOrderListPanel::onTripControllerChanged()
{
    const TripState& state = m_account.read(tripControllerProvider).state();
    if (const auto* error = std::get_if<TripStateError>(&state)) {
        if (MessageHost* host = MessageHost::of(this); host && !error->message.isEmpty())
            host->showMessage(error->message, MessageHost::Tone::error, std::chrono::seconds(4));
    } else if (std::holds_alternative<TripStateSuccess>(state)) {
        // The list and the column values show the changed work order.
        const ProviderFamily<AsyncValue<QList<std::pair<QString, QStringList>>>, WorkOrderListQuery>& options =
            workOrderColumnFilterOptionsProvider;
        m_account.invalidate(workOrderListPageProvider(m_query));
        m_account.invalidate(workOrderListPageTripsProvider(m_query));
        m_account.invalidate(options);
    }
}

void WorkOrderListPanel::closeStaleDetail()
{
    const std::optional<QString> id = m_account.read(tripTableStateProvider).state().selectedTripIdForDetail;
    if (!id || m_loadedIds.contains(*id))
        return;
    QTimer::singleShot(0, this, [this, id] {
        TripTableStateController& table = m_account.read(tripTableStateProvider);
        if (table.state().selectedTripIdForDetail == id && !m_loadedIds.contains(*id))
            table.reset();
    });
}

QWidget* WorkOrderListPanel::startForm(const QString& name, QVBoxLayout*& column, QHBoxLayout*& bar)
{
    m_texts.clear();
    auto* page = new QWidget;
    page->setObjectName(name);
    // The window's width chooses the form: the form's contents never hold the page wider.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column = new QVBoxLayout(page);
    bar = new QHBoxLayout;
    auto* title = plainTextLabel(page);
    title->setObjectName(u"workOrderListTitle"_s);
    translated(title, commonTexts::workOrders);
    QFont titleFont = title->font();
    titleFont = scaledBy(titleFont, 1.4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    bar->addWidget(title, 1);
    column->addLayout(bar);
    return page;
}

const WorkOrderListPage* WorkOrderListPanel::shownPage()
{
    return valueToShow(m_account.read(workOrderListPageProvider(m_query)), m_query, m_shownPageQuery, m_shownPage);
}

const WorkOrderPageRecords* WorkOrderListPanel::shownRecords()
{
    return valueToShow(m_account.read(workOrderListPageTripsProvider(m_query)), m_query, m_shownRecordsQuery, m_shownRecords);
}

void WorkOrderListPanel::redraw()
{
    if (!m_switcher)
        return;
    const AsyncValue<WorkOrderListPage>& page = m_account.read(workOrderListPageProvider(m_query));
    m_loadedIds.clear();
    if (const WorkOrderListPage* value = page.valueOrNull()) {
        for (const TripTableRow& row : value->rows)
            m_loadedIds.append(row.id);
        m_total = value->totalCount;
        closeStaleDetail();
    } else if (const WorkOrderListPage* shown = shownPage()) {
        for (const TripTableRow& row : shown->rows)
            m_loadedIds.append(row.id);
        m_total = shown->totalCount;
    } else {
        m_total = 0;
    }
    const AppStrings& strings = AppStrings::of(this);
    for (const auto& [object, apply] : m_texts)
        if (object)
            apply(strings);
    if (isCompact())
        redrawCompact();
    else
        redrawWide();
}

void WorkOrderListPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        redraw();
}

} // namespace quorvane

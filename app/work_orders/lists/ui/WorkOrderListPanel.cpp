// The list itself: it follows the account's query and its page, records and totals, refreshes
// and pages on, and redraws the form the window's width chose, each text in the current language.
#include "work_orders/lists/ui/WorkOrderListPanel.h"

#include "core/models/RecordJson.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactWideSwitcher.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "domain/catalogue/TripState.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderColumnValuesRequest.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/lists/WorkOrderListTotals.h"
#include "work_orders/lists/WorkOrderSelectionTotals.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/repository/WorkOrderListInvalidation.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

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
    // The cards take their colours from the theme when they are made: a switch of theme draws them
    // again, as a change of language does.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        redraw();
}

} // namespace quorvane

#pragma once

// The work-order list of the signed-in account: from 600 px a top bar (Refresh, Export Filtered
// Excel, Add), the search field, the totals and the rows of the current page with their selection;
// below 600 px the compact list with its More menu, counts and cards. Both follow the account's
// list query and read the page, its records and totals from the list providers; "Load more" widens
// the page by 50 from the same offset.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/PageContext.h"
#include "work_orders/api/WorkOrderListQuery.h"
#include "work_orders/detail/ui/TripDetailPanel.h"
#include "work_orders/lists/ui/WorkOrderListServices.h"
#endif

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <qcoro/qcorotask.h>
#include <memory>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quorvane {

class CompactWideSwitcher;
class TableLoadingSkeleton;
class ProviderSubscription;
class WorkOrderDataTable;
class WorkOrderFilterChipBar;
class WorkOrderSelectionBar;
struct WorkOrderListPage;
struct WorkOrderPageRecords;
struct TripTableState;
class WorkOrderSearchSortBar;
class WorkOrderTotalsBar;
struct WorkOrderTotalsBarInputs;
class WorkOrderTableSelectionBar;
struct Trip;

class WorkOrderListPanel : public QWidget {
    Q_OBJECT
public:
    // Width from which the table layout is shown.
    static constexpr int wideFrom = 600;

    // Null `services`: the context's own.
    explicit WorkOrderListPanel(const PageContext& context, std::shared_ptr<WorkOrderListServices> services = nullptr,
        QWidget* parent = nullptr);
    ~WorkOrderListPanel() override;

    bool isCompact() const;
    // Ids of the rows loaded now, in page order.
    QStringList loadedIds() const { return m_loadedIds; }
    qint64 totalCount() const { return m_total; }
    bool hasMore() const { return m_loadedIds.size() < m_total; }
    bool selectionModeOn() const { return m_selectionMode; }
    // The narrow list pages on once the page it asked for has arrived.
    bool isLoadingMore() const;

    void refreshList();
    void loadMore();
    // Selects every work order matching the query; on failure the rows on screen and the error line.
    void selectAllMatching();
    // The shortcuts' and the selection bar's work: the one ticked work order's editor; deleting
    // the ticked work orders (one: its own dialog; several: the bulk dialog); a status for every
    // selected work order.
    void editSelected();
    void deleteSelected();
    void deleteSelection();
    void updateSelectionStatus(const QString& status);
    void exportSelectionToExcel();
    void exportSelectionToPdf();
    // The spreadsheet of the search's or the query's work orders.
    void exportWorkOrders(std::optional<WorkOrderListQuery> query);
    void attachDocumentsToSelection();
    // One work order: its invoice editor; several: checked and prepared to go on one invoice.
    void invoiceSelection();
    void invoiceTrips(QList<Trip> trips);

protected:
    void changeEvent(QEvent* event) override;

private:
    // A form's page with its column and top bar (the title in it).
    QWidget* startForm(const QString& name, QVBoxLayout*& column, QHBoxLayout*& bar);
    QWidget* makeWide();
    void connectTable();
    void addShortcuts(QWidget* page);
    QWidget* makeCompact();
    void followQuery();
    void redraw();
    void redrawWide();
    void redrawCompact();
    void closeStaleDetail();
    void onTripControllerChanged();
    void queryReplaced();
    bool selectionActive() const;
    // The form's fixed texts, set again in the language of each redraw.
    template<typename W>
    void translated(W* widget, TextPair text)
    {
        m_texts.emplace_back(QPointer<QObject>(widget), [widget, text](const AppStrings& strings) { widget->setText(strings(text)); });
    }
    void startNewWorkOrder();
    // The work order read by id (not fresh), then `action` with it; nothing when it is gone.
    void withLoadedTrip(const QString& id, std::function<void(const Trip&)> action);
    // The work orders of the effective selection, read again, then `action` with them while the
    // panel is shown; nothing for an empty selection.
    void withSelectedTrips(const QString& operation, std::function<QCoro::Task<void>(QList<Trip>)> action);
    void confirmDeleteOne(const Trip& trip);
    void deleteMany(QList<Trip> trips);
    void loadInvoiceNumbers();
    void emailOne(const QString& id);
    QCoro::Task<void> emailTrip(Trip trip);
    void copyDriverInstructions(const Trip& trip);
    void deleteAttachment(const Trip& trip, const QString& attachmentId);
    // The detail's "Attach Documents" for the work order it shows.
    void attachToOne(const Trip& trip);
    // The column menus' value lists, read once a first menu asked for them.
    QCoro::Task<void> requestFilterValues();
    void showFilterValues();
    void openLoadedSummary();
    void markCompleted(const QString& id);
    // The detail's inputs for `shown`, in the narrow list's sheet and beside the table alike.
    TripDetailPanelSetup detailSetupFor(const Trip& shown);
    // The list's answers to what a detail asks for the work order it shows (close aside).
    void connectDetailActions(TripDetailPanel* panel);
    void openDetailSheet(const Trip& trip);
    // Sends the stored work order to its driver's app and says how it went.
    void sendToDriverApp(const QString& id);
    void redrawDetailPanel(const TripTableState& state);
    // The page and its work orders to show for m_query: the loaded ones, or while they are read
    // again the ones shown last (null before the first load and after a failure).
    const WorkOrderListPage* shownPage();
    const WorkOrderPageRecords* shownRecords();
    void redrawSelectionBar(qint64 count, bool show);
    void setTotalsBar(WorkOrderTotalsBarInputs inputs);

    PageContext m_context;
    ProviderContainer& m_account;
    std::shared_ptr<WorkOrderListServices> m_services;
    CompactWideSwitcher* m_switcher = nullptr;
    std::vector<std::unique_ptr<ProviderSubscription>> m_keep;
    std::vector<std::unique_ptr<ProviderSubscription>> m_pageSubscriptions;
    // The opened work order's GPS figures: its detail is drawn again once they are in (they are
    // measured again when the order is completed).
    QString m_detailGpsId;
    std::unique_ptr<ProviderSubscription> m_detailGps;
    WorkOrderListQuery m_query;
    // What was last shown of m_query's page: a change heard from elsewhere reads the page afresh,
    // and its rows stay on screen until the new ones arrive rather than vanishing under the user.
    WorkOrderListQuery m_shownPageQuery;
    std::shared_ptr<const WorkOrderListPage> m_shownPage;
    WorkOrderListQuery m_shownRecordsQuery;
    std::shared_ptr<const WorkOrderPageRecords> m_shownRecords;
    QStringList m_loadedIds;
    qint64 m_total = 0;
    bool m_selectionMode = false;
    // The new-work-order chooser is being prepared (its tariff entries read).
    bool m_preparingNewWorkOrder = false;
    bool m_selectionError = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void(const AppStrings&)>>> m_texts;

    // Wide form.
    WorkOrderDataTable* m_table = nullptr;
    WorkOrderSearchSortBar* m_search = nullptr;
    QWidget* m_selectionHost = nullptr;
    WorkOrderTableSelectionBar* m_tableSelectionBar = nullptr;
    QHash<QString, QString> m_invoiceNumbers;
    int m_invoiceReads = 0;
    WorkOrderTotalsBar* m_totalsBar = nullptr;
    QString m_totalsKey;
    QLabel* m_selectionLabel = nullptr;
    QLabel* m_wideState = nullptr;
    QPushButton* m_wideLoadMore = nullptr;
    QWidget* m_wideEmpty = nullptr;
    QWidget* m_wideErrorHost = nullptr;
    QWidget* m_detailHost = nullptr;
    TripDetailPanel* m_detailPanel = nullptr;
    QPointer<QWidget> m_preview;
    QString m_previewKey;
    QLabel* m_detailState = nullptr;
    TableLoadingSkeleton* m_skeleton = nullptr;

    // Compact form.
    QPushButton* m_countButton = nullptr;
    QVBoxLayout* m_cards = nullptr;
    QScrollArea* m_cardScroll = nullptr;
    WorkOrderFilterChipBar* m_chips = nullptr;
    QPushButton* m_addButton = nullptr;
    WorkOrderSelectionBar* m_selectionBar = nullptr;
};

} // namespace quorvane

/*
 * Shows one period's planned and actual distances per truck as a list of orders beside the detail
 * of the chosen one. The body listens to the distance snapshot and the GPS results, groups the
 * rows by truck and passes the groups to the explorer, or shows an empty page when there are none.
 * The explorer holds the chosen truck, order, sort, search text and full-screen flag; input
 * changes that state and queues a rebuild, which makes the widgets anew from it. The detail alone
 * may survive a rebuild, as long as its order and the narrow or wide form stay the same. A dialog
 * wraps the body, and its reject asks the explorer first whether there is a full-screen comparison
 * to leave.
 */
#include "work_orders/hub/ui/DistanceVarianceExplorer.h"

#include "core/runtime/FutureProvider.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/hub/TransportHubDataProviders.h"
#include "work_orders/hub/ui/DistanceVarianceExplorerParts.h"
#include "work_orders/hub/ui/PlannedVsActualDistanceCard.h"
#include "work_orders/hub/ui/WorkOrderVarianceDetail.h"
#include "work_orders/lists/TripGpsActuals.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

using distanceVarianceExplorerParts::clearLayout;
using distanceVarianceExplorerParts::makeBold;
using distanceVarianceExplorerParts::showChildren;

// The signed kilometres, with the signed percentage on a second line when variancePercent gives
// one. An order without a variance gets a dash, so that it can't be taken for a difference of
// zero.
QString chipText(const TripDistanceVariance& row, Language language)
{
    const std::optional<double> variance = row.varianceKm();
    if (!variance)
        return u"—"_s;
    QString text = formatSignedKilometres(variance, language);
    if (const std::optional<double> percent = variancePercent(row))
        text += u"\n"_s + formatSignedPercent(*percent);
    return text;
}

// A tappable line of the order list.
class VarianceOrderRow : public QFrame {
public:
    // Builds the whole line once from the given row; nothing here updates it later. A changed
    // selection or figure therefore shows only after the explorer's rebuild has made new rows.
    VarianceOrderRow(const TripDistanceVariance& row, bool selected, std::function<void()> onTap, QWidget* parent)
        : QFrame(parent), m_onTap(std::move(onTap))
    {
        setObjectName(u"variance-order-row-"_s + row.trip.id);
        setCursor(Qt::PointingHandCursor);
        const AppStrings& strings = AppStrings::of(parent);
        const AppTheme& theme = themeOf(parent);
        const QLocale locale(strings.language() == Language::bulgarian ? QLocale::Bulgarian : QLocale::English);
        if (selected) {
            QColor tint = theme.scheme.primary;
            tint.setAlphaF(0.08);
            // The selector carries the object name, so the tint stays on this frame. The labels
            // inside are QFrames too, and a bare QFrame rule would reach them as well.
            setStyleSheet(u"QFrame#%1 { background: %2; }"_s.arg(objectName(), cssColor(tint)));
        }
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(4);
        auto* line = new QHBoxLayout;
        QLabel* number = plainTextLabel(row.trip.tripNumber, u"varianceOrderNumber"_s, this);
        makeBold(number);
        line->addWidget(number, 1);
        QLabel* chip = plainTextLabel(chipText(row, AppStrings::of(this).language()), u"varianceOrderChip"_s, this);
        makeBold(chip);
        chip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Only a variance above zero takes the "over" colour; exactly zero is coloured like a
        // shorter trip. The dash of an order without a variance keeps the label's own colour.
        if (const std::optional<double> variance = row.varianceKm())
            chip->setStyleSheet(u"color: %1;"_s.arg(cssColor(varianceColour(this, *variance > 0))));
        line->addWidget(chip);
        auto* chevron = plainTextLabel(this);
        chevron->setPixmap(materialIconOf(materialIcon::chevronRight, theme.scheme.onSurfaceVariant, 18).pixmap(18));
        line->addWidget(chevron);
        column->addLayout(line);
        // A missing customer name and one of blanks only both end as the dash below.
        const QString customer = row.trip.customerName.value_or(QString()).trimmed();
        QLabel* customerLabel = plainTextLabel(customer.isEmpty() ? u"—"_s : customer, u"varianceOrderCustomer"_s, this);
        customerLabel->setWordWrap(true);
        column->addWidget(customerLabel);
        const QString muted = u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant));
        QLabel* route = plainTextLabel(row.routeLabel, u"varianceOrderRoute"_s, this);
        route->setStyleSheet(muted);
        route->setWordWrap(true);
        column->addWidget(route);
        const Instant start = row.firstStopAt;
        // Without a latest unloading the range ends on the day it starts, such as "Dec 10 – Dec
        // 10".
        const Instant end = row.trip.latestUnloadingAt.value_or(start);
        // The month and day of the language ("MMMd"): "Dec 10", "10 дек".
        const QString pattern = strings.language() == Language::bulgarian ? u"d MMM"_s : u"MMM d"_s;
        const auto day = [&](const Instant& at) { return locale.toString(at.toDateTime().date(), pattern); };
        QLabel* dates = plainTextLabel(day(start) + u" – "_s + day(end), u"varianceOrderDates"_s, this);
        dates->setStyleSheet(muted);
        column->addWidget(dates);
    }

protected:
    // Counts as a tap only if the left button is released inside the row, so pressing and then
    // dragging off the row cancels it. The action runs from a zero timer after this handler has
    // returned, since it leads to a rebuild that replaces the row. The timer holds its own copy of
    // the action and has the parent as context, so it is dropped if the parent goes first.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QFrame::mouseReleaseEvent(event);
        if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            QTimer::singleShot(0, this->parentWidget(), m_onTap);
    }

private:
    std::function<void()> m_onTap;
};

// The explorer's page: the system back (Escape) leaves the full-screen comparison first and closes
// the page only when that is off.
class ExplorerPage : public QDialog {
public:
    using QDialog::QDialog;
    // Set after construction, because the body needs the dialog as its parent. It reads null
    // before that and once the body is destroyed, and reject then closes the page at once.
    QPointer<DistanceVarianceExplorerBody> body;

    // Returning without the base call keeps the dialog open: during a full-screen comparison the
    // first Escape brings back the header and list, and the second closes the page.
    void reject() override
    {
        DistanceVarianceExplorer* explorer = body ? body->explorer() : nullptr;
        if (explorer && explorer->leaveRouteFullscreen())
            return;
        QDialog::reject();
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------

DistanceVarianceExplorer::DistanceVarianceExplorer(QList<TruckDistanceVarianceSummary> groups, QString initialTruckKey,
    DateTimeRange period, OpenVarianceWorkOrder onOpenWorkOrder, QWidget* parent)
    : QWidget(parent), m_groups(std::move(groups)), m_period(period), m_onOpen(std::move(onOpenWorkOrder))
{
    // The object names in this class are more than labels: rebuild finds the search field again by
    // its name.
    setObjectName(u"distanceVarianceExplorer"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // An unknown truck key falls back to the first group. With no groups at all the given key is
    // kept, so that a later setGroups can still match it.
    const bool known = std::any_of(m_groups.begin(), m_groups.end(), [&](const auto& g) { return g.key == initialTruckKey; });
    m_selectedTruckKey = known || m_groups.isEmpty() ? initialTruckKey : m_groups.first().key;
    // The order with the largest variance is opened first. If none can be picked, no id is stored
    // and selectedOrder falls back to the first visible row.
    if (const TruckDistanceVarianceSummary* group = selectedGroup()) {
        if (const std::optional<TripDistanceVariance> largest = pickLargestVarianceOrder(*group))
            m_selectedOrderId = largest->trip.id;
    }
    // Built directly rather than queued, so the widget has its content on return. The final width
    // may not be known yet; resizeEvent brings the matching form later.
    rebuild();
}

// The pointer leads into m_groups and is valid only until that list is replaced. Null means that
// no group has the chosen key, which callers must expect.
const TruckDistanceVarianceSummary* DistanceVarianceExplorer::selectedGroup() const
{
    for (const TruckDistanceVarianceSummary& group : m_groups)
        if (group.key == m_selectedTruckKey)
            return &group;
    return nullptr;
}

// Filtered and sorted afresh at each call from the chosen truck's rows, with nothing cached.
// Without a chosen group the list is empty.
QList<TripDistanceVariance> DistanceVarianceExplorer::visibleOrders() const
{
    const TruckDistanceVarianceSummary* group = selectedGroup();
    return group ? visibleVarianceOrders(group->rows, m_search, m_sort) : QList<TripDistanceVariance>{};
}

// Takes new figures while keeping what the user has chosen, as far as it still exists. If the
// truck is gone, the first group takes its place, and the narrow detail and the full-screen
// comparison are left, as both belonged to the old truck.
void DistanceVarianceExplorer::setGroups(QList<TruckDistanceVarianceSummary> groups)
{
    m_groups = std::move(groups);
    if (!selectedGroup()) {
        m_selectedTruckKey = m_groups.isEmpty() ? QString() : m_groups.first().key;
        m_showingDetailOnNarrow = false;
        m_routeFullscreen = false;
    }
    if (const TruckDistanceVarianceSummary* group = selectedGroup()) {
        // The order is looked for among all the truck's rows, not only the visible ones, so a
        // search that hides it doesn't cost the selection. Only an order that has really left the
        // group is replaced by the one with the largest variance.
        const bool present = m_selectedOrderId && std::any_of(group->rows.begin(), group->rows.end(),
            [&](const TripDistanceVariance& row) { return row.trip.id == *m_selectedOrderId; });
        if (!present) {
            const std::optional<TripDistanceVariance> largest = pickLargestVarianceOrder(*group);
            m_selectedOrderId = largest ? std::optional(largest->trip.id) : std::nullopt;
        }
    }
    queueRebuild();
}

// The old detail goes at once, because it came from the previous factory and the new refit may not
// know its type. The queued rebuild then asks the new factory for one.
void DistanceVarianceExplorer::setDetailFactory(DetailFactory factory, DetailRefit refit)
{
    m_detailFactory = std::move(factory);
    m_detailRefit = std::move(refit);
    delete m_detail;
    queueRebuild();
}

// Starts the new truck afresh: its largest variance is chosen, the narrow form returns to the
// list, and the search is cleared, as text typed for the former truck could hide all of the new
// one's orders.
void DistanceVarianceExplorer::chooseTruck(const QString& key)
{
    m_selectedTruckKey = key;
    const TruckDistanceVarianceSummary* group = selectedGroup();
    const std::optional<TripDistanceVariance> largest = group ? pickLargestVarianceOrder(*group) : std::nullopt;
    m_selectedOrderId = largest ? std::optional(largest->trip.id) : std::nullopt;
    m_showingDetailOnNarrow = false;
    m_search.clear();
    queueRebuild();
}

// The chosen order stays chosen, as it is held by id and not by position. Only when that id isn't
// visible does the new sort decide which first row is shown instead.
void DistanceVarianceExplorer::setSort(VarianceOrderSort sort)
{
    m_sort = sort;
    queueRebuild();
}

// On a narrow explorer the detail takes the place of the list. On a wide one the flag is cleared,
// so shrinking the window later shows the list first.
void DistanceVarianceExplorer::chooseOrder(const QString& workOrderId)
{
    m_selectedOrderId = workOrderId;
    m_showingDetailOnNarrow = width() < narrowBelow;
    queueRebuild();
}

// Flips the effective state, not the stored flag. The flag can remain set while a search leaves no
// order to show; negating it directly would then switch off something that isn't on the screen.
void DistanceVarianceExplorer::toggleRouteFullscreen()
{
    m_routeFullscreen = !isRouteFullscreen();
    queueRebuild();
}

// True tells the caller that the request to go back has been used up here; false leaves it to the
// caller.
bool DistanceVarianceExplorer::leaveRouteFullscreen()
{
    if (!isRouteFullscreen())
        return false;
    m_routeFullscreen = false;
    queueRebuild();
    return true;
}

// The flag alone isn't enough: without a visible order there is nothing to compare, and the header
// and list must stay reachable.
bool DistanceVarianceExplorer::isRouteFullscreen() const
{
    return m_routeFullscreen && selectedOrder(visibleOrders()).has_value();
}

// Falls back to the first visible row when the chosen order is filtered out, without changing
// m_selectedOrderId. With B chosen among A, B and C, a search that leaves A and C shows A, and
// clearing the search brings B back.
std::optional<TripDistanceVariance> DistanceVarianceExplorer::selectedOrder(const QList<TripDistanceVariance>& visible) const
{
    for (const TripDistanceVariance& row : visible)
        if (m_selectedOrderId && row.trip.id == *m_selectedOrderId)
            return row;
    if (!visible.isEmpty())
        return visible.first();
    return std::nullopt;
}

// The rebuild replaces the very controls whose signals ask for it, such as the truck drop-down, so
// it must not run inside their handlers. m_rebuildQueued lets several changes in one turn share
// one rebuild.
void DistanceVarianceExplorer::queueRebuild()
{
    runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); });
}

// Texts, colours and icons are fixed when the widgets are made, so a change of look needs a
// rebuild. It shares the queue flag with the other causes.
void DistanceVarianceExplorer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    rebuildOnLookChange(this, event, m_rebuildQueued, [this] { rebuild(); });
}

void DistanceVarianceExplorer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The forms recorded by the last rebuild are compared with those for the new width, so
    // resizing within one form doesn't build everything again.
    rebuildOnWidthCrossing(this, narrowBelow, m_narrowBuilt, m_rebuildQueued, [this] { rebuild(); });
    // The header has forms of its own below 600 and from 1280 px.
    if (headerForm() != m_headerBuilt)
        queueRebuild();
    // Wide, the list keeps its share of the width without a rebuild.
    if (m_list && width() >= narrowBelow)
        m_list->setFixedWidth(listWidth());
}

// 23 % of the width, held between 265 and 345 px: 1000 px would give 230 and becomes 265, 1300 px
// gives 299, and 1600 px would give 368 and becomes 345.
int DistanceVarianceExplorer::listWidth() const
{
    return std::clamp(int(width() * 0.23), 265, 345);
}

// Places the same parts in three ways by width: the truck box in the title row or below it, and
// the summary in the row, below it or left out. It reads the current state, so it has to be made
// again after each change of truck or form.
QWidget* DistanceVarianceExplorer::makeHeader()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QLocale locale(strings.language() == Language::bulgarian ? QLocale::Bulgarian : QLocale::English);
    auto* header = new QWidget(this);
    header->setObjectName(u"distanceExplorerHeader"_s);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(16, 12, 16, 12);
    auto* line = new QHBoxLayout;
    auto* icon = plainTextLabel(header);
    icon->setPixmap(materialIconOf(materialIcon::altRoute, theme.scheme.primary, 24).pixmap(24));
    line->addWidget(icon);
    auto* titles = new QVBoxLayout;
    QLabel* title = plainTextLabel(strings(explorerTexts::title), u"distanceExplorerTitle"_s, header);
    makeBold(title);
    titles->addWidget(title);
    // The medium date of the language ("yMMMd"): "Dec 1, 2026", "1.12.2026 г.".
    const QString pattern = strings.language() == Language::bulgarian ? u"d.MM.yyyy 'г.'"_s : u"MMM d, yyyy"_s;
    const auto day = [&](const Instant& at) { return locale.toString(at.toDateTime().date(), pattern); };
    titles->addWidget(plainTextLabel(day(m_period.start) + u" - "_s + day(m_period.end), u"distanceExplorerPeriod"_s, header));
    line->addLayout(titles, 1);
    const HeaderForm form = headerForm();
    const TruckDistanceVarianceSummary* group = selectedGroup();
    // Wide, the truck's summary stands in the row itself.
    if (form == HeaderForm::wide && group) {
        QWidget* summary = makeSummary(*group);
        // makeSummary leaves a gap of 12 px on top for its place below the row; inside the row
        // that gap would push the figures down.
        summary->layout()->setContentsMargins(0, 0, 0, 0);
        line->addWidget(summary);
        line->addSpacing(16);
    }
    // Built in full before its place is known; one of the two form checks below then puts it into
    // a layout.
    auto* truckBox = new QWidget(header);
    truckBox->setObjectName(u"distanceExplorerTruckBox"_s);
    auto* truckColumn = new QVBoxLayout(truckBox);
    truckColumn->setContentsMargins(0, 0, 0, 0);
    truckColumn->addWidget(plainTextLabel(strings(commonTexts::linkedTruck), u"distanceExplorerTruckLabel"_s, truckBox));
    auto* trucks = new QComboBox(truckBox);
    trucks->setObjectName(u"distanceExplorerTruck"_s);
    trucks->setMaximumWidth(240);
    for (const TruckDistanceVarianceSummary& each : m_groups)
        trucks->addItem(each.label, each.key);
    // findData gives -1 for a key that isn't in the list, which would leave the box blank; the
    // first truck is shown instead.
    trucks->setCurrentIndex(std::max(0, trucks->findData(m_selectedTruckKey)));
    // Uses activated, which only the user's choice sends. A signal for every index change would
    // also answer to indexes set by code.
    connect(trucks, &QComboBox::activated, this, [this, trucks](int index) { chooseTruck(trucks->itemData(index).toString()); });
    truckColumn->addWidget(trucks);
    if (form != HeaderForm::narrow) {
        line->addWidget(truckBox);
        line->addSpacing(8);
    }
    QToolButton* closeButton = iconToolButton(u"distanceExplorerClose"_s, materialIcon::close, theme.scheme.onSurface,
        strings(commonTexts::close), header);
    connect(closeButton, &QToolButton::clicked, this, &DistanceVarianceExplorer::closeRequested);
    line->addWidget(closeButton, 0, Qt::AlignTop);
    column->addLayout(line);
    // Narrow, the truck drop-down takes a line of its own below the row.
    if (form == HeaderForm::narrow) {
        column->addSpacing(8);
        column->addWidget(truckBox, 0, Qt::AlignLeft);
    }
    // Otherwise the summary goes below; on the narrow body only while the list is shown.
    if (form != HeaderForm::wide && group && !(width() < narrowBelow && m_showingDetailOnNarrow))
        column->addWidget(makeSummary(*group));
    return header;
}

// At 599 px the header is narrow, at 600 and 1279 regular, at 1280 wide. These limits are separate
// from narrowBelow, which decides whether list and detail stand side by side.
DistanceVarianceExplorer::HeaderForm DistanceVarianceExplorer::headerForm() const
{
    if (width() < headerNarrowBelow)
        return HeaderForm::narrow;
    return width() >= headerWideFrom ? HeaderForm::wide : HeaderForm::regular;
}

// Adds up only the orders that can be compared, so plan, actual and variance all speak of the same
// trips. Without any such order the three figures are dashes, while the count still shows, as
// "0/5" for five orders.
QWidget* DistanceVarianceExplorer::makeSummary(const TruckDistanceVarianceSummary& group)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* summary = new QWidget(this);
    summary->setObjectName(u"distanceExplorerSummary"_s);
    auto* row = new QHBoxLayout(summary);
    row->setContentsMargins(0, 12, 0, 0);
    row->setSpacing(16);
    const bool compared = group.comparableCount > 0;
    QString variance = u"—"_s;
    if (compared) {
        variance = formatSignedKilometres(group.varianceKm, strings.language());
        // The percentage is the summed variance over the summed plan, not a mean of the orders'
        // percentages: 50 km over a plan of 400 km gives 12.5 %. With a plan of zero it is left
        // out, as there is nothing to divide by.
        if (group.comparablePlannedKm > 0)
            variance += u" ("_s + formatSignedPercent(group.varianceKm / group.comparablePlannedKm * 100.0) + u")"_s;
    }
    // Adds one caption and figure to the row. Without a colour the figure keeps the label's own.
    const auto tile = [&](const TextPair& caption, const QString& value, const QString& name, std::optional<QColor> colour) {
        auto* box = new QVBoxLayout;
        QLabel* heading = plainTextLabel(strings(caption), QString(), summary);
        heading->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
        box->addWidget(heading);
        QLabel* figure = plainTextLabel(value, name, summary);
        figure->setMinimumWidth(110);
        makeBold(figure);
        if (colour)
            figure->setStyleSheet(u"color: %1;"_s.arg(cssColor(*colour)));
        box->addWidget(figure);
        row->addLayout(box);
    };
    tile(explorerTexts::comparedPlan, compared ? formatTruncatedKilometres(group.comparablePlannedKm, strings.language()) : u"—"_s,
        u"distanceExplorerComparedPlan"_s, std::nullopt);
    tile(explorerTexts::totalActual, compared ? formatTruncatedKilometres(group.comparableActualKm, strings.language()) : u"—"_s,
        u"distanceExplorerTotalActual"_s, std::nullopt);
    // Coloured only when something was compared, so the dash stays neutral; a total of zero counts
    // as not over the plan.
    tile(explorerTexts::totalVariance, variance, u"distanceExplorerTotalVariance"_s,
        compared ? std::optional(varianceColour(this, group.varianceKm > 0)) : std::nullopt);
    tile(workOrderSharedTexts::ordersCompared, u"%1/%2"_s.arg(group.comparableCount).arg(group.rows.size()),
        u"distanceExplorerOrdersCompared"_s, std::nullopt);
    row->addStretch(1);
    return summary;
}

// Lists the rows it is given and filters nothing itself. The selection is passed in, so that the
// marked row and the detail beside it come from the same decision.
QWidget* DistanceVarianceExplorer::makeList(const QList<TripDistanceVariance>& visible,
    const std::optional<TripDistanceVariance>& selected)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* list = new QWidget(this);
    list->setObjectName(u"distanceExplorerList"_s);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 12, 12, 12);
    bar->setSpacing(4);
    auto* search = new QLineEdit(list);
    search->setObjectName(u"distanceExplorerSearch"_s);
    search->setPlaceholderText(strings(explorerTexts::search));
    search->addAction(materialIconOf(materialIcon::search, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    // The text is restored before textChanged is connected. The other way round, a field with text
    // in it would report a change in every rebuild and so queue the next one without end.
    search->setText(m_search);
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_search = text;
        queueRebuild();
    });
    bar->addWidget(search, 1);
    QToolButton* sort = iconToolButton(u"distanceExplorerSort"_s, materialIcon::sort, theme.scheme.onSurface, strings(commonTexts::sortBy), list);
    sort->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(sort);
    menu->setObjectName(u"distanceExplorerSortMenu"_s);
    const std::pair<VarianceOrderSort, TextPair> modes[] = {{VarianceOrderSort::largestVariance, explorerTexts::largestVariance},
        {VarianceOrderSort::newest, commonTexts::newestFirst}, {VarianceOrderSort::workOrder, explorerTexts::workOrder}};
    for (const auto& [mode, label] : modes) {
        QAction* action = menu->addAction(strings(label));
        // The actions aren't in an exclusive group; the rebuild after setSort makes the menu anew
        // with the mark on the mode in use.
        action->setCheckable(true);
        action->setChecked(mode == m_sort);
        // A copy for the lambda, which outlives the local array of modes.
        const VarianceOrderSort chosen = mode;
        connect(action, &QAction::triggered, this, [this, chosen] { setSort(chosen); });
    }
    sort->setMenu(menu);
    bar->addWidget(sort);
    column->addLayout(bar);
    auto* divider = new QFrame(list);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* scroll = new QScrollArea(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget(scroll);
    auto* rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    // Covers a search without a hit as well as a truck without rows; the search field above stays,
    // so that the text can be changed.
    if (visible.isEmpty()) {
        QLabel* none = plainTextLabel(strings(explorerTexts::noMatch), u"distanceExplorerNoMatch"_s, rows);
        none->setAlignment(Qt::AlignCenter);
        rowsColumn->addWidget(none, 1);
    }
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (i > 0) {
            auto* line = new QFrame(rows);
            line->setFrameShape(QFrame::HLine);
            rowsColumn->addWidget(line);
        }
        // Copied by value, since the tap comes long after the caller's list is gone. Comparing ids
        // also marks the first row when selectedOrder has fallen back to it.
        const QString id = visible[i].trip.id;
        rowsColumn->addWidget(new VarianceOrderRow(visible[i], selected && selected->trip.id == id, [this, id] { chooseOrder(id); }, rows));
    }
    rowsColumn->addStretch(1);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);
    return list;
}

// Gives a placeholder without an order, the kept detail when it still fits, a new one from the
// factory, or else the plain detail. Only the factory's widgets are kept in m_detail; the
// placeholder and the plain detail are made anew each time.
QWidget* DistanceVarianceExplorer::makeDetail(const std::optional<TripDistanceVariance>& selected, bool narrow, bool fullscreen)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    if (!selected) {
        auto* empty = new QWidget(this);
        empty->setObjectName(u"distanceExplorerNoSelection"_s);
        auto* column = new QVBoxLayout(empty);
        column->addStretch(1);
        auto* icon = plainTextLabel(empty);
        icon->setPixmap(materialIconOf(materialIcon::route, theme.scheme.onSurfaceVariant, 40).pixmap(40));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        QLabel* text = plainTextLabel(strings(explorerTexts::selectOrder), QString(), empty);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
        column->addStretch(1);
        return empty;
    }
    // Stays empty on a wide explorer, where the list is beside the detail and there is nowhere to
    // go back to.
    std::function<void()> back;
    if (narrow) {
        back = [this] {
            m_showingDetailOnNarrow = false;
            queueRebuild();
        };
    }
    // The narrow form must match as well as the order, because the way back is handed over only at
    // creation. The refit passes on just the full-screen state, not the new row, so a widget from
    // the factory has to follow changed figures by itself.
    if (m_detail && m_detailRefit && m_detailOrderId == selected->trip.id && m_detailNarrow == narrow) {
        m_detailRefit(m_detail, fullscreen);
        return m_detail;
    }
    if (m_detailFactory) {
        // Another order or another form needs a new widget; the former one is no longer in any
        // layout and would be left over.
        delete m_detail;
        m_detail = m_detailFactory(*selected, back, fullscreen, [this] { toggleRouteFullscreen(); }, this);
        m_detailOrderId = selected->trip.id;
        m_detailNarrow = narrow;
        return m_detail;
    }
    return new WorkOrderVarianceDetail(*selected, m_onOpen, back, this);
}

// Makes the whole content anew from the current state. The order matters: note the focus, take the
// detail out, clear, build, drop a detail nobody took back, then show and restore the focus.
void DistanceVarianceExplorer::rebuild()
{
    // The search field keeps its focus and cursor over a rebuild that its own typing started.
    QWidget* focused = focusWidget();
    const bool searching = focused && focused->objectName() == u"distanceExplorerSearch"_s;
    // The selected order's detail is kept out of the clearing; it goes back if it is still wanted.
    if (m_detail)
        m_detail->setParent(nullptr);
    clearLayout(m_layout);
    const bool narrow = width() < narrowBelow;
    // Both records are what resizeEvent compares the new width with, so they must be set in each
    // rebuild.
    m_narrowBuilt = narrow;
    m_headerBuilt = headerForm();
    const QList<TripDistanceVariance> visible = visibleOrders();
    const std::optional<TripDistanceVariance> selected = selectedOrder(visible);
    // The same rule as isRouteFullscreen, applied to the order already found, which saves
    // filtering and sorting the rows a second time.
    const bool fullscreen = m_routeFullscreen && selected.has_value();

    if (!fullscreen) {
        m_layout->addWidget(makeHeader());
        auto* divider = new QFrame(this);
        divider->setObjectName(u"distanceExplorerHeaderDivider"_s);
        divider->setFrameShape(QFrame::HLine);
        m_layout->addWidget(divider);
    }
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    if (narrow) {
        // A narrow explorer shows either the detail or the list. Full-screen wins over the list
        // even if the detail had not been opened, as after shrinking a wide window.
        if (m_showingDetailOnNarrow || fullscreen)
            body->addWidget(makeDetail(selected, true, fullscreen), 1);
        else
            body->addWidget(makeList(visible, selected), 1);
    } else if (fullscreen) {
        body->addWidget(makeDetail(selected, false, true), 1);
    } else {
        QWidget* list = makeList(visible, selected);
        list->setFixedWidth(listWidth());
        // Remembered so that resizeEvent can adjust the width in place. The narrow list isn't
        // recorded, since it fills the row.
        m_list = list;
        body->addWidget(list);
        auto* upright = new QFrame(this);
        upright->setFrameShape(QFrame::VLine);
        body->addWidget(upright);
        body->addWidget(makeDetail(selected, false, false), 1);
    }
    // Joining the body to m_layout is what makes this widget the parent of the kept detail again.
    // The check below reads that parent, so it must come after this line.
    m_layout->addLayout(body, 1);
    // A detail the new layout did not take back ends here.
    if (m_detail && m_detail->parentWidget() != this)
        delete m_detail;
    showChildren(this);
    // Qt hides a widget when its parent changes, so a detail that was taken out and put back has
    // to be shown again.
    if (m_detail && isVisible())
        m_detail->show();
    if (searching) {
        // The field is a new object by now, hence the search by name. When the new layout has no
        // list, none is found and the focus is left alone.
        if (auto* search = findChild<QLineEdit*>(u"distanceExplorerSearch"_s)) {
            search->setFocus();
            search->setCursorPosition(int(m_search.size()));
        }
    }
}

// ---------------------------------------------------------------------------------------------

DistanceVarianceExplorerBody::DistanceVarianceExplorerBody(ProviderContainer& account,
    QList<TruckDistanceVarianceSummary> initialGroups, QString selectedTruckKey, DateTimeRange period,
    OpenVarianceWorkOrder onOpenWorkOrder, QWidget* parent)
    : QWidget(parent), m_account(account), m_initialGroups(std::move(initialGroups)),
      m_selectedTruckKey(std::move(selectedTruckKey)), m_period(period), m_onOpen(std::move(onOpenWorkOrder))
{
    // Keeps the groups given by the caller as a stand-by until the period's snapshot has a value,
    // so the page can open with figures at once.
    setObjectName(u"distanceVarianceExplorerBody"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Both listeners share one flag, so a snapshot and GPS results that change in the same turn
    // lead to a single follow.
    const auto later = [this] { runOnceNextTurn(this, m_followQueued, [this] { follow(); }); };
    m_subscriptions.push_back(m_account.listen(transportDistanceSnapshotProvider(m_period), later));
    m_subscriptions.push_back(m_account.listen(tripActualDistancesProvider(m_period), later));
    // Called directly, so that the explorer or the empty page exists when the constructor returns.
    follow();
}

DistanceVarianceExplorerBody::~DistanceVarianceExplorerBody() = default;

// Lays the GPS results that have come so far over the snapshot's rows and groups them again, so
// the figures fill in as results finish. The initial groups serve only while the snapshot has no
// value; a loaded snapshot without rows gives an empty list, not those old groups.
QList<TruckDistanceVarianceSummary> DistanceVarianceExplorerBody::currentGroups() const
{
    const AsyncValue<TransportDashboardSnapshot>& snapshot = m_account.read(transportDistanceSnapshotProvider(m_period));
    if (!snapshot.hasValue())
        return m_initialGroups;
    const AsyncValue<QHash<QString, TripActualDistanceResult>>& live = m_account.read(tripActualDistancesProvider(m_period));
    const QHash<QString, TripActualDistanceResult> results = actualDistancesSoFar(live);
    return groupDistanceVarianceByTruck(snapshot.value().withActualDistances(results).distanceRows);
}

// Keeps just one of the two children alive, the explorer or the empty page. Losing all groups
// destroys the explorer with its search, sort and selection; when rows return, a new one starts
// from the truck the page was opened with.
void DistanceVarianceExplorerBody::follow()
{
    const QList<TruckDistanceVarianceSummary> groups = currentGroups();
    if (groups.isEmpty()) {
        delete m_explorer;
        m_explorer = nullptr;
        // Already showing the empty page, so a further empty result must not add a second one.
        if (m_empty)
            return;
        const AppStrings& strings = AppStrings::of(this);
        m_empty = new QWidget(this);
        m_empty->setObjectName(u"distanceExplorerEmpty"_s);
        auto* column = new QVBoxLayout(m_empty);
        QToolButton* closeButton = iconToolButton(u"distanceExplorerEmptyClose"_s, materialIcon::close, themeOf(this).scheme.onSurface,
            strings(commonTexts::close), m_empty);
        connect(closeButton, &QToolButton::clicked, this, &DistanceVarianceExplorerBody::closeRequested);
        column->addWidget(closeButton, 0, Qt::AlignRight);
        column->addWidget(plainTextLabel(strings(workOrderSharedTexts::empty), u"distanceExplorerEmptyText"_s, m_empty));
        column->addStretch(1);
        m_layout->addWidget(m_empty);
        showChildren(this);
        return;
    }
    delete m_empty;
    m_empty = nullptr;
    // The living explorer is given the new groups instead of being replaced, which keeps the
    // user's choices while results arrive.
    if (m_explorer) {
        m_explorer->setGroups(groups);
        return;
    }
    m_explorer = new DistanceVarianceExplorer(groups, m_selectedTruckKey, m_period, m_onOpen, this);
    // The factory holds this bare pointer, so the account must outlive the explorer.
    ProviderContainer* account = &m_account;
    OpenVarianceWorkOrder open = m_onOpen;
    // The explorer's constructor has already built its content without a factory; setting one
    // queues the rebuild that puts the live detail in place of the plain one.
    m_explorer->setDetailFactory([account, open](const TripDistanceVariance& row, std::function<void()> back, bool fullscreen,
                                     std::function<void()> toggle, QWidget* parent) -> QWidget* {
        return new LiveWorkOrderVarianceDetail(*account, row, open, std::move(back), fullscreen, std::move(toggle), parent);
    }, [](QWidget* detail, bool fullscreen) {
        // Only a live detail can switch to full-screen in place; any other widget is left as it
        // is.
        if (auto* live = qobject_cast<LiveWorkOrderVarianceDetail*>(detail))
            live->setFullscreen(fullscreen);
    });
    connect(m_explorer, &DistanceVarianceExplorer::closeRequested, this, &DistanceVarianceExplorerBody::closeRequested);
    m_layout->addWidget(m_explorer);
    showChildren(this);
}

// Opens the page over the window of the given widget and returns without waiting for it to close.
// The dialog deletes itself on closing, so the caller must neither delete it nor keep a bare
// pointer, and the account has to outlive it.
QDialog* openDistanceVarianceExplorer(ProviderContainer& account, QWidget* over, QList<TruckDistanceVarianceSummary> groups,
    QString selectedTruckKey, DateTimeRange period, OpenVarianceWorkOrder onOpenWorkOrder, bool fullWindow)
{
    auto* dialog = new ExplorerPage(over->window());
    dialog->setObjectName(u"distanceVarianceExplorerPage"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(AppStrings::of(over)(explorerTexts::title));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    // The callback below is stored in widgets inside the dialog, so it holds a guarded pointer
    // that reads null once the dialog is gone.
    QPointer<QDialog> guard(dialog);
    auto* body = new DistanceVarianceExplorerBody(account, std::move(groups), std::move(selectedTruckKey), period,
        [guard, onOpenWorkOrder](const TripDistanceVariance& row) {
            // The page goes first, so that the editor opens over the hub, not over the explorer.
            if (guard)
                guard->close();
            if (onOpenWorkOrder)
                onOpenWorkOrder(row);
        },
        dialog);
    // Lets the page's reject reach the explorer through the body, even after follow has replaced
    // it.
    dialog->body = body;
    QObject::connect(body, &DistanceVarianceExplorerBody::closeRequested, dialog, &QDialog::close);
    column->addWidget(body);
    if (fullWindow) {
        dialog->setWindowState(Qt::WindowFullScreen);
    } else {
        // Without the full window, the page takes the size of the window it covers at this moment;
        // it doesn't follow later changes.
        const QSize area = over->window()->size();
        dialog->resize(area);
    }
    dialog->open();
    return dialog;
}

} // namespace quorvane

/*
 * Shows the active work-order filters as a row of removable chips, followed by a button that
 * clears them all. The chips come from two sources, the search filters and the table's column
 * filters and sort, and removing a chip writes back to the source it came from. A change of the
 * search filters queues a rebuild, which discards the row and makes it anew; a change of language
 * or palette rebuilds at once. A tap on a chip's text, as opposed to its cross, goes to the
 * m_chipTapped callback.
 */
#include "work_orders/lists/ui/WorkOrderFilterChipBar.h"

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ScreenState.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/lists/WorkOrderSelectionActions.h"
#include "work_orders/views/WorkOrderFilterChips.h"
#include "work_orders/views/WorkOrderSearch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
// Shared by the chips and the clear button so the row lines up. The cross takes 8 less, 28 by 28,
// which leaves 4 above and below it in the chip.
constexpr int filterChipHeight = 36;
} // namespace

WorkOrderFilterChipBar::WorkOrderFilterChipBar(ProviderContainer& account, QWidget* parent)
    : QWidget(parent), m_account(account), m_keep(account.listen(workOrderSearchFiltersProvider))
{
    setObjectName(u"workOrderFilterChipBar"_s);
    // The chips wrap onto further lines: on one line that scrolled sideways a phone's width cut
    // the chips and "Clear All" at its edge.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 2, 16, 2);
    // Made without a parent widget because the bar already has its top-level layout; addLayout()
    // then takes it over.
    m_row = new FlowLayout(nullptr, 8);
    outer->addLayout(m_row);
    // Rebuilt after the change that asked for it has ended: a chip's own button may be the sender.
    const auto queue = [this] { QTimer::singleShot(0, this, [this] { rebuild(); }); };
    // The returned token is kept because the destructor needs it to take the listener off again.
    m_listener = m_account.read(workOrderSearchFiltersProvider).addListener(queue);
    rebuild();
}

WorkOrderFilterChipBar::~WorkOrderFilterChipBar()
{
    // Members are destroyed after this body, so the subscription in m_keep still stands while the
    // provider is read here.
    m_account.read(workOrderSearchFiltersProvider).removeListener(m_listener);
}

void WorkOrderFilterChipBar::rebuild()
{
    // Every pass makes all chips and the clear button again, so the row has to be empty first.
    clearLayoutNow(m_row);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // The click handlers below hold this object and the query controller by reference, so both
    // must outlive the buttons.
    WorkOrderSearchNotifier& search = m_account.read(workOrderSearchFiltersProvider);
    WorkOrderListQueryController& query = m_account.read(workOrderListQueryProvider);
    // A copy, which the column and sort handlers carry with them. With filters on columns A and B,
    // removing A's chip writes back this copy without A, so B and the sort are kept.
    const WorkOrderTableFilters table = query.query().table;
    const QList<WorkOrderFilterChip> chips = workOrderFilterChips(search.filters(), table, strings.language());
    // With no chips the whole bar is hidden, the clear button included, and takes no room in the
    // layout around it.
    setVisible(!chips.isEmpty());
    if (chips.isEmpty())
        return;
    QWidget* strip = this;
    for (const WorkOrderFilterChip& chip : chips) {
        std::function<void()> remove;
        // Ends up in the chip's object name, which its style sheet uses as selector.
        QString name;
        switch (chip.kind) {
        case WorkOrderFilterChip::Kind::invoice:
            name = u"invoice"_s;
            remove = [&search] { search.setInvoiceFilter(TripInvoiceFilter::all); };
            break;
        case WorkOrderFilterChip::Kind::createdDate:
            name = u"createdDate"_s;
            // Both ends of the range are dropped together, as one chip stands for the pair.
            remove = [&search] { search.setCreatedDateRange(std::nullopt, std::nullopt); };
            break;
        case WorkOrderFilterChip::Kind::column:
            name = chip.column;
            remove = [&query, table, column = chip.column] {
                WorkOrderTableFilters next = table;
                // Takes out every entry stored under this column and leaves those of other columns
                // alone.
                next.columnFilters.removeIf([&column](const auto& entry) { return entry.first == column; });
                query.setTableFilters(next);
            };
            break;
        case WorkOrderFilterChip::Kind::sort:
            name = u"sort"_s;
            remove = [&search, &query, table] {
                // The order is held in two places, the search's sort option and the table's sort
                // column, and one chip stands for both. Resetting only one would leave the other
                // in force.
                search.setSortOption(TripSortOption::newestFirst);
                WorkOrderTableFilters next = table;
                next.sortColumn.clear();
                next.sortAscending = true;
                query.setTableFilters(next);
            };
            break;
        }
        auto* box = new QFrame(strip);
        box->setObjectName(u"workOrderFilterChip_"_s + name);
        // Chips keep their size; the line wraps instead.
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        box->setFixedHeight(filterChipHeight);
        QColor tint = theme.scheme.primary;
        tint.setAlphaF(0.12);
        // Selecting by object name keeps the tint and rounded corners off the label and button
        // inside. The colour is written with its alpha, without which the tint would be solid.
        box->setStyleSheet(u"#%1 { background: %2; border-radius: 8px; }"_s.arg(box->objectName(), tint.name(QColor::HexArgb)));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(8, 0, 2, 0);
        row->setSpacing(2);
        auto* body = new QLabel(chip.label, box);
        body->setObjectName(u"workOrderFilterChipBody"_s);
        // With QLabel's automatic format, a filter text that looks like HTML would be rendered as
        // markup.
        body->setTextFormat(Qt::PlainText);
        body->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so eventFilter() picks up the mouse release instead.
        body->installEventFilter(this);
        row->addWidget(body);
        auto* close = new QToolButton(box);
        close->setObjectName(u"workOrderFilterChipRemove"_s);
        close->setAutoRaise(true);
        close->setFixedSize(filterChipHeight - 8, filterChipHeight - 8);
        // The theme's least tool-button size would make it taller than the chip, its cross below the text.
        close->setStyleSheet(u"QToolButton { min-width: %1px; max-width: %1px; min-height: %1px; max-height: %1px; padding: 0px; }"_s
                                 .arg(filterChipHeight - 8));
        close->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 16));
        // The connection keeps its own copy of the handler, which goes when the button is
        // destroyed.
        connect(close, &QToolButton::clicked, this, remove);
        row->addWidget(close);
        m_row->addWidget(box);
    }
    auto* clear = new QPushButton(materialIconOf(materialIcon::clearAll, theme.scheme.primary, 18), strings(commonTexts::clearAll), strip);
    clear->setObjectName(u"workOrderFilterChipsClearAll"_s);
    clear->setFlat(true);
    clear->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // As tall as the chips: a styled button is taller than the strip, which cut it.
    clear->setFixedHeight(filterChipHeight);
    connect(clear, &QPushButton::clicked, this, [&search, &query] { resetWorkOrderFilters(search, query); });
    m_row->addWidget(clear);
}

bool WorkOrderFilterChipBar::eventFilter(QObject* watched, QEvent* event)
{
    // Matched by object name, since all chip labels share one name and this filter. Without a
    // callback the release takes its normal course.
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == u"workOrderFilterChipBody" && m_chipTapped) {
        // After the event: the sheet it opens may rebuild this bar.
        QTimer::singleShot(0, this, [this] {
            // Checked again because the callback is read when the timer fires, not when the chip
            // was tapped.
            if (m_chipTapped)
                m_chipTapped();
        });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void WorkOrderFilterChipBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Label texts, tints and icon colours are fixed when the chips are made, so a new language or
    // palette shows only after a rebuild.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

} // namespace quorvane

// GenericTable's menus: a row's (View, Edit, Delete and the owner's entries), the header's list of
// columns, and a column's filter menu with the option lists it reads.

#include "core/ui/GenericTable.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ColumnFilterMenu.h"
#include "core/ui/GenericTableModel.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QAction>
#include <QDebug>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace quorvane {

namespace {
constexpr TextPair kView{"View", "Преглед"};
constexpr TextPair kColumns{"Columns", "Колони"};
} // namespace

QPoint dataTableRowMenuPosition(const QPoint& pointer, const QSize& window)
{
    constexpr int menuWidth = 150;
    // Keeps 20 px free at the right side. In a window 800 wide, x = 620 stays because 770 <= 780,
    // while x = 640 moves to 490. The height is never adjusted.
    if (pointer.x() + menuWidth <= window.width() - 20)
        return pointer;
    return {pointer.x() - menuWidth, pointer.y()};
}

void GenericTable::showRowMenuAt(const QPoint& position)
{
    // The position is in the viewport's coordinates. Below the last row the index is invalid and
    // no menu opens.
    const QModelIndex index = m_view->indexAt(position);
    if (index.isValid())
        showRowMenu(m_model->idAt(index.row()), m_view->viewport()->mapToGlobal(position));
}

QMenu* GenericTable::showRowMenu(const QString& rowId, const QPoint& globalPosition)
{
    // Rules that own the row menu replace it entirely: nothing below runs, and the caller gets
    // whatever they return.
    if (m_options.rules->ownsRowMenu())
        return m_options.rules->rowMenu(rowId, globalPosition);
    const AppStrings& strings = AppStrings::of(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(m_options.tableId + QStringLiteral("RowMenu"));
    // The menu deletes itself on closing, so a caller must not keep the returned pointer beyond
    // that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Holds the row's id by value, not its index, so the entry still means the same row if the
    // table is sorted or refilled while the menu is open. The ids view, edit and delete go to
    // their own signals, also when an owner's entry uses one of them.
    const auto run = [this, rowId](const QString& actionId) {
        if (actionId == u"view")
            emit rowViewRequested(rowId);
        else if (actionId == u"edit")
            emit rowEditRequested(rowId);
        else if (actionId == u"delete")
            emit rowDeleteRequested(rowId);
        else
            emit rowActionTriggered(actionId, rowId);
    };
    const QList<GenericTableRowAction> actions = m_options.rules->rowActions(rowId);
    // A ready text wins over the label, which is looked up in the current language.
    for (const GenericTableRowAction& action : actions)
        menu->addAction(action.icon, action.text.isEmpty() ? strings(action.label) : action.text, this, [run, id = action.id] { run(id); })
            ->setObjectName(action.id);
    if (!actions.isEmpty())
        menu->addSeparator();
    const AppTheme& theme = themeOf(this);
    const QColor iconColor = theme.scheme.onSurfaceVariant;
    menu->addAction(materialIconOf(materialIcon::visibility, iconColor, 16), strings(kView), this, [run] { run(u"view"_qs); })
        ->setObjectName(u"view"_qs);
    menu->addAction(materialIconOf(materialIcon::edit, iconColor, 16), strings(commonTexts::edit), this, [run] { run(u"edit"_qs); })
        ->setObjectName(u"edit"_qs);
    // Delete needs the helper because a plain QAction has no text colour of its own. The button
    // inside and the action carry different object names.
    QAction* remove = addColouredMenuEntry(menu, materialIconOf(materialIcon::deleteBin, theme.scheme.error, 16), strings(commonTexts::deleteText),
        theme.scheme.error, u"rowMenuDelete"_qs);
    remove->setObjectName(u"delete"_qs);
    connect(remove, &QAction::triggered, this, [run] { run(u"delete"_qs); });
    // Opens to the right of the pointer while a menu of 150 px fits, else to its left.
    const QWidget* window = this->window();
    // The side is chosen in window coordinates, so the point is mapped into the window and then
    // back to the screen for popup().
    const QPoint inWindow = window->mapFromGlobal(globalPosition);
    menu->popup(window->mapToGlobal(dataTableRowMenuPosition(inWindow, window->size())));
    return menu;
}

QAction* addColouredMenuEntry(QMenu* menu, const QIcon& icon, const QString& text, const QColor& colour, const QString& buttonName)
{
    auto* action = new QWidgetAction(menu);
    action->setText(text);
    action->setIcon(icon);
    auto* button = new QPushButton(icon, text);
    button->setObjectName(buttonName);
    button->setFlat(true);
    button->setStyleSheet(u"QPushButton { color: %1; text-align: left; padding: 6px 12px; border: none; }"_qs.arg(cssColor(colour)));
    // The action takes ownership of the button here.
    action->setDefaultWidget(button);
    // A button embedded in a menu neither triggers its action nor closes the menu, so both steps
    // are wired by hand: click, trigger, close. The close is connected before the caller's own
    // handler and so runs first. The handler still works, since a widget deleted on close is only
    // deleted later by the event loop.
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::triggered, menu, &QWidget::close);
    menu->addAction(action);
    return action;
}

void GenericTable::showHeaderMenu(const QPoint& position)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(m_options.tableId + QStringLiteral("ColumnsMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSection(strings(kColumns));
    for (const GenericTableColumn& column : m_options.columns) {
        QAction* action = menu->addAction(strings(column.label));
        action->setCheckable(true);
        // Set before toggled is connected, so filling the menu does not write the hidden columns.
        // A tick means shown, hence the negation on both sides.
        action->setChecked(!isColumnHidden(column.id));
        connect(action, &QAction::toggled, this, [this, id = column.id](bool shown) { setColumnHidden(id, !shown); });
    }
    menu->popup(m_view->horizontalHeader()->mapToGlobal(position));
}

ColumnFilterMenu* GenericTable::openColumnMenu(const QString& columnId)
{
    const int index = columnIndex(columnId);
    // One filter popup at a time: while openingFilterColumn is set, further calls give nullptr.
    // Callers must also expect nullptr for an unknown column or a table without filters.
    if (!m_options.filterable || index < 0 || m_state.openingFilterColumn)
        return nullptr;
    const AppStrings& strings = AppStrings::of(this);
    m_state.openingFilterColumn = columnId;
    auto* popup = new QFrame(this, Qt::Popup);
    // Tied to destruction and not to one way of closing, so Apply, Escape and a click outside all
    // free the slot. Without the reset no column menu could open again.
    connect(popup, &QObject::destroyed, this, [this] { m_state.openingFilterColumn.reset(); });
    popup->setObjectName(m_options.tableId + QStringLiteral("ColumnMenu"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    ColumnFilterMenu::Options options;
    // Three sources, in this order: a list given for the column, a loader for rules that fetch
    // their lists, or the distinct texts of the model's rows.
    if (m_options.filterOptions.contains(columnId)) {
        options.model.options = m_options.filterOptions.value(columnId);
    } else if (m_options.rules->preloadsFilterOptions()) {
        options.optionsLoader = [this, columnId] { return loadColumnOptions(columnId); };
    } else {
        options.model.options = m_model->columnValues(columnId);
    }
    options.model.selectedValues = columnFilters().value(columnId);
    options.model.labelOf = [rules = m_options.rules, columnId](const QString& value) { return rules->filterValueLabel(columnId, value); };
    // compareValues stays unset unless the rules order this column's values themselves.
    if (m_options.rules->ordersFilterValues(columnId)) {
        options.model.compareValues = [rules = m_options.rules, columnId](const QString& a, const QString& b) {
            return rules->compareFilterValues(columnId, a, b);
        };
    }
    options.onApply = [this, columnId](QSet<QString> values) { setColumnFilter(columnId, values); };
    options.showSort = isColumnSortable(columnId);
    options.sortedByThisColumn = m_model->sortColumn() == columnId;
    options.sortAscending = m_model->ascending();
    options.onSort = [this, columnId](bool ascending) {
        setSort(columnId, ascending);
    };
    options.applyLabel = strings(commonTexts::apply);
    // The options are moved away here, so everything must be filled in before this line.
    auto* menu = new ColumnFilterMenu(std::move(options), popup);
    layout->addWidget(menu);
    // Closing the menu closes the popup around it, which then deletes itself and, as its parent,
    // the menu too.
    connect(menu, &ColumnFilterMenu::closed, popup, &QWidget::close);
    QHeaderView* header = m_view->horizontalHeader();
    // The popup opens under the left edge of the column's header section; index + 1 skips the
    // check boxes.
    const QPoint below(header->sectionViewportPosition(index + 1), header->height());
    popup->move(header->mapToGlobal(below));
    popup->show();
    return menu;
}

void GenericTable::setFilterOptions(QHash<QString, QStringList> options)
{
    // Replaces all lists at once; a column missing from the new map loses its list.
    m_options.filterOptions = std::move(options);
}

QCoro::Task<QStringList> GenericTable::loadColumnOptions(QString columnId)
{
    // The table may be destroyed while the coroutine waits, so each use of a member after co_await
    // checks this pointer first. The column id is taken by value because a reference could dangle
    // over the same wait.
    QPointer<GenericTable> self(this);
    m_loadingColumns.insert(columnId);
    // The header is refreshed once the column is marked as loading, and again after the mark is
    // removed, on success and on failure alike.
    refreshHeader();
    auto preload = m_options.rules->preloadFilterOptions();
    try {
        co_await std::move(preload);
    } catch (...) {
        if (self) {
            m_loadingColumns.remove(columnId);
            refreshHeader();
        }
        throw;
    }
    if (self) {
        m_loadingColumns.remove(columnId);
        refreshHeader();
    }
    // The awaited preload hands back no list; it is expected to have filled filterOptions for this
    // column. The test of self comes first so that a destroyed table is not read.
    if (!self || !m_options.filterOptions.contains(columnId))
        throw std::runtime_error(("Missing complete options for " + columnId).toStdString());
    co_return m_options.filterOptions.value(columnId);
}

QCoro::Task<void> GenericTable::preloadFilterOptions()
{
    if (m_state.preloadDone || !m_options.rules->preloadsFilterOptions())
        co_return;
    QPointer<GenericTable> self(this);
    // Set before waiting, so hovering over another column during the load does not start a second
    // one. A failure clears it again, and a later hover retries.
    m_state.preloadDone = true;
    try {
        auto preload = m_options.rules->preloadFilterOptions();
        co_await std::move(preload);
    } catch (const std::exception& error) {
        // A std::exception ends here, with just its type name logged, because this load runs ahead
        // of need. When a menu really needs the list, loadColumnOptions passes the error on.
        qDebug().noquote() << u"Table filter preload failed: "_qs + QString::fromLatin1(typeid(error).name());
        if (self)
            m_state.preloadDone = false;
    }
}

} // namespace quorvane

/*
 * Builds a column's popup by translating the caller's inputs into the options of the shared
 * sort-and-filter menu, which then runs the show. The stored filter is read once, at construction;
 * later changes travel the other way, through the sort and apply callbacks. A date column swaps
 * the value list for a range editor whose days are kept in m_range until Apply writes them.
 */
#include "work_orders/ui/ColumnFilterPopup.h"

#include "core/shell/AppStrings.h"
#include "core/ui/ColumnFilterMenu.h"
#include "core/ui/DateSelection.h"

#include <QVBoxLayout>

namespace quorvane {

ColumnFilterPopup::ColumnFilterPopup(Inputs inputs, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(u"column-filter-popup"_qs);
    setFixedWidth(280);
    const QString key = m_inputs.column.key;
    const bool isDate = m_inputs.dateColumnKeys.contains(key);
    const QSet<QString> selected = m_inputs.filters ? m_inputs.filters->valuesOf(key) : QSet<QString>();
    // Parsed for any column; for one without dates it is just passed along on Apply beside the
    // selection.
    m_range = dateRangeOfFilterValues(selected);

    ColumnFilterMenu::Options options;
    options.model.options = columnFilterOptions(m_inputs.column, m_inputs.rowCount, isDate, m_inputs.cachedOptions);
    // A date column's stored values show in the range editor, so the menu gets no selection for
    // them.
    options.model.selectedValues = isDate ? QSet<QString>() : selected;
    options.model.hasCustomFilter = isDate;
    // An empty cached list counts as no cache: with a loader present, the values are fetched.
    const bool loads = !isDate && !(m_inputs.cachedOptions && !m_inputs.cachedOptions->isEmpty()) && m_inputs.optionsLoader;
    options.model.hasOptionsLoader = loads;
    if (loads)
        options.optionsLoader = m_inputs.optionsLoader;
    options.sortAscending = m_inputs.sortAscending;
    options.sortedByThisColumn = m_inputs.sortedColumnKey == key;
    options.showSort = m_inputs.sortable;
    options.applyLabel = AppStrings::of(parent ? static_cast<QObject*>(parent) : this)(TextPair{"Apply", "Приложи"});
    options.onSort = [this, key](bool ascending) {
        if (m_inputs.onSort)
            m_inputs.onSort(key, ascending);
    };
    // m_range is read when Apply is pressed, so it carries the last days picked.
    options.onApply = [this, key, isDate](QSet<QString> selection) {
        if (m_inputs.filters)
            applyColumnFilter(*m_inputs.filters, key, isDate, std::move(selection), m_range);
    };
    if (isDate) {
        auto* range = new DateRangeField(m_range.first, m_range.second, true, clock);
        range->setObjectName(u"column-filter-date-range"_qs);
        QObject::connect(range, &DateRangeField::startChanged, this, [this, range](QDate day) {
            m_range.first = day;
            // Hands both ends back to the editor, so it shows the pair that Apply would store.
            range->setDates(m_range.first, m_range.second);
        });
        QObject::connect(range, &DateRangeField::endChanged, this, [this, range](QDate day) {
            m_range.second = day;
            range->setDates(m_range.first, m_range.second);
        });
        QObject::connect(range, &DateRangeField::cleared, this, [this, range] {
            m_range = {};
            range->setDates(std::nullopt, std::nullopt);
        });
        options.customFilter = range;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_menu = new ColumnFilterMenu(std::move(options), this);
    layout->addWidget(m_menu);
}

} // namespace quorvane

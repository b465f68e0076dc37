#pragma once

// The content of a data table's column popup: the shared sort-and-filter menu fed with the
// column's values and its stored filter, a date column's range editor, and Apply and the sort
// choices carried out against the table's stored filters and sort.

#include "work_orders/views/TableFilterPreferenceController.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;
class ColumnFilterMenu;

class ColumnFilterPopup : public QWidget {
public:
    struct Inputs {
        FilterColumn column;
        int rowCount = 0;
        std::function<void(const QString& columnKey, bool ascending)> onSort;
        std::optional<QString> sortedColumnKey;
        bool sortAscending = true;
        TableFilterPreferenceController* filters = nullptr;
        QStringList dateColumnKeys;
        bool sortable = true;
        std::optional<QStringList> cachedOptions;
        std::function<QCoro::Task<QStringList>()> optionsLoader;
    };

    ColumnFilterPopup(Inputs inputs, const Clock& clock, QWidget* parent = nullptr);

    ColumnFilterMenu* menu() const { return m_menu; }
    const DateRangeFilter& keptRange() const { return m_range; }

private:
    Inputs m_inputs;
    DateRangeFilter m_range;
    ColumnFilterMenu* m_menu = nullptr;
};

} // namespace quorvane

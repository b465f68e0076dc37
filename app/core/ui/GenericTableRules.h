#pragma once

#include "core/runtime/TextPair.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

class QMenu;
class QWidget;

namespace quorvane {

// An entry of a row's menu, above View, Edit and Delete.
struct GenericTableRowAction {
    QString id;
    TextPair label;
    // A label made for the row (a count in it) instead of `label`, and the entry's icon.
    QString text{};
    QIcon icon{};
};

// What an owner adds to a table's own behaviour. Each answer the base gives keeps the table's
// own, as each entry says; an owner overrides what it decides itself.
class GenericTableRules {
public:
    virtual ~GenericTableRules() = default;
    // Whether a row passes the column filters (column id to allowed texts); none: each filtered
    // column's text is one of its allowed texts. Date-range columns are applied before.
    virtual std::optional<bool> rowPasses(int row, const QHash<QString, QSet<QString>>& filters) const;
    // Whether the column offers sorting in its menu and on a header click (none: it does).
    virtual std::optional<bool> isColumnSortable(const QString& columnId) const;
    // Whether preloadFilterOptions() fills the option lists (setFilterOptions), which the table
    // then asks for once the pointer enters a header cell of a column without a list or its menu
    // opens; otherwise a column without a list offers the texts of the rows given.
    virtual bool preloadsFilterOptions() const;
    virtual QCoro::Task<void> preloadFilterOptions();
    // Entries at the top of a row's menu; one other than "view", "edit" and "delete" comes out as
    // rowActionTriggered with the row's id.
    virtual QList<GenericTableRowAction> rowActions(const QString& rowId) const;
    // A widget above the header, made anew for each change of the shown rows (their ids in the
    // order shown); none: nothing there.
    virtual QWidget* buildTop(const QStringList& shownIds);
    // The least width of a column while its edge is dragged and the least width stored (none:
    // status 75, actions 80, any other 50 for both).
    virtual std::optional<double> leastDraggedWidth(const QString& columnId) const;
    virtual std::optional<double> leastStoredWidth(const QString& columnId) const;
    // Whether rowMenu() replaces the row's menu (View, Edit, Delete and the entries above): it
    // opens the owner's own at the pointer and returns it.
    virtual bool ownsRowMenu() const;
    virtual QMenu* rowMenu(const QString& rowId, const QPoint& globalPosition);
    // The label of a column's value in its filter menu (the value itself), and whether
    // compareFilterValues orders them there (otherwise they go by text).
    virtual QString filterValueLabel(const QString& columnId, const QString& value) const;
    virtual bool ordersFilterValues(const QString& columnId) const;
    virtual int compareFilterValues(const QString& columnId, const QString& a, const QString& b) const;
};

} // namespace quorvane

// What a table does where its owner decides nothing: the rules' own answers.

#include "core/ui/GenericTableRules.h"


namespace quorvane {

std::optional<bool> GenericTableRules::rowPasses(int, const QHash<QString, QSet<QString>>&) const
{
    return std::nullopt;
}

std::optional<bool> GenericTableRules::isColumnSortable(const QString&) const
{
    return std::nullopt;
}

bool GenericTableRules::preloadsFilterOptions() const
{
    return false;
}

QCoro::Task<void> GenericTableRules::preloadFilterOptions()
{
    co_return;
}

QList<GenericTableRowAction> GenericTableRules::rowActions(const QString&) const
{
    return {};
}

QWidget* GenericTableRules::buildTop(const QStringList&)
{
    return nullptr;
}

std::optional<double> GenericTableRules::leastDraggedWidth(const QString&) const
{
    return std::nullopt;
}

std::optional<double> GenericTableRules::leastStoredWidth(const QString&) const
{
    return std::nullopt;
}

bool GenericTableRules::ownsRowMenu() const
{
    return false;
}

QMenu* GenericTableRules::rowMenu(const QString&, const QPoint&)
{
    return nullptr;
}

QString GenericTableRules::filterValueLabel(const QString&, const QString& value) const
{
    return value;
}

bool GenericTableRules::ordersFilterValues(const QString&) const
{
    return false;
}

int GenericTableRules::compareFilterValues(const QString&, const QString&, const QString&) const
{
    return 0;
}

} // namespace quorvane

/*
 * Builds a ranked, searchable list of counterparties inside a FinanceListDialog. One callback
 * gives the dialog its title and search hint, the other makes a new list widget for a search
 * needle. Both hold copies of what they use, so they can run after the caller's arguments are
 * gone.
 */
#include "insights/ui/finance/CounterpartyTotalsDialog.h"

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/RankedAmountRow.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceListDialog.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace quorvane {

void showCounterpartyTotalsDialog(QWidget* parent, const QString& objectName, const TextPair& title, const TextPair& searchHint,
    const QList<CounterpartyTotal>& rows, const FinanceDashboardView& view, std::function<QString(const CounterpartyTotal&, const AppStrings&)> subtitle,
    std::function<void(const CounterpartyTotal&)> onSelect)
{
    auto* dialog = new FinanceListDialog(parent, objectName, [title, searchHint](const AppStrings& strings) { return std::pair(strings(title), strings(searchHint)); },
        [rows, view, subtitle, onSelect, objectName](QDialog* dialog, const QString& needle, QWidget* parent) {
            auto* list = new QWidget(parent);
            QVBoxLayout* column = financeCard::listColumn(list);
            QPointer<QDialog> guard(dialog);
            int shown = 0;
            for (const CounterpartyTotal& row : rows) {
                // Only the name is lowered here, so the needle has to arrive in lower case; an
                // empty one keeps every row.
                if (!needle.isEmpty() && !row.name.toLower().contains(needle))
                    continue;
                // Counted after the filter: if only the fourth and seventh rows match, they are
                // ranked and named 1 and 2.
                ++shown;
                auto* ranked = new RankedAmountRow(shown, [guard, onSelect, row] {
                    // The guard turns null once the dialog is destroyed; onSelect runs either way,
                    // on the lambda's own copy of the row.
                    if (guard)
                        guard->close();
                    onSelect(row);
                }, row.name, view.amountsHidden ? financeCard::kMasked : subtitle(row, AppStrings::of(parent)), row.amount, view.amountsHidden, view.currency, list);
                ranked->setObjectName(objectName + u"Row_"_qs + QString::number(shown));
                column->addWidget(ranked);
            }
            column->addStretch(1);
            return list;
        });
    dialog->resize(560, 520);
    dialog->show();
}

} // namespace quorvane

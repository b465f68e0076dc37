/*
 * Shows trucks' profit, revenue and expenses, first as a short card and then, on a tap, as a
 * searchable dialog. Card and dialog build their rows with the same truckFinanceTile(), so a truck
 * looks alike in both. The rows and the view are copied into the callbacks, because these run long
 * after the references passed in may have gone. Nothing here sorts: the order of the rows given is
 * the order shown.
 */
#include "insights/ui/finance/FinanceTruckFinanceCard.h"

#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "insights/ui/finance/FigureLineLayout.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceListDialog.h"
#include "insights/ui/finance/FinanceTexts.h"
#include "finance/api/VehicleScopeAllocation.h"

#include <QDialog>
#include <QWidget>

namespace quorvane {

namespace financeCard {

namespace {
// The key of the expenses that name no truck, in the screen's language; a plate as it is.
QString truckFinanceName(const AppStrings& strings, const QString& vehicleKey)
{
    return vehicleKey == QLatin1String(kUnassignedVehicleKey) ? strings(financeTexts::unassignedTruck) : vehicleKey;
}
} // namespace

// One truck's result: its plate and profit (green from zero up, red below), then its revenue and
// expenses; masked, the profit and the second line read "••••".
QWidget* truckFinanceTile(const QString& name, const TruckFinance& row, const FinanceDashboardView& view, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    QFrame* box = tintedBox(name, slate(parent), parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(2);
    auto* line = new FigureLineLayout;
    QLabel* plate = boldLabel(truckFinanceName(strings, row.vehicleKey), name + u"Truck"_qs, box);
    plate->setWordWrap(true);
    // Limits the plate to two lines, with 2 px to spare: a line spacing of 16 px gives 34 px.
    // Longer names are cut off rather than stretching the tile.
    plate->setMaximumHeight(plate->fontMetrics().lineSpacing() * 2 + 2);
    line->addWidget(plate);
    // Profit is worked out here from the row's two figures, so it agrees with the line below: 900
    // in and 1000 out gives -100, in the danger colour.
    const double profit = row.revenue - row.expenses;
    QLabel* result = boldLabel(amountText(profit, view), name + u"Profit"_qs, box);
    QFont heavy = result->font();
    heavy.setWeight(QFont::ExtraBold);
    result->setFont(heavy);
    colourLabel(result, profit >= 0 ? success(parent) : danger(parent));
    result->setAlignment(Qt::AlignRight | Qt::AlignTop);
    line->addWidget(result);
    // The line was made without a parent; adding it here hands it to the column, while its labels
    // already belong to the box.
    column->addLayout(line);
    const QString figures = view.amountsHidden ? kMasked
        : strings(commonTexts::revenues) + u": "_qs + formatAmountWithCurrency(row.revenue, view.currency) + u" • "_qs
            + strings(commonTexts::expenses) + u": "_qs + formatAmountWithCurrency(row.expenses, view.currency);
    column->addWidget(mutedLabel(figures, name + u"Figures"_qs, box));
    return box;
}

// "Truck Performance Details": the five most profitable trucks in one tappable area that opens all
// of them in a search.
QWidget* truckFinanceCard(const QList<TruckFinance>& rows, const FinanceDashboardView& view, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const QString name = u"financeTruckFinance"_qs;
    QFrame* card = titledCard(name, strings(financeTexts::truckPerformance), parent);
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    // With no rows the card ends at the notice and has no area to tap, so it does not open an
    // empty dialog.
    if (rows.isEmpty()) {
        column->addWidget(mutedLabel(strings(financeTexts::noTruckFinance), name + u"Empty"_qs, card));
        column->addStretch(1);
        return card;
    }
    auto* area = new QWidget(card);
    area->setObjectName(name + u"Tiles"_qs);
    area->setCursor(Qt::PointingHandCursor);
    auto* tiles = new QVBoxLayout(area);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(6);
    // Takes the first five rows as they come, so the caller must pass them with the most
    // profitable first. Of seven trucks, five get a tile here and the dialog lists seven.
    for (qsizetype i = 0; i < rows.size() && i < 5; ++i)
        tiles->addWidget(truckFinanceTile(name + u"Tile_"_qs + QString::number(i + 1), rows[i], view, area));
    // A guarded pointer turns null when the card is deleted, so a tap handled after that opens
    // nothing instead of using a dead parent.
    QPointer<QWidget> anchor(card);
    onTap(area, [anchor, rows, view] {
        if (anchor)
            showTruckFinanceDialog(anchor, rows, view);
    });
    column->addWidget(area);
    column->addStretch(1);
    return card;
}

} // namespace financeCard

void showTruckFinanceDialog(QWidget* parent, const QList<TruckFinance>& rows, const FinanceDashboardView& view)
{
    // No pointer to the dialog is kept, since it deletes itself when closed. The title and hint
    // come from a function so that they can be read again in another language.
    auto* dialog = new FinanceListDialog(parent, u"financeTruckFinanceDialog"_qs,
        [](const AppStrings& strings) {
            return std::pair(strings(financeTexts::truckPerformance), strings(financeTexts::searchTruck));
        },
        [rows, view](QDialog*, const QString& needle, QWidget* parent) {
            auto* list = new QWidget(parent);
            QVBoxLayout* column = financeCard::listColumn(list);
            int shown = 0;
            for (const TruckFinance& row : rows) {
                // Compares with the name as shown, not with the raw key, so "unas" finds the row
                // without a truck on an English screen. The needle arrives in lower case, hence
                // the name is lowered too.
                if (!needle.isEmpty() && !financeCard::truckFinanceName(AppStrings::of(parent), row.vehicleKey).toLower().contains(needle))
                    continue;
                // Numbers the matches rather than the rows: if rows 2 and 5 match, their tiles are
                // named with 1 and 2.
                ++shown;
                column->addWidget(financeCard::truckFinanceTile(u"financeTruckFinanceDialogRow_"_qs + QString::number(shown), row, view, list));
            }
            // Keeps a few matches together at the top instead of letting them spread over the
            // height of the area.
            column->addStretch(1);
            return list;
        });
    dialog->resize(560, 520);
    // Returns at once, unlike exec(); the dialog is modal by its own setting, so it still blocks
    // the window behind it.
    dialog->show();
}

} // namespace quorvane

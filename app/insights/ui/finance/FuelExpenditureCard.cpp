/*
 * Lists fuel spend per truck, both as a short list on a card and as a searchable dialog, and opens
 * a truck's fuel documents on a tap. The card follows fuelByTruck and rebuilds its rows from that
 * state; its button passes the full list on to the dialog. Card and dialog build their rows with
 * the same truckFuelRow and end in the same openFuelDocuments, so a truck looks and behaves alike
 * in both. The fleet serves only to find the vehicle identity behind a plate.
 */
#include "insights/ui/finance/FuelExpenditureCard.h"

#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/PageContext.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/PlateNumbers.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "finance/api/FinanceDashboardSources.h"
#include "insights/finance/FinanceDashboardRules.h"
#include "insights/reports/InsightsSharedTexts.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceDrilldown.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#include "insights/ui/finance/FinanceListDialog.h"
#include "insights/ui/finance/FinanceTexts.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>

namespace quorvane {

namespace {

// Looks the plate up in the fleet, with both sides normalised so that differences in notation do
// not prevent a match. The first matching truck ends the search even if it has no identity. An
// identity of " V7 " is passed on as "V7", while a blank one, or a plate not in the fleet, leaves
// it unset. The drill-down gets vehicleKey as it came, not the normalised form.
void openFuelDocuments(const FinanceDashboardView& view, const QList<Truck>& fleet, const QString& vehicleKey)
{
    std::optional<QString> identity;
    const QString key = normalizePlateNumber(vehicleKey);
    for (const Truck& truck : fleet)
        if (normalizePlateNumber(truck.plateNumber) == key) {
            if (truck.vehicleIdentityId && !truck.vehicleIdentityId->trimmed().isEmpty())
                identity = truck.vehicleIdentityId->trimmed();
            break;
        }
    openFinanceDrilldown(view, {.kind = FinanceDashboardDrilldownKind::fuel, .fuelTruck = vehicleKey, .vehicleIdentity = identity});
}

QWidget* truckFuelRow(const QString& name, const TruckFuelExpenditure& row, const FinanceDashboardView& view,
    std::function<void()> tap, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    const AppTheme& theme = themeOf(parent);
    // The leading dot limits the rule to widgets whose class is exactly QFrame. QLabel derives
    // from QFrame, so with a plain QFrame selector the labels in the row would each get the border
    // and the background too.
    box->setStyleSheet(QStringLiteral(".QFrame { border: 1px solid %1; border-radius: 8px; background: %2; }")
                           .arg(cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surfaceVariant)));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(8, 6, 8, 6);
    QFrame* badge = financeCard::tintedBox(name + u"Badge"_qs, theme.scheme.primary, box);
    badge->setFixedSize(32, 32);
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    QLabel* icon = plainTextLabel(QString(QChar(materialIcon::localGasStation)), u"financeFuelIcon"_qs, badge);
    icon->setFont(materialIconFont(18));
    financeCard::colourLabel(icon, theme.scheme.primary);
    icon->setAlignment(Qt::AlignCenter);
    badgeRow->addWidget(icon);
    line->addWidget(badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(financeCard::boldLabel(row.truckKey, u"financeFuelTruck"_qs, box));
    // While amounts are hidden, the litres, the document count and the price per litre are masked
    // as well, since together they would hint at the spend.
    texts->addWidget(financeCard::mutedLabel(view.amountsHidden ? financeCard::kMasked
                                                   : fuelLitresText(row.litres) + u" · "_qs
                                                       + fuelDocumentsText(row.documentCount, strings),
        u"financeFuelLitres"_qs, box));
    // The texts take the spare width, which pushes the figures to the right edge.
    line->addLayout(texts, 1);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(0);
    QLabel* spend = financeCard::boldLabel(financeCard::amountText(row.spend, view), u"financeFuelSpend"_qs, box);
    spend->setAlignment(Qt::AlignRight);
    spend->setMaximumWidth(150);
    figures->addWidget(spend);
    // The price divides by pricedLitres, not by the litres shown on the left. With a spend of 200,
    // 200 litres and 100 priced litres the row says 2 per litre, not 1. Without priced litres the
    // price is 0, which avoids a division by zero.
    QLabel* price = financeCard::mutedLabel(view.amountsHidden ? financeCard::kMasked
                                                  : formatAmountWithCurrency(row.pricedLitres > 0 ? row.spend / row.pricedLitres : 0,
                                                        view.currency) + u"/L"_qs,
        u"financeFuelPrice"_qs, box);
    price->setAlignment(Qt::AlignRight);
    price->setMaximumWidth(150);
    figures->addWidget(price);
    line->addLayout(figures);
    financeCard::onTap(box, std::move(tap));
    return box;
}

} // namespace

// show() returns at once, so the dialog goes on building lists after this function has ended. That
// is why rows, fleet and view are captured by value: the dialog keeps searching the figures it was
// opened with, even if the card has moved on to others.
void showTruckFuelDialog(QWidget* parent, const QList<TruckFuelExpenditure>& rows, const QList<Truck>& fleet,
    const FinanceDashboardView& view)
{
    auto* dialog = new FinanceListDialog(parent, u"financeFuelDialog"_qs,
        [](const AppStrings& strings) { return std::pair(strings(commonTexts::fuelExpenditureByTruck), strings(financeTexts::searchTruck)); },
        [rows, fleet, view](QDialog* dialog, const QString& needle, QWidget* parent) {
            auto* list = new QWidget(parent);
            QVBoxLayout* column = financeCard::listColumn(list);
            // A row's tap handler must not keep a bare pointer to the dialog; the guard turns null
            // if the dialog is destroyed first.
            QPointer<QDialog> guard(dialog);
            int shown = 0;
            for (const TruckFuelExpenditure& row : rows) {
                // An empty needle keeps every truck. Only the plate is lowered here, so the needle
                // has to arrive in lower case to match its letters.
                if (!needle.isEmpty() && !row.truckKey.toLower().contains(needle))
                    continue;
                ++shown;
                // Rows are numbered by what is shown, not by their place in the full list: if only
                // the third and seventh trucks match, they become rows 1 and 2.
                column->addWidget(truckFuelRow(u"financeFuelDialogRow_"_qs + QString::number(shown), row, view,
                    [guard, view, fleet, key = row.truckKey] {
                        if (guard)
                            guard->close();
                        // The documents open whether or not the dialog was still there to close.
                        openFuelDocuments(view, fleet, key);
                    },
                    list));
            }
            if (shown == 0)
                column->addWidget(financeCard::emptyText(AppStrings::of(parent)(insightsSharedTexts::noDataAvailable), u"financeFuelDialogEmpty"_qs, list));
            column->addStretch(1);
            return list;
        });
    // 65 % of the window's height.
    const QWidget* top = parent ? parent->window() : nullptr;
    // The height has a floor and a fallback: a window 1000 high gives 650, one 400 high gives 260,
    // which is raised to 320, and without a parent the height is 520.
    dialog->resize(680, top ? std::max(320, int(top->height() * 0.65)) : 520);
    dialog->show();
}

// The fleet is read once, here, and each rebuild uses that copy. Without an account it stays
// empty, and a tap then opens the documents by plate alone, with no vehicle identity.
FuelExpenditureCard::FuelExpenditureCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent)
    : FinanceFigureCard(u"financeFuel"_qs, commonTexts::fuelExpenditureByTruck, account, std::move(view), parent)
{
    // The fleet as the tab has it: a truck's plate names its vehicle for the drill-down.
    if (account)
        m_fleet = account->read(trucksNotifierProvider).trucks();
    follow(&FinanceDashboardSources::fuelByTruck);
}

void FuelExpenditureCard::rebuild()
{
    const FreshContent fresh = freshContent();
    QVBoxLayout* column = fresh.column();
    QWidget* body = fresh.widget();
    const AppStrings& strings = AppStrings::of(this);
    // The subtitle is added before the state is checked, so it also stands above whatever is shown
    // in place of the figures.
    column->addWidget(financeCard::mutedLabel(strings(commonTexts::fuelSubtitle), u"financeFuelSubtitle"_qs, body));
    const auto* state = stateOf(&FinanceDashboardSources::fuelByTruck);
    if (!financeCard::showFigureState(state, u"financeFuel"_qs, column, body))
        return;
    const QList<TruckFuelExpenditure>& rows = *state->valueOrNull();
    if (rows.isEmpty()) {
        column->addWidget(financeCard::emptyText(strings(commonTexts::noFuel), u"financeFuelEmpty"_qs, body));
        return;
    }
    const FinanceDashboardView view = m_view;
    const QList<Truck> fleet = m_fleet;
    // Takes the first five rows, or fewer if there are fewer. Nothing here sorts, so these are the
    // highest spenders only as long as fuelByTruck delivers its rows in that order.
    for (qsizetype i = 0; i < rows.size() && i < 5; ++i)
        column->addWidget(truckFuelRow(u"financeFuelRow_"_qs + QString::number(i + 1), rows[i], view,
            [view, fleet, key = rows[i].truckKey] { openFuelDocuments(view, fleet, key); }, body));
    // The button is there for any list that is not empty, even one of five trucks or fewer.
    auto* all = new QPushButton(strings(financeTexts::searchAllTrucks), body);
    all->setObjectName(u"financeFuelSearchAll"_qs);
    all->setFlat(true);
    // The capture copies the list behind the rows reference, so a later click does not depend on
    // the state object read in this rebuild.
    connect(all, &QPushButton::clicked, this, [this, rows, fleet, view] { showTruckFuelDialog(this, rows, fleet, view); });
    column->addWidget(all, 0, Qt::AlignLeft);
}

} // namespace quorvane

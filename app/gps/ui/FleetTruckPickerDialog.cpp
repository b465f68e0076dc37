/*
 * Shows the fleet's trucks in a searchable list and hands back the chosen one.
 * showFleetTruckPickerDialog keeps only the real trucks and awaits the choice; refill rebuilds the
 * list from the query.
 */
#include "gps/ui/FleetTruckPickerDialog.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetRows.h"

#include <QTreeWidget>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kPickerSelectTruck{"Select Fleet truck", "Изберете камион от автопарка"};
constexpr TextPair kPickerNoTrucks{"No Fleet trucks found.", "Не бяха намерени камиони в автопарка."};

} // namespace

FleetTruckPickerDialog::FleetTruckPickerDialog(QList<Truck> trucks, std::optional<Truck> current, const QString& initialQuery,
    QWidget* parent)
    : GpsSearchPickerDialog(u"gpsFleetTruckPicker"_s, initialQuery, 520, parent), m_trucks(std::move(trucks)), m_current(std::move(current))
{
    // Runs last, since it needs the trucks and the current choice already in place.
    refill();
}

void FleetTruckPickerDialog::refill()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QString query = this->query();
    m_list->clear();
    const QIcon truckIcon = materialIconOf(materialIcon::localShipping, theme.scheme.onSurfaceVariant, 18);
    int shown = 0;
    for (int i = 0; i < m_trucks.size(); ++i) {
        const Truck& truck = m_trucks[i];
        const QString make = truck.make.value_or(QString()).trimmed();
        const QString model = truck.model.value_or(QString()).trimmed();
        // An empty query lets every truck through. The fields are lowercased here, so the query
        // has to be lowercase to match.
        if (!query.isEmpty() && !truck.plateNumber.toLower().contains(query) && !make.toLower().contains(query)
            && !model.toLower().contains(query))
            continue;
        QStringList parts;
        if (!make.isEmpty())
            parts.append(make);
        if (!model.isEmpty())
            parts.append(model);
        const QString subtitle = parts.join(u" • "_s);
        auto* item = new QTreeWidgetItem(m_list, QStringList{subtitle.isEmpty() ? truck.plateNumber : truck.plateNumber + u'\n' + subtitle});
        item->setIcon(0, truckIcon);
        // The row carries the truck's index in m_trucks, not in the filtered list: if only the
        // third truck matches, its row holds 2. m_trucks must therefore keep its order while rows
        // exist.
        item->setData(0, Qt::UserRole, i);
        // Compared by id, so the current truck is marked again after each refill that still lists
        // it.
        if (m_current && m_current->id == truck.id)
            item->setSelected(true);
        ++shown;
    }
    showTexts(s(kPickerSelectTruck), s(kPickerNoTrucks), shown == 0);
}

QCoro::Task<std::optional<Truck>> showFleetTruckPickerDialog(QWidget* context, std::optional<Truck> current,
    QString registration, QList<Truck> trucks)
{
    QList<Truck> offered;
    for (const Truck& truck : trucks)
        if (isTruck(truck))
            offered.append(truck);
    auto choosing = awaitPickerChoice(new FleetTruckPickerDialog(std::move(offered), std::move(current), registration, context));
    co_return co_await std::move(choosing);
}

} // namespace quorvane

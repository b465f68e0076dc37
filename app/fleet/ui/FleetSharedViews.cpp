#include "fleet/ui/FleetSharedViews.h"

#include "core/data/FleetRows.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/ui/FleetTexts.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

namespace quorvane {

void openFleetFilterDialog(QWidget* parent, ProviderContainer& account)
{
    const AppStrings& strings = AppStrings::of(parent);
    FleetFilters working = account.read(fleetFiltersProvider).filters();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("fleetFilterDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(strings(fleetTexts::filterVehicles));
    auto* form = new QFormLayout(dialog);
    auto* type = new QComboBox;
    type->setObjectName(QStringLiteral("fleetFilterType"));
    for (const auto& [value, label] : {std::pair{FleetVehicleFilter::all, TextPair{"All", "Всички"}},
             std::pair{FleetVehicleFilter::trucks, fleetTexts::trucks}, std::pair{FleetVehicleFilter::trailers, fleetTexts::trailers}})
        type->addItem(strings(label), int(value));
    type->setCurrentIndex(type->findData(int(working.vehicleType)));
    form->addRow(strings(fleetTexts::type), type);
    auto* assignment = new QComboBox;
    assignment->setObjectName(QStringLiteral("fleetFilterAssignment"));
    for (const auto& [value, label] : {std::pair{FleetAssignmentFilter::all, TextPair{"All", "Всички"}},
             std::pair{FleetAssignmentFilter::assigned, TextPair{"Assigned", "Назначени"}},
             std::pair{FleetAssignmentFilter::unassigned, fleetTexts::unassigned}})
        assignment->addItem(strings(label), int(value));
    assignment->setCurrentIndex(assignment->findData(int(working.assignment)));
    form->addRow(strings(TextPair{"Assignment", "Назначение"}), assignment);
    auto* availability = new QComboBox;
    availability->setObjectName(QStringLiteral("fleetFilterAvailability"));
    for (const auto& [value, label] : {std::pair{FleetAvailabilityFilter::all, TextPair{"Any status", "Всички състояния"}},
             std::pair{FleetAvailabilityFilter::available, TextPair{"Available", "В готовност"}},
             std::pair{FleetAvailabilityFilter::inWorkshop, TextPair{"In workshop", "В сервиз"}},
             std::pair{FleetAvailabilityFilter::outOfService, TextPair{"Out of service", "Извън експлоатация"}},
             std::pair{FleetAvailabilityFilter::unavailable, TextPair{"Unavailable vehicles", "Спрени превозни средства"}},
             std::pair{FleetAvailabilityFilter::unknown, TextPair{"Unavailable", "Няма данни"}}})
        availability->addItem(strings(label), int(value));
    availability->setCurrentIndex(availability->findData(int(working.availability)));
    form->addRow(strings(TextPair{"Availability", "Готовност"}), availability);
    auto* fullService = new QComboBox;
    fullService->setObjectName(QStringLiteral("fleetFilterFullService"));
    for (const auto& [value, label] : {std::pair{FleetFullServiceFilter::all, TextPair{"Any status", "Всички състояния"}},
             std::pair{FleetFullServiceFilter::overdue, TextPair{"Overdue", "Просрочено"}},
             std::pair{FleetFullServiceFilter::due, TextPair{"Due", "Предстоящо"}},
             std::pair{FleetFullServiceFilter::upcoming, TextPair{"Upcoming", "Наближаващо"}},
             std::pair{FleetFullServiceFilter::ok, TextPair{"OK", "Изрядно"}}})
        fullService->addItem(strings(label), int(value));
    fullService->setCurrentIndex(fullService->findData(int(working.fullServiceStatus)));
    form->addRow(strings(TextPair{"Full Service status", "Състояние на пълното обслужване"}), fullService);
    auto* sort = new QComboBox;
    sort->setObjectName(QStringLiteral("fleetFilterSort"));
    for (FleetMobileSort value : enumValues<FleetMobileSort>())
        sort->addItem(fleetSortLabel(value, !strings.isEnglish()), int(value));
    sort->setCurrentIndex(sort->findData(int(working.sort)));
    form->addRow(strings(TextPair{"Sort", "Подреждане"}), sort);
    auto* buttons = new QDialogButtonBox;
    QPushButton* clearAll = buttons->addButton(strings(fleetTexts::clearAll), QDialogButtonBox::ResetRole);
    clearAll->setObjectName(QStringLiteral("fleetFilterClear"));
    QPushButton* apply = buttons->addButton(strings(fleetTexts::apply), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("fleetFilterApply"));
    form->addRow(buttons);
    QObject::connect(clearAll, &QPushButton::clicked, dialog, [type, assignment, availability, fullService, sort] {
        availability->setCurrentIndex(0);
        fullService->setCurrentIndex(0);
        type->setCurrentIndex(0);
        assignment->setCurrentIndex(0);
        sort->setCurrentIndex(0);
    });
    ProviderContainer* container = &account;
    QObject::connect(apply, &QPushButton::clicked, dialog, [container, dialog, type, assignment, availability, fullService, sort, working]() mutable {
        {
            working.availability = FleetAvailabilityFilter(availability->currentData().toInt());
            working.fullServiceStatus = FleetFullServiceFilter(fullService->currentData().toInt());
            working.vehicleType = FleetVehicleFilter(type->currentData().toInt());
            working.assignment = FleetAssignmentFilter(assignment->currentData().toInt());
            working.sort = FleetMobileSort(sort->currentData().toInt());
            FleetFiltersController& controller = container->read(fleetFiltersProvider);
            startOwnedTask(&controller, QStringLiteral("fleetFiltersSave"),
                [&controller, working] { return controller.save(working); });
        }
        dialog->accept();
    });
    dialog->open();
}

QString fleetOverviewHtml(const QList<Truck>& all, const AppStrings& strings)
{
    int trucks = 0;
    int withDriver = 0;
    for (const Truck& truck : all) {
        if (isTruck(truck)) {
            ++trucks;
            withDriver += truck.workerId ? 1 : 0;
        }
    }
    return QStringLiteral("<table cellpadding='6'>"
                                           "<tr><td>%1</td><td><b>%2</b></td></tr><tr><td>%3</td><td><b>%4</b></td></tr>"
                                           "<tr><td>%5</td><td><b>%6</b></td></tr><tr><td>%7</td><td><b>%8</b></td></tr>"
                                           "<tr><td>%9</td><td><b>%10</b></td></tr></table>")
                                .arg(strings(fleetTexts::totalVehicles))
                                .arg(all.size())
                                .arg(strings(fleetTexts::trucks))
                                .arg(trucks)
                                .arg(strings(fleetTexts::trailers))
                                .arg(all.size() - trucks)
                                .arg(strings(fleetTexts::withDriver))
                                .arg(withDriver)
                                .arg(strings(fleetTexts::withoutDriver))
                                .arg(trucks - withDriver);
}

QString fleetPairsHtml(const QList<Truck>& visible, const AppStrings& strings)
{
    QString pairs = QStringLiteral("<table cellpadding='6'>");
    for (const Truck& truck : visible) {
        if (!isTruck(truck))
            continue;
        pairs += QStringLiteral("<tr><td><b>%1</b></td><td>→ %2</td><td>%3</td></tr>")
                     .arg(truck.plateNumber.toHtmlEscaped(),
                         truck.trailerPlateNumber.value_or(strings(fleetTexts::noTrailer)).toHtmlEscaped(),
                         truck.workerName.value_or(strings(fleetTexts::unassigned)).toHtmlEscaped());
    }
    return pairs + QStringLiteral("</table>");
}

} // namespace quorvane

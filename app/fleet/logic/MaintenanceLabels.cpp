#include "fleet/logic/MaintenanceLabels.h"

namespace quorvane {

namespace {

TextPair typeLabel(MaintenanceType type)
{
    switch (type) {
    case MaintenanceType::service:
        return {"Service", "Сервиз"};
    case MaintenanceType::oilChange:
        return {"Oil change", "Смяна на масло"};
    case MaintenanceType::tireRotation:
        return {"Tire Rotation", "Ротация на гуми"};
    case MaintenanceType::brakeInspection:
        return {"Brake Inspection", "Проверка на спирачки"};
    case MaintenanceType::airFilter:
        return {"Air filter", "Въздушен филтър"};
    case MaintenanceType::fuelFilter:
        return {"Fuel filter", "Горивен филтър"};
    case MaintenanceType::transmissionService:
        return {"Transmission Service", "Обслужване на скоростна кутия"};
    case MaintenanceType::coolantFlush:
        return {"Coolant Flush", "Промиване на охладителна течност"};
    case MaintenanceType::fullService:
        return {"Full Service", "Пълно обслужване"};
    case MaintenanceType::custom:
        return {"Custom", "Персонализирано"};
    }
    return {"Custom", "Персонализирано"};
}

} // namespace

QString maintenanceTypeLabel(Language language, MaintenanceType type, const std::optional<QString>& customName)
{
    const QString custom = customName.value_or(QString()).trimmed();
    if (!custom.isEmpty())
        return custom;
    return typeLabel(type).pick(language);
}

double partsTotal(const MaintenanceRecord& record)
{
    double total = 0;
    for (const PartReplaced& part : record.partsReplaced)
        total += part.cost.value_or(0) * double(part.quantity.value_or(1));
    return total;
}

} // namespace quorvane

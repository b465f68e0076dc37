/*
 * Holds fixed wordings as compile-time pairs, English first and Bulgarian second, and leaves the
 * choice of language to the code that shows them. The constants are inline, so many sources can
 * include the header without defining them twice. A changed wording reaches each screen that uses
 * its constant, so a text needed differently in one place wants a constant of its own.
 */
#pragma once

#include "core/runtime/TextPair.h"

// The texts that several screens of fleet show alike, each once with its English and Bulgarian form.
namespace quorvane::fleetSharedTexts {

inline constexpr TextPair allVehicles{"All Vehicles", "Всички превозни средства"};
inline constexpr TextPair cannotDisplay{"The document could not be displayed. Retry or download the original.",
                                        "Документът не може да се покаже. Опитайте отново или изтеглете оригинала."};
inline constexpr TextPair car{"Car", "Автомобил"};
inline constexpr TextPair configure{"Configure", "Конфигурирай"};
inline constexpr TextPair currentHealth{"Current health", "Текущо състояние"};
inline constexpr TextPair errorLoadingMaintenanceData{"Error loading maintenance data",
                                                      "Грешка при зареждане на данните за поддръжката"};
// The Bulgarian form is shortened, the English one is not.
inline constexpr TextPair estimatedCost{"Estimated Cost", "Прогн. цена"};
inline constexpr TextPair fleetMaintenanceAlerts{"Fleet maintenance alerts", "Сигнали за поддръжка на автопарка"};
inline constexpr TextPair fleetManagement{"Fleet Management", "Управление на автопарка"};
inline constexpr TextPair maintenanceSchedules{"Maintenance Schedules", "Графици за поддръжка"};
inline constexpr TextPair maintenanceType{"Maintenance Type", "Вид поддръжка"};
inline constexpr TextPair mileage{"Mileage", "Километраж"};
// Says that there is no reading; the plain label for the figure is the mileage text above.
inline constexpr TextPair mileageUnavailable{"Mileage unavailable", "Няма данни за пробег"};
inline constexpr TextPair needsAttention{"Needs attention", "Нужда от внимание"};
inline constexpr TextPair noTrailer{"No trailer", "Няма ремарке"};
// Speaks of trucks alone, unlike the all-vehicles text, which covers trailers too.
inline constexpr TextPair noTrucksYet{"No trucks yet", "Все още няма камиони"};
inline constexpr TextPair numberOfAxles{"Number of axles", "Брой оси"};
// Named operatorText because operator is a C++ keyword.
inline constexpr TextPair operatorText{"Operator", "Оператор"};
inline constexpr TextPair otherSpecifications{"Other Specifications", "Други спецификации"};
inline constexpr TextPair overview{"Overview", "Преглед"};
inline constexpr TextPair plateNumber{"Plate Number", "Регистрационен номер"};
// The Bulgarian form is a command, "record it", so this suits a button and not a heading for a
// stored record.
inline constexpr TextPair record{"Record", "Запиши"};
inline constexpr TextPair refreshDashboard{"Refresh dashboard", "Обнови таблото"};
inline constexpr TextPair serviceProvider{"Service Provider", "Доставчик на услуга"};
// The Bulgarian form means "no data". It fits a missing value, not a vehicle that is out of
// service.
inline constexpr TextPair unavailable{"Unavailable", "Няма данни"};
inline constexpr TextPair validNumber{"Please enter a valid number", "Въведете валидно число"};
inline constexpr TextPair vehicleCostAnalysis{"Vehicle cost analysis", "Анализ на разходите по МПС"};
inline constexpr TextPair vehicleType{"Vehicle Type", "Тип превозно средство"};

} // namespace quorvane::fleetSharedTexts

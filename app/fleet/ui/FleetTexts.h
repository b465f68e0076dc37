#pragma once

#include "core/runtime/TextPair.h"

namespace quorvane::fleetTexts {

inline constexpr TextPair title{"Fleet Management", "Управление на автопарка"};
inline constexpr TextPair subtitle{"Vehicles, maintenance and documents", "Автомобили, поддръжка и документи"};
inline constexpr TextPair addVehicle{"Add Vehicle", "Добави превозно средство"};
inline constexpr TextPair overview{"Overview", "Преглед"};
inline constexpr TextPair vehicles{"Vehicles", "Превозни средства"};
inline constexpr TextPair assignments{"Assignments", "Назначения"};
inline constexpr TextPair searchHint{"Search fleet (plate number, make, model, worker, etc.)",
    "Търсене във флота (номер, марка, модел, служител и др.)"};
inline constexpr TextPair clear{"Clear", "Изчисти"};
inline constexpr TextPair filterVehicles{"Filter Vehicles", "Филтрирай превозни средства"};
inline constexpr TextPair vehiclesCount{" vehicles", " превозни средства"};
inline constexpr TextPair noTrucks{"No trucks yet", "Все още няма камиони"};
inline constexpr TextPair addFirst{"Add your first truck to get started", "Добавете първия си камион за да започнете"};
inline constexpr TextPair loadError{"Error loading trucks", "Грешка при зареждане на камиони"};
inline constexpr TextPair errorPrefix{"Error: ", "Грешка: "};
inline constexpr TextPair tryAgain{"Try Again", "Опитай отново"};
inline constexpr TextPair deleteTruck{"Delete Truck", "Изтрий камион"};
inline constexpr TextPair deleteTrucks{"Delete Trucks", "Изтрий камиони"};
inline constexpr TextPair deleteWord{"Delete", "Изтрий"};
inline constexpr TextPair cancel{"Cancel", "Отказ"};
inline constexpr TextPair selected{" selected", " избрани"};
inline constexpr TextPair apply{"Apply", "Приложи"};
inline constexpr TextPair clearAll{"Clear All", "Изчисти всичко"};
inline constexpr TextPair unassigned{"Unassigned", "Неназначени"};
inline constexpr TextPair workersFailed{"Error loading workers: ", "Грешка при зареждане на служителите: "};
inline constexpr TextPair noTrailer{"No trailer", "Няма ремарке"};
inline constexpr TextPair truckWord{"Truck", "Камион"};
inline constexpr TextPair trailerWord{"Trailer", "Ремарке"};
inline constexpr TextPair carWord{"Car", "Автомобил"};

// Vehicle facts.
inline constexpr TextPair type{"Type", "Тип"};
inline constexpr TextPair make{"Make", "Марка"};
inline constexpr TextPair model{"Model", "Модел"};
inline constexpr TextPair year{"Year", "Година"};
inline constexpr TextPair operatorName{"Operator", "Оператор"};
inline constexpr TextPair trailer{"Trailer", "Ремарке"};
inline constexpr TextPair mileage{"Mileage", "Пробег"};
inline constexpr TextPair emission{"Emission class", "Екокласа"};

// Overview.
inline constexpr TextPair totalVehicles{"Total vehicles", "Общо превозни средства"};
inline constexpr TextPair trucks{"Trucks", "Камиони"};
inline constexpr TextPair trailers{"Trailers", "Ремаркета"};
inline constexpr TextPair withDriver{"With a driver", "С шофьор"};
inline constexpr TextPair withoutDriver{"Without a driver", "Без шофьор"};

// Actions and states shared by several screens.
inline constexpr TextPair save{"Save", "Запази"};
inline constexpr TextPair back{"Back", "Назад"};
inline constexpr TextPair edit{"Edit", "Редактирай"};
inline constexpr TextPair retry{"Retry", "Опитай отново"};

// The truck details pages.
inline constexpr TextPair truckNotFound{"Truck not found", "Камионът не е намерен"};
inline constexpr TextPair truckNotFoundText{"The truck you are looking for could not be found.",
    "Камионът, който търсите, не може да бъде намерен."};
inline constexpr TextPair returnToFleet{"Return to Fleet", "Обратно към флота"};
inline constexpr TextPair truckDetailsLoadError{"Error loading truck details", "Грешка при зареждане на детайли за камион"};
inline constexpr TextPair mileageUnavailable{"Mileage unavailable", "Няма данни за пробег"};
inline constexpr TextPair nextFullService{"Next Full Service", "Следващо пълно обслужване"};

// The vehicle forms.
inline constexpr TextPair plateNumber{"Plate Number", "Регистрационен номер"};
inline constexpr TextPair makeOrBrand{"Make/brand", "Марка"};
inline constexpr TextPair makeSearchHint{"Search brands...", "Търсене на марки..."};
inline constexpr TextPair yearHint{"Select year", "Изберете година"};
inline constexpr TextPair makesLoadError{"Error loading makes: ", "Грешка при зареждане на марките: "};
inline constexpr TextPair selectBrand{"Please select a brand", "Моля, изберете марка"};
inline constexpr TextPair selectYear{"Please select a year", "Моля, изберете година"};
inline constexpr TextPair dimensionsCm{"Dimensions (cm)", "Размери (см)"};
inline constexpr TextPair weightKg{"Weight (kg)", "Тегло (кг)"};
inline constexpr TextPair emissionClass{"Emission class", "Екологичен клас"};
inline constexpr TextPair enterWeight{"Enter weight", "Въведете тегло"};
inline constexpr TextPair axlesSuffix{" axles", " оси"};

} // namespace quorvane::fleetTexts
